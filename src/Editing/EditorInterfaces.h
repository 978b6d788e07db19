// How the editing engine sees an editor view and a form designer: abstract classes whose base
// bodies are harmless defaults, so that an engine object can run with an interface that
// supports only a part of the operations.
//
// Positions: lines are 0-based; a raw column is a 0-based character index within the line; a
// virtual column counts leading tabs expanded to the tab width. In a selection rectangle
// Top/Bottom are lines and Left/Right columns, Right being the column just after the last
// selected character (a selection ending at the start of a line has Right 0 on Bottom).
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/Types.h"
#include "World/Containr.h"
#include "World/DataTyp.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace kyx {

class TClassItem;
class TCodeItem;

// --- editor ------------------------------------------------------------------------------

struct TEditorInterfaceOptions {
  int BlockIndention = 0;
  int WrapMargin = 0;
  bool UseTabs = false;
  QString FontName;
  int FontSize = 0;
};

// Integers 0, UseTabs False, FontName empty.
void InitEditorInterfaceOptions(TEditorInterfaceOptions& Options);

// When True, SetScrollPos places the focus line in the middle of the view. Main thread only.
extern bool ScrollEditorViewsToCenter;

// The width of the leading white space of Line with its tabs expanded to TabWidth, minus its
// width before: what a virtual column adds to a raw column on that line.
int LeadWhiteSpaceGrowth(const QString& Line, int TabWidth);

class TEditorInterface : public TObject {
public:
  // Closes the module shown in the editor. Base: nothing.
  virtual void CloseCurModule();
  // The editor's clipboard commands on the selection (paste replaces it). Base: nothing.
  virtual void CopySelection();
  virtual void CutSelection();
  // Sets the numbered bookmark BookMarkID at the position. Base: nothing.
  virtual void DropBookmark(int LineNr, int Column, int BookMarkID);
  // Brings the view to the front and gives it the keyboard focus. Base: nothing.
  virtual void FocusEditor();
  // The whole text. Base: empty.
  virtual QString GetCode();
  // The lines StartLine to EndLine, each followed by CR LF. Base: empty.
  virtual QString GetCodeLines(int StartLine, int EndLine);
  // The cursor's line and raw column; False when there is no cursor. Base: False.
  virtual bool GetCursorPos(int& LineNr, int& Column);
  // The screen point just below the cursor; False when it cannot be told. Base: False.
  virtual bool GetCursorScreenPos(TPoint& P);
  // The editor's settings for the language; True when it could. Base: False.
  virtual bool GetEditorOptions(TSourceLanguageKind Language, TEditorInterfaceOptions& Options);
  // The cursor without adjustments of the implementation. Base: GetCursorPos.
  virtual bool GetRawCursorPos(int& LineNr, int& Column);
  // The selection with raw columns; False when nothing is selected. Base: False.
  virtual bool GetSelRect(TRect& R);
  // The selected text. Base: empty.
  virtual QString GetSelText();
  // The cursor with a virtual column. Base: GetCursorPos.
  virtual bool GetVirtualCursorPos(int& LineNr, int& Column);
  // The selection with virtual columns. Base: GetSelRect.
  virtual bool GetVirtualSelRect(TRect& R);
  // True when the cursor stands after the last non-blank character of its line. Base: False.
  virtual bool IsCursorBeyondEOL();
  // True when the view has the keyboard focus. Base: False.
  virtual bool IsEditorFocused();
  // Scrolls the cursor into view. Base: when the cursor is known,
  // SetScrollPos(max(line - 3, 0), line, column).
  virtual void MakeCursorVisible();
  // The file name of the module shown. Base: empty.
  virtual QString ModuleName();
  // Opens the file and shows it; True when a buffer is open afterwards. Base: False.
  virtual bool OpenModule(const QString& FileName);
  virtual void PasteSelection();
  // Scrolls the view by Delta lines. Base: nothing.
  virtual void ScrollLine(int Delta);
  // Selects whole lines from the start of StartLn to the end of EndLn. Base: nothing.
  virtual void SelectLines(int StartLn, int EndLn);
  // SelectLines, then TopLine becomes the first visible line. Base: SelectLines.
  virtual void SelectLinesEx(int StartLn, int EndLn, int TopLine);
  // Places the cursor at a raw position and removes any selection. Base: nothing.
  virtual void SetCursorPos(int Line, int Col);
  // TopLine becomes the first visible line and the cursor goes to FocusLine at raw column
  // SelPos; with ScrollEditorViewsToCenter the focus line is centred. Base: nothing.
  virtual void SetScrollPos(int TopLine, int FocusLine, int SelPos);
  // Selects the rectangle (raw columns); True when a selection exists afterwards. Base: False.
  virtual bool SetSelRect(const TRect& R);
  // SetCursorPos with a virtual column. Base: SetCursorPos.
  virtual void SetVirtualCursorPos(int LineNr, int Column);
  // SetScrollPos with a virtual column. Base: SetScrollPos.
  virtual void SetVirtualScrollPos(int TopLine, int FocusLine, int Column);
  // SetSelRect with virtual columns. Base: SetSelRect.
  virtual bool SetVirtualSelRect(const TRect& R);
  // Shows the editor without keeping the focus: the focus service remembers the focused
  // control, FocusEditor runs, and the focus goes back when the control can take it.
  virtual void ShowEditor();

