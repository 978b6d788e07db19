// The explorer's refactoring, conversion and ordering commands in the test host over the
// stand-in IDE: the "Convert to" matrix, converting, copying and moving members, extracting a
// class, sorting, and the rearrange modes with their move commands; each edit is one undo step
// of the host's buffer.
#include "ExplorerTestHost.h"

#include "IDEExplorer/DelphiIDE/TopModuleTrackerTestSupport.h"

#include "Caches/ModuleCaches.h"
#include "Controls/ASListView.h"
#include "Controls/ASTreeView.h"
#include "Controls/Kyx.AutoCompleteEdit.h"
#include "Controls/SizingPanels.h"
#include "Editing/ModuleEditors.Items.h"
#include "Editing/TextHost/FieldToPropertyScripts.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/ClassItems.h"
#include "Engine/CodeItems.h"
#include "Engine/CodeSnippets.h"
#include "Engine/PropLinks.h"
#include "Engine/SortingOpts.h"
#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "Parser/KyxMetrics.h"
#include "Wizards/KyxSorters.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Menus.h"
#include "ToolsApi/UsageLogger.h"
#include "World/Editable.h"
#include "support/gui/GuiTestSupport.h"

#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

QString RefactorGolden(const QString& Name) {
  QFile F(TestDataDir() + QStringLiteral("/explorer/golden/") + Name);
  EXPECT_TRUE(F.open(QIODevice::ReadOnly)) << Name.toStdString();
  return QString::fromUtf8(F.readAll());
}

QByteArray RefactorFixture() {
  QFile F(TestDataDir() + QStringLiteral("/explorer/Refactor.pas"));
  EXPECT_TRUE(F.open(QIODevice::ReadOnly));
  return F.readAll();
}

// Actual equals the golden file Name; a mismatch leaves the actual text beside the build's
// screenshots ("<Name>.actual") for review.
void ExpectRefactorGolden(const QString& Actual, const QString& Name) {
  const QString Expected = RefactorGolden(Name);
  EXPECT_EQ(Actual, Expected) << Name.toStdString();
  if (Actual != Expected) {
    QFile F(ScreenshotDir() + QStringLiteral("/") + Name + QStringLiteral(".actual"));
    if (F.open(QIODevice::WriteOnly)) F.write(Actual.toUtf8());
  }
}

