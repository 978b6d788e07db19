/*
 * Edits the options of the string scanner on one options page. LoadSettings copies the
 * resource-string options and their scan filter into the controls, Validate checks the controls,
 * and ApplySettings copies them back. ApplySettings checks neither expressions nor tags again, so
 * Validate has to pass first. An empty memo stands for a filter that is switched off, and the
 * memos hold LF line ends while the filter holds CR LF; the helper functions convert between the
 * two. Without resource-string options, loading and applying do nothing.
 */
#include "IDEExplorer/Options/KvStringScanOptionsFrm.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/Kyx.Spin.h"
#include "Engine/ResStrUtils.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "Platform/Rtl/RegularExpressions.h"
#include "Platform/Vcl/Graphics.h"
#include "Platform/Windows/ShellApi.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace kyx {

namespace {

class TStringScanOptionsClass : public TOptionsFrameClassOf<TKvStringScanOptionsForm> {
public:
  TStringScanOptionsClass()
      : TOptionsFrameClassOf(QStringLiteral("TKvStringScanOptionsForm"), QStringLiteral("String scanner"),
                             QStringLiteral("StringScanFilterOptions")) {}
  // Places the page below the page of this name in the options tree.
  QString OptionsParent() const override { return QStringLiteral("ResourceStringWizard"); }
};

QPlainTextEdit* NewFilterMemo(QWidget* Parent, const char* Name) {
  auto* memo = new QPlainTextEdit(Parent);
  memo->setObjectName(QString::fromLatin1(Name));
  // Line ends are part of a multi-line expression, so lines are not wrapped: each line on screen
  // is a real line of the pattern.
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setMinimumHeight(60);
  return memo;
}

// A memo's lines as the filters keep them: separated by CR LF.
QString MemoText(const QPlainTextEdit* Memo) { return Memo->toPlainText().split(u'\n').join(QStringLiteral("\r\n")); }

// The reverse of MemoText: "a", CR LF, "b" is shown as two lines, and MemoText gives the same CR
// LF text back.
void SetMemoText(QPlainTextEdit* Memo, const QString& Text) {
  QString lines = Text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  Memo->setPlainText(lines);
}

// A memo of blanks only is emptied.
void EmptyBlankMemo(QPlainTextEdit* Memo) {
  if (!Memo->toPlainText().isEmpty() && Memo->toPlainText().trimmed().isEmpty()) Memo->clear();
}

// Tries the pattern out so that a faulty one raises the engine's error during validation and not
// in a later scan. The pattern comes from MemoText, so the tested text is the one ApplySettings
// stores.
void CheckExpression(const QPlainTextEdit* Memo, TRegExOptions Options) {
  const QString pattern = MemoText(Memo);
  if (pattern.isEmpty()) return;
  // The result of the match does not matter; the call is made for the error that a bad pattern
  // raises.
  TRegEx(pattern, Options).IsMatch(u"abc");
}

// Skips leading spaces, but not tabs, and then wants "//": for "  //x" start becomes 2 and the
// rest begins with "//". An empty tag gives false, so Validate rejects it.
bool IsCommentTag(const QString& Tag) {
  qsizetype start = 0;
  while (start < Tag.size() && Tag[start] == u' ') ++start;
  return QStringView(Tag).mid(start).startsWith(u"//");
}

}  // namespace