  // GetCursorPos without the column.
  bool GetCurLineNr(int& LineNr);
  // X the raw column, Y the line; (0, 0) without a cursor.
  TPoint GetCursorPosition();
  TPoint CursorPosition() { return GetCursorPosition(); }
  bool HasSelection();
  // SetScrollPos with ScrollEditorViewsToCenter set; the flag's value is restored afterwards,
  // also when SetScrollPos raises.
  void SetCenteredScrollPos(int TopLine, int FocusLine, int SelPos);
};

// Text only, over a string list it does not own: no cursor, no selection, no scrolling.
class TStringsEditorInterface : public TEditorInterface {
public:
  explicit TStringsEditorInterface(TStrings* AStrings);
  QString GetCode() override;
  // Empty when EndLine < StartLine; an index outside the strings raises the list's error.
  QString GetCodeLines(int StartLine, int EndLine) override;
  TStrings* Strings() const { return FStrings; }

private:
  TStrings* FStrings;
};

// --- designer ----------------------------------------------------------------------------

enum TKvComponentType : uint8_t { mctNoComponent, mctNonVisual, mctTControl };

enum TDesignerCapability : uint8_t {
  dsgnSelectComponent,
  dsgnGetComponent,
  dsgnDeleteComponent,
  dsgnRenameComponent,
  dsgnRenameEventHandler,
  dsgnRenameClass
};
using TDesignerCapabilities = TSet<TDesignerCapability, 8>;

// A component as a designer describes it; designers own these records and hand out pointers.
struct TDesignerComponent {
  QString Name;
  QString ClassName;
  bool IsControl = false;
};

// An action of an action list on the designed form: its component name, caption, shortcut (a
// TShortCut value), category, the name of the action list holding it ("" for none) and
// whether it is a custom action (one with a caption and a shortcut).
struct TDesignerAction {
  QString Name;
  QString Caption;
  uint16_t ShortCut = 0;
  QString Category;
  QString ActionList;
  bool IsCustomAction = true;
  friend bool operator==(const TDesignerAction&, const TDesignerAction&) = default;
};

// One wiring: component Comp's event property Event is handled by method Handler.
struct TEventHandlerInfo {
  QString Comp;
  QString Event;
  QString Handler;
  friend bool operator==(const TEventHandlerInfo&, const TEventHandlerInfo&) = default;
};

// An owning list of wirings that keeps duplicates.
class TEventInfoList : public TKyxCollection {
public:
  TEventInfoList();
  ~TEventInfoList() override;
  const char* ClassName() const override { return "TEventInfoList"; }

  void FreeItem(void* Item) override;
  // Appends a new record.
  void AddEventInfo(const QString& Comp, const QString& Event, const QString& Handler);
  // Appends copies of all records to List, in order.
  void CopyInfosTo(TEventInfoList& List) const;
  TEventHandlerInfo* Infos(int Index) const { return static_cast<TEventHandlerInfo*>(Get(Index)); }
};

