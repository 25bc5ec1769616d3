// The arena window as the race engine sees it. Every effect of a race on the window goes through
// this interface; the Qt window implements it, tests use a recording fake and the command line
// a headless one.
//
// All text crossing the interface is GBK. The engine never reads a box back, so a window may
// keep writes in memory and repaint only when it yields (a race yields several times per tick
// and a million times per long article): each box must simply show its last written text once
// the window repaints.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "session/session_state.h"
#include "text/gbk.h"

namespace xuanshu {

// The boxes of a result panel that the race writes.
enum class ResultBox {
  kTypedArticle,  // 显示框1 / 显示框2
  kKeys,          // 编辑框1 / 编辑框2
  kKeyCount,      // 总按键框
  kKeysPerChar,   // 平均每字
  kSpeed,         // 打字速度
  kSelectCount,   // 选字数
  kSelectRate,    // 选字率
  kAscii,         // 英数符号
  kOneCode,       // 一码字 … 五码字
  kTwoCode,
  kThreeCode,
  kFourCode,
  kFiveCode,
};
inline constexpr int kResultBoxCount = 13;

// The eleven figure boxes, in the order the result report reads them.
inline constexpr std::array<ResultBox, 11> kFigureBoxes = {
    ResultBox::kKeyCount,   ResultBox::kKeysPerChar, ResultBox::kSpeed,   ResultBox::kSelectCount,
    ResultBox::kSelectRate, ResultBox::kAscii,       ResultBox::kOneCode, ResultBox::kTwoCode,
    ResultBox::kThreeCode,  ResultBox::kFourCode,    ResultBox::kFiveCode};

// The objectName (UTF-8) of a box on a side: "总按键框" / "总按键框2", "显示框1" / "显示框2".
const char* ResultBoxName(ResultBox box, Side side);

// The buttons that get the heavy-border marking.
enum class MarkButton {
  kChampionSelect,     // 按钮6
  kChampionMissing,    // 按钮7
  kChallengerMissing,  // 按钮8
  kChallengerSelect,   // 按钮9
};
const char* MarkButtonName(MarkButton button);

// The rate selector's index of "快": no waiting, 14 keys per second in the figures.
inline constexpr int kFastRateIndex = 13;

class RaceView {
 public:
  virtual ~RaceView() = default;

  // Replaces the text of a box ("" empties it).
  virtual void SetBoxText(Side side, ResultBox box, std::string_view gbk) = 0;
  // Appends to a box; the engine uses it only for the typed-article box, once per character,
  // so it must cost O(1) amortised.
  virtual void AppendBoxText(Side side, ResultBox box, std::string_view gbk) = 0;
  // The key box 编辑框1 / 编辑框2 while a character is typed: SetKeysCode gives the side's code
  // once per character, SetKeysTyped makes the box show its first `typed` bytes, and SetKeysDone
  // its first `typed` bytes, a space and the character `ch` once it is typed. A code may be long,
  // so a view should keep the code and the count and build the text only when it shows it: a
  // step then costs the same whatever the length of the code. The view keeps the code as a view
  // together with `owner`, what holds its bytes, so the view stays valid as long as the view
  // keeps it. The defaults write through SetBoxText.
  virtual void SetKeysCode(Side side, std::string_view gbk, std::shared_ptr<const void> owner);
  virtual void SetKeysTyped(Side side, std::size_t typed);
  virtual void SetKeysDone(Side side, std::size_t typed, std::string_view ch);
  // Turns the heavy-border marking of a button on or off.
  virtual void SetMarked(MarkButton button, bool marked) = 0;
  // The text of the status bar 状态条1.
  virtual void SetStatusText(std::string_view gbk) = 0;
  // Shows or hides the label 标签46 ("正在预检赛文，请稍候......").
  virtual void SetPrecheckVisible(bool visible) = 0;
  // Destroys ChampionStatsWindow and then ChallengerStatsWindow when they are open.
  virtual void CloseStatsWindows() = 0;
  // Lets the message loop process pending events. Called very often: throttle it.
  virtual void Yield() = 0;
  // Waits `ms` milliseconds while the window stays usable.
  virtual void Wait(int ms) = 0;
  // The selection index of the rate selector 组合框1: 0 ("1") … 13 ("快").
  virtual int RateIndex() = 0;

 protected:
  // The code given to SetKeysCode, by side.
  std::array<std::string_view, 2> keysCode_{};
  std::array<std::shared_ptr<const void>, 2> keysCodeOwner_{};
  // The key box's text from keysCode_: its first `typed` bytes and, after a SetKeysDone, a space
  // and the character.
  GbkText KeysText(Side side, std::size_t typed, std::string_view ch) const;
};

// A view without a window: keeps the last text of every box and every marking, appends in
// O(1), does not yield or wait, and reports a fixed rate.
class HeadlessRaceView : public RaceView {
 public:
  explicit HeadlessRaceView(int rateIndex = 7) : rateIndex_(rateIndex) {}

  void SetBoxText(Side side, ResultBox box, std::string_view gbk) override;
  void AppendBoxText(Side side, ResultBox box, std::string_view gbk) override;
  void SetKeysTyped(Side side, std::size_t typed) override;
  void SetKeysDone(Side side, std::size_t typed, std::string_view ch) override;
  void SetMarked(MarkButton button, bool marked) override;
  void SetStatusText(std::string_view gbk) override { status_ = gbk; }
  void SetPrecheckVisible(bool visible) override { precheckVisible_ = visible; }
  void CloseStatsWindows() override {}
  void Yield() override {}
  void Wait(int) override {}
  int RateIndex() override { return rateIndex_; }

  void setRateIndex(int rateIndex) { rateIndex_ = rateIndex; }
  const GbkText& BoxText(Side side, ResultBox box) const;
  bool IsMarked(MarkButton button) const { return marked_[static_cast<int>(button)]; }
  const GbkText& status() const { return status_; }
  bool precheckVisible() const { return precheckVisible_; }

 private:
  // What the key box shows, built when it is read.
  void KeepKeys(Side side, std::size_t typed, std::string_view ch);

  int rateIndex_;
  // The key box's text is built from keysCode_ and keysTyped_ when it is read.
  mutable std::array<std::array<GbkText, kResultBoxCount>, 2> boxes_{};
  std::array<std::size_t, 2> keysTyped_{};
  std::array<GbkText, 2> keysChar_{};
  mutable std::array<bool, 2> keysPending_{};
  std::array<bool, 4> marked_{};
  GbkText status_;
  bool precheckVisible_ = false;
};

}  // namespace xuanshu
