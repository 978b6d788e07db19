// The class member editor: renaming classes, members and types, and the ripple that carries a
// rename into method implementations, descendants, access members, the code that uses the old
// name and the form designer.
#include "Editing/JarnexEditors.h"

#include "Editing/EditResults.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "Engine/CodePreferences.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"

#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kyx {

namespace {

std::shared_ptr<TIdentifierValidator> PascalValidator() {
  return TSourceLanguage::Instance(lanPascal)->IdentValidator();
}

// A name that ends in decimal digits reading as an Integer, as the designer and the wizards
// number new members (Button1, Method12); Button and Button1Click are none.
bool IsDefaultMemberName(const QString& Name) {
  qsizetype start = Name.size();
  while (start > 0 && Name[start - 1] >= u'0' && Name[start - 1] <= u'9') --start;
  if (start == Name.size()) return false;
  bool ok = false;
  Name.mid(start).toInt(&ok);
  return ok;
}

// The items of a list ordered by line, each once.
std::vector<TCodeItem*> ByLine(std::vector<TCodeItem*> Items) {
  std::stable_sort(Items.begin(), Items.end(), [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  Items.erase(std::unique(Items.begin(), Items.end()), Items.end());
  return Items;
}

// Appends the class-like types below Parent, nested ones included.
void CollectClasses(TCodeItem* Parent, std::vector<TClassItem*>& Classes) {
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    TCodeItem* child = Parent->Children(i);
    if (auto* c = dynamic_cast<TClassItem*>(child)) Classes.push_back(c);
    if (child->ChildCount() > 0) CollectClasses(child, Classes);
  }
}

// Replaces every entry of a comma-separated name list equal to OldName (without case) by
// NewName; True when one was replaced.
bool ReplaceListedName(QString& List, const QString& OldName, const QString& NewName) {
  if (List.isEmpty()) return false;
  QStringList names = List.split(u',');
  bool changed = false;
  for (QString& name : names)
    if (SameText(name.trimmed(), OldName)) {
      name = (name.startsWith(u' ') ? QStringLiteral(" ") : QString()) + NewName;
      changed = true;
    }
  if (changed) List = names.join(u',');
  return changed;
}

// The name after the last dot of a type reference, without generic parameters ("TStream" of
// "Classes.TStream", "TList" of "TList<Integer>").
QString BareTypeName(const QString& TypeName) {
  QString name = TypeName.trimmed();
  if (const qsizetype open = name.indexOf(u'<'); open >= 0) name.truncate(open);
  if (const qsizetype dot = name.lastIndexOf(u'.'); dot >= 0) name = name.mid(dot + 1);
  return name.trimmed().toLower();
}

// The names of a declaration that holds several ("FX, FY"), trimmed.
QStringList DeclaredNames(const QString& Name) {
  QStringList names = Name.split(u',');
  for (QString& name : names) name = name.trimmed();
  return names;
}

// Decides for an occurrence of a member's name whether it means the member of class C: a name
// standing alone, or after "Self", after C's name or a descendant's, or after a field,
// parameter or local variable whose declared type is one of these. After anything else (a
// unit's name, an object of another type, an expression the model cannot type) it means
// something else and stays.
class TMemberQualifierResolver {
public:
  TMemberQualifierResolver(TModuleItem* Module, TStrings* Code, TClassItem* C, const QString& OldName)
      : FCode(Code), FClass(C), FOldName(OldName.toLower()) {
    std::vector<TClassItem*> classes;
    if (Module) CollectClasses(Module, classes);
    for (TClassItem* c : classes)
      if (c->LineNr() >= 0 && !c->Stub()) FClasses.push_back(c);
    FClassNames.insert(BareTypeName(C->Name()));
    // Descendants declared in the unit, however deep.
    for (bool grown = true; grown;) {
      grown = false;
      for (TClassItem* c : classes)
        if (!c->Ancestor().isEmpty() && FClassNames.count(BareTypeName(c->Ancestor())) &&
            FClassNames.insert(BareTypeName(c->Name())).second)
          grown = true;
    }
    for (TClassItem* c : classes) FClassesByName.emplace(BareTypeName(c->Name()), c);
    if (Module)
      for (int i = 0; i < Module->ChildCount(); ++i)
        if (auto* proc = dynamic_cast<TProcItem*>(Module->Children(i)); proc && proc->LineNr() >= 0)
          FRoutines.push_back(proc);
  }

  bool Accept(int Line, QStringView Qualifier) {
    TProcItem* routine = RoutineAt(Line);
    if (Qualifier.isEmpty()) return !MeansAnotherClassMember(Line, routine);
    if (Qualifier.contains(u'.')) return false;
    const QString name = Qualifier.toString().toLower();
    if (name == u"self" || FClassNames.count(name)) return true;
    if (routine) {
      const std::map<QString, QString>& locals = LocalsOf(routine);
      if (auto it = locals.find(name); it != locals.end()) return FClassNames.count(it->second) > 0;
    }
    TClassItem* owner = FClass;
    if (auto* impl = dynamic_cast<TMethodImplItem*>(routine); impl && impl->Decl())
      owner = dynamic_cast<TClassItem*>(impl->Decl()->Parent());
    if (const TMemberItem* member = owner ? FindMember(owner, name) : nullptr)
      return (member->Kind() == ckField || member->Kind() == ckProperty) && FClassNames.count(BareTypeName(member->DataName()));
    return false;
  }

private:
  // A name standing alone in the declaration of another class, or in a method of another
  // class that has a member of that name, is that class's member (a wider scope reaches these
  // places).
  bool MeansAnotherClassMember(int Line, TProcItem* Routine) const {
    const TClassItem* declaring = nullptr;
    for (const TClassItem* c : FClasses)
      if (Line >= c->LineNr() && Line <= c->EndLine() && (!declaring || c->LineNr() >= declaring->LineNr())) declaring = c;
    if (declaring) return !FClassNames.count(BareTypeName(declaring->Name()));
    auto* impl = dynamic_cast<TMethodImplItem*>(Routine);
    auto* owner = impl && impl->Decl() ? dynamic_cast<TClassItem*>(impl->Decl()->Parent()) : nullptr;
    return owner && !FClassNames.count(BareTypeName(owner->Name())) && FindMember(owner, FOldName);
  }

  TProcItem* RoutineAt(int Line) const {
    for (TProcItem* proc : FRoutines)
      if (Line >= proc->LineNr() && Line <= proc->BodyEndLine()) return proc;
    return nullptr;
  }

  // The member Name (lower case) of C or of its ancestors in the unit.
  const TMemberItem* FindMember(const TClassItem* C, const QString& Name) const {
    for (int depth = 0; C && depth < 64; ++depth) {
      for (int i = 0; i < C->ChildCount(); ++i) {
        auto* member = dynamic_cast<const TMemberItem*>(C->Children(i));
        if (!member) continue;
        for (const QString& declared : DeclaredNames(member->Name()))
          if (declared.toLower() == Name) return member;
      }
      const auto it = FClassesByName.find(BareTypeName(C->Ancestor()));
      C = it == FClassesByName.end() || C->Ancestor().isEmpty() ? nullptr : it->second;
    }
    return nullptr;
  }

  // Parameters and local variables of a routine (inline ones too), lower-case name to type.
  const std::map<QString, QString>& LocalsOf(TProcItem* Routine) {
    auto found = FLocals.find(Routine);
    if (found != FLocals.end()) return found->second;
    std::map<QString, QString>& locals = FLocals[Routine];
    TProcItem* withParams = Routine->Decl() ? Routine->Decl() : Routine;
    try {
      const std::unique_ptr<TParamList> params = withParams->CreateParamList();
      for (int i = 0; params && i < params->Count(); ++i)
        locals[params->Params(i)->Name().toLower()] = BareTypeName(params->Params(i)->TypeName());
    } catch (const Exception&) {
      // Parameters the list cannot read are not known.
    }
    QString text;
    const int last = std::min(Routine->BodyEndLine(), FCode->Count() - 1);
    for (int line = Routine->HeaderEndLine() + 1; line <= last; ++line) text += FCode->Get(line) + u'\n';
    const std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(text);
    tokenizer->SetUseErrorToken(true);
    std::vector<QString> tokens;
    while (tokenizer->ReadToken() != tkNone)
      if (tokenizer->TokenKind() == tkIdent || tokenizer->TokenKind() == tkSymbol)
        tokens.push_back(tokenizer->Token().toLower());
    // "var A, B: T" in a var section or inline; the section goes on while "name :" or
    // "name ," follows a ";".
    const auto isName = [&tokens](size_t I) {
      return I < tokens.size() && !tokens[I].isEmpty() && (tokens[I][0].isLetter() || tokens[I][0] == u'_' || tokens[I][0] == u'&');
    };
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i] != u"var" || (i > 0 && tokens[i - 1] == u".")) continue;
      size_t j = i + 1;
      for (;;) {
        QStringList names;
        while (isName(j)) {
          names << tokens[j];
          if (j + 1 < tokens.size() && tokens[j + 1] == u",") {
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        if (names.isEmpty() || j >= tokens.size() || tokens[j] != u":") break;
        QString type;
        for (++j; isName(j) || (j < tokens.size() && tokens[j] == u"."); ++j) type += tokens[j];
        for (const QString& name : names) locals[name] = BareTypeName(type);
        while (j < tokens.size() && tokens[j] != u";") ++j;
        ++j;
        if (!(isName(j) && j + 1 < tokens.size() && (tokens[j + 1] == u":" || tokens[j + 1] == u","))) break;
      }
    }
    return locals;
  }

  TStrings* FCode;
  TClassItem* FClass;
  QString FOldName;
  std::vector<TClassItem*> FClasses;
  std::set<QString> FClassNames;
  std::map<QString, TClassItem*> FClassesByName;
  std::vector<TProcItem*> FRoutines;
  std::map<TProcItem*, std::map<QString, QString>> FLocals;
};

// The filter of a rename of one of C's members (see TMemberQualifierResolver).
TModuleEditor::TReplaceAcceptEvent MemberFilter(TModuleItem* Module, TStrings* Code, TClassItem* C,
                                                const QString& OldName) {
  if (!C) return nullptr;
  auto resolver = std::make_shared<TMemberQualifierResolver>(Module, Code, C, OldName);
  return [resolver](int Line, QStringView Qualifier) { return resolver->Accept(Line, Qualifier); };
}

}  // namespace

