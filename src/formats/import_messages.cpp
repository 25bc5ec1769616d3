/*
 * Builds the Chinese messages shown after a table import. ImportSummaryMessage strings together
 * the format, the encoding when one is set, the entry counts and each nonzero skip reason into one
 * text. It adds lines for dropped bytes and cut Rime imports only when their counts are nonzero,
 * and a reduction line only when the summary holds one. ReductionCountsMessage supplies that
 * reduction line and can also be called alone. ImportErrorText maps each import error to its
 * message, splicing in the detail where the error names a file or an import.
 */
#include "formats/import_messages.h"

namespace xuanshu {
namespace {

using formats::ImportError;
using formats::SkipReason;

// Gives the label printed before a reason's count; the summary looks reasons up by index, so every
// SkipReason value needs a case here.
const char* ReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::kNoCode:
      return "缺文字或编码";
    case SkipReason::kPrefixedCode:
      return "拼音、构词或提示编码";
    case SkipReason::kRuleCoded:
      return "按规则构词的词组";
    case SkipReason::kMalformed:
      return "格式不符";
    case SkipReason::kInvalidRecord:
      return "无效记录";
    case SkipReason::kNotPhrase:
      return "非词条记录";
    case SkipReason::kBlankInside:
      return "文字或编码中含空白";
    case SkipReason::kAsciiInText:
      return "文字中含英文字符";
    case SkipReason::kCodeStart:
      return "编码以非英文字符开头";
    case SkipReason::kTornCharacter:
      return "含GBK中单字节或不成字的字符（如€）";
  }
  return {};
}

// Decimal text of a count, kept short so the long concatenations below stay readable.
std::string N(std::size_t n) {
  return std::to_string(n);
}

}  // namespace

std::string ImportSummaryMessage(const formats::ImportSummary& s) {
  std::string text = "已导入码表文件（格式：" + std::string(formats::FormatName(s.format));
  // The encoding part appears only when the summary names one; an empty encoding leaves just the
  // format inside the brackets.
  if (!s.encoding.empty()) text += "，编码：" + std::string(s.encoding);
  text += "）：词条" + N(s.counts.entries) + "条，其中单字" + N(s.counts.singles) + "个、词组" +
          N(s.counts.words) + "个；略过" + N(s.skipped.Total()) + "行";
  std::string reasons;
  // Walks reasons in enum order by casting each index, so the order of SkipReason fixes the order
  // in the message; counts {2,0,5,0,…} give two parts joined by a full-width comma.
  for (std::size_t i = 0; i < formats::kSkipReasonCount; ++i) {
    if (s.skipped.counts[i] == 0) continue;
    if (!reasons.empty()) reasons += "，";
    reasons += ReasonText(static_cast<SkipReason>(i)) + N(s.skipped.counts[i]) + "行";
  }
  // The bracketed breakdown is added only when some reason is nonzero, so a clean import ends
  // right after a skipped total of zero.
  if (!reasons.empty()) text += "（" + reasons + "）";
  // Unlike the lines below, this count is always stated, even when it is zero.
  text += "；含GBK无法表示的字符的行" + N(s.gbkUnholdableLines) + "行，报名时将略过。";
  if (s.droppedBytes != 0) {
    text +=
        "\n文件既不是有效的UTF-8也不是有效的GBK文本，已丢弃" + N(s.droppedBytes) + "个无效字节。";
  }
  if (s.rimeImportsCut != 0) {
    text += "\nRime码表的引用超过" + N(static_cast<std::size_t>(formats::kRimeImportDepth)) +
            "层，有" + N(s.rimeImportsCut) + "个更深的码表文件未读。";
  }
  // When present, the reduction counts follow on their own line, in the same wording
  // ReductionCountsMessage returns.
  if (s.reduction) text += "\n报名时" + ReductionCountsMessage(*s.reduction);
  return text;
}

std::string ReductionCountsMessage(const ReductionCounts& counts) {
  return "单字中有" + N(counts.laterCode) + "个不用它的第一个编码、" + N(counts.selection) +
         "个需选字；码表自带的标点" + N(counts.punctuationSetAside) +
         "个已剔除，改按标点编码输入。";
}

std::string ImportErrorText(ImportError error, const std::string& detail) {
  const std::string& d = detail;
  switch (error) {
    case ImportError::kNone:
      return {};
    case ImportError::kEmpty:
      return "码表文件是空的。";
    case ImportError::kNotText:
      return "无法识别的码表文件：它既不是已知的二进制码表，也不是UTF-8、UTF-16或GB18030的文本。";
    case ImportError::kTruncated:
      return "码表文件（" + d + "）不完整：有记录超出了文件末尾。";
    case ImportError::kCorrupt:
      return "码表文件（" + d + "）已损坏：文件头前后不符。";
    case ImportError::kNotSqliteDb:
      return "这不是可读的SQLite数据库：SQLite报告它不是数据库或已损坏。";
    case ImportError::kNotIbusDb:
      return "这个SQLite数据库不是ibus-table码表（没有含tabkeys、phrase、freq和id的phrases表）。";
    case ImportError::kIbusDbRefused:
      return "这个ibus-table码表读取时会算出远多于它所存的内容（生成列、超长的值或损坏的结构），"
             "已拒绝读取（" +
             d + "）。";
    case ImportError::kRimeNoHeaderEnd:
      // An empty detail means the main dictionary lacks the header's end; RimeReader passes an
      // empty file name only for the main one.
      if (!d.empty()) return "Rime码表引用的" + d + "缺少结束文件头的“...”一行。";
      return "这个Rime码表缺少结束文件头的“...”一行。";
    case ImportError::kRimeImportMissing:
      // The detail is the bare import name; the message adds the .dict.yaml suffix itself.
      return "Rime码表引用的“" + d + "”不在同一文件夹中（找不到" + d + ".dict.yaml）。";
    case ImportError::kRimeImportRefused:
      return "Rime码表引用的“" + d + "”会离开码表所在的文件夹，已拒绝。";
    case ImportError::kRimeImportUnreadable:
      return "Rime码表引用的“" + d + "”无法读取（" + d + ".dict.yaml）。";
    case ImportError::kRimeImportNotRegular:
      return "Rime码表引用的“" + d + "”不是普通文件（" + d +
             ".dict.yaml是管道、设备或文件夹），已拒绝。";
    case ImportError::kRimeImportPasted:
      return "Rime码表引用了“" + d + "”，请导入码表文件本身。";
    case ImportError::kRimeCompiled:
      return "这是Rime编译后的码表，请改为导入生成它的“名称.dict.yaml”文件。";
    case ImportError::kLibimeDict:
      return "这是libime的 .main.dict 码表，请先用“libime_tabledict -d 文件 输出.txt”"
             "（Debian的libime-bin）导出为文本，再导入输出的文本。";
    case ImportError::kNoEntries:
      return "码表文件中没有读到任何词条。";
  }
  // Reached only by a value that no case above covers.
  return "无法读取码表文件。";
}

}  // namespace xuanshu