class ExplorerRefactorTest : public TopModuleTrackerTestBase {
protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    InitializeKyxMetrics();
    InitializePropLinks();
    InitializeEditable();
    InitializeCodeSnippets();
    InitializeSortingOptions();
    InitializeKyxSorters();
    RegisterScriptedEditors();
    TEditorScripts::Clear();
    InstallScriptedFieldToPropertyOptions();
    TFieldToPropertyScripts::Clear();
    FSavedForce = KyxMetricsOptions()->ForceVisible();
    FSavedMode = JarnexOptions()->ContentsDisplayMode();
    FSavedLayout = JarnexOptions()->Layout();
    FSavedDefaultClass = JarnexOptions()->SelectDefaultClass();
    FSavedSortMode = JarnexOptions()->DetailsSortMode();
    KyxMetricsOptions()->SetForceVisible(false);
    // As the IDE does: the writes of one command are one undo step.
    Host.SetUndoGrouping(true);
    JarnexOptions()->SetContentsDisplayMode(dmCode);
    JarnexOptions()->SetLayout(0);
    JarnexOptions()->SetSelectDefaultClass(false);
    JarnexOptions()->SetDetailsSortMode(moCode);
    CurrentEntityTrackerStartUp();
    Explorer = std::make_unique<TExplorerTestHost>();
  }
  void TearDown() override {
    Explorer.reset();
    CurrentEntityTrackerShutDown();
    UninstallScriptedFieldToPropertyOptions();
    UnregisterScriptedEditors();
    KyxMetricsOptions()->SetForceVisible(FSavedForce);
    JarnexOptions()->SetContentsDisplayMode(FSavedMode);
    JarnexOptions()->SetLayout(FSavedLayout);
    JarnexOptions()->SetSelectDefaultClass(FSavedDefaultClass);
    JarnexOptions()->SetDetailsSortMode(FSavedSortMode);
    ResetAddinSubsystems();
    FinalizeKyxSorters();
    FinalizeSortingOptions();
    FinalizeCodeSnippets();
    FinalizePropLinks();
    FinalizeKyxMetrics();
    TopModuleTrackerTestBase::TearDown();
  }

  void Open(const QString& FileName = QStringLiteral("Refactor.pas"), const QByteArray& Text = RefactorFixture()) {
    Buffer = Host.OpenBuffer(Dir.File(FileName), Text.toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    if (!Explorer->Window()->isVisible()) Explorer->Show();
    Original = Text;
  }
  TKvExplorerForm* Frame() const { return Explorer->Frame(); }
  QString Text() const { return QString::fromStdString(Host.BufferBytes(Buffer)); }
  QString LfText() const { return Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
  // The buffer's text is Original again after one undo step of the host.
  void ExpectOneUndoStep() {
    ASSERT_TRUE(Buffer->Undo());
    EXPECT_EQ(Text(), QString::fromUtf8(Original));
  }
  // Lets the cache and the explorer catch up with the buffer.
  void Settle() {
    if (TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName())) Info->ForceSynchronization();
    Advance(1000);
    Frame()->RefreshWhenStale();
  }
  TTreeNode* NodeOf(const QString& Text) const {
    TTreeNode* Found = nullptr;
    const std::function<void(TTreeNode*)> Walk = [&](TTreeNode* Node) {
      if (!Found && Node->Text() == Text) Found = Node;
      for (int I = 0; I < Node->Count() && !Found; ++I) Walk(Node->Item(I));
    };
    TTreeViewEx* Tree = Frame()->ContentsTree();
    for (int I = 0; I < Tree->topLevelItemCount() && !Found; ++I) Walk(static_cast<TTreeNode*>(Tree->topLevelItem(I)));
    return Found;
  }
  void SelectNode(const QString& Text) {
    TTreeNode* Node = NodeOf(Text);
    ASSERT_NE(Node, nullptr) << Text.toStdString() << "\n" << Frame()->ContentsOutline().toStdString();
    Frame()->ContentsTree()->SetSelected(Node);
    Frame()->ContentsTreeChange(Node);
  }
  int RowOf(const QString& Name) const {
    TDisplayCache& D = Frame()->Details();
    for (int I = 0; I < D.Count(); ++I)
      if (D.CodeItems(I) && D.CodeItems(I)->Name() == Name) return I;
    return -1;
  }
  // Selects the rows of Names, the focus on the last one.
  void SelectRows(const QStringList& Names) {
    TListView* L = Frame()->DetailsList();
    L->ClearSelection();
    for (const QString& Name : Names) {
      const int Row = RowOf(Name);
      ASSERT_GE(Row, 0) << Name.toStdString() << " in " << Frame()->DetailsRows().join(u'|').toStdString();
      L->Items().Item(Row)->SetSelected(true);
      L->SetItemFocused(L->Items().Item(Row));
    }
  }
  // Runs the command as the user would: the actions' states updated first (as on idle), a
  // disabled command does nothing.
  void Run(const char* Action, bool Enabled = true) {
    TCustomAction* A = Frame()->FindAction(QLatin1StringView(Action));
    ASSERT_NE(A, nullptr) << Action;
    Frame()->UpdateContentsActions();
    Frame()->UpdateDetailsActions();
    EXPECT_EQ(A->Execute(), Enabled) << Action << (Enabled ? " did not run" : " ran");
  }
  // The "Convert to" item named Name, after the sub-menu opened.
  QAction* ConvertItem(const char* Name) const {
    for (QAction* A : Frame()->ConvertToMenu()->actions())
      if (A->objectName() == QLatin1StringView(Name)) return A;
    ADD_FAILURE() << Name;
    return nullptr;
  }
  // The states of the five items as text: "+" enabled, "-" disabled, "." hidden.
  QString ConvertStates() const {
    Q_EMIT Frame()->ConvertToMenu()->aboutToShow();
    QString S;
    for (const char* Name :
         {"ConvertToFieldItem", "ConvertToMethodItem", "ConvertToPropertyItem", "ConvertToProcItem", "BreakupPropertyItem"}) {
      QAction* A = ConvertItem(Name);
      S += !A ? u'?' : !A->isVisible() ? u'.' : A->isEnabled() ? u'+' : u'-';
    }
    return S;
  }

  std::unique_ptr<TExplorerTestHost> Explorer;
  std::shared_ptr<ota::IOTAEditBuffer> Buffer;
  QByteArray Original;

private:
  bool FSavedForce = true;
  TContentsDisplayMode FSavedMode = dmCode;
  int FSavedLayout = 0;
  bool FSavedDefaultClass = false;
  TMemberOrder FSavedSortMode = moCode;
};

