// Small helpers shared by the core tests.
#pragma once

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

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

// Ends the test program with a message when the scope it guards has not been left within `limit`:
// a test of something that must not block (a FIFO where a file is read) fails instead of hanging.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::string what)
      : thread_([this, limit, what = std::move(what)] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: %s did not finish within %lld s: blocked\n",
                         what.c_str(), static_cast<long long>(limit.count()));
            std::fflush(stderr);
            _exit(124);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace xuanshu::testing
