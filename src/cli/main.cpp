// xuanshu-cli: the headless front end. Every rule lives in the core; this only reads arguments and
// files, calls the core and prints what it returns.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "cli/commands.h"

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage: xuanshu-cli VERB [ARGS]\n\nverbs:\n";
  for (const auto& c : xuanshu::cli::Commands())
    out << "  " << c.usage << '\n';
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintUsage(args.empty() ? std::cerr : std::cout);
    return args.empty() ? 2 : 0;
  }
  const std::string verb = args[0];
  args.erase(args.begin());
  for (const auto& c : xuanshu::cli::Commands()) {
    if (verb == c.name) return c.run(std::move(args));
  }
  return xuanshu::cli::UsageError("unknown verb " + verb);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const xuanshu::cli::InputTooLarge& e) {
    return xuanshu::cli::Fail(e.what());
  } catch (const std::bad_alloc&) {
    return xuanshu::cli::Fail("out of memory: the input is too large for this machine");
  }
}
