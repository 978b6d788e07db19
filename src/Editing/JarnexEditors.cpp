// The class member editor: construction, its options, and adding fields and methods with
// their implementations, bodies, snippets and overload marks.
#include "Editing/JarnexEditors.h"
#include "Editing/PascalMemberCopiers.h"

#include "Editing/KyxCreationalWizards.h"
#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/EventInfos.h"
#include "Editing/TextHost/TextModuleLinks.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItemSort.h"
#include "Engine/CodePreferences.h"
#include "Engine/DelphiOperators.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "OptionsModel/JarnexOpts.h"
#include "Parser/PascalParamDetectors.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DataTyp.h"

#include <optional>

namespace kyx {

namespace {

// The __LINE__ here is that of this helper, the same for each caller, so the What text is what
// tells which check failed.
void AssertMember(bool Cond, const char* What) {
  if (!Cond) AssertFailed(QString::fromLatin1(What), "IDEExplorer\\JarnexEditors", __LINE__);
}

// Hands out the owning pointer by reference, so the getter below can fill it on first use and the
// reset can empty it again.
std::unique_ptr<TKyxRedivedErivivoOptions>& RenameOptionsInstance() {
  static std::unique_ptr<TKyxRedivedErivivoOptions> instance;
  return instance;
}

// The module editor factory that InitializeJarnexEditors found; FinalizeJarnexEditors puts it
// back. Empty while the class member editor is not installed.
std::optional<TModuleEditorFactory>& PreviousEditorFactory() {
  // An engaged optional is the sign that the editor is installed; that is a separate question from
  // what the stored factory does.
  static std::optional<TModuleEditorFactory> factory;
  return factory;
}

// Frees a new child of the tree again unless the write that made it succeeded.
class TNewChildGuard {
public:
  // Holds plain pointers and owns nothing: the child belongs to Parent, which has to outlive the
  // guard. When a write throws, the destructor deletes the half-made child from the tree during
  // unwinding.
  TNewChildGuard(TCodeItem* Parent, TCodeItem* Child) : FParent(Parent), FChild(Child) {}
  ~TNewChildGuard() {
    if (FChild) FParent->DeleteChild(FChild);
  }
  // A copy would delete the same child a second time.
  TNewChildGuard(const TNewChildGuard&) = delete;
  TNewChildGuard& operator=(const TNewChildGuard&) = delete;
  // Call this once the text is written; from then on the destructor does nothing and the child
  // stays in the tree.
  void Keep() { FChild = nullptr; }

private:
  TCodeItem* FParent;
  TCodeItem* FChild;
};

// Lines of a text split at CR LF, CR and LF, leading and trailing empty lines removed.
QStringList TrimmedLines(const TStrings& Lines) {
  // A line of blanks counts as empty too, while empty lines between others stay: "", "a", "", "b",
  // "  " gives "a", "", "b".
  QStringList result = Lines.ToStringList();
  while (!result.isEmpty() && result.front().trimmed().isEmpty()) result.removeFirst();
  while (!result.isEmpty() && result.back().trimmed().isEmpty()) result.removeLast();
  return result;
}

}  // namespace

// --- options --------------------------------------------------------------------------------------

TKyxRedivedErivivoOptions* KyxRedivedErivivoOptions() {
  // Created on the first call and again on the first call after a reset. A reset frees the object,
  // so callers should ask for the pointer each time instead of keeping it across start-up or
  // shutdown.
  auto& instance = RenameOptionsInstance();
  if (!instance) instance = std::make_unique<TKyxRedivedErivivoOptions>();
  return instance.get();
}

void ResetKyxRedivedErivivoOptions() { RenameOptionsInstance().reset(); }

// The table is built once, on the first call, and lives until the program ends. It names the base
// class's table function as its parent, so this table adds just the property introduced here.
const TPublishedClass& TKyxPascalEditorOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using O = TKyxPascalEditorOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TKyxPascalEditorOptions"),
                                               QStringLiteral("JarnexEditors"), &TPascalEditorOptions::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("PasteClassInsertsType"), &O::PasteClassInsertsType,
                             &O::SetPasteClassInsertsType));
    return t;
  }();
  return *table;
}

