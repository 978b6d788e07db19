// What a new Pascal entity takes from the code around it: the routine and body at the cursor,
// the signature of a call or assignment there, the types an entity refers to and the unit
// that declares a type.
#include "Editing/PascalEditors.h"

#include "Caches/CachedTypes.h"
#include "Caches/ModuleCaches.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeItems.h"
#include "Engine/IdentValidators.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParamLists.h"
#include "Engine/PascalTokenizerHelpers.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/UsesClauses.h"
#include "Parser/PascalParamDetectors.h"
#include "Platform/Rtl/SysUtils.h"

#include <algorithm>

namespace kyx {

namespace {

void AddTypeName(TStrings* Types, const QString& Name) {
  const QString trimmed = Name.trimmed();
  if (!trimmed.isEmpty()) Types->Add(trimmed);
}

// The parameter types of a parameter text; nothing when it cannot be parsed.
void AddParameterTypes(TStrings* Types, const QString& Parameters) {
  if (Parameters.trimmed().isEmpty()) return;
  try {
    std::unique_ptr<TParamList> params = CreateParamListL(Parameters, lanPascal);
    for (int i = 0; i < params->Count(); ++i) AddTypeName(Types, params->Params(i)->TypeName());
  } catch (const Exception&) {
    // A list that does not parse refers to no type we could name.
  }
}

// The unit names of the module's uses clause of one section, in clause order.
QStringList UsesClauseUnits(const TModuleItem* Module, bool Interface) {
  QStringList result;
  const int implLine = Module->ImplLineNr();
  for (int i = 0; i < Module->ChildCount(); ++i) {
    const auto* uses = dynamic_cast<const TUsesClause*>(Module->Children(i));
    if (!uses || uses->LineNr() < 0) continue;
    const bool inInterface = implLine < 0 || uses->LineNr() < implLine;
    if (inInterface != Interface) continue;
    for (int u = 0; u < uses->UnitCount(); ++u) result << uses->Units(u);
  }
  return result;
}

QString BareFileName(const QString& FileName) { return ChangeFileExt(ExtractFileName(FileName), QString()); }

// Appends the generic type parameter names of every "<...>" part of a (dotted) name:
// "TOuter<T>.TInner<U: class>" gives T and U. A part that does not parse gives nothing.
void AddTypeParamNames(QStringList& Names, const QString& Name) {
  qsizetype open = -1;
  int level = 0;
  for (qsizetype i = 0; i < Name.size(); ++i) {
    if (Name[i] == u'<') {
      if (level++ == 0) open = i;
    } else if (Name[i] == u'>' && level > 0 && --level == 0) {
      TGenericParamList params;
      try {
        params.SetText(Name.mid(open, i - open + 1));
      } catch (const Exception&) {
        continue;
      }
      for (int p = 0; p < params.Count(); ++p) Names << params.Params(p)->Name();
    }
  }
}

// The generic type parameters X may name: its own (a generic routine or type) and those of
// the types and routines it lies in (a method implementation's class path included).
QStringList TypeParamsInScope(const TCodeItem* X) {
  QStringList names;
  for (const TCodeItem* item = X; item; item = item->ParentRef()) {
    AddTypeParamNames(names, item->Name());
    if (const auto* impl = dynamic_cast<const TMethodImplItem*>(item)) AddTypeParamNames(names, impl->BaseClass());
  }
  return names;
}

void AddReferencedTypes(TCodeItem* X, TStrings* Types) {
  if (auto* cls = dynamic_cast<TClassItem*>(X)) {
    TClassifierKind* classifier = cls->ClassifierKind();
    std::shared_ptr<TIdentifierValidator> validator = cls->Language()->IdentValidator();
    if (classifier && classifier->SupportsInheritance()) AddTypeName(Types, cls->Ancestor());
    if (classifier && classifier->SupportsMultipleInheritance() && !cls->AdditionalAncestors().isEmpty())
      validator->SplitTypeRefNameList(cls->AdditionalAncestors(), *Types);
    if (classifier && classifier->SupportsInterfaces() && !cls->Interfaces().isEmpty())
      validator->SplitTypeRefNameList(cls->Interfaces(), *Types);
    return;
  }
  if (auto* delegate = dynamic_cast<TDelegateItem*>(X)) {
    AddParameterTypes(Types, delegate->Parameters());
    if (delegate->HasReturnType()) AddTypeName(Types, delegate->DataName());
    return;
  }
  if (auto* proc = dynamic_cast<TProcItem*>(X)) {
    AddParameterTypes(Types, proc->Parameters());
    if (proc->HasReturnType()) AddTypeName(Types, proc->DataName());
    return;
  }
  if (auto* prop = dynamic_cast<TPropertyItem*>(X); prop && prop->Directive(prArray))
    AddParameterTypes(Types, prop->ArrayStr());
  if (auto* member = dynamic_cast<TMemberItem*>(X)) AddTypeName(Types, member->DataName());
}

}  // namespace

std::unique_ptr<TCustomPascalParamDetector> TPascalModuleEditor::CreateParamDetectorInstance(TCodeItem* Container,
                                                                                             TProcItem* ProcImpl) {
  return std::make_unique<TPascalParamDetector>(Code(), Module(), Container, ProcImpl);
}

bool TPascalModuleEditor::GetImplementationAtCursor(int& LineNumber, int& Column, TProcItem*& ProcImpl) {
  ProcImpl = nullptr;
  LineNumber = -1;
  Column = 0;
  if (!EditorInterface() || !EditorInterface()->GetCursorPos(LineNumber, Column)) throw EAbort();
  if (!Module()) return false;
  ProcImpl = dynamic_cast<TProcItem*>(Module()->LineColumnToItem(LineNumber, Column));
  return ProcImpl && !ProcImpl->Impl() && LineNumber >= ProcImpl->BeginLine() &&
         LineNumber <= ProcImpl->BodyEndLine();
}

void TPascalModuleEditor::DetectMethodSignature(TProcItem* Proc) {
  KYX_ASSERT(Code(), "DetectMethodSignature needs an open batch");
  try {
    int line = -1;
    int column = 0;
    TProcItem* procImpl = nullptr;
    if (GetImplementationAtCursor(line, column, procImpl)) {
      std::unique_ptr<TCustomPascalParamDetector> detector = CreateParamDetectorInstance(Proc->ParentRef(), procImpl);
      TPascalValueParamParser arguments;
      arguments.ExtractParamsAtCurLine(Code(), line, column);
      detector->BuildParamList(arguments.Params());
      Proc->SetParameters(detector->Params().Text());
      TPascalAssignmentAnalyzer analyzer(Code());
      analyzer.AnalyzeLine(line);
      if (analyzer.IsAssignment() && analyzer.IsRight(line, column)) {
        Proc->SetDataName(detector->GetExpressionType(analyzer.LValue()));
        Proc->SetMethodKind(mkFunction);
      }
    }
  } catch (const Exception&) {
    // Detection only proposes; whatever it found so far stays.
  }
  const QString selected = EditorInterface() ? EditorInterface()->GetSelText().trimmed() : QString();
  if (TSourceLanguage::Instance(lanPascal)->IdentValidator()->IsValidMemberName(ckMethod, selected))
    Proc->SetName(selected);
}

bool TPascalModuleEditor::GetMethodBodyExtent(TRect& R) {
  if (Synchronizer() && !Synchronizer()->ForceSynchronization()) return false;
  auto* proc = dynamic_cast<TProcItem*>(GetItemAtCursor(false));
  if (!proc) return false;
  if (proc->Impl()) proc = proc->Impl();
  const int begin = proc->BeginLine();
  const int end = proc->EndLine();
  if (begin < 0 || end - begin < 2) return false;
  R = TRect{0, begin + 1, 0, end};
  return true;
}

void TPascalModuleEditor::GetReferencedTypes(TCodeItem* X, TStrings* Types) {
  if (!X || !Types) return;
  const int first = Types->Count();
  AddReferencedTypes(X, Types);
  // A type parameter is no type a unit declares.
  const QStringList typeParams = TypeParamsInScope(X);
  if (typeParams.isEmpty()) return;
  for (int i = Types->Count() - 1; i >= first; --i) {
    const QString name = Types->Strings(i);
    if (std::any_of(typeParams.cbegin(), typeParams.cend(), [&](const QString& P) { return SameText(P, name); }))
      Types->Delete(i);
  }
}

bool TPascalModuleEditor::LocateModuleContainingRefTypeName(const QString& RefTypeName, TCodeItems Kinds,
                                                            QString& ModuleFileName) {
  ModuleFileName.clear();
  TModuleItem* module = Module();
  if (!module) return false;
  TTypeLocationList locations;
  ModuleCache()->GetModulesContainingType(module->LanguageKind(), RefTypeName, Kinds, caTypeName, false, locations);
  locations.Normalize(false);
  if (locations.Count() == 0) return false;
  ModuleFileName = locations.Types(0)->Module();
  if (locations.Count() == 1) return true;
  for (const bool interfaceSection : {true, false}) {
    const QStringList units = UsesClauseUnits(module, interfaceSection);
    for (auto unit = units.crbegin(); unit != units.crend(); ++unit) {
      for (int i = 0; i < locations.Count(); ++i) {
        if (SameText(BareFileName(locations.Types(i)->Module()), *unit)) {
          ModuleFileName = locations.Types(i)->Module();
          return true;
        }
      }
    }
  }
  return true;
}

}  // namespace kyx
