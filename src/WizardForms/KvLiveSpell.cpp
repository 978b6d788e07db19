/*
 * Spell-checks Qt text controls in three ways: underlining while the user types, a correction menu
 * on a word, and a guided check with a dialog. All three cut text with SpellWordRanges and judge
 * words with IsWordAccepted. The engine is made on first use and dropped when its dictionaries
 * change. The guided check waits in a nested event loop, during which the control or the dialog
 * may be destroyed, so both are tested again afterwards. StartSequence and StopSequence must be
 * paired; the checks between them share one dialog, the "Change All" choices and the cancelled
 * state.
 */
#include "WizardForms/KvLiveSpell.h"

#include "Platform/Windows/Registry.h"
#include "WizardForms/KvSpellDialogs.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Messaging.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <memory>

namespace kyx {

// --- option sets --------------------------------------------------------------------------------

namespace {

// Ties an option to its stored name. Writing and reading both walk this table, so an option
// without an entry would be lost when the configuration is saved.
struct TOptionName {
  TKvSpellOption Option;
  QStringView Name;
};
constexpr TOptionName OptionNames[] = {{soAllowConcatenated, u"AllowConcatenated"}};

}  // namespace

// Gives "[AllowConcatenated]" with the option set and "[]" for an empty set.
QString SpellOptionsToText(TKvSpellOptions Options) {
  QStringList names;
  for (const TOptionName& entry : OptionNames)
    if (Options.Contains(entry.Option)) names.append(entry.Name.toString());
  return QStringLiteral("[") + names.join(u',') + QStringLiteral("]");
}

// Text without its brackets gives Default. "[]" is a valid empty set and does not: its single
// empty part matches no name. Unknown names are passed over, and case and blanks around a name do
// not count.
TKvSpellOptions SpellOptionsFromText(const QString& Text, TKvSpellOptions Default) {
  const QString text = Text.trimmed();
  if (!text.startsWith(u'[') || !text.endsWith(u']')) return Default;
  TKvSpellOptions options;
  for (const QString& part : text.mid(1, text.size() - 2).split(u',')) {
    const QString name = part.trimmed();
    for (const TOptionName& entry : OptionNames)
      if (name.compare(entry.Name, Qt::CaseInsensitive) == 0) options.Include(entry.Option);
  }
  return options;
}

// --- words ----------------------------------------------------------------------------------------

namespace {

// The code point at I and its length in UTF-16 units.
char32_t CodePointAt(const QString& Text, qsizetype I, int& Width) {
  const QChar c = Text[I];
  // An unpaired surrogate falls through and is returned as it stands with width 1, so callers
  // still move forward.
  if (c.isHighSurrogate() && I + 1 < Text.size() && Text[I + 1].isLowSurrogate()) {
    Width = 2;
    return QChar::surrogateToUcs4(c, Text[I + 1]);
  }
  Width = 1;
  return c.unicode();
}

// Combining marks count as letters, so a letter followed by a separate accent does not split the
// word.
bool IsWordLetter(char32_t C) { return QChar::isLetter(C) || QChar::isMark(C); }
bool IsApostrophe(char32_t C) { return C == u'\'' || C == u'\u2019'; }

// The end (after ">") of the markup tag that starts at I ("<summary>", "</param>",
// "<param name='A'>", "<see cref=\"X\"/>"), or -1 when no tag starts there: a "<" that a
// letter, "/", "!" or "?" follows and a ">" closes before the next "<".
qsizetype TagEnd(const QString& Text, qsizetype I) {
  if (Text[I] != u'<' || I + 1 >= Text.size()) return -1;
  const QChar next = Text[I + 1];
  // This keeps a comparison such as "a < b" as text, because a blank follows the "<".
  if (!next.isLetter() && next != u'/' && next != u'!' && next != u'?') return -1;
  // Holds the open quotation mark, or null outside quotes. A ">" within an attribute value does
  // not end the tag, so in <see cref="A>B"/> the last ">" does.
  QChar quote;
  for (qsizetype k = I + 1; k < Text.size(); ++k) {
    const QChar c = Text[k];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      // The index after the ">", which is always greater than I; SpellWordRanges relies on that to
      // advance.
      return k + 1;
    } else if (c == u'<' || c == u'\n' || c == u'\r') {
      // Outside quotes a line break ends the search too, so a stray "<" does not swallow the
      // following lines.
      return -1;
    }
  }
  return -1;
}

}  // namespace