TKvStringScanOptionsForm::TKvStringScanOptionsForm(QWidget* AParent) : TOptionsFrame(AParent) {
  FMinStringLength = NewOptionSpin(this, "MinStringLength", 1, 9, 1, 2, 1);
  FLineFilter = NewFilterMemo(this, "LineFilter");
  FStringFilter = NewFilterMemo(this, "StringFilter");
  FCaseSensitive = NewOptionCheck(this, "CaseSensitive", QStringLiteral("&Case Sensitive expressions"));
  FUnlocalizedComment = NewOptionEdit(this, "UnlocalizedComment");
  FCustomMarkComment = NewOptionEdit(this, "CustomMarkComment");
  // The order of the items matters: LoadSettings selects by the TSectionType ordinal, and
  // ApplySettings casts the combo's ordinal back to that type.
  FDefaultConversion = NewOptionCombo(this, "DefaultConversion",
                                      {QStringLiteral("resourcestring"), QStringLiteral("constant"),
                                       QStringLiteral("do not localize"), QStringLiteral("custom mark")});
  FScrollOffset = NewOptionSpin(this, "ScrollOffset", 0, 20, 1, 2, 2);
  FSyntaxLink = NewLinkLabel(this, "SyntaxLink");
  FSyntaxLink->setText(LinkCaption(QString::fromLatin1(SyntaxDocument), QStringLiteral("Regular Expression syntax")));
  FSyntaxLink->setCursor(Qt::PointingHandCursor);
  // The label does not open the link by itself; linkActivated leads to OpenSyntaxDocument, which
  // adds the folder to the file name.
  connect(FSyntaxLink, &QLabel::linkActivated, this, GuardedSlot([this] { OpenSyntaxDocument(); }));
  BuildLayout();
}

TKvStringScanOptionsForm::~TKvStringScanOptionsForm() = default;

void TKvStringScanOptionsForm::BuildLayout() {
  // Built by hand because the sentence continues with "characters." after the spin edit.
  auto* lengthRow = new QWidget(this);
  auto* lengthLayout = new QHBoxLayout(lengthRow);
  lengthLayout->setContentsMargins(0, 0, 0, 0);
  auto* lengthLabel = new QLabel(QStringLiteral("&Minimum string length, skip strings shorter than"), lengthRow);
  // The buddy makes the label's mnemonic, Alt+M, move the focus to the spin edit.
  lengthLabel->setBuddy(FMinStringLength);
  lengthLayout->addWidget(lengthLabel);
  lengthLayout->addWidget(FMinStringLength);
  lengthLayout->addWidget(new QLabel(QStringLiteral("characters."), lengthRow));
  lengthLayout->addStretch(1);
  auto column = [this](const QString& Caption, QWidget* Control) { return NewCaptionedColumn(this, Caption, Control); };
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(NewOptionGroup(
      this, QStringLiteral("Module String Scanner and Conversion Wizard (Pascal only)"),
      {lengthRow, column(QStringLiteral("Skip &Lines matching this multiline regular expression"), FLineFilter),
       column(QStringLiteral("Skip &Strings matching this multiline regular expression"), FStringFilter),
       FCaseSensitive, FSyntaxLink,
       column(QStringLiteral("When marking strings (lines) as unlocalized, use this &Unlocalized comment tag"),
              FUnlocalizedComment),
       column(QStringLiteral("&When marking strings (lines) for further inspection, use this Custom Mark comment tag"),
              FCustomMarkComment),
       NewCaptionedRow(this, QStringLiteral("&Default Conversion type"), FDefaultConversion),
       NewCaptionedRow(this, QStringLiteral("IDE Editor Scroll &Offset"), FScrollOffset)}));
  layout->addStretch(1);
}

// The instance is created on the first call and lives until the program ends, so callers get the
// same pointer each time and must not delete it.
TOptionsFrameClass TKvStringScanOptionsForm::Class() {
  static const TStringScanOptionsClass instance;
  return &instance;
}

// Colour and underline are set here and not in the constructor, so that they are renewed after a
// change of scale. Palette and font are changed as copies and set back, as Qt hands them out
// read-only.
void TKvStringScanOptionsForm::AfterChangeScale() {
  QPalette palette = FSyntaxLink->palette();
  palette.setColor(QPalette::Link, ColorToQColor(clHotLight, KyxStyleServices(this)));
  FSyntaxLink->setPalette(palette);
  QFont font = FSyntaxLink->font();
  font.setUnderline(true);
  FSyntaxLink->setFont(font);
}

