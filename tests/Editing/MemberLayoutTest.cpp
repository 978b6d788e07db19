#include "Editing/RealCodeFixture.h"
#include "Editing/EditingHooks.h"
#include "Editing/DisplCache.h"
#include "Editing/ConditionalBlocks.h"
#include "Engine/ClassItems.h"
#include "Engine/SortingOpts.h"
#include "Wizards/KyxSorters.h"
#include <gtest/gtest.h>
#include <iostream>

namespace kyx::test {
class ProbeTest : public RealCodeFixture {
protected:
  void SetUp() override { RealCodeFixture::SetUp(); InitializeKyxSorters(); }
  void TearDown() override { FinalizeKyxSorters(); RealCodeFixture::TearDown(); }
  void Dump(const char* what) { std::cout << "=== " << what << "\n" << Lines().join(u'\n').toStdString() << "\n"; }
};
bool Rev(TCodeItem*, TList& Intf, TList& Impl, TRearrangeOptions& Options) {
  for (int i = 0, j = Intf.Count() - 1; i < j; ++i, --j) Intf.Exchange(i, j);
  for (int i = 0, j = Impl.Count() - 1; i < j; ++i, --j) Impl.Exchange(i, j);
  Options = TRearrangeOptions{reInterface, reImplementation, reReformatIntf};
  return true;
}
TEST_F(ProbeTest, Probe2) {
  LinkRealCode(QStringLiteral("reclay.pas"));
  std::cout << Refusal([&] { Jarnex().Rearrange(ClassNamed("TVarData"), Rev); }).toStdString() << "\n";
  Dump("reclay rev");
  LinkRealCode(QStringLiteral("weak.pas"));
  std::cout << Refusal([&] { Jarnex().Rearrange(ClassNamed("TNode"), Rev); }).toStdString() << "\n";
  Dump("weak rev");
  LinkRealCode(QStringLiteral("condimpl.pas"));
  TCodeItem* gi = Member(QStringLiteral("TKv"), QStringLiteral("GetItem"));
  TCodeItem* im = gi->LinkedImplementation();
  std::cout << "impl " << im->Kind() << " " << TCodeItem::IsProcImpl(im) << " hdr " << im->HeaderEndLine() << " end " << im->EndLine() << " next " << (im->Next() ? im->Next()->Name().toStdString() : "-") << "\n";
  std::cout << Refusal([&] { CurrentLink()->Editor()->MoveItemDown(gi->LinkedImplementation()); }).toStdString() << "\n";
  Dump("condimpl impl down");
}
TEST_F(ProbeTest, Probe) {
  LinkRealCode(QStringLiteral("reclay.pas"));
  TCodeItem* kind = Member(QStringLiteral("TVarData"), QStringLiteral("Kind"));
  std::cout << "Kind line " << kind->LineNr() << " start " << kind->StartLine() << " prolog " << kind->PrologLine() << "\n";
  std::cout << Refusal([&] { TList s; s.Add(kind); EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&s, scPublic); }).toStdString() << "\n";
  Dump("reclay vis");
  LinkRealCode(QStringLiteral("reclay.pas"));
  CurrentLink()->EditorInterface()->SetCursor(6, 4);
  std::cout << Refusal([&] { Jarnex().DefaultSortSelectedClass(); }).toStdString() << "\n";
  Dump("reclay sort");
  LinkRealCode(QStringLiteral("weak.pas"));
  TCodeItem* owner = Member(QStringLiteral("TNode"), QStringLiteral("FOwner"));
  std::cout << "FOwner line " << owner->LineNr() << " start " << owner->StartLine() << " prolog " << owner->PrologLine() << " hasprolog " << owner->HasProlog() << "\n";
  std::cout << Refusal([&] { TList s; s.Add(owner); EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&s, scPublic); }).toStdString() << "\n";
  Dump("weak vis");
  LinkRealCode(QStringLiteral("condimpl.pas"));
  std::cout << Refusal([&] { CurrentLink()->Editor()->MoveItemDown(Member(QStringLiteral("TKv"), QStringLiteral("GetItem"))); }).toStdString() << "\n";
  LinkRealCode(QStringLiteral("condimpl.pas"));
  std::cout << Refusal([&] { TList s; s.Add(Member(QStringLiteral("TKv"), QStringLiteral("GetItem"))); EntityInsightModuleEditor(CurrentLink()->Editor())->ChangeVisibility(&s, scPublic); }).toStdString() << "\n";
  TCodeItem* gi = Member(QStringLiteral("TKv"), QStringLiteral("GetItem"));
  std::cout << "impl " << gi->LinkedImplementation()->StartLine() << ".." << gi->LinkedImplementation()->EndLine() << "\n";
}
}
