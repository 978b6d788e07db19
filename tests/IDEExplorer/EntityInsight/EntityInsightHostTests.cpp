// The entity insight bar on the fixture unit in the stand-in IDE, offscreen: the attributes and
// their order (the modifier attributes have tests of their own), the selection with routines replaced by their declarations, the container kind,
// the layout on kind changes, the declaration hint, the name box (keys, commit, navigation),
// the type edit, compact mode, and a re-parse between the selection and a commit.
#include "EntityInsightTestSupport.h"

#include "Common/Kyx.ImagesConst.h"
#include "Common/Kyx.StyleSupport.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/TypeSelFrm.h"
#include "Editing/EditorInterfaces.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/EntityInsight/EditorInsightProviders.h"
#include "IDEExplorer/EntityInsight/Kyx.EntityInsight.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "World/DataTyp.h"
#include "World/Editable.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"

#include "support/gui/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// An item whose declaration is given lines of text.
class TLinesItem final : public TCodeItem {
public:
  QString GetDeclaration() const override { return Declaration; }
  QString Declaration;
};

class EntityInsightHostTest : public EntityInsightTestBase {
 protected:
  void SetUp() override {
    EntityInsightTestBase::SetUp();
    // The editor factory, as the add-in has it: a rename asks its scope through an entity
    // editor (accepted as proposed without one registered).
    InitializeEditable();
    Images = std::make_unique<TJarnexImagesDM>();
    Window = std::make_unique<QWidget>();
    auto* Layout = new QVBoxLayout(Window.get());
    Layout->setContentsMargins(2, 2, 2, 2);
    Outside = new QLineEdit(Window.get());
    Layout->addWidget(Outside);
    Bar = new TToolBar(Window.get());
    Bar->SetName(QStringLiteral("EntityInsightBar"));
    Bar->SetImages(KyxImages);
    Bar->SetAutoSize(true);
    Layout->addWidget(Bar);
    Layout->addStretch();
    Window->resize(760, 60);
    Insight = new TEntityInsightHost(Window.get());
    Recording = std::make_shared<TRecordingProvider>();
  }
  void TearDown() override {
    Window.reset();
    QApplication::processEvents();
    Recording.reset();
    EditorProvider.reset();
    Images.reset();
    FinalizeEditable();
    EntityInsightTestBase::TearDown();
  }

  // Attaches the bar with Provider and initialises it, as the editor decorations do.
  void Attach(const TEntityInsightProviderPtr& Provider, bool Compact = false) {
    Insight->SetCompactMode(Compact);
    Insight->SetToolbar(Bar);
    Insight->Initialize();
    Insight->SetProvider(Provider);
    Window->show();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Outside->setFocus();
    QApplication::processEvents();
  }
  void UseEditorProvider() {
    EditorProvider = TEditorInsightProvider::Create();
    Attach(EditorProvider);
  }
  void Select(std::initializer_list<TCodeItem*> Items) {
    TList List;
    for (TCodeItem* Item : Items) List.Add(Item);
    Insight->SelectEntities(&List);
  }
  // The component names of the bar's items in order.
  QStringList BarNames() {
    QStringList Result;
    for (int i = 0; i < Bar->ButtonCount(); ++i) Result << Bar->Buttons(i)->objectName();
    return Result;
  }
  TKyxNameAttribute* NameAttr() { return Insight->FindAttribute<TKyxNameAttribute>(); }
  TKyxEntityTypeAttribute* EntityAttr() { return Insight->FindAttribute<TKyxEntityTypeAttribute>(); }
  TKyxTypeNameAttribute* TypeAttr() { return Insight->FindAttribute<TKyxTypeNameAttribute>(); }
  TKyxProviderTypeAttribute* SourceAttr() { return Insight->FindAttribute<TKyxProviderTypeAttribute>(); }
  QComboBox* NameBox() { return NameAttr()->Edit(); }
  // Types Text into the name box (replacing what is there) and presses Key.
  void TypeAndPress(QWidget* Edit, const QString& Text, Qt::Key Key) {
    if (auto* Line = qobject_cast<QLineEdit*>(Edit)) Line->selectAll();
    QTest::keyClicks(Edit, Text);
    QTest::keyClick(Edit, Key);
  }
  // The message of what Body raises (EKvToolsException), empty when it raises nothing.
  static QString Refusal(const std::function<void()>& Body) {
    try {
      Body();
    } catch (const EKvToolsException& E) {
      return E.Message();
    }
    return QString();
  }

  std::unique_ptr<TJarnexImagesDM> Images;
  std::unique_ptr<QWidget> Window;
  QLineEdit* Outside = nullptr;
  TToolBar* Bar = nullptr;
  TEntityInsightHost* Insight = nullptr;
  std::shared_ptr<TRecordingProvider> Recording;
  std::shared_ptr<TEditorInsightProvider> EditorProvider;
};