void TKvStringScanOptionsForm::LoadSettings() {
  // Without options the controls keep what they show.
  TResStrOptions* options = ResStrOptionsOrNil();
  if (!options) return;
  const TStringScanFilter& filter = options->ScanFilter();
  FMinStringLength->SetValue(filter.MinStringLength());
  // The use flag decides, not the stored text: an expression that is present but switched off is
  // not shown.
  SetMemoText(FLineFilter, filter.UseLineFilter() ? filter.LineFilter() : QString());
  SetMemoText(FStringFilter, filter.UseStringFilter() ? filter.StringFilter() : QString());
  FCaseSensitive->setChecked(filter.CaseSensitive());
  FUnlocalizedComment->setText(options->UnlocalizedComment());
  FCustomMarkComment->setText(options->CustomMarkComment());
  SetComboOrdinal(FDefaultConversion, options->DefaultConversion());
  FScrollOffset->SetValue(options->ScrollOffset());
}

// Reports each failure by an exception, so the return value is true whenever the method returns at
// all. The first failure ends the checks.
bool TKvStringScanOptionsForm::Validate() {
  // Must come before the expression checks. A memo with just spaces would otherwise count as a
  // filter in use, since ApplySettings tests for an empty text.
  EmptyBlankMemo(FLineFilter);
  EmptyBlankMemo(FStringFilter);
  TRegExOptions regExOptions;
  // Starts from the filter's own options so that the patterns are tested as the scanner runs them.
  // Case sensitivity is then taken from the check box, whose state has not been applied yet.
  if (TResStrOptions* options = ResStrOptionsOrNil()) regExOptions = options->ScanFilter().RegExOptions();
  if (FCaseSensitive->isChecked()) regExOptions.Exclude(roIgnoreCase);
  else regExOptions.Include(roIgnoreCase);
  CheckExpression(FLineFilter, regExOptions);
  CheckExpression(FStringFilter, regExOptions);
  if (!IsCommentTag(FUnlocalizedComment->text())) throw EKvToolsException(QStringLiteral("Invalid unlocalized comment tag"));
  if (!IsCommentTag(FCustomMarkComment->text())) throw EKvToolsException(QStringLiteral("Invalid custom mark comment tag"));
  return true;
}

// Writes in two parts: the scan filter's values under its lock, then the plain options after the
// lock is released.
void TKvStringScanOptionsForm::ApplySettings() {
  TResStrOptions* options = ResStrOptionsOrNil();
  if (!options) return;
  TStringScanFilter& filter = options->ScanFilter();
  {
    TStringScanFilter::Lock();
    // Releases the lock at the end of the block, also when one of the setters throws.
    const auto unlock = qScopeGuard([] { TStringScanFilter::Unlock(); });
    filter.SetMinStringLength(FMinStringLength->Value());
    const QString lineFilter = MemoText(FLineFilter);
    // The use flag follows from the text, the counterpart of LoadSettings showing an unused filter
    // as empty.
    filter.SetUseLineFilter(!lineFilter.isEmpty());
    filter.SetLineFilter(lineFilter);
    const QString stringFilter = MemoText(FStringFilter);
    filter.SetUseStringFilter(!stringFilter.isEmpty());
    filter.SetStringFilter(stringFilter);
    filter.SetCaseSensitive(FCaseSensitive->isChecked());
  }
  options->SetCustomMarkComment(FCustomMarkComment->text());
  const int conversion = ComboOrdinal(FDefaultConversion);
  // An ordinal outside the enumeration's range is skipped, so the cast yields a valid TSectionType
  // and the stored conversion stays.
  if (conversion >= stResourceString && conversion <= stCustomMark)
    options->SetDefaultConversion(static_cast<TSectionType>(conversion));
  options->SetScrollOffset(FScrollOffset->Value());
  options->SetUnlocalizedComment(FUnlocalizedComment->text());
}

void TKvStringScanOptionsForm::OpenSyntaxDocument() {
  // Results up to 32 mean failure, by the convention of the Windows ShellExecute function. The
  // file name is appended without a separator, so the module path has to end with one.
  if (ShellOpen(GetModulePath() + QString::fromLatin1(SyntaxDocument)) <= 32)
    throw EKvToolsException(QStringLiteral("Cannot open syntax document"));
}

}  // namespace kyx
