// ArenaWindow: where a race happens.
#pragma once

#include <QDialog>

namespace xuanshu {

class ArenaWindow : public QDialog {
  Q_OBJECT

 public:
  explicit ArenaWindow(QWidget* parent = nullptr);
};

}  // namespace xuanshu