// --- options --------------------------------------------------------------------------------------

const TPublishedClass& TKyxRedivedErivivoOptions::PublishedTable() {
  static const std::unique_ptr<TPublishedClass> table = [] {
    using R = TKyxRedivedErivivoOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TKyxRedivedErivivoOptions"),
                                               QStringLiteral("JarnexEditors"), &TRedivedErivivoOptions::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("MethodRenameScope"), &R::MethodRenameScope, &R::SetMethodRenameScope,
                             &PascalMemberRenameScopeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("PropertyRenameScope"), &R::PropertyRenameScope,
                             &R::SetPropertyRenameScope, &PascalMemberRenameScopeTypeInfo()));
    t->Add(PublishedProperty(QStringLiteral("RenameClassInUnit"), &R::RenameClassInUnit, &R::SetRenameClassInUnit));
    t->Add(PublishedProperty(QStringLiteral("RenameFieldInMethods"), &R::RenameFieldInMethods,
                             &R::SetRenameFieldInMethods));
    t->Add(PublishedProperty(QStringLiteral("RenameFieldInPropAccess"), &R::RenameFieldInPropAccess,
                             &R::SetRenameFieldInPropAccess));
    return t;
  }();
  return *table;
}

TKyxRedivedErivivoOptions* TJarnexEditor::GetRedivedErivivoOptions() { return KyxRedivedErivivoOptions(); }

