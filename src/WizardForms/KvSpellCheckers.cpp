/*
 * Configures one live spell checking component, relays its change events to registered observers
 * and gives a second verdict on words the engine rejects. Creation takes two steps: the
 * constructor makes the checker current, then Init builds the component, whose callbacks capture
 * the checker. The static operations reach the component through the current instance, while
 * checks and sequences run on the checker they are called on. A rejected word comes back through
 * the verdict hook, which splits it at capitals and asks the engine about the parts.
 */
#include "WizardForms/KvSpellCheckers.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/DebugLog.h"
#include "World/KvPaths.h"

#include <QDir>
#include <QLineEdit>
#include <QTextEdit>

namespace kyx {

// --- TSpellCheckerObserver ----------------------------------------------------------------------

TSpellCheckerObserver::TSpellCheckerObserver(QObject* AOwner) : QObject(AOwner) {
  // Registration happens only here, so an observer made while no checker exists stays unregistered
  // even if one is created later.
  if (TKvCustomSpellChecker* checker = TKvCustomSpellChecker::Instance()) {
    checker->Register(this);
    FSpellChecker = checker;
  }
}

TSpellCheckerObserver::~TSpellCheckerObserver() {
  // The checker it registered with, even when another one has become the current instance.
  if (FSpellChecker) FSpellChecker->Unregister(this);
}

void TSpellCheckerObserver::BeforeChange(QWidget* Control) {
  if (OnBeforeChange) OnBeforeChange(Control);
}

void TSpellCheckerObserver::BeginEdit(QWidget* Control) {
  if (OnBeginEdit) OnBeginEdit(Control);
}

// --- TKvCustomSpellChecker ----------------------------------------------------------------------

TKvCustomSpellChecker* TKvCustomSpellChecker::FInstance = nullptr;

TKvCustomSpellChecker::TKvCustomSpellChecker() { FInstance = this; }

TKvCustomSpellChecker::~TKvCustomSpellChecker() {
  // Destroying an older checker must not clear the pointer to a newer one.
  if (FInstance == this) FInstance = nullptr;
  FSpellChecker.reset();
}

void TKvCustomSpellChecker::Init() { CreateSpellChecker(); }

void TKvCustomSpellChecker::CreateSpellChecker() {
  FSpellChecker = std::make_unique<TKvLiveSpell>();
  TKvLiveSpell& spell = *FSpellChecker;
  spell.SetUserOptionCaption(SAllowConcatenatedCaption.toString());
  spell.SetDefaultOptions({soAllowConcatenated});
  spell.SetOptions({soAllowConcatenated});
  spell.SetDictionaryFolders(SpellDictionaryFolders());
  spell.SetMainDictionary(QStringLiteral("en_US"));
  const QDir data(KvProductAppDataPath());
  spell.SetCustomDictionaryFile(data.filePath(SCustomDictionaryFileName.toString()));
  spell.SetLearnedSuggestionsFile(data.filePath(SLearnedSuggestionsFileName.toString()));
  spell.OnBeforeChange = [this](QWidget* Control) {
    // A copy: an observer may unregister itself or others while it is told.
    const QList<TSpellCheckerObserver*> observers = FObservers;
    // The lookup in the live list skips an observer that an earlier callback unregistered, which
    // may already be destroyed. One registered during the loop is first told at the next change.
    for (TSpellCheckerObserver* observer : observers)
      if (FObservers.contains(observer)) observer->BeforeChange(Control);
  };
  spell.OnBeginEdit = [this](QWidget* Control) {
    const QList<TSpellCheckerObserver*> observers = FObservers;
    for (TSpellCheckerObserver* observer : observers)
      if (FObservers.contains(observer)) observer->BeginEdit(Control);
  };
  spell.OnWordCheck = [this](const QString& Word, bool& Accepted) { SpellCheckerWordCheck(Word, Accepted); };
}

void TKvCustomSpellChecker::AddSpellCheckerControl(QWidget* Control) {
  if (FInstance && Control) FInstance->SpellChecker()->AddControl(Control);
}

void TKvCustomSpellChecker::RemoveSpellCheckerControl(QWidget* Control) {
  if (FInstance && Control) FInstance->SpellChecker()->RemoveControl(Control);
}

void TKvCustomSpellChecker::StopSpellCheck() {
  if (FInstance) FInstance->SpellChecker()->Cancel();
}

void TKvCustomSpellChecker::ShowSpellingOptions() {
  if (!FInstance) return;
  if (!FInstance->IsSpellingAvailable()) FInstance->SpellingUnavailableError();
  FInstance->SpellChecker()->ShowOptionsDialog();
}

void TKvCustomSpellChecker::CheckRichEdit(QTextEdit* RichEdit) { CheckWinControl(RichEdit); }

void TKvCustomSpellChecker::CheckWinControl(QWidget* Control) {
  // Cancel has to come before the error call, which leaves by an exception and so also keeps
  // CheckControl from running.
  if (!IsSpellingAvailable()) {
    // The run this check belongs to ends without its end message.
    FSpellChecker->Cancel();
    SpellingUnavailableError();
  }
  FSpellChecker->CheckControl(Control);
}

void TKvCustomSpellChecker::StartSequenceCheck() { FSpellChecker->StartSequence(); }

void TKvCustomSpellChecker::StopSequenceCheck() { FSpellChecker->StopSequence(); }

void TKvCustomSpellChecker::Register(TSpellCheckerObserver* Observer) {
  if (Observer && !FObservers.contains(Observer)) FObservers.append(Observer);
}

void TKvCustomSpellChecker::Unregister(TSpellCheckerObserver* Observer) { FObservers.removeAll(Observer); }

bool TKvCustomSpellChecker::IsSpellingAvailable() { return true; }

void TKvCustomSpellChecker::SpellingUnavailableError() {
  const TKvLiveSpell& spell = *FSpellChecker;
  OutputDebugStr(QStringLiteral("Spelling is not available: no dictionary %1 (.aff and .dic) in %2")
                     .arg(spell.MainDictionary(), spell.DictionaryFolders().join(QStringLiteral(", "))),
                 0);
  Abort();
}

// Asks EngineAccepts and not IsWordAccepted, which would call this hook again. For "getValue" the
// capital at index 3 has "get" checked and moves split to 3; the last test then checks "Value".
// "Value" alone has its only capital at 0, so splitAfterFirst stays false and the rejection
// stands. In a run of capitals each letter is a part of its own: "XMLFile" needs "X", "M", "L" and
// "File".
void TKvCustomSpellChecker::SpellCheckerWordCheck(const QString& Word, bool& Accepted) {
  if (Accepted || !FSpellChecker->Options().Contains(soAllowConcatenated)) return;
  TKvLiveSpell& spell = *FSpellChecker;
  qsizetype split = 0;
  bool splitAfterFirst = false;
  const qsizetype n = Word.size();
  for (qsizetype i = 0; i < n;) {
    char32_t c = Word[i].unicode();
    int width = 1;
    // A surrogate pair is read as one character, so a capital outside the 16-bit range also splits
    // and no part begins in mid-pair.
    if (Word[i].isHighSurrogate() && i + 1 < n && Word[i + 1].isLowSurrogate()) {
      c = QChar::surrogateToUcs4(Word[i], Word[i + 1]);
      width = 2;
    }
    if (QChar::isUpper(c)) {
      // A capital at index 0 closes no part, so no empty string is checked; the first rejected
      // part ends the search with Accepted still false.
      if (i > split && !spell.EngineAccepts(Word.mid(split, i - split))) return;
      if (i > 0) splitAfterFirst = true;
      split = i;
    }
    i += width;
  }
  if (splitAfterFirst && spell.EngineAccepts(Word.mid(split))) Accepted = true;
}

}  // namespace kyx
