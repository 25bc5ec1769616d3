// SCIM .bin tables: a text header (as the table's source) up to "BEGIN_TABLE", then a u32 size
// and records of [flags and key length][phrase length][u16 frequency][key][phrase], all
// little-endian. Records without the valid flag are deleted phrases. Frequency ranks a code's
// candidates.
#include "formats/byte_cursor.h"
#include "formats/readers.h"
#include "formats/text_decode.h"
#include "text/gbk.h"

namespace xuanshu::formats {
namespace {

constexpr std::uint8_t kValidFlag = 0x80;
constexpr std::uint8_t kKeyLengthMask = 0x3F;
constexpr std::string_view kBeginTable = "\nBEGIN_TABLE\n";

}  // namespace

void ReadScimBin(std::string_view bytes, ReadContext& ctx) {
  ctx.rank = true;
  const std::size_t begin = bytes.find(kBeginTable);
  if (begin == std::string_view::npos) return ctx.Fail(ImportError::kTruncated, "SCIM .bin");
  ByteCursor in(bytes, begin + kBeginTable.size());
  const std::uint32_t size = in.U32();
  if (!in.ok()) return ctx.Fail(ImportError::kTruncated, "SCIM .bin");
  if (size > in.remaining()) return ctx.Fail(ImportError::kTruncated, "SCIM .bin");
  ByteCursor records(in.Bytes(size));
  while (!records.AtEnd()) {
    const std::uint8_t head = records.U8();
    const std::uint8_t phraseLength = records.U8();
    const std::uint16_t freq = records.U16();
    const std::string_view key = records.Bytes(head & kKeyLengthMask);
    const std::string_view phrase = records.Bytes(phraseLength);
    if (!records.ok()) return ctx.Fail(ImportError::kTruncated, "SCIM .bin");
    if ((head & kValidFlag) == 0) {
      ctx.skipped.Add(SkipReason::kInvalidRecord);
      continue;
    }
    if (!IsValidUtf8(phrase) || !IsAllAscii(key)) {
      ctx.skipped.Add(SkipReason::kInvalidRecord);
      continue;
    }
    ctx.list.Add(phrase, key, freq);
  }
}

}  // namespace xuanshu::formats
