/*
 * Builds the modal dialog from the current model: a combo box over the four bases, a spin box for
 * N and a 顶功 check box. Model() reads the controls back into a TypingModel. Ask() shows the dialog
 * unless a test has set Hook(), whose answer it returns in the dialog's place.
 */
#include "gui/typing_model_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include "gui/text_convert.h"

namespace xuanshu {
namespace {

// The combo box's items, in the order of ModelBase.
constexpr ModelBase kBases[] = {ModelBase::kSpec, ModelBase::kSpace, ModelBase::kAuto,
                                ModelBase::kUnique};
// Must stay index-aligned with kBases, since a combo index is read back as kBases[i].
constexpr const char* kBaseTexts[] = {"按码表（spec）", "一律空格上屏（space）",
                                      "满N码自动上屏（auto=N）", "唯一自动上屏（unique）"};

}  // namespace

TypingModelDialog::TypingModelDialog(QWidget* parent, const TypingModel& current,
                                     const QString& entry)
    : QDialog(parent) {
  setObjectName(QStringLiteral("typingModelDialog"));
  setWindowTitle(entry.isEmpty() ? ui::Tr("输入方式") : ui::Tr("输入方式：") + entry);
  base_ = new QComboBox(this);
  base_->setObjectName(QStringLiteral("modelBase"));
  for (const char* text : kBaseTexts)
    base_->addItem(ui::Tr(text));
  keys_ = new QSpinBox(this);
  keys_->setObjectName(QStringLiteral("modelKeys"));
  // setValue clamps into this range, so a current autoKeys of 0 shows as 1.
  keys_->setRange(1, 8);
  topup_ = new QCheckBox(ui::Tr("顶功"), this);
  topup_->setObjectName(QStringLiteral("modelTopup"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("modelButtons"));
  auto* form = new QFormLayout(this);
  form->addRow(ui::Tr("上屏方式："), base_);
  form->addRow(ui::Tr("N："), keys_);
  form->addRow(QString(), topup_);
  form->addRow(buttons);

  // When no base matches, the combo stays on its first item, kSpec.
  for (int i = 0; i < static_cast<int>(std::size(kBases)); ++i) {
    if (kBases[i] == current.base) base_->setCurrentIndex(i);
  }
  keys_->setValue(current.autoKeys);
  topup_->setChecked(current.topup);
  // Run once before the connection so N starts enabled or disabled to match the starting base.
  UpdateKeys();
  connect(base_, &QComboBox::currentIndexChanged, this, &TypingModelDialog::UpdateKeys);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TypingModel TypingModelDialog::Model() const {
  TypingModel model;
  // std::max keeps an index of -1 (no current item) from reading before kBases.
  model.base = kBases[std::max(0, base_->currentIndex())];
  // N is kept only for auto; other bases leave autoKeys at TypingModel's default, whatever the
  // spin box shows.
  if (model.base == ModelBase::kAuto) model.autoKeys = keys_->value();
  model.topup = topup_->isChecked();
  return model;
}

void TypingModelDialog::UpdateKeys() {
  keys_->setEnabled(kBases[std::max(0, base_->currentIndex())] == ModelBase::kAuto);
}

// A single process-wide hook that starts empty, so Ask shows the real dialog.
std::function<std::optional<TypingModel>(const TypingModel&)>& TypingModelDialog::Hook() {
  static std::function<std::optional<TypingModel>(const TypingModel&)> hook;
  return hook;
}

std::optional<TypingModel> TypingModelDialog::Ask(QWidget* parent, const TypingModel& current,
                                                  const QString& entry) {
  // The hook gets only `current`, not parent or entry; its nullopt counts as cancel.
  if (Hook()) return Hook()(current);
  TypingModelDialog dialog(parent, current, entry);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Model();
}

}  // namespace xuanshu
