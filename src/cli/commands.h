// The verbs of xuanshu-cli. Each takes the arguments after the verb and returns the exit status.
#pragma once

#include <string>
#include <vector>

namespace xuanshu::cli {

struct Command {
  const char* name;
  const char* usage;
  int (*run)(std::vector<std::string> args);
};

// Every verb, in the order --help lists them.
const std::vector<Command>& Commands();

}  // namespace xuanshu::cli