// Returns ranges in UTF-16 units, ascending and without overlap. For "Don't use x2 <b>bold</b>"
// they are {0, 5}, {6, 3} and {16, 4}: the apostrophe stays inside "Don't", "x2" is dropped for
// its digit, and both tags are jumped over.
QList<TSpellWordRange> SpellWordRanges(const QString& Text) {
  QList<TSpellWordRange> words;
  const qsizetype n = Text.size();
  qsizetype i = 0;
  while (i < n) {
    int width = 1;
    char32_t c = CodePointAt(Text, i, width);
    // The documentation's markup is no text: tags, their attributes and values are skipped.
    if (const qsizetype tagEnd = TagEnd(Text, i); tagEnd > i) {
      i = tagEnd;
      continue;
    }
    // A digit also starts a word. "3rd" is thus read as a whole and dropped below, where otherwise
    // "rd" would be checked alone.
    if (!IsWordLetter(c) && !QChar::isDigit(c)) {
      i += width;
      continue;
    }
    const qsizetype start = i;
    bool digit = false;
    while (i < n) {
      c = CodePointAt(Text, i, width);
      if (IsWordLetter(c) || QChar::isDigit(c)) {
        digit = digit || QChar::isDigit(c);
        i += width;
        continue;
      }
      // An apostrophe stays inside when a letter comes on both sides.
      if (IsApostrophe(c) && i > start && i + 1 < n) {
        // In "dogs' tails" a blank follows the apostrophe, so the word ends before it and is
        // checked as "dogs".
        int nextWidth = 1;
        if (IsWordLetter(CodePointAt(Text, i + 1, nextWidth))) {
          i += width;
          continue;
        }
      }
      break;
    }
    if (!digit) words.append({start, i - start});
  }
  return words;
}

// --- controls ---------------------------------------------------------------------------------------

namespace {

// Null for a line edit and for other widgets, so callers also use it to tell the multi-line
// controls apart.
QTextDocument* ControlDocument(QWidget* Control) {
  if (auto* edit = qobject_cast<QTextEdit*>(Control)) return edit->document();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(Control)) return edit->document();
  return nullptr;
}

// The plain text has one character for each document position, line breaks included. Ranges found
// in it can therefore be used directly as cursor positions.
QString ControlText(QWidget* Control) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control)) return edit->text();
  if (QTextDocument* document = ControlDocument(Control)) return document->toPlainText();
  return QString();
}

// An unsupported widget, or null, counts as read-only and is left alone by the callers.
bool ControlReadOnly(QWidget* Control) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control)) return edit->isReadOnly();
  if (auto* edit = qobject_cast<QTextEdit*>(Control)) return edit->isReadOnly();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(Control)) return edit->isReadOnly();
  return true;
}

QTextCursor ControlTextCursor(QWidget* Control) {
  if (auto* edit = qobject_cast<QTextEdit*>(Control)) return edit->textCursor();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(Control)) return edit->textCursor();
  return QTextCursor();
}

void SetControlTextCursor(QWidget* Control, const QTextCursor& Cursor) {
  if (auto* edit = qobject_cast<QTextEdit*>(Control)) edit->setTextCursor(Cursor);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(Control)) edit->setTextCursor(Cursor);
}

int ControlCursorPos(QWidget* Control) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control)) return edit->cursorPosition();
  return ControlTextCursor(Control).position();
}

void SetControlCursorPos(QWidget* Control, int Pos) {
  const int length = int(ControlText(Control).size());
  // Replacements may have shortened the text since the position was taken, so it is clamped to 0
  // through the text length.
  Pos = qBound(0, Pos, length);
  if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
    edit->setCursorPosition(Pos);
    return;
  }
  if (QTextDocument* document = ControlDocument(Control)) {
    // A new cursor has no selection, so setting it also clears the selection the check left on the
    // last word.
    QTextCursor cursor(document);
    cursor.setPosition(Pos);
    SetControlTextCursor(Control, cursor);
  }
}

void SelectInControl(QWidget* Control, TSpellWordRange Range) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
    edit->setSelection(int(Range.Start), int(Range.Length));
    return;
  }
  if (QTextDocument* document = ControlDocument(Control)) {
    QTextCursor cursor(document);
    cursor.setPosition(int(Range.Start));
    // KeepAnchor leaves the anchor at the start of the word, and the move to its end makes the
    // selection.
    cursor.setPosition(int(Range.Start + Range.Length), QTextCursor::KeepAnchor);
    SetControlTextCursor(Control, cursor);
  }
}

// Replaces the characters of Range (one undo step).
void ReplaceInControl(QWidget* Control, TSpellWordRange Range, const QString& Text) {
  if (auto* edit = qobject_cast<QLineEdit*>(Control)) {
    edit->setSelection(int(Range.Start), int(Range.Length));
    // insert replaces the selection and keeps the undo history, which setText would clear.
    edit->insert(Text);
    return;
  }
  if (QTextDocument* document = ControlDocument(Control)) {
    QTextCursor cursor(document);
    cursor.setPosition(int(Range.Start));
    cursor.setPosition(int(Range.Start + Range.Length), QTextCursor::KeepAnchor);
    // The local cursor does the edit through its own selection, so the user's selection need not
    // be set for it.
    cursor.insertText(Text);
  }
}

