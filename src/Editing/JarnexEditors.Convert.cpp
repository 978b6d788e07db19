// Member conversions of the class member editor: a member becomes another kind of member (a
// field a property or a method, a method a field, a property or a routine, a property or an
// event a field or a method, a routine a method or a routine at unit level), several fields
// become properties at once, and a property can be broken up into the members it reads and
// writes.
#include "Editing/JarnexEditors.h"

#include "Editing/EditResults.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodePreferences.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "Engine/SourceLanguages.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <QScopeGuard>

namespace kyx {

namespace {

// ConversionOptions offers this set as sources and targets alike, and ConvertMember tests the
// source kind against it. Membership does not make a pair valid: a field to a routine passes the
// set and is refused by the switch in ConvertMember.
constexpr TCodeItems ConvertibleKinds{ckProcedure, ckField, ckMethod, ckProperty, ckEvent};

// The cast is unchecked, so a list passed here may hold nothing but code items.
TCodeItem* ConvertedItem(const TList& List, int Index) { return static_cast<TCodeItem*>(List.Get(Index)); }

// The routine holding Item that is not nested in another routine; nil when none.
TProcItem* OutermostRoutineOf(TCodeItem* Item) {
  TProcItem* result = nullptr;
  // The walk goes on to the top instead of stopping at the first routine, so the last hit wins:
  // for C nested in B nested in A the result is B first, then A. A routine with no routine above
  // it gives nil.
  for (TCodeItem* parent = Item->Parent(); parent; parent = parent->Parent())
    if (auto* proc = dynamic_cast<TProcItem*>(parent)) result = proc;
  return result;
}

// Getter and setter of a converted field have bodies: they need the implementation section.
void RequireAccessMethodPlace(const TJarnexEditor& Editor, const TClassItem* C,
                              const TFieldToPropertyOptions& Options) {
  if (C->ClassifierKind()->HasImplementation() && (Options.ReadAccess == rwMethod || Options.WriteAccess == rwMethod))
    Editor.RequireImplementationSection();
}

// Being noreturn, it can end a switch branch without a break, as ConvertMember does. The number in
// the message is the enum's integer value.
[[noreturn]] void UnsupportedConversion(TCodeItemKind Kind) {
  Refuse(Format(u"Unsupported member conversion (code: %d)", {QString::number(static_cast<int>(Kind))}));
}

[[noreturn]] void InvalidClassifierConversion() {
  Refuse(QStringLiteral("Invalid conversion for this Classifier type"));
}

// A yes/no confirmation; True on Yes.
bool ConfirmConversion(TObject* Sender, const QString& Text) {
  TQuestion question;
  question.DlgType = mtConfirmation;
  question.Buttons = TMsgDlgButtons{mbYes, mbNo};
  // Any answer other than Yes counts as No. The callers do not cancel on No: they go on converting
  // and keep the members they asked about.
  return TQuestionDialogMessage::Execute(Sender, Text, question).ModalResult == mrYes;
}

}  // namespace

// --- what this editor converts ----------------------------------------------------------------------

TMemberConversionOptions TJarnexEditor::ConversionOptions() {
  TMemberConversionOptions result;
  result.SupportedSources = ConvertibleKinds;
  result.SupportedTargets = ConvertibleKinds;
  // Several members may be selected, but ConvertMembers takes more than one only when all are
  // fields and the target is a property.
  result.MultipleSelection = true;
  return result;
}

// --- several members ----------------------------------------------------------------------------------

void TJarnexEditor::ConvertMembers(TClassItem* BaseClass, TList* SourceMembers, TCodeItemKind TargetKind) {
  // An empty selection is a quiet no-op here, while ConvertMember aborts on a null member.
  if (!SourceMembers || SourceMembers->Count() == 0) return;
  bool allFields = true;
  for (int i = 0; i < SourceMembers->Count() && allFields; ++i)
    allFields = dynamic_cast<TFieldItem*>(ConvertedItem(*SourceMembers, i)) != nullptr;
  // A single field takes this path too, so a call from here reaches the field branch of
  // ConvertMember only with ckEvent as target.
  if (allFields && TargetKind == ckProperty) {
    ConvertFieldsToProperties(BaseClass, SourceMembers);
    return;
  }
  if (SourceMembers->Count() > 1) NotImplemented(QStringLiteral("Converting multiple members"));
  ConvertMember(BaseClass, ConvertedItem(*SourceMembers, 0), TargetKind);
}

// --- one member ------------------------------------------------------------------------------------------

void TJarnexEditor::CheckConversionInDesigner(TClassItem* BaseClass, TCodeItem* Source) {
  TDesignerInterface* designer = Designer();
  // The restrictions apply only to a class with a designer; everything else passes unchecked.
  if (!designer || BaseClass->Kind() != ckClass) return;
  bool refused = designer->IsComponent(Source);
  // A component is refused outright. An event handler is refused when it is wired, or, wired or
  // not, when the options forbid deleting methods, because a conversion deletes or renames its
  // source.
  if (!refused && designer->IsEventHandler(Source))
    refused = JarnexOptions()->DesignerRestrictions().Contains(drDeleteMethod) || designer->IsWiredEventHandler(Source);
  if (refused)
    Refuse(QStringLiteral("Conversion of Components and (wired) Event Handlers not allowed\r\n") +
                     QStringLiteral("Use Refactoring \"Copy To...\" instead"));
}

void TJarnexEditor::ConvertMember(TClassItem* BaseClass, TCodeItem* Source, TCodeItemKind TargetKind) {
  if (!BaseClass || !Source) throw EAbort();
  // This check comes before the batch opens, so its refusal happens with no edit begun.
  CheckConversionInDesigner(BaseClass, Source);
  // The batch spans the whole conversion: helpers such as ConvertFieldToProperty assert that
  // Code() is set, which takes an open batch.
  TModuleEditBatch batch(*this);

  const TCodeItemKind sourceKind = Source->Kind();
  // Resolution clauses are not in ConvertibleKinds, so this test must come before the next one for
  // the user to get a readable reason instead of a kind number.
  if (sourceKind == ckResClause) Refuse(QStringLiteral("Method resolution clauses cannot be converted"));
  if (!ConvertibleKinds.Contains(sourceKind)) UnsupportedConversion(sourceKind);
  // A constant is a field item too and gets past the kind test, so it is told apart by its field
  // kind.
  if (auto* field = dynamic_cast<TFieldItem*>(Source); field && field->FieldKind() == fkConst)
    Refuse(QStringLiteral("Constants cannot be converted"));
  // A routine leaves the class, so only the other targets have to be a kind that this classifier
  // accepts as a child.
  if (TargetKind != ckProcedure && !BaseClass->ClassifierKind()->AcceptedChildren().Contains(TargetKind))
    InvalidClassifierConversion();
  // Equal kinds leave nothing to convert, with one exception: a nested routine can still move out
  // to unit level.
  if (sourceKind == TargetKind) {
    auto* routine = dynamic_cast<TProcData*>(Source);
    if (TargetKind != ckProcedure || !routine || !routine->IsNested()) throw EAbort();
    MoveNestedRoutineToUnitLevel(routine);
    return;
  }

  // The getter of a class property is static: a virtual class function cannot become one.
  if (auto* method = dynamic_cast<TMethodItem*>(Source); method && TargetKind == ckProperty &&
                                                        method->IsClassMethod() && method->BindingKind() != bkStatic)
    Refuse(QStringLiteral("A virtual class function cannot read a class property"));
  // A new method's body needs the implementation section.
  if (TargetKind == ckMethod && sourceKind != ckProcedure && BaseClass->ClassifierKind()->HasImplementation())
    RequireImplementationSection();

  // The class is touched only after the checks above have passed. The static casts in the switch
  // rest on the source kind tested right before each of them.
  NormalizeClass(BaseClass);
  switch (TargetKind) {
    case ckProcedure:
      if (sourceKind != ckMethod) UnsupportedConversion(sourceKind);
      ConvertMethodToRoutine(static_cast<TMethodItem*>(Source));
      break;
    case ckMethod:
      // A routine moves as text with its body, while a field or property becomes a new or reused
      // member in ConvertToFieldOrMethod.
      if (sourceKind == ckProcedure)
        ConvertRoutineToMethod(BaseClass, static_cast<TProcData*>(Source));
      else
        ConvertToFieldOrMethod(BaseClass, Source, ckMethod);
      break;
    case ckField:
      if (sourceKind == ckField) UnsupportedConversion(sourceKind);
      ConvertToFieldOrMethod(BaseClass, Source, ckField);
      break;
    case ckProperty:
    // Both targets share this path, which always makes a property item. Turning a property into an
    // event, or the reverse, ends in the refusal of the last branch.
    case ckEvent:
      if (sourceKind == ckField) {
        TFieldToPropertyOptions options;
        // False means that the user gave no options, and the whole command is abandoned.
        if (!GetFieldToPropertyOptions(BaseClass->ClassKind(), options)) throw EAbort();
        RequireAccessMethodPlace(*this, BaseClass, options);
        ConvertFieldToProperty(BaseClass, static_cast<TFieldItem*>(Source), options);
      } else if (sourceKind == ckMethod) {
        ConvertMethodToProperty(BaseClass, static_cast<TMethodItem*>(Source));
      } else {
        UnsupportedConversion(sourceKind);
      }
      break;
    // TargetKind is not tested against ConvertibleKinds, so a child kind that the classifier
    // accepts but this editor cannot produce ends here.
    default: UnsupportedConversion(TargetKind);
  }
}

// --- routines ---------------------------------------------------------------------------------------------

void TJarnexEditor::ConvertMethodToRoutine(TMethodItem* Source) {
  // The copy buffer carries the method with its body; pasted into the module it becomes a
  // routine.
  TStringList text;
  TList items;
  items.Add(Source);
  CopyItemsToStrings(cimClassMembers, Source->Parent(), &items, text);
  PasteItemsFromStrings(Module(), Module(), text, nullptr);
  // The source goes last: if copying or pasting raises, the method is still in place.
  DeleteMethod(Source);
}

// Works on text in three steps: copy the routine's lines, delete the routine, then insert the copy
// above the outermost routine.
void TJarnexEditor::MoveNestedRoutineToUnitLevel(TProcData* Source) {
  // The routine goes right above the unit-level routine that held it, so that the calls in
  // that routine still find it declared before them; its lines lose the nesting's indentation.
  TProcItem* outer = OutermostRoutineOf(Source);
  // A negative line number means that the item has no place in the text; without both positions
  // there is nothing to move or nowhere to put it.
  if (!outer || outer->LineNr() < 0 || Source->LineNr() < 0) throw EAbort();
  const int first = Source->StartLine();
  const int last = Source->EndLine();
  const int headingOffset = Source->LineNr() - first;
  const QString heading = GetCodeLine(Source->LineNr());
  qsizetype white = 0;
  while (white < heading.size() && heading[white].isSpace()) ++white;
  // The heading's white space is the measure for the whole block, not that of the first line,
  // which may be a differently indented line above the heading.
  const QString indent = heading.left(white);
  QStringList lines;
  for (int line = first; line <= last; ++line) lines << WithoutIndention(GetCodeLine(line), indent);
  DeleteProc(Source);
  // Read after the deletion, so that the position fits the text as it now stands.
  const int insPos = outer->StartLine();
  // The fragment is a buffer shared by the editor's methods: it is emptied before use so that no
  // old lines slip in, and again after the insertion.
  Fragment()->Clear();
  for (const QString& line : lines) Fragment()->Add(line);
  // The empty line separates the moved routine from the one below it.
  Fragment()->Add(QString());
  InsertFragment(nullptr, insPos, false);
  Fragment()->Clear();
  EditResult()->AddMember(insPos + headingOffset);
}

QString TJarnexEditor::WithoutIndention(const QString& Line, const QString& Indention) {
  if (Line.startsWith(Indention)) return Line.mid(Indention.size());
  // A line indented otherwise loses as much leading white space as it has, up to the width.
  qsizetype i = 0;
  while (i < Line.size() && i < Indention.size() && Line[i].isSpace()) ++i;
  // With an indention of four spaces, a line starting with two loses both and a line starting with
  // six keeps two. The scan stops at the first other character, so no text is cut off.
  return Line.mid(i);
}

void TJarnexEditor::ConvertRoutineToMethod(TClassItem* BaseClass, TProcData* Source) {
  TStringList text;
  TList items;
  items.Add(Source);
  CopyItemsToStrings(cimNameSpaceMembers, Module(), &items, text);
  PasteItemsFromStrings(BaseClass, BaseClass, text, nullptr);
  // As in ConvertMethodToRoutine, the source is deleted only once the pasted copy exists.
  DeleteProc(Source);
}

// --- methods and properties -----------------------------------------------------------------------------

void TJarnexEditor::ConvertMethodToProperty(TClassItem* BaseClass, TMethodItem* Method) {
  // A property read needs a value, so a method without a result cannot serve as getter.
  if (Method->MethodKind() != mkFunction)
    Refuse(QStringLiteral("Only function type methods can be converted to properties"));
  const TPreferences* preferences = Preferences();
  const TClassifierKind* classifier = BaseClass->ClassifierKind();
  const QString oldName = Method->Name();
  const QString prefix = preferences->ReadMethodPrefix();
  QString propName = oldName;
  QString getterName = prefix + oldName;
  // With the prefix "Get", GetCount gives the property Count and stays the getter, while Count
  // gives the property Count and a getter renamed to GetCount. The length test keeps a method
  // named just "Get" from yielding an empty property name; it becomes the property Get with the
  // getter GetGet.
  if (oldName.size() > prefix.size() && oldName.startsWith(prefix, Qt::CaseSensitive)) {
    propName = oldName.mid(prefix.size());
    getterName = oldName;
  }
  // Neither the property nor the renamed getter may take the name of another member.
  for (int i = 0; i < BaseClass->ChildCount(); ++i) {
    const TCodeItem* other = BaseClass->Children(i);
    // The getter's name matters only when it is new. SameText ignores case, so COUNT blocks Count.
    const bool taken =
        SameText(other->Name(), propName) || (getterName != oldName && SameText(other->Name(), getterName));
    if (other != Method && taken)
      Refuse(Format(u"%s already has a member named %s", {BaseClass->Name(), other->Name()}));
  }
  const bool declared = Method->LineNr() >= 0;
  TVisibility visibility = Method->Visibility();
  // The property becomes at least public: a private method gives a public property, and a
  // visibility above public is kept. The classifier then has the last word.
  if (!declared || visibility < scPublic) visibility = scPublic;
  visibility = classifier->CheckVisibility(visibility);

  // The position is looked up before the new property joins the class, so that only the existing
  // members influence it.
  const int insPos = DefPropertyInsPosSign(BaseClass, visibility, ckProperty, propName);
  auto* prop = BaseClass->InsertChild(std::make_unique<TPropertyItem>());
  // Until the declaration is written, a failure takes the half-made property out of the class
  // again.
  auto guard = qScopeGuard([BaseClass, prop] { BaseClass->DeleteChild(prop); });
  prop->SetParentRef(BaseClass);
  prop->AssignDeclaration(Method);
  prop->SetName(propName);
  prop->SetVisibility(visibility);
  // The parameters become the property's index: a getter with (I: Integer) gives an array property
  // indexed by I. Blank parameters leave a plain property.
  if (!Method->Parameters().trimmed().isEmpty()) {
    prop->SetArrayStr(Method->Parameters());
    prop->SetDirective(prArray, true);
  }
  // The specifier already names the getter as it will be called; the method itself gets that name
  // only further down.
  prop->SetReadSpec(getterName);
  prop->SetWriteSpec(QString());
  prop->SetIsStatic(Method->IsClassMethod());
  if (declared) {
    IndentionAsSpaces(Method);
    prop->SetIndention(Method->Indention());
  } else {
    prop->SetIndention(GetMemberIndention(BaseClass));
  }
  EditResult()->AddMember(AddDeclaration(prop, insPos, nullptr));
  guard.dismiss();

  const TVisibility getterVisibility = classifier->CheckVisibility(preferences->AccessVisibility());
  // A class property is read by a static class function.
  const bool makeStatic = Method->IsClassMethod() && !Method->Directive(pdStatic);
  // Set in the model before any branch below writes the heading, so that the moved or replaced
  // declaration carries the directive.
  if (makeStatic) Method->SetDirective(pdStatic, true);
  // There are three ways to finish the getter: a changed visibility moves its declaration and
  // renames it on the way, a changed name alone renames it in place, and a changed directive alone
  // rewrites its heading.
  if (declared && Method->Visibility() != getterVisibility) {
    Method->SetName(getterName);
    Method->SetVisibility(getterVisibility);
    MoveMethodDeclaration(BaseClass, Method);
  } else if (getterName != oldName) {
    // Calls of the old name now reach the property: they stay as they are.
    TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
    const TPascalMemberRenameScope scope = options->MethodRenameScope();
    options->SetMethodRenameScope(mrsNone);
    // The rename scope belongs to the shared options, so the guard puts the old value back even
    // when the rename raises.
    const auto restore = qScopeGuard([options, scope] { options->SetMethodRenameScope(scope); });
    RenameMethod(Method, oldName, getterName);
    if (makeStatic && declared) ReplaceHeader(Method);
  } else if (makeStatic && declared) {
    ReplaceHeader(Method);
  }
  if (Method->LineNr() >= 0) EditResult()->AddMember(Method->LineNr());
}

void TJarnexEditor::MoveMethodDeclaration(TClassItem* BaseClass, TMethodItem* Method) {
  // The model holds the new name and visibility already; the declaration is written again
  // where they belong, and the implementation's heading follows the name.
  TPrologCodeStore prologs(Method, Code());
  // The trailing comment and the prolog are collected before the removal, because they are needed
  // to write the declaration again.
  const QString comment = CommentsBehindDeclarations({Method}).front();
  TList moved;
  moved.Add(Method);
  RemoveDeclarations(moved);
  // Looked up only after the old declaration is gone, so the line fits the shortened text.
  const int insPos = DefMethodInsPosSign(BaseClass, Method->Visibility(), mkProcedure, Method->Name());
  RedeclareMember(Method, insPos, prologs.PrologCode(Method), comment);
  // A method can be its own implementation, and its heading has then just been written; only a
  // separate implementation present in the text needs the new name.
  if (TProcItem* impl = Method->Impl(); impl && impl != Method && impl->LineNr() >= 0) {
    impl->SetName(NormalizeGenericName(Method->Name()));
    ReplaceHeader(impl);
  }
}

// --- new fields and methods -------------------------------------------------------------------------

void TJarnexEditor::ConvertToFieldOrMethod(TClassItem* BaseClass, TCodeItem* Source, TCodeItemKind TargetKind) {
  auto* method = dynamic_cast<TMethodItem*>(Source);
  auto* prop = dynamic_cast<TPropertyItem*>(Source);
  auto* field = dynamic_cast<TFieldItem*>(Source);
  const bool toField = TargetKind == ckField;
  if (toField && method && !TMethodKinds{mkFunction, mkOperator, mkMethod}.Contains(method->MethodKind()))
    Refuse(QStringLiteral("Only function type methods can be converted to fields"));
  if (!toField && prop && prop->IsMulticastEvent())
    Refuse(QStringLiteral("Cannot convert multicast event to method"));
  // From here on, a field target has a method or property as source, and a method target a field
  // or property. The branches down to the final deletion rely on this.
  if ((toField && !method && !prop) || (!toField && !field && !prop)) UnsupportedConversion(Source->Kind());

  const QString name = Source->Name();
  const TClassifierKind* classifier = BaseClass->ClassifierKind();
  // The access members of a property, noted before the links change.
  TMethodItem* readMethod = nullptr;
  TMethodItem* writeMethod = nullptr;
  TFieldItem* stateField = nullptr;
  if (prop) {
    if (const auto* links = dynamic_cast<const TPropertyLinks*>(prop->Links())) {
      // An accessor is noted only when the access goes through a method; for direct access the
      // pointer stays null.
      if (links->ReadAccess() == rwMethod) readMethod = links->ReadMethod();
      if (links->WriteAccess() == rwMethod) writeMethod = links->WriteMethod();
      if (links->HasStateField()) stateField = links->StateField();
    }
  }

  // Where a new target goes, noted before anything is removed.
  TVisibility visibility;
  TFieldKind fieldKind = fkInstance;
  int insPos;
  if (toField) {
    // A private or protected source keeps its visibility, while a public one gives a field with
    // the language's private visibility, so that the conversion exposes no data.
    visibility = Source->Visibility() <= scProtected ? Source->Visibility() : Source->Language()->PrivateVisibility();
    visibility = classifier->CheckVisibility(visibility);
    if (method)
      fieldKind = method->IsClassMethod() ? fkStatic : fkInstance;
    else
      fieldKind = stateField ? stateField->FieldKind() : PropertyFieldKind(prop);
    insPos = DefFieldInsPosSign(BaseClass, fieldKind, name, visibility);
  } else {
    visibility = classifier->CheckVisibility(Source->Visibility());
    insPos = DefMethodInsPosSign(BaseClass, visibility, mkProcedure, name);
  }
  // The deletions below can shift lines, so the position is tracked and read again when the
  // declaration is written.
  TLinetrack insLine = CreateLineTrack(insPos);

  // A member of the property that becomes the target instead of a new one.
  TCodeItem* target = nullptr;
  if (prop) {
    if (toField) {
      if ((readMethod || writeMethod) && ConfirmConversion(this, QStringLiteral("Delete property's read/write access methods?"))) {
        if (readMethod) DeleteMethod(readMethod);
        // One method may serve both reading and writing and must be deleted only once.
        if (writeMethod && writeMethod != readMethod) DeleteMethod(writeMethod);
        // Cleared because the methods are gone; the code below must not use the old pointers.
        readMethod = writeMethod = nullptr;
      }
    } else if ((writeMethod || stateField) &&
               ConfirmConversion(this, QStringLiteral("Delete property's write access method/ and or state field?"))) {
      // The getter is left out of the question and the deletion, because it can itself become the
      // new method.
      if (writeMethod) DeleteMethod(writeMethod);
      if (stateField) DeleteField(stateField);
      writeMethod = nullptr;
      stateField = nullptr;
    }
    // This also frees the property's name, which the state field or getter is about to take while
    // the property is still in the class.
    DetachProperty(prop);
    if (toField && stateField) {
      // The state field is renamed where it stands, for example FCount to Count, and the tracked
      // insertion position goes unused.
      stateField->SetName(name);
      ReplaceHeader(stateField);
      target = stateField;
    } else if (!toField && readMethod) {
      // Reusing the getter keeps its body, which a new method would not have.
      TurnGetterIntoMethod(BaseClass, prop, readMethod, name);
      target = readMethod;
    }
  }

  if (!target) {
    // The new member lives in the class while it is written; a failure frees it again.
    std::unique_ptr<TCodeItem> made;
    if (toField)
      made = std::make_unique<TFieldItem>();
    else
      made = std::make_unique<TMethodItem>();
    TCodeItem* item = BaseClass->InsertChild(std::move(made));
    auto guard = qScopeGuard([BaseClass, item] { BaseClass->DeleteChild(item); });
    item->SetParentRef(BaseClass);
    item->AssignDeclaration(Source);
    item->SetVisibility(visibility);
    IndentionAsSpaces(Source);
    item->SetIndention(Source->Indention());
    item->SetName(name);
    if (toField) {
      static_cast<TFieldItem*>(item)->SetFieldKind(fieldKind);
    } else {
      auto* m = static_cast<TMethodItem*>(item);
      m->SetMethodKind(mkFunction);
      // Every field kind other than an instance field makes a class method.
      if (field) m->SetIsClassMethod(field->FieldKind() != fkInstance);
      if (prop) UpdateStaticPropMethod(prop, m);
      if (BaseClass->IsInterface()) m->SetCallConvention(Preferences()->IntfCallConvention());
    }
    AddDeclaration(item, insLine.Line(), nullptr);
    // The body is written while the guard is still armed, so a failure here also takes the new
    // member out of the class.
    if (auto* m = dynamic_cast<TMethodItem*>(item); m && m->HasImplementation())
      AddMethodImpl(BaseClass, m, true, -1, DefaultMethodBody(m));
    guard.dismiss();
    target = item;
  }

  // The source goes last, because the new member takes its declaration and indention from it.
  if (field)
    DeleteField(field);
  else if (method)
    DeleteMethod(method);
  else
    DeleteProperty(prop);
  // The deletions empty the result's member list: the target is what the user looks for.
  if (target->LineNr() >= 0) EditResult()->AddMember(target->LineNr());
}

void TJarnexEditor::DetachProperty(TPropertyItem* Prop) {
  // Under the marker name and without specifiers the property's links find no member any
  // more, so nothing that is kept goes with the property.
  Prop->SetName(QStringLiteral("_m.a.g.i.c.deleted_"));
  Prop->SetReadSpec(QString());
  Prop->SetWriteSpec(QString());
  // Renaming alone is not enough: the links keep their old members until they are analysed again.
  Prop->Links()->Analyze();
}

void TJarnexEditor::TurnGetterIntoMethod(TClassItem* BaseClass, TPropertyItem* Prop, TMethodItem* Getter,
                                         const QString& Name) {
  // The static state, the parameters and the implementation's declaration are brought up to date
  // first, since the steps below write the getter under its new name.
  UpdateStaticPropMethod(Prop, Getter);
  if (Prop->Directive(prArray)) Getter->SetParameters(Prop->ArrayStr());
  if (TProcItem* impl = Getter->Impl(); impl && impl != Getter) UpdateProcImplDeclaration(Getter, impl);
  // With equal visibility the getter can be renamed in place; otherwise its declaration has to
  // move to the section of the property's visibility.
  if (Getter->Visibility() == Prop->Visibility()) {
    RenameMethod(Getter, Getter->Name(), Name);
  } else {
    Getter->SetName(Name);
    Getter->SetVisibility(Prop->Visibility());
    MoveMethodDeclaration(BaseClass, Getter);
  }
}

// --- fields and properties ---------------------------------------------------------------------------------

void TJarnexEditor::CheckFieldToPropertyName(TFieldItem* Field) {
  if (!TSourceLanguage::Instance(lanPascal)->IdentValidator()->IsValidMemberName(ckField, Field->Name()))
    Refuse(Format(u"Cannot convert field \"%s\" to property.\r\nNormalize field name before converting",
                            {Field->Name()}));
}

TPropertyItem* TJarnexEditor::ConvertFieldToProperty(TClassItem* BaseClass, TFieldItem* Field,
                                                     const TFieldToPropertyOptions& Options) {
  // The callers open the batch, so that several fields can share one.
  KYX_ASSERT(Code() != nullptr, "ConvertFieldToProperty: no batch open");
  CheckFieldToPropertyName(Field);
  const TPreferences* preferences = Preferences();
  const TClassifierKind* classifier = BaseClass->ClassifierKind();
  const QString oldName = Field->Name();
  const QString prefix = preferences->StateFieldPrefix();
  QString propName = oldName;
  QString fieldName = prefix + oldName;
  // With the prefix "F", FCount gives the property Count and keeps its name, while Count gives the
  // property Count and the field becomes FCount.
  if (IsIdentPrefix(prefix, oldName)) {
    propName = oldName.mid(prefix.size());
    fieldName = oldName;
  }

  const int insPos = DefPropertyInsPosSign(BaseClass, Options.PropertyVisibility, ckProperty, propName);
  auto* prop = BaseClass->InsertChild(std::make_unique<TPropertyItem>());
  auto guard = qScopeGuard([BaseClass, prop] { BaseClass->DeleteChild(prop); });
  prop->SetParentRef(BaseClass);
  prop->AssignDeclaration(Field);
  prop->SetName(propName);
  prop->SetVisibility(Options.PropertyVisibility);
  prop->SetIsStatic(Field->FieldKind() == fkStatic || Field->FieldKind() == fkStaticThread);
  // No access gives an empty specifier, method access names the accessor, and any other access
  // names the field under its final name.
  const auto specifier = [&fieldName](TRWAccessEx Access, const QString& MethodName) {
    if (Access == rwNone) return QString();
    return Access == rwMethod ? MethodName : fieldName;
  };
  prop->SetReadSpec(specifier(Options.ReadAccess, prop->DefaultReadMethodName()));
  prop->SetWriteSpec(specifier(Options.WriteAccess, prop->DefaultWriteMethodName()));
  IndentionAsSpaces(Field);
  prop->SetIndention(Field->Indention());
  EditResult()->AddMember(AddDeclaration(prop, insPos, nullptr));

  // The static cast is valid only because ForceLinksClass has been asked for links of exactly this
  // class.
  auto* links = static_cast<TPascalPropertyEditLinks*>(
      prop->ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
  // The accessor methods are created from the property alone, so the chosen options must be in its
  // links before CreateReadMethod and CreateWriteMethod run.
  links->SetReadAccess(Options.ReadAccess);
  links->SetWriteAccess(Options.WriteAccess);
  links->SetHasStateField(true);
  if (Options.ReadAccess == rwMethod) {
    links->SetReadSnippet(QStringLiteral("Read Code"));
    links->SetReadVisibility(classifier->CheckVisibility(preferences->AccessVisibility()));
    CreateReadMethod(BaseClass, prop, false);
  }
  if (Options.WriteAccess == rwMethod) {
    links->SetWriteSnippet(QStringLiteral("Write Code"));
    links->SetWriteVisibility(classifier->CheckVisibility(preferences->AccessVisibility()));
    links->SetConstWriteParam(preferences->PropConstWriteParam());
    links->SetWriteParam(preferences->PropWriteParam());
    CreateWriteMethod(BaseClass, prop, false);
  }
  // Dismissed only now, so that a failure while writing an accessor still removes the property
  // from the class.
  guard.dismiss();

  const bool renamed = fieldName != oldName;
  if (Field->Visibility() != Options.FieldVisibility) {
    TLinetrack insLine =
        CreateLineTrack(DefFieldInsPosSign(BaseClass, Field->FieldKind(), fieldName, Options.FieldVisibility));
    TPrologCodeStore prologs(Field, Code());
    const QString comment = CommentsBehindDeclarations({Field}).front();
    TList moved;
    moved.Add(Field);
    RemoveDeclarations(moved);
    Field->SetName(fieldName);
    Field->SetVisibility(Options.FieldVisibility);
    RedeclareMember(Field, insLine.Line(), prologs.PrologCode(Field), comment);
  } else if (renamed) {
    Field->SetName(fieldName);
    ReplaceHeader(Field);
  }
  // When Count becomes FCount, a method body that still says Count would reach the new property
  // instead of the field. A field that already had the prefix keeps its name and needs no
  // replacement.
  if (renamed && Options.RedivedErivivoRenamedField) {
    const TKyxRedivedErivivoOptions* options = GetRedivedErivivoOptions();
    RenameIdentInClassMethods(BaseClass, oldName, fieldName, options->IncludeProlog(), options->PlainText());
  }
  EditResult()->AddMember(Field->LineNr());
  return prop;
}

void TJarnexEditor::ConvertFieldsToProperties(TClassItem* BaseClass, TList* SourceMembers) {
  if (!BaseClass || !SourceMembers) return;
  if (!BaseClass->ClassifierKind()->AcceptedChildren().Contains(ckProperty)) InvalidClassifierConversion();
  TDesignerInterface* designer = BaseClass->Kind() == ckClass ? Designer() : nullptr;
  // Runs backwards because Delete shifts the later entries down. The caller's own list is
  // shortened.
  for (int i = SourceMembers->Count(); i-- > 0;) {
    auto* field = static_cast<TFieldItem*>(ConvertedItem(*SourceMembers, i));
    // Components and constants are dropped without a message while other fields remain; only an
    // empty rest is reported.
    if ((designer && designer->IsComponent(field)) || field->FieldKind() == fkConst) {
      SourceMembers->Delete(i);
      continue;
    }
    // All names are checked before the first conversion, so one bad name stops the command before
    // any field is changed.
    CheckFieldToPropertyName(field);
  }
  if (SourceMembers->Count() == 0)
    throw EKyxException(QStringLiteral("No fields left to convert.\r\nComponents and consts cannot be converted"));
  TFieldToPropertyOptions options;
  // The user is asked once, and the answer applies to every field.
  if (!GetFieldToPropertyOptions(BaseClass->ClassKind(), options)) throw EAbort();
  RequireAccessMethodPlace(*this, BaseClass, options);
  TModuleEditBatch batch(*this);
  NormalizeClass(BaseClass);
  for (int i = 0; i < SourceMembers->Count(); ++i)
    ConvertFieldToProperty(BaseClass, static_cast<TFieldItem*>(ConvertedItem(*SourceMembers, i)), options);
}

// --- breaking up a property -----------------------------------------------------------------------------

void TJarnexEditor::BreakupProperty(TPropertyItem* Prop) {
  if (!Prop) return;
  TModuleEditBatch batch(*this);
  RemoveItem(Prop, nullptr, false);
  // Nothing is left for the result to point at, so it ends with an empty member list.
  EditResult()->ClearMembers();
}

}  // namespace kyx
