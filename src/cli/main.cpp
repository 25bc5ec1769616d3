// xuanshu-cli: the headless front end. Every rule lives in the core; this only reads arguments and
// files, calls the core and prints what it returns.
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "platform/layout.h"
#include "platform/version.h"

namespace {

// Each verb's usage line comes from Commands(), so a registered verb shows up in the help without
// any change here.
void PrintUsage(std::ostream& out) {
  out << "usage: xuanshu-cli VERB [ARGS]\n"
         "       xuanshu-cli --help | --version\n\nverbs:\n";
  for (const auto& c : xuanshu::cli::Commands())
    out << "  " << c.usage << '\n';
  out << "\noptions:\n"
         "  --help\n"
         "      prints this help\n"
         "  --version\n"
         "      prints the version and where the files are: the layout (portable: everything\n"
         "      beside the program; installed: the contest folder under $XDG_DATA_HOME/xuanshu),\n"
         "      the contest folder and the key-time table read\n";
}

// Reports the layout that CurrentLayoutReport resolved, so a user can see which contest folder and
// key-time table a run reads.
void PrintVersion(std::ostream& out) {
  const xuanshu::LayoutReport layout = xuanshu::CurrentLayoutReport();
  out << "xuanshu-cli " << xuanshu::ProgramVersion() << '\n';
  if (layout.kind == xuanshu::LayoutKind::kInstalled) {
    out << "layout: installed (data in " << layout.dataFolder.string() << ")\n";
  } else {
    out << "layout: portable (files beside the program in " << layout.dataFolder.string() << ")\n";
  }
  out << "contest folder: " << layout.contestFolder.string() << '\n'
      << "key-time table: " << layout.keyTimeTable.string() << '\n';
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // With no arguments the usage goes to standard error with exit status 2; an explicit help
  // request prints it on standard output and exits with FinishStandardOutput's status.
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintUsage(args.empty() ? std::cerr : std::cout);
    return args.empty() ? 2 : xuanshu::cli::FinishStandardOutput();
  }
  if (args[0] == "--version") {
    PrintVersion(std::cout);
    return xuanshu::cli::FinishStandardOutput();
  }
  // Copied, not referenced, because the erase below destroys args[0].
  const std::string verb = args[0];
  args.erase(args.begin());
  for (const auto& c : xuanshu::cli::Commands()) {
    // The first command with a matching name gets the remaining arguments, with the verb itself
    // already removed.
    if (verb == c.name) return c.run(std::move(args));
  }
  return xuanshu::cli::UsageError("unknown verb " + verb);
}

}  // namespace

int main(int argc, char** argv) {
  return xuanshu::cli::RunGuarded([&] { return Run(argc, argv); });
}
