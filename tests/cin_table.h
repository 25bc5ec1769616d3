// Reads the code tables that Debian's openvanilla-imgeneric-data-zh-cn ships (.cin files), for the
// end-to-end tests and the benchmarks: real tables, never copied into the repository.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace xuanshu::testing {

inline const std::filesystem::path kOpenVanillaTables = "/usr/share/openvanilla/OVIMGeneric";

// Calls f(code, value) for every line of the %chardef section of a .cin file (UTF-8).
template <typename F>
void ForEachCinDefinition(const std::filesystem::path& path, F&& f) {
  std::ifstream in(path);
  bool inDefs = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("%chardef", 0) == 0) {
      inDefs = line.find("begin") != std::string::npos;
      continue;
    }
    if (!inDefs) continue;
    std::istringstream fields(line);
    std::string code, value;
    if (fields >> code >> value) f(code, value);
  }
}

// The %chardef section as the "字code" lines a user pastes (UTF-8, LF line ends).
inline std::string CinAsLines(const std::filesystem::path& path) {
  std::string lines;
  ForEachCinDefinition(path, [&](const std::string& code, const std::string& value) {
    lines += value + code + "\n";
  });
  return lines;
}

}  // namespace xuanshu::testing