TDefaultRenameScope TJarnexEditor::DefaultProcRenameScope() const {
  // A routine has no class: a class scope means the unit.
  return const_cast<TJarnexEditor*>(this)->GetRedivedErivivoOptions()->MethodRenameScope() == mrsNone ? rsMethod
                                                                                                       : rsModule;
}

// --- dispatch -------------------------------------------------------------------------------------

void TJarnexEditor::RenameItem(TCodeItem* Item, const QString& OldName, const QString& NewName) {
  // A declaration the parser could not read whole is refused before its name changes in the
  // model, so that the refusal names it as it stands (a type kept as text is renamed as text).
  if (Item && !dynamic_cast<TUnhandledTypeItem*>(Item)) CheckBadFmt(Item);
  CheckNewItemName(Item, NewName);
  CheckNotInIncludeFile(Item);
  if (auto* impl = dynamic_cast<TMethodImplItem*>(Item)) {
    // An implementation is renamed through its declaration.
    if (auto* decl = dynamic_cast<TMethodItem*>(impl->Decl())) {
      RenameMethod(decl, OldName, NewName);
      return;
    }
  } else if (auto* field = dynamic_cast<TFieldItem*>(Item)) {
    RenameField(field, OldName, NewName);
    return;
  } else if (auto* method = dynamic_cast<TMethodItem*>(Item)) {
    RenameMethod(method, OldName, NewName);
    return;
  } else if (auto* property = dynamic_cast<TPropertyItem*>(Item)) {
    RenameProperty(property, OldName, NewName);
    return;
  } else if (auto* clause = dynamic_cast<TResClauseItem*>(Item)) {
    RenameResClause(clause, OldName, NewName);
    return;
  } else if (auto* c = dynamic_cast<TClassItem*>(Item)) {
    RenameClass(c, OldName, NewName);
    return;
  } else if (auto* delegate = dynamic_cast<TDelegateItem*>(Item)) {
    RenameDelegate(delegate, OldName, NewName);
    return;
  } else if (dynamic_cast<TUnhandledTypeItem*>(Item)) {
    RenameUnhandledType(Item, OldName, NewName);
    return;
  }
  TPascalModuleEditor::RenameItem(Item, OldName, NewName);
}

