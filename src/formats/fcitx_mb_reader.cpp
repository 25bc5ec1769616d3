// fcitx 4 .mb binary tables (what mb2txt prints as text): a little-endian header with the key
// set, the code lengths, the ignored characters and the phrase rules, then the records in order.
// Only records of typed phrases are kept.
#include "formats/byte_cursor.h"
#include "formats/readers.h"
#include "text/gbk.h"

namespace xuanshu::formats {
namespace {

constexpr std::uint8_t kPhraseRecord = 0;
constexpr std::uint8_t kMaxVersion = 3;
// The longest code or key set the header may announce: far beyond any real table, and small
// enough that a corrupt length is caught at once.
constexpr std::uint32_t kMaxHeaderString = 4096;

// Reads "u32 n, n bytes, NUL"; false when it does not fit or lacks its NUL.
bool SkipCountedString(ByteCursor& in) {
  const std::uint32_t n = in.U32();
  if (!in.ok() || n > kMaxHeaderString) return false;
  in.Bytes(n);
  return in.U8() == 0 && in.ok();
}

}  // namespace

void ReadFcitxMb(std::string_view bytes, ReadContext& ctx) {
  ByteCursor in(bytes);
  const auto fail = [&] {
    ctx.Fail(in.ok() ? ImportError::kCorrupt : ImportError::kTruncated, "fcitx .mb");
  };
  if (in.U32() != 0) return fail();
  const std::uint8_t version = in.U8();
  if (!in.ok() || version < 1 || version > kMaxVersion) return fail();
  if (!SkipCountedString(in)) return fail();  // the key set
  const std::uint8_t length = in.U8();
  const std::uint8_t pinyinLength = in.U8();
  if (!in.ok() || length == 0) return fail();
  if (!SkipCountedString(in)) return fail();  // the ignored characters
  const std::uint8_t hasRule = in.U8();
  if (hasRule != 0) {
    for (std::size_t i = 0; i + 1 < length; ++i) {
      in.Bytes(2);
      in.Bytes(3 * static_cast<std::size_t>(length));
    }
  }
  const std::uint32_t records = in.U32();
  if (!in.ok()) return fail();
  // Each record takes at least the code, a length, a type and two numbers.
  const std::size_t minRecord = pinyinLength + 1u + 4u + 1u + 4u + 4u;
  if (records > in.remaining() / minRecord) return ctx.Fail(ImportError::kTruncated, "fcitx .mb");
  for (std::uint32_t r = 0; r < records; ++r) {
    std::string_view code = in.Bytes(pinyinLength + 1u);
    const std::uint32_t phraseLength = in.U32();
    if (!in.ok()) return fail();
    if (phraseLength > in.remaining()) return ctx.Fail(ImportError::kTruncated, "fcitx .mb");
    std::string_view phrase = in.Bytes(phraseLength);
    const std::uint8_t type = in.U8();
    in.U32();  // hits
    in.U32();  // index
    if (!in.ok()) return fail();
    code = code.substr(0, code.find('\0'));
    phrase = phrase.substr(0, phrase.find('\0'));
    if (type != kPhraseRecord) {
      ctx.skipped.Add(SkipReason::kNotPhrase);
      continue;
    }
    if (!IsValidUtf8(phrase)) {
      ctx.skipped.Add(SkipReason::kInvalidRecord);
      continue;
    }
    ctx.list.Add(phrase, code);
  }
}

}  // namespace xuanshu::formats
