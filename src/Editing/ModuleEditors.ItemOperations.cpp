// Locating items at the cursor, copying, cutting and pasting items as text, and moving items
// within a module.
#include "Editing/ModuleEditors.h"

#include "Caches/ModuleCaches.h"
#include "Editing/ConditionalBlocks.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItemLists.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Clipbrd.h"
#include "World/BufTextF.h"
#include "World/ClassEx.h"
#include "World/ClipBrdText.h"
#include "World/Kyx.Exceptions.h"
#include "World/TextStrm.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <vector>

namespace kyx {

namespace {

// Called by MoveItems for each item before anything is written. It searches the text of the whole
// unit rather than parsed items, so a record without a name cannot be looked for and passes.
void CheckRecordFieldOrderFree(const TStrings* Code, const TCodeItem* Item) {
  // A record constant ("(name: 'x'; size: 1)") names the fields in their declared order: a
  // typed constant or initialised variable of the record's type (or of an array of it) stops
  // compiling when a field moves.
  if (!Item || Item->Kind() != ckField || !Item->Parent() || Item->Parent()->Kind() != ckRecord || !Code) return;
  const QString record = Item->Parent()->Name();
  if (record.isEmpty()) return;
  // Looks for a colon, then the record's name as a whole word, then an equals sign and an opening
  // bracket, with no other colon, equals sign or semicolon between. For TSize, "A: array[0..1] of
  // TSize = ((" matches, while "S: TSize;" does not because the semicolon ends the search. Line
  // breaks may stand in between.
  const QRegularExpression initialised(
      QStringLiteral(R"(:[^;=:]*\b%1\b\s*=\s*\()").arg(QRegularExpression::escape(record)),
      QRegularExpression::CaseInsensitiveOption);
  if (initialised.match(Code->Text()).hasMatch())
    Refuse(Format(u"Cannot move %s: record constants of the unit initialise the fields of %s in their order",
                  {Item->Name(), record}));
}

}  // namespace

// Takes the header line off Strings as a side effect. A buffer refused for its language has
// therefore already lost that line, while one without a signature is unchanged.
void TModuleEditor::ReadPasteItemMask(TStrings& Strings, TCodeItemMask& Mask) {
  TSourceLanguageKind language = lanUndefined;
  if (!ExtractItemMask(Strings, Mask, language))
    Refuse(QStringLiteral("Cannot paste: copy buffer signature not found."));
  // The language is lanUndefined when the header names none and the text gives no sign of Pascal,
  // so such a buffer is refused whatever the module's language is.
  if (language == lanUndefined || language != Module()->LanguageKind())
    Refuse(QStringLiteral("Cannot mix source languages in paste operations"));
}

// --- locating items ------------------------------------------------------------------------------

void TModuleEditor::GetSynchronizedCursorPos(int& Line, int& Column) {
  // Synchronizing comes first, so that the cursor position and the module lookups the callers make
  // with it are based on the same state of the text.
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  Line = -1;
  Column = 0;
  // Without an editor or a cursor position the command ends by exception, so callers need no check
  // of Line and Column.
  if (!EditorInterface() || !EditorInterface()->GetCursorPos(Line, Column)) throw EAbort();
}

// Returns null both when nothing is found and when the line belongs only to the module or to
// unrecognised text. With ForceDecl a method implementation gives way to its linked declaration;
// otherwise the item under the cursor is returned as it stands.
TCodeItem* TModuleEditor::GetItemAtCursor(bool ForceDecl) {
  int line = 0;
  int column = 0;
  GetSynchronizedCursorPos(line, column);
  TCodeItem* item = Module()->LineColumnToItem(line, column);
  if (!item || TCodeItems{ckNone, ckError, ckCustom, ckModule}.Contains(item->Kind())) return nullptr;
  if (ForceDecl && item->LinkedDeclaration()) item = item->LinkedDeclaration();
  return item;
}

void TModuleEditor::GetContainerAndItem(TCodeItem*& Container, TCodeItem*& Item) {
  int line = 0;
  int column = 0;
  GetSynchronizedCursorPos(line, column);
  // The module's function takes Item before Container, the reverse of this method's own order.
  // Both have the same type, so a mix-up would compile without complaint.
  Module()->GetContainerAndItem(line, column, Item, Container);
}

// The cast gives null for a null container as well as for one that is no class, and both end in
// the same error. Callers can use the result without a null check.
TClassItem* TModuleEditor::ClassOfKinds(TCodeItem* Container, TCodeItems ClassTypes) {
  auto* result = dynamic_cast<TClassItem*>(Container);
  if (!result || !ClassTypes.Contains(result->Kind())) ClassifierOperationError();
  return result;
}

TClassItem* TModuleEditor::GetClassAtCursor(TCodeItems ClassTypes) {
  TCodeItem* container = nullptr;
  TCodeItem* item = nullptr;
  GetContainerAndItem(container, item);
  return ClassOfKinds(container, ClassTypes);
}

// Any class kind is accepted at first; the classifier's own list of children then decides, for
// instance for a kind of class that cannot hold fields.
TClassItem* TModuleEditor::GetClassForMemberAtCursor(TCodeItemKind MemberType) {
  TClassItem* result = GetClassAtCursor(ClassKinds);
  if (!result->ClassifierKind()->AcceptedChildren().Contains(MemberType)) ClassifierOperationError();
  return result;
}

namespace {

// Reorders the parent's own list of children, so the two searches below change it although they
// only look something up. An index into the children taken before such a call may mean another
// child afterwards.
void SortChildrenByLine(TCodeItem* Parent) {
  Parent->SortChildren([](TCodeItem* A, TCodeItem* B) { return A->LineNr() - B->LineNr(); });
}

// Items with a negative line number have no place in the text and cannot serve as a position, so
// they are left out.
bool IsVisItem(const TCodeItem* X, TCodeItems Kinds, TVisibilities Visibilities) {
  return Kinds.Contains(X->Kind()) && Visibilities.Contains(X->Visibility()) && X->LineNr() >= 0;
}

}  // namespace

TCodeItem* TModuleEditor::FindFirstVisItem(TCodeItem* Parent, TCodeItems Kinds, TVisibilities Visibilities) {
  SortChildrenByLine(Parent);
  for (int i = 0; i < Parent->ChildCount(); ++i)
    if (IsVisItem(Parent->Children(i), Kinds, Visibilities)) return Parent->Children(i);
  return nullptr;
}

TCodeItem* TModuleEditor::FindLastVisItem(TCodeItem* Parent, TCodeItems Kinds, TVisibilities Visibilities) {
  SortChildrenByLine(Parent);
  for (int i = Parent->ChildCount(); i-- > 0;)
    if (IsVisItem(Parent->Children(i), Kinds, Visibilities)) return Parent->Children(i);
  return nullptr;
}

namespace {

void ScrollToEntity(TEditorInterface* Editor, const TCodeItem* Target) {
  if (Target && Editor)
    Editor->SetCenteredScrollPos(Target->StartLine(), Target->LineNr(), Target->ItemStartPos() - 1);
}

}  // namespace

void TModuleEditor::NextEntity() {
  TCodeItem* item = GetItemAtCursor(false);
  // Compares by the order of the enumeration: kinds placed up to ckModule are not navigated from.
  // A new kind inserted before ckModule would be skipped as well.
  if (!item || item->Kind() <= ckModule || !item->Parent()) return;
  TCodeItem* target = item->Next();
  // After the last sibling the search goes on with the item following the parent. If there is none
  // either, target stays null and ScrollToEntity does nothing.
  if (!target) target = item->Parent()->Next();
  ScrollToEntity(EditorInterface(), target);
}

void TModuleEditor::PreviousEntity() {
  TCodeItem* item = GetItemAtCursor(false);
  if (!item || item->Kind() <= ckModule || !item->Parent()) return;
  TCodeItem* target = item->Previous();
  // Going back from the first sibling leads to the parent itself, not to the parent's predecessor,
  // so this is not the mirror image of NextEntity. The module is no target.
  if (!target && item->Parent()->Kind() != ckModule) target = item->Parent();
  ScrollToEntity(EditorInterface(), target);
}

void TModuleEditor::NavigateItem(bool) {}

bool TModuleEditor::LocateModuleContainingRefTypeName(const QString& RefTypeName, TCodeItems Kinds,
                                                      QString& ModuleFileName) {
  ModuleFileName.clear();
  return ModuleCache()->LocateModuleContainingClass(Module()->LanguageKind(), RefTypeName, Kinds, ModuleFileName,
                                                    true);
}

// --- copying and cutting -------------------------------------------------------------------------

void TModuleEditor::CopyItemsToStream(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TTextStream& Output) {
  // Strings, clipboard and file copies all pass through this filter, so the tab options apply to
  // each of them alike.
  TOptimalFillFilter filter(&Output, Options()->TabWidth(), Options()->UseTabs());
  InternalCopyItemsToStream(Mask, Parent, Items, filter);
}

void TModuleEditor::CopyItemsToStrings(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TStrings& Strings) {
  TStringsText output(&Strings, false);
  CopyItemsToStream(Mask, Parent, Items, output);
}

void TModuleEditor::CopyItemsToClipboard(TCodeItemMask Mask, TCodeItem* Parent, TList* Items) {
  TClipbrdTextStream output(tmCreate);
  CopyItemsToStream(Mask, Parent, Items, output);
}

void TModuleEditor::CopyItemsToFile(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, const QString& FileName) {
  TBufTextFile output(FileName, tmCreate, btfDefaultEncoding, cDefaultTextBufferSize);
  CopyItemsToStream(Mask, Parent, Items, output);
  output.Close();
}

// The order matters: the selection is cleaned first so that copying and deleting work on the same
// items, and the text is copied while it still exists. The members are cleared from the edit
// result last, since the items they would point to are gone.
void TModuleEditor::CutItemsToStream(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TTextStream& Output) {
  TModuleEditBatch batch(*this);
  PrepareCutItems(Mask, Parent, Items);
  CopyItemsToStream(Mask, Parent, Items, Output);
  CutDeleteItems(Mask, Parent, Items);
  EditResult()->ClearMembers();
}

void TModuleEditor::CutItemsToStrings(TCodeItemMask Mask, TCodeItem* Parent, TList* Items, TStrings& Strings) {
  TStringsText output(&Strings, false);
  CutItemsToStream(Mask, Parent, Items, output);
}

void TModuleEditor::CutItemsToClipboard(TCodeItemMask Mask, TCodeItem* Parent, TList* Items) {
  TClipbrdTextStream output(tmCreate);
  CutItemsToStream(Mask, Parent, Items, output);
}

// Changes the caller's list, which is how the copying and deleting steps of CutItemsToStream get
// the cleaned selection.
void TModuleEditor::PrepareCutItems(TCodeItemMask, TCodeItem*, TList* Selection) { CleanSelection(Selection); }

void TModuleEditor::InternalCopyItemsToStream(TCodeItemMask, TCodeItem*, TList*, TTextStream&) { NotImplemented(); }

void TModuleEditor::CutDeleteItems(TCodeItemMask, TCodeItem*, TList*) { NotImplemented(); }

void TModuleEditor::CopyItemAtCurLine() { NotImplemented(); }

void TModuleEditor::CutItemAtCurLine() { NotImplemented(); }

// Transfers items by way of text: they are copied or cut into a buffer and pasted from it into
// Target. The pasted members are thus parsed from text, and the item objects of Source are not
// handed over.
void TModuleEditor::CopyItemsToTarget(TCodeItem* Source, TCodeItem* Target, TList* Items, bool DoMove,
                                      bool FixedTarget, TPastePrototypeSettings* PrototypeOptions) {
  if ((Source && Source->Kind() == ckEnum) || (Target && Target->Kind() == ckEnum)) NotImplemented();
  // PasteItemsFromStrings checks the settings too, but by then a move would already have cut the
  // items from the source.
  CheckPastePrototypeSettings(PrototypeOptions);
  KYX_ASSERT(Source && ContainerKinds.Contains(Source->Kind()), "CopyItemsToTarget: source is no container");
  KYX_ASSERT(Target && ContainerKinds.Contains(Target->Kind()), "CopyItemsToTarget: target is no container");
  TModuleEditBatch batch(*this);
  // Moving within one container counts as copying, so with Source equal to Target the items stay
  // and are pasted a second time.
  const bool move = DoMove && Source != Target;
  const TCodeItemMask mask =
      Source->Kind() == ckModule || Source->Kind() == ckNameSpace ? cimNameSpaceMembers : cimClassMembers;
  TStringList buffer;
  if (move)
    CutItemsToStrings(mask, Source, Items, buffer);
  else
    CopyItemsToStrings(mask, Source, Items, buffer);
  const bool savedFixedTarget = FFixedPasteTarget;
  FFixedPasteTarget = FixedTarget;
  // The guard puts the flag back even when the paste throws, and restoring the saved value instead
  // of false keeps nested calls intact.
  const auto restore = qScopeGuard([this, savedFixedTarget] { FFixedPasteTarget = savedFixedTarget; });
  PasteItemsFromStrings(Target, Target, buffer, PrototypeOptions);
}

// --- pasting -------------------------------------------------------------------------------------

void TModuleEditor::PasteItemsFromClipboard(TCodeItem* Parent, TCodeItem* Container,
                                            TPastePrototypeSettings* PrototypeOptions) {
  TStringList lines;
  {
    // The block ends the life of the clipboard stream before the paste begins, so the clipboard is
    // not held during the edit.
    TClipbrdTextStream input(tmOpenRead);
    while (!input.EndOfFile()) lines.Add(input.ReadLine());
  }
  PasteItemsFromStrings(Parent, Container, lines, PrototypeOptions);
}

void TModuleEditor::PasteItemsFromStrings(TCodeItem* Parent, TCodeItem* Container, TStrings& Strings,
                                          TPastePrototypeSettings* PrototypeOptions) {
  CheckPastePrototypeSettings(PrototypeOptions);
  // Rewrites the caller's strings in place to the tab options before they are parsed.
  OptimalFillStrings(Strings, Options()->TabWidth(), Options()->UseTabs());
  InternalPasteItemsFromStrings(Parent, Container, Strings, PrototypeOptions);
}

void TModuleEditor::InternalPasteItemsFromStrings(TCodeItem*, TCodeItem*, TStrings&, TPastePrototypeSettings*) {
  NotImplemented();
}

void TModuleEditor::PasteMembers(TClassItem*, TStrings&, TPastePrototypeSettings*) { NotImplemented(); }

void TModuleEditor::PasteItemAtCurLine() {
  TCodeItem* container = nullptr;
  TCodeItem* item = nullptr;
  GetContainerAndItem(container, item);
  // Parent is the item under the cursor here and may be null, unlike in CopyItemsToTarget, which
  // passes the target twice. Without a container nothing is pasted.
  if (container) PasteItemsFromClipboard(item, container, nullptr);
}

void TModuleEditor::PastePrototypeAtCurLine() { NotImplemented(QStringLiteral("Paste prototype")); }

// --- moving --------------------------------------------------------------------------------------

TCodeItems TModuleEditor::UnmovableItems() const {
  return {ckNone, ckError, ckCustom, ckModule, ckModuleSection, ckKvTag, ckVar, ckCodeSection, ckVisibility,
          ckVariantSection};
}

void TModuleEditor::VerifyMoveTarget(TCodeItem* Source, TCodeItem* Target) {
  if (!Source) Refuse(QStringLiteral("Nothing selected to move"));
  if (!Target) Refuse(QStringLiteral("No entity found in this direction"));
  // Only the source is tested against these kinds; a target of such a kind passes this check.
  if (UnmovableItems().Contains(Source->Kind())) Refuse(QStringLiteral("Cannot move this type of entity"));
  // Items that share a line cannot change places line by line.
  const bool overlapping = Source->StartLine() <= Target->EndLine() && Target->StartLine() <= Source->EndLine();
  if (Source->BadFormat() || Target->BadFormat() || Source->LineNr() < 0 || Target->LineNr() < 0 || overlapping)
    Refuse(QStringLiteral("Cannot move bad formatted or overlapping entities"));
  // Both lines of text change places: neither may stand in an include file.
  CheckNotInIncludeFile(Source, false);
  CheckNotInIncludeFile(Target, false);
  // Members of a type whose declaration has no end: where its body ends is not known.
  CheckDeclarationWhole(Source->Parent());
}

void TModuleEditor::MoveItem(TCodeItem* Src, TCodeItem* Dest) {
  TList list;
  list.Add(Src);
  MoveItems(list, Dest);
}

void TModuleEditor::MoveItems(TList& List, TCodeItem* Dest) {
  // MoveItemToSibling passes null here when the item is the first or last of its siblings, so this
  // is the normal answer at the end of a list.
  if (!Dest) Refuse(QStringLiteral("No entity found in this direction"));
  // Repeats until the target is gone, since the list may hold it more than once and an item cannot
  // be placed relative to itself.
  while (List.Remove(Dest) >= 0) {
  }
  if (List.Count() == 0) Refuse(QStringLiteral("Nothing to move"));
  KYX_ASSERT(Synchronizer(), "MoveItems: no synchronizer");
  TEditBatch outerBatch(*Synchronizer());
  // An item inside another listed item already travels with the lines of the outer one; left in
  // the list, its lines would be copied twice.
  RemoveNestedEntities(&List);

  bool before = false;
  bool after = false;
  for (int i = 0; i < List.Count(); ++i) {
    const TCodeItem* item = ItemOf(List, i);
    if (Dest->StartLine() < item->StartLine())
      before = true;
    else if (item->EndLine() < Dest->EndLine())
      after = true;
    else
      before = after = true;  // neither way: the target lies within the item
  }
  if (before == after)
    Refuse(QStringLiteral("Entities surrounding target entity.\r\nUnable to determine insertion position."));
  for (int i = 0; i < List.Count(); ++i) VerifyMoveTarget(ItemOf(List, i), Dest);
  for (int i = 0; i < List.Count(); ++i) CheckRecordFieldOrderFree(Code(), ItemOf(List, i));
  // What the removal of the moved lines would refuse is refused before the first write.
  for (int i = 0; i < List.Count(); ++i) {
    CheckNotInIncludeFile(ItemOf(List, i), false);
    CheckConditionalBlocksWhole(ItemOf(List, i), false, QStringLiteral("move"));
  }

  TModuleEditBatch batch(*this);
  TStrings& fragment = *Fragment();
  fragment.Clear();
  std::vector<int> offsets;
  int lastEnd = -1;
  for (int i = 0; i < List.Count(); ++i) {
    const TCodeItem* item = ItemOf(List, i);
    const int start = item->StartLine();
    // The item's text may reach past its own end through directives or conditional bodies, so the
    // farther of the two ends is taken. One following blank line goes along to keep the spacing.
    int end = std::max(EndLineWithHeadingDirectives(*Code(), item), EndLineWithConditionalBodies(*Code(), item));
    if (IsEmptyCodeLine(end + 1)) ++end;
    offsets.push_back(fragment.Count() + item->LineNr() - start);
    for (int line = start; line <= end; ++line) fragment.Add(GetCodeLine(line));
    lastEnd = end;
  }
  // An item that reached the end of the code without a blank line gets one, so that it stays apart
  // from the text that follows it in its new place.
  if (lastEnd == Code()->Count() - 1 && !IsEmptyCodeLine(lastEnd)) fragment.Add(QString());

  // RemoveItems reorders its list; the moved items keep their order here.
  TList removed;
  for (int i = 0; i < List.Count(); ++i) removed.Add(List.Get(i));
  int insertion = 0;
  int leading = 0;
  // In both branches the write lower in the text comes first, so the line numbers needed for the
  // second write still hold. Upwards, the removal below leaves the target's line unchanged.
  if (before) {
    insertion = Dest->StartLine();
    RemoveItems(removed, false);
    InsertFragment(nullptr, insertion, true);
  } else {
    insertion = std::max(EndLineWithHeadingDirectives(*Code(), Dest), EndLineWithConditionalBodies(*Code(), Dest)) + 1;
    const int lastLine = Code()->Count() - 1;
    // A blank line behind the target stays with the target, and the fragment goes below it.
    if (insertion < lastLine && IsEmptyCodeLine(insertion)) {
      ++insertion;
    } else if (insertion >= lastLine && !IsEmptyCodeLine(insertion)) {
      fragment.Insert(0, QString());
      // The offsets were taken before this blank line was put in front, so they are corrected by
      // one at the end.
      leading = 1;
    }
    InsertFragment(nullptr, insertion, true);
    TLinetrack track = CreateLineTrack(insertion);
    RemoveItems(removed, false);
    insertion = track.Line();
    FreeLineTrack(track);
  }
  for (const int offset : offsets) EditResult()->AddMember(offset + insertion + leading);
}

namespace {

void MoveItemToSibling(TModuleEditor& Editor, TCodeItem* Item, bool Down) {
  if (!Item) return;
  TModuleEditBatch batch(Editor);
  int line = Item->LineNr();
  int column = 0;
  if (Editor.EditorInterface() && !Editor.EditorInterface()->GetCursorPos(line, column)) {
    // The failed call may have written to both variables, so they are set again to the item's own
    // line.
    line = Item->LineNr();
    column = 0;
  }
  const int distance = line - Item->LineNr();
  Editor.MoveItem(Item, Down ? Item->Next() : Item->Previous());
  const int first = Editor.EditResult()->GetFirstMemberLine();
  if (first >= 0) Editor.EditResult()->SetEditorLines(first + distance, first + distance, column);
  Editor.EditResult()->SetForceNavigateCentered(true);
}

}  // namespace

void TModuleEditor::MoveItemUp(TCodeItem* Item) { MoveItemToSibling(*this, Item, false); }

void TModuleEditor::MoveItemDown(TCodeItem* Item) { MoveItemToSibling(*this, Item, true); }

void TModuleEditor::MoveItemUpAtCurLine() { MoveItemUp(GetItemAtCursor(false)); }

void TModuleEditor::MoveItemDownAtCurLine() { MoveItemDown(GetItemAtCursor(false)); }

}  // namespace kyx
