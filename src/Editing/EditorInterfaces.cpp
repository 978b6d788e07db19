/*
 * Supplies defaults for the editor and designer interfaces, so that an implementation overrides
 * just what its host offers. Plain queries answer False, empty or null, and plain commands do
 * nothing, except ShowNonVisualComponents, which raises. The remaining defaults are built on other
 * virtual calls, so one override can serve several methods. A string list can also act as the
 * source of GetCode, and event wirings are collected in a list that owns its entries.
 */
#include "Editing/EditorInterfaces.h"

#include "Editing/FocusServices.h"
#include "Engine/CodeItems.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"

#include <algorithm>

namespace kyx {

// Process-wide switch that SetCenteredScrollPos turns on for the length of one SetScrollPos call,
// whose parameters cannot carry the request.
bool ScrollEditorViewsToCenter = false;

// The base GetEditorOptions returns False without touching Options, so a caller that runs this
// first still holds defined values after a refusal.
void InitEditorInterfaceOptions(TEditorInterfaceOptions& Options) {
  Options.BlockIndention = 0;
  Options.WrapMargin = 0;
  Options.UseTabs = false;
  Options.FontName.clear();
  Options.FontSize = 0;
}

// Columns gained when the tabs in the leading white space are expanded. Two tabs at width 4 take 8
// columns for 2 characters, so the growth is 6. Without tabs there is nothing to expand and the
// result is 0.
int LeadWhiteSpaceGrowth(const QString& Line, int TabWidth) {
  int tabs, lead;
  GetLeadWhiteSpaceInfo(Line, tabs, lead);
  return tabs == 0 ? 0 : ExpandedLeadWhiteSpaceCnt(Line, TabWidth) - lead;
}

// --- TEditorInterface ----------------------------------------------------------------------

void TEditorInterface::CloseCurModule() {}
void TEditorInterface::CopySelection() {}
void TEditorInterface::CutSelection() {}
void TEditorInterface::DropBookmark(int, int, int) {}
void TEditorInterface::FocusEditor() {}
QString TEditorInterface::GetCode() { return QString(); }
QString TEditorInterface::GetCodeLines(int, int) { return QString(); }
bool TEditorInterface::GetCursorPos(int&, int&) { return false; }
bool TEditorInterface::GetCursorScreenPos(TPoint&) { return false; }
bool TEditorInterface::GetEditorOptions(TSourceLanguageKind, TEditorInterfaceOptions&) { return false; }
// Raw and virtual positions equal the plain ones until an implementation overrides them.
bool TEditorInterface::GetRawCursorPos(int& LineNr, int& Column) { return GetCursorPos(LineNr, Column); }
bool TEditorInterface::GetSelRect(TRect&) { return false; }
QString TEditorInterface::GetSelText() { return QString(); }
bool TEditorInterface::GetVirtualCursorPos(int& LineNr, int& Column) { return GetCursorPos(LineNr, Column); }
bool TEditorInterface::GetVirtualSelRect(TRect& R) { return GetSelRect(R); }
bool TEditorInterface::IsCursorBeyondEOL() { return false; }
bool TEditorInterface::IsEditorFocused() { return false; }

void TEditorInterface::MakeCursorVisible() {
  int line, column;
  if (GetCursorPos(line, column)) SetScrollPos(std::max(line - 3, 0), line, column);
}

QString TEditorInterface::ModuleName() { return QString(); }
bool TEditorInterface::OpenModule(const QString&) { return false; }
void TEditorInterface::PasteSelection() {}
void TEditorInterface::ScrollLine(int) {}
void TEditorInterface::SelectLines(int, int) {}
void TEditorInterface::SelectLinesEx(int StartLn, int EndLn, int /*TopLine*/) { SelectLines(StartLn, EndLn); }
void TEditorInterface::SetCursorPos(int, int) {}
void TEditorInterface::SetScrollPos(int, int, int) {}
bool TEditorInterface::SetSelRect(const TRect&) { return false; }
void TEditorInterface::SetVirtualCursorPos(int LineNr, int Column) { SetCursorPos(LineNr, Column); }
void TEditorInterface::SetVirtualScrollPos(int TopLine, int FocusLine, int Column) {
  SetScrollPos(TopLine, FocusLine, Column);
}
bool TEditorInterface::SetVirtualSelRect(const TRect& R) { return SetSelRect(R); }

void TEditorInterface::ShowEditor() {
  // The focus has to be saved before FocusEditor moves it. When SaveFocus returns null there is
  // nothing to restore, and the focus stays where FocusEditor put it.
  const std::unique_ptr<TSavedFocus> saved = FocusService().SaveFocus();
  FocusEditor();
  if (saved) saved->Restore();
}

bool TEditorInterface::GetCurLineNr(int& LineNr) {
  int column;
  return GetCursorPos(LineNr, column);
}

// X is the column and Y the line, the reverse of GetCursorPos's argument order. A failure yields a
// default point, so a caller that must notice it should use GetCursorPos.
TPoint TEditorInterface::GetCursorPosition() {
  int line, column;
  if (!GetCursorPos(line, column)) return TPoint{};
  return TPoint{column, line};
}

bool TEditorInterface::HasSelection() {
  TRect r;
  return GetSelRect(r);
}

void TEditorInterface::SetCenteredScrollPos(int TopLine, int FocusLine, int SelPos) {
  // Captures the flag before it is changed and puts it back on leaving, also when SetScrollPos
  // raises. Restoring the old value rather than False keeps a nested call from ending the outer
  // one's centring.
  struct TRestore {
    bool Saved = ScrollEditorViewsToCenter;
    ~TRestore() { ScrollEditorViewsToCenter = Saved; }
  } restore;
  ScrollEditorViewsToCenter = true;
  SetScrollPos(TopLine, FocusLine, SelPos);
}

// --- TStringsEditorInterface ---------------------------------------------------------------

TStringsEditorInterface::TStringsEditorInterface(TStrings* AStrings) : FStrings(AStrings) {
  KYX_ASSERT(FStrings != nullptr, "A strings editor interface needs strings");
}

QString TStringsEditorInterface::GetCode() { return FStrings->Text(); }

QString TStringsEditorInterface::GetCodeLines(int StartLine, int EndLine) {
  QString result;
  // EndLine is included, and each line, the last one too, ends in CR LF: two lines a and b give a
  // CR LF b CR LF. An EndLine before StartLine gives an empty string.
  for (int i = StartLine; i <= EndLine; ++i) result += FStrings->Get(i) + QStringLiteral("\r\n");
  return result;
}

// --- TEventInfoList ------------------------------------------------------------------------

TEventInfoList::TEventInfoList() {
  SetOwnesItems(true);
  SetDuplicates(dupAccept);
}

// Clear has to run while this class is still alive, because a base destructor can no longer reach
// the FreeItem defined here.
TEventInfoList::~TEventInfoList() { Clear(); }

// The list stores untyped pointers, so the cast must name the type AddEventInfo created; otherwise
// the strings inside would not be destroyed properly.
void TEventInfoList::FreeItem(void* Item) { delete static_cast<TEventHandlerInfo*>(Item); }

void TEventInfoList::AddEventInfo(const QString& Comp, const QString& Event, const QString& Handler) {
  // The smart pointer frees the entry if Add raises. After Add succeeds the list owns it, and
  // release prevents a second delete.
  auto info = std::make_unique<TEventHandlerInfo>(TEventHandlerInfo{Comp, Event, Handler});
  Add(info.get());
  info.release();
}

// Creates new entries instead of sharing pointers, since each list deletes its own. Entries
// already in List are kept.
void TEventInfoList::CopyInfosTo(TEventInfoList& List) const {
  for (int i = 0; i < Count(); ++i) {
    const TEventHandlerInfo* info = Infos(i);
    List.AddEventInfo(info->Comp, info->Event, info->Handler);
  }
}

// --- TDesignerInterface --------------------------------------------------------------------

TDesignerComponent* TDesignerInterface::GetRootComponent() { return nullptr; }
bool TDesignerInterface::AllowChangeVisibility() { return false; }
void TDesignerInterface::AquireDesigner() {}
TDesignerCapabilities TDesignerInterface::Capabilities() { return {}; }
TKvComponentType TDesignerInterface::DesignerClassType(const QString&) { return mctNoComponent; }
void TDesignerInterface::GetAvailableEventHandlers(TClassItem*, TStrings&) {}
TKvComponentType TDesignerInterface::GetComponentType(TCodeItem*) { return mctNoComponent; }
QString TDesignerInterface::GetDesignerConstructor() { return QString(); }
QString TDesignerInterface::GetDesignerDestructor() { return QString(); }
bool TDesignerInterface::GetEventHandlerInfo(const QString&, const QString&, TEventInfoList&) { return false; }
void TDesignerInterface::GetSelectedComponents(TList&) {}
bool TDesignerInterface::IsComponent(TCodeItem* X) { return GetComponentType(X) != mctNoComponent; }
bool TDesignerInterface::IsEventHandler(TCodeItem*) { return false; }
bool TDesignerInterface::IsResourceModule() { return false; }

// The handler test comes first, so the wirings are looked up just for items that can have them. A
// successful lookup with an empty list still counts as not wired.
bool TDesignerInterface::IsWiredEventHandler(TCodeItem* X) {
  if (!X || !IsEventHandler(X)) return false;
  TEventInfoList wirings;
  return GetEventHandlerInfo(X->ParentName(), X->Name(), wirings) && wirings.Count() > 0;
}

void TDesignerInterface::ReleaseDesigner() {}
bool TDesignerInterface::RenameClass(const QString&, const QString&) { return false; }
bool TDesignerInterface::RenameComponent(const QString&, const QString&, const QString&) { return false; }
bool TDesignerInterface::RenameMethod(const QString&, const QString&, const QString&) { return false; }
QString TDesignerInterface::ResourceClassName() { return QString(); }
bool TDesignerInterface::DeleteComponent(const QString&, const QString&) { return false; }
bool TDesignerInterface::IsDesignerActive() { return false; }
bool TDesignerInterface::IsVCLComponentBased() { return false; }
void TDesignerInterface::SelectComponent(const QString&, const QString&) {}
void TDesignerInterface::SelectRoot(const QString&) {}
QStringList TDesignerInterface::GetOwnedComponents(const QString&) { return {}; }
QString TDesignerInterface::GetComponentClassName(const QString&) { return QString(); }
QString TDesignerInterface::GetComponentText(const QString&) { return QString(); }
bool TDesignerInterface::IsWindowedControl(const QString&) { return false; }
QStringList TDesignerInterface::GetChildControls(const QString&) { return {}; }
bool TDesignerInterface::IsActionList(const QString&) { return false; }
QList<TDesignerAction> TDesignerInterface::GetActionListActions(const QString&) { return {}; }
bool TDesignerInterface::GetControlAction(const QString&, TDesignerAction&) { return false; }
bool TDesignerInterface::SetComponentText(const QString&, const QString&) { return false; }
bool TDesignerInterface::SetActionShortCut(const QString&, uint16_t) { return false; }

void TDesignerInterface::ShowNonVisualComponents(bool) {
  throw EKvToolsException(QStringLiteral("Hiding components unsupported in this designer"));
}

// With several components selected, the first in the list is returned; with none, null. The cast
// relies on GetSelectedComponents filling the list with TDesignerComponent pointers.
TDesignerComponent* TDesignerInterface::GetSelectedComponent() {
  TList selected;
  GetSelectedComponents(selected);
  return selected.Count() > 0 ? static_cast<TDesignerComponent*>(selected.Get(0)) : nullptr;
}

bool TDesignerInterface::IsDesignerClass(const QString& Name) { return DesignerClassType(Name) != mctNoComponent; }

}  // namespace kyx
