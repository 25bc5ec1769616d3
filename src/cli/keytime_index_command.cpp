// xuanshu-cli keytime-index [--folder DIR]: rebuilds the key index of the keystroke-time table
// after the table was edited. Without --folder it works beside the program, or, when the program
// is installed, on the user's copy of the table in the user's folder (the installed one is not
// the user's to write).
#include <iostream>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "platform/files.h"
#include "platform/layout.h"
#include "stats/key_time_table.h"

namespace xuanshu::cli {

int RunKeytimeIndex(std::vector<std::string> argList) {
  Args args(std::move(argList));
  const std::optional<std::string> folderArg = args.TakeOption("--folder");
  const std::vector<std::string> rest = args.Positionals();
  if (!args.error().empty()) return UsageError(args.error());
  if (!rest.empty()) return UsageError("keytime-index takes no arguments");

  const FileLayout layout = ProgramLayout();
  const bool installed = !folderArg && layout.kind == LayoutKind::kInstalled;
  const std::filesystem::path folder = folderArg   ? std::filesystem::path(*folderArg)
                                       : installed ? layout.userFolder
                                                   : RunDirectory();
  const std::filesystem::path table = KeyTimeTablePath(folder);
  if (installed && !PathExists(table)) {
    return Fail("no key-time table at " + table.string() + "; to edit the table, copy " +
                KeyTimeTablePath(layout.dataFolder).string() +
                " there, change it and run keytime-index again");
  }
  const std::filesystem::path index = KeyTimeIndexPath(folder);
  std::size_t keys = 0;
  const KeyTimeError error = WriteKeyTimeIndex(table, index, &keys);
  switch (error.status) {
    case KeyTimeStatus::kOk:
      std::cout << PrintableText(index.string()) << ": " << keys << " keys\n";
      return FinishStandardOutput();
    case KeyTimeStatus::kTableMissing:
      return Fail("no key-time table at " + table.string());
    case KeyTimeStatus::kTableUnreadable:
      return Fail("cannot read " + table.string());
    case KeyTimeStatus::kMalformedRecord:
      return Fail(table.string() + ":" + std::to_string(error.line) +
                  ": not a record (two keys, TAB, equivalent): " + error.text);
    case KeyTimeStatus::kNotANumber:
      return Fail(table.string() + ":" + std::to_string(error.line) +
                  ": the equivalent is not a number: " + error.text);
    case KeyTimeStatus::kIndexUnwritable:
      return Fail("cannot write " + index.string());
    case KeyTimeStatus::kSumTooLarge:
      break;  // only a sum over an article asks this
  }
  return 1;
}

}  // namespace xuanshu::cli