// The line that holds Pos, and where it begins in the control's text.
QString ControlLine(QWidget* Control, qsizetype Pos, qsizetype& LineStart) {
  // For a document the line is a whole paragraph, even when it is wrapped on the screen.
  // Subtracting LineStart from a position in the control gives the offset in the returned text;
  // for a line edit both are the same.
  if (QTextDocument* document = ControlDocument(Control)) {
    const QTextBlock block = document->findBlock(int(Pos));
    LineStart = block.position();
    return block.text();
  }
  LineStart = 0;
  return ControlText(Control);
}

// The screen rectangle of the line that holds Range.
QRect ControlLineRect(QWidget* Control, TSpellWordRange Range) {
  QWidget* viewport = Control;
  QRect rect;
  if (auto* edit = qobject_cast<QTextEdit*>(Control)) {
    QTextCursor cursor(edit->document());
    cursor.setPosition(int(Range.Start));
    viewport = edit->viewport();
    // cursorRect answers in coordinates of the viewport, so the mapping to the screen below must
    // start from the viewport and not from the control.
    rect = edit->cursorRect(cursor);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(Control)) {
    QTextCursor cursor(edit->document());
    cursor.setPosition(int(Range.Start));
    viewport = edit->viewport();
    rect = edit->cursorRect(cursor);
  } else {
    rect = Control->rect();
  }
  // Stretched over the full width, so that the dialog is kept off the whole line and not just off
  // the caret.
  rect.setLeft(0);
  rect.setRight(viewport->width());
  return QRect(viewport->mapToGlobal(rect.topLeft()), rect.size());
}

QTextCharFormat MisspelledFormat() {
  QTextCharFormat format;
  format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
  format.setUnderlineColor(Qt::red);
  return format;
}

}  // namespace

// Underlines the misspelled words of one document.
class TKvSpellHighlighter : public QSyntaxHighlighter {
public:
  // The document becomes the parent of the highlighter and deletes it. The owner and the control
  // have lifetimes of their own, hence the guarded pointers to them.
  TKvSpellHighlighter(TKvLiveSpell* AOwner, QWidget* AControl, QTextDocument* Document)
      : QSyntaxHighlighter(Document), FOwner(AOwner), FControl(AControl) {}

protected:
  // Qt calls this for a block whose text changed, so edits are checked as they happen. Text is
  // that one block and the ranges count from its start, as setFormat expects.
  void highlightBlock(const QString& Text) override {
    GuardedCall([&] {
      // Without a dictionary no word would be accepted, so the highlighter stops here rather than
      // underline the whole text.
      if (!FOwner || !FControl || ControlReadOnly(FControl) || !FOwner->IsAvailable()) return;
      const QTextCharFormat format = MisspelledFormat();
      for (const TSpellWordRange& word : SpellWordRanges(Text))
        if (!FOwner->IsWordAccepted(Text.mid(word.Start, word.Length)))
          setFormat(int(word.Start), int(word.Length), format);
    });
  }

private:
  QPointer<TKvLiveSpell> FOwner;
  QPointer<QWidget> FControl;
};

// --- TKvLiveSpell ---------------------------------------------------------------------------------

TKvLiveSpell::TKvLiveSpell(QObject* AOwner) : QObject(AOwner) {}

// The controls may live on, so their highlighters, which belong to the documents, and the event
// filters have to be removed here. A running check is cancelled first.
TKvLiveSpell::~TKvLiveSpell() {
  Cancel();
  for (const TLiveControl& live : std::as_const(FControls)) {
    delete live.Highlighter.data();
    if (live.Viewport) live.Viewport->removeEventFilter(this);
  }
  delete FDialog.data();
}

// Starts from the default options, which stay in force when there is no key, it cannot be opened
// or it holds no value. A blank dictionary name keeps the current dictionary.
void TKvLiveSpell::LoadConfiguration() {
  FOptions = FDefaultOptions;
  if (FConfigurationKey.isEmpty()) return;
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(FConfigurationKey)) return;
  if (reg.ValueExists(QStringLiteral("Options")))
    FOptions = SpellOptionsFromText(reg.ReadString(QStringLiteral("Options")), FDefaultOptions);
  if (reg.ValueExists(QStringLiteral("Dictionary"))) {
    const QString name = reg.ReadString(QStringLiteral("Dictionary")).trimmed();
    if (!name.isEmpty()) SetMainDictionary(name);
  }
}

void TKvLiveSpell::SaveConfiguration() const {
  if (FConfigurationKey.isEmpty()) return;
  TRegistry reg;
  // The second argument creates the key when it does not exist yet.
  if (!reg.OpenKey(FConfigurationKey, true)) return;
  reg.WriteString(QStringLiteral("Options"), SpellOptionsToText(FOptions));
  reg.WriteString(QStringLiteral("Dictionary"), FMainDictionary);
}

