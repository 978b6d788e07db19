// The find-identifier commands: from the identifier under the editor cursor (or one the user
// picks), step to its next or previous occurrence in the buffer and select it, warn once with
// a beep at either end before wrapping around, and drop a bookmark where a new search starts.
//
// The module editor makes a new searcher for every key press, so what must survive between
// presses (the last identifier, the end state, the history, the installed context and the
// options) is process-wide state of this unit, made by StartIdentifierSearcher and freed by
// StopIdentifierSearcher. Main thread only; nothing here takes a lock.
#pragma once

#include "Engine/IdentifierSearchMatches.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Graphics.h"
#include "World/DataTyp.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace kyx {

class TEditorInterface;
class TEnumInfo;
class TIdentifierSearcher;
class TRegistry;

enum TIdentifierSearcherState : uint8_t {
  issSearching,  // normal
  issFirst,      // a backward search reached the first match and warned once
  issLast        // a forward search reached the last match and warned once
};

// The corner of the context window that stays in place when it changes size.
enum TWindowAnchorPos : uint8_t { wapTopLeft, wapTopRight, wapBottomLeft, wapBottomRight };
// Which feedback window shows the outcome of a step.
enum TSearchFeedbackStyle : uint8_t { sfsContext, sfsHint, sfsNone };

const TEnumInfo& WindowAnchorPosInfo();
const TEnumInfo& SearchFeedbackStyleInfo();

// The registry area of the options below the product root.
inline constexpr QStringView IdentifierSearchRegistryArea = u"\\IdentifierSearch";

// The options of the identifier search and its feedback windows. The setters keep the
// numbers in range; colours are Windows values ($00BBGGRR).
class TIdentifierSearchOptions : public QObject, public TPersistent {
  Q_OBJECT
  Q_CLASSINFO("Unit", "IdentifierSearcher")
  Q_PROPERTY(int AutoHideTime READ AutoHideTime WRITE SetAutoHideTime)
  Q_PROPERTY(bool AutoPositionWindow READ AutoPositionWindow WRITE SetAutoPositionWindow)
  Q_PROPERTY(bool CaseSensitive READ CaseSensitive WRITE SetCaseSensitive)
  Q_PROPERTY(int ContextSize READ ContextSize WRITE SetContextSize)
  Q_PROPERTY(kyx::TWindowAnchorPos FeedbackAnchor READ FeedbackAnchor WRITE SetFeedbackAnchor)
  Q_PROPERTY(int FeedbackOpacity READ FeedbackOpacity WRITE SetFeedbackOpacity)
  Q_PROPERTY(kyx::TSearchFeedbackStyle FeedbackStyle READ FeedbackStyle WRITE SetFeedbackStyle)
  Q_PROPERTY(int HintEOFColor READ HintEOFColor WRITE SetHintEOFColor)
  Q_PROPERTY(int InitialBookmark READ InitialBookmark WRITE SetInitialBookmark)
  Q_PROPERTY(bool PlainText READ PlainText WRITE SetPlainText)
  Q_PROPERTY(bool SpeakerBeep READ SpeakerBeep WRITE SetSpeakerBeep)
  Q_PROPERTY(int WindowEOFColor READ WindowEOFColor WRITE SetWindowEOFColor)

public:
  static constexpr int MinAutoHideTime = 500;
  static constexpr int MaxAutoHideTime = 100000;
  static constexpr int MaxContextSize = 5;
  static constexpr int MaxFeedbackOpacity = 255;
  // RGB 255, 160, 0 and RGB 204, 0, 0.
  static constexpr TColor DefaultHintEOFColor = ColorOf(0x0000A0FF);
  static constexpr TColor DefaultWindowEOFColor = ColorOf(0x000000CC);

  TIdentifierSearchOptions();
  ~TIdentifierSearchOptions() override;
  const char* ClassName() const override { return "TIdentifierSearchOptions"; }

