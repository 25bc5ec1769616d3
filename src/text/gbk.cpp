#include "text/gbk.h"

#include <iconv.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "text/gbk_converter.h"

namespace xuanshu {
namespace {

// glibc's GBK is code page 936 (0x80 is the euro sign, as on Windows).
constexpr const char* kGbkName = "GBK";

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (Ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool Ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts one piece. Returns false (and output nothing) when any part of it fails.
  bool ConvertWhole(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      return false;
    }
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      return false;
    }
    out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
    return true;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence that starts at `pos`, or 0 when it is malformed.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  std::size_t len = 0;
  std::uint32_t min = 0;
  if (b0 < 0x80) return 1;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    min = 0x10000;
  } else {
    return 0;
  }
  if (pos + len > s.size()) return 0;
  std::uint32_t cp = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// The code point of the well-formed UTF-8 sequence `ch`.
std::uint32_t CodePointOf(std::string_view ch) {
  const auto b0 = static_cast<unsigned char>(ch[0]);
  if (ch.size() == 1) return b0;
  std::uint32_t cp = b0 & (0x7F >> ch.size());
  for (std::size_t i = 1; i < ch.size(); ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(ch[i]) & 0x3F);
  return cp;
}

// The four-byte sequence of a code point beyond the basic plane: GB18030 numbers them from
// 0x90308130 on, one step per code point (digits 0x30-0x39 and bytes 0x81-0xFE in turn).
std::string SupplementaryFourBytes(std::uint32_t cp) {
  std::uint32_t n = cp - 0x10000;
  const auto d = static_cast<char>(0x30 + n % 10);
  n /= 10;
  const auto c = static_cast<char>(0x81 + n % 126);
  n /= 126;
  const auto b = static_cast<char>(0x30 + n % 10);
  n /= 10;
  return {static_cast<char>(0x90 + n), b, c, d};
}

// The GB18030 converters for characters GBK cannot hold, opened when the first such character
// comes.
class Gb18030Codec {
 public:
  // Appends the GB18030 sequence of the UTF-8 character `ch` that GBK cannot hold: its four-byte
  // sequence, or for the few characters GB18030 gives two bytes that GBK leaves empty (the CJK
  // radicals and characters of FE50-FEA0, 䶮 among them; not the private-use ones) those two
  // bytes; false when there is none.
  bool Encode(std::string_view ch, std::string& out) {
    if (!encoder_) encoder_.emplace("GB18030", "UTF-8");
    scratch_.clear();
    const std::uint32_t cp = CodePointOf(ch);
    if (encoder_->Ok() && encoder_->ConvertWhole(ch, scratch_)) {
      if (scratch_.size() == 4 && IsFourByteCharAt(scratch_, 0)) {
        out += scratch_;
        return true;
      }
      // Private-use characters (GBK's user-defined areas) stay out: no text means them.
      const bool privateUse = cp >= 0xE000 && cp <= 0xF8FF;
      if (scratch_.size() == 2 && cp < 0x10000 && !privateUse && IsGbkFree(scratch_)) {
        out += scratch_;
        return true;
      }
    }
    // The converter gives a few characters beyond the basic plane a two-byte form (FE51 for
    // U+20087, once GBK's private-use U+E816); their four-byte sequence is the one it reads back
    // as that character too.
    if (cp < 0x10000 || cp > 0x10FFFF) return false;
    out += SupplementaryFourBytes(cp);
    return true;
  }

  // Appends the UTF-8 of the four-byte sequence `four`; false when it is no character.
  bool DecodeFourBytes(std::string_view four, std::string& out) {
    if (!decoder_) decoder_.emplace("UTF-8", "GB18030");
    return decoder_->Ok() && decoder_->ConvertWhole(four, out);
  }

  // Appends the UTF-8 of the pair `pair` that GBK does not read, when GB18030 reads it as a
  // character whose sequence (Encode) is this pair; false otherwise.
  bool DecodePair(std::string_view pair, std::string& out) {
    if (!decoder_) decoder_.emplace("UTF-8", "GB18030");
    std::string utf8;
    if (!decoder_->Ok() || !decoder_->ConvertWhole(pair, utf8)) return false;
    std::string back;
    if (!Encode(utf8, back) || back != pair) return false;
    out += utf8;
    return true;
  }

 private:
  // Whether GBK reads no character in the pair.
  bool IsGbkFree(std::string_view pair) {
    if (!gbkDecoder_) gbkDecoder_.emplace("UTF-8", kGbkName);
    std::string ignored;
    return gbkDecoder_->Ok() && !gbkDecoder_->ConvertWhole(pair, ignored);
  }

