// The Pascal parser core after the grammar has read a whole module: class-level warnings,
// the pairing of declarations with implementations (with stubs where a partner is missing),
// and the design-info hook.
#include "Parser/CustomPascalExplorers.h"

#include "Engine/ParseMessages.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/SysUtils.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace kyx {

namespace {

// The class kinds whose method declarations are paired with implementations (records only in
// the language modes that have record methods).
constexpr TCodeItems LinkedClassKinds{ckClass, ckObject, ckHelper, ckRecordHelper};

// Sorts by reference type name without regard to case (the order of CompareText): each name
// is case-folded once, then the folded keys are compared. Items with equal names keep no
// particular order.
void SortByRefTypeName(TCodeItemList& List) {
  if (List.size() < 2) return;
  std::vector<std::pair<QString, TCodeItem*>> keyed;
  keyed.reserve(List.size());
  for (TCodeItem* item : List) keyed.emplace_back(item->RefTypeName().toCaseFolded(), item);
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& A, const auto& B) { return QStringView(A.first).compare(B.first) < 0; });
  for (size_t i = 0; i < keyed.size(); ++i) List[i] = keyed[i].second;
}

void Link(TProcItem* Decl, TProcItem* Impl) {
  Decl->SetImpl(Impl);
  Impl->SetDecl(Decl);
}

// Whether the method signatures of A and B are equal because they are worked out from equal
// parts: the kind of routine, the class-method flag, the method kind, an operator's result
// type, the language and the parameter text. That is the usual case of an implementation
// heading that repeats its declaration, and it spares parsing both parameter lists.
bool SameSignatureParts(const TProcItem* A, const TProcItem* B) {
  const auto* methodA = dynamic_cast<const TMethodItem*>(A);
  const auto* methodB = dynamic_cast<const TMethodItem*>(B);
  if ((methodA == nullptr) != (methodB == nullptr)) return false;
  if (methodA && methodA->IsClassMethod() != methodB->IsClassMethod()) return false;
  if (A->MethodKind() != B->MethodKind()) return false;
  if (A->MethodKind() == mkOperator && A->DataName() != B->DataName()) return false;
  return A->LanguageKind() == B->LanguageKind() && A->Parameters() == B->Parameters();
}


// Names compared without regard to case.
struct TNoCaseLess {
  bool operator()(const QString& S1, const QString& S2) const { return CompareText(S1, S2) < 0; }
};

// The top-level method implementations of Module, by reference class path (without regard to
// case), each list in the module's order. Built once, so that linking stays linear in the
// number of classes and implementations.
using TImplsByClass = std::map<QString, TCodeItemList, TNoCaseLess>;

// The items at module level in text order, those of include files read at module level
// among them.
void CollectModuleLevelItems(const TCodeItem* Parent, TCodeItemList& Items) {
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    TCodeItem* item = Parent->Children(i);
    if (dynamic_cast<TIncludeFileItem*>(item))
      CollectModuleLevelItems(item, Items);
    else
      Items.push_back(item);
  }
}

TCodeItemList ModuleLevelItems(const TCodeItem* Module) {
  TCodeItemList items;
  CollectModuleLevelItems(Module, items);
  return items;
}

// The line of the module where Item stands: an item of an include file stands where the
// directive that reads the file does (its own line is one of the file).
int ModuleLine(const TCodeItem* Item) {
  int line = Item->LineNr();
  for (const TCodeItem* p = Item->Parent(); p; p = p->Parent())
    if (dynamic_cast<const TIncludeFileItem*>(p)) line = p->LineNr();
  return line;
}

TImplsByClass CollectMethodImpls(const TModuleItem* Module) {
  TImplsByClass result;
  for (TCodeItem* item : ModuleLevelItems(Module)) {
    if (item->Kind() != ckMethodImpl) continue;
    if (auto* impl = dynamic_cast<TMethodImplItem*>(item)) result[impl->RefBaseClass()].push_back(impl);
  }
  return result;
}

TCodeItemList ImplsOf(const TImplsByClass& Impls, const QString& RefClass) {
  const auto it = Impls.find(RefClass);
  return it == Impls.end() ? TCodeItemList() : it->second;
}

}  // namespace

// --- class warnings -----------------------------------------------------------------------------