void TKvLiveSpell::SetOptions(TKvSpellOptions Value) {
  // An unchanged set returns early, as a recheck goes through every block of the registered
  // controls.
  if (Value == FOptions) return;
  FOptions = Value;
  RecheckControls();
}

void TKvLiveSpell::SetDictionaryFolders(const QStringList& Value) {
  FDictionaryFolders = Value;
  ResetEngine();
}

void TKvLiveSpell::AddDictionaryFolder(const QString& Folder) {
  // A folder already listed changes nothing, so the loaded engine is kept.
  if (FDictionaryFolders.contains(Folder)) return;
  FDictionaryFolders.append(Folder);
  ResetEngine();
}

void TKvLiveSpell::SetMainDictionary(const QString& Value) {
  FMainDictionary = Value;
  ResetEngine();
}

QString TKvLiveSpell::MainDictionaryFile() const {
  // The result is kept even when it is empty, so a missing dictionary is searched for once and not
  // for each word. ResetEngine clears it.
  if (!FMainDictionaryFile) FMainDictionaryFile = FindSpellDictionary(FDictionaryFolders, FMainDictionary);
  return *FMainDictionaryFile;
}

void TKvLiveSpell::SetCustomDictionaryFile(const QString& Value) {
  FCustomDictionaryFile = Value;
  ResetEngine();
}

void TKvLiveSpell::SetLearnedSuggestionsFile(const QString& Value) {
  FLearnedSuggestionsFile = Value;
  // The list is read at once and runs from the oldest to the newest choice. An empty file name
  // clears it.
  FLearned = Value.isEmpty() ? QStringList() : ReadSpellWordList(Value);
}

// Drops the engine and the file found for it together, since both depend on the dictionary
// settings; the next use builds them again. Underlines already shown stay until a block is edited
// or RecheckControls runs.
void TKvLiveSpell::ResetEngine() {
  FEngine.reset();
  FMainDictionaryFile.reset();
}

// Makes the engine on first use and always returns a usable reference.
IKvSpellEngine& TKvLiveSpell::Engine() {
  if (!FEngine) {
    const QString aff = MainDictionaryFile();
    // The word file sits beside the affix file: the last four characters are cut off, so
    // "en_US.aff" gives "en_US.dic".
    if (!aff.isEmpty()) FEngine = SpellEngineFactory()(aff, aff.left(aff.size() - 4) + QStringLiteral(".dic"));
    // Covers both a missing dictionary and a factory that returned nothing: an engine with an
    // empty word list takes the place.
    if (!FEngine) FEngine = std::make_shared<TWordListSpellEngine>(QStringList());
    if (!aff.isEmpty()) {
      // A new engine knows neither the custom words nor those ignored so far, so both are entered
      // again. Without this, each change of dictionary would forget "Ignore all".
      for (const QString& word : CustomWords()) FEngine->AddToCustom(word);
      for (const QString& word : std::as_const(FIgnored)) FEngine->Ignore(word);
    }
  }
  return *FEngine;
}

// Asking does not load the dictionary: until an engine exists, the presence of the file decides.
// Once it is made, the engine must be available as well.
bool TKvLiveSpell::IsAvailable() const {
  if (FEngine) return !MainDictionaryFile().isEmpty() && FEngine->IsAvailable();
  return !MainDictionaryFile().isEmpty();
}

bool TKvLiveSpell::EngineAccepts(const QString& Word) { return IsAvailable() && Engine().Check(Word); }

// Without a dictionary EngineAccepts refuses each word, so callers test IsAvailable first. The
// handler is called for accepted words too, not only for refused ones.
bool TKvLiveSpell::IsWordAccepted(const QString& Word) {
  bool accepted = EngineAccepts(Word);
  if (OnWordCheck) OnWordCheck(Word, accepted);
  return accepted;
}

QStringList TKvLiveSpell::Suggestions(const QString& Word) {
  if (!IsAvailable()) return {};
  QStringList suggestions = Engine().Suggest(Word);
  QStringList learned;
  // Runs backwards to put the newest choice first. With suggestions their, there, three and
  // learned words three, there, the result is there, three, their. A learned word the engine does
  // not suggest for this word is left out.
  for (qsizetype i = FLearned.size() - 1; i >= 0; --i)
    if (suggestions.contains(FLearned[i])) learned.append(FLearned[i]);
  for (const QString& word : std::as_const(learned)) suggestions.removeAll(word);
  return learned + suggestions;
}

QStringList TKvLiveSpell::CustomWords() const {
  // The file is read on each call and nothing is cached, so the answer follows changes made to the
  // file.
  return FCustomDictionaryFile.isEmpty() ? QStringList() : ReadSpellWordList(FCustomDictionaryFile);
}

