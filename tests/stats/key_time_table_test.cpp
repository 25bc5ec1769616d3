#include "stats/key_time_table.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

#include "platform/files.h"
#include "test_support.h"
#include "text/printable.h"

namespace xuanshu {
namespace {

using testing::TempRunDirectory;

// Writes a table into the folder; returns its path.
std::filesystem::path WriteTable(const std::filesystem::path& folder, std::string_view text) {
  const std::filesystem::path path = KeyTimeTablePath(folder);
  EXPECT_TRUE(WriteFileAtomic(path, text));
  return path;
}

// Looks a key up the way the combined speed does: reset, find, read field 2.
std::optional<std::int64_t> Lookup(KeyTimeTable& table, std::string_view key) {
  table.ResetRecordPosition();
  if (!table.Find(key)) return std::nullopt;
  return table.ReadField(2);
}

TEST(KeyTimeTable, ParsesDecimalsExactlyIntoMillionths) {
  const struct {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {{"1", 1000000},
               {"1.2", 1200000},
               {" 0.9 ", 900000},
               {"2.", 2000000},
               {".5", 500000},
               {"-0.25", -250000},
               {"+3", 3000000},
               {"1.000001", 1000001},
               {"999999.999999", 999999999999},
               {"1.0000001", {}},
               {"1000000", {}},
               {"1e2", {}},
               {"", {}},
               {"  ", {}},
               {".", {}},
               {"-", {}},
               {"1,5", {}},
               {"abc", {}},
               {"1.2.3", {}},
               {"0x10", {}},
               {"1 2", {}}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseMillionths(c.text), c.value) << '"' << c.text << '"';
}

TEST(KeyTimeTable, FindsRecordsByExactKeyFirstRecordCounting) {
  TempRunDirectory dir;
  const auto table = WriteTable(dir.path(),
                                "\xEF\xBB\xBF# a comment\tnot\ta record\n"
                                "ow\t1.2\tw after o\r\n"
                                "\n"
                                "Ow\t7\n"
                                "ow\t9\n"  // a second record of a key does not count
                                "_o\t0.9\n"
                                "a_\t1\tnote\tmore\n");
  KeyTimeTable t;
  ASSERT_EQ(t.Open(table, KeyTimeIndexPath(dir.path())), KeyTimeStatus::kOk);
  EXPECT_TRUE(t.indexRebuilt());  // no index file
  t.SelectIndex(KeyTimeIndexPath(dir.path()));
  EXPECT_EQ(t.keyCount(), 4u);
  EXPECT_EQ(Lookup(t, "ow"), 1200000);
  EXPECT_EQ(Lookup(t, "Ow"), 7000000);  // letter case counts
  EXPECT_EQ(Lookup(t, "oW"), std::nullopt);
  EXPECT_EQ(Lookup(t, "_o"), 900000);
  EXPECT_EQ(Lookup(t, "a_"), 1000000);
  EXPECT_EQ(Lookup(t, "wo"), std::nullopt);
  EXPECT_EQ(Lookup(t, "# "), std::nullopt);  // comments are not records
  // Without a found record nothing is read.
  t.ResetRecordPosition();
  EXPECT_EQ(t.ReadField(2), std::nullopt);
  EXPECT_EQ(t.error().status, KeyTimeStatus::kOk);
  t.Close();
  EXPECT_FALSE(t.Find("ow"));
}

TEST(KeyTimeTable, WrittenIndexIsUsedAndAStaleOneIsRebuilt) {
  TempRunDirectory dir;
  const auto table = WriteTable(dir.path(), "# t\now\t1.2\n_o\t0.9\na_\t1.0\n");
  const auto index = KeyTimeIndexPath(dir.path());
  std::size_t keys = 0;
  ASSERT_EQ(WriteKeyTimeIndex(table, index, &keys).status, KeyTimeStatus::kOk);
  EXPECT_EQ(keys, 3u);

  KeyTimeTable t;
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_FALSE(t.indexRebuilt());
  EXPECT_EQ(Lookup(t, "ow"), 1200000);
  EXPECT_EQ(Lookup(t, "a_"), 1000000);

  // The user edits the table: records move and a value changes; the old index is stale.
  WriteTable(dir.path(), "# edited\n# more\nzz\t2\na_\t1.5\n_o\t0.9\now\t1.2\n");
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_TRUE(t.indexRebuilt());
  EXPECT_EQ(Lookup(t, "ow"), 1200000);
  EXPECT_EQ(Lookup(t, "a_"), 1500000);
  EXPECT_EQ(Lookup(t, "zz"), 2000000);

  // The same size with different bytes is stale too.
  WriteTable(dir.path(), "# t\now\t1.3\n_o\t0.9\na_\t1.0\n");
  ASSERT_EQ(WriteKeyTimeIndex(table, index, nullptr).status, KeyTimeStatus::kOk);
  WriteTable(dir.path(), "# t\now\t1.2\n_o\t0.9\na_\t1.0\n");
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_TRUE(t.indexRebuilt());
  EXPECT_EQ(Lookup(t, "ow"), 1200000);
}

TEST(KeyTimeTable, MalformedIndexIsRebuilt) {
  TempRunDirectory dir;
  const std::string tableText = "ow\t1.2\n_o\t0.9\n";
  const auto table = WriteTable(dir.path(), tableText);
  const auto index = KeyTimeIndexPath(dir.path());
  ASSERT_EQ(WriteKeyTimeIndex(table, index, nullptr).status, KeyTimeStatus::kOk);
  const std::string good = ReadWholeFile(index);
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::string broken[] = {
      header + "ow\t0\n_o\t7\n",  // keys out of byte order
      header + "_o\t0\now\t7\n",  // offsets that do not point at their keys
      header + "_o\t7\now\t0",    // last line without its end
      header + "_o\t7\now\tx\n",  // not an offset
      header + "_o\t99\n",        // past the end
      "",                         // empty
  };
  for (const std::string& text : broken) {
    ASSERT_TRUE(WriteFileAtomic(index, text));
    KeyTimeTable t;
    ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk) << text;
    EXPECT_TRUE(t.indexRebuilt()) << text;
    EXPECT_EQ(Lookup(t, "ow"), 1200000) << text;
    EXPECT_EQ(Lookup(t, "_o"), 900000) << text;
  }
  ASSERT_TRUE(WriteFileAtomic(index, good));
  KeyTimeTable t;
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_FALSE(t.indexRebuilt());
}

// The table and its index are found beside the program, not named by the user: a FIFO or a device
// standing there is never opened so that it could block, and an index is read only up to the size
// an index of every key can have.
TEST(KeyTimeTable, SpecialFilesAreRefusedWithoutBlockingAndTheIndexIsReadWithASmallBound) {
  TempRunDirectory dir;
  testing::Watchdog watchdog(std::chrono::seconds(30), "opening a key-time table beside FIFOs");
  const auto table = WriteTable(dir.path(), "ow\t1.2\n_o\t0.9\n");
  const auto index = KeyTimeIndexPath(dir.path());
  ASSERT_EQ(::mkfifo(index.c_str(), 0600), 0);
  KeyTimeTable t;
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_TRUE(t.indexRebuilt());
  EXPECT_EQ(Lookup(t, "ow"), 1200000);
  std::filesystem::remove(index);
  std::filesystem::create_symlink("/dev/zero", index);
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_TRUE(t.indexRebuilt());
  std::filesystem::remove(index);
  // A good index with 64 MiB of trailing bytes is not read: rebuilt.
  ASSERT_EQ(WriteKeyTimeIndex(table, index, nullptr).status, KeyTimeStatus::kOk);
  std::filesystem::resize_file(index, std::uintmax_t{64} << 20);
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_TRUE(t.indexRebuilt());
  EXPECT_EQ(Lookup(t, "_o"), 900000);

  std::filesystem::remove(table);
  ASSERT_EQ(::mkfifo(table.c_str(), 0600), 0);
  EXPECT_EQ(t.Open(table, index), KeyTimeStatus::kTableUnreadable);
  EXPECT_EQ(WriteKeyTimeIndex(table, index, nullptr).status, KeyTimeStatus::kTableUnreadable);
}

TEST(KeyTimeTable, IndexCutShortAtALineEndIsStale) {
  TempRunDirectory dir;
  const auto table = WriteTable(dir.path(), "ow\t1.2\n_o\t0.9\na_\t1.0\n");
  const auto index = KeyTimeIndexPath(dir.path());
  ASSERT_EQ(WriteKeyTimeIndex(table, index, nullptr).status, KeyTimeStatus::kOk);
  const std::string good = ReadWholeFile(index);
  // Keys in byte order: "_o", "a_", "ow". Cut after each line end in turn.
  for (std::size_t end = good.find('\n'); end + 1 < good.size(); end = good.find('\n', end + 1)) {
    const std::string cut = good.substr(0, end + 1);
    ASSERT_TRUE(WriteFileAtomic(index, cut));
    KeyTimeTable t;
    ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk) << cut;
    EXPECT_TRUE(t.indexRebuilt()) << cut;
    EXPECT_EQ(t.keyCount(), 3u) << cut;
    EXPECT_EQ(Lookup(t, "_o"), 900000) << cut;
    EXPECT_EQ(Lookup(t, "a_"), 1000000) << cut;
    EXPECT_EQ(Lookup(t, "ow"), 1200000) << cut;
  }

