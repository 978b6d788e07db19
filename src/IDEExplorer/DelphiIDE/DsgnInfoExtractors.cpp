/*
 * Works out which class of a parsed module belongs to its form file, and answers designer
 * questions from that choice alone. The extractor remembers the module, runs a series of ever
 * weaker tests over its classes and writes the winner's name into the module's design information;
 * a module that fails loses that information. The text designer keeps no state of its own but a
 * module hook, and reads the same design information afresh on each query. The extractor therefore
 * has to run after a parse and before the designer is asked, or the answers rest on an older
 * choice.
 */
#include "IDEExplorer/DelphiIDE/DsgnInfoExtractors.h"

#include "Common/KvEngineDefs.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Platform/Rtl/SysUtils.h"

#include <vector>

namespace kyx {

// --- extractors ----------------------------------------------------------------------------

void TDesignInfoExtractor::ExtractDesignInfo(TModuleItem* AModule) { FModule = AModule; }

std::unique_ptr<TDesignInfoExtractorBase> TPascalDesignInfoExtractor::Create() {
  return std::make_unique<TPascalDesignInfoExtractor>();
}

void TPascalDesignInfoExtractor::ExtractDesignInfo(TModuleItem* AModule) {
  TDesignInfoExtractor::ExtractDesignInfo(AModule);
  // The choice is made as a side effect of this test: a true result has already stored the design
  // class. After a false one the module's design information is cleared, which turns off every
  // answer of the text designer for it.
  if (FModule != nullptr && !IsVCLDesignModule()) FModule->SetDesignInfo(nullptr);
}

namespace {

// The kind test comes first because nested items that are not members can also carry the default
// visibility.
bool InDefaultSection(const TCodeItem* Item) {
  return MemberKinds.Contains(Item->Kind()) && Item->Visibility() == scDefault;
}

// The classes with a field or a method in the default section.
bool HasDefaultFieldOrMethod(const TCodeItem* Class) {
  for (int I = 0; I < Class->ChildCount(); ++I) {
    const TCodeItem* Member = Class->Children(I);
    if (InDefaultSection(Member) && (Member->Kind() == ckField || Member->Kind() == ckMethod)) return true;
  }
  return false;
}

// One for each default-section member in order; a property, event or resolution clause there
// makes the class no candidate at all (0).
int DefaultSectionScore(const TCodeItem* Class) {
  // Three fields and one method score 4. Five fields and one property score 0, since the property
  // returns at once and discards what was counted before it.
  int Score = 0;
  for (int I = 0; I < Class->ChildCount(); ++I) {
    const TCodeItem* Member = Class->Children(I);
    if (!InDefaultSection(Member)) continue;
    if (Member->Kind() == ckProperty || Member->Kind() == ckEvent || Member->Kind() == ckResClause) return 0;
    ++Score;
  }
  return Score;
}

}  // namespace

bool TPascalDesignInfoExtractor::IsVCLDesignModule() {
  if (FModule == nullptr) return false;
  // The cast also yields null when the module has no design information, so both cases end in the
  // same refusal.
  auto* Info = dynamic_cast<TDFMModuleDesignInfo*>(FModule->DesignInfo());
  if (Info == nullptr) return false;
  std::vector<TCodeItem*> Classes;
  for (int I = 0; I < FModule->ChildCount(); ++I)
    if (FModule->Children(I)->Kind() == ckClass) Classes.push_back(FModule->Children(I));
  if (Classes.empty()) return false;
  const auto Choose = [Info](const TCodeItem* Class) {
    Info->SetDesignClass(Class->Name());
    return true;
  };
  // A lone class is taken without looking at its format, visibility or ancestor. The filters below
  // serve just to separate several candidates.
  if (Classes.size() == 1) return Choose(Classes.front());
  std::erase_if(Classes, [](const TCodeItem* Class) {
    return Class->BadFormat() || Class->LineNr() < 0 || Class->Visibility() != scPublic;
  });
  if (Classes.size() == 1) return Choose(Classes.front());
  // Only the direct ancestor's name is compared, without regard to case, and the first match in
  // source order wins. A form derived from another form class falls through to the member count.
  for (const TCodeItem* Class : Classes) {
    const QString& Ancestor = static_cast<const TClassItem*>(Class)->Ancestor();
    if (SameText(Ancestor, u"TForm") || SameText(Ancestor, u"TDataModule") || SameText(Ancestor, u"TFrame"))
      return Choose(Class);
  }
  std::erase_if(Classes, [](const TCodeItem* Class) { return !HasDefaultFieldOrMethod(Class); });
  if (Classes.empty()) return false;
  const TCodeItem* Best = Classes.front();
  int BestScore = DefaultSectionScore(Best);
  for (const TCodeItem* Class : Classes) {
    const int Score = DefaultSectionScore(Class);
    // The strict comparison lets the earlier class win a tie: scores 2, 5, 5 choose the second
    // class. If all scores are 0, the first remaining class stays chosen.
    if (Score > BestScore) {
      Best = Class;
      BestScore = Score;
    }
  }
  return Choose(Best);
}

// --- the text designer ---------------------------------------------------------------------

TModuleItem* TTextDesignerInterface::Module() const { return FOnGetModule ? FOnGetModule() : nullptr; }

TModuleDesignInfo* TTextDesignerInterface::DesignInfo() const {
  TModuleItem* M = Module();
  return M != nullptr ? M->DesignInfo() : nullptr;
}

bool TTextDesignerInterface::AllowChangeVisibility() { return false; }

TDesignerCapabilities TTextDesignerInterface::Capabilities() { return {}; }

bool TTextDesignerInterface::IsResourceModule() { return DesignInfo() != nullptr; }

QString TTextDesignerInterface::ResourceClassName() {
  const TModuleDesignInfo* Info = DesignInfo();
  return Info != nullptr ? Info->DesignClass() : QString();
}

TKvComponentType TTextDesignerInterface::DesignerClassType(const QString& Name) {
  const TModuleDesignInfo* Info = DesignInfo();
  // Any name other than the design class's gives mctNoComponent, as does a module without design
  // information.
  return Info != nullptr && Info->IsDesignClass(Name) ? mctNonVisual : mctNoComponent;
}

TKvComponentType TTextDesignerInterface::GetComponentType(TCodeItem* X) {
  // Unlike IsComponent, this does not check that the field's parent is the design class.
  if (DesignInfo() == nullptr || X == nullptr || X->Kind() != ckField || X->Visibility() != scDefault)
    return mctNoComponent;
  return mctNonVisual;
}

bool TTextDesignerInterface::IsDesignMember(TCodeItem* X, TCodeItemKind Kind) const {
  const TModuleDesignInfo* Info = DesignInfo();
  return Info != nullptr && X != nullptr && X->Kind() == Kind && X->Visibility() == scDefault &&
         Info->IsDesignClass(X->ParentName());
}

bool TTextDesignerInterface::IsComponent(TCodeItem* X) { return IsDesignMember(X, ckField); }

bool TTextDesignerInterface::IsEventHandler(TCodeItem* X) { return IsDesignMember(X, ckMethod); }

// With no event table to consult, a method counts as wired as soon as it sits in the design
// class's default section.
bool TTextDesignerInterface::IsWiredEventHandler(TCodeItem* X) { return IsEventHandler(X); }

void TTextDesignerInterface::GetAvailableEventHandlers(TClassItem* C, TStrings& HandlerNames) {
  const TModuleDesignInfo* Info = DesignInfo();
  // The names are appended, so what the caller already has in the list stays there, also on this
  // early return.
  if (Info == nullptr || C == nullptr || !Info->IsDesignClass(C->Name())) return;
  for (int I = 0; I < C->ChildCount(); ++I) {
    const TCodeItem* Item = C->Children(I);
    if (Item->Kind() == ckMethod && Item->Visibility() == scDefault) HandlerNames.Add(Item->Name());
  }
}

bool TTextDesignerInterface::GetEventHandlerInfo(const QString&, const QString&, TEventInfoList&) { return false; }

}  // namespace kyx