// --- the renames ----------------------------------------------------------------------------------

void TJarnexEditor::RenameField(TFieldItem* Item, QString OldName, QString NewName) {
  TModuleEditBatch batch(*this);
  TDesignerInterface* designer = Designer();
  if (designer && designer->IsComponent(Item)) {
    if (!designer->Capabilities().Contains(dsgnRenameComponent))
      throw EKvToolsException(QStringLiteral("Cannot rename components"));
    // The designer writes the declaration itself.
    designer->RenameComponent(Item->ParentName(), OldName, NewName);
  } else if (Item->Name().contains(u',')) {
    RenameGroupedField(Item, OldName, NewName);
    return;
  } else {
    Item->SetName(NewName);
    ReplaceHeaderName(Item, OldName, true);
  }
  EditResult()->AddMember(Item->LineNr());
  FieldRenamed(Item, OldName, NewName);
}

void TJarnexEditor::RenameGroupedField(TFieldItem* Item, const QString& OldName, const QString& NewName) {
  // "FX, FY: Integer" is one item: a rename names one of its names ("FX"), or all of them
  // with the changed ones ("FX, FZ" for "FX, FY"). Only the changed names' tokens change.
  QStringList names = DeclaredNames(Item->Name());
  const QStringList oldNames = DeclaredNames(OldName);
  const QStringList newNames = DeclaredNames(NewName);
  std::vector<std::pair<QString, QString>> renames;
  const auto indexOf = [&names](const QString& Name) {
    for (qsizetype i = 0; i < names.size(); ++i)
      if (SameText(names[i], Name)) return i;
    return qsizetype(-1);
  };
  if (oldNames.size() == 1 && newNames.size() == 1 && indexOf(OldName.trimmed()) >= 0) {
    renames.emplace_back(names[indexOf(OldName.trimmed())], NewName.trimmed());
  } else if (oldNames.size() == names.size() && newNames.size() == names.size()) {
    for (qsizetype i = 0; i < names.size(); ++i) {
      if (!SameText(oldNames[i], names[i]))
        throw EKvToolsException(Format(u"Cannot rename %s: the declaration names %s", {OldName, Item->Name()}));
      if (newNames[i] != names[i]) renames.emplace_back(names[i], newNames[i]);
    }
  } else {
    throw EKvToolsException(
        Format(u"Cannot rename %s to %s: the declaration names the fields %s; rename one of them at a time",
               {OldName, NewName, Item->Name()}));
  }
  for (const auto& [oldName, newName] : renames)
    for (const QString& other : names)
      if (!SameText(other, oldName) && SameText(other, newName))
        throw EKvToolsException(Format(u"Cannot rename %s to %s: the declaration names %s already",
                                       {oldName, newName, newName}));
  TModuleEditBatch batch(*this);
  for (const auto& [oldName, newName] : renames) {
    // The first occurrence from the item's start is the name in the declaration.
    bool first = true;
    const TReplaceAcceptEvent firstOnly = [&first](int, QStringView Qualifier) {
      const bool accept = first && Qualifier.isEmpty();
      first = false;
      return accept;
    };
    ReplaceIdentifier(TRect{RawItemStartPos(Item), Item->LineNr(), INT_MAX, Item->HeaderEndLine() + 1}, oldName,
                      newName, false, firstOnly);
    names[indexOf(oldName)] = newName;
    Item->SetName(names.join(QStringLiteral(", ")));
  }
  EditResult()->AddMember(Item->LineNr());
  for (const auto& [oldName, newName] : renames) FieldRenamed(Item, oldName, newName);
}