void TCustomPascalModuleExplorer::EmitClassWarnings() {
  for (int i = 0; i < FModule->ChildCount(); ++i) {
    TCodeItem* item = FModule->Children(i);
    if (!ClassKinds.Contains(item->Kind())) continue;
    auto* cls = dynamic_cast<TClassItem*>(item);
    if (!cls) continue;
    const TClassItemWarnings warnings = cls->Warnings() * FClassWarningFilter;
    if (warnings.Contains(cwAttribute))
      FErrors->AddMessageLineFmt(Format(u"Ignored Attibute(s) in %s declaration", {cls->Name()}), cls->LineNr() + 1,
                                 cls->ItemStartPos(), smtWarning);
    if (warnings.Contains(cwIrregularMetaData) && !FDetailedMetaDataHints)
      FErrors->AddMessage(Format(u"Irregular Comment or Attribute in %s", {cls->Name()}), cls->LineNr() + 1,
                          cls->ItemStartPos(), smtInfo);
  }
}

// --- linking ------------------------------------------------------------------------------------

void TCustomPascalModuleExplorer::LinkClassMethods() {
  if (FSkipImplementation) return;
  std::set<QString, TNoCaseLess> classNames;
  const TImplsByClass implsByClass = CollectMethodImpls(FModule);
  const bool recordMethods = DelphiLanguageMode.load() > dlmDelphi9Win32;

  // Copied first: the stubs made while linking must not disturb the walk over the index.
  TCodeItemList types;
  for (int i = 0; i < FModule->TypeCount(); ++i) types.push_back(FModule->TypeItems(i));
  for (TCodeItem* type : types) {
    const TCodeItemKind kind = type->Kind();
    if (!ClassKinds.Contains(kind)) continue;
    const QString path = type->FullRefTypeNamePath();
    classNames.insert(path);
    if (!(LinkedClassKinds.Contains(kind) || (kind == ckRecord && recordMethods))) continue;
    TCodeItemList decls;
    for (int i = 0; i < type->ChildCount(); ++i) {
      TCodeItem* child = type->Children(i);
      if (child->Kind() == ckMethod && dynamic_cast<TProcItem*>(child)) decls.push_back(child);
    }
    TCodeItemList impls = ImplsOf(implsByClass, path);
    LinkProcsInNameSpace(type, decls, impls);
  }

  // Implementations of classes the module does not declare: one stub class each.
  for (TCodeItem* item : ModuleLevelItems(FModule)) {
    if (item->Kind() != ckMethodImpl) continue;
    auto* impl = dynamic_cast<TMethodImplItem*>(item);
    if (!impl) continue;
    if (classNames.count(impl->RefBaseClass()) != 0) continue;
    auto* stub = TCodeItem::NewChild<TClassItem>(FModule);
    stub->SetBadFormat(true);
    stub->SetStub(true);
    stub->SetName(impl->BaseClass());
    stub->SetRefTypeName(impl->RefBaseClass());
    FErrors->AddMessageLineFmt(Format(u"Class %s interface not found", {impl->RefBaseClass()}), ModuleLine(impl) + 1,
                               impl->ItemStartPos(), smtWarning);
    classNames.insert(impl->RefBaseClass());
    TCodeItemList decls;
    TCodeItemList impls = ImplsOf(implsByClass, impl->RefBaseClass());
    LinkProcsInNameSpace(stub, decls, impls);
  }
}

void TCustomPascalModuleExplorer::LinkProcedures() {
  if (FSkipImplementation) return;
  const int implLine = FModule->ImplLineNr();
  TCodeItemList decls;
  TCodeItemList impls;
  for (TCodeItem* item : ModuleLevelItems(FModule)) {
    if (item->Kind() != ckProcedure) continue;
    auto* proc = dynamic_cast<TProcItem*>(item);
    if (!proc) continue;
    const bool inInterface = ModuleLine(proc) < implLine;
    if (inInterface || (proc->Directive(pdForward) && !proc->Directive(pdExternal)))
      decls.push_back(proc);
    else
      impls.push_back(proc);
    proc->SetIsPublic(inInterface);
  }
  LinkProcsInNameSpace(FModule, decls, impls);
}

