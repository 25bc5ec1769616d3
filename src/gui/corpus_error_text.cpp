/*
 * Turns a CorpusError into the Chinese message the windows show, and labels each corpus source by
 * its bare file name. Line-based problems are prefixed with the path and line number.
 */
#include "gui/corpus_error_text.h"

#include <QFileInfo>

#include "gui/text_convert.h"

namespace xuanshu::ui {

QString CorpusErrorText(const CorpusError& e) {
  const QString path = QString::fromStdString(e.path.string());
  const QString detail = QString::fromStdString(e.detail);
  const QString at =
      e.line > 0 ? Tr("%1 第 %2 行：").arg(path).arg(static_cast<qlonglong>(e.line)) : QString();
  switch (e.problem) {
    case CorpusProblem::kNone:
      return {};
    case CorpusProblem::kUnreadable:
      // With no detail, the path itself could not be read; with a detail, the message names the
      // detail and places it at the line of the path.
      return e.detail.empty() ? Tr("无法读取：%1").arg(path) : at + Tr("无法读取 %1").arg(detail);
    case CorpusProblem::kTooLarge:
      return Tr("文件太大，无法读取：%1").arg(path);
    case CorpusProblem::kNotAFile:
      return e.detail.empty() ? Tr("不是文件：%1").arg(path)
                              : at + Tr("%1 是文件夹或不是普通文件").arg(detail);
    case CorpusProblem::kEmptyFolder:
      return Tr("文件夹 %1 里没有 .txt 文件").arg(path);
    case CorpusProblem::kEmptyList:
      return Tr("%1 里没有列出任何文章或词条").arg(path);
    case CorpusProblem::kBadBytes:
      return at + Tr("有不合该表编码的字节");
    case CorpusProblem::kNoTab:
      return at + Tr("文字与次数之间没有 TAB");
    case CorpusProblem::kExtraTab:
      return at + Tr("有不止一个 TAB");
    case CorpusProblem::kBadWeight:
      return at + Tr("权重“%1”不是 1 到 1000000000000 的整数").arg(detail);
    case CorpusProblem::kBadCount:
      return at + Tr("次数“%1”不是 1 到 1000000000000 的整数").arg(detail);
    case CorpusProblem::kNamesItself:
      return at + Tr("列表列出了它自己");
    case CorpusProblem::kNotOneChar:
      return at + Tr("“%1”不是一个字").arg(detail);
    case CorpusProblem::kBlankItem:
      return at + Tr("这一项没有可打的字");
    case CorpusProblem::kBlankArticle:
      return Tr("文章 %1 里没有可比赛的字").arg(path);
    case CorpusProblem::kStandardInput:
      return Tr("标准输入（-）不能作为多篇文章之一");
    case CorpusProblem::kTooMuch:
      // The same problem has two wordings: with a line, one text's summed count is too large;
      // without one, the weighted total of the whole corpus overflows.
      return e.line > 0 ? at + Tr("同一文字的次数合计超过 1000000000000")
                        : Tr("语料按权重的合计超出 64 位整数能容纳的范围");
  }
  // Reached only for a problem value outside the listed cases.
  return {};
}

std::vector<CorpusSourceLabel> CorpusFileLabels(const Corpus& corpus) {
  // The labeller keeps only the last path component, so sources in different folders that share a
  // file name get the same label.
  return CorpusSourceLabels(corpus, [](const std::filesystem::path& path) {
    return QFileInfo(QString::fromStdString(path.string())).fileName().toStdString();
  });
}

}  // namespace xuanshu::ui
