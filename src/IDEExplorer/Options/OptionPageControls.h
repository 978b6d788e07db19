// Small builders of the option pages' controls: named check boxes and combo boxes, a group box
// holding a column of controls, and a row of a caption with its control.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QWidget;

namespace kyx {

QCheckBox* NewOptionCheck(QWidget* Parent, const char* Name, const QString& Caption);
QComboBox* NewOptionCombo(QWidget* Parent, const char* Name, const QStringList& Items);
QGroupBox* NewOptionGroup(QWidget* Parent, const QString& Title, std::initializer_list<QWidget*> Items);
// The caption (its mnemonic focusing Control) left of Control.
QWidget* NewCaptionedRow(QWidget* Parent, const QString& Caption, QWidget* Control);

}  // namespace kyx
