// Small helpers shared by the core tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "text/gbk.h"

namespace xuanshu::testing {

// UTF-8 source text → GBK bytes (test literals are written in UTF-8).
inline GbkText G(std::string_view utf8) {
  return Utf8ToGbk(utf8).text;
}

// GBK bytes → UTF-8, for readable failure messages.
inline std::string U(std::string_view gbk) {
  return GbkToUtf8(gbk);
}

// A fresh folder, removed again at the end of the test; it also becomes the run directory.
class TempRunDirectory {
 public:
  TempRunDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "xuanshu-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    SetRunDirectory(path_);
  }
  ~TempRunDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempRunDirectory(const TempRunDirectory&) = delete;
  TempRunDirectory& operator=(const TempRunDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace xuanshu::testing
