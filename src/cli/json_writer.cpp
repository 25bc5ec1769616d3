#include "cli/json_writer.h"

#include <algorithm>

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

// GBK → UTF-8 as GbkToUtf8 converts it, escaped for JSON, with the answer for every two-byte
// character kept after it was first asked: a long list of short runs costs a table look-up per
// character instead of a converter call per run. Only runs whose every character converts on its
// own take the quick path; any other run goes to GbkToUtf8 itself.
class Utf8Memo {
 public:
  void AppendEscaped(std::string_view gbk, std::string& out) {
    // Written into a buffer of the largest size the piece can take (six bytes for a control
    // byte), then appended at once.
    buffer_.resize(std::max(buffer_.size(), gbk.size() * 6 + 16));
    char* const begin = buffer_.data();
    char* w = begin;
    std::size_t pos = 0;
    while (pos < gbk.size()) {
      const char c = gbk[pos];
      if (!IsHighByte(c)) {
        if (NeedsEscape(c)) {
          std::string escaped;
          Escape(escaped, std::string_view(&c, 1));
          w = std::copy(escaped.begin(), escaped.end(), w);
        } else {
          *w++ = c;
        }
        ++pos;
        continue;
      }
      // The run of two-byte characters GbkToUtf8 would convert in one piece.
      std::size_t end = pos;
      while (end < gbk.size() && IsHighByte(gbk[end]))
        end += (end + 1 < gbk.size()) ? 2 : 1;
      if (end > gbk.size()) end = gbk.size();
      const std::string_view run = gbk.substr(pos, end - pos);
      const std::size_t runStart = pos;
      pos = end;
      char* const mark = w;
      bool known = run.size() % 2 == 0;
      for (std::size_t i = 0; known && i < run.size(); i += 2) {
        const Slot& slot = Lookup(run[i], run[i + 1]);
        known = slot.state == 1;
        for (std::uint8_t k = 0; k < slot.length; ++k)
          *w++ = slot.bytes[k];
      }
      if (!known) {
        // A byte the table cannot place: GbkToUtf8 takes over from here to the end, since how it
        // resynchronises after a stray byte may reach past this run.
        std::string escaped;
        Escape(escaped, GbkToUtf8(gbk.substr(runStart)));
        w = std::copy(escaped.begin(), escaped.end(), mark);
        pos = gbk.size();
      }
    }
    out.append(begin, static_cast<std::size_t>(w - begin));
  }

 private:
  struct Slot {
    char bytes[4];
    std::uint8_t length;
    std::uint8_t state;  // 1 converts on its own, 0 does not (or was not asked)
  };
  const Slot& Lookup(char lead, char trail) {
    if (slots_ == nullptr) slots_ = &Table();
    return (*slots_)[(static_cast<unsigned char>(lead) - 0x80u) * 256u +
                     static_cast<unsigned char>(trail)];
  }

  // The answers, worked out once for the whole program (the same for every writer).
  static const std::vector<Slot>& Table() {
    static const std::vector<Slot> table = Fill();
    return table;
  }

  // Asks the converter once per lead byte, for all its pairs at once: each pair stands alone
  // between line ends, so it converts exactly as it would on its own.
  static std::vector<Slot> Fill() {
    std::vector<Slot> slots(128 * 256, Slot{{}, 0, 0});
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
      std::string pairs;
      std::vector<unsigned> trails;
      for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        trails.push_back(trail);
        pairs += static_cast<char>(lead);
        pairs += static_cast<char>(trail);
        pairs += '\n';
      }
      const std::string utf8 = GbkToUtf8(pairs);
      std::size_t start = 0;
      for (const unsigned trail : trails) {
        const std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos) break;
        const std::string_view one(utf8.data() + start, end - start);
        start = end + 1;
        // Kept only when the pair became one character without ASCII bytes (which would need
        // escaping) and without the replacement mark.
        const bool converts =
            one.size() >= 2 && one.size() <= 4 && one.find("\xEF\xBF\xBD") == std::string::npos &&
            std::all_of(one.begin(), one.end(), [](char c) { return IsHighByte(c); });
        if (!converts) continue;
        Slot& slot = slots[(lead - 0x80u) * 256u + trail];
        std::copy(one.begin(), one.end(), slot.bytes);
        slot.length = static_cast<std::uint8_t>(one.size());
        slot.state = 1;
      }
    }
    return slots;
  }

  const std::vector<Slot>* slots_ = nullptr;
  std::vector<char> buffer_;
};

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  Escape(out, utf8);
  out += '"';
  return out;
}

JsonWriter::JsonWriter() = default;

JsonWriter::JsonWriter(std::FILE* out) : out_(out) {}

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

void JsonWriter::Open(char bracket) {
  BeforeValue();
  text_ += bracket;
  empty_.push_back(true);
}

void JsonWriter::Close(char bracket) {
  text_ += bracket;
  empty_.pop_back();
  MaybeFlush();
}

void JsonWriter::BeginObject() {
  Open('{');
}

void JsonWriter::EndObject() {
  Close('}');
}

void JsonWriter::BeginArray() {
  Open('[');
}

void JsonWriter::EndArray() {
  Close(']');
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
  BeginGbkString();
  GbkStringPiece(gbk);
  EndGbkString();
}

void JsonWriter::BeginGbkString() {
  BeforeValue();
  text_ += '"';
  if (!memo_) memo_ = std::make_unique<Utf8Memo>();
}

void JsonWriter::EndGbkString() {
  text_ += '"';
  MaybeFlush();
}

void JsonWriter::GbkStringPiece(std::string_view gbk) {
  for (std::size_t pos = 0; pos < gbk.size();) {
    std::size_t end = std::min(gbk.size(), pos + kGbkPiece);
    // Cut between characters: walk whole characters up to the cut.
    if (end < gbk.size()) {
      std::size_t walk = pos;
      while (walk < end)
        walk += CharWidthAt(gbk, walk);
      end = std::min(walk, gbk.size());
    }
    memo_->AppendEscaped(gbk.substr(pos, end - pos), text_);
    MaybeFlush();
    pos = end;
  }
}

void JsonWriter::Int(std::int64_t value) {
  BeforeValue();
  text_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  text_ += value ? "true" : "false";
}

void JsonWriter::Number(std::string_view literal) {
  BeforeValue();
  text_ += literal;
}

void JsonWriter::Null() {
  Number("null");
}

void JsonWriter::BeginObject(std::string_view key) {
  Key(key);
  BeginObject();
}

void JsonWriter::BeginArray(std::string_view key) {
  Key(key);
  BeginArray();
}

void JsonWriter::String(std::string_view key, std::string_view utf8) {
  Key(key);
  String(utf8);
}

void JsonWriter::GbkString(std::string_view key, std::string_view gbk) {
  Key(key);
  GbkString(gbk);
}

void JsonWriter::Int(std::string_view key, std::int64_t value) {
  Key(key);
  Int(value);
}

void JsonWriter::Bool(std::string_view key, bool value) {
  Key(key);
  Bool(value);
}

void JsonWriter::Number(std::string_view key, std::string_view literal) {
  Key(key);
  Number(literal);
}

void JsonWriter::Null(std::string_view key) {
  Key(key);
  Null();
}

}  // namespace xuanshu::cli
