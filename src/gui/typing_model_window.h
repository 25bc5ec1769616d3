// The small dialog "输入方式" that chooses how an entry is typed (its typing model): the base as a
// combo box, N of auto=N as a spin box, 顶功 (top-up) as a check box.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "arena/typing_model.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace xuanshu {

class TypingModelDialog final : public QDialog {
  Q_OBJECT

 public:
  // `entry`: the entry whose model it chooses, named in the title (none when empty).
  TypingModelDialog(QWidget* parent, const TypingModel& current, const QString& entry = {});

  // The model the controls show.
  TypingModel Model() const;

  // Runs the dialog over `parent` starting at `current`: the chosen model, or nothing for cancel.
  // Tests answer through Hook() in place of the dialog.
  static std::optional<TypingModel> Ask(QWidget* parent, const TypingModel& current,
                                        const QString& entry = {});
  static std::function<std::optional<TypingModel>(const TypingModel&)>& Hook();

 private:
  void UpdateKeys();

  QComboBox* base_ = nullptr;
  QSpinBox* keys_ = nullptr;
  QCheckBox* topup_ = nullptr;
};

}  // namespace xuanshu
