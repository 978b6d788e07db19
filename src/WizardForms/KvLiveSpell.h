// The live spell checking component: it checks the words of edit controls with an engine over
// the main dictionary, the custom dictionary and the learned suggestions; underlines misspelled
// words in the registered controls while the user types, with a correction menu on them; runs
// checks of whole controls in a check dialog, several of them bracketed into one run with one
// end message; shows the options dialog; and keeps its configuration in the registry.
//
// The controls it works on are QLineEdit (checks only), QTextEdit and QPlainTextEdit.
#pragma once

#include "Platform/Rtl/Sets.h"
#include "WizardForms/KvSpellEngines.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QEventLoop;
class QMenu;
class QWidget;

namespace kyx {

class TKvSpellCheckDialog;

// The options the user switches; the first is the user option of concatenated words.
enum TKvSpellOption : uint8_t { soAllowConcatenated };
using TKvSpellOptions = TSet<TKvSpellOption, 8>;

// "[AllowConcatenated]": the names of the options in brackets, separated by commas.
QString SpellOptionsToText(TKvSpellOptions Options);
// The options of such a text; unknown names are skipped. Default when Text is no set text.
TKvSpellOptions SpellOptionsFromText(const QString& Text, TKvSpellOptions Default);

// One word of a text: its first character (0-based) and its length in UTF-16 units.
struct TSpellWordRange {
  qsizetype Start = 0;
  qsizetype Length = 0;
  bool operator==(const TSpellWordRange&) const = default;
};
// The words of Text that are spell checked: runs of letters (with their marks), an apostrophe
// between two letters staying inside; a run that holds a digit is no word to check.
QList<TSpellWordRange> SpellWordRanges(const QString& Text);

// What the user chose in the check dialog (caCancel also when it was closed).
enum TSpellCheckAction : uint8_t { caNone, caIgnore, caIgnoreAll, caChange, caChangeAll, caAdd, caUndo, caCancel };

// A control's event: the control.
using TSpellControlEvent = std::function<void(QWidget* Control)>;
// The verdict hook: called for every checked word with the engine's verdict, which it may change.
using TSpellWordCheckEvent = std::function<void(const QString& Word, bool& Accepted)>;

class TKvLiveSpell : public QObject {
  Q_OBJECT
public:
  explicit TKvLiveSpell(QObject* AOwner = nullptr);
  ~TKvLiveSpell() override;

  // --- configuration -----------------------------------------------------------------------
  // The registry key (below HKEY_CURRENT_USER) of the stored configuration: values "Options"
  // (a set text) and "Dictionary" (the main dictionary's name). Empty: nothing is stored.
  QString ConfigurationKey() const { return FConfigurationKey; }
  void SetConfigurationKey(const QString& Value) { FConfigurationKey = Value; }
  // Reads the stored configuration (what is missing keeps its default) / writes it.
  void LoadConfiguration();
  void SaveConfiguration() const;

  TKvSpellOptions Options() const { return FOptions; }
  void SetOptions(TKvSpellOptions Value);
  TKvSpellOptions DefaultOptions() const { return FDefaultOptions; }
  void SetDefaultOptions(TKvSpellOptions Value) { FDefaultOptions = Value; }
  // The caption of the first user option in the options dialog.
  QString UserOptionCaption() const { return FUserOptionCaption; }
  void SetUserOptionCaption(const QString& Value) { FUserOptionCaption = Value; }

  // The folders searched for the main dictionary, and its name ("en_US": "en_US.aff" and
  // "en_US.dic"). A change takes effect at the next check.
  QStringList DictionaryFolders() const { return FDictionaryFolders; }
  void SetDictionaryFolders(const QStringList& Value);
  void AddDictionaryFolder(const QString& Folder);
  QString MainDictionary() const { return FMainDictionary; }
  void SetMainDictionary(const QString& Value);
  // The ".aff" file of the main dictionary found; empty when there is none.
  QString MainDictionaryFile() const;

  // The word-list files of the custom dictionary and of the learned suggestions.
  QString CustomDictionaryFile() const { return FCustomDictionaryFile; }
  void SetCustomDictionaryFile(const QString& Value);
  QString LearnedSuggestionsFile() const { return FLearnedSuggestionsFile; }
  void SetLearnedSuggestionsFile(const QString& Value);

