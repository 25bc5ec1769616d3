// A small JSON reader for the end-to-end tests: enough for what xuanshu-cli prints.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace xuanshu::testing {

// A parsed JSON value as a tagged record: only the members that match `kind` are filled and the
// rest keep their defaults. So reading `number` of a string gives 0, and reading `string` of a
// number gives the number's text.
struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = Kind::kNull;
  bool boolean = false;
  // Only the integer part is kept here; for "12.5" this holds 12.
  std::int64_t number = 0;
  // A string's text, or a number as written.
  std::string string;
  std::vector<JsonValue> array;
  std::map<std::string, JsonValue> object;
  // Object keys in the order they appeared, since `object` is sorted by key; each key occurs once
  // because Value throws on a duplicate.
  std::vector<std::string> keyOrder;

  // Throws rather than inserting, so looking up an absent key fails the test with the key in the
  // message.
  const JsonValue& operator[](const std::string& key) const {
    const auto it = object.find(key);
    if (it == object.end()) throw std::runtime_error("no key " + key);
    return it->second;
  }
  // Bounds-checked through `at`: an index past the end throws std::out_of_range.
  const JsonValue& operator[](std::size_t i) const { return array.at(i); }
};

// A recursive-descent parser over a borrowed view, so the text must outlive the reader; `pos_` is
// the single cursor that every helper advances.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // Whitespace after the value is allowed; anything else left over throws, so "1 2" is rejected.
  JsonValue Parse() {
    JsonValue v = Value();
    Space();
    if (pos_ != text_.size()) throw std::runtime_error("trailing text");
    return v;
  }

 private:
  void Space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t'))
      ++pos_;
  }
  // Consumes one character, throwing at the end of the text instead of reading past it.
  char Next() {
    if (pos_ >= text_.size()) throw std::runtime_error("unexpected end");
    return text_[pos_++];
  }
  // Skips leading whitespace before the expected character.
  void Expect(char c) {
    Space();
    if (Next() != c) throw std::runtime_error(std::string("expected ") + c);
  }
  // Encodes a code point as UTF-8 in one to four bytes, chosen by range. For example, 0xE9 takes
  // the two-byte branch: 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
  static void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  // Reads exactly four hex digits, most significant first, in either case; "00e9" gives 0xE9.
  std::uint32_t Hex4() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = Next();
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= static_cast<std::uint32_t>(c - 'A' + 10);
      else
        throw std::runtime_error("bad \\u escape");
    }
    return v;
  }
  std::string String() {
    Expect('"');
    std::string out;
    for (;;) {
      const char c = Next();
      if (c == '"') return out;
      // Bytes below 0x20 must be escaped inside a string. Bytes 0x80 and up pass through
      // unchanged, so UTF-8 text is copied byte for byte.
      if (static_cast<unsigned char>(c) < 0x20) throw std::runtime_error("raw control character");
      if (c != '\\') {
        out += c;
        continue;
      }
      const char e = Next();
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::uint32_t cp = Hex4();
          if (cp >= 0xD800 && cp < 0xDC00) {
            if (Next() != '\\' || Next() != 'u') throw std::runtime_error("lone surrogate");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (Hex4() - 0xDC00);
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          throw std::runtime_error("bad escape");
      }
    }
  }
  JsonValue Value() {
    Space();
    JsonValue v;
    // '\0' stands for end of text, so an empty input falls through to the number branch and throws
    // "unexpected character".
    const char c = pos_ < text_.size() ? text_[pos_] : '\0';
    if (c == '{') {
      ++pos_;
      v.kind = JsonValue::Kind::kObject;
      Space();
      if (pos_ < text_.size() && text_[pos_] == '}') {
        ++pos_;
        return v;
      }
      for (;;) {
        std::string key = String();
        Expect(':');
        // Checked only after the key and colon are read; a repeated key throws.
        if (v.object.count(key)) throw std::runtime_error("duplicate key " + key);
        v.keyOrder.push_back(key);
        // Value skips its own leading whitespace.
        v.object[key] = Value();
        Space();
        const char d = Next();
        if (d == '}') return v;
        if (d != ',') throw std::runtime_error("expected , or }");
      }
    }
    if (c == '[') {
      ++pos_;
      v.kind = JsonValue::Kind::kArray;
      Space();
      if (pos_ < text_.size() && text_[pos_] == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        v.array.push_back(Value());
        Space();
        const char d = Next();
        if (d == ']') return v;
        if (d != ',') throw std::runtime_error("expected , or ]");
      }
    }
    if (c == '"') {
      v.kind = JsonValue::Kind::kString;
      v.string = String();
      return v;
    }
    // The literal is matched as a prefix; whatever follows it is judged by the caller's separator
    // check or by the trailing-text check in Parse.
    if (text_.substr(pos_, 4) == "true" || text_.substr(pos_, 5) == "false") {
      v.kind = JsonValue::Kind::kBool;
      v.boolean = text_[pos_] == 't';
      pos_ += v.boolean ? 4 : 5;
      return v;
    }
    // null leaves `kind` at kNull and every member at its default.
    if (text_.substr(pos_, 4) == "null") {
      pos_ += 4;
      return v;
    }
    v.kind = JsonValue::Kind::kNumber;
    const std::size_t start = pos_;
    // An optional minus, then digits. A lone "-" gets past the empty check and makes std::stoll
    // throw std::invalid_argument.
    if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
      ++pos_;
    if (pos_ == start) throw std::runtime_error("unexpected character");
    v.number = std::stoll(std::string(text_.substr(start, pos_ - start)));
    // A fraction is kept as written in `string` (the whole part stays in `number`).
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
        ++pos_;
    }
    // `string` keeps the whole number text: "-3.25" gives `number` -3 and `string` "-3.25".
    v.string = std::string(text_.substr(start, pos_ - start));
    return v;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// Parses one complete document and throws std::runtime_error on malformed input.
inline JsonValue ParseJson(std::string_view text) {
  return JsonReader(text).Parse();
}

}  // namespace xuanshu::testing