// Registering the options class and dropping the old options happens at each call; the factory is
// replaced just at the first one.
void InitializeJarnexEditors() {
  RegisterModuleEditorOptions(ModuleEditorOptionsClassOf<TKyxPascalEditorOptions>());
  ResetKyxRedivedErivivoOptions();
  // Pascal modules get the class member editor; other modules what they got before. A second
  // start-up keeps the factory the first one found.
  std::optional<TModuleEditorFactory>& previous = PreviousEditorFactory();
  // Without this return a second call would store our own factory as the previous one, and
  // FinalizeJarnexEditors would then put that back instead of the original.
  if (previous) return;
  previous = ModuleEditorFactory();
  // The old factory is captured by value, because FinalizeJarnexEditors moves out and empties the
  // optional it came from.
  ModuleEditorFactory() = [Previous = *previous](TModuleItem* Module, TEditSynchronizer* Synchronizer) {
    // A null module also goes to the previous factory, since its language cannot be asked.
    if (Module && Module->LanguageKind() == lanPascal)
      return std::unique_ptr<TModuleEditor>(std::make_unique<TJarnexEditor>(Module, Synchronizer));
    return Previous(Module, Synchronizer);
  };
}

// Undoes InitializeJarnexEditors. Emptying the optional lets a later start-up install the editor
// again, and makes a second call here leave the factory alone.
void FinalizeJarnexEditors() {
  if (std::optional<TModuleEditorFactory>& previous = PreviousEditorFactory()) {
    ModuleEditorFactory() = std::move(*previous);
    previous.reset();
  }
  RegisterModuleEditorOptions(ModuleEditorOptionsClassOf<TPascalEditorOptions>());
  ResetKyxRedivedErivivoOptions();
  TPascalInterfacePasteSettings::FreeInstance();
}

// Gives null for a null Editor and for an editor of another type, so callers have to test the
// result.
TJarnexEditor* JarnexEditor(TModuleEditor* Editor) { return dynamic_cast<TJarnexEditor*>(Editor); }

// --- construction ---------------------------------------------------------------------------------

TJarnexEditor::TJarnexEditor(TModuleItem* AModule, TEditSynchronizer* ASynchronizer)
    : TPascalModuleEditor(AModule, ASynchronizer), FEventVisibility(scPublished) {}

TJarnexEditor::~TJarnexEditor() = default;

// Sends each member kind to its own method, after the class and include file checks. The results
// of AddField and AddMethod are dropped, so a cancelled dialog looks the same to the caller as an
// added member.
void TJarnexEditor::AddMember(TClassItem* C, TCodeItemKind Kind, const QString& DefName) {
  AssertMember(C != nullptr, "AddMember needs a class");
  CheckNotInIncludeFile(C, false);
  switch (Kind) {
    case ckField:
      AddField(C, DefName);
      break;
    case ckMethod:
      AddMethod(C, DefName, nullptr);
      break;
    case ckProperty:
      AddProperty(C, DefName);
      break;
    case ckEvent:
      AddEvent(C, DefName, nullptr);
      break;
    case ckResClause:
      AddResClause(C);
      break;
    default:
      NotImplemented();
  }
}

// --- names and signatures -------------------------------------------------------------------------

QString TJarnexEditor::CheckDefMemberName(QString& DefName, TClassItem* C, const QString& AltName) {
  // DefName is changed in place as well as returned. An empty name is first filled from the
  // editor's selection; a name equal to the class's, or one that is no valid member name, gives
  // way to AltName; ChildNameOnTemplate then has the last word, so even AltName may come back
  // altered.
  if (DefName.isEmpty() && EditorInterface()) DefName = EditorInterface()->GetSelText().trimmed();
  if (SameText(DefName, C->Name()) ||
      !TSourceLanguage::Instance(lanPascal)->IdentValidator()->IsValidMemberName(ckField, DefName))
    DefName = AltName;
  DefName = C->ChildNameOnTemplate(DefName);
  return DefName;
}