  // --- verdicts ------------------------------------------------------------------------------
  // Whether a main dictionary is there to check with.
  bool IsAvailable() const;
  // The engine's verdict on Word (main dictionary, custom words and ignored words).
  bool EngineAccepts(const QString& Word);
  // The verdict on Word: the engine's, then the verdict hook's.
  bool IsWordAccepted(const QString& Word);
  // The engine's suggestions for Word, the learned ones first.
  QStringList Suggestions(const QString& Word);
  // Adds Word to the custom dictionary (and its file); every control is checked again.
  void AddToCustomDictionary(const QString& Word);
  // Accepts Word for the rest of the session; every control is checked again.
  void IgnoreAll(const QString& Word);
  // The words of the custom dictionary, as in its file.
  QStringList CustomWords() const;
  // Makes Words the custom dictionary (file and engine).
  void SetCustomWords(const QStringList& Words);
  // Remembers Suggestion as chosen: it comes first when suggested again (stored).
  void LearnSuggestion(const QString& Suggestion);

  // --- live checking -------------------------------------------------------------------------
  // Live checking for the control (a QTextEdit or QPlainTextEdit; others are ignored).
  void AddControl(QWidget* Control);
  void RemoveControl(QWidget* Control);
  bool HasControl(QWidget* Control) const;
  // Checks the words of every registered control again.
  void RecheckControls();
  // The correction menu for the word at Pos (viewport coordinates) of a registered control:
  // the suggestions, "Add to dictionary" and "Ignore all"; nullptr when no misspelled word is
  // there. The caller owns the menu.
  QMenu* CreateCorrectionMenu(QWidget* Control, const QPoint& Pos, QWidget* Parent = nullptr);
  // Replaces the word Range of Control with Text, telling the observers first.
  void ReplaceWord(QWidget* Control, TSpellWordRange Range, const QString& Text);

  // --- checks --------------------------------------------------------------------------------
  // Brackets checks into one run with one end message ("The spelling check is complete."),
  // which a cancel suppresses. Runs nest; the outermost stop ends the run.
  void StartSequence();
  void StopSequence();
  // Checks all of Control's text, stopping at every misspelled word in the check dialog (not
  // modal), and returns when the check of the control is over. A check alone is a run of its
  // own. While a check waits for the user, another one only brings the dialog to the front.
  void CheckControl(QWidget* Control);
  // Ends a running check as its Cancel button does.
  void Cancel();
  bool IsChecking() const { return FCheckDepth > 0; }
  // Whether a check waits in its dialog for the user's next command.
  bool IsWaitingForUser() const { return FWait != nullptr && FAction == caNone; }
  // The check dialog while it exists; nullptr otherwise.
  TKvSpellCheckDialog* CheckDialog() const;
  // Shows the options dialog (modal); True when it was closed with OK.
  bool ShowOptionsDialog(QWidget* Parent = nullptr);

  // --- events --------------------------------------------------------------------------------
  // Before the checker changes a control's text.
  TSpellControlEvent OnBeforeChange;
  // When a check first stops in a control, before the user can change anything.
  TSpellControlEvent OnBeginEdit;
  TSpellWordCheckEvent OnWordCheck;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  struct TChange {
    qsizetype Start = 0;
    QString OldText;
    QString NewText;
  };

  IKvSpellEngine& Engine();
  void ResetEngine();
  QWidget* ControlOfViewport(QObject* Watched) const;
  void EndRun();
  void RunCheck(QWidget* Control);
  TSpellCheckAction WaitForUser();
  void DialogAction(TSpellCheckAction Action);
  void PlaceDialog(QWidget* Control, TSpellWordRange Range);
  void BeforeChange(QWidget* Control);

  QString FConfigurationKey;
  TKvSpellOptions FOptions;
  TKvSpellOptions FDefaultOptions;
  QString FUserOptionCaption;
  QStringList FDictionaryFolders;
  QString FMainDictionary = QStringLiteral("en_US");
  QString FCustomDictionaryFile;
  QString FLearnedSuggestionsFile;

  mutable std::optional<QString> FMainDictionaryFile;
  TKvSpellEnginePtr FEngine;
  QStringList FLearned;
  // The words ignored in this session (a new engine hears of them again).
  QStringList FIgnored;

  // A registered control with its highlighter and the viewport its menu is watched on.
  struct TLiveControl {
    QPointer<QWidget> Control;
    QPointer<QSyntaxHighlighter> Highlighter;
    QPointer<QWidget> Viewport;
  };
  QList<TLiveControl> FControls;

  // The run: nesting depth, cancelled, the words to change all.
  int FRunDepth = 0;
  int FCheckDepth = 0;
  bool FCancelled = false;
  QHash<QString, QString> FChangeAll;
  QPointer<TKvSpellCheckDialog> FDialog;
  QEventLoop* FWait = nullptr;
  TSpellCheckAction FAction = caNone;
  QPoint FLastDialogPos;
  bool FHasLastDialogPos = false;
};

}  // namespace kyx