// --- the "Convert to" matrix ----------------------------------------------------------------

QString StatesText(const TConvertMenuStates& States) {
  QString S;
  for (const TConvertItemState& Item : States) S += !Item.Visible ? u'.' : Item.Enabled ? u'+' : u'-';
  return S;
}

TEST(ConvertMenuStatesTest, Table) {
  const TCodeItems Convertible{ckProcedure, ckField, ckMethod, ckProperty, ckEvent};
  const TMemberConversionOptions Pascal{Convertible, Convertible, true};
  const TMemberConversionOptions None{};
  const TCodeItems ClassChildren{ckField, ckMethod, ckProperty, ckEvent, ckResClause};
  const TCodeItems InterfaceChildren{ckMethod, ckProperty, ckEvent};
  const TCodeItems ModuleChildren{ckUses, ckProcedure};
  const struct {
    TCodeItemKind Source;
    const TMemberConversionOptions* Options;
    TCodeItems Accepted;
    bool ClassKind;
    const char* States;  // Field, Method, Property, Module Procedure, Break up Property
  } Cases[] = {
      {ckField, &Pascal, ClassChildren, true, "-++--"},
      {ckMethod, &Pascal, ClassChildren, true, "+-++-"},
      {ckProperty, &Pascal, ClassChildren, true, "++--+"},
      {ckEvent, &Pascal, ClassChildren, true, "++--+"},
      {ckNone, &Pascal, ClassChildren, true, "-----"},
      // A method in an interface: no field there.
      {ckMethod, &Pascal, InterfaceChildren, true, "--++-"},
      // A module procedure on the module: nothing to become there but a method of no class.
      {ckProcedure, &Pascal, ModuleChildren, false, "-----"},
      {ckProcedure, &Pascal, ClassChildren, true, "-+-+-"},
      // A kind the editor does not convert counts as none.
      {ckResClause, &Pascal, ClassChildren, true, "-----"},
      // An editor without conversion support shows no conversion.
      {ckField, &None, ClassChildren, true, "....-"},
      {ckMethod, &None, ClassChildren, true, "....-"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(StatesText(ConvertMenuStates(C.Source, *C.Options, C.Accepted, C.ClassKind)), QLatin1StringView(C.States))
        << &C - Cases;
  // Only some targets: the others hidden.
  const TMemberConversionOptions FieldsOnly{Convertible, TCodeItems{ckField}, false};
  EXPECT_EQ(StatesText(ConvertMenuStates(ckMethod, FieldsOnly, ClassChildren, true)), QStringLiteral("+...-"));
}

TEST(ConvertMenuStatesTest, CommonSource) {
  EXPECT_EQ(CommonConversionSource({}), ckNone);
  EXPECT_EQ(CommonConversionSource({ckField}), ckField);
  EXPECT_EQ(CommonConversionSource({ckField, ckField}), ckField);
  EXPECT_EQ(CommonConversionSource({ckField, ckMethod}), ckNone);
}

TEST_F(ExplorerRefactorTest, ConvertToTable) {
  Open();
  const struct {
    const char* Node;
    QStringList Rows;
    const char* States;  // Field, Method, Property, Module Procedure, Break up Property
  } Cases[] = {
      {"TShape", {QStringLiteral("FWidth"), QStringLiteral("Draw")}, "-----"},
      {"TShape", {QStringLiteral("FWidth")}, "-++--"},
      {"TShape", {QStringLiteral("FWidth"), QStringLiteral("FHeight")}, "-++--"},
      {"TShape", {QStringLiteral("Name")}, "++--+"},
      {"TShape", {}, "-----"},
      {"TPoint2", {QStringLiteral("Offset")}, "+-++-"},
      {"IShape", {QStringLiteral("Draw")}, "--++-"},
  };
  for (const auto& C : Cases) {
    SelectNode(QLatin1StringView(C.Node));
    SelectRows(C.Rows);
    EXPECT_EQ(ConvertStates(), QLatin1StringView(C.States)) << C.Node << " " << C.Rows.join(u',').toStdString();
  }
}

TEST_F(ExplorerRefactorTest, ConvertToMenuScreenshot) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  // The actions' states as on idle, before the menu opens.
  Frame()->UpdateDetailsActions();
  QMenu* Popup = Frame()->DetailsPopup();
  QMenu* Convert = Frame()->ConvertToMenu();
  Popup->popup(Frame()->DetailsList()->mapToGlobal(QPoint(40, 30)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Popup));
  Popup->setActiveAction(Convert->menuAction());
  Convert->popup(Popup->mapToGlobal(Popup->actionGeometry(Convert->menuAction()).topRight()));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Convert));
  ASSERT_TRUE(ConvertItem("ConvertToPropertyItem")->isEnabled());
  // The window with both menus drawn over it, as the user sees it.
  QPixmap Shot = Explorer->Window()->grab();
  QPainter P(&Shot);
  const QPoint Origin = Explorer->Window()->mapToGlobal(QPoint(0, 0));
  P.drawPixmap(Popup->pos() - Origin, Popup->grab());
  P.drawPixmap(Convert->pos() - Origin, Convert->grab());
  P.end();
  EXPECT_FALSE(SaveScreenshot(Shot, QStringLiteral("TKvExplorerForm-convert")).isEmpty());
  Convert->hide();
  Popup->hide();
}

