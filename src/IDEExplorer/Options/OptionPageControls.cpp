/*
 * Builds the controls option pages are made of and translates between what they show and the
 * values behind them. A page first creates its controls as its own children; the group, row and
 * column helpers then move them under a new parent through their layouts. The combo helpers come
 * in writing and reading pairs that must be used together, because the reader undoes the writer's
 * mapping. The font controls expect the names to be loaded first, then a font to be shown, and the
 * size to be validated before it is read.
 */
#include "IDEExplorer/Options/OptionPageControls.h"

#include "Controls/Kyx.Controls.Helper.h"
#include "Controls/Kyx.Spin.h"
#include "Options/Kyx.Options.Frame.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Windows/ShellApi.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kyx {

QCheckBox* NewOptionCheck(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* box = new QCheckBox(Caption, Parent);
  box->setObjectName(QString::fromLatin1(Name));
  return box;
}

QLineEdit* NewOptionEdit(QWidget* Parent, const char* Name) {
  auto* edit = new QLineEdit(Parent);
  edit->setObjectName(QString::fromLatin1(Name));
  return edit;
}

QComboBox* NewOptionCombo(QWidget* Parent, const char* Name, const QStringList& Items) {
  auto* combo = new QComboBox(Parent);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->addItems(Items);
  return combo;
}

QRadioButton* NewOptionRadio(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* radio = new QRadioButton(Caption, Parent);
  radio->setObjectName(QString::fromLatin1(Name));
  return radio;
}

TKyxSpinEdit* NewOptionSpin(QWidget* Parent, const char* Name, int MinValue, int MaxValue, int Increment, int Value,
                            int MaxDigits) {
  auto* edit = new TKyxSpinEdit(Parent);
  edit->setObjectName(QString::fromLatin1(Name));
  // Limits come before the value, so that the value meets the final range and not the one the
  // control starts with.
  edit->SetMinValue(MinValue);
  edit->SetMaxValue(MaxValue);
  edit->SetIncrement(Increment);
  if (MaxDigits > 0) edit->setMaxLength(MaxDigits);
  edit->SetValue(Value);
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 40);
  return edit;
}

namespace {
// Dynamic property on the combo itself that remembers the last ordinal set, including one that has
// no row.
const char* const ComboOrdinalProperty = "kyxOrdinal";
}  // namespace

// With three rows, 1 selects row 1, while 7 selects nothing and survives only in the property,
// from where ComboOrdinal returns 7. The property is written first, so a handler of the index
// change already finds the new value.
void SetComboOrdinal(QComboBox* Combo, int Value) {
  Combo->setProperty(ComboOrdinalProperty, Value);
  Combo->setCurrentIndex(Value >= 0 && Value < Combo->count() ? Value : -1);
}

// A selected row wins over the remembered ordinal, so a later choice by the user counts. With no
// selection and no ordinal ever set, the missing property converts to 0.
int ComboOrdinal(const QComboBox* Combo) {
  if (Combo->currentIndex() >= 0) return Combo->currentIndex();
  return Combo->property(ComboOrdinalProperty).toInt();
}

QComboBox* NewBookmarkCombo(QWidget* Parent, const char* Name) {
  QStringList items{QStringLiteral("none")};
  for (int i = 0; i <= 9; ++i) items << QStringLiteral("#%1").arg(i);
  QComboBox* combo = NewOptionCombo(Parent, Name, items);
  // Qt shows ten rows by default, which would leave the eleventh to scrolling.
  combo->setMaxVisibleItems(int(items.size()));
  combo->setCurrentIndex(0);
  return combo;
}

// Row 4 ("#3") gives 3 and row 0 gives -1. An empty selection is raised to row 0 first, so it also
// reads as -1 and not -2.
int BookmarkComboValue(const QComboBox* Combo) { return qMax(0, Combo->currentIndex()) - 1; }

void SetBookmarkComboValue(QComboBox* Combo, int Value) {
  Combo->setCurrentIndex(Value >= -1 && Value <= 9 ? Value + 1 : 0);
}

