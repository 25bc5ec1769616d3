// The program's version, as the build sets it (the project version of CMakeLists.txt).
#pragma once

#include <string>
#include <string_view>

namespace xuanshu {

// "2.65".
std::string_view ProgramVersion();

// "玄枢 2.65" (UTF-8): how results and reports name the program that made them.
std::string ProgramNameAndVersion();

}  // namespace xuanshu