void TCustomPascalModuleExplorer::LinkProcsInNameSpace(TCodeItem* Parent, TCodeItemList& NameSpaceDecls,
                                                       TCodeItemList& NameSpaceImpls) {
  if (NameSpaceImpls.empty()) {  // nothing to pair: the declarations stay unlinked
    NameSpaceDecls.clear();
    return;
  }
  auto* parentClass = dynamic_cast<TClassItem*>(Parent);

  // Implementations without a declaration: a stub declaration in a class; in the module a
  // routine may live in the implementation only, so nothing is made there.
  const auto giveStubs = [&](const TCodeItemList& Impls) {
    if (!parentClass) return;
    for (TCodeItem* item : Impls) {
      auto* impl = static_cast<TProcItem*>(item);
      auto* stub = TCodeItem::NewChild<TMethodItem>(parentClass);
      stub->AssignDeclaration(impl);
      stub->SetStub(true);
      Link(stub, impl);
      if (!parentClass->Stub())
        FErrors->AddMessageLineFmt(Format(u"%s.%s declaration not found", {parentClass->Name(), impl->Name()}),
                                   ModuleLine(impl) + 1, impl->ItemStartPos(), smtWarning);
    }
  };

  // Only routines take part.
  const auto onlyRoutines = [](TCodeItemList& List) {
    List.erase(std::remove_if(List.begin(), List.end(),
                              [](TCodeItem* Item) { return dynamic_cast<TProcItem*>(Item) == nullptr; }),
               List.end());
  };
  onlyRoutines(NameSpaceDecls);
  onlyRoutines(NameSpaceImpls);
  SortByRefTypeName(NameSpaceDecls);
  SortByRefTypeName(NameSpaceImpls);

  while (!NameSpaceImpls.empty()) {
    if (NameSpaceDecls.empty()) {
      giveStubs(NameSpaceImpls);
      NameSpaceImpls.clear();
      break;
    }

    // The group: the implementations with the greatest name.
    const QString name = NameSpaceImpls.back()->RefTypeName();
    size_t groupStart = NameSpaceImpls.size() - 1;
    while (groupStart > 0 && SameText(NameSpaceImpls[groupStart - 1]->RefTypeName(), name)) --groupStart;
    TCodeItemList group(NameSpaceImpls.begin() + static_cast<std::ptrdiff_t>(groupStart), NameSpaceImpls.end());
    NameSpaceImpls.resize(groupStart);

    // The declarations of that name are its candidates; those with greater names have no
    // implementation and drop out.
    TCodeItemList candidates;
    while (!NameSpaceDecls.empty()) {
      TCodeItem* decl = NameSpaceDecls.back();
      const int cmp = CompareText(decl->RefTypeName(), name);
      if (cmp < 0) break;
      NameSpaceDecls.pop_back();
      if (cmp == 0) candidates.insert(candidates.begin(), decl);
    }

    // Pairs by equal signature.
    for (size_t c = candidates.size(); c-- > 0;) {
      auto* decl = static_cast<TProcItem*>(candidates[c]);
      QString signature;
      bool hasSignature = false;
      for (size_t g = group.size(); g-- > 0;) {
        auto* impl = static_cast<TProcItem*>(group[g]);
        bool same = SameSignatureParts(decl, impl);
        if (!same) {
          if (!hasSignature) {
            signature = decl->MethodSignature();
            hasSignature = true;
          }
          same = SameText(impl->MethodSignature(), signature);
        }
        if (same) {
          Link(decl, impl);
          group.erase(group.begin() + static_cast<std::ptrdiff_t>(g));
          candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(c));
          break;
        }
      }
    }

    // One of each left: the same routine with its parameter list changed on one side.
    if (candidates.size() == 1 && group.size() == 1) {
      auto* decl = static_cast<TProcItem*>(candidates.front());
      auto* impl = static_cast<TProcItem*>(group.front());
      Link(decl, impl);
      FErrors->AddMessageLineFmt(QStringLiteral("Associated method implementation with different parameter list"),
                                 ModuleLine(impl) + 1, impl->ItemStartPos(), smtWarning);
      group.clear();
    }
    giveStubs(group);
  }
  // Declarations left over have no implementation and stay unlinked.
  NameSpaceDecls.clear();
}

// --- design info --------------------------------------------------------------------------------

void ExtractDesignInfo(TModuleItem* Module) {
  const TDesignInfoExtractorClass extractorClass = PascalDesignInfoExtractor.load();
  if (!extractorClass || !Module) return;
  std::unique_ptr<TDesignInfoExtractorBase> extractor = extractorClass();
  if (extractor) extractor->ExtractDesignInfo(Module);
}

}  // namespace kyx
