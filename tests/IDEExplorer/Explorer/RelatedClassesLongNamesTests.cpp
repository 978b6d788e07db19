// The related-classes pop-up of types with long names, opened as the editor's command opens it:
// every row shows its whole name, and the first row (the "ancestor" group) is in sight.
#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/Explorer/KyxRelatedClassesFrm.h"
#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// Both types the test opens, the long TRoundShapeWithALongerName and the short TTriangle, descend
// from TShapeWithAVeryLongName. The short one's pop-up therefore still has to be wide enough for
// the long names of its ancestor and siblings.
const char LongNamesUnit[] =
    "unit LongNames;\n\ninterface\n\ntype\n"
    "  TShapeWithAVeryLongName = class(TObject)\n  end;\n\n"
    "  TRoundShapeWithALongerName = class(TShapeWithAVeryLongName)\n  end;\n\n"
    "  TSquareShapeNamedAtLength = class(TShapeWithAVeryLongName)\n  end;\n\n"
    "  TTriangle = class(TShapeWithAVeryLongName)\n  end;\n\n"
    "implementation\n\nend.\n";

class RelatedClassesLongNamesTest : public TopModuleTrackerTestBase {
 protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    // The measured row height is static and outlives any one form, so it is dropped here to keep
    // an earlier test's value out of this one.
    TKyxRelatedClassesForm::ResetCachedItemHeight();
    const QString Path = Dir.Write(QStringLiteral("LongNames.pas"), LongNamesUnit);
    const auto Buffer = Host.OpenBuffer(Path, LongNamesUnit);
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
  }
  void TearDown() override {
    // A failed assertion can leave the pop-up open. FPopup is a QPointer, so it is null if the
    // form has already been freed.
    if (FPopup) FPopup->close();
    QApplication::processEvents();
    // processEvents alone need not deliver deferred deletes, so they are sent explicitly, before
    // the base class takes down what the form was filled from.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TopModuleTrackerTestBase::TearDown();
  }
  TModuleItem* Module() const { return TopModuleTracker()->ModuleLink()->GetModule(); }
  // Null when the tracker has no module, the name is unknown or the item found is not a
  // TClassItem. FindRefTypeName fills Index, which is valid for TypeItems only after it succeeds.
  TClassItem* Class(const QString& Name) const {
    int Index = -1;
    if (!Module() || !Module()->FindRefTypeName(Name, ClassKinds, Index)) return nullptr;
    return dynamic_cast<TClassItem*>(Module()->TypeItems(Index));
  }
  QPointer<TKyxRelatedClassesForm> FPopup;
};

TEST_F(RelatedClassesLongNamesTest, EveryRowShowsItsWholeNameAndTheFirstRowIsInSight) {
  for (const char* Type : {"TRoundShapeWithALongerName", "TTriangle"}) {
    SCOPED_TRACE(Type);
    TClassItem* Root = Class(QLatin1String(Type));
    ASSERT_NE(Root, nullptr);
    FPopup = KyxShowRelatedClassesAtPoint(Root, Module(), QPoint(40, 40), {});
    ASSERT_FALSE(FPopup.isNull());
    // Row rectangles and scroll bars are only meaningful once the window is exposed and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FPopup));
    QApplication::processEvents();
    TTreeViewEx* Tree = FPopup->TreeView();
    // The ancestor group first, in sight at the top; its class selected.
    TTreeNode* First = Tree->Items().GetFirstNode();
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->Text(), QStringLiteral("ancestor"));
    EXPECT_EQ(Tree->visualItemRect(First).top(), 0);
    EXPECT_EQ(Tree->verticalScrollBar()->value(), 0);
    ASSERT_NE(Tree->Selected(), nullptr);
    EXPECT_EQ(Tree->Selected()->Text(), QStringLiteral("TShapeWithAVeryLongName"));
    // Each row's text fits in the row as the tree draws it, inside the viewport.
    const QFontMetrics Metrics(Tree->font());
    int Rows = 0;
    for (TTreeNode* Node = First; Node != nullptr; Node = Node->GetNextVisible(), ++Rows) {
      SCOPED_TRACE(Node->Text().toStdString());
      const QRect Row = Tree->visualItemRect(Node);
      EXPECT_LE(Row.right(), Tree->viewport()->width());
      // The size hint is the width the item needs in full; a narrower row would have its text cut.
      EXPECT_GE(Row.width(), Tree->sizeHintForIndex(Tree->indexFromItem(Node)).width()) << "the column cuts the name";
    }
    // Guards the loop above, whose checks would pass trivially on a tree with hardly any rows.
    EXPECT_GE(Rows, 4);
    EXPECT_FALSE(Tree->horizontalScrollBar()->isVisible());
    SaveScreenshot(FPopup, QStringLiteral("TKyxRelatedClassesForm-long-names-%1").arg(QLatin1String(Type)));
    FPopup->close();
    QApplication::processEvents();
    // Frees this pop-up before the next type's is opened, so the two never coexist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace kyx::test
