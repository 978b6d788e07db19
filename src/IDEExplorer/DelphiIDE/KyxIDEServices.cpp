/*
 * Gives the add-in one replaceable object through which it asks the host IDE to search, and sets
 * up the identifier search context and the built-in code snippets. The base class offers no
 * services and its commands end in NotImplemented. The derived classes put the editor cursor on an
 * entity's name and then trigger the IDE's own command. KyxIDEServices makes the object on first
 * use from the factory set by DefineKyxIDEServicesClass, so the factory has to be set before
 * anything asks for the object.
 */
#include "IDEExplorer/DelphiIDE/KyxIDEServices.h"

#include "Editing/EditorInterfaces.h"
#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/Tokenizers.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "ToolsApi/OTAUtils.h"
#include "World/Kyx.Exceptions.h"

#include <QAction>

namespace kyx {

// --- the base ---------------------------------------------------------------------------------

TKyxIDEServices::~TKyxIDEServices() = default;

// Each class has a Create of this signature, so the address of the function can stand for the
// class in TKyxIDEServicesClass.
std::unique_ptr<TKyxIDEServices> TKyxIDEServices::Create() { return std::make_unique<TKyxIDEServices>(); }

bool TKyxIDEServices::GetAvailable() { return false; }

TIDEEditorServices TKyxIDEServices::GetAvailableServices() { return {}; }

void TKyxIDEServices::Find(TCodeItem*, TEditorInterface*) { NotImplemented(QStringLiteral("TKyxIDEServices.Find")); }

void TKyxIDEServices::FindInFiles(TCodeItem*, TEditorInterface*) {
  NotImplemented(QStringLiteral("TKyxIDEServices.FindInFiles"));
}

void TKyxIDEServices::FindLocalReferences(TCodeItem*, TEditorInterface*) {
  NotImplemented(QStringLiteral("TKyxIDEServices.FindLocalReferences"));
}

void TKyxIDEServices::FindReferences(TCodeItem*, TEditorInterface*) {
  NotImplemented(QStringLiteral("TKyxIDEServices.FindReferences"));
}

void TKyxIDEServices::Rename(TCodeItem*, TEditorInterface*) {
  NotImplemented(QStringLiteral("TKyxIDEServices.Rename"));
}

namespace {

// The kinds whose declaration carries a name the editor can be put on.
bool HasPositionableName(TCodeItemKind Kind) {
  switch (Kind) {
    case ckDelegate:
    case ckFunctionPointer:
    case ckMethodReference:
    case ckNameSpace:
    case ckEnum:
    case ckEnumValue:
    case ckMethodImpl:
      return true;
    default:
      // The range depends on the declaration order of TCodeItemKind: a kind placed between
      // ckProcedure and ckResClause is accepted without being named here, and one placed outside
      // needs its own case above.
      return Kind >= ckProcedure && Kind <= ckResClause;
  }
}

}  // namespace

void TKyxIDEServices::PositionEditorAtEntityName(TCodeItem* Entity, TEditorInterface* Editor) {
  if (!Entity || !Editor || !HasPositionableName(Entity->Kind())) return;
  if (TCodeItem* Impl = Entity->LinkedImplementation()) {
    int Line = 0, Column = 0;
    if (!Editor->GetCursorPos(Line, Column)) return;
    if (Line >= Impl->LineNr()) Entity = Impl;
  }
  // Name and language are read after the choice above, so they belong to the item that was chosen.
  const QString Name = Entity->Name();
  TSourceLanguage* Language = Entity->Language();
  if (Entity->LineNr() < 0) return;
  std::unique_ptr<TPascalTokenizer> Tokenizer = TPascalTokenizer::Create(Editor->GetCode());
  // A text edited since the parse may end before the entity's line or hold half-typed tokens
  // (an unclosed string) before the name: the former ends the search, the latter are passed.
  if (Entity->LineNr() >= Tokenizer->Lines()->Count()) return;
  Tokenizer->SetUseErrorToken(true);
  Tokenizer->SetLinePos(Entity->LineNr() + 1, std::max(Entity->ItemStartPos(), 1), false);
  // The first identifier equal to the name wins; other tokens are passed over, so for the name
  // Click in "procedure TForm1.Click" the identifier TForm1 is skipped. The search is not confined
  // to the entity's line but runs to the end of the text, and the cursor stays where it was if no
  // match turns up.
  for (;;) {
    const TTokenKind Kind = Tokenizer->ReadToken();
    if (Kind == tkNone) return;
    if (Kind != tkIdent) continue;
    // The entity's language decides how names compare; without one, case is ignored.
    const bool Same = Language ? Language->SameText(Tokenizer->TokenView(), Name)
                               : QStringView(Name).compare(Tokenizer->TokenView(), Qt::CaseInsensitive) == 0;
    if (Same) break;
  }
  Editor->SetCursorPos(Tokenizer->TokenStartLine() - 1, Tokenizer->TokenStartPos() - 1);
}

// --- the IDE ----------------------------------------------------------------------------------

std::unique_ptr<TKyxIDEServices> TDelphiIDEServices::Create() { return std::make_unique<TDelphiIDEServices>(); }

bool TDelphiIDEServices::GetAvailable() { return true; }

TIDEEditorServices TDelphiIDEServices::GetAvailableServices() { return {iesFind, iesFindInFiles}; }

void TDelphiIDEServices::Find(TCodeItem* Entity, TEditorInterface* Editor) {
  // A null Editor or Entity does not stop the command: the positioning is skipped and the command
  // runs with the cursor where it is.
  if (Editor) Editor->FocusEditor();
  PositionEditorAtEntityName(Entity, Editor);
  ExecuteAction(QStringLiteral("SearchFindCommand"));
}

void TDelphiIDEServices::FindInFiles(TCodeItem* Entity, TEditorInterface* Editor) {
  PositionEditorAtEntityName(Entity, Editor);
  ExecuteAction(QStringLiteral("SearchFileFindCommand"));
}

void TDelphiIDEServices::ExecuteAction(const QString& Name) {
  const auto Actions = TNotifierPersistent::GetNTAServices()->ActionList();
  QAction* Action = Actions ? Actions->FindAction(Name) : nullptr;
  if (!Action) throw EKvToolsException(QStringLiteral("Action %1 not found").arg(Name));
  // An explicitly disabled QAction ignores trigger() silently, so the state is tested first and
  // turned into an error the caller can show. The custom-action test uses the same message.
  if (!Actions->IsCustomAction(Action) || !Action->isEnabled())
    throw EKvToolsException(QStringLiteral("IDE Command disabled"));
  Action->trigger();
}

std::unique_ptr<TKyxIDEServices> TBDS3IDEServices::Create() { return std::make_unique<TBDS3IDEServices>(); }

TIDEEditorServices TBDS3IDEServices::GetAvailableServices() {
  return {iesFind, iesFindInFiles, iesFindReferences, iesFindLocalRefs};
}

void TBDS3IDEServices::FindLocalReferences(TCodeItem* Entity, TEditorInterface* Editor) {
  PositionEditorAtEntityName(Entity, Editor);
  ExecuteAction(QStringLiteral("actnKvFindLocalRefs"));
}

void TBDS3IDEServices::FindReferences(TCodeItem* Entity, TEditorInterface* Editor) {
  if (Editor) Editor->FocusEditor();
  PositionEditorAtEntityName(Entity, Editor);
  ExecuteAction(QStringLiteral("actnKvFindRefs"));
}

// --- the globals ------------------------------------------------------------------------------

namespace {

// The base factory doubles as the mark for "no class defined yet", which DefineKyxIDEServicesClass
// tests.
TKyxIDEServicesClass GServicesClass = &TKyxIDEServices::Create;
std::unique_ptr<TKyxIDEServices> GServices;

}  // namespace

TKyxIDEServices& KyxIDEServices() {
  if (!GServices) {
    KYX_ASSERT(GServicesClass != nullptr, "No IDE services class defined");
    GServices = GServicesClass();
  }
  return *GServices;
}

void DefineKyxIDEServicesClass(TKyxIDEServicesClass Class) {
  // The class can be set once, and only before the object exists, because KyxIDEServices keeps the
  // object it has made and would not notice a later change.
  KYX_ASSERT(GServicesClass == &TKyxIDEServices::Create, "The IDE services class is defined once");
  KYX_ASSERT(!GServices, "The IDE services object exists already");
  GServicesClass = Class;
}

void ReleaseKyxIDEServices() {
  // Afterwards a class can be defined again. A call to KyxIDEServices before that makes a base
  // object, and the next definition then fails its second assertion.
  GServices.reset();
  GServicesClass = &TKyxIDEServices::Create;
}

// --- the identifier search context --------------------------------------------------------------

bool TKyxIdentifierSearchContext::GetCustomSearchIdent(const QStringList& History, QString& Ident, bool& Forward) {
  // A dialog that returns false ends in Abort, which raises the silent EAbort and unwinds the
  // search command. The method therefore returns true or does not return at all.
  if (!AddinSubsystems().Analysis()->FindIdentifierDialog(History, Ident, Forward)) Abort();
  return true;
}

void TKyxIdentifierSearchContext::ShowIdentifierSearchStatus(TIdentifierSearcher& Searcher) {
  switch (IdentifierSearchOptions().FeedbackStyle()) {
    case sfsContext:
      AddinSubsystems().Analysis()->ShowFindMatchStatus(Searcher);
      break;
    case sfsHint:
      AddinSubsystems().Analysis()->ShowFindIdentifierStatus(Searcher);
      break;
    default:
      break;
  }
}

void TKyxIdentifierSearchContext::ShowSearchMatch(const QString&, int Line, int Column, int Length) {
  TIDEEditorInterface Editor;
  Editor.SetCursorPos(Line, Column);
  Editor.SetSelRect(TRect{Column, Line, Column + Length, Line});
  Editor.MakeCursorVisible();
}

void InstallKyxIdentifierSearchContext() {
  SetIdentifierSearchContext(std::make_shared<TKyxIdentifierSearchContext>());
}

// --- the built-in snippets ----------------------------------------------------------------------

void DefineCodeSnippets() {
  // The wizard subsystem must exist before this runs.
  TWizardSubsystem* Wizards = AddinSubsystems().Wizards();
  // Shared by the getter and setter types. A name written as <!...!> in a snippet body comes from
  // the macro list of its type, so a body that uses a new macro needs that macro added to the list
  // as well.
  const QStringList PropertyMacros{
      QStringLiteral("Classname"),    QStringLiteral("TrimmedClassName"), QStringLiteral("PropertyName"),
      QStringLiteral("FieldName"),    QStringLiteral("PropertyType"),     QStringLiteral("GetterName"),
      QStringLiteral("SetterName"),   QStringLiteral("WriteParam")};
  Wizards->DefineSnippetType(lanPascal, QStringLiteral("property-getter"), PropertyMacros,
                             {{QStringLiteral("Read Code"), QStringLiteral("Result := <!FieldName!>;")}});
  // With FieldName FCount and WriteParam Value, the first body reads "FCount := Value;" and the
  // second assigns only when the two differ. Lines in a body are separated by \r alone and
  // indented with a tab.
  Wizards->DefineSnippetType(
      lanPascal, QStringLiteral("property-setter"), PropertyMacros,
      {{QStringLiteral("Write Code"), QStringLiteral("<!FieldName!> := <!WriteParam!>;")},
       {QStringLiteral("Ext. Write Code"), QStringLiteral("if <!FieldName!> <> <!WriteParam!> then\r"
                                                          "begin\r"
                                                          "\t<!FieldName!> := <!WriteParam!>;\r"
                                                          "end;")}});
  Wizards->DefineSnippetType(
      lanPascal, QStringLiteral("method-implementation"),
      {QStringLiteral("Classname"), QStringLiteral("TrimmedClassName"), QStringLiteral("MemberName"),
       QStringLiteral("CallParams"), QStringLiteral("ReturnType"), QStringLiteral("CallInheritedMethod"),
       QStringLiteral("DefaultMethodBody")},
      {{QStringLiteral("Default method body"), QStringLiteral("<!DefaultMethodBody!>")},
       {QStringLiteral("Call inherited / base method"), QStringLiteral("<!CallInheritedMethod!>")}});
}

}  // namespace kyx