void TJarnexEditor::RenameMethod(TMethodItem* Item, QString OldName, QString NewName) {
  TModuleEditBatch batch(*this);
  TDesignerInterface* designer = Designer();
  if (designer && designer->IsEventHandler(Item)) {
    if (!designer->Capabilities().Contains(dsgnRenameEventHandler))
      throw EKvToolsException(QStringLiteral("Cannot rename Event Handler methods"));
    // The designer writes both headings itself.
    designer->RenameMethod(Item->ParentName(), OldName, NewName);
  } else {
    Item->SetName(NewName);
    TProcItem* impl = Item->Impl();
    if (impl && impl != Item) impl->SetName(NormalizeGenericName(NewName));
    // Implementation first: it stands below the declaration.
    if (impl && impl != Item) {
      ReplaceHeaderName(impl, OldName);
      if (Item->LineNr() >= 0) ReplaceHeaderName(Item, OldName);
    } else {
      ReplaceHeaderName(Item, OldName);
    }
  }
  EditResult()->AddMember(Item->LineNr());
  MethodRenamed(Item, OldName, NewName);
}

void TJarnexEditor::RenameProperty(TPropertyItem* Item, QString OldName, QString NewName) {
  TModuleEditBatch batch(*this);
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  // The accessors are recognised by the old name, so they are taken before the rename.
  TRWAccessEx readAccess = rwNone;
  TRWAccessEx writeAccess = rwNone;
  TMethodItem* readMethod = nullptr;
  TMethodItem* writeMethod = nullptr;
  TFieldItem* stateField = nullptr;
  if (auto* links = dynamic_cast<TPropertyLinks*>(Item->Links())) {
    readAccess = links->ReadAccess();
    writeAccess = links->WriteAccess();
    readMethod = links->ReadMethod();
    writeMethod = links->WriteMethod();
    if (links->HasStateField()) stateField = links->StateField();
  }
  const QString fieldName = Preferences()->StateFieldPrefix() + NewName;
  Item->SetName(NewName);
  if (readAccess == rwField) Item->SetReadSpec(fieldName);
  if (readAccess == rwMethod) Item->SetReadSpec(Item->DefaultReadMethodName(NewName));
  if (writeAccess == rwField) Item->SetWriteSpec(fieldName);
  if (writeAccess == rwMethod) Item->SetWriteSpec(Item->DefaultWriteMethodName(NewName));
  ReplaceHeader(Item);
  EditResult()->AddMember(Item->LineNr());

  if (readMethod && readAccess == rwMethod)
    RenameMethod(readMethod, readMethod->Name(), Item->DefaultReadMethodName(NewName));
  if (writeMethod && writeAccess == rwMethod)
    RenameMethod(writeMethod, writeMethod->Name(), Item->DefaultWriteMethodName(NewName));
  if (stateField) {
    const QString oldField = stateField->Name();
    RenameField(stateField, oldField, fieldName);
    if (!options->RenameFieldInMethods() && options->RenameFieldInPropAccess()) {
      for (TMethodItem* accessor : {readMethod, writeMethod}) {
        if (!accessor) continue;
        ReplaceIdentInProcCode(accessor, oldField, fieldName, options->PlainText());
        ReplaceIdentInPrologDef(accessor, oldField, fieldName);
      }
    }
  }
  PropertyRenamed(Item, OldName, NewName);
}