TEST_F(EntityInsightHostTest, TheAttributesInTheirOrderAndTheCompactBar) {
  Attach(Recording);
  const QStringList Modifiers{QStringLiteral("ParamWizard"),    QStringLiteral("Binding"),
                              QStringLiteral("MethodType"),     QStringLiteral("Overload"),
                              QStringLiteral("CallConvention"), QStringLiteral("FieldKind"),
                              QStringLiteral("AddCodeSnippet"), QStringLiteral("HintDirective")};
  EXPECT_EQ(BarNames(), (QStringList{QStringLiteral("ProviderType"), QStringLiteral("EntityType"),
                                     QStringLiteral("NameBtn"), QStringLiteral("Visibility"),
                                     QStringLiteral("TypeNameBtn")} +
                         Modifiers));
  QStringList Items;
  for (int i = 0; i < Insight->Count(); ++i) Items << Insight->Attributes(i)->TBItemName();
  EXPECT_EQ(Items.mid(0, 5), (QStringList{QStringLiteral("ProviderType"), QStringLiteral("EntityType"),
                                          QStringLiteral("Name"), QStringLiteral("Visibility"),
                                          QStringLiteral("TypeName")}));
  // The bar is as high as the tallest attribute needs.
  EXPECT_EQ(Bar->ButtonHeight(), std::max(NameAttr()->GetMinHeight(), TypeAttr()->GetMinHeight()));
  // Compact: provider type, entity type and name are left out, the type box is narrower.
  Insight->SetCompactMode(true);
  EXPECT_EQ(BarNames(), (QStringList{QStringLiteral("Visibility"), QStringLiteral("TypeNameBtn")} + Modifiers));
  EXPECT_EQ(Bar->Buttons(1)->width(), 121);
  Insight->SetCompactMode(false);
  EXPECT_EQ(Insight->Count(), 13);
  EXPECT_EQ(Bar->Buttons(4)->width(), 201);
}

TEST_F(EntityInsightHostTest, TheProviderTypeShowsWhereTheEntitiesComeFrom) {
  Attach(Recording);
  struct TCase {
    TInsightProviderType Type;
    int Image;
    const char* Hint;
  };
  const TCase Cases[] = {
      {iptNull, 102, "@Selection source|Vadudo Zadiruv is linked to none."},
      {iptEditor, 99, "@Selection source|Vadudo Zadiruv is linked to entity at editor cursor position."},
      {iptExplorerMembers, 0,
       "@Selection source|Vadudo Zadiruv is linked to (multiple) selection in Explorer Members view.."},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Hint);
    auto Provider = std::make_shared<TRecordingProvider>();
    Provider->Type = Case.Type;
    Insight->SetProvider(Provider);
    EXPECT_EQ(SourceAttr()->Action()->ImageIndex(), Case.Image);
    EXPECT_EQ(SourceAttr()->Action()->Hint(), QString::fromUtf8(Case.Hint));
    EXPECT_TRUE(SourceAttr()->Action()->Enabled());
  }
}

TEST_F(EntityInsightHostTest, ANewProviderClearsTheSelectionAndAClickOnTheBarPreparesAnEdit) {
  const auto Buffer = OpenSettled();
  Attach(Recording);
  Select({AtLine(FixtureDoItDeclLine)});
  ASSERT_EQ(Insight->Selection()->Count(), 1);
  Insight->SetProvider(Recording);
  EXPECT_EQ(Insight->Selection()->Count(), 1) << "the same provider changes nothing";
  auto Other = std::make_shared<TRecordingProvider>();
  Insight->SetProvider(Other);
  EXPECT_EQ(Insight->Selection()->Count(), 0);
  // A mouse press on the bar's free part runs the provider's BeforeEdit.
  QTest::mouseClick(Bar, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(Bar->width() - 3, 3));
  EXPECT_EQ(Other->BeforeEdits, 1);
  // Nil: the null provider again.
  Insight->SetProvider(nullptr);
  EXPECT_EQ(Insight->Provider(), NullEntityInsightProvider());
}

