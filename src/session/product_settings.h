// Product settings: texts that belong to a release of the product rather than to its rules. The
// forum host is a build setting (XUANSHU_FORUM_HOST in the top CMakeLists.txt).
#pragma once

#include <string_view>

namespace xuanshu {

// The two closing lines of the about text, UTF-8: the designer credit and the contact line.
inline constexpr std::string_view kAboutCreditLine = "设计：玄枢开发组";
inline constexpr std::string_view kAboutContactLine = "联系：见项目主页";

}  // namespace xuanshu
