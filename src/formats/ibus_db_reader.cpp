// ibus-table .db: an SQLite database whose `phrases` table holds the entries. Read through SQLite
// from memory, read-only, with a fixed query; the frequency ranks a code's candidates.
#include <sqlite3.h>

#include <memory>

#include "formats/readers.h"

namespace xuanshu::formats {
namespace {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) return {};
  return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

}  // namespace

void ReadIbusDb(std::string_view bytes, ReadContext& ctx) {
  ctx.rank = true;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(raw);
    return ctx.Fail(ImportError::kNotIbusDb);
  }
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  // A schema from outside runs none of its own functions, and SQLite guards against a file
  // crafted to corrupt memory.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // SQLite reads the caller's bytes in place: read-only, so they are never written (nor freed).
  auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  if (sqlite3_deserialize(db.get(), "main", data, size, size, SQLITE_DESERIALIZE_READONLY) !=
      SQLITE_OK) {
    return ctx.Fail(ImportError::kNotIbusDb);
  }
  // Pages are read straight from the bytes rather than copied into the page cache.
  sqlite3_exec(db.get(), "PRAGMA mmap_size = 1099511627776", nullptr, nullptr, nullptr);

  // `phrases` must be a plain table: a view could run any query.
  sqlite3_stmt* rawStatement = nullptr;
  if (sqlite3_prepare_v2(db.get(),
                         "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                         "'phrases'",
                         -1, &rawStatement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(rawStatement);
    return ctx.Fail(ImportError::kNotIbusDb);
  }
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> check(rawStatement);
  if (sqlite3_step(check.get()) != SQLITE_ROW || sqlite3_column_int(check.get(), 0) != 1)
    return ctx.Fail(ImportError::kNotIbusDb);

  rawStatement = nullptr;
  if (sqlite3_prepare_v2(db.get(), "SELECT tabkeys, phrase, freq FROM phrases ORDER BY id", -1,
                         &rawStatement, nullptr) != SQLITE_OK) {
    sqlite3_finalize(rawStatement);
    return ctx.Fail(ImportError::kNotIbusDb);
  }
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> rows(rawStatement);
  int step;
  while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
    const std::string_view code = ColumnText(rows.get(), 0);
    const std::string_view phrase = ColumnText(rows.get(), 1);
    const double freq = sqlite3_column_double(rows.get(), 2);
    if (code.empty() || phrase.empty()) {
      ctx.skipped.Add(SkipReason::kNoCode);
      continue;
    }
    ctx.list.Add(ctx.list.Copy(phrase), ctx.list.Copy(code), freq);
  }
  if (step != SQLITE_DONE) ctx.Fail(ImportError::kNotIbusDb);
}

}  // namespace xuanshu::formats
