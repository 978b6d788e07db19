/*
 * Finds the next or previous occurrence of an identifier in the editor and selects it. The
 * searcher takes the identifier from the cursor, from the context's prompt or from the last
 * search, collects its matches from the editor's text, and steps to a neighbouring one. The last
 * identifier, the end-reached state, the history and the options are process-wide, so they outlive
 * a single searcher object. StartIdentifierSearcher must run before a searcher is built or the
 * state is read; the context is kept separately and has a do-nothing default.
 */
#include "Editing/IdentifierSearcher.h"

#include "Editing/EditorInterfaces.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Rtl/TypInfo.h"
#include "Platform/Vcl/Forms.h"
#include "Platform/Windows/Registry.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>

namespace kyx {

namespace {

constexpr unsigned WarningToneFrequency = 440;  // Hz
constexpr unsigned WarningToneDuration = 140;   // ms
constexpr unsigned DefaultBeepType = 0;

void RegisterIdentifierSearchTypes() {
  static std::once_flag once;
  // Runs on the first options object only; later constructions skip the registration.
  std::call_once(once, [] {
    RegisterEnumType<TWindowAnchorPos>(&WindowAnchorPosInfo());
    RegisterEnumType<TSearchFeedbackStyle>(&SearchFeedbackStyleInfo());
  });
}

// What survives between two presses of the find-identifier keys.
struct TSearcherUnitState {
  QString LastSearchedIdent;
  TIdentifierSearcherState State = issSearching;
  QStringList History;
  std::unique_ptr<TIdentifierSearchOptions> Options = std::make_unique<TIdentifierSearchOptions>();
};

// Empty until started, which is how the started and stopped conditions are told apart.
std::optional<TSearcherUnitState>& UnitState() {
  static std::optional<TSearcherUnitState> state;
  return state;
}

TSearcherUnitState& StartedState() {
  KYX_ASSERT(UnitState().has_value(), "The identifier searcher is not started");
  return *UnitState();
}

std::shared_ptr<IIdentifierSearchContext>& InstalledContext() {
  static std::shared_ptr<IIdentifierSearchContext> context;
  return context;
}

// Puts Ident at the top of the history; entries equal to it ignoring case go.
void AddToHistory(QStringList& History, const QString& Ident) {
  // With a history of Foo, Bar, adding "foo" gives foo, Bar: the newest spelling replaces the old
  // one. The loop below then drops the oldest entries beyond the capacity.
  History.removeIf([&](const QString& S) { return SameText(S, Ident); });
  History.prepend(Ident);
  while (History.size() > SearchHistoryCapacity) History.removeLast();
}

}  // namespace

// === enumerations =============================================================================

const TEnumInfo& WindowAnchorPosInfo() {
  // Static because its address is handed to RegisterEnumType and has to stay valid afterwards.
  static const TEnumInfo info(QStringLiteral("TWindowAnchorPos"),
                              {QStringLiteral("wapTopLeft"), QStringLiteral("wapTopRight"),
                               QStringLiteral("wapBottomLeft"), QStringLiteral("wapBottomRight")});
  return info;
}

const TEnumInfo& SearchFeedbackStyleInfo() {
  static const TEnumInfo info(QStringLiteral("TSearchFeedbackStyle"),
                              {QStringLiteral("sfsContext"), QStringLiteral("sfsHint"), QStringLiteral("sfsNone")});
  return info;
}

// === TIdentifierSearchOptions =================================================================

TIdentifierSearchOptions::TIdentifierSearchOptions() { RegisterIdentifierSearchTypes(); }

TIdentifierSearchOptions::~TIdentifierSearchOptions() = default;

void TIdentifierSearchOptions::SetAutoHideTime(int Value) {
  // Out-of-range values are moved to the nearest bound, not refused.
  FAutoHideTime = std::clamp(Value, MinAutoHideTime, MaxAutoHideTime);
}

void TIdentifierSearchOptions::SetContextSize(int Value) { FContextSize = std::clamp(Value, 0, MaxContextSize); }

void TIdentifierSearchOptions::SetFeedbackOpacity(int Value) {
  FFeedbackOpacity = std::clamp(Value, 0, MaxFeedbackOpacity);
}

void TIdentifierSearchOptions::LoadFromRegistry(TRegistry& R) { LoadInstanceFromRegistry(this, R); }

void TIdentifierSearchOptions::SaveToRegistry(TRegistry& R) { SaveInstanceToRegistry(this, R); }

void LoadIdentifierSearchOptions(TIdentifierSearchOptions& Options, TRegistry& R, const QString& ProductRoot) {
  // A key that cannot be opened leaves the options as they were.
  if (!R.OpenKeyReadOnly(ProductRoot + IdentifierSearchRegistryArea.toString())) return;
  Options.LoadFromRegistry(R);
  R.CloseKey();
}

void SaveIdentifierSearchOptions(TIdentifierSearchOptions& Options, TRegistry& R, const QString& ProductRoot) {
  const QString key = ProductRoot + IdentifierSearchRegistryArea.toString();
  // Unlike loading, a failure here raises, so that settings are not lost silently.
  if (!R.OpenKey(key, true)) throw ERegistryException(QStringLiteral("Failed to create key ") + key);
  Options.SaveToRegistry(R);
  R.CloseKey();
}

// === the context ==============================================================================

bool TNullIdentifierSearchContext::GetCustomSearchIdent(const QStringList&, QString& Ident, bool&) {
  Ident.clear();
  return false;
}

void TNullIdentifierSearchContext::ShowIdentifierSearchStatus(TIdentifierSearcher&) {}

void TNullIdentifierSearchContext::ShowSearchMatch(const QString&, int, int, int) {}

std::shared_ptr<IIdentifierSearchContext> IdentifierSearchContext() {
  std::shared_ptr<IIdentifierSearchContext>& context = InstalledContext();
  // Also covers a context set to nullptr: the next request installs the do-nothing one, so callers
  // can use the result unchecked.
  if (!context) context = std::make_shared<TNullIdentifierSearchContext>();
  return context;
}

void SetIdentifierSearchContext(std::shared_ptr<IIdentifierSearchContext> Context) {
  InstalledContext() = std::move(Context);
}

// === the process-wide state ===================================================================

void StartIdentifierSearcher() {
  // A second start changes nothing, so history and options are kept.
  if (!UnitState()) UnitState().emplace();
}

void StopIdentifierSearcher() {
  // Ends the life of the options too: a reference obtained from IdentifierSearchOptions must not
  // be used after a stop or a reset. The context goes as well, so a reset returns to the default
  // one.
  UnitState().reset();
  InstalledContext().reset();
}

void ResetIdentifierSearcher() {
  StopIdentifierSearcher();
  StartIdentifierSearcher();
}

bool IdentifierSearcherStarted() { return UnitState().has_value(); }

TIdentifierSearchOptions& IdentifierSearchOptions() { return *StartedState().Options; }

QString LastSearchedIdent() { return StartedState().LastSearchedIdent; }

TIdentifierSearcherState IdentifierSearcherState() { return StartedState().State; }

QStringList IdentifierSearchHistory() { return StartedState().History; }

// === TIdentifierSearcherMatches ===============================================================

QString TIdentifierSearcherMatches::LoadFileSource() { return FEditor->GetCode(); }

// === TIdentifierSearcher ======================================================================

TIdentifierSearcher::TIdentifierSearcher(TEditorInterface* EditorInterface, TSourceLanguageKind Language)
    : FEditorInterface(EditorInterface),
      FLanguage(Language),
      FMatches(std::make_unique<TIdentifierSearcherMatches>(EditorInterface)) {
  FMatches->SetLanguage(lanUndefined);
  FMatches->SetMatchMode(iimExact);
  FMatches->SetCaseSensitive(IdentifierSearchOptions().CaseSensitive());
  // Occurrences on one line must stay separate entries, because FindIdentifier steps between them
  // by column.
  FMatches->SetCombineMatchesOnSameLine(false);
}

TIdentifierSearcher::~TIdentifierSearcher() = default;

void TIdentifierSearcher::ClearMatches() { FMatches->Clear(); }

// Rebuilds the match list. The options are read again on each call, so a change made since
// construction takes effect; all settings must be in place before CheckInitialized.
void TIdentifierSearcher::LoadMatches(const QString& Ident) {
  const TIdentifierSearchOptions& options = IdentifierSearchOptions();
  ClearMatches();
  FMatches->SetSearchText(Ident);
  FMatches->SetCaseSensitive(options.CaseSensitive());
  // Plain text mode passes lanUndefined in place of the editor's language.
  FMatches->SetLanguage(options.PlainText() ? lanUndefined : FLanguage);
  FMatches->CheckInitialized();
}

// Offers the history first, newest on top, followed by the sorted identifiers and numbers of the
// text that the history does not hold. Returns what the context answers; Ident and Forward are
// filled in by it.
bool TIdentifierSearcher::GetCustomSearchIdentifier(QString& Ident, bool& Forward) {
  TStringList idents;
  idents.SetCaseSensitive(IdentifierSearchOptions().CaseSensitive());
  idents.SetDuplicates(TDuplicates::dupIgnore);
  // dupIgnore works only on a sorted list; unsorted, repeated identifiers would all be added.
  idents.SetSorted(true);
  const std::unique_ptr<TKvBaseTokenizer> tokenizer =
      CreateIdentifierSearchTokenizer(FLanguage, FEditorInterface->GetCode());
  for (TTokenKind kind = tokenizer->ReadToken(); kind != tkNone; kind = tokenizer->ReadToken())
    if (kind == tkIdent || kind == tkNumber) idents.Add(tokenizer->Token());

  const QStringList history = IdentifierSearchHistory();
  for (const QString& entry : history) {
    // The lookup follows the case option: when case is ignored, "Foo" in the history also removes
    // "foo" from the text's identifiers.
    const int at = idents.IndexOf(entry);
    if (at >= 0) idents.Delete(at);
  }
  QStringList offered = history;
  for (int i = 0; i < idents.Count(); ++i) offered << idents.Get(i);
  return IdentifierSearchContext()->GetCustomSearchIdent(offered, Ident, Forward);
}

void TIdentifierSearcher::NoFurtherMatchesFound() {
  if (IdentifierSearchOptions().SpeakerBeep())
    ToneBeep(WarningToneFrequency, WarningToneDuration);
  else
    MessageBeep(DefaultBeepType);
}

// CurPos is 1-based and, on success, becomes the start of the identifier. In "a := Foo;" with
// CurPos 9, the semicolon is no identifier character, so the scan steps left onto the last "o" and
// returns "Foo" with CurPos 6. CurPos may also have been clamped when the result is False.
bool TIdentifierSearcher::ExtractIdentAtPos(const QString& Line, int& CurPos, QString& Ident) {
  const int len = static_cast<int>(Line.size());
  if (len == 0) return false;
  if (CurPos < 1) CurPos = 1;
  if (CurPos > len) {
    CurPos = len;
    // Past the end, only an identifier that closes the line counts: "end;" with CurPos 5 fails,
    // although CurPos 4 would still find "end".
    if (!IsLetterOrDigitCharacter(Line[len - 1])) return false;
  }
  // Zero-based: the character under the cursor, then at most one step left onto the
  // identifier's last character.
  int pos = CurPos - 1;
  if (!IsLetterOrDigitCharacter(Line[pos])) {
    if (pos == 0 || !IsLetterOrDigitCharacter(Line[pos - 1])) return false;
    --pos;
  }
  int first = pos;
  while (first > 0 && IsLetterOrDigitCharacter(Line[first - 1])) --first;
  int last = pos;
  while (last + 1 < len && IsLetterOrDigitCharacter(Line[last + 1])) ++last;
  Ident = Line.mid(first, last - first + 1);
  CurPos = first + 1;
  return !Ident.isEmpty();
}

// Works in three stages: choose the identifier, load its matches, then pick the match to go to.
// Without a cursor it returns before touching the state or the context.
void TIdentifierSearcher::FindIdentifier(bool Forward, bool CustomSearch) {
  int line = 0;
  int column = 0;
  if (!FEditorInterface->GetCursorPos(line, column)) return;
  // This reference is used until the end of the method, so the context must not stop or reset the
  // searcher while it is being called.
  TSearcherUnitState& state = StartedState();
  const TIdentifierSearchOptions& options = *state.Options;

  QString ident;
  // True means the search looks for the nearest match from the cursor position; False means it
  // steps from the match under the cursor to its neighbour.
  bool fromCursor = false;
  bool chosen = false;
  // A cursor at the very start of the text prompts as well. When nothing is picked, the identifier
  // at the cursor is tried next.
  if (CustomSearch || (line == 0 && column == 0)) {
    bool forward = Forward;
    // An empty pick counts as none.
    if (GetCustomSearchIdentifier(ident, forward) && !ident.isEmpty()) {
      chosen = true;
      // The prompt may reverse the direction that was asked for.
      Forward = forward;
      state.LastSearchedIdent = ident;
      state.State = issSearching;
      fromCursor = true;
    }
  }
  if (!chosen) {
    // GetCodeLines ends the line with CR LF; trimming removes that along with trailing blanks, so
    // the size is the end of the visible text.
    const QString lineText = TrimRight(FEditorInterface->GetCodeLines(line, line));
    if (FEditorInterface->IsCursorBeyondEOL()) column = static_cast<int>(lineText.size());
    int curPos = column + 1;
    QString found;
    if (ExtractIdentAtPos(lineText, curPos, found)) {
      // Moved to the identifier's start, so that the comparison with the match columns below finds
      // the occurrence under the cursor.
      column = curPos - 1;
      // For the same identifier the state is kept, which lets a repeated press after issLast or
      // issFirst wrap around. Another identifier starts afresh and marks the place it was started
      // from; a negative InitialBookmark turns the mark off.
      const bool sameIdent =
          found == state.LastSearchedIdent || (!options.CaseSensitive() && SameText(found, state.LastSearchedIdent));
      if (!sameIdent) {
        state.State = issSearching;
        if (options.InitialBookmark() >= 0) FEditorInterface->DropBookmark(line, column, options.InitialBookmark());
      }
      state.LastSearchedIdent = found;
      ident = found;
    } else {
      // With no identifier at the cursor, the last one searched for is used again, and the search
      // runs from the cursor position.
      if (state.LastSearchedIdent.isEmpty())
        throw EKvToolsException(QStringLiteral("No identifier found at cursor position."));
      ident = state.LastSearchedIdent;
      state.State = issSearching;
      fromCursor = true;
    }
  }

  AddToHistory(state.History, ident);
  LoadMatches(ident);
  const int count = FMatches->Count();

  int index = -1;
  if (!fromCursor) {
    bool lineHasMatch = false;
    for (int i = 0; i < count; ++i) {
      const TIdentifierSearchMatch* match = FMatches->Items(i);
      if (match->LineNumber() != line) continue;
      lineHasMatch = true;
      // Matches are taken to be in text order, so the first one at or after the identifier's start
      // is the one to step from.
      if (match->Column() >= column) {
        index = i;
        break;
      }
    }
    if (!lineHasMatch)
      throw EKvToolsException(Format(u"Error: Parser could not locate identifier \"%s\" at cursor position %d:%d",
                                     {ident, line + 1, column + 1}));
    // Only earlier occurrences on the line (the one under the cursor lies in a comment or a
    // string): step from the cursor position instead.
    if (index < 0) {
      state.State = issSearching;
      fromCursor = true;
    }
  }

  if (fromCursor) {
    if (Forward) {
      index = -1;
      for (int i = 0; i < count; ++i) {
        const TIdentifierSearchMatch* match = FMatches->Items(i);
        // A match exactly at the cursor counts, so a picked identifier that starts there is found
        // in place.
        if (match->LineNumber() > line || (match->LineNumber() == line && match->Column() >= column)) {
          index = i;
          break;
        }
      }
      if (index < 0) {
        // Nothing lies ahead: stay on the last match and signal it. With no matches at all this
        // gives -1, and the cursor is not moved.
        index = count - 1;
        state.State = issLast;
        NoFurtherMatchesFound();
      }
    } else {
      index = -1;
      for (int i = count - 1; i >= 0; --i) {
        const TIdentifierSearchMatch* match = FMatches->Items(i);
        if (match->LineNumber() < line || (match->LineNumber() == line && match->Column() <= column)) {
          index = i;
          break;
        }
      }
      if (index < 0) {
        index = count > 0 ? 0 : -1;
        state.State = issFirst;
        NoFurtherMatchesFound();
      }
    }
  } else if (Forward) {
    // With three matches and the cursor on index 2, the first press only sets issLast and beeps;
    // the next press finds issLast and wraps to index 0.
    if (index < count - 1) {
      ++index;
      state.State = issSearching;
    } else if (state.State == issLast) {
      index = 0;
      state.State = issSearching;
    } else {
      state.State = issLast;
      NoFurtherMatchesFound();
    }
  } else {
    // Mirror of the forward case: the first press on index 0 sets issFirst and beeps, the next
    // wraps to the last match.
    if (index > 0) {
      --index;
      state.State = issSearching;
    } else if (state.State == issFirst) {
      index = count - 1;
      state.State = issSearching;
    } else {
      state.State = issFirst;
      NoFurtherMatchesFound();
    }
  }

  if (index >= 0 && index < count) {
    const TIdentifierSearchMatch* match = FMatches->Items(index);
    const int matchLine = match->LineNumber();
    const int matchColumn = match->Column();
    FEditorInterface->SetCursorPos(matchLine, matchColumn);
    // Scrolled before selecting: scrolling places the cursor, which drops a selection in
    // editors that keep no selection across a cursor move.
    FEditorInterface->MakeCursorVisible();
    FEditorInterface->SetSelRect(
        TRect{matchColumn, matchLine, matchColumn + static_cast<int>(ident.size()), matchLine});
  } else {
    index = -1;
  }
  // Stored before the context is called, so that a status display reading the searcher sees the
  // new match, or -1 when there is none.
  FCurrentMatch = index;
  IdentifierSearchContext()->ShowIdentifierSearchStatus(*this);
}

}  // namespace kyx