// Proposes a name and a type for a new field from the statement at the cursor. DefName is a copy,
// so the caller's name stays as it was. ParentRef must already be the class, as AddField arranges.
void TJarnexEditor::DetectFieldSignature(TFieldItem* Field, QString DefName) {
  // Set before the detection, so Integer remains the type when there is no routine at the cursor,
  // no type is found or the detector throws.
  Field->SetDataName(DataTypeStrL(lanPascal, dtInteger));
  auto* c = dynamic_cast<TClassItem*>(Field->ParentRef());
  AssertMember(c != nullptr, "DetectFieldSignature needs the field's class");
  const QString altName = Preferences()->StateFieldPrefix() + QStringLiteral("Field");
  int line = -1;
  int column = 0;
  TProcItem* procImpl = nullptr;
  try {
    // The null checks come first so the cursor is looked up just when there is text and an editor;
    // the lookup fills line, column and procImpl for the steps below.
    if (Code() && EditorInterface() && GetImplementationAtCursor(line, column, procImpl) && procImpl) {
      std::unique_ptr<TCustomPascalParamDetector> detector = CreateParamDetectorInstance(c, procImpl);
      detector->BuildLocals(procImpl);
      TPascalAssignmentAnalyzer analyzer(Code());
      analyzer.AnalyzeLine(line);
      const bool hasSelection = EditorInterface()->HasSelection();
      // The assigned name is proposed when the caller gave none and nothing is selected. With the
      // cursor in "Total := Count * 2;" and Total unknown, the field becomes Total and its type is
      // that of "Count * 2".
      if (DefName.isEmpty() && !hasSelection && analyzer.IsAssignment()) {
        const QString left = analyzer.LValue().trimmed();
        int index = -1;
        // A name that already means something here needs no new field: a member of the class, a
        // local of the routine, or Result in a routine with a return type.
        const bool known = c->FindChildOnName(left, index) || detector->IsLocal(left) ||
                           (procImpl->HasReturnType() && SameText(left, QStringLiteral("Result")));
        QString checked = left;
        // Tried on a copy, because CheckDefMemberName rewrites its argument. If it would have to
        // change the name in any way, the left side is not used as a proposal.
        if (!known && CheckDefMemberName(checked, c, altName) == left) {
          DefName = left;
          // Moves the column to the start of the left side, so the IsLeft test below looks at the
          // assignment target and not at where the cursor happened to be.
          column = analyzer.Extent().left();
        }
      }
      if (DefName.isEmpty() && hasSelection) DefName = EditorInterface()->GetSelText().trimmed();
      // The type comes from the opposite side of the assignment: on the left the field will
      // receive the right expression, elsewhere it has to fit what stands on the left.
      const QString typeName = analyzer.IsAssignment() && analyzer.IsLeft(line, column)
                                   ? detector->GetExpressionType(analyzer.RExpression())
                                   : detector->GetExpressionType(analyzer.LValue());
      if (!typeName.trimmed().isEmpty()) Field->SetDataName(typeName);
    }
  } catch (const Exception&) {
    // Detection only proposes; the defaults stay.
  }
  // Outside the try block, so the field gets a checked name even after a failed detection.
  Field->SetName(CheckDefMemberName(DefName, c, altName));
}

// Finds the method body of C that the cursor stands in, or null. AddMethod passes the result to
// the new method as the member at the current line.
TCodeItem* TJarnexEditor::MethodImplAtCurLine(TClassItem* C) {
  int line = -1;
  int column = 0;
  if (!EditorInterface() || !EditorInterface()->GetCursorPos(line, column) || !Module()) return nullptr;
  // Plain routines are climbed out of, so a cursor in a routine nested in a method still finds
  // that method.
  TCodeItem* item = Module()->LineNrToItem(line);
  while (item && dynamic_cast<TProcData*>(item)) item = item->Parent();
  auto* impl = dynamic_cast<TMethodImplItem*>(item);
  // The class is matched by its full normalized name, the same form WriteMethodImpl stores as
  // BaseClass. The body of a method of another class gives null.
  if (impl && impl->Kind() == ckMethodImpl && SameText(impl->BaseClass(), GetNormalizedFullNamePath(C))) return impl;
  return nullptr;
}

// Gives a new member the visibility of the class member at or above the cursor, or Default when
// there is none, the class has no place in the text or the cursor is outside its body.
TVisibility TJarnexEditor::GetNewMemberVisibility(TClassItem* C, TVisibility Default) {
  int line = -1;
  int column = 0;
  if (C->LineNr() < 0 || !EditorInterface() || !EditorInterface()->GetCursorPos(line, column) || !Module())
    return Default;
  if (line <= C->HeaderEndLine() || line > C->EndLine()) return Default;
  for (int l = line; l > C->HeaderEndLine(); --l) {
    // Climbs from the innermost item to the direct child of C, so a line inside a nested type
    // counts with the visibility of that type.
    for (TCodeItem* item = Module()->LineNrToItem(l); item && item != C; item = item->Parent())
      if (item->Parent() == C) return item->Visibility();
  }
  return Default;
}

// --- fields ---------------------------------------------------------------------------------------