  std::optional<Iconv> encoder_;
  std::optional<Iconv> decoder_;
  std::optional<Iconv> gbkDecoder_;
  std::string scratch_;
};

// Converts UTF-8 to GBK one character at a time for the pieces that fail as a whole (or that
// hold characters beyond the basic plane, some of which the GBK converter drops without a word).
// A character GBK cannot hold becomes its four-byte sequence; calls onBad() for every malformed
// sequence.
template <typename OnBad>
void Utf8ToGbkInto(Iconv& cv, Gb18030Codec& gb18030, std::string_view utf8, std::string& out,
                   OnBad&& onBad) {
  // Fast path: ASCII runs are copied; other runs go to iconv in one piece when they convert.
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t end = pos;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80)
      ++end;
    out.append(utf8.substr(pos, end - pos));
    pos = end;
    if (pos >= utf8.size()) break;
    bool beyondBasicPlane = false;
    while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) {
      beyondBasicPlane |= static_cast<unsigned char>(utf8[end]) >= 0xF0;
      ++end;
    }
    const std::string_view run = utf8.substr(pos, end - pos);
    if (beyondBasicPlane || !cv.ConvertWhole(run, out)) {
      for (std::size_t i = 0; i < run.size();) {
        const std::size_t len = Utf8SequenceLength(run, i);
        if (len == 0) {
          onBad();
          ++i;
          continue;
        }
        const std::string_view ch = run.substr(i, len);
        const std::size_t mark = out.size();
        if (!cv.ConvertWhole(ch, out) || out.size() == mark) {
          out.resize(mark);
          if (!gb18030.Encode(ch, out)) onBad();
        }
        i += len;
      }
    }
    pos = end;
  }
}

// Walks a stretch of GBK text from `pos` one character at a time, as long as characters start
// with a high byte: a four-byte sequence the GB18030 converter takes is one character, then a
// pair the GBK converter takes (or a pair of GB18030's that GBK leaves empty), then a single byte
// it takes (0x80, the euro sign), else the byte alone is invalid. Calls f(bytes, utf8, valid) for
// each and
// returns where the stretch ends (an ASCII byte at a character boundary, or the end). A stretch
// that failed as a whole is walked so; the walk never stops inside a character.
template <typename F>
std::size_t WalkGbkStretch(Iconv& cv, Gb18030Codec& gb18030, std::string_view s, std::size_t pos,
                           F&& f) {
  std::string utf8;
  while (pos < s.size() && IsHighByte(s[pos])) {
    utf8.clear();
    if (IsFourByteCharAt(s, pos) && gb18030.DecodeFourBytes(s.substr(pos, 4), utf8)) {
      f(s.substr(pos, 4), std::string_view(utf8), true);
      pos += 4;
      continue;
    }
    utf8.clear();
    if (pos + 1 < s.size() &&
        (cv.ConvertWhole(s.substr(pos, 2), utf8) || gb18030.DecodePair(s.substr(pos, 2), utf8))) {
      f(s.substr(pos, 2), std::string_view(utf8), true);
      pos += 2;
      continue;
    }
    utf8.clear();
    const bool valid = cv.ConvertWhole(s.substr(pos, 1), utf8);
    f(s.substr(pos, 1), std::string_view(utf8), valid);
    pos += 1;
  }
  return pos;
}

// The end of the run of characters that start with a high byte from `pos`, walked by width.
std::size_t HighRunEnd(std::string_view s, std::size_t pos) {
  while (pos < s.size() && IsHighByte(s[pos]))
    pos += CharWidthAt(s, pos);
  return pos;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t len = Utf8SequenceLength(bytes, pos);
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::string_view StripUtf8Bom(std::string_view bytes) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  return bytes;
}

GbkConversion Utf8ToGbk(std::string_view utf8) {
  // A byte-order mark is no character (GB18030 would give it a four-byte form).
  utf8 = StripUtf8Bom(utf8);
  GbkConversion result;
  Iconv cv(kGbkName, "UTF-8");
  Gb18030Codec gb18030;
  result.text.reserve(utf8.size());
  Utf8ToGbkInto(cv, gb18030, utf8, result.text, [&] { ++result.unconvertible; });
  return result;
}

struct Utf8ToGbkConverter::State {
  Iconv cv{kGbkName, "UTF-8"};
  Gb18030Codec gb18030;
};

Utf8ToGbkConverter::Utf8ToGbkConverter() : state_(std::make_unique<State>()) {}
Utf8ToGbkConverter::~Utf8ToGbkConverter() = default;

GbkConversion Utf8ToGbkConverter::Convert(std::string_view utf8) {
  utf8 = StripUtf8Bom(utf8);
  GbkConversion result;
  result.text.reserve(utf8.size());
  Utf8ToGbkInto(state_->cv, state_->gb18030, utf8, result.text, [&] { ++result.unconvertible; });
  return result;
}