TEST_F(EntityInsightHostTest, AMethodsImplementationShowsTheDeclarationAndLocatesTheImplementation) {
  const auto Buffer = OpenSettled();
  UseEditorProvider();
  TCodeItem* Impl = AtLine(FixtureDoItImplLine);
  ASSERT_TRUE(Impl);
  auto* Routine = dynamic_cast<TProcItem*>(Impl);
  ASSERT_TRUE(Routine && Routine->Decl());
  Select({Impl});
  ASSERT_EQ(Insight->Selection()->Count(), 1);
  EXPECT_EQ(Insight->Selection()->Get(0), Routine->Decl());
  EXPECT_TRUE(Insight->EntityKinds() == TCodeItems{ckMethod});
  // The declaration's attributes.
  EXPECT_EQ(NameAttr()->EntityName(), QStringLiteral("DoIt"));
  EXPECT_EQ(NameBox()->currentText(), NameAttr()->FullName());
  EXPECT_EQ(TypeAttr()->TypeName(), QStringLiteral("void"));
  EXPECT_EQ(EntityAttr()->Action()->ImageIndex(), CodeItemModelImageIndex(ckMethod));
  EXPECT_EQ(EntityAttr()->Action()->Hint(),
            QStringLiteral("@Entity declaration|") +
                TKyxEntityTypeAttribute::FormatDeclaration(Routine->Decl()) +
                QStringLiteral("\r\rClick to locate DoIt"));
  EXPECT_TRUE(RestoreLineBreaks(TKyxEntityTypeAttribute::FormatDeclaration(Routine->Decl()))
                  .endsWith(QStringLiteral("\r\nin TOuter")));
  // The button scrolls to the implementation.
  EXPECT_EQ(EntityAttr()->FocusLine(), Routine->LineNr());
  MoveCursor(Buffer, FixtureBlankLine);
  ASSERT_TRUE(EntityAttr()->Action()->Enabled());
  EntityAttr()->Action()->trigger();
  EXPECT_EQ(Buffer->TopView()->CursorPos().Line - 1, Routine->LineNr());
  // As in the IDE, whose theme reaches the editor window with its bar.
  TKyxStyle::ApplyTheme(Window.get());
  SaveScreenshot(Window.get(), QStringLiteral("TEntityInsightHost-method"));
}

TEST_F(EntityInsightHostTest, TheContainerKindOfSelections) {
  const auto Buffer = OpenSettled();
  UseEditorProvider();
  TCodeItem* DoIt = AtLine(FixtureDoItDeclLine);
  TCodeItem* Count = AtLine(FixtureCountFieldLine);
  TCodeItem* Nested = Find(QStringLiteral("Nested"));
  TCodeItem* Outer = Find(QStringLiteral("TOuter"));
  // The variant part of the record.
  TCodeItem* X = Find(QStringLiteral("TShape")) ? Find(QStringLiteral("TShape"))->Children(0) : nullptr;
  ASSERT_TRUE(DoIt);
  ASSERT_TRUE(Count);
  ASSERT_TRUE(Nested);
  ASSERT_TRUE(Outer);
  ASSERT_TRUE(X);
  struct TCase {
    const char* Name;
    std::vector<TCodeItem*> Items;
    TCodeItemKind Kind;
  };
  const TCase Cases[] = {
      {"nothing", {}, ckNone},
      {"members of one class", {DoIt, Count}, ckClass},
      {"members of a class and of its nested class", {DoIt, Nested}, ckClass},
      {"a class at unit level", {Outer}, ckModule},
      {"a record's variant part", {X}, ckRecord},
      {"a class member and a record's part", {DoIt, X}, ckCustom},
      {"a class and one of its members", {Outer, DoIt}, ckCustom},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TList List;
    for (TCodeItem* Item : Case.Items) List.Add(Item);
    EXPECT_EQ(TEntityInsightHost::ContainerKind(&List), Case.Kind);
  }
  // The host takes the classifier of its container kind.
  Select({DoIt, Count});
  EXPECT_EQ(Insight->Classifier(), Insight->Language()->ClassifierKind(ckClass));
}

TEST_F(EntityInsightHostTest, ControlsAreLaidOutAgainOnlyWhenTheKindSetChanges) {
  const auto Buffer = OpenSettled();
  Attach(Recording);
  TCodeItem* DoIt = AtLine(FixtureDoItDeclLine);
  TCodeItem* Other = AtLine(FixtureOtherDeclLine);
  TCodeItem* Count = AtLine(FixtureCountFieldLine);
  Select({DoIt});
  const QStringList Order = BarNames();
  // Something else moved the name box to the end of the bar.
  Bar->AppendItem(NameAttr()->Control());
  const QStringList Moved = BarNames();
  ASSERT_NE(Moved, Order);
  // Another method: the same kinds, nothing is laid out.
  Select({Other});
  EXPECT_EQ(BarNames(), Moved);
  // A field: the kinds changed, the attribute order comes back.
  Select({Count});
  EXPECT_EQ(BarNames(), Order);
  EXPECT_EQ(Bar->Buttons(0)->x(), 0);
}

