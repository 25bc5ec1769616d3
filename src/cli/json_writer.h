// A small writer of JSON text (UTF-8), enough for the command line's reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xuanshu::cli {

class Utf8Memo;

// The JSON string literal for `utf8`, quotes included: '"', '\' and control characters escaped.
std::string JsonString(std::string_view utf8);

// Writes one JSON value. Inside an object, call Key before each value, or write the member in one
// call: Int("keys", 3) is Key("keys") then Int(3).
//
// Made without a stream, it keeps the whole text (text()). Made with a stream, it writes as it
// goes, holding only a small buffer: a long report never exists twice in memory.
class JsonWriter {
 public:
  JsonWriter();
  explicit JsonWriter(std::FILE* out);
  ~JsonWriter();
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view key);
  void String(std::string_view utf8);
  // A string given as GBK bytes, converted piece by piece on its way out.
  void GbkString(std::string_view gbk);
  // The same string given in pieces: BeginGbkString, GbkStringPiece for each piece (each ending
  // at a character boundary of the whole string), EndGbkString.
  void BeginGbkString();
  void GbkStringPiece(std::string_view gbk);
  void EndGbkString();
  void Int(std::int64_t value);
  void Bool(bool value);
  // A number written exactly as `literal` (for example "2.5").
  void Number(std::string_view literal);
  void Null();

  // The same, as a member of an object: its key, then the value.
  void BeginObject(std::string_view key);
  void BeginArray(std::string_view key);
  void String(std::string_view key, std::string_view utf8);
  void GbkString(std::string_view key, std::string_view gbk);
  void Int(std::string_view key, std::int64_t value);
  void Bool(std::string_view key, bool value);
  void Number(std::string_view key, std::string_view literal);
  void Null(std::string_view key);

  // The whole text (without a stream).
  const std::string& text() const { return text_; }
  // Writes what is buffered to the stream and flushes it; false when any write failed.
  bool Finish();

 private:
  // Writes the separator a new value needs.
  void BeforeValue();
  // Opens or closes an object or an array.
  void Open(char bracket);
  void Close(char bracket);
  void AppendEscaped(std::string_view utf8);
  void MaybeFlush();

  std::FILE* out_ = nullptr;
  bool failed_ = false;
  // The whole text, or (with a stream) what is not yet written.
  std::string text_;
  // One entry per open object or array: whether it has no member yet.
  std::vector<bool> empty_;
  bool afterKey_ = false;
  std::unique_ptr<Utf8Memo> memo_;
};

}  // namespace xuanshu::cli
