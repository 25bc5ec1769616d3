/*
 * Gives the build's XUANSHU_VERSION text, alone or after the program's name.
 */
#include "platform/version.h"

namespace xuanshu {

std::string_view ProgramVersion() {
  return XUANSHU_VERSION;
}

std::string ProgramNameAndVersion() {
  return "玄枢 " + std::string(ProgramVersion());
}

}  // namespace xuanshu