  // A broken record behind the keys of a cut index is reported, not passed over.
  WriteTable(dir.path(), "ow\t1.2\n_o\t0.9\nbroken\n");
  const std::string header =
      "XUANSHU-KEYTIME-INDEX 1 " + std::to_string(ReadWholeFile(table).size()) + " " + [&] {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx",
                      static_cast<unsigned long long>(Fnv1a64(ReadWholeFile(table))));
        return std::string(hex);
      }();
  ASSERT_TRUE(WriteFileAtomic(index, header + "\n_o\t7\now\t0\n"));
  KeyTimeTable t;
  EXPECT_EQ(t.Open(table, index), KeyTimeStatus::kMalformedRecord);
  EXPECT_EQ(t.error().line, 3);
}

TEST(KeyTimeTable, MissingBrokenAndNonNumericTablesAreErrors) {
  TempRunDirectory dir;
  const auto index = KeyTimeIndexPath(dir.path());
  KeyTimeTable t;
  EXPECT_EQ(t.Open(KeyTimeTablePath(dir.path()), index), KeyTimeStatus::kTableMissing);
  EXPECT_FALSE(t.Find("ow"));
  EXPECT_EQ(WriteKeyTimeIndex(KeyTimeTablePath(dir.path()), index, nullptr).status,
            KeyTimeStatus::kTableMissing);

  // A folder where the table should be cannot be read.
  ASSERT_TRUE(CreateFolder(KeyTimeTablePath(dir.path())));
  EXPECT_EQ(t.Open(KeyTimeTablePath(dir.path()), index), KeyTimeStatus::kTableUnreadable);
  std::filesystem::remove(KeyTimeTablePath(dir.path()));

  const auto table = WriteTable(dir.path(), "# t\now\t1.2\nabc\t1\n");
  EXPECT_EQ(t.Open(table, index), KeyTimeStatus::kMalformedRecord);
  EXPECT_EQ(t.error().line, 3);
  EXPECT_EQ(t.error().text, "abc\\x091");
  EXPECT_FALSE(t.Find("ow"));

  // A value that is not a number is found when it is read, and the index writer refuses it.
  WriteTable(dir.path(), "ow\t1.2\n_o\tfast\n");
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_EQ(Lookup(t, "ow"), 1200000);
  EXPECT_EQ(Lookup(t, "_o"), std::nullopt);
  EXPECT_EQ(t.error().status, KeyTimeStatus::kNotANumber);
  EXPECT_EQ(t.error().line, 2);
  EXPECT_EQ(t.error().text, "fast");
  const KeyTimeError written = WriteKeyTimeIndex(table, index, nullptr);
  EXPECT_EQ(written.status, KeyTimeStatus::kNotANumber);
  EXPECT_EQ(written.line, 2);
  EXPECT_FALSE(PathExists(index));

  WriteTable(dir.path(), "ow\n");
  EXPECT_EQ(t.Open(table, index), KeyTimeStatus::kMalformedRecord);

  // A field of any length is quoted by its first few dozen characters.
  WriteTable(dir.path(), "ow\t" + std::string(5000000, '7') + "\n");
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_EQ(Lookup(t, "ow"), std::nullopt);
  EXPECT_EQ(t.error().text, std::string(kQuotedChars, '7') + "…");
  EXPECT_EQ(WriteKeyTimeIndex(table, index, nullptr).text, std::string(kQuotedChars, '7') + "…");
}