QGroupBox* NewOptionGroup(QWidget* Parent, const QString& Title, std::initializer_list<QWidget*> Items) {
  auto* box = new QGroupBox(Title, Parent);
  auto* column = new QVBoxLayout(box);
  // Adding an item to the layout makes the box its parent, whatever parent it was created with.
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

QWidget* NewCaptionedColumn(QWidget* Parent, const QString& Caption, QWidget* Control) {
  // The first parent is temporary: the overload called here moves the label into the column's box.
  return NewCaptionedColumn(Parent, new QLabel(Caption, Parent), Control);
}

QWidget* NewCaptionedColumn(QWidget* Parent, QLabel* Caption, QWidget* Control) {
  auto* box = new QWidget(Parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  Caption->setParent(box);
  Caption->setBuddy(Control);
  Caption->setWordWrap(true);
  column->addWidget(Caption);
  column->addWidget(Control);
  return box;
}

QLabel* NewLinkLabel(QWidget* Parent, const char* Name) {
  auto* label = new QLabel(Parent);
  label->setObjectName(QString::fromLatin1(Name));
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // Links are not opened by the label, so the page has to connect linkActivated for a click to
  // have an effect.
  label->setOpenExternalLinks(false);
  return label;
}

QString LinkCaption(const QString& Link, const QString& Title) {
  // Both values are filled in by one call, so a "%2" inside the link stays as it is. A title "A &
  // B" becomes "A &amp; B".
  return QStringLiteral("<a href=\"%1\">%2</a>").arg(Link.toHtmlEscaped(), Title.toHtmlEscaped());
}

void OpenLinkTarget(const QString& Target, const QString& Shown) {
  const int code = ShellOpen(Target);
  // Codes up to 32 mean failure, following the ShellExecute convention.
  if (code <= 32)
    throw EKvToolsException(
        Format(u"Unable to open \"%s\".\n%s", {Shown.isEmpty() ? Target : Shown, ShellExecuteErrorMsg(code)}));
}

TOptionFontControls::TOptionFontControls(QWidget* Parent, const QString& CustomCaption)
    : CustomFont(NewOptionCheck(Parent, "CustomFont", CustomCaption)),
      Name(NewOptionCombo(Parent, "FontName", {})),
      Size(NewOptionCombo(Parent, "FontSize", {})) {
  Size->setEditable(true);
  // Without a completer, typing "1" is not extended to "10".
  Size->setCompleter(nullptr);
  for (int size = 7; size <= 14; ++size) Size->addItem(QString::number(size));
  // Adding the first row to an empty combo selects it, so the selection is taken back here.
  Size->setCurrentIndex(-1);
  Name->setEnabled(false);
  Size->setEnabled(false);
}

void TOptionFontControls::LoadFontNames() {
  TStringList fonts;
  LoadScreenFonts(&fonts);
  Name->clear();
  Name->addItems(fonts.ToStringList());
  Name->setCurrentIndex(-1);
}

// Needs LoadFontNames to have run, since a font is selected only by finding its row; an unknown
// name leaves the selection at -1.
void TOptionFontControls::ShowFont(const QString& FontName, int FontSize) {
  Name->setCurrentIndex(-1);
  Size->setCurrentIndex(-1);
  Size->clearEditText();
  const bool custom = CustomFont->isChecked();
  if (custom) {
    Name->setCurrentIndex(Name->findText(FontName));
    // Set as text and not by row, so that sizes outside the list, such as 20, can be shown too.
    if (FontSize > 0) Size->setEditText(QString::number(FontSize));
  }
  EnableWinControl(Name, custom);
  EnableWinControl(Size, custom);
}

// " 12 " passes because blanks are trimmed; "", "0", "-3" and "9.5" are refused. The message
// quotes the text untrimmed.
void TOptionFontControls::ValidateSize() const {
  if (!CustomFont->isChecked()) return;
  const QString text = Size->currentText();
  bool ok = false;
  const int size = text.trimmed().toInt(&ok);
  if (!ok || size < 1) throw EKvToolsException(Format(u"\"%s\" is not a valid font size", {text}));
}

QString TOptionFontControls::FontName() const { return Name->currentText(); }

int TOptionFontControls::FontSize() const {
  bool ok = false;
  const int size = Size->currentText().trimmed().toInt(&ok);
  // The fallback covers only text that is no whole number: "abc" gives 8, but "0" gives 0, which
  // ValidateSize has to refuse beforehand.
  return ok ? size : 8;
}

}  // namespace kyx
