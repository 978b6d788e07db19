// The headless editor view over a text buffer: what an editor shows, without a window. It has
// an optional cursor, an ordered selection, a settable tab width for virtual columns, and it
// records what a view would do on screen (scrolling, selecting, focus, opening and closing,
// clipboard commands) so that tests and the text host can read it back.
#pragma once

#include "Editing/EditorInterfaces.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kyx {

class TTextEditorInterface : public TStringsEditorInterface {
public:
  // Tab width of a new view.
  static constexpr int DefaultTabWidth = 2;

  // Over a buffer it does not own; no cursor, no selection.
  explicit TTextEditorInterface(TStrings* ABuffer);

  // --- what the engine calls ---
  void CloseCurModule() override;
  void CopySelection() override;
  void CutSelection() override;
  void PasteSelection() override;
  // Ids 0 to 9; other ids are recorded and ignored.
  void DropBookmark(int LineNr, int Column, int BookMarkID) override;
  void FocusEditor() override;
  bool GetCursorPos(int& LineNr, int& Column) override;
  bool GetEditorOptions(TSourceLanguageKind Language, TEditorInterfaceOptions& Options) override;
  // The ordered selection; False when there is none.
  bool GetSelRect(TRect& R) override;
  // The selected text (lines joined with CR LF), else the identifier at the cursor.
  QString GetSelText() override;
  bool GetVirtualCursorPos(int& LineNr, int& Column) override;
  bool GetVirtualSelRect(TRect& R) override;
  bool IsCursorBeyondEOL() override;
  bool IsEditorFocused() override;
  QString ModuleName() override;
  bool OpenModule(const QString& FileName) override;
  void ScrollLine(int Delta) override;
  void SelectLines(int StartLn, int EndLn) override;
  void SelectLinesEx(int StartLn, int EndLn, int TopLine) override;
  void SetCursorPos(int Line, int Col) override;
  // Records the call with the centring flag of the moment; the cursor goes to FocusLine at
  // SelPos; TopLine becomes the top line (centred: at most FocusLine minus half the view).
  void SetScrollPos(int TopLine, int FocusLine, int SelPos) override;
  // Orders the rectangle; an empty one removes the selection (False); else the cursor goes
  // to the selection's end (True).
  bool SetSelRect(const TRect& R) override;
  void SetVirtualCursorPos(int LineNr, int Column) override;
  bool SetVirtualSelRect(const TRect& R) override;

  // --- what the host and tests set and read ---
  // A cursor at a raw position, keeping the selection; ClearCursor removes it.
  void SetCursor(int Line, int Column);
  void ClearCursor() { FCursor.reset(); }
  void ClearSelection() { FSelection.reset(); }
  int TabWidth() const { return FTabWidth; }
  // Values below 1 count as 1.
  void SetTabWidth(int Value);
  int ViewHeight() const { return FViewHeight; }
  void SetViewHeight(int Value);
  int TopLine() const { return FTopLine; }
  void SetModuleName(const QString& Value) { FModuleName = Value; }
  // Options GetEditorOptions returns (it returns True once they are set).
  void SetEditorOptions(const TEditorInterfaceOptions& Options) { FEditorOptions = Options; }
  // What OpenModule answers.
  void SetOpenModuleResult(bool Value) { FOpenModuleResult = Value; }
  // False: no bookmark of that id.
  bool GetBookmark(int BookMarkID, int& LineNr, int& Column) const;
  // Dropped bookmarks move with lines inserted or deleted above them; a bookmark inside a
  // deleted range goes to the range's first line.
  void LinesInserted(int InsPos, int Count);
  void LinesDeleted(int StartPos, int Count);
  // Every recorded call, one line each ("SetScrollPos 7 10 0", "FocusEditor", ...).
  const QStringList& Events() const { return FEvents; }
  void ClearEvents() { FEvents.clear(); }

private:
  struct TPos {
    int Line;
    int Column;
  };
  void Record(const QString& Event) { FEvents << Event; }
  // The line's text; empty outside the buffer.
  QString LineText(int Line) const;
  int Growth(int Line) const;

  std::array<std::optional<TPos>, 10> FBookmarks;
  std::optional<TPos> FCursor;
  std::optional<TEditorInterfaceOptions> FEditorOptions;
  QStringList FEvents;
  bool FFocused = false;
  QString FModuleName;
  bool FOpenModuleResult = true;
  std::optional<TRect> FSelection;
  int FTabWidth = DefaultTabWidth;
  int FTopLine = 0;
  int FViewHeight = 20;
};

}  // namespace kyx