  // Delay in ms before the feedback windows hide; kept within 500..100000.
  int AutoHideTime() const { return FAutoHideTime; }
  void SetAutoHideTime(int Value);
  bool AutoPositionWindow() const { return FAutoPositionWindow; }
  void SetAutoPositionWindow(bool Value) { FAutoPositionWindow = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  // Matches listed before and after the current one; kept within 0..5.
  int ContextSize() const { return FContextSize; }
  void SetContextSize(int Value);
  TWindowAnchorPos FeedbackAnchor() const { return FFeedbackAnchor; }
  void SetFeedbackAnchor(TWindowAnchorPos Value) { FFeedbackAnchor = Value; }
  // 0 transparent to 255 opaque; kept within that range.
  int FeedbackOpacity() const { return FFeedbackOpacity; }
  void SetFeedbackOpacity(int Value);
  TSearchFeedbackStyle FeedbackStyle() const { return FFeedbackStyle; }
  void SetFeedbackStyle(TSearchFeedbackStyle Value) { FFeedbackStyle = Value; }
  TColor HintEOFColor() const { return FHintEOFColor; }
  void SetHintEOFColor(TColor Value) { FHintEOFColor = Value; }
  // The bookmark dropped where a new search starts; negative: none.
  int InitialBookmark() const { return FInitialBookmark; }
  void SetInitialBookmark(int Value) { FInitialBookmark = Value; }
  // Every word of the text (comments and strings included); off: the language's identifier
  // and number tokens only.
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  // A 440 Hz tone of 140 ms instead of the system's default beep.
  bool SpeakerBeep() const { return FSpeakerBeep; }
  void SetSpeakerBeep(bool Value) { FSpeakerBeep = Value; }
  TColor WindowEOFColor() const { return FWindowEOFColor; }
  void SetWindowEOFColor(TColor Value) { FWindowEOFColor = Value; }

  // One string value per published property in R's open key.
  void LoadFromRegistry(TRegistry& R);
  void SaveToRegistry(TRegistry& R);

private:
  int FAutoHideTime = 5000;
  bool FAutoPositionWindow = true;
  bool FCaseSensitive = false;
  int FContextSize = 2;
  TWindowAnchorPos FFeedbackAnchor = wapTopLeft;
  int FFeedbackOpacity = 225;
  TSearchFeedbackStyle FFeedbackStyle = sfsContext;
  TColor FHintEOFColor = DefaultHintEOFColor;
  int FInitialBookmark = 7;
  bool FPlainText = true;
  bool FSpeakerBeep = false;
  TColor FWindowEOFColor = DefaultWindowEOFColor;
};

// Loads the options from ProductRoot followed by "\IdentifierSearch" (opened read-only;
// nothing happens when the key does not exist) / saves them there (the key is created).
void LoadIdentifierSearchOptions(TIdentifierSearchOptions& Options, TRegistry& R, const QString& ProductRoot);
void SaveIdentifierSearchOptions(TIdentifierSearchOptions& Options, TRegistry& R, const QString& ProductRoot);

// --- the host's side ----------------------------------------------------------------------

class IIdentifierSearchContext {
public:
  virtual ~IIdentifierSearchContext() = default;
  // Lets the user pick an identifier from History and a direction; False when none was
  // picked.
  virtual bool GetCustomSearchIdent(const QStringList& History, QString& Ident, bool& Forward) = 0;
  // Shows the outcome of a search step.
  virtual void ShowIdentifierSearchStatus(TIdentifierSearcher& Searcher) = 0;
  // Moves the editor to a match and selects Length characters from Column on; an empty
  // FileName means the current editor.
  virtual void ShowSearchMatch(const QString& FileName, int Line, int Column, int Length) = 0;
};

// Picks nothing (Ident cleared, False) and shows nothing.
class TNullIdentifierSearchContext : public IIdentifierSearchContext {
public:
  bool GetCustomSearchIdent(const QStringList& History, QString& Ident, bool& Forward) override;
  void ShowIdentifierSearchStatus(TIdentifierSearcher& Searcher) override;
  void ShowSearchMatch(const QString& FileName, int Line, int Column, int Length) override;
};

// The installed context; a null context is installed on first use when none is.
std::shared_ptr<IIdentifierSearchContext> IdentifierSearchContext();
// Installs Context; nullptr removes the installed one.
void SetIdentifierSearchContext(std::shared_ptr<IIdentifierSearchContext> Context);

// --- the process-wide state ---------------------------------------------------------------

// Creates the options (defaults), an empty history, an empty last identifier and the state
// issSearching. Calling it again while started does nothing.
void StartIdentifierSearcher();
// Frees the options, the history, the installed context and the last identifier.
void StopIdentifierSearcher();
// For tests: stops and starts again.
void ResetIdentifierSearcher();
bool IdentifierSearcherStarted();

// The options; raises EAssertionFailed when the unit is not started.
TIdentifierSearchOptions& IdentifierSearchOptions();
QString LastSearchedIdent();
TIdentifierSearcherState IdentifierSearcherState();
// Most recent first, at most SearchHistoryCapacity entries.
QStringList IdentifierSearchHistory();
inline constexpr int SearchHistoryCapacity = 30;

// --- the searcher -------------------------------------------------------------------------

// The matches of the identifier in the editor's whole text.
class TIdentifierSearcherMatches : public TIdentifierSearchMatches {
public:
  explicit TIdentifierSearcherMatches(TEditorInterface* Editor) : FEditor(Editor) {}

protected:
  QString LoadFileSource() override;

private:
  TEditorInterface* FEditor;  // not owned
};

class TIdentifierSearcher : public TObject {
public:
  // The editor is not owned. Needs the unit started.
  TIdentifierSearcher(TEditorInterface* EditorInterface, TSourceLanguageKind Language);
  ~TIdentifierSearcher() override;

  // One press of the find-identifier key. Raises EKvToolsException when there is nothing to
  // search or the identifier under the cursor is not found on its line; the cursor, the
  // selection and CurrentMatch are then unchanged.
  void FindIdentifier(bool Forward, bool CustomSearch);
  void CustomFindIdentifier() { FindIdentifier(true, true); }

  void ClearMatches();
  // Searches Ident in the editor's text with the options' case sensitivity, as plain text or
  // with the searcher's language as the option PlainText says.
  void LoadMatches(const QString& Ident);
  // Offers the history and the text's identifiers to the installed context.
  bool GetCustomSearchIdentifier(QString& Ident, bool& Forward);
  // The warning at either end: a tone or the system's default beep.
  void NoFurtherMatchesFound();
  // The identifier at or directly behind the one-based CurPos of Line; CurPos becomes its
  // one-based start.
  static bool ExtractIdentAtPos(const QString& Line, int& CurPos, QString& Ident);

  // Index of the selected match, -1 for none.
  int32_t CurrentMatch() const { return FCurrentMatch; }
  TIdentifierSearcherState CurrentState() const { return IdentifierSearcherState(); }
  TEditorInterface* EditorInterface() const { return FEditorInterface; }
  TSourceLanguageKind Language() const { return FLanguage; }
  TIdentifierSearchMatches& Matches() { return *FMatches; }

private:
  int32_t FCurrentMatch = -1;
  TEditorInterface* FEditorInterface;  // not owned
  TSourceLanguageKind FLanguage;
  std::unique_ptr<TIdentifierSearchMatches> FMatches;
};

}  // namespace kyx