// Every sum of equivalents is checked against the largest one a lookup can reach (a key's first
// record; a value that is no number is an error only when read), whatever the sign.
TEST(KeyTimeTable, SumBoundFollowsTheLargestEquivalentALookupCanReach) {
  TempRunDirectory dir;
  const auto table = WriteTable(dir.path(), "ab\t2\nab\t900\ncd\t-3.5\nef\tslow\n");
  KeyTimeTable t;
  ASSERT_EQ(t.Open(table, KeyTimeIndexPath(dir.path())), KeyTimeStatus::kOk);
  EXPECT_EQ(t.maxMagnitude(), 3500000);
  const std::int64_t most = INT64_MAX / 3500000;
  EXPECT_TRUE(t.CheckSumFits(most));
  EXPECT_EQ(t.error().status, KeyTimeStatus::kOk);
  EXPECT_FALSE(t.CheckSumFits(most + 1));
  EXPECT_EQ(t.error().status, KeyTimeStatus::kSumTooLarge);
  EXPECT_EQ(t.error().text, std::to_string(most + 1));

  struct Case {
    std::int64_t transitions, magnitude;
    bool fits;
  };
  for (const Case& c :
       {Case{0, INT64_MAX, true}, Case{INT64_MAX, 0, true}, Case{INT64_MAX, 1, true},
        Case{2, INT64_MAX / 2, true}, Case{2, INT64_MAX / 2 + 1, false},
        Case{9223372, 999999999999, true}, Case{9223373, 999999999999, false}}) {
    EXPECT_EQ(EquivalentSumFits(c.transitions, c.magnitude), c.fits)
        << c.transitions << " x " << c.magnitude;
  }
}

