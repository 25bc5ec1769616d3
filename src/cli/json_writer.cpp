#include "cli/json_writer.h"

#include "text/gbk.h"

namespace xuanshu::cli {
namespace {

constexpr std::size_t kFlushSize = 1 << 16;
// GBK text is converted in pieces of about this many bytes, cut between characters.
constexpr std::size_t kGbkPiece = 1 << 16;

bool NeedsEscape(char c) {
  return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

void Escape(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (!NeedsEscape(c)) continue;
    out.append(utf8.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[(c >> 4) & 0xF];
        out += kHex[c & 0xF];
    }
  }
  out.append(utf8.substr(run));
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  Escape(out, utf8);
  out += '"';
  return out;
}

JsonWriter::~JsonWriter() {
  if (out_ != nullptr && !text_.empty()) Finish();
}

void JsonWriter::MaybeFlush() {
  if (out_ == nullptr || text_.size() < kFlushSize) return;
  if (std::fwrite(text_.data(), 1, text_.size(), out_) != text_.size()) failed_ = true;
  text_.clear();
}

bool JsonWriter::Finish() {
  if (out_ == nullptr) return true;
  if (!text_.empty() && std::fwrite(text_.data(), 1, text_.size(), out_) != text_.size()) {
    failed_ = true;
  }
  text_.clear();
  if (std::fflush(out_) != 0 || std::ferror(out_)) failed_ = true;
  return !failed_;
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!empty_.empty()) {
    if (!empty_.back()) text_ += ", ";
    empty_.back() = false;
  }
}

void JsonWriter::BeginObject() {
  BeforeValue();
  text_ += '{';
  empty_.push_back(true);
}

void JsonWriter::EndObject() {
  text_ += '}';
  empty_.pop_back();
  MaybeFlush();
}

void JsonWriter::BeginArray() {
  BeforeValue();
  text_ += '[';
  empty_.push_back(true);
}

void JsonWriter::EndArray() {
  text_ += ']';
  empty_.pop_back();
  MaybeFlush();
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  text_ += '"';
  Escape(text_, key);
  text_ += "\": ";
  afterKey_ = true;
}

void JsonWriter::AppendEscaped(std::string_view utf8) {
  if (out_ == nullptr) {
    Escape(text_, utf8);
    return;
  }
  for (std::size_t pos = 0; pos < utf8.size(); pos += kFlushSize) {
    Escape(text_, utf8.substr(pos, kFlushSize));
    MaybeFlush();
  }
}

void JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  text_ += '"';
  AppendEscaped(utf8);
  text_ += '"';
  MaybeFlush();
}

void JsonWriter::GbkString(std::string_view gbk) {
  BeforeValue();
  text_ += '"';
  for (std::size_t pos = 0; pos < gbk.size();) {
    std::size_t end = std::min(gbk.size(), pos + kGbkPiece);
    // Cut between characters: walk whole characters up to the cut.
    if (end < gbk.size()) {
      std::size_t walk = pos;
      while (walk < end)
        walk += CharWidthAt(gbk, walk);
      end = std::min(walk, gbk.size());
    }
    AppendEscaped(GbkToUtf8(gbk.substr(pos, end - pos)));
    pos = end;
  }
  text_ += '"';
  MaybeFlush();
}

void JsonWriter::Int(std::int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
}

void JsonWriter::Number(std::string_view literal) {
  BeforeValue();
  text_ += literal;
}

}  // namespace xuanshu::cli