// --- converting ----------------------------------------------------------------------------

TEST_F(ExplorerRefactorTest, ConvertFieldToPropertyIsCountedAndOneUndoStep) {
  UsageLoggerStartUp();
  UsageLogger()->DefineOperation(QStringLiteral("Members View"), QStringLiteral("Convert Member"), QString());
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  EXPECT_EQ(ConvertStates(), QStringLiteral("-++--"));
  ConvertItem("ConvertToPropertyItem")->trigger();
  EXPECT_EQ(TFieldToPropertyScripts::Runs(), 1);
  const int Op = UsageLogger()->FindOperation(QStringLiteral("Convert Member"));
  ASSERT_GE(Op, 0);
  EXPECT_EQ(UsageLogger()->Entries(Op)->Total(), 1);
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.field-to-property.pas"));
  ExpectOneUndoStep();
  UsageLoggerShutDown();
}

TEST_F(ExplorerRefactorTest, BreakUpProperty) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("Name")});
  EXPECT_EQ(ConvertStates(), QStringLiteral("++--+"));
  ConvertItem("BreakupPropertyItem")->trigger();
  EXPECT_NE(Text(), QString::fromUtf8(Original));
  ExpectOneUndoStep();
}

// --- extracting ----------------------------------------------------------------------------

TEST_F(ExplorerRefactorTest, ExtractClassMakesANewClassAndTheMembersStay) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth"), QStringLiteral("Area")});
  TEditorScripts::Add(etClassItem, [](TEditable& Part) {
    dynamic_cast<TClassItem&>(Part).SetName(QStringLiteral("TExtracted"));
    return true;
  });
  Run("ExtractClassAction");
  EXPECT_EQ(TEditorScripts::Pending(), 0);
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.extract-class.pas"));
  ExpectOneUndoStep();
}

TEST_F(ExplorerRefactorTest, ExtractClassCancelledChangesNothing) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  SelectRows({QStringLiteral("FWidth")});
  TEditorScripts::Add(etClassItem, [](TEditable&) { return false; });
  try {
    Frame()->DoExtractClass(clClass);
  } catch (const EAbort&) {
    // A declined dialog may end the command silently.
  }
  EXPECT_EQ(TEditorScripts::Pending(), 0);
  EXPECT_EQ(Text(), QString::fromUtf8(Original));
}

// --- sorting -------------------------------------------------------------------------------

TEST_F(ExplorerRefactorTest, SortCurrentSortsTheSelectedClass) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  Run("SortCurrentAction");
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.sort-current.pas"));
  ExpectOneUndoStep();
}

// --- the rearrange modes -------------------------------------------------------------------

TEST_F(ExplorerRefactorTest, RearrangeModesAndMoveUpInTheImplementation) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  TCustomAction* Intf = Frame()->FindAction(QStringLiteral("RearrangeModeAction"));
  TCustomAction* Impl = Frame()->FindAction(QStringLiteral("RearrangeImplModeAction"));
  TCustomAction* Up = Frame()->FindAction(QStringLiteral("MoveUpAction"));
  TCustomAction* Down = Frame()->FindAction(QStringLiteral("MoveDownAction"));
  EXPECT_FALSE(Up->Visible());
  EXPECT_FALSE(Down->Visible());
  Run("RearrangeModeAction");
  EXPECT_EQ(Frame()->RearrangeMode(), xrmInterface);
  EXPECT_TRUE(Intf->Checked());
  EXPECT_FALSE(Impl->Checked());
  EXPECT_TRUE(Up->Visible());
  Run("RearrangeImplModeAction");
  EXPECT_EQ(Frame()->RearrangeMode(), xrmImplementation);
  EXPECT_FALSE(Intf->Checked());
  EXPECT_TRUE(Impl->Checked());
  EXPECT_TRUE(Down->Visible());
  SelectRows({QStringLiteral("Area")});
  Run("MoveUpAction");
  ExpectRefactorGolden(LfText(), QStringLiteral("Refactor.move-up-impl.pas"));
  ExpectOneUndoStep();
  Settle();
  // Back off from the implementation mode: nothing checked, the move commands hidden.
  Run("RearrangeImplModeAction");
  EXPECT_EQ(Frame()->RearrangeMode(), xrmDisabled);
  EXPECT_FALSE(Intf->Checked());
  EXPECT_FALSE(Impl->Checked());
  EXPECT_FALSE(Up->Visible());
}

