/*
 * Names the window's result boxes and marked buttons, and builds the key-box text for both views.
 * The base RaceView writes the key box at once through SetBoxText. HeadlessRaceView only records
 * the typed count and character, and builds the text when BoxText reads it, so a keystroke costs
 * the same whatever the code's length. keysPending_ marks a stored key text as stale.
 */
#include "arena/race_view.h"

namespace xuanshu {
namespace {

// Champion is 0 and challenger 1, the index into every per-side array here.
int SideIndex(Side side) {
  return side == Side::kChampion ? 0 : 1;
}

}  // namespace

const char* ResultBoxName(ResultBox box, Side side) {
  static constexpr std::array<std::array<const char*, 2>, kResultBoxCount> kNames = {{
      {"显示框1", "显示框2"},
      {"编辑框1", "编辑框2"},
      {"总按键框", "总按键框2"},
      {"平均每字", "平均每字2"},
      {"打字速度", "打字速度2"},
      {"选字数", "选字数2"},
      {"选字率", "选字率2"},
      {"英数符号", "英数符号2"},
      {"一码字", "一码字2"},
      {"二码字", "二码字2"},
      {"三码字", "三码字2"},
      {"四码字", "四码字2"},
      {"五码字", "五码字2"},
  }};
  // Rows follow the ResultBox order and columns the side.
  return kNames[static_cast<int>(box)][SideIndex(side)];
}

const char* MarkButtonName(MarkButton button) {
  static constexpr std::array<const char*, 4> kNames = {"按钮6", "按钮7", "按钮8", "按钮9"};
  return kNames[static_cast<int>(button)];
}

void RaceView::SetKeysCode(Side side, std::string_view gbk, std::shared_ptr<const void> owner) {
  keysCode_[SideIndex(side)] = gbk;
  keysCodeOwner_[SideIndex(side)] = std::move(owner);
}

GbkText RaceView::KeysText(Side side, std::size_t typed, std::string_view ch) const {
  // substr clamps a count past the end. Example: with code "abc_" and typed 2 the box shows "ab";
  // once done with "字" it shows "ab 字".
  GbkText text(keysCode_[SideIndex(side)].substr(0, typed));
  if (!ch.empty()) text.append(" ").append(ch);
  return text;
}

void RaceView::SetKeysTyped(Side side, std::size_t typed) {
  SetBoxText(side, ResultBox::kKeys, KeysText(side, typed, {}));
}

void RaceView::SetKeysDone(Side side, std::size_t typed, std::string_view ch) {
  SetBoxText(side, ResultBox::kKeys, KeysText(side, typed, ch));
}

void HeadlessRaceView::SetKeysTyped(Side side, std::size_t typed) {
  KeepKeys(side, typed, {});
}

void HeadlessRaceView::SetKeysDone(Side side, std::size_t typed, std::string_view ch) {
  KeepKeys(side, typed, ch);
}

void HeadlessRaceView::KeepKeys(Side side, std::size_t typed, std::string_view ch) {
  keysTyped_[SideIndex(side)] = typed;
  keysChar_[SideIndex(side)].assign(ch);
  keysPending_[SideIndex(side)] = true;
}

void HeadlessRaceView::SetBoxText(Side side, ResultBox box, std::string_view gbk) {
  // An explicit text replaces any pending build, so a later BoxText must not overwrite it with a
  // rebuilt key text.
  if (box == ResultBox::kKeys) keysPending_[SideIndex(side)] = false;
  boxes_[SideIndex(side)][static_cast<int>(box)].assign(gbk);
}

void HeadlessRaceView::AppendBoxText(Side side, ResultBox box, std::string_view gbk) {
  if (box == ResultBox::kKeys) BoxText(side, box);  // the key box is read before it grows
  boxes_[SideIndex(side)][static_cast<int>(box)].append(gbk);
}

void HeadlessRaceView::SetMarked(MarkButton button, bool marked) {
  marked_[static_cast<int>(button)] = marked;
}

const GbkText& HeadlessRaceView::BoxText(Side side, ResultBox box) const {
  const int i = SideIndex(side);
  if (box == ResultBox::kKeys && keysPending_[i]) {
    // The const reader stores the built text through the mutable members, so it is built once per
    // change.
    boxes_[i][static_cast<int>(box)] = KeysText(side, keysTyped_[i], keysChar_[i]);
    keysPending_[i] = false;
  }
  return boxes_[SideIndex(side)][static_cast<int>(box)];
}

}  // namespace xuanshu