TEST_F(EntityInsightHostTest, AKindChangeClosesAnOpenListOfTheBar) {
  const auto Buffer = OpenSettled();
  Attach(Recording);
  Recording->Navigation = {AtLine(FixtureDoItDeclLine), AtLine(FixtureOtherDeclLine)};
  Select({AtLine(FixtureDoItDeclLine)});
  NameBox()->showPopup();
  ASSERT_TRUE(NameBox()->view()->isVisible());
  Select({AtLine(FixtureOtherDeclLine)});
  EXPECT_TRUE(NameBox()->view()->isVisible());
  Select({AtLine(FixtureCountFieldLine)});
  EXPECT_FALSE(NameBox()->view()->isVisible());
}

TEST_F(EntityInsightHostTest, ALongDeclarationIsCutAfterSevenLines) {
  auto Item = TCodeItem::NewItem<TLinesItem>();
  QStringList Lines;
  for (int i = 1; i <= 12; ++i) Lines << QStringLiteral("line%1  ").arg(i);
  Item->Declaration = Lines.join(QStringLiteral("\r\n"));
  const QStringList Shown = RestoreLineBreaks(TKyxEntityTypeAttribute::FormatDeclaration(Item.get())).split(QStringLiteral("\r\n"));
  ASSERT_EQ(Shown.size(), 8);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Shown[i], Lines[i]);
  EXPECT_EQ(Shown[7], QStringLiteral("... [truncated 5 lines]"));
  // Eight lines are shown whole, trailing blanks trimmed.
  Lines = Lines.mid(0, 8);
  Item->Declaration = Lines.join(QStringLiteral("\r\n"));
  const QStringList Whole = RestoreLineBreaks(TKyxEntityTypeAttribute::FormatDeclaration(Item.get())).split(QStringLiteral("\r\n"));
  ASSERT_EQ(Whole.size(), 8);
  EXPECT_EQ(Whole[7], QStringLiteral("line8"));
}

TEST_F(EntityInsightHostTest, TheEntityTypeHintWithoutAndWithSeveralEntities) {
  const auto Buffer = OpenSettled();
  Attach(Recording);
  Select({});
  EXPECT_EQ(EntityAttr()->Action()->Hint(),
            QStringLiteral("@Entity declaration|Entity declaration indicator - no entity selected"));
  EXPECT_FALSE(EntityAttr()->Action()->Enabled());
  EXPECT_EQ(EntityAttr()->Action()->ImageIndex(), CodeItemModelImageIndex(ckNone));
  Select({AtLine(FixtureDoItDeclLine), AtLine(FixtureCountFieldLine)});
  EXPECT_TRUE(EntityAttr()->Action()->Hint().startsWith(
      QStringLiteral("@Entity declaration|Entity declaration indicator - multiple entities selected\r\rClick to locate DoIt")));
  EXPECT_TRUE(EntityAttr()->Action()->Enabled());
  EXPECT_EQ(EntityAttr()->Action()->ImageIndex(), CodeItemModelImageIndex(ckCustom));
}

// --- the name box ---------------------------------------------------------------------------------