// The engine learns the word first, so it is accepted even when the file cannot be written.
// Without a custom dictionary file it lasts only until the engine is reset.
void TKvLiveSpell::AddToCustomDictionary(const QString& Word) {
  if (Word.isEmpty()) return;
  Engine().AddToCustom(Word);
  if (!FCustomDictionaryFile.isEmpty()) {
    QStringList words = CustomWords();
    if (!words.contains(Word)) {
      words.append(Word);
      if (!WriteSpellWordList(FCustomDictionaryFile, words))
        TErrorDialogMessage::Execute(nullptr, QStringLiteral("Cannot write the custom dictionary %1").arg(FCustomDictionaryFile));
    }
  }
  RecheckControls();
}

void TKvLiveSpell::IgnoreAll(const QString& Word) {
  if (Word.isEmpty()) return;
  // The list outlives the engine, and Engine enters it into each new one made for a dictionary;
  // the test keeps it free of duplicates.
  if (!FIgnored.contains(Word)) FIgnored.append(Word);
  Engine().Ignore(Word);
  RecheckControls();
}

void TKvLiveSpell::SetCustomWords(const QStringList& Words) {
  if (!FCustomDictionaryFile.isEmpty() && !WriteSpellWordList(FCustomDictionaryFile, Words))
    TErrorDialogMessage::Execute(nullptr, QStringLiteral("Cannot write the custom dictionary %1").arg(FCustomDictionaryFile));
  // A word taken out is known to no engine made before: start with a new one.
  ResetEngine();
  RecheckControls();
}

void TKvLiveSpell::LearnSuggestion(const QString& Suggestion) {
  if (Suggestion.isEmpty()) return;
  // Removing the word before appending it moves a repeated choice to the end, the place of the
  // newest, and keeps it in the list once.
  FLearned.removeAll(Suggestion);
  FLearned.append(Suggestion);
  if (!FLearnedSuggestionsFile.isEmpty()) WriteSpellWordList(FLearnedSuggestionsFile, FLearned);
}

// --- live checking --------------------------------------------------------------------------------

void TKvLiveSpell::AddControl(QWidget* Control) {
  // Takes multi-line controls only; a line edit has no document and is ignored, as is a control
  // added before.
  QTextDocument* document = ControlDocument(Control);
  if (!document || HasControl(Control)) return;
  // The cast holds because ControlDocument gave a document only for QTextEdit and QPlainTextEdit,
  // which both derive from QAbstractScrollArea.
  QWidget* viewport = static_cast<QAbstractScrollArea*>(Control)->viewport();
  FControls.append(TLiveControl{Control, new TKvSpellHighlighter(this, Control, document), viewport});
  // Context menu events for the text reach the viewport and not the control, so the filter is
  // installed there.
  viewport->installEventFilter(this);
}

void TKvLiveSpell::RemoveControl(QWidget* Control) {
  // Backwards, because removing an entry shifts the ones after it.
  for (qsizetype i = FControls.size() - 1; i >= 0; --i) {
    const TLiveControl live = FControls[i];
    // Entries whose control is already gone pass this test and are cleared away along with the
    // wanted one.
    if (live.Control && live.Control != Control) continue;
    FControls.removeAt(i);
    delete live.Highlighter.data();
    if (live.Viewport) live.Viewport->removeEventFilter(this);
  }
}

bool TKvLiveSpell::HasControl(QWidget* Control) const {
  // Null is ruled out first, as it would match an entry whose control has been destroyed.
  return Control && std::any_of(FControls.begin(), FControls.end(),
                                [&](const TLiveControl& Live) { return Live.Control == Control; });
}

void TKvLiveSpell::RecheckControls() {
  for (const TLiveControl& live : std::as_const(FControls))
    if (live.Control && live.Highlighter) live.Highlighter->rehighlight();
}

QWidget* TKvLiveSpell::ControlOfViewport(QObject* Watched) const {
  for (const TLiveControl& live : FControls)
    if (live.Control && live.Viewport == Watched) return live.Control;
  return nullptr;
}

