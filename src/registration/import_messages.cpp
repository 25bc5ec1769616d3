/*
 * Turns the outcome of importing a code table into the Chinese text the user reads.
 * ImportSummaryMessage builds one report from an ImportSummary, including a breakdown of skipped
 * lines by reason. ImportErrorText maps each ImportError to a sentence and fills in the detail
 * string where the message names a file or a reference. Every piece of text goes through ui::Tr,
 * and UTF-8 byte strings from the formats layer are converted with FromUtf8.
 */
#include "registration/import_messages.h"

#include <QStringList>

#include "ui/text_convert.h"

namespace xuanshu {
namespace {

using formats::ImportError;
using formats::SkipReason;

// The switch names every SkipReason; a value outside them, such as one cast from an out-of-range
// index, falls through to the empty string.
QString ReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::kNoCode:
      return ui::Tr("缺文字或编码");
    case SkipReason::kPrefixedCode:
      return ui::Tr("拼音、构词或提示编码");
    case SkipReason::kRuleCoded:
      return ui::Tr("按规则构词的词组");
    case SkipReason::kMalformed:
      return ui::Tr("格式不符");
    case SkipReason::kInvalidRecord:
      return ui::Tr("无效记录");
    case SkipReason::kNotPhrase:
      return ui::Tr("非词条记录");
    case SkipReason::kBlankInside:
      return ui::Tr("文字或编码中含空白");
    case SkipReason::kAsciiInText:
      return ui::Tr("文字中含英文字符");
    case SkipReason::kCodeStart:
      return ui::Tr("编码以非英文字符开头");
  }
  return {};
}

// The length is passed explicitly because a string_view need not end in a NUL, and so that
// embedded NULs are kept.
QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

QString ImportSummaryMessage(const formats::ImportSummary& s) {
  // The parenthesis opened here is closed by the next Tr, so the optional encoding clause lands
  // inside it.
  QString text = ui::Tr("已导入码表文件（格式：%1").arg(FromUtf8(formats::FormatName(s.format)));
  if (!s.encoding.empty()) text += ui::Tr("，编码：%1").arg(FromUtf8(s.encoding));
  text += ui::Tr("）：词条%1条，其中单字%2个、词组%3个；略过%4行")
              .arg(s.counts.entries)
              .arg(s.counts.singles)
              .arg(s.counts.words)
              .arg(s.skipped.Total());
  QStringList reasons;
  // Only reasons with a nonzero count are listed, in enum order. With 2 kNoCode lines and 1
  // kMalformed line the text gains "（缺文字或编码2行，格式不符1行）"; with none, the parenthesis is left out.
  for (std::size_t i = 0; i < formats::kSkipReasonCount; ++i) {
    if (s.skipped.counts[i] == 0) continue;
    reasons
        << ui::Tr("%1%2行").arg(ReasonText(static_cast<SkipReason>(i))).arg(s.skipped.counts[i]);
  }
  if (!reasons.isEmpty()) text += ui::Tr("（") + reasons.join(ui::Tr("，")) + ui::Tr("）");
  text += ui::Tr("；含GBK无法表示的字符的行%1行，报名时将略过。").arg(s.gbkUnholdableLines);
  if (s.droppedBytes != 0) {
    text += ui::Tr("\n文件既不是有效的UTF-8也不是有效的GBK文本，已丢弃%1个无效字节。")
                .arg(s.droppedBytes);
  }
  return text;
}

QString ImportErrorText(ImportError error, const std::string& detail) {
  const QString d = FromUtf8(detail);
  switch (error) {
    case ImportError::kNone:
      return {};
    case ImportError::kEmpty:
      return ui::Tr("码表文件是空的。");
    case ImportError::kNotText:
      return ui::Tr(
          "无法识别的码表文件：它既不是已知的二进制码表，也不是UTF-8、UTF-16或GB18030的文本。");
    case ImportError::kTruncated:
      return ui::Tr("码表文件（%1）不完整：有记录超出了文件末尾。").arg(d);
    case ImportError::kCorrupt:
      return ui::Tr("码表文件（%1）已损坏：文件头前后不符。").arg(d);
    case ImportError::kNotIbusDb:
      return ui::Tr("这个SQLite文件不是可读的ibus-table码表（没有phrases表）。");
    case ImportError::kRimeNoHeaderEnd:
      return ui::Tr("这个Rime码表缺少结束文件头的“...”一行。");
    case ImportError::kRimeImportMissing:
      // QString::arg replaces every %1, so both places receive the reference name.
      return ui::Tr("Rime码表引用的“%1”不在同一文件夹中（找不到%1.dict.yaml）。").arg(d);
    case ImportError::kRimeImportRefused:
      return ui::Tr("Rime码表引用的“%1”会离开码表所在的文件夹，已拒绝。").arg(d);
    case ImportError::kRimeImportPasted:
      return ui::Tr("Rime码表引用了“%1”，请导入码表文件本身。").arg(d);
    case ImportError::kRimeCompiled:
      return ui::Tr("这是Rime编译后的码表，请改为导入生成它的“名称.dict.yaml”文件。");
    case ImportError::kLibimeDict:
      return ui::Tr(
          "这是libime的 .main.dict 码表，请先用“libime_tabledict -d 文件 输出.txt”"
          "（Debian的libime-bin）导出为文本，再导入输出的文本。");
    case ImportError::kNoEntries:
      return ui::Tr("码表文件中没有读到任何词条。");
  }
  // Reached only for a value outside the named errors.
  return ui::Tr("无法读取码表文件。");
}

}  // namespace xuanshu