TEST_F(ExplorerRefactorTest, MoveDownInTheInterfaceModeMovesTheDeclaration) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  Run("RearrangeModeAction");
  SelectRows({QStringLiteral("Draw")});
  Run("MoveDownAction");
  const QString Moved = Text();
  const QString Class = Moved.mid(Moved.indexOf(QStringLiteral("TShape = class")));
  EXPECT_LT(Class.indexOf(QStringLiteral("function Area: Integer;")), Class.indexOf(QStringLiteral("procedure Draw;")))
      << Moved.toStdString();
  // The implementations keep their order.
  EXPECT_LT(Moved.indexOf(QStringLiteral("procedure TShape.Draw;")), Moved.indexOf(QStringLiteral("function TShape.Area")));
  ExpectOneUndoStep();
}

TEST_F(ExplorerRefactorTest, SwitchingAModeOnClearsTheSearchText) {
  Open();
  SelectNode(QStringLiteral("TShape"));
  Frame()->MemberSearchPanel()->show();
  Frame()->MemberSearchEdit()->setText(QStringLiteral("Dr"));
  const int Runs = Frame()->FilterRuns();
  Frame()->SetRearrangeMode(xrmInterface);
  EXPECT_TRUE(Frame()->MemberSearchEdit()->text().isEmpty());
  EXPECT_GT(Frame()->FilterRuns(), Runs);
  EXPECT_GE(RowOf(QStringLiteral("Area")), 0);
  // Switching it off leaves a text alone.
  Frame()->MemberSearchEdit()->setText(QStringLiteral("Ar"));
  Frame()->SetRearrangeMode(xrmDisabled);
  EXPECT_EQ(Frame()->MemberSearchEdit()->text(), QStringLiteral("Ar"));
}

// --- the member order menus and the sorting options ----------------------------------------

TEST_F(ExplorerRefactorTest, OrderMenusCheckTheCurrentSortMode) {
  Open();
  JarnexOptions()->SetDetailsSortMode(moName);
  QMenu* OrderBy = Frame()->FindSubMenu(QStringLiteral("MembersOrderByItem"));
  ASSERT_NE(OrderBy, nullptr);
  Q_EMIT OrderBy->aboutToShow();
  int Checked = 0;
  for (QAction* A : OrderBy->actions())
    if (A->data().isValid() && A->isChecked()) {
      ++Checked;
      EXPECT_EQ(A->text(), QStringLiteral("Name"));
    }
  EXPECT_EQ(Checked, 1);
}

TEST_F(ExplorerRefactorTest, SortingOptionsOfTheFramesLanguageRebuildTheContents) {
  Open();
  ASSERT_NE(Frame()->SortOptionsObserver(), nullptr);
  const int Generation = Frame()->Generation();
  Frame()->SortOptionsObserver()->Change(lanUndefined);
  EXPECT_EQ(Frame()->Generation(), Generation);
  Frame()->SortOptionsObserver()->Change(lanPascal);
  EXPECT_EQ(Frame()->Generation(), Generation + 1);
}

TEST_F(ExplorerRefactorTest, CommandHints) {
  Open();
  EXPECT_EQ(Frame()->FindAction(QStringLiteral("CopyMembersToAction"))->Hint(),
            QStringLiteral("@Copy to...|Copy selected members to a \\N\\Lclass in this module."));
  EXPECT_EQ(Frame()->FindAction(QStringLiteral("RearrangeImplModeAction"))->Hint(),
            QStringLiteral("@Toggle Rearrange Implementation Mode|Pascal: the Implementation Rearrange mode "
                           "\\N\\Lallows rearranging (moving) method implementations."));
}

}  // namespace
}  // namespace kyx::test
