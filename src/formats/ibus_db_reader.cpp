// ibus-table .db: an SQLite database whose `phrases` table holds the entries. Read through SQLite
// from memory, read-only, with a fixed query; the frequency ranks a code's candidates.
//
// A database is a program as much as data: a generated column, a corrupt b-tree that lists one
// page many times, or a schema built to be slow can make a file of a few KB compute gigabytes.
// SQLite's own limits bound what a query may do: no value longer than kMaxValueBytes, shallow
// expressions, a budget of VM steps in proportion to the file's size, and a `phrases` table that
// is a plain table of stored columns. The texts kept stay within the read limit of every input.
#include <sqlite3.h>

#include <cstdint>
#include <memory>

#include "formats/readers.h"
#include "platform/files.h"

namespace xuanshu::formats {
namespace {

// A table line is never longer than a few KB.
constexpr int kMaxValueBytes = 64 * 1024;
constexpr int kMaxSqlBytes = 64 * 1024;
constexpr int kMaxExpressionDepth = 64;
// VM steps: a row of the query takes some twenty, and a row needs at least a few bytes of the
// file, so this many per byte leaves a wide margin for real tables.
constexpr std::int64_t kStepsPerByte = 64;
constexpr std::int64_t kStepsBase = 1'000'000;
constexpr int kStepsPerCall = 1000;

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string_view ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) return {};
  return std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

struct StepBudget {
  std::int64_t left = 0;
  bool spent = false;
};

int SpendSteps(void* arg) {
  auto* budget = static_cast<StepBudget*>(arg);
  budget->left -= kStepsPerCall;
  if (budget->left < 0) budget->spent = true;
  return budget->spent ? 1 : 0;
}

// Reads the database; each failure says why in ctx.
class IbusDbReader {
 public:
  IbusDbReader(sqlite3* db, std::size_t fileBytes, ReadContext& ctx) : db_(db), ctx_(ctx) {
    budget_.left = kStepsBase + kStepsPerByte * static_cast<std::int64_t>(fileBytes);
    sqlite3_progress_handler(db_, kStepsPerCall, SpendSteps, &budget_);
  }

  void Read() {
    if (!CheckPhrasesTable()) return;
    Statement rows = Prepare("SELECT tabkeys, phrase, freq FROM phrases ORDER BY id");
    if (!rows) return;
    std::size_t kept = 0;
    int step;
    while ((step = sqlite3_step(rows.get())) == SQLITE_ROW) {
      const std::string_view code = ColumnText(rows.get(), 0);
      const std::string_view phrase = ColumnText(rows.get(), 1);
      const double freq = sqlite3_column_double(rows.get(), 2);
      if (code.empty() || phrase.empty()) {
        ctx_.skipped.Add(SkipReason::kNoCode);
        continue;
      }
      // SQLite hands back a TEXT value as it is stored, whatever its bytes.
      if (!IsValidUtf8(code) || !IsValidUtf8(phrase)) {
        ctx_.skipped.Add(SkipReason::kInvalidRecord);
        continue;
      }
      kept += code.size() + phrase.size();
      if (kept > kMaxReadBytes) {
        return ctx_.Fail(
            ImportError::kIbusDbRefused,
            "its phrases hold more text than " + std::to_string(kMaxReadBytes >> 20) + " MiB");
      }
      ctx_.list.Add(ctx_.list.Copy(phrase), ctx_.list.Copy(code), freq);
    }
    if (step != SQLITE_DONE) Failed(step);
  }

