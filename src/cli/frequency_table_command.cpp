// xuanshu-cli frequency-table: the built-in frequency ranking in its stored form (GBK).
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "stats/frequency_rank.h"

namespace xuanshu::cli {

int RunFrequencyTable(std::vector<std::string> argv) {
  Args args(std::move(argv));
  const std::optional<std::string> output = args.TakeOption("--output", "-o");
  const std::vector<std::string> positionals = args.Positionals();
  if (!args.error().empty()) return UsageError(args.error());
  if (!positionals.empty()) return UsageError("frequency-table takes no arguments");
  const std::string target = output.value_or("-");
  return WriteOutputOrFail(target, FrequencyRankTable());
}

}  // namespace xuanshu::cli