bool TJarnexEditor::AddField(TClassItem* C, const QString& DefName) {
  // Adds one field by way of the dialog and returns false if the user cancels, which happens
  // before the declaration is written. A wizard chosen in the dialog does its work after the field
  // has been declared.
  AssertMember(C->ClassifierKind()->AcceptedChildren().Contains(ckField), "The classifier accepts no fields");
  TModuleEditBatch batch(*this);
  TFieldEditInfo field(Designer());
  field.SetParentRef(C);
  DetectFieldSignature(&field, DefName);
  field.SetVisibility(Preferences()->StateFieldVisibility());
  // Helpers cannot hold instance data in Delphi, so their fields start out as class fields.
  if (C->ClassKind() == clHelper || C->ClassKind() == clRecordHelper) field.SetFieldKind(fkStatic);
  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(&field);
  if (!field.Edit()) return false;
  // The dialog may return a visibility that this kind of class does not accept, so it is checked
  // again before it decides the position.
  field.SetVisibility(C->ClassifierKind()->CheckVisibility(field.Visibility()));
  // A plain record has no visibility sections: the field joins the ones it has, at their end.
  if (IsPlainRecord(C)) {
    field.SetVisibility(scDefault);
    // The loop has no break, so the last field that has a place in the text decides. A record
    // without such fields keeps scDefault.
    for (int i = 0; i < C->ChildCount(); ++i)
      if (C->Children(i)->Kind() == ckField && C->Children(i)->LineNr() >= 0)
        field.SetVisibility(C->Children(i)->Visibility());
  }
  // The creational wizard writes constructors and destructors with bodies.
  if (const TCreationalWizardData* wizard = field.WizardData();
      wizard && (wizard->CreateConstructor() || wizard->CreateDestructor()))
    RequireImplementationSection();
  // Normalizing comes before the position is worked out, so that insPos refers to the class as it
  // stands afterwards.
  NormalizeClass(C);
  const int insPos = DefFieldInsPos(C, &field);
  field.SetIndention(GetMemberIndention(C));
  prolog->Commit(-1);
  EditResult()->AddMember(AddDeclaration(&field, insPos, prolog->Prolog()));
  if (TCreationalWizardData* wizard = field.WizardData()) {
    // HandleCreationalWizard asserts that there is a base class, so wizard data that names none
    // falls back to the class receiving the field.
    if (!wizard->GetBaseClass()) wizard->OnGetBaseClass = [C] { return C; };
    HandleCreationalWizard(*wizard);
  }
  CheckReferencedTypes(&field, C->Visibility() >= scPublic);
  return true;
}

// --- methods --------------------------------------------------------------------------------------

bool TJarnexEditor::AddMethod(TClassItem* C, const QString& DefName, TDelegateItem* Delegate) {
  // Fills a method item from the delegate or from the cursor's surroundings, lets the user edit
  // it, then writes declaration, body, bookmark and overload marks in that order. A cancelled
  // dialog returns false before any of these.
  AssertMember(C->ClassifierKind()->AcceptedChildren().Contains(ckMethod), "The classifier accepts no methods");
  TModuleEditBatch batch(*this);
  CheckRecordTakes(C, ckMethod);
  TMethodInfoItem method(memAddMethod, Options()->MemberInsertionMode());
  method.SetParentRef(C);
  method.SetMemberAtCurLine(MethodImplAtCurLine(C));
  QString name = DefName;
  if (Delegate) {
    // The delegate's name replaces DefName. "TClickEvent" loses "Event", then the "T", and leaves
    // "Click"; "TEvent" leaves nothing, so CheckDefMemberName falls back on the selection or
    // "NewMethod".
    name = Delegate->Name();
    if (name.endsWith(QStringLiteral("Event"), Qt::CaseInsensitive)) name.chop(5);
    if (name.startsWith(u'T', Qt::CaseInsensitive)) name.remove(0, 1);
    method.SetParameters(Delegate->Parameters());
    method.SetMethodKind(Delegate->MethodKind());
    method.SetDataName(Delegate->DataName());
    method.SetCallConvention(Delegate->CallConvention());
    method.SetVisibility(C->ClassifierKind()->CheckVisibility(Preferences()->EventhandlerVisibility()));
  } else {
    // The section the cursor stands in wins over the visibility remembered in the options.
    method.SetVisibility(
        C->ClassifierKind()->CheckVisibility(GetNewMemberVisibility(C, Options()->AddMethodVisibility())));
    // The name has to be set before DetectMethodSignature runs and is read back afterwards, since
    // the detection works on the item and may change it.
    method.SetName(name.isEmpty() && EditorInterface() ? EditorInterface()->GetSelText().trimmed() : name);
    DetectMethodSignature(&method);
    name = method.Name();
  }
  method.SetName(CheckDefMemberName(name, C, QStringLiteral("NewMethod")));
  // Comes after the delegate's signature was copied, so in an interface the preference replaces
  // the delegate's calling convention.
  if (C->Kind() == ckInterface || C->Kind() == ckDispInterface)
    method.SetCallConvention(Preferences()->IntfCallConvention());
  method.SetImplementationSnippet(QStringLiteral("Default method body"));
  method.SetAddToDoItem(Options()->AddToDoItem());

  std::unique_ptr<IPrologEditor> prolog = CreatePrologEditor(&method);
  if (!method.Edit()) return false;
  method.SetVisibility(C->ClassifierKind()->CheckVisibility(method.Visibility()));
  // Remembers the user's choice as the default for the next method. Records, interfaces and
  // helpers do not change it.
  if (C->ClassKind() == clClass) Options()->SetAddMethodVisibility(method.Visibility());
  // The body needs the implementation section: refused before the declaration is written.
  if (method.HasImplementation()) RequireImplementationSection();

  NormalizeClass(C);
  const int insPos = DefMethodInsPos(C, &method);
  method.SetIndention(GetMemberIndention(C));
  prolog->Commit(-1);
  const int line = AddDeclaration(&method, insPos, prolog->Prolog());
  EditResult()->SetContentsLine(C->LineNr());
  EditResult()->AddMember(line);
  if (method.HasImplementation()) {
    // Link stays false because method is a local object: a link from the body in the tree would
    // point to it after this call has ended. The position -1 lets WriteMethodImpl choose the
    // place.
    TMethodImplItem* impl = WriteMethodImpl(C, &method, false, -1, nullptr, false, DefaultMethodBody(&method));
    // The first statement line: the line after "begin", below a heading of any length.
    if (EditorInterface())
      EditorInterface()->DropBookmark(impl->BeginLine() + 1, 0, JarnexOptions()->AddMethodBookmark());
  }
  // Done last, so the other methods of this name are marked after the new declaration and its body
  // are in place.
  if (method.MarkOverload()) MarkExistingMethodsOverload(&method);
  CheckReferencedTypes(&method, C->Visibility() >= scPublic);
  return true;
}

