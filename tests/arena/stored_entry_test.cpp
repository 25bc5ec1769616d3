#include "arena/stored_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "arena/typing_model.h"
#include "arena/word_table.h"
#include "registration/entry_file.h"
#include "session/roster.h"
#include "test_support.h"

namespace xuanshu {
namespace {
namespace fs = std::filesystem;
using testing::G;
using testing::TempRunDirectory;

// What stands beside an entry in the contest folder may be a FIFO, a device or a folder: none is
// opened so that it could block, none is read, and each is told apart from a missing file.
TEST(StoredEntry, FilesBesideAnEntryThatAreNotRegularAreRefusedWithoutBlocking) {
  TempRunDirectory run;
  testing::Watchdog watchdog(std::chrono::seconds(30), "reading an entry's special files");
  ASSERT_TRUE(CreateFolder(ContestFolderPath()));
  const GbkText table = G("中zh_ 国gu_ ");
  ASSERT_TRUE(WriteEntryFile("e", table));
  const fs::path entry = EntryFilePath("e");
  const fs::path model = ModelFilePathFor(entry);
  const fs::path words = WordFilePathFor(entry);

  ASSERT_EQ(::mkfifo(model.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(words.c_str(), 0600), 0);
  EXPECT_EQ(ReadModelFile(model).state, ModelFileState::kNotRegular);
  EXPECT_NE(ModelFileProblem(ReadModelFile(model), model).find("not a regular file"),
            std::string::npos);
  EXPECT_EQ(ReadWordFile(words, table).state, WordFileState::kNotRegular);
  StoredEntry stored = ReadStoredEntry("e", true);
  ASSERT_TRUE(stored.entry);
  EXPECT_EQ(stored.entry->table, table);
  EXPECT_TRUE(stored.entry->model.IsSpec());
  EXPECT_TRUE(stored.withoutWords);

  // A model linked to an endless device is not read up to the read limit; a model file far longer
  // than a model is not read whole either.
  fs::remove(model);
  fs::create_symlink("/dev/zero", model);
  EXPECT_EQ(ReadModelFile(model).state, ModelFileState::kNotRegular);
  fs::remove(model);
  { std::ofstream(model, std::ios::binary) << "unique"; }
  fs::resize_file(model, std::uintmax_t{64} << 20);
  EXPECT_EQ(ReadModelFile(model).state, ModelFileState::kMalformed);
  EXPECT_TRUE(ReadModelFile(model).model.IsSpec());

  // The entry file itself a FIFO: no entry, and the roster does not list it.
  ASSERT_EQ(::mkfifo((ContestFolderPath() / "f.TXT").c_str(), 0600), 0);
  EXPECT_FALSE(ReadStoredEntry("f", false).entry);
  EXPECT_EQ(ListEntries(std::nullopt, {}), std::vector<GbkText>{"e"});
}

}  // namespace
}  // namespace xuanshu