// Returns null when there is nothing to correct: no registered or editable control, no dictionary,
// no word at Pos or an accepted one. Pos is in viewport coordinates, as cursorForPosition expects.
QMenu* TKvLiveSpell::CreateCorrectionMenu(QWidget* Control, const QPoint& Pos, QWidget* Parent) {
  if (!HasControl(Control) || !IsAvailable() || ControlReadOnly(Control)) return nullptr;
  QTextCursor cursor;
  if (auto* edit = qobject_cast<QTextEdit*>(Control)) cursor = edit->cursorForPosition(Pos);
  if (auto* edit = qobject_cast<QPlainTextEdit*>(Control)) cursor = edit->cursorForPosition(Pos);
  if (cursor.isNull()) return nullptr;
  const QTextBlock block = cursor.block();
  // Made relative to the block, because the words are searched in the text of that block alone.
  const qsizetype offset = cursor.position() - block.position();
  const QString text = block.text();
  for (const TSpellWordRange& range : SpellWordRanges(text)) {
    // Both ends count, so a click right behind the last letter still finds the word: for start 6
    // and length 3 the offsets 6 to 9 match.
    if (offset < range.Start || offset > range.Start + range.Length) continue;
    const QString word = text.mid(range.Start, range.Length);
    if (IsWordAccepted(word)) return nullptr;
    // Counted from the start of the document, since the action later works on the whole text.
    const TSpellWordRange absolute{block.position() + range.Start, range.Length};
    auto* menu = new QMenu(Parent ? Parent : Control);
    menu->setObjectName(QStringLiteral("SpellingMenu"));
    QPointer<QWidget> control(Control);
    const QStringList suggestions = Suggestions(word);
    for (const QString& suggestion : suggestions) {
      QAction* action = menu->addAction(suggestion);
      connect(action, &QAction::triggered, this, GuardedSlot([this, control, absolute, word, suggestion] {
                // The text may have changed since the menu was made. The word must still stand at
                // its old place, otherwise the replacement would overwrite other characters.
                if (!control || ControlText(control).mid(absolute.Start, absolute.Length) != word) return;
                ReplaceWord(control, absolute, suggestion);
                LearnSuggestion(suggestion);
              }));
    }
    if (suggestions.isEmpty()) menu->addAction(QStringLiteral("(no suggestions)"))->setEnabled(false);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Add to dictionary")), &QAction::triggered, this,
            GuardedSlot([this, word] { AddToCustomDictionary(word); }));
    connect(menu->addAction(QStringLiteral("Ignore all")), &QAction::triggered, this,
            GuardedSlot([this, word] { IgnoreAll(word); }));
    return menu;
  }
  return nullptr;
}

void TKvLiveSpell::BeforeChange(QWidget* Control) {
  if (OnBeforeChange) OnBeforeChange(Control);
}

void TKvLiveSpell::ReplaceWord(QWidget* Control, TSpellWordRange Range, const QString& Text) {
  if (!Control) return;
  // The OnBeforeChange handler may destroy the control, so it is tested again before the edit.
  QPointer<QWidget> control(Control);
  BeforeChange(Control);
  if (control) ReplaceInControl(control, Range, Text);
}

// Shows the correction menu in place of the control's own. Returning false lets the event go on,
// so an accepted word or a blank spot still brings up the usual menu.
bool TKvLiveSpell::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() != QEvent::ContextMenu) return QObject::eventFilter(Watched, Event);
  QWidget* control = ControlOfViewport(Watched);
  if (!control) return false;
  bool handled = false;
  GuardedCall([&] {
    auto* contextEvent = static_cast<QContextMenuEvent*>(Event);
    std::unique_ptr<QMenu> menu(CreateCorrectionMenu(control, contextEvent->pos()));
    if (!menu) return;
    // Set before the menu runs, so the event counts as handled whatever happens while it is open.
    handled = true;
    menu->exec(contextEvent->globalPos());
  });
  return handled;
}

// --- checks -----------------------------------------------------------------------------------------

TKvSpellCheckDialog* TKvLiveSpell::CheckDialog() const { return FDialog; }

// Calls may nest; only the outermost one starts a new run and forgets the cancelled state and the
// "Change All" choices of the last.
void TKvLiveSpell::StartSequence() {
  if (FRunDepth++ > 0) return;
  FCancelled = false;
  FChangeAll.clear();
}

void TKvLiveSpell::StopSequence() {
  // A stop without a start is ignored and cannot push the depth below zero.
  if (FRunDepth == 0) return;
  if (--FRunDepth > 0) return;
  EndRun();
}

void TKvLiveSpell::EndRun() {
  // Kept in a local, so the decision about the end message does not depend on what happens to the
  // member during the clean-up.
  const bool cancelled = FCancelled;
  FChangeAll.clear();
  if (FDialog) {
    // The next run creates a new dialog, and PlaceDialog puts it where the user left this one.
    FHasLastDialogPos = true;
    FLastDialogPos = FDialog->pos();
    // The retired dialog goes later: its end must not reach a check that runs by then.
    disconnect(FDialog, nullptr, this, nullptr);
    FDialog->OnAction = {};
    FDialog->hide();
    FDialog->deleteLater();
    FDialog = nullptr;
  }
  if (!cancelled) TInfoDialogMessage::Execute(nullptr, QStringLiteral("The spelling check is complete."));
}

// Does nothing outside a run. Within one, FCancelled ends the loop of RunCheck, and quitting the
// wait makes WaitForUser return caCancel. The dialog is only hidden here; EndRun retires it.
void TKvLiveSpell::Cancel() {
  if (FRunDepth == 0 && FCheckDepth == 0) return;
  FCancelled = true;
  FAction = caCancel;
  if (FWait) FWait->quit();
  if (FDialog) FDialog->hide();
}

