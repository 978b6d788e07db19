/*
 * Draws text lines in read-only panes, each coloured by a small number kept with the line, and
 * holds the font, colour and style settings that those panes share. LoadLines turns the line
 * objects into numbers and stores them as the user state of the text blocks; the highlighter and
 * the painting code read them back and look up the matching attribute. A changed setting runs from
 * the attribute or setter through Changed to the registered observers, and from there into
 * ApplyProperties of each pane. Panes and settings both count nested update locks, so a group of
 * changes ends in one notification. The settings object is made on first use and can be gone
 * before the panes, so most readers test for it first.
 */
#include "KvTarvo/KvDiffViewers.h"

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Vcl/Graphics.h"
#include "World/AppExceptions.h"
#include "World/ConfigStore.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <mutex>

namespace kyx {

namespace {

// Owned here and freed by FinalizeKvDiffViewers. Code that must also work after that, such as
// destructors and painting, goes through ExistingDiffViewerProperties, because
// DiffViewerProperties would make a new object.
std::unique_ptr<TDifferenceViewerProperties> GDiffViewerProperties;

// The settings object when it exists; never makes it.
TDifferenceViewerProperties* ExistingDiffViewerProperties() { return GDiffViewerProperties.get(); }

const TEnumInfo& FontStyleInfo() {
  // A local static, because RegisterSetType is given its address: the object has to stay alive
  // after the call returns.
  static const TEnumInfo info(QStringLiteral("TFontStyle"),
                              {QStringLiteral("fsBold"), QStringLiteral("fsItalic"), QStringLiteral("fsUnderline"),
                               QStringLiteral("fsStrikeOut")});
  return info;
}

// The font style set is published by the attributes: its member names must be known first.
void RegisterDiffViewerTypes() {
  // Each attribute's constructor asks for the registration, so it runs five times for one settings
  // object; the flag lets only the first call through.
  static std::once_flag once;
  std::call_once(once, [] { RegisterSetType<TFontStyle, 8>(&FontStyleInfo()); });
}

// The fields run foreground, then background, while SetColors takes the background first.
// SetDefaultAttribute passes them by name to bridge the two orders.
struct TAttributePreset {
  // Also the last part of the attribute's config section, so a renamed preset no longer finds the
  // values saved under its old name.
  const char* Name;
  TColor Foreground;
  TColor Background;
};

// Indexed directly by display index, so the rows must stay in the order of TDiffDisplayIndex: row
// 2 is Inserted, row 3 is Deleted.
const TAttributePreset AttributePresets[5] = {
    {"Identical", ColorOf(0x00707070), ColorOf(0x00FFFFFF)},
    {"Changed", ColorOf(0x002D52A0), ColorOf(0x00E1E4FF)},
    {"Inserted", ColorOf(0x00008000), ColorOf(0x00D2FFD2)},
    {"Deleted", ColorOf(0x00E16941), ColorOf(0x00FDE2D7)},
    {"Empty", clGrayText, ColorOf(0x00F5F5F5)},
};

// The display index a line object stands for; -1 for a value no int can hold.
int ObjectAsDisplayIndex(const TObject* Object) {
  // The pointer is never followed; its numeric value is the index. An object of value 3 gives 3
  // (Deleted), and a null object gives 0 (Identical), not "no index".
  const uintptr_t value = reinterpret_cast<uintptr_t>(Object);
  return value <= uintptr_t(INT_MAX) ? static_cast<int>(value) : -1;
}

// Guards the array accesses by display index. The -1 of a line without an index fails here, which
// leaves such a line in the pane's normal look.
bool IsDisplayIndex(int Value) { return Value >= 0 && Value < TDifferenceViewerProperties::AttributeCount(); }

// Characters that would start a new pane line (or break one) inside a line's text.
bool IsLineBreakChar(QChar C) {
  const char16_t u = C.unicode();
  return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1;
}

// A line as the pane holds it: line breaks inside it become blanks.
QString PaneLineText(const QString& Line) {
  // Lines without a break character, the usual case, are returned as they are, without walking a
  // copy.
  if (std::none_of(Line.begin(), Line.end(), IsLineBreakChar)) return Line;
  QString text = Line;
  // Replaced one for one, so the text keeps its length and columns stay aligned with the source
  // line: "a", CR, LF, "b" becomes "a", two blanks, "b".
  for (QChar& c : text)
    if (IsLineBreakChar(c)) c = QLatin1Char(' ');
  return text;
}

// Runs Body inside Target's BeginUpdate/EndUpdate; when Body raises, the lock is still
// released (quietly: the exception on its way is the one to report).
template <typename T, typename F>
void WithUpdateLock(T& Target, F&& Body) {
  Target.BeginUpdate();
  try {
    Body();
  } catch (...) {
    try {
      Target.EndUpdate();
    } catch (...) {
    }
    throw;
  }
  // Outside the try block on purpose: if this EndUpdate raises, for instance from a handler it
  // notifies, the catch above must not release the lock a second time.
  Target.EndUpdate();
}

}  // namespace

// --- TSynHighlighterAttributes --------------------------------------------------------------

TSynHighlighterAttributes::TSynHighlighterAttributes(const QString& Name, QObject* Parent)
    : QObject(Parent), FName(Name) {
  RegisterDiffViewerTypes();
}

void TSynHighlighterAttributes::SetBackground(TColor Value) {
  // The comparison stops equal values from raising a change event, which would otherwise make
  // every pane rebuild its formats and repaint for nothing.
  if (FBackground == Value) return;
  FBackground = Value;
  DoChange();
}

void TSynHighlighterAttributes::SetForeground(TColor Value) {
  if (FForeground == Value) return;
  FForeground = Value;
  DoChange();
}

void TSynHighlighterAttributes::SetStyle(TFontStyles Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  DoChange();
}

void TSynHighlighterAttributes::SetColors(TColor ABackground, TColor AForeground, TFontStyles AStyle) {
  // Compares all three values before storing any, so that the handler runs once and sees the
  // complete new set, never a mix of old and new.
  if (FBackground == ABackground && FForeground == AForeground && FStyle == AStyle) return;
  FBackground = ABackground;
  FForeground = AForeground;
  FStyle = AStyle;
  DoChange();
}

void TSynHighlighterAttributes::DoChange() {
  if (OnChange) OnChange(this);
}

// --- TDifferenceViewerProperties ------------------------------------------------------------

TDifferenceViewerProperties::TDifferenceViewerProperties() : FFontName(QStringLiteral("Courier New")) {
  for (int k = 0; k < AttributeCount(); ++k) {
    auto attribute = std::make_unique<TSynHighlighterAttributes>(QString::fromLatin1(AttributePresets[k].Name));
    // The preset goes in before OnChange is connected, so filling in the defaults notifies nobody.
    SetDefaultAttribute(*attribute, k);
    attribute->OnChange = [this](TSynHighlighterAttributes*) { Changed(); };
    FAttributes[size_t(k)] = std::move(attribute);
  }
}

TDifferenceViewerProperties::~TDifferenceViewerProperties() {
  // The handlers hold a plain pointer to this object; they are cut off before the attributes
  // themselves are destroyed.
  for (auto& attribute : FAttributes) attribute->OnChange = nullptr;
}

void TDifferenceViewerProperties::BeginUpdate() {
  // Only the outermost lock clears the note. A nested BeginUpdate must keep it, or a change made
  // before the nested block would be lost.
  if (FUpdateCount++ == 0) FChangedWhileLocked = false;
}

void TDifferenceViewerProperties::EndUpdate() {
  KYX_ASSERT(FUpdateCount > 0, "EndUpdate of the viewer properties without BeginUpdate");
  // With two nested locks and a change in the inner one, the count goes 2, 1, 0 and Changed runs
  // only at 0. Without a noted change nothing is sent.
  if (--FUpdateCount == 0 && FChangedWhileLocked) {
    FChangedWhileLocked = false;
    Changed();
  }
}

void TDifferenceViewerProperties::Changed() {
  if (FUpdateCount > 0) {
    FChangedWhileLocked = true;
    return;
  }
  // A copy: an observer told of the change may destroy its pane, and with it another observer.
  const std::vector<TDifferencePropertiesObserver*> observers = FObservers;
  for (TDifferencePropertiesObserver* observer : observers) {
    // Looks the pointer up in the live list without following it, so an observer destroyed by an
    // earlier handler in this round is skipped. One that was added during the round is not in the
    // copy and is first told of the next change.
    if (std::find(FObservers.begin(), FObservers.end(), observer) == FObservers.end()) continue;
    if (observer->OnChange) observer->OnChange(this);
  }
}

TSynHighlighterAttributes* TDifferenceViewerProperties::Attributes(int Index) const {
  // The remainder keeps the sign: 130 becomes 2 and finds the Inserted attribute, 5 stays 5 and -1
  // stays -1, and both of those fail the assertion. The message shows the index as it was passed
  // in.
  const int index = Index % 128;
  KYX_ASSERT_MSG(IsDisplayIndex(index), QStringLiteral("No line attribute of display index %1").arg(Index));
  return FAttributes[size_t(index)].get();
}

void TDifferenceViewerProperties::SetDefaultAttribute(TSynHighlighterAttributes& Attribute, int Index) {
  KYX_ASSERT_MSG(IsDisplayIndex(Index), QStringLiteral("No preset of display index %1").arg(Index));
  const TAttributePreset& preset = AttributePresets[Index];
  Attribute.SetColors(preset.Background, preset.Foreground, TFontStyles());
}

void TDifferenceViewerProperties::AddObserver(TDifferencePropertiesObserver* Observer) {
  KYX_ASSERT(Observer != nullptr, "An observer of the viewer properties");
  KYX_ASSERT(std::find(FObservers.begin(), FObservers.end(), Observer) == FObservers.end(),
             "Observer of the viewer properties registered twice");
  // The list holds plain pointers and owns nothing, so an observer has to remove itself before it
  // dies; its destructor does so.
  FObservers.push_back(Observer);
}

void TDifferenceViewerProperties::RemoveObserver(TDifferencePropertiesObserver* Observer) {
  const auto it = std::find(FObservers.begin(), FObservers.end(), Observer);
  if (it != FObservers.end()) FObservers.erase(it);
}

void TDifferenceViewerProperties::ReadFromConfig(TConfigStore& Store, const QString& Section) {
  // Each value read goes through a setter, and each differing one calls Changed, directly or
  // through an attribute's OnChange. The lock gathers these into one notification, sent even when
  // reading stops with an exception after some values have changed.
  WithUpdateLock(*this, [&] {
    Store.ReadObject(this, Section);
    // With Section "Viewer" the second attribute is read from "Viewer\Changed". WriteToConfig
    // builds the same path, so the two must be altered together.
    for (const auto& attribute : FAttributes)
      Store.ReadObject(attribute.get(), Section + QLatin1Char('\\') + attribute->Name(), true);
  });
}

void TDifferenceViewerProperties::WriteToConfig(TConfigStore& Store, const QString& Section) const {
  Store.WriteObject(const_cast<TDifferenceViewerProperties*>(this), Section);
  for (const auto& attribute : FAttributes)
    Store.WriteObject(attribute.get(), Section + QLatin1Char('\\') + attribute->Name(), true);
}

void TDifferenceViewerProperties::SetFontCharSet(int Value) {
  if (FFontCharSet == Value) return;
  FFontCharSet = Value;
  Changed();
}

void TDifferenceViewerProperties::SetFontName(const QString& Value) {
  if (FFontName == Value) return;
  FFontName = Value;
  Changed();
}

void TDifferenceViewerProperties::SetFontSize(int Value) {
  if (FFontSize == Value) return;
  FFontSize = Value;
  Changed();
}

void TDifferenceViewerProperties::SetShowSpaces(bool Value) {
  if (FShowSpaces == Value) return;
  FShowSpaces = Value;
  Changed();
}

void TDifferenceViewerProperties::SetShowTabs(bool Value) {
  if (FShowTabs == Value) return;
  FShowTabs = Value;
  Changed();
}

TDifferenceViewerProperties* DiffViewerProperties() {
  // A call after FinalizeKvDiffViewers makes a fresh object with the preset values and an empty
  // observer list.
  if (!GDiffViewerProperties) GDiffViewerProperties = std::make_unique<TDifferenceViewerProperties>();
  return GDiffViewerProperties.get();
}

void FinalizeKvDiffViewers() { GDiffViewerProperties.reset(); }

// --- TDifferencePropertiesObserver ----------------------------------------------------------

TDifferencePropertiesObserver::TDifferencePropertiesObserver(QObject* AOwner) : QObject(AOwner) {
  // Can create the settings object. That ends without a loop, because the settings constructor
  // makes no observers.
  DiffViewerProperties()->AddObserver(this);
}

TDifferencePropertiesObserver::~TDifferencePropertiesObserver() {
  // Must not use DiffViewerProperties here: an observer that outlives the settings would create a
  // new object just to unregister from it.
  if (TDifferenceViewerProperties* properties = ExistingDiffViewerProperties()) properties->RemoveObserver(this);
}

// --- TKvUnicodeCustomHighlighter ------------------------------------------------------------

bool TKvUnicodeCustomHighlighter::IsIdentChar(QChar C) {
  const char16_t u = C.unicode();
  // ASCII is decided by ranges alone; only characters from 128 up need the Unicode lookup below.
  if (u < 128) return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
  return C.isLetter() || C.isDigit();
}

bool TKvUnicodeCustomHighlighter::IsWhiteChar(QChar C) {
  const char16_t u = C.unicode();
  // Counts the control characters, #0 included, as white space together with the blank.
  if (u <= 32) return true;
  return u > 127 && C.isSpace();
}

bool TKvUnicodeCustomHighlighter::IsWordBreakChar(QChar C) {
  return !(C == QLatin1Char('_') || C.isLetter() || C.isDigit());
}

// --- TKvDifferenceHighlighter ---------------------------------------------------------------

TKvDifferenceHighlighter::TKvDifferenceHighlighter(TKvDifferenceViewer* AViewer)
    : TKvUnicodeCustomHighlighter(static_cast<QObject*>(AViewer)) {
  SetViewer(AViewer);
  DiffViewerProperties();  // the attributes live there: made on first use
  // Needs the settings object from the line before; without one the formats would stay empty.
  UpdateFormats();
}

// Scanning "ab", two blanks, a tab and "c" gives text of length 2 at 0, a blank of 3 at 2, text of
// 1 at 5 and the end of line at 6. Each token but the end has a length of at least 1, which the
// loop in highlightBlock relies on to finish.
TDiffToken TKvDifferenceHighlighter::ScanToken(QStringView Line, qsizetype Pos) {
  const qsizetype length = Line.size();
  if (Pos < 0 || Pos >= length) return {dtkEndOfLine, 0};
  const char16_t c = Line[Pos].unicode();
  if (c == u'\n') return {dtkBlank, 1};
  // CR followed by LF is one token of length 2; a CR at the very end of the text or before another
  // character has length 1.
  if (c == u'\r') return {dtkBlank, Pos + 1 < length && Line[Pos + 1] == u'\n' ? 2 : 1};
  if (c == 0) return {dtkBlank, 1};
  qsizetype end = Pos + 1;
  if (c <= 32) {
    while (end < length) {
      const char16_t d = Line[end].unicode();
      // A run of blanks stops before #0, LF and CR, since each of these starts a token of its own.
      if (d == 0 || d > 32 || d == u'\n' || d == u'\r') break;
      ++end;
    }
    return {dtkBlank, end - Pos};
  }
  while (end < length && Line[end].unicode() > 32) ++end;
  return {dtkText, end - Pos};
}

void TKvDifferenceHighlighter::SetViewer(TKvDifferenceViewer* AViewer) { FViewer = AViewer; }

void TKvDifferenceHighlighter::UpdateFormats() {
  const TDifferenceViewerProperties* properties = ExistingDiffViewerProperties();
  for (int k = 0; k < TDifferenceViewerProperties::AttributeCount(); ++k) {
    // Starts from an empty format each time, so nothing of an earlier setting remains. An invalid
    // colour sets no foreground and leaves the pane's own text colour.
    QTextCharFormat format;
    if (properties) {
      const TSynHighlighterAttributes* attribute = properties->Attributes(k);
      const QColor foreground = ColorToQColor(attribute->Foreground());
      if (foreground.isValid()) format.setForeground(foreground);
      const TFontStyles style = attribute->Style();
      format.setFontWeight(style.Contains(fsBold) ? QFont::Bold : QFont::Normal);
      format.setFontItalic(style.Contains(fsItalic));
      format.setFontUnderline(style.Contains(fsUnderline));
      format.setFontStrikeOut(style.Contains(fsStrikeOut));
    }
    FFormats[size_t(k)] = format;
  }
}

void TKvDifferenceHighlighter::highlightBlock(const QString& Text) {
  // Asks the pane instead of reading the block's user state, because during LoadLines the states
  // are not set yet. The user state is also where QSyntaxHighlighter keeps its own block state, so
  // this method must not call setCurrentBlockState: that would overwrite the display index.
  FLineKind = FViewer ? FViewer->BlockObject(currentBlock()) : 0;
  if (!IsDisplayIndex(FLineKind)) return;  // no attribute: the pane's normal colours and style
  const QTextCharFormat& format = FFormats[size_t(FLineKind)];
  qsizetype pos = 0;
  for (;;) {
    const TDiffToken token = ScanToken(Text, pos);
    if (token.Kind == dtkEndOfLine) break;
    setFormat(int(pos), int(token.Length), format);
    pos += token.Length;
  }
}

// --- TKvDifferenceViewer --------------------------------------------------------------------

TKvDifferenceViewer::TKvDifferenceViewer(QWidget* AOwner) : QPlainTextEdit(AOwner) {
  setReadOnly(true);
  // Has to follow setReadOnly, which sets the interaction flags itself.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
  setTabChangesFocus(true);
  setUndoRedoEnabled(false);
  // The three signals share one check, which works out by comparison what has really changed; a
  // signal that leaves caret line, top line and left column alone reports nothing.
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, GuardedSlot([this] { CheckStatus(); }));
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, GuardedSlot([this] { CheckStatus(); }));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, GuardedSlot([this] { CheckStatus(); }));
  // Its constructor makes the settings object when there is none, so the ApplyProperties call
  // below finds one.
  FObserver = new TDifferencePropertiesObserver(this);
  FObserver->OnChange = [this](QObject*) { ApplyProperties(); };
  ApplyProperties();
}