int TJarnexEditor::AddMethodImpl(TClassItem* C, TMethodItem* M, bool Link, int InsPos, const QString& BodyStr) {
  return AddMethodImplEx(C, M, Link, InsPos, nullptr, false, BodyStr);
}

int TJarnexEditor::AddMethodImplEx(TClassItem* C, TMethodItem* M, bool Link, int InsPos, TStrings* Prolog,
                                   bool FullBody, const QString& BodyStr) {
  // Returns the line of the new heading, as placed by the write.
  return WriteMethodImpl(C, M, Link, InsPos, Prolog, FullBody, BodyStr)->LineNr();
}

// Makes a body item from the declaration, puts it into the module and writes its text. The
// returned item belongs to the module. If the write throws, the guard removes the item again.
TMethodImplItem* TJarnexEditor::WriteMethodImpl(TClassItem* C, TMethodItem* M, bool Link, int InsPos,
                                                TStrings* Prolog, bool FullBody, const QString& BodyStr) {
  // A method body never goes into the interface part of a unit without implementation section.
  RequireImplementationSection();
  // Worked out before the new item joins the module, so the search does not meet an item that has
  // no place yet. Any value other than -1 is used as given.
  if (InsPos == -1) InsPos = DefMethodImplInsPos(C, M);
  TModuleItem* module = Module();
  auto* impl = module->InsertChild(std::make_unique<TMethodImplItem>());
  TNewChildGuard guard(module, impl);
  impl->AssignDeclaration(M);
  impl->SetName(NormalizeGenericName(impl->Name()));
  impl->SetIndention(0);
  // Starts from an empty set, so of the declaration's directives just the class method mark is
  // carried over. Delphi wants "class" in both headings, while marks such as virtual belong to the
  // declaration.
  TMethodDirectives directives;
  if (M->Directive(pdClassMethod)) directives.Include(pdClassMethod);
  impl->SetDirectives(directives);
  // Calling convention and hints stay with the declaration and are cleared from the copied item.
  impl->SetCallConvention(ccDefault);
  impl->SetHintDirectives(THintDirectives{});
  impl->SetDeprecatedInfo(QString());
  impl->SetBaseClass(GetNormalizedFullNamePath(C));
  if (FullBody)
    AddProcImplementationEx(impl, InsPos, BodyStr, Prolog);
  else
    AddProcImplementation(impl, InsPos, BodyStr, Prolog);
  guard.Keep();
  // Both directions are set together. Ask for the link just when M lives in the tree as long as
  // its body does.
  if (Link) {
    M->SetImpl(impl);
    impl->SetDecl(M);
  }
  return impl;
}