GbkConversion Utf8ToGbkSkippingLines(std::string_view utf8) {
  utf8 = StripUtf8Bom(utf8);
  GbkConversion result;
  Iconv cv(kGbkName, "UTF-8");
  Gb18030Codec gb18030;
  result.text.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t end = pos;
    while (end < utf8.size() && utf8[end] != kCr && utf8[end] != kLf)
      ++end;
    if (end < utf8.size()) {
      end += (utf8[end] == kCr && end + 1 < utf8.size() && utf8[end + 1] == kLf) ? 2 : 1;
    }
    const std::string_view line = utf8.substr(pos, end - pos);
    const std::size_t mark = result.text.size();
    bool bad = false;
    Utf8ToGbkInto(cv, gb18030, line, result.text, [&] { bad = true; });
    if (bad) {
      result.text.resize(mark);
      ++result.unconvertible;
    }
    pos = end;
  }
  return result;
}

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2 + 4);
  // Opening a converter costs far more than a short text's conversion (reports convert many
  // short texts): each thread keeps its own, opened on first use. Every conversion starts from
  // the converter's initial state.
  thread_local Iconv cv("UTF-8", kGbkName);
  thread_local Gb18030Codec gb18030;
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::size_t pos = 0;
  while (pos < gbk.size()) {
    std::size_t end = pos;
    while (end < gbk.size() && !IsHighByte(gbk[end]))
      ++end;
    out.append(gbk.substr(pos, end - pos));
    pos = end;
    if (pos >= gbk.size()) break;
    // A run of two-byte characters: convert it in one piece when possible, else character by
    // character (the walk may end past the run: it keeps characters whole).
    end = HighRunEnd(gbk, pos);
    if (cv.ConvertWhole(gbk.substr(pos, end - pos), out)) {
      pos = end;
      continue;
    }
    pos = WalkGbkStretch(cv, gb18030, gbk, pos,
                         [&](std::string_view, std::string_view utf8, bool valid) {
                           out.append(valid ? utf8 : kReplacement);
                         });
  }
  return out;
}

bool RoundTripsThroughUtf8(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  const GbkConversion back = Utf8ToGbk(utf8);
  return back.unconvertible == 0 && back.text == gbk;
}

std::size_t InvalidUtf8Bytes(std::string_view bytes, std::string* valid) {
  std::size_t invalid = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t len = Utf8SequenceLength(bytes, pos);
    if (len == 0) {
      ++invalid;
      ++pos;
      continue;
    }
    if (valid) valid->append(bytes.substr(pos, len));
    pos += len;
  }
  return invalid;
}

std::size_t InvalidGbkBytes(std::string_view bytes, std::string* valid) {
  Iconv cv("UTF-8", kGbkName);
  Gb18030Codec gb18030;
  std::string scratch;
  std::size_t invalid = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = pos;
    while (end < bytes.size() && !IsHighByte(bytes[end]))
      ++end;
    if (valid) valid->append(bytes.substr(pos, end - pos));
    pos = end;
    if (pos >= bytes.size()) break;
    end = HighRunEnd(bytes, pos);
    scratch.clear();
    if (cv.ConvertWhole(bytes.substr(pos, end - pos), scratch)) {
      if (valid) valid->append(bytes.substr(pos, end - pos));
      pos = end;
      continue;
    }
    pos = WalkGbkStretch(cv, gb18030, bytes, pos,
                         [&](std::string_view ch, std::string_view, bool ok) {
                           if (!ok) {
                             ++invalid;
                           } else if (valid) {
                             valid->append(ch);
                           }
                         });
  }
  return invalid;
}

GbkConversion DecodeToGbk(std::string_view bytes, SourceEncoding encoding, bool skipLines) {
  const std::string_view stripped = StripUtf8Bom(bytes);
  const auto fromUtf8 = [skipLines](std::string_view utf8) {
    GbkConversion result = skipLines ? Utf8ToGbkSkippingLines(utf8) : Utf8ToGbk(utf8);
    result.readAs = SourceEncoding::kUtf8;
    return result;
  };
  if (encoding == SourceEncoding::kUtf8) return fromUtf8(stripped);
  if (encoding == SourceEncoding::kGbk)
    return GbkConversion{GbkText(stripped), 0, 0, SourceEncoding::kGbk};
  if (IsValidUtf8(stripped)) return fromUtf8(stripped);
  const std::size_t gbkInvalid = InvalidGbkBytes(stripped, nullptr);
  if (gbkInvalid == 0) return GbkConversion{GbkText(stripped), 0, 0, SourceEncoding::kGbk};
  // Valid as neither: read it as the encoding under which fewer bytes are invalid (UTF-8 on a
  // tie), without those bytes.
  std::string valid;
  valid.reserve(stripped.size());
  const std::size_t utf8Invalid = InvalidUtf8Bytes(stripped, nullptr);
  if (utf8Invalid <= gbkInvalid) {
    InvalidUtf8Bytes(stripped, &valid);
    GbkConversion result = fromUtf8(valid);
    result.droppedBytes = utf8Invalid;
    return result;
  }
  InvalidGbkBytes(stripped, &valid);
  return GbkConversion{std::move(valid), 0, gbkInvalid, SourceEncoding::kGbk};
}

GbkText LfToCrLf(std::string_view text) {
  GbkText out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kLf && (i == 0 || text[i - 1] != kCr)) out += kCr;
    out += text[i];
  }
  return out;
}

}  // namespace xuanshu