TKvDifferenceViewer::~TKvDifferenceViewer() {
  // The observer goes first, so that no notification reaches a pane half torn down.
  delete FObserver;
  FObserver = nullptr;
  OnStatusChange = nullptr;
}

void TKvDifferenceViewer::InstallHighlighter() {
  if (FHighlighter) return;
  // The pane becomes the QObject parent and so the owner. The document is linked separately by
  // setDocument.
  FHighlighter = new TKvDifferenceHighlighter(this);
  FHighlighter->setDocument(document());
  FHighlighter->rehighlight();
}

void TKvDifferenceViewer::ApplyProperties() {
  const TDifferenceViewerProperties* properties = ExistingDiffViewerProperties();
  if (!properties) return;
  // A new font changes CharWidth and with it the left column that LeftChar computes. Under the
  // lock this is reported once, after font, tabs and formats all fit together.
  WithUpdateLock(*this, [&] {
    QFont font(properties->FontName());
    if (!QFontDatabase::hasFamily(properties->FontName())) font = QFont(FixedPitchFamily());
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Qt accepts only point sizes above 0, so a stored 0 or negative size becomes 1.
    font.setPointSize(std::max(1, properties->FontSize()));
    setFont(font);
    // Qt wants the distance in pixels: 2 spaces of 8 pixels each give a tab stop every 16.
    setTabStopDistance(properties->TabWidth() * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    FShowTabs = properties->ShowTabs();
    FShowSpaces = properties->ShowSpaces();
    if (FHighlighter) {
      FHighlighter->UpdateFormats();
      FHighlighter->rehighlight();
    }
    viewport()->update();
  });
}

void TKvDifferenceViewer::LoadLines(const TStrings& Lines) {
  WithUpdateLock(*this, [&] {
    const int count = Lines.Count();
    QString text;
    for (int k = 0; k < count; ++k) {
      // The separator goes between lines, not after the last, so n lines give n blocks. With no
      // lines the text is empty and the pane holds a single empty block.
      if (k > 0) text += QLatin1Char('\n');
      text += PaneLineText(Lines.Strings(k));
    }
    // The highlighter formats the new lines while they go in, taking their objects from here
    // (BlockObject): the lines are formatted once, not a second time after loading.
    FLoadingObjects.assign(size_t(count), -1);
    for (int k = 0; k < count; ++k) FLoadingObjects[size_t(k)] = ObjectAsDisplayIndex(Lines.Objects(k));
    try {
      // With a highlighter installed, this call formats the new blocks at once and reads
      // FLoadingObjects through BlockObject, so the list must be complete before it.
      setPlainText(text);
    } catch (...) {
      // A list left behind would make BlockObject go on answering from it instead of from the
      // blocks' own states.
      FLoadingObjects.clear();
      throw;
    }
    // Hands the indexes over to the blocks, where painting reads them. Only then may the list be
    // emptied, as BlockObject falls back to the block states from that moment.
    QTextBlock block = document()->firstBlock();
    for (int k = 0; k < count && block.isValid(); ++k, block = block.next())
      block.setUserState(FLoadingObjects[size_t(k)]);
    FLoadingObjects.clear();
    // The caret goes first, since SetCaretXY scrolls to make it visible; the two scroll calls
    // after it then settle the final position.
    SetCaretXY(1, 1);
    SetTopLine(1);
    SetLeftChar(1);
  });
}

int TKvDifferenceViewer::LineObject(int Line) const {
  const QTextBlock block = document()->findBlockByNumber(Line - 1);
  return block.isValid() ? BlockObject(block) : -1;
}

int TKvDifferenceViewer::BlockObject(const QTextBlock& Block) const {
  if (!FLoadingObjects.empty()) {
    const int number = Block.blockNumber();
    return number >= 0 && size_t(number) < FLoadingObjects.size() ? FLoadingObjects[size_t(number)] : -1;
  }
  return Block.userState();
}

void TKvDifferenceViewer::BeginUpdate() {
  // Painting stops at the outermost lock only, so nested calls do not switch it again.
  if (FUpdateCount++ == 0) viewport()->setUpdatesEnabled(false);
}

void TKvDifferenceViewer::EndUpdate() {
  KYX_ASSERT(FUpdateCount > 0, "EndUpdate of a difference pane without BeginUpdate");
  if (--FUpdateCount > 0) return;
  viewport()->setUpdatesEnabled(true);
  viewport()->update();
  // Runs after the count has reached 0, as CheckStatus does nothing under a lock. What moved
  // meanwhile is found by comparing with the values last seen before it.
  CheckStatus();
}

int TKvDifferenceViewer::CaretX() const { return textCursor().positionInBlock() + 1; }

int TKvDifferenceViewer::CaretY() const { return textCursor().blockNumber() + 1; }

void TKvDifferenceViewer::SetCaretXY(int X, int Y) {
  const int line = std::clamp(Y, 1, std::max(1, document()->blockCount()));
  const QTextBlock block = document()->findBlockByNumber(line - 1);
  QTextCursor cursor(block);
  // The block length counts the line's end mark, so "abc" has length 4 and the offset is held to
  // 0..3. X = 10 therefore puts the caret behind the "c", where CaretX returns 4.
  cursor.setPosition(block.position() + std::clamp(X - 1, 0, std::max(0, block.length() - 1)));
  setTextCursor(cursor);
  ensureCursorVisible();
}

int TKvDifferenceViewer::TopLine() const { return verticalScrollBar()->value() + 1; }

void TKvDifferenceViewer::SetTopLine(int Value) { verticalScrollBar()->setValue(Value - 1); }

// The horizontal bar counts pixels. With 8-pixel cells SetLeftChar(5) scrolls to 32, and any
// position from 32 to 39 reads back as column 5.
int TKvDifferenceViewer::LeftChar() const { return horizontalScrollBar()->value() / CharWidth() + 1; }

void TKvDifferenceViewer::SetLeftChar(int Value) {
  horizontalScrollBar()->setValue((std::max(1, Value) - 1) * CharWidth());
}

int TKvDifferenceViewer::CharWidth() const {
  // The lower limit of 1 keeps the division in LeftChar from dividing by 0.
  return std::max(1, qRound(QFontMetricsF(font()).horizontalAdvance(QLatin1Char(' '))));
}

void TKvDifferenceViewer::CheckStatus() {
  if (FUpdateCount > 0) return;
  TSynStatusChanges changes;
  const int caretY = CaretY(), topLine = TopLine(), leftChar = LeftChar();
  if (caretY != FLastCaretY) changes += scCaretY;
  if (topLine != FLastTopLine) changes += scTopLine;
  if (leftChar != FLastLeftChar) changes += scLeftChar;
  // Stored before the handler is called: if the handler moves this pane, the nested check compares
  // with the new values and does not report the same change again.
  FLastCaretY = caretY;
  FLastTopLine = topLine;
  FLastLeftChar = leftChar;
  if (!changes.IsEmpty() && OnStatusChange) OnStatusChange(this, changes);
}

TSynHighlighterAttributes* TKvDifferenceViewer::LineAttribute(int DisplayIndex) const {
  const TDifferenceViewerProperties* properties = ExistingDiffViewerProperties();
  return properties && IsDisplayIndex(DisplayIndex) ? properties->Attributes(DisplayIndex) : nullptr;
}

void TKvDifferenceViewer::paintEvent(QPaintEvent* Event) {
  // Backgrounds come before the base class draws the text, which would otherwise be covered. The
  // painter of each helper ends with its call, so it is never active on the viewport together with
  // the one of the base class.
  GuardedCall([&] { PaintLineBackgrounds(Event->rect()); });
  QPlainTextEdit::paintEvent(Event);
  if (FShowTabs || FShowSpaces) GuardedCall([&] { PaintSpecialCharacters(Event->rect()); });
}

void TKvDifferenceViewer::PaintLineBackgrounds(const QRect& Area) {
  QPainter painter(viewport());
  const QPointF offset = contentOffset();
  const qreal width = viewport()->width();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF r = blockBoundingGeometry(block).translated(offset);
    // Blocks follow each other downwards, so the first one below the area ends the loop.
    if (r.top() > Area.bottom()) break;
    if (!block.isVisible() || r.bottom() < Area.top()) continue;
    if (const TSynHighlighterAttributes* attribute = LineAttribute(block.userState())) {
      const QColor background = ColorToQColor(attribute->Background());
      // Spans the viewport from its left edge, not just the text, so the colour fills the row at
      // any horizontal scroll position.
      if (background.isValid()) painter.fillRect(QRectF(0, r.top(), width, r.height()), background);
    }
  }
}