void TKvLiveSpell::CheckControl(QWidget* Control) {
  if (!Control || (!qobject_cast<QLineEdit*>(Control) && !ControlDocument(Control)) || !IsAvailable()) return;
  // The application stays usable while a check waits, so the command can arrive again. It then
  // brings the waiting dialog forward and starts no second check.
  if (FCheckDepth > 0) {
    if (FDialog && !FCancelled) {
      FDialog->raise();
      FDialog->activateWindow();
    }
    return;
  }
  // After a cancel the remaining controls of the sequence are passed over without a question.
  if (FRunDepth > 0 && FCancelled) return;
  // A single check opens and closes its own run. Within a longer sequence the caller closes it, so
  // the end message comes once and not after each control.
  const bool alone = FRunDepth == 0;
  if (alone) StartSequence();
  ++FCheckDepth;
  try {
    RunCheck(Control);
  } catch (...) {
    // A failed check ends its run without the end message.
    --FCheckDepth;
    // In a longer sequence this also keeps the controls that follow from being checked.
    FCancelled = true;
    if (alone) StopSequence();
    throw;
  }
  --FCheckDepth;
  if (alone) StopSequence();
}

// Blocks the check but not the application: the nested loop runs until DialogAction or Cancel
// quits it. FWait points to a local object and is therefore cleared before the return. If the loop
// ends without a choice, caNone is returned, which RunCheck treats as a cancel.
TSpellCheckAction TKvLiveSpell::WaitForUser() {
  QEventLoop loop;
  FWait = &loop;
  FAction = caNone;
  loop.exec();
  FWait = nullptr;
  return FAction;
}

void TKvLiveSpell::DialogAction(TSpellCheckAction Action) {
  // An action that comes when nothing waits, such as the late end of a dialog, is dropped and does
  // not answer a later question.
  if (!FWait) return;
  FAction = Action;
  FWait->quit();
}

// Keeps the dialog near the word without covering its line. For a line from 500 to 519 and a
// dialog 300 high, the top goes to 527 and the bottom to 826. If the screen ends at 799, the
// dialog moves above the line, with its bottom at 492 and its top at 193.
void TKvLiveSpell::PlaceDialog(QWidget* Control, TSpellWordRange Range) {
  QWidget* dialog = FDialog;
  if (FHasLastDialogPos) dialog->move(FLastDialogPos);
  const QRect line = ControlLineRect(Control, Range);
  QRect frame = dialog->frameGeometry();
  if (!FHasLastDialogPos) frame.moveTopLeft(QPoint(line.left(), line.bottom() + 8));
  // A remembered position is kept as long as it leaves the line free.
  if (frame.intersects(line)) frame.moveTop(line.bottom() + 8);
  QScreen* screen = Control->screen();
  const QRect available = screen ? screen->availableGeometry() : QRect();
  if (available.isValid() && frame.bottom() > available.bottom()) {
    // No room below the line: above it.
    frame.moveBottom(line.top() - 8);
    // With too little room above as well, staying on the screen comes before keeping the line
    // free.
    if (frame.top() < available.top()) frame.moveTop(available.top());
  }
  if (available.isValid()) {
    // Right edge first, then left: a dialog wider than the screen ends up with its left edge
    // visible.
    if (frame.right() > available.right()) frame.moveRight(available.right());
    if (frame.left() < available.left()) frame.moveLeft(available.left());
  }
  dialog->move(frame.topLeft());
}