// --- bodies ---------------------------------------------------------------------------------------

QString TJarnexEditor::GetDefaultMethodBody(TMethodItem* M) const {
  // Picks the body in three steps: an inherited call where one fits, then an open "Result := ;"
  // for functions and operators with parameters, otherwise nothing.
  const TCodeItem* c = M->ParentRef();
  const TMethodKind kind = M->MethodKind();
  // Records have no ancestor to call. Constructors and destructors call theirs unless they are
  // class methods; other methods do so when they override or handle a message.
  bool callInherited;
  if (c && c->Kind() == ckRecord)
    callInherited = false;
  else if (kind == mkConstructor || kind == mkDestructor)
    callInherited = !M->IsClassMethod();
  else
    callInherited = M->BindingKind() == bkOverride || M->BindingKind() == bkMessage;
  if (callInherited) {
    // For a method Area whose call string is "(X)" this gives "Result := inherited Area(X);".
    if (M->HasReturnType()) return Format(u"Result := inherited %s%s;\r", {M->Name(), M->CallString()});
    return QStringLiteral("inherited;\r");
  }
  if (kind == mkFunction) return QStringLiteral("Result := ;");
  if (kind == mkOperator) return IsDelphiParamLessOperator(M->Name()) ? QString() : QStringLiteral("Result := ;");
  return QString();
}

// A method from the dialog brings its own snippet and to-do choice, so its body is built from
// those. Other methods get the default body, formatted under their full name, and need ParentRef
// for that.
QString TJarnexEditor::DefaultMethodBody(TMethodItem* M) {
  if (auto* info = dynamic_cast<TMethodInfoItem*>(M)) return GetMethodInfoBody(info);
  AssertMember(M->ParentRef() != nullptr, "DefaultMethodBody needs the method's class");
  return FormatBodyStr(GetDefaultMethodBody(M), GetNormalizedFullNamePath(M->ParentRef()) + u'.' + M->Name());
}

QString TJarnexEditor::GetMethodInfoBody(TMethodInfoItem* M) {
  QStringList lines;
  // Without a snippet name the body consists of the to-do line alone, or is empty.
  if (!M->ImplementationSnippet().isEmpty()) {
    std::unique_ptr<TStringList> macros = CreateMemberSnippetMacros(M);
    const QString callString = M->CallString();
    macros->AddPair(QStringLiteral("MemberName"), M->Name());
    macros->AddPair(QStringLiteral("ReturnType"), M->DataName());
    macros->AddPair(QStringLiteral("CallParams"), callString);
    const TCodeItem* c = M->ParentRef();
    // Records get no macro for an inherited call, in line with GetDefaultMethodBody.
    if (!c || c->Kind() != ckRecord)
      macros->AddPair(QStringLiteral("CallInheritedMethod"),
                      Format(u"%sinherited %s%s;", {M->MethodKind() == mkFunction ? QStringLiteral("Result := ") : QString(),
                                                    M->Name(), callString}));
    // Offers the default body as a macro, so a snippet can include it or leave it out.
    macros->AddPair(QStringLiteral("DefaultMethodBody"), GetDefaultMethodBody(M));
    std::unique_ptr<TStringList> code =
        ExpandSnippetCode(QStringLiteral("method-implementation"), M->ImplementationSnippet(), macros.get());
    lines = TrimmedLines(*code);
  }
  // Comes after the trimmed snippet code, so no blank line separates the two.
  if (M->AddToDoItem()) {
    const TCodeItem* c = M->ParentRef();
    lines << SDefaultTODOItem((c ? GetNormalizedFullNamePath(c) + u'.' : QString()) + M->Name());
  }
  return lines.join(QStringLiteral("\r\n"));
}

// --- snippets -------------------------------------------------------------------------------------

void TJarnexEditor::AddImplementationSnippet(TList* Selection, const QString& SnippetName) {
  // Encloses the whole selection; the batch that each method opens for itself nests in this one.
  TModuleEditBatch batch(*this);
  // Sorts a copy, so the caller's selection keeps its order.
  TList sorted;
  for (int i = 0; i < Selection->Count(); ++i) sorted.Add(Selection->Get(i));
  sorted.Sort(CodeItemLineNrSort);
  // Handles the methods from the end of the sorted list to its start. Selected items that are not
  // methods are passed over.
  for (int i = sorted.Count(); i-- > 0;) {
    auto* item = static_cast<TCodeItem*>(sorted.Get(i));
    if (auto* method = dynamic_cast<TMethodItem*>(item); method && item->Kind() == ckMethod)
      AddSnippetToMethodImplementation(method, SnippetName);
  }
}