void TJarnexEditor::RenameResClause(TResClauseItem* Item, QString, QString NewName) {
  TModuleEditBatch batch(*this);
  Item->SetName(NewName);
  ReplaceHeader(Item);
  EditResult()->AddMember(Item->LineNr());
}

void TJarnexEditor::RenameClass(TClassItem* Item, QString OldName, QString NewName) {
  TModuleEditBatch batch(*this);
  TDesignerInterface* designer = Designer();
  if (Item->Kind() == ckClass && designer && designer->IsDesignerClass(Item->Name())) {
    if (!designer->Capabilities().Contains(dsgnRenameClass))
      throw EKvToolsException(Format(u"Cannot rename designer class %s.", {Item->Name()}));
    // The designer writes the heading itself.
    designer->RenameClass(OldName, NewName);
    EditResult()->SetContentsLine(Item->LineNr());
    ClassRenamed(Item, OldName, true, NewName);
    return;
  }
  NormalizeClass(Item);
  Item->SetName(NewName);
  ReplaceHeaderName(Item, OldName);
  EditResult()->SetContentsLine(Item->LineNr());
  ClassRenamed(Item, OldName, false, NewName);
}

void TJarnexEditor::RenameDelegate(TDelegateItem* Item, QString OldName, QString NewName) {
  TModuleEditBatch batch(*this);
  Item->SetName(NewName);
  ReplaceHeader(Item);
  EditResult()->AddMember(Item->LineNr());
  TypeRenamed(OldName, NewName);
}

void TJarnexEditor::RenameUnhandledType(TCodeItem*, QString OldName, QString NewName) {
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  const bool saved = options->RenameClassInUnit();
  const auto restore = qScopeGuard([options, saved] { options->SetRenameClassInUnit(saved); });
  options->SetRenameClassInUnit(true);
  TModuleEditBatch batch(*this);
  // The replacement throughout the unit renames the declaration too.
  TypeRenamed(OldName, NewName);
}

// --- the ripple -----------------------------------------------------------------------------------

void TJarnexEditor::TypeRenamed(const QString& OldName, const QString& NewName) {
  const std::shared_ptr<TIdentifierValidator> validator = PascalValidator();
  const QString oldBase = validator->StripGenericTypeParams(OldName);
  const QString newBase = validator->StripGenericTypeParams(NewName);
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  if (oldBase == newBase || !options->RenameClassInUnit()) return;
  TModuleEditBatch batch(*this);
  ReplaceIdentifier(0, Code()->Count(), oldBase, newBase, options->PlainText());
}