TEST_F(EntityInsightHostTest, EnterWithTheListOpenOnlyClosesIt) {
  const auto Buffer = OpenSettled();
  Attach(Recording);
  Recording->Navigation = {AtLine(FixtureDoItDeclLine), AtLine(FixtureOtherDeclLine)};
  Select({AtLine(FixtureDoItDeclLine)});
  NameBox()->setFocus();
  QApplication::processEvents();
  NameBox()->setEditText(QStringLiteral("Run"));
  NameBox()->showPopup();
  ASSERT_TRUE(NameBox()->view()->isVisible());
  QTest::keyClick(NameBox()->view(), Qt::Key_Return);
  EXPECT_FALSE(NameBox()->view()->isVisible());
  EXPECT_TRUE(Recording->Editor.Calls.isEmpty());
  // Closed: Enter commits.
  QTest::keyClick(NameBox()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(Recording->Editor.Calls, QStringList{QStringLiteral("RenameItem(DoIt, Run)")});
  EXPECT_EQ(Recording->Editor.Renamed, AtLine(FixtureDoItDeclLine));
}

TEST_F(EntityInsightHostTest, NameCommits) {
  const auto Buffer = OpenSettled();
  Attach(Recording);
  TCodeItem* DoIt = AtLine(FixtureDoItDeclLine);
  TCodeItem* Count = AtLine(FixtureCountFieldLine);
  // Entering the box shows the bare name and brings the model in step.
  Select({DoIt});
  EXPECT_EQ(NameBox()->currentText(), DoIt->ClassNamePath());
  NameBox()->lineEdit()->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(NameBox()->currentText(), QStringLiteral("DoIt"));
  EXPECT_GE(Recording->BeforeEdits, 1);
  // Escape restores the name.
  TypeAndPress(NameBox()->lineEdit(), QStringLiteral("Xyz"), Qt::Key_Escape);
  EXPECT_EQ(NameBox()->currentText(), QStringLiteral("DoIt"));
  // One entity: the editor renames it from the old to the new name.
  TypeAndPress(NameBox()->lineEdit(), QStringLiteral("Run"), Qt::Key_Return);
  EXPECT_EQ(Recording->Editor.Calls, QStringList{QStringLiteral("RenameItem(DoIt, Run)")});
  EXPECT_EQ(Recording->Validations, 1);
  // A selection that grew to two entities by the time it was validated: refused.
  Recording->Editor.Calls.clear();
  Recording->Validate = [Count](TList* Selection) { Selection->Add(Count); };
  EXPECT_EQ(Refusal([&] { NameAttr()->CommitNameChange(); }), QStringLiteral("Cannot change name for multiple items at once"));
  EXPECT_TRUE(Recording->Editor.Calls.isEmpty());
  // Validation refusing: nothing renamed.
  Select({DoIt});
  Recording->Validate = [](TList*) { InvalidEntityInsightSelection(); };
  EXPECT_EQ(Refusal([&] { NameAttr()->CommitNameChange(); }),
            QStringLiteral("Entities to be modified out of sync with current selection"));
  EXPECT_TRUE(Recording->Editor.Calls.isEmpty());
}

TEST_F(EntityInsightHostTest, ANameThatMayNotChangeSwallowsTyping) {
  const auto Buffer = OpenSettled();
  Attach(Recording);
  // Two entities: not editable, the box is empty and stays so.
  Select({AtLine(FixtureDoItDeclLine), AtLine(FixtureCountFieldLine)});
  EXPECT_FALSE(NameAttr()->EditEnabled());
  NameBox()->lineEdit()->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(NameBox()->lineEdit(), QStringLiteral("abc"));
  EXPECT_EQ(NameBox()->currentText(), QString());
  QTest::keyClick(NameBox()->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(Recording->Editor.Calls.isEmpty());
  EXPECT_EQ(Recording->Validations, 0);
  // Kinds that cannot be renamed: a uses clause.
  Select({AtLine(6)});
  EXPECT_FALSE(NameAttr()->EditEnabled());
  // Inactive: not editable although the box stays enabled.
  Select({AtLine(FixtureDoItDeclLine)});
  ASSERT_TRUE(NameAttr()->EditEnabled());
  Insight->InactiveState();
  EXPECT_FALSE(NameAttr()->EditEnabled());
  EXPECT_TRUE(NameBox()->isEnabled());
  EXPECT_EQ(NameBox()->currentText(), QString());
}

TEST_F(EntityInsightHostTest, TheNavigationListAndChoosingARow) {
  const auto Buffer = OpenSettled();
  Recording->Link = Link();
  Attach(Recording);
  TCodeItem* DoIt = AtLine(FixtureDoItDeclLine);
  TCodeItem* Other = AtLine(FixtureOtherDeclLine);
  TCodeItem* Count = AtLine(FixtureCountFieldLine);
  // Routines become their implementations, duplicates go, rows follow the lines.
  Recording->Navigation = {Other, DoIt, Count, DoIt};
  Select({DoIt});
  NameBox()->showPopup();
  QStringList Rows;
  for (int i = 0; i < NameBox()->count(); ++i) Rows << NameBox()->itemText(i);
  EXPECT_EQ(Rows, (QStringList{QStringLiteral("FCount"), QStringLiteral("DoIt"), QStringLiteral("Other")}));
  EXPECT_EQ(NameBox()->itemData(1).toInt(), DoIt->LinkedImplementation()->StartLine());
  NameBox()->hidePopup();
  // Choosing a row scrolls the editor to its line.
  MoveCursor(Buffer, FixtureBlankLine);
  Q_EMIT NameBox()->activated(2);
  EXPECT_EQ(Buffer->TopView()->CursorPos().Line - 1, Other->LinkedImplementation()->StartLine());
}

// A method's rename through the module editor of the unit: one undo step takes it back.
TEST_F(EntityInsightHostTest, ARenameThroughTheModuleEditorIsOneUndoStep) {
  // The IDE joins the writes of one command into one undo step.
  Host.SetUndoGrouping(true);
  const auto Buffer = OpenSettled();
  UseEditorProvider();
  const std::string Before = Host.BufferBytes(Buffer);
  MoveCursor(Buffer, FixtureOtherDeclLine);
  Select({AtLine(FixtureOtherDeclLine)});
  NameBox()->lineEdit()->setFocus();
  QApplication::processEvents();
  TypeAndPress(NameBox()->lineEdit(), QStringLiteral("Finish"), Qt::Key_Return);
  const QString After = QString::fromStdString(Host.BufferBytes(Buffer));
  EXPECT_TRUE(After.contains(QStringLiteral("    procedure Finish;\r\n"))) << After.toStdString();
  EXPECT_TRUE(After.contains(QStringLiteral("procedure TOuter.Finish;\r\n")));
  EXPECT_FALSE(After.contains(QStringLiteral("procedure Other")));
  EXPECT_FALSE(After.contains(QStringLiteral("TOuter.Other")));
  RunIdle();
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  EXPECT_FALSE(Buffer->Undo());
}

// The same on a Lazarus unit with a conditional block in a method body: only the name changes,
// line by line (the lines split at LF keep their CR), and one undo takes it back byte for byte.
TEST_F(EntityInsightHostTest, ARenameOnALazarusUnitChangesOnlyTheName) {
  QFile File(QStringLiteral("/usr/lib/lazarus/2.2.6/lcl/customtimer.pas"));
  if (!File.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no Lazarus sources";
  Host.SetUndoGrouping(true);
  // With CR LF line breaks, as the IDE's buffers hold them.
  QByteArray Text = File.readAll();
  Text.replace("\r\n", "\n").replace("\n", "\r\n");
  const auto Buffer = Host.OpenBuffer(Dir.File(QStringLiteral("customtimer.pas")), Text.toStdString());
  TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
  ASSERT_TRUE(Info && Info->ForceSynchronization());
  Host.SwitchTo(Buffer);
  Advance(1000);
  ASSERT_TRUE(Link()->IsSynchronized());
  UseEditorProvider();
  constexpr int KillTimerLine = 44;
  TCodeItem* Method = AtLine(KillTimerLine);
  ASSERT_TRUE(Method);
  ASSERT_EQ(Method->Name(), QStringLiteral("KillTimer"));
  const std::string Before = Host.BufferBytes(Buffer);
  MoveCursor(Buffer, KillTimerLine);
  Select({Method});
  NameBox()->lineEdit()->setFocus();
  QApplication::processEvents();
  TypeAndPress(NameBox()->lineEdit(), QStringLiteral("StopTimer"), Qt::Key_Return);
  const QStringList Old = QString::fromStdString(Before).split(QStringLiteral("\n"));
  const QStringList New = QString::fromStdString(Host.BufferBytes(Buffer)).split(QStringLiteral("\n"));
  ASSERT_EQ(New.size(), Old.size());
  int Changed = 0;
  for (int i = 0; i < Old.size(); ++i) {
    if (New[i] == Old[i]) continue;
    ++Changed;
    EXPECT_EQ(New[i], QString(Old[i]).replace(QStringLiteral("KillTimer"), QStringLiteral("StopTimer"))) << "line " << i + 1;
  }
  EXPECT_EQ(New[KillTimerLine - 1], QStringLiteral("    procedure StopTimer; virtual;\r"));
  EXPECT_TRUE(New.contains(QStringLiteral("procedure TCustomTimer.StopTimer;\r")));
  EXPECT_GE(Changed, 2);
  RunIdle();
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
}

// --- the type edit --------------------------------------------------------------------------------

TEST_F(EntityInsightHostTest, TheTypeEditShowsAndChangesTheType) {
  const auto Buffer = OpenSettled();
  Attach(Recording);
  struct TCase {
    int Line;
    const char* Type;
    bool Enabled;
  };
  const TCase Cases[] = {
      {FixtureDoItDeclLine, "void", true},
      {FixtureCountFieldLine, "Integer", true},
      {FixtureCountPropertyLine, "Integer", true},
      {FixtureOuterLine, "", false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "line " << Case.Line);
    Select({AtLine(Case.Line)});
    EXPECT_EQ(TypeAttr()->TypeSelector()->TypeName(), QString::fromUtf8(Case.Type));
    EXPECT_EQ(TypeAttr()->TypeSelector()->isEnabled(), Case.Enabled);
    EXPECT_EQ(TypeAttr()->Action()->Enabled(), Case.Enabled);
  }
  // Two fields of different types: the first one's type, not all equal.
  Select({AtLine(FixtureCountFieldLine), AtLine(FixtureDoItDeclLine)});
  EXPECT_EQ(TypeAttr()->TypeName(), QStringLiteral("Integer"));
  EXPECT_FALSE(TypeAttr()->AllEqual());
  // Enter commits the typed type for the selection; Escape restores the shown one.
  Select({AtLine(FixtureCountFieldLine)});
  EXPECT_TRUE(TypeAttr()->AllEqual());
  TTypeNameEdit* Edit = TypeAttr()->TypeSelector();
  Edit->setFocus();
  QApplication::processEvents();
  Edit->SetTypeName(QStringLiteral("Int64"));
  QTest::keyClick(Edit, Qt::Key_Escape);
  EXPECT_EQ(Edit->TypeName(), QStringLiteral("Integer"));
  Edit->SetTypeName(QStringLiteral("Int64"));
  Edit->CloseUp();
  QTest::keyClick(Edit, Qt::Key_Return);
  EXPECT_EQ(Recording->Editor.Calls, QStringList{QStringLiteral("ChangeTypeName(1, Int64)")});
  // The wizard button: the language's void type.
  Recording->Editor.Calls.clear();
  TypeAttr()->SetVoid();
  EXPECT_EQ(Recording->Editor.Calls,
            QStringList{QStringLiteral("ChangeTypeName(1, %1)").arg(DataTypeStrL(lanPascal, dtVoid))});
  // Inactive: empty and disabled.
  Insight->InactiveState();
  EXPECT_EQ(Edit->TypeName(), QString());
  EXPECT_FALSE(Edit->isEnabled());
}

// Enter in the type edit while its list is open: with no match in the list the typed name is
// committed (and the list closes); with a match the list's entry is taken over first.
TEST_F(EntityInsightHostTest, EnterWithTheTypeListOpenCommitsTheTypedName) {
  const auto Buffer = OpenSettled();
  Attach(Recording);
  Select({AtLine(FixtureCountFieldLine)});
  TTypeNameEdit* Edit = TypeAttr()->TypeSelector();
  Edit->setFocus();
  QApplication::processEvents();
  // A name no known type starts with: the list opens as the user types and stays empty.
  TypeAndPress(Edit, QStringLiteral("TNoSuchShapeQ"), Qt::Key_Return);
  EXPECT_EQ(Recording->Editor.Calls, QStringList{QStringLiteral("ChangeTypeName(1, TNoSuchShapeQ)")});
  EXPECT_FALSE(Edit->DroppedDown());
  EXPECT_EQ(Edit->TypeName(), QStringLiteral("TNoSuchShapeQ"));
  // A prefix of a known type with the list open: Enter takes the list's entry and closes the list,
  // as the list itself does.
  Recording->Editor.Calls.clear();
  Edit->selectAll();
  QTest::keyClicks(Edit, QStringLiteral("Intege"));
  ASSERT_TRUE(Edit->DroppedDown());
  ASSERT_NE(Edit->SearchForm()->ListView()->Selected(), nullptr);
  QTest::keyClick(Edit, Qt::Key_Return);
  EXPECT_FALSE(Edit->DroppedDown());
  EXPECT_EQ(Edit->TypeName(), QStringLiteral("Integer"));
}

// A function's result type typed with the list open and no match: Enter changes the source,
// and one undo takes the change back. (A committed name joins the type history, so the name
// differs from the one above.)
TEST_F(EntityInsightHostTest, EnterWithNoTypeMatchChangesTheResultTypeAsOneUndoStep) {
  Host.SetUndoGrouping(true);
  const auto Buffer = OpenSettled();
  UseEditorProvider();
  constexpr int GetItemLine = 18;
  TCodeItem* GetItem = AtLine(GetItemLine);
  ASSERT_TRUE(GetItem);
  ASSERT_EQ(GetItem->Name(), QStringLiteral("GetItem"));
  const std::string Before = Host.BufferBytes(Buffer);
  MoveCursor(Buffer, GetItemLine);
  Select({GetItem});
  TTypeNameEdit* Edit = TypeAttr()->TypeSelector();
  Edit->setFocus();
  QApplication::processEvents();
  TypeAndPress(Edit, QStringLiteral("TNoSuchCircleQ"), Qt::Key_Return);
  const QString After = QString::fromStdString(Host.BufferBytes(Buffer));
  EXPECT_TRUE(After.contains(QStringLiteral("    function GetItem(Index: Integer): TNoSuchCircleQ;\r\n"))) << After.toStdString();
  EXPECT_TRUE(After.contains(QStringLiteral("function TOuter.GetItem(Index: Integer): TNoSuchCircleQ;\r\n")));
  RunIdle();
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), Before);
  EXPECT_FALSE(Buffer->Undo());
}

// --- compact mode, the bar going, the re-parse ----------------------------------------------------

TEST_F(EntityInsightHostTest, TheCompactBarStartsWithTheVisibilityAndTheTypeEdit) {
  const auto Buffer = OpenSettled();
  EditorProvider = TEditorInsightProvider::Create();
  Attach(EditorProvider, true);
  EXPECT_EQ(Insight->FindAttribute<TKyxNameAttribute>(), nullptr);
  EXPECT_EQ(Insight->FindAttribute<TKyxEntityTypeAttribute>(), nullptr);
  EXPECT_EQ(Insight->FindAttribute<TKyxProviderTypeAttribute>(), nullptr);
  Select({AtLine(FixtureCountFieldLine)});
  EXPECT_EQ(BarNames().mid(0, 2), (QStringList{QStringLiteral("Visibility"), QStringLiteral("TypeNameBtn")}));
  EXPECT_EQ(Bar->Buttons(0)->x(), 0);
  Window->resize(420, 40);
  TKyxStyle::ApplyTheme(Window.get());
  SaveScreenshot(Window.get(), QStringLiteral("TEntityInsightHost-compact"));
}

TEST_F(EntityInsightHostTest, TheBarGoingFreesTheAttributes) {
  Attach(Recording);
  ASSERT_EQ(Insight->Count(), 13);
  delete Bar;
  Bar = nullptr;
  EXPECT_EQ(Insight->Count(), 0);
  EXPECT_EQ(Insight->Toolbar(), nullptr);
  // The host goes on without a bar.
  Insight->SelectEntities(nullptr);
  Insight->Initialize();
}

TEST_F(EntityInsightHostTest, AReparseBetweenTheSelectionAndACommitIsOutOfStep) {
  const auto Buffer = OpenSettled();
  UseEditorProvider();
  MoveCursor(Buffer, FixtureOtherDeclLine);
  Select({AtLine(FixtureOtherDeclLine)});
  TModuleItem* Shown = Module();
  EXPECT_NO_THROW(Insight->ValidateSelection());
  // The unit changes and the cache swaps a new tree in before any entity notification.
  Buffer->TopView()->SetCursorPos(ota::TOTAEditPos{1, 1});
  auto Writer = Buffer->CreateUndoableWriter();
  Writer->Insert("// changed\r\n");
  Writer.reset();
  ASSERT_TRUE(Link()->ForceSynchronization());
  ASSERT_NE(Module(), Shown);
  MoveCursor(Buffer, FixtureOtherDeclLine + 1);
  const QString Before = Link()->EditorInterface()->GetCode();
  EXPECT_EQ(Refusal([&] { Insight->ValidateSelection(); }),
            QStringLiteral("Entities to be modified out of sync with current selection"));
  NameBox()->lineEdit()->setFocus();
  QApplication::processEvents();
  NameBox()->setEditText(QStringLiteral("Finish"));
  EXPECT_EQ(Refusal([&] { NameAttr()->CommitNameChange(); }),
            QStringLiteral("Entities to be modified out of sync with current selection"));
  EXPECT_EQ(Link()->EditorInterface()->GetCode(), Before);
  // The items shown are still there to read (the host holds their tree).
  EXPECT_EQ(static_cast<TCodeItem*>(Insight->Selection()->Get(0))->Name(), QStringLiteral("Other"));
  // The next entity report brings the bar in step again.
  Select({AtLine(FixtureOtherDeclLine + 1)});
  EXPECT_NO_THROW(Insight->ValidateSelection());
}

// --- the list attribute ---------------------------------------------------------------------------

class TTestListAttribute final : public TListAttribute<int> {
public:
  using TListAttribute<int>::TListAttribute;
  QList<int> Executed;
  int Checked = -1;

protected:
  void CreateActions() override {
    AddValueAction(1);
    AddValueAction(2);
    AddValueAction(3, QStringLiteral("more"));
    AddValueAction(4, QStringLiteral("more"));
    AddValueAction(5);
  }
  void ExecuteValue(const int& Value) override { Executed << Value; }
  bool GetItemChecked(const int& Value) override { return Value == Checked; }
  bool GetItemVisible(const int& Value) override { return Value != 4; }
  QString GetItemCaption(const int& Value) override { return QStringLiteral("Value %1").arg(Value); }
};

TEST_F(EntityInsightHostTest, AListAttributesMenuWithSeparatorsBetweenCategories) {
  Attach(Recording);
  TTestListAttribute Attribute(Insight);
  Attribute.CreateControls();
  QMenu* Menu = Attribute.ToolButton()->DropdownMenu();
  ASSERT_TRUE(Menu);
  QStringList Items;
  for (QAction* Item : Menu->actions()) Items << (Item->isSeparator() ? QStringLiteral("-") : QString());
  EXPECT_EQ(Items, (QStringList{QString(), QString(), QStringLiteral("-"), QString(), QString(), QStringLiteral("-"), QString()}));
  EXPECT_EQ(Attribute.ToolButton()->popupMode(), QToolButton::InstantPopup);
  // The menu's update asks the value hooks.
  Attribute.Checked = 3;
  Attribute.UpdateActions();
  auto* Three = static_cast<TTestListAttribute::TListAction*>(Attribute.ActionList()->Actions(2));
  EXPECT_EQ(Three->Value(), 3);
  EXPECT_TRUE(Three->Checked());
  EXPECT_EQ(Three->Caption(), QStringLiteral("Value 3"));
  EXPECT_FALSE(Attribute.ActionList()->Actions(3)->Visible());
  // A value action runs ExecuteValue with its value.
  Attribute.ActionList()->Actions(4)->SetEnabled(true);
  Attribute.ActionList()->Actions(4)->Execute();
  EXPECT_EQ(Attribute.Executed, QList<int>{5});
}

}  // namespace
}  // namespace kyx::test