 private:
  // `phrases` must be a plain table of stored columns: a view or a virtual table could run any
  // query, and a generated column computes its value on every read.
  bool CheckPhrasesTable() {
    Statement table = Prepare(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'phrases' COLLATE NOCASE");
    if (!table) return false;
    int step = sqlite3_step(table.get());
    if (step == SQLITE_DONE) {
      ctx_.Fail(ImportError::kNotIbusDb);
      return false;
    }
    if (step != SQLITE_ROW) return Failed(step);
    const std::string_view sql = ColumnText(table.get(), 0);
    constexpr std::string_view kVirtual = "CREATE VIRTUAL";
    if (sql.size() >= kVirtual.size() &&
        sqlite3_strnicmp(sql.data(), kVirtual.data(), static_cast<int>(kVirtual.size())) == 0) {
      ctx_.Fail(ImportError::kIbusDbRefused, "its phrases table is a virtual table");
      return false;
    }
    if ((step = sqlite3_step(table.get())) != SQLITE_DONE) {
      if (step != SQLITE_ROW) return Failed(step);
      ctx_.Fail(ImportError::kNotIbusDb);
      return false;
    }

    Statement columns = Prepare("SELECT name, hidden FROM pragma_table_xinfo('phrases')");
    if (!columns) return false;
    while ((step = sqlite3_step(columns.get())) == SQLITE_ROW) {
      if (sqlite3_column_int(columns.get(), 1) == 0) continue;
      ctx_.Fail(ImportError::kIbusDbRefused,
                "its phrases table has a generated or hidden column \"" +
                    std::string(ColumnText(columns.get(), 0)) + "\"");
      return false;
    }
    return step == SQLITE_DONE || Failed(step);
  }

  Statement Prepare(const char* sql) {
    sqlite3_stmt* raw = nullptr;
    const int status = sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr);
    Statement statement(raw);
    if (status != SQLITE_OK) {
      Failed(status);
      statement.reset();
    }
    return statement;
  }

  // Sets the error that `status` stands for; always false.
  bool Failed(int status) {
    const int primary = status & 0xFF;
    if (budget_.spent || primary == SQLITE_INTERRUPT) {
      ctx_.Fail(ImportError::kIbusDbRefused,
                "reading it takes more work than a table of its size can need");
    } else if (primary == SQLITE_TOOBIG) {
      ctx_.Fail(ImportError::kIbusDbRefused, "it holds or computes a value longer than " +
                                                 std::to_string(kMaxValueBytes) + " bytes");
    } else if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
               primary == SQLITE_RANGE) {
      ctx_.Fail(ImportError::kNotSqliteDb);
    } else if (primary == SQLITE_ERROR) {
      // The fixed SQL did not fit the schema: no such table or column, or a schema SQLite
      // cannot parse.
      const std::string_view message = sqlite3_errmsg(db_);
      ctx_.Fail(message.starts_with("malformed database schema") ? ImportError::kNotSqliteDb
                                                                 : ImportError::kNotIbusDb);
    } else {
      ctx_.Fail(ImportError::kNotSqliteDb);
    }
    return false;
  }

  sqlite3* db_;
  ReadContext& ctx_;
  StepBudget budget_;
};

}  // namespace

void ReadIbusDb(std::string_view bytes, ReadContext& ctx) {
  ctx.rank = true;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(raw);
    return ctx.Fail(ImportError::kNotSqliteDb);
  }
  std::unique_ptr<sqlite3, DbCloser> db(raw);
  // A schema from outside runs none of its own functions, and SQLite guards against a file
  // crafted to corrupt memory.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_limit(db.get(), SQLITE_LIMIT_LENGTH, kMaxValueBytes);
  sqlite3_limit(db.get(), SQLITE_LIMIT_SQL_LENGTH, kMaxSqlBytes);
  sqlite3_limit(db.get(), SQLITE_LIMIT_EXPR_DEPTH, kMaxExpressionDepth);
  sqlite3_limit(db.get(), SQLITE_LIMIT_ATTACHED, 0);
  // SQLite reads the caller's bytes in place: read-only, so they are never written (nor freed).
  auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
  const auto size = static_cast<sqlite3_int64>(bytes.size());
  if (sqlite3_deserialize(db.get(), "main", data, size, size, SQLITE_DESERIALIZE_READONLY) !=
      SQLITE_OK) {
    return ctx.Fail(ImportError::kNotSqliteDb);
  }
  // Pages are read straight from the bytes rather than copied into the page cache.
  sqlite3_exec(db.get(), "PRAGMA mmap_size = 1099511627776", nullptr, nullptr, nullptr);
  IbusDbReader(db.get(), bytes.size(), ctx).Read();
}

}  // namespace xuanshu::formats