class TDesignerInterface : public TObject {
public:
  // The designed root component (form, frame or data module). Base: nullptr.
  virtual TDesignerComponent* GetRootComponent();
  // True when members the designer manages may change visibility. Base: False.
  virtual bool AllowChangeVisibility();
  // Brackets a series of queries. Base: nothing.
  virtual void AquireDesigner();
  virtual TDesignerCapabilities Capabilities();
  // For the class name of the designed root: mctTControl for a windowed root, else
  // mctNonVisual; otherwise mctNoComponent (the base answer).
  virtual TKvComponentType DesignerClassType(const QString& Name);
  // Adds the names of the designer class's methods that can serve as event handlers.
  virtual void GetAvailableEventHandlers(TClassItem* C, TStrings& HandlerNames);
  // For a field of the designer class that names a designed component: mctTControl for a
  // control, else mctNonVisual; otherwise mctNoComponent (the base answer).
  virtual TKvComponentType GetComponentType(TCodeItem* X);
  // The root's creation and destruction event handlers; empty when none (the base answer).
  virtual QString GetDesignerConstructor();
  virtual QString GetDesignerDestructor();
  // Fills List with every wiring of handler Name of class BaseClass; False when the
  // designer cannot tell (the base answer).
  virtual bool GetEventHandlerInfo(const QString& BaseClass, const QString& Name, TEventInfoList& List);
  // Fills List with the selected components (TDesignerComponent*). Base: nothing.
  virtual void GetSelectedComponents(TList& List);
  // GetComponentType(X) is not mctNoComponent.
  virtual bool IsComponent(TCodeItem* X);
  // True when method X of the designer class is known to the designer. Base: False.
  virtual bool IsEventHandler(TCodeItem* X);
  // True when the module has a designer. Base: False.
  virtual bool IsResourceModule();
  // X is an event handler and GetEventHandlerInfo(parent name of X, name of X) succeeds with
  // at least one wiring.
  virtual bool IsWiredEventHandler(TCodeItem* X);
  virtual void ReleaseDesigner();
  // Renames; True when done. Base: False.
  virtual bool RenameClass(const QString& OldName, const QString& NewName);
  virtual bool RenameComponent(const QString& BaseClass, const QString& OldName, const QString& NewName);
  virtual bool RenameMethod(const QString& BaseClass, const QString& OldName, const QString& NewName);
  // The class name of the designed root. Base: empty.
  virtual QString ResourceClassName();
  virtual bool DeleteComponent(const QString& BaseClass, const QString& Name);
  virtual bool IsDesignerActive();
  virtual bool IsVCLComponentBased();
  virtual void SelectComponent(const QString& BaseClass, const QString& Name);
  virtual void SelectRoot(const QString& Name);
  // Base: raises EKvToolsException "Hiding components unsupported in this designer".
  virtual void ShowNonVisualComponents(bool IsVisible);

  // --- the designed components, by component name (the root by its own name) ---
  // The components Owner owns, in creation order (the root's for the root's name). Base: none.
  virtual QStringList GetOwnedComponents(const QString& Owner);
  // The class name of a component; empty for an unknown one. Base: empty.
  virtual QString GetComponentClassName(const QString& Name);
  // A control's text (its caption); empty for none. Base: empty.
  virtual QString GetComponentText(const QString& Name);
  // True for a windowed control (one that can hold controls). Base: False.
  virtual bool IsWindowedControl(const QString& Name);
  // The controls whose parent is Name, in order. Base: none.
  virtual QStringList GetChildControls(const QString& Name);
  // True for an action list. Base: False.
  virtual bool IsActionList(const QString& Name);
  // The actions of an action list, in list order. Base: none.
  virtual QList<TDesignerAction> GetActionListActions(const QString& ActionList);
  // The action assigned to a control; False when it has none (the base answer).
  virtual bool GetControlAction(const QString& Control, TDesignerAction& Action);
  // Writes a control's text and an action's shortcut; True when done. Base: False.
  virtual bool SetComponentText(const QString& Name, const QString& Text);
  virtual bool SetActionShortCut(const QString& Action, uint16_t ShortCut);

  // The first selected component; nullptr when none is selected.
  TDesignerComponent* GetSelectedComponent();
  // DesignerClassType(Name) is not mctNoComponent.
  bool IsDesignerClass(const QString& Name);
  TDesignerComponent* RootComponent() { return GetRootComponent(); }
  TDesignerComponent* SelectedComponent() { return GetSelectedComponent(); }
};

}  // namespace kyx
