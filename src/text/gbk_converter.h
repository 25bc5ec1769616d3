// Utf8ToGbk (text/gbk.h) for many short pieces, the lines of a list say: one converter serves them
// all, where each call of Utf8ToGbk opens a converter of its own.
#pragma once

#include <memory>
#include <string_view>

#include "text/gbk.h"

namespace xuanshu {

class Utf8ToGbkConverter {
 public:
  Utf8ToGbkConverter();
  ~Utf8ToGbkConverter();
  Utf8ToGbkConverter(const Utf8ToGbkConverter&) = delete;
  Utf8ToGbkConverter& operator=(const Utf8ToGbkConverter&) = delete;
  // As Utf8ToGbk(utf8) gives it.
  GbkConversion Convert(std::string_view utf8);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace xuanshu