void TJarnexEditor::ClassRenamed(TClassItem* C, const QString& OldName, bool ThroughDesigner, const QString& NewName) {
  const std::shared_ptr<TIdentifierValidator> validator = PascalValidator();
  QString oldBase, oldParams, newBase, newParams;
  int oldCount = 0;
  int newCount = 0;
  validator->SplitGenericTypeParams(OldName, oldBase, oldCount, oldParams);
  validator->SplitGenericTypeParams(NewName, newBase, newCount, newParams);
  const bool generic = oldCount > 0 || newCount > 0;
  // Exact comparison: a change of letter case ripples too.
  if (!C || OldName == NewName) return;
  TModuleEditBatch batch(*this);
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  if (options->RenameClassInUnit()) {
    ReplaceIdentifier(0, Code()->Count(), oldBase, newBase, options->PlainText());
    // An ancestor named like the class itself (a class of the same name from another unit)
    // was caught by the replacement: the heading is written again from the model.
    if (C->LineNr() >= 0 && SameText(validator->StripGenericTypeParams(C->Ancestor()), oldBase)) ReplaceHeader(C);
    if (generic && !ThroughDesigner) RenameMethods(OldName, NewName);
  } else {
    if (!ThroughDesigner) RenameMethods(OldName, NewName);
    UpdateDescendants(C, OldName, NewName);
  }
}

void TJarnexEditor::RenameMethods(const QString& OldClassName, const QString& NewClassName) {
  const QString oldName = NormalizeGenericName(OldClassName);
  const QString newName = NormalizeGenericName(NewClassName);
  if (oldName == newName) return;
  TModuleEditBatch batch(*this);
  const bool nestedTypes = TSourceLanguage::Instance(lanPascal)->SupportsNestedTypes();
  std::vector<TCodeItem*> changed;
  TModuleItem* module = Module();
  for (int i = 0; i < module->ChildCount(); ++i) {
    auto* impl = dynamic_cast<TMethodImplItem*>(module->Children(i));
    if (!impl || impl->LineNr() < 0) continue;
    if (SameText(NormalizeGenericName(impl->BaseClass()), oldName)) {
      impl->SetBaseClass(newName);
      changed.push_back(impl);
    } else if (nestedTypes && impl->Decl() && impl->Decl()->Parent()) {
      // A method of a type nested in the renamed one: its path follows the model.
      const QString path = GetNormalizedFullNamePath(impl->Decl()->Parent());
      if (path != impl->BaseClass()) {
        impl->SetBaseClass(path);
        changed.push_back(impl);
      }
    }
  }
  const std::vector<TCodeItem*> sorted = ByLine(changed);
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) ReplaceHeader(*it);
}

void TJarnexEditor::UpdateDescendants(TClassItem* RefClass, const QString& OldName, const QString& NewName) {
  if (OldName == NewName) return;
  TModuleEditBatch batch(*this);
  std::vector<TClassItem*> classes;
  CollectClasses(Module(), classes);
  std::vector<TCodeItem*> changed;
  for (TClassItem* c : classes) {
    if (c == RefClass || c->Stub() || c->LineNr() < 0) continue;
    bool update = false;
    if (SameText(c->Ancestor(), OldName)) {
      c->SetAncestor(NewName);
      update = true;
    }
    QString interfaces = c->Interfaces();
    if (ReplaceListedName(interfaces, OldName, NewName)) {
      c->SetInterfaces(interfaces);
      update = true;
    }
    if (c->ClassifierKind() && c->ClassifierKind()->SupportsMultipleInheritance()) {
      QString ancestors = c->AdditionalAncestors();
      if (ReplaceListedName(ancestors, OldName, NewName)) {
        c->SetAdditionalAncestors(ancestors);
        update = true;
      }
    }
    if (update) changed.push_back(c);
  }
  const std::vector<TCodeItem*> sorted = ByLine(changed);
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    auto* c = static_cast<TClassItem*>(*it);
    NormalizeClass(c);
    ReplaceHeader(c);
  }
}

