// The spell checker of documentation text: one live spell checking component, configured,
// its change events forwarded to observers, and the rule that accepts concatenated words
// written in CamelCase ("getValue", "WordsLikeThis") when their parts are words.
//
// The most recently created checker is the current instance; the class operations act on it
// and do nothing without one. Build checkers through Create<T>() (the component is configured
// by the virtual CreateSpellChecker, which cannot run in the constructor).
#pragma once

#include "WizardForms/KvLiveSpell.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QLineEdit;
class QTextEdit;
class QWidget;

namespace kyx {

class TKvCustomSpellChecker;

// The caption of the first user option.
inline constexpr QStringView SAllowConcatenatedCaption = u"Allow concatenated WordsLikeThis";
// The word-list files in the per-user data folder.
inline constexpr QStringView SCustomDictionaryFileName = u"custom_sp.adu";
inline constexpr QStringView SLearnedSuggestionsFileName = u"learning_sp.adl";

// Watches the changes the spell checker makes: made with an owner, it registers with the
// current spell checker (when there is one) and unregisters when destroyed.
class TSpellCheckerObserver : public QObject {
  Q_OBJECT
public:
  explicit TSpellCheckerObserver(QObject* AOwner = nullptr);
  ~TSpellCheckerObserver() override;

  // Before the checker changes the control's text / when a check begins editing in it.
  TSpellControlEvent OnBeforeChange;
  TSpellControlEvent OnBeginEdit;

  void BeforeChange(QWidget* Control);
  void BeginEdit(QWidget* Control);

  // The checker it registered with; nullptr when none (or when that one is gone).
  TKvCustomSpellChecker* SpellChecker() const { return FSpellChecker; }

private:
  QPointer<TKvCustomSpellChecker> FSpellChecker;
};

class TKvCustomSpellChecker : public QObject {
  Q_OBJECT
public:
  // A checker of class T, its component made and configured (CreateSpellChecker).
  template <typename T>
  static std::unique_ptr<T> Create() {
    std::unique_ptr<T> checker(new T());
    static_cast<TKvCustomSpellChecker*>(checker.get())->Init();
    return checker;
  }

  ~TKvCustomSpellChecker() override;

  // The current instance: the most recently created checker; nullptr when none is alive.
  static TKvCustomSpellChecker* Instance() { return FInstance; }

  // --- class operations on the instance (nothing without one) -----------------------------
  // Live checking for the control (a QTextEdit or QPlainTextEdit) / no more.
  static void AddSpellCheckerControl(QWidget* Control);
  static void RemoveSpellCheckerControl(QWidget* Control);
  // Stops a running check, as its Cancel button does.
  static void StopSpellCheck();
  // The options dialog.
  static void ShowSpellingOptions();

  // --- instance operations -----------------------------------------------------------------
  // Checks all of the control's text (the memo / an edit control). Without spelling, the
  // silent abort (SpellingUnavailableError).
  void CheckRichEdit(QTextEdit* RichEdit);
  void CheckWinControl(QWidget* Control);
  // Bracket several checks into one run with one end message.
  void StartSequenceCheck();
  void StopSequenceCheck();
  // Observers, in registration order; one is added once.
  void Register(TSpellCheckerObserver* Observer);
  void Unregister(TSpellCheckerObserver* Observer);
  const QList<TSpellCheckerObserver*>& Observers() const { return FObservers; }

  // Whether spelling can be checked: True here.
  virtual bool IsSpellingAvailable();
  // Writes one line to the debug log and raises the silent abort.
  [[noreturn]] virtual void SpellingUnavailableError();

  // The concatenated-words rule, the verdict hook of the component: only when the options
  // hold soAllowConcatenated and Accepted is False, Word is accepted when it splits at its
  // upper-case letters into parts that are all words, with at least one split after its
  // first character.
  void SpellCheckerWordCheck(const QString& Word, bool& Accepted);

  // The wrapped component (owned).
  TKvLiveSpell* SpellChecker() const { return FSpellChecker.get(); }

protected:
  TKvCustomSpellChecker();
  // Makes and configures the component.
  virtual void CreateSpellChecker();

private:
  void Init();

  QList<TSpellCheckerObserver*> FObservers;
  std::unique_ptr<TKvLiveSpell> FSpellChecker;

  static TKvCustomSpellChecker* FInstance;
};

}  // namespace kyx
