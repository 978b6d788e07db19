// The combo box of the add-in's dialogs: a plain Down key opens its list, as the extended
// keyboard interface of the original control does.
#pragma once

#include <QComboBox>

namespace kyx {

class TComboBox : public QComboBox {
  Q_OBJECT
public:
  using QComboBox::QComboBox;

protected:
  void keyPressEvent(QKeyEvent* Event) override;
};

}  // namespace kyx
