#include "cli/commands.h"

namespace xuanshu::cli {

// Each verb is defined in its own file.

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
  };
  return commands;
}

}  // namespace xuanshu::cli