void TJarnexEditor::AddSnippetToMethodImplementation(TMethodItem* Method, const QString& SnippetName) {
  TModuleEditBatch batch(*this);
  // Methods that take no implementation are left unchanged.
  if (!Method->HasImplementation()) return;
  TMethodInfoItem copy(memAddMethod, Options()->MemberInsertionMode());
  copy.Assign(Method);
  // GetMethodInfoBody reads the class from ParentRef, both for the macros and for the choice of an
  // inherited call, so a method without one gets its parent in the tree.
  copy.SetParentRef(Method->ParentRef() ? Method->ParentRef() : Method->Parent());
  // With the to-do line off, a snippet that expands to nothing gives an empty text, which the test
  // below relies on.
  copy.SetAddToDoItem(false);
  copy.SetMarkOverload(false);
  copy.SetImplementationSnippet(SnippetName);
  const QString text = GetMethodInfoBody(&copy);
  auto* c = dynamic_cast<TClassItem*>(Method->Parent());
  if (TProcItem* impl = Method->Impl(); impl && impl->LineNr() >= 0) {
    if (text.trimmed().isEmpty()) return;
    // Lands in front of the closing line, so the snippet follows the statements the body already
    // has.
    InsertBlockLines(text, impl->EndLine());
  } else if (c) {
    // The method has no written body yet, so one is created, even when the snippet came out empty.
    AddMethodImpl(c, Method, false, -1, text);
  }
}

// Indents by one block level and leaves blank lines as they are. With an indention of 2, "x;", "",
// "y;" becomes "  x;", "", "  y;".
void TJarnexEditor::InsertBlockLines(const QString& Text, int Line) {
  TStringList lines;
  lines.SetText(Text);
  const QString indent(Options()->BlockIndention(), u' ');
  // The fragment is a shared buffer; lines left from an earlier write would go into the text
  // again.
  Fragment()->Clear();
  for (int i = 0; i < lines.Count(); ++i)
    Fragment()->Add(lines.Strings(i).trimmed().isEmpty() ? lines.Strings(i) : indent + lines.Strings(i));
  InsertFragment(nullptr, Line, true);
}

// --- creational wizard output ---------------------------------------------------------------------

void TJarnexEditor::WriteCreationalMethod(TClassItem* C, TMethodItem* Source, TMethodKind Kind,
                                          const QString& Name, const std::function<QString(TMethodItem*)>& Body) {
  // Unlike the items of AddField and AddMethod, this one joins the class before it is written.
  // That is why its body can be linked to it below.
  auto* m = C->InsertChild(std::make_unique<TMethodItem>());
  TNewChildGuard guard(C, m);
  if (Source) m->AssignDeclaration(Source);
  // A constructor made from Source keeps the name it copied; Name serves when there is no source,
  // and for destructors.
  if (!Source || Kind == mkDestructor) m->SetName(Name);
  m->SetParentRef(C);
  m->SetMethodKind(Kind);
  const TVisibility vis =
      C->ClassifierKind()->CheckVisibility(Source && Kind == mkConstructor ? Source->Visibility() : scPublic);
  m->SetVisibility(vis);
  // A destructor overrides Destroy. A constructor overrides when its copied binding is anything
  // but static, so a virtual source gives an override.
  if (Kind == mkDestructor || m->BindingKind() != bkStatic) m->SetBindingKind(bkOverride);
  // Has to run before the declaration is written: the constructor callback adds the wizard's
  // parameters to m, and both headings must show them.
  const QString body = Body(m);
  const int insPos = DefMethodInsPosSign(C, vis, Kind, m->Name());
  m->SetIndention(GetMemberIndention(C));
  EditResult()->AddMember(AddDeclaration(m, insPos, nullptr));
  if (m->HasImplementation()) AddMethodImplEx(C, m, true, -1, nullptr, false, body);
  // Reached after declaration and body are written; a failure in either takes the new method out
  // of the class again.
  guard.Keep();
}