void TJarnexEditor::FieldRenamed(TFieldItem* F, const QString& OldName, const QString& NewName) {
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  if (!options->RenameFieldInMethods() || OldName == NewName) return;
  auto* c = dynamic_cast<TClassItem*>(F->Parent());
  KYX_ASSERT(c != nullptr, "A renamed field must belong to a class");
  TModuleEditBatch batch(*this);
  const TReplaceAcceptEvent filter = MemberFilter(Module(), Code(), c, OldName);
  RenameIdentInClassInterface(c, OldName, options->PlainText(), options->IncludeProlog(), NewName, filter);
  RenameIdentInClassMethods(c, OldName, NewName, options->IncludeProlog(), options->PlainText(), filter);
}

void TJarnexEditor::MethodRenamed(TMethodItem* M, const QString& OldName, const QString& NewName) {
  const std::shared_ptr<TIdentifierValidator> validator = PascalValidator();
  MemberRenamed(M, validator->StripGenericTypeParams(OldName), GetRedivedErivivoOptions()->MethodRenameScope(),
                validator->StripGenericTypeParams(NewName));
}

void TJarnexEditor::PropertyRenamed(TPropertyItem* P, const QString& OldName, const QString& NewName) {
  MemberRenamed(P, OldName, GetRedivedErivivoOptions()->PropertyRenameScope(), NewName);
}

void TJarnexEditor::MemberRenamed(TCodeItem* Member, const QString& OldName, TPascalMemberRenameScope DefaultScope,
                                  const QString& NewName) {
  if (DefaultScope == mrsNone || OldName == NewName) return;
  if (!GetRedivedErivivoOptions()->RenameDefaultNames() && IsDefaultMemberName(OldName)) return;
  auto* c = dynamic_cast<TClassItem*>(Member->Parent());
  KYX_ASSERT(c != nullptr, "A renamed member must belong to a class");
  DoMemberRenamed(c, Member->Kind(), DefaultScope, OldName, NewName);
}

void TJarnexEditor::DoMemberRenamed(TClassItem* C, TCodeItemKind MemberKind, TPascalMemberRenameScope DefaultScope,
                                    const QString& OldName, const QString& NewName) {
  TModuleEditBatch batch(*this);
  if (!ModuleContainsIdentifier(OldName)) return;
  TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
  TRenameScopeData data(MemberKind, OldName, NewName, C->Name(), DefaultScope);
  data.SetPlainText(options->PlainText());
  data.SetIncludeProlog(options->IncludeProlog());
  // The dialog's choices hold for this rename only.
  if (!data.Edit()) return;
  // Calls and uses qualified by an object of another type keep the old name.
  const TReplaceAcceptEvent filter = MemberFilter(Module(), Code(), C, OldName);
  switch (data.RenameScope()) {
    case mrsClass:
      RenameIdentInClassInterface(C, OldName, data.PlainText(), data.IncludeProlog(), NewName, filter);
      RenameIdentInClassMethods(C, OldName, NewName, data.IncludeProlog(), data.PlainText(), filter);
      break;
    case mrsModule:
      ReplaceIdentifier(TRect{0, 0, INT_MAX, Code()->Count()}, OldName, NewName, data.PlainText(), filter);
      break;
    case mrsNone:
      break;
  }
}

void TJarnexEditor::RenameIdentInClassInterface(TClassItem* C, const QString& OldName, bool PlainText,
                                                bool IncludeProlog, const QString& NewName,
                                                const TReplaceAcceptEvent& DoAccept) {
  KYX_ASSERT(Code(), "RenameIdentInClassInterface needs an open batch");
  if (!C || C->Stub() || C->LineNr() < 0) return;
  ReplaceIdentifier(TRect{0, IncludeProlog ? C->StartLine() : C->LineNr(), INT_MAX, C->EndLine() + 1}, OldName, NewName,
                    PlainText, DoAccept);
}

}  // namespace kyx