// A space is a dot in the middle of its cell, a tab an arrow across its cell; both in the
// line's text colour, inside the character's own cell.
void TKvDifferenceViewer::PaintSpecialCharacters(const QRect& Area) {
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QPointF offset = contentOffset();
  for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
    const QRectF r = blockBoundingGeometry(block).translated(offset);
    if (r.top() > Area.bottom()) break;
    if (!block.isVisible() || r.bottom() < Area.top()) continue;
    const QString text = block.text();
    // The pane's own text colour serves lines without an attribute or with an invalid foreground.
    QColor color = palette().color(QPalette::Text);
    if (const TSynHighlighterAttributes* attribute = LineAttribute(block.userState())) {
      const QColor foreground = ColorToQColor(attribute->Foreground());
      if (foreground.isValid()) color = foreground;
    }
    for (int i = 0; i < text.size(); ++i) {
      const bool tab = text[i] == QLatin1Char('\t');
      const bool space = text[i] == QLatin1Char(' ');
      if (!(tab && FShowTabs) && !(space && FShowSpaces)) continue;
      QTextCursor cursor(block);
      // The cell is measured between the caret positions before and after the character, which
      // gives a tab its real width up to the next tab stop.
      cursor.setPosition(block.position() + i);
      const QRect left = cursorRect(cursor);
      cursor.setPosition(block.position() + i + 1);
      const QRect right = cursorRect(cursor);
      const int x1 = left.left(), x2 = right.left();
      // Cells under 3 pixels leave no room for a mark, and those left or right of the repainted
      // area need none.
      if (x2 - x1 < 3 || x2 < Area.left() || x1 > Area.right()) continue;
      const int midY = left.top() + left.height() / 2;
      if (space) {
        // In an 8-pixel cell the dot is 2 pixels wide and starts 3 pixels in, which leaves 3 free
        // on either side.
        const int size = std::max(2, (x2 - x1) / 4);
        painter.fillRect(QRect(x1 + (x2 - x1 - size) / 2, midY - size / 2, size, size), color);
      } else {
        // A 16-pixel tab gets its tip at x1 + 14 and a head of 3: the shaft runs from x1 + 1 to x1
        // + 14, and the two strokes of the head start at x1 + 11.
        const int tipX = x2 - 2, head = std::clamp((x2 - x1) / 4, 1, 3);
        painter.setPen(color);
        painter.drawLine(x1 + 1, midY, tipX, midY);
        painter.drawLine(tipX - head, midY - head, tipX, midY);
        painter.drawLine(tipX - head, midY + head, tipX, midY);
      }
    }
  }
}

}  // namespace kyx