TEST(KeyTimeTable, ShippedTableHoldsEveryPairUnderTheLaterKeyFirst) {
  const std::filesystem::path data = XUANSHU_SOURCE_DATA_DIR;
  const auto table = KeyTimeTablePath(data);
  const auto index = KeyTimeIndexPath(data);
  KeyTimeTable t;
  ASSERT_EQ(t.Open(table, index), KeyTimeStatus::kOk);
  EXPECT_FALSE(t.indexRebuilt()) << "run xuanshu-cli keytime-index --folder data";
  EXPECT_EQ(t.keyCount(), 2116u);  // 46 × 46 keys
  // Typing d then s costs 1.4, s then d 1.5: stored under "sd" and "ds".
  EXPECT_EQ(Lookup(t, "sd"), 1400000);
  EXPECT_EQ(Lookup(t, "ds"), 1500000);
  // n then the space bar 1.2, the space bar then n 1.3.
  EXPECT_EQ(Lookup(t, "_n"), 1200000);
  EXPECT_EQ(Lookup(t, "n_"), 1300000);
  EXPECT_EQ(Lookup(t, "AA"), std::nullopt);
  // The copy beside the programs is the same.
  const std::filesystem::path bin = XUANSHU_BIN_DIR;
  EXPECT_EQ(ReadWholeFile(KeyTimeTablePath(bin)), ReadWholeFile(table));
  EXPECT_EQ(ReadWholeFile(KeyTimeIndexPath(bin)), ReadWholeFile(index));
}

}  // namespace
}  // namespace xuanshu
