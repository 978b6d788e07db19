#include "IDEExplorer/Options/OptionPageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kyx {

QCheckBox* NewOptionCheck(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(QString::fromLatin1(Name));
  return box;
}

QComboBox* NewOptionCombo(QWidget* Parent, const char* Name, const QStringList& Items) {
  auto* combo = new QComboBox(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->addItems(Items);
  return combo;
}

QGroupBox* NewOptionGroup(QWidget* Parent, const QString& Title, std::initializer_list<QWidget*> Items) {
  auto* box = new QGroupBox(Title, Parent);
  auto* column = new QVBoxLayout(box);
  for (QWidget* item : Items) column->addWidget(item);
  return box;
}

QWidget* NewCaptionedRow(QWidget* Parent, const QString& Caption, QWidget* Control) {
  auto* row = new QWidget(Parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(Caption, row);
  label->setBuddy(Control);
  line->addWidget(label);
  line->addWidget(Control, 1);
  return row;
}

}  // namespace kyx
