// A small writer of JSON text (UTF-8), enough for the command line's reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xuanshu::cli {

// The JSON string literal for `utf8`, quotes included: '"', '\' and control characters escaped.
std::string JsonString(std::string_view utf8);

// Writes one JSON value. Inside an object, call Key before each value.
class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);
  void String(std::string_view utf8);
  void Int(std::int64_t value);
  void Bool(bool value);

  const std::string& text() const { return text_; }

 private:
  // Writes the separator a new value needs.
  void BeforeValue();

  std::string text_;
  // One entry per open object or array: whether it has no member yet.
  std::vector<bool> empty_;
  bool afterKey_ = false;
};

}  // namespace xuanshu::cli