// Brings the wizard's code into the class: initialization into a constructor and finalization into
// a destructor, each either newly written or extended. An existing one without a written body is
// left as it is.
void TJarnexEditor::HandleCreationalWizard(TCreationalWizardData& WizardData) {
  TClassItem* c = WizardData.GetBaseClass();
  AssertMember(c != nullptr, "The creational wizard data names no class");
  TModuleEditBatch batch(*this);
  const bool genericInherited = Preferences()->UseGenericInherited();
  const QString initCode = WizardData.BuildInitializationCode();
  const QString finalCode = WizardData.BuildFinalizationCode();

  // Serves two purposes: the pattern for a new constructor, or the constructor to extend when none
  // is to be created.
  TMethodItem* ctor = WizardData.TargetConstructor();
  if (WizardData.CreateConstructor()) {
    WriteCreationalMethod(c, ctor, mkConstructor, QStringLiteral("Create"), [&](TMethodItem* M) {
      // The inherited call passes the constructor's own arguments, taken before the wizard
      // adds its parameters.
      const QString inheritedArgs = M->CallString();
      WizardData.InsertParameters(M);
      const QString inheritedCall =
          genericInherited ? QStringLiteral("inherited;") : Format(u"inherited %s%s;", {M->Name(), inheritedArgs});
      // The inherited call comes first, so the ancestor is set up before the wizard's code runs.
      return inheritedCall + QStringLiteral("\r\n") + initCode;
    });
  } else if (ctor && ctor->Impl() && ctor->Impl()->LineNr() >= 0) {
    TProcItem* impl = ctor->Impl();
    // The parameters are worked out first: a list the wizard cannot extend refuses the whole
    // change before a line is written.
    const QString before = ctor->Parameters();
    WizardData.InsertParameters(ctor);
    const QString after = ctor->Parameters();
    // Puts the old list back, so the model agrees with the text until the headings are rewritten.
    ctor->SetParameters(before);
    if (!initCode.isEmpty()) InsertBlockLines(initCode, impl->EndLine());
    // If the wizard added no parameters, the headings are not touched.
    if (after != before) {
      ctor->SetParameters(after);
      // Declaration and body need the same list before ReplaceMethodHeaders writes the headings.
      impl->SetParameters(after);
      ReplaceMethodHeaders(ctor);
    }
  }

  TMethodItem* dtor = WizardData.TargetDestructor();
  if (WizardData.CreateDestructor()) {
    // The reverse of the constructor's order: the wizard's cleanup runs before the inherited
    // destructor. No line break is added between the two, so the finalization code has to bring
    // its own.
    WriteCreationalMethod(c, nullptr, mkDestructor, QStringLiteral("Destroy"), [&](TMethodItem*) {
      return finalCode +
             (genericInherited ? QStringLiteral("inherited;") : Format(u"inherited %s;", {QStringLiteral("Destroy")}));
    });
  } else if (dtor && dtor->Impl() && dtor->Impl()->LineNr() >= 0 && !finalCode.isEmpty()) {
    // Goes in right below "begin", ahead of the existing statements and so ahead of an inherited
    // call among them.
    InsertBlockLines(finalCode, dtor->Impl()->BeginLine() + 1);
  }
}

// --- overload marks -------------------------------------------------------------------------------

void TJarnexEditor::MarkExistingMethodsOverload(TMethodItem* M) {
  // AddMethod passes a local item whose class is known through ParentRef; the tree parent serves
  // for items without one.
  TCodeItem* parent = M->ParentRef() ? M->ParentRef() : M->Parent();
  if (!parent) return;
  TModuleEditBatch batch(*this);
  for (int i = 0; i < parent->ChildCount(); ++i) {
    auto* other = dynamic_cast<TMethodItem*>(parent->Children(i));
    // M itself is skipped, as its own mark is not set here. Names are compared without regard to
    // case, as Pascal does.
    if (!other || other == M || other->Kind() != ckMethod || !SameText(other->Name(), M->Name())) continue;
    // A method that already has the mark keeps its heading as written.
    if (other->Directive(pdOverload)) continue;
    other->SetDirective(pdOverload, true);
    ReplaceHeader(other);
  }
}

// Marks the methods it is given without comparing names, so the caller has to collect the right
// ones, as AddOperators does for conversion operators. Entries that are no methods or already have
// the mark are skipped.
void TJarnexEditor::MarkMethodsOverload(TList* List) {
  TModuleEditBatch batch(*this);
  for (int i = 0; i < List->Count(); ++i) {
    auto* method = dynamic_cast<TMethodItem*>(static_cast<TCodeItem*>(List->Get(i)));
    if (!method || method->Directive(pdOverload)) continue;
    method->SetDirective(pdOverload, true);
    ReplaceHeader(method);
  }
}

}  // namespace kyx
