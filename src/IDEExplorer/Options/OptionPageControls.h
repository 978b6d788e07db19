// Small builders of the option pages' controls: named check boxes and combo boxes, a group box
// holding a column of controls, and a row of a caption with its control.
#pragma once

#include <QCheckBox>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace kyx {

class TKyxSpinEdit;

QCheckBox* NewOptionCheck(QWidget* Parent, const char* Name, const QString& Caption);
QComboBox* NewOptionCombo(QWidget* Parent, const char* Name, const QStringList& Items);
QLineEdit* NewOptionEdit(QWidget* Parent, const char* Name);
QRadioButton* NewOptionRadio(QWidget* Parent, const char* Name, const QString& Caption);
// A spin edit between MinValue and MaxValue stepping by Increment, showing Value; MaxDigits
// above 0 limits the text's length.
TKyxSpinEdit* NewOptionSpin(QWidget* Parent, const char* Name, int MinValue, int MaxValue, int Increment, int Value,
                            int MaxDigits = 0);

// A combo whose item index is an ordinal: a value without a row selects none and is kept, so
// that reading gives it back unchanged.
void SetComboOrdinal(QComboBox* Combo, int Value);
int ComboOrdinal(const QComboBox* Combo);

// The editor bookmark choice: "none", then "#0" to "#9", all eleven rows shown when dropped
// down. The value is the item index less one (-1: none); a value outside -1 to 9 shows "none".
QComboBox* NewBookmarkCombo(QWidget* Parent, const char* Name);
int BookmarkComboValue(const QComboBox* Combo);
void SetBookmarkComboValue(QComboBox* Combo, int Value);
QGroupBox* NewOptionGroup(QWidget* Parent, const QString& Title, std::initializer_list<QWidget*> Items);
// The caption (its mnemonic focusing Control) left of Control.
QWidget* NewCaptionedRow(QWidget* Parent, const QString& Caption, QWidget* Control);
// The caption (its mnemonic focusing Control) above Control, for captions too long for a row.
QWidget* NewCaptionedColumn(QWidget* Parent, const QString& Caption, QWidget* Control);
// The same with a label of the caller's (its buddy becomes Control).
QWidget* NewCaptionedColumn(QWidget* Parent, QLabel* Caption, QWidget* Control);
// A label that shows rich text with links; a click on a link only signals linkActivated.
QLabel* NewLinkLabel(QWidget* Parent, const char* Name);
// The caption of a link label: <a href="Link">Title</a>, both escaped for rich text.
QString LinkCaption(const QString& Link, const QString& Title);
// Opens a link's target with the desktop's handler. A refusal raises EKvToolsException
// "Unable to open \"<Shown>\"." and the reason on a line of its own (Shown: Target when empty).
void OpenLinkTarget(const QString& Target, const QString& Shown = {});

// A check box that stands for one member of a set: checked means present, or absent when
// Inverted.
template <typename E>
struct TSetMemberBox {
  QCheckBox* Box;
  E Member;
  bool Inverted = false;
};

template <typename S, typename E>
S SetFromBoxes(const std::vector<TSetMemberBox<E>>& Boxes) {
  S result;
  for (const TSetMemberBox<E>& b : Boxes)
    if (b.Box->isChecked() != b.Inverted) result.Include(b.Member);
  return result;
}

template <typename S, typename E>
void SetToBoxes(const S& Value, const std::vector<TSetMemberBox<E>>& Boxes) {
  for (const TSetMemberBox<E>& b : Boxes) b.Box->setChecked(Value.Contains(b.Member) != b.Inverted);
}

// The font choice of a page: the custom-font check box, a drop-down list of the screen fonts
// and an editable size combo with "7" to "14"; both combos start disabled.
class TOptionFontControls {
public:
  TOptionFontControls(QWidget* Parent, const QString& CustomCaption);

  // The screen fonts without the vertical ones, nothing selected.
  void LoadFontNames();
  // Clears the name selection and the size text; with the custom font on, selects FontName
  // (when listed) and shows FontSize when above 0; enables both combos exactly then.
  void ShowFont(const QString& FontName, int FontSize);
  // With the custom font on, the size text must be a whole number of at least 1; else
  // EKvToolsException "\"<text>\" is not a valid font size".
  void ValidateSize() const;
  QString FontName() const;
  // The size text as a number; 8 when it is none.
  int FontSize() const;

  QCheckBox* CustomFont;
  QComboBox* Name;
  QComboBox* Size;
};

}  // namespace kyx