// Each round reads the text afresh and looks for the first refused word from pos on, as
// replacements and the user's edits move the words behind them. The changes are kept as a stack
// for undo.
void TKvLiveSpell::RunCheck(QWidget* Control) {
  QPointer<QWidget> control(Control);
  // A control destroyed while the check waits ends the check.
  const QMetaObject::Connection gone =
      connect(Control, &QObject::destroyed, this, [this] { DialogAction(caCancel); });
  const int startPos = ControlCursorPos(Control);
  QList<TChange> changes;
  bool begun = false;
  qsizetype pos = 0;
  while (control && !FCancelled) {
    // The next word from pos on that is not accepted, changing those of "Change All" on the way.
    const QString text = ControlText(control);
    TSpellWordRange found{-1, 0};
    for (const TSpellWordRange& range : SpellWordRanges(text)) {
      // Words before pos are settled and are not asked about again.
      if (range.Start < pos) continue;
      const QString word = text.mid(range.Start, range.Length);
      if (IsWordAccepted(word)) continue;
      found = range;
      break;
    }
    if (found.Start < 0) break;
    const QString word = text.mid(found.Start, found.Length);
    if (FChangeAll.contains(word)) {
      const QString replacement = FChangeAll.value(word);
      ReplaceWord(control, found, replacement);
      changes.append({found.Start, word, replacement});
      // Continues behind the replacement, which is not checked again: "teh" at 10 changed to "the"
      // sets pos to 13.
      pos = found.Start + replacement.size();
      continue;
    }
    // OnBeginEdit is called once per control, and only when the user is about to be asked.
    if (!begun) {
      begun = true;
      if (OnBeginEdit) OnBeginEdit(control);
      // The handler may have destroyed the control.
      if (!control) break;
    }
    if (!FDialog) {
      // The dialog belongs to the checked control's window; should it go while the check waits,
      // the check ends as by Cancel.
      FDialog = TBaseForm::Create<TKvSpellCheckDialog>(control->window());
      // Closing must not delete the dialog, since its text is still read after the wait and it
      // serves the following words.
      FDialog->setAttribute(Qt::WA_DeleteOnClose, false);
      FDialog->OnAction = [this](TSpellCheckAction Action) { DialogAction(Action); };
      connect(FDialog, &QObject::destroyed, this, [this] { DialogAction(caCancel); });
    }
    qsizetype lineStart = 0;
    const QString line = ControlLine(control, found.Start, lineStart);
    // The position is made relative to the line shown. The last argument is true once there is a
    // change that caUndo can take back.
    FDialog->ShowWord(line, {found.Start - lineStart, found.Length}, Suggestions(word), !changes.isEmpty());
    // Selecting comes before placing, because it scrolls the word into view and PlaceDialog
    // measures the line where it then stands.
    SelectInControl(control, found);
    if (!FDialog->isVisible()) {
      PlaceDialog(control, found);
      FDialog->show();
    } else {
      PlaceDialog(control, found);
    }
    FDialog->raise();
    const TSpellCheckAction action = WaitForUser();
    // The control went away during the wait. The flag ends the whole sequence, not just this
    // control.
    if (!control) {
      FCancelled = true;
      break;
    }
    const QString changeTo = FDialog ? FDialog->ChangeTo() : QString();
    switch (action) {
      case caIgnore:
        // Only this occurrence is passed; the same word further on is asked about again.
        pos = found.Start + found.Length;
        break;
      case caIgnoreAll:
        IgnoreAll(word);
        pos = found.Start + found.Length;
        break;
      case caAdd:
        AddToCustomDictionary(word);
        pos = found.Start + found.Length;
        break;
      case caChange:
      case caChangeAll:
        // The map lasts for the whole sequence, so the choice also applies in the controls that
        // follow.
        if (action == caChangeAll) FChangeAll.insert(word, changeTo);
        // Going back to the start of an unchanged word would find it again without end, so it is
        // passed like an ignored one.
        if (changeTo == word) {
          pos = found.Start + found.Length;
          break;
        }
        ReplaceWord(control, found, changeTo);
        // Only a word from the suggestion list is learned; one typed freely is not.
        if (FDialog && FDialog->SuggestionList()->findItems(changeTo, Qt::MatchExactly).size() > 0)
          LearnSuggestion(changeTo);
        changes.append({found.Start, word, changeTo});
        // The replacement is checked again.
        pos = found.Start;
        break;
      case caUndo:
        if (!changes.isEmpty()) {
          const TChange change = changes.takeLast();
          const TSpellWordRange range{change.Start, change.NewText.size()};
          // The undo needs the new text still in its place: for "the" put at 10, the characters 10
          // to 12 are compared. If they differ, the change is dropped from the stack and the text
          // stays as it is.
          if (ControlText(control).mid(range.Start, range.Length) == change.NewText) {
            ReplaceWord(control, range, change.OldText);
            // Checking resumes at the restored word, even when pos had moved far beyond it.
            pos = change.Start;
          }
        }
        break;
      case caNone:
      case caCancel:
        FCancelled = true;
        break;
    }
  }
  disconnect(gone);
  // The position counts characters from the start and is not adjusted for length changes before
  // it; SetControlCursorPos only keeps it within the text.
  if (control) SetControlCursorPos(control, startPos);
}

// --- options ----------------------------------------------------------------------------------------

bool TKvLiveSpell::ShowOptionsDialog(QWidget* Parent) {
  const QString aff = MainDictionaryFile();
  const QString dictionaryText =
      aff.isEmpty() ? QStringLiteral("Main dictionary: %1 (not found)").arg(FMainDictionary)
                    : QStringLiteral("Main dictionary: %1 (%2)").arg(FMainDictionary, aff.left(aff.size() - 4) + QStringLiteral(".dic"));
  std::unique_ptr<TKvSpellOptionsDialog> dialog(TBaseForm::Create<TKvSpellOptionsDialog>(
      FOptions, FUserOptionCaption, CustomWords(), dictionaryText, Parent ? Parent : QApplication::activeWindow()));
  if (dialog->exec() != QDialog::Accepted) return false;
  const QStringList words = dialog->CustomWords();
  // The file is rewritten and the engine rebuilt only when the list was really edited. SetOptions
  // likewise rechecks the controls only for a changed set, and saving comes last so that it stores
  // the new options.
  if (words != CustomWords()) SetCustomWords(words);
  SetOptions(dialog->Options());
  SaveConfiguration();
  return true;
}

}  // namespace kyx
