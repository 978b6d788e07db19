// The designer interface over the stand-in IDE's form designer: the event handler table, the
// root's handlers and class, the components' types, selection, renames, deletion and hiding
// the non-visual components.
#include "IDEExplorer/DelphiIDE/IDEEdtSyncs.h"

#include "Engine/ClassItems.h"
#include "IDEExplorer/DelphiIDE/CurrentFormDesignerTestSupport.h"
#include "IDEExplorer/DelphiIDE/DelphiIDETestSupport.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "World/Kyx.Exceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kyx;
using namespace kyx::ota;
using kyx::ota::host::THostFormEditor;
using kyx::ota::host::THostFormModel;

using kyx::test::TCurrentFormDesigner;

// Form1 (TForm1) with Button1 (a control), Timer1 (non-visual) and Frame1 holding Button2:
// Form1.OnCreate is FormCreate, Button1.OnClick Button1Click, Timer1.OnTimer the root without
// code, Button2.OnClick another object's method.
THostFormModel SampleForm(bool IsForm = true) {
  THostFormModel Model;
  // The last field of each record is the owner's name. The root's owner, Application, never shows
  // up in the paths the tests expect, so a component path starts at the root itself.
  Model.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QStringLiteral("Application")};
  Model.IsForm = IsForm;
  // Order matters here: the tests compare the handler table as an ordered list, and its rows come
  // as the root first and then the components in this sequence. Button2 names Frame1 as its owner,
  // which keeps it out of lookups among the form's own components.
  Model.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Form1")},
                      {QStringLiteral("Timer1"), QStringLiteral("TTimer"), false, QStringLiteral("Form1")},
                      {QStringLiteral("Frame1"), QStringLiteral("TFrame2"), true, QStringLiteral("Form1")},
                      {QStringLiteral("Button2"), QStringLiteral("TButton"), true, QStringLiteral("Frame1")}};
  // OnDestroy is present but unassigned (mvNone). It yields no table row, and the root's
  // destructor name comes back empty.
  Model.MethodProperties[QStringLiteral("Form1")] = {{QStringLiteral("OnCreate"), mvRootMethod, QStringLiteral("FormCreate")},
                                                     {QStringLiteral("OnDestroy"), mvNone, QString()}};
  Model.MethodProperties[QStringLiteral("Button1")] = {{QStringLiteral("OnClick"), mvRootMethod, QStringLiteral("Button1Click")}};
  // A property of this kind still gets a row in the handler table, with [nil] in place of a method
  // name.
  Model.MethodProperties[QStringLiteral("Timer1")] = {{QStringLiteral("OnTimer"), mvRootNoCode, QString()}};
  // Belongs to another object, so it must not appear in the table even though it has a method
  // name.
  Model.MethodProperties[QStringLiteral("Button2")] = {{QStringLiteral("OnClick"), mvOtherObject, QStringLiteral("Frame1Click")}};
  // Unwired is listed here but no property refers to it. That separates a known method with no
  // rows from a method the designer does not know at all.
  Model.Methods = {QStringLiteral("FormCreate"), QStringLiteral("Button1Click"), QStringLiteral("Unwired")};
  // The container class appears in two spellings so that a case-sensitive comparison would miss
  // one of them.
  Model.ChildWindows = {QStringLiteral("TButton"), QStringLiteral("TContainer"), QStringLiteral("TPanel"),
                        QStringLiteral("tcontainer")};
  return Model;
}

// Flattens each row to "Comp Event Handler" in list order, so a test can compare a whole table at
// once, including its order. The three-argument arg() fills all places in one pass, so a percent
// sign inside a value is not taken for a placeholder.
QStringList Table(const TEventInfoList& List) {
  QStringList Result;
  for (int I = 0; I < List.Count(); ++I)
    Result << QStringLiteral("%1 %2 %3").arg(List.Infos(I)->Comp, List.Infos(I)->Event, List.Infos(I)->Handler);
  return Result;
}

class IDEDesignerInterfaceTest : public kyx::test::OTAUtilsTest {
 protected:
  // The base set-up runs first because the next line already uses the host. Opening the unit here
  // also makes it the module that Designer looks at.
  void SetUp() override {
    OTAUtilsTest::SetUp();
    Buffer = Host.OpenBuffer(QStringLiteral("/p/Unit1.pas"), "unit Unit1;");
  }
  // Builds a fresh model on each call, so renames and deletions in one test do not reach another.
  // Tests that only talk to Designer drop the returned pointer; those that check the form's own
  // state keep it.
  std::shared_ptr<THostFormEditor> Attach(bool IsForm = true) { return Host.Ui().AttachForm(Buffer, SampleForm(IsForm)); }

  std::shared_ptr<IOTAEditBuffer> Buffer;
  // Takes no form as argument: it looks up the form of the current module when asked, unless a
  // designer is being held.
  TCurrentFormDesigner Designer;
};

TEST_F(IDEDesignerInterfaceTest, WithoutFormNothingAnswers) {
  // The plain base class is asked while a form is attached, so the negative answers come from the
  // class and not from a missing form.
  TIDEDesignerInterface Plain;
  Attach();
  // The base names no form editor.
  EXPECT_EQ(Plain.GetRootComponent(), nullptr);
  EXPECT_FALSE(Plain.IsResourceModule());
  EXPECT_EQ(Plain.ResourceClassName(), QString());
  TEventInfoList List;
  EXPECT_FALSE(Plain.GetEventHandlerInfo(QStringLiteral("TForm1"), QString(), List));
  EXPECT_EQ(Plain.DesignerClassType(QStringLiteral("TForm1")), mctNoComponent);
  // With no form this call must return quietly; the exception is kept for a root that exists but
  // is not a form.
  Plain.ShowNonVisualComponents(false);
  EXPECT_FALSE(Plain.RenameClass(QStringLiteral("TForm1"), QStringLiteral("TMain")));
  // These two answers do not depend on a form being found.
  EXPECT_TRUE(Plain.IsVCLComponentBased());
  EXPECT_EQ(Plain.Capabilities(), TDesignerCapabilities::Range(dsgnSelectComponent, dsgnRenameClass));
}

TEST_F(IDEDesignerInterfaceTest, EventHandlerTable) {
  Attach();
  TEventInfoList All;
  // An empty handler name asks for all rows. The class name does not match the root's, yet the
  // call succeeds.
  ASSERT_TRUE(Designer.GetEventHandlerInfo(QStringLiteral("ignored"), QString(), All));
  // The sample has five method properties but gives three rows: the unassigned OnDestroy and
  // Button2's foreign method drop out.
  EXPECT_EQ(Table(All), (QStringList{QStringLiteral("Form1 OnCreate FormCreate"), QStringLiteral("Form1.Button1 OnClick Button1Click"),
                                     QStringLiteral("Form1.Timer1 OnTimer [nil]")}));
  TEventInfoList One;
  // The lookup ignores case, while the row reports the handler in its stored spelling.
  ASSERT_TRUE(Designer.GetEventHandlerInfo(QStringLiteral("TForm1"), QStringLiteral("button1click"), One));
  EXPECT_EQ(Table(One), QStringList{QStringLiteral("Form1.Button1 OnClick Button1Click")});
  // A method the designer knows but nothing is wired to.
  TEventInfoList None;
  // The return value tells whether the method is known, not whether rows were found: true with an
  // empty list here, false for the unknown name below.
  ASSERT_TRUE(Designer.GetEventHandlerInfo(QStringLiteral("TForm1"), QStringLiteral("Unwired"), None));
  EXPECT_EQ(None.Count(), 0);
  TEventInfoList Unknown;
  EXPECT_FALSE(Designer.GetEventHandlerInfo(QStringLiteral("TForm1"), QStringLiteral("NoSuchHandler"), Unknown));
  EXPECT_EQ(Unknown.Count(), 0);
}

TEST_F(IDEDesignerInterfaceTest, NestedOwnersMakeThePath) {
  THostFormModel Model = SampleForm();
  // Rewires Button2 to a root method, since the sample's foreign method would give no row. The
  // path then follows the owners: Button2, Frame1, Form1, read from the root down. The change is
  // made before the model is attached.
  Model.MethodProperties[QStringLiteral("Button2")] = {{QStringLiteral("OnClick"), mvRootMethod, QStringLiteral("Button1Click")}};
  Host.Ui().AttachForm(Buffer, Model);
  TEventInfoList List;
  ASSERT_TRUE(Designer.GetEventHandlerInfo(QString(), QStringLiteral("Button1Click"), List));
  EXPECT_EQ(Table(List), (QStringList{QStringLiteral("Form1.Button1 OnClick Button1Click"),
                                      QStringLiteral("Form1.Frame1.Button2 OnClick Button1Click")}));
}

TEST_F(IDEDesignerInterfaceTest, RootAnswers) {
  const auto Form = Attach();
  EXPECT_TRUE(Designer.IsResourceModule());
  EXPECT_EQ(Designer.ResourceClassName(), QStringLiteral("TForm1"));
  TDesignerComponent* Root = Designer.GetRootComponent();
  ASSERT_NE(Root, nullptr);
  EXPECT_EQ(Root->Name, QStringLiteral("Form1"));
  EXPECT_TRUE(Root->IsControl);
  // The record stays the same object from call to call.
  EXPECT_EQ(Designer.GetRootComponent(), Root);
  // The constructor and destructor are the handlers of the root's OnCreate and OnDestroy, not
  // methods of the class itself.
  EXPECT_EQ(Designer.GetDesignerConstructor(), QStringLiteral("FormCreate"));
  EXPECT_EQ(Designer.GetDesignerDestructor(), QString());
  // Class names compare without case. The root counts as a control because its record says so; a
  // class other than the root's gives mctNoComponent.
  EXPECT_EQ(Designer.DesignerClassType(QStringLiteral("tform1")), mctTControl);
  EXPECT_EQ(Designer.DesignerClassType(QStringLiteral("TForm2")), mctNoComponent);
  EXPECT_TRUE(Designer.IsDesignerClass(QStringLiteral("TFORM1")));
}

TEST_F(IDEDesignerInterfaceTest, NonWindowedRootIsNonVisual) {
  // Turning the sample into a data module takes three changes: not a form, a root that is no
  // control, and no window.
  THostFormModel Model = SampleForm(false);
  Model.Root = {QStringLiteral("DataModule1"), QStringLiteral("TDataModule1"), false, QStringLiteral("Application")};
  Model.IsWindowed = false;
  Host.Ui().AttachForm(Buffer, Model);
  EXPECT_EQ(Designer.DesignerClassType(QStringLiteral("TDataModule1")), mctNonVisual);
  // Reaching ADD_FAILURE means nothing was thrown. An exception of another type is not caught here
  // and fails the test through the framework.
  try {
    Designer.ShowNonVisualComponents(false);
    ADD_FAILURE() << "no exception";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("This function is only available for forms"));
  }
}

TEST_F(IDEDesignerInterfaceTest, ShowNonVisualComponentsTouchesOnlyContainers) {
  const auto Form = Attach();
  // Both calls run before the log is read, so it holds four entries in child window order: two
  // hides, then two shows. TButton and TPanel must leave no trace.
  Designer.ShowNonVisualComponents(false);
  Designer.ShowNonVisualComponents(true);
  EXPECT_EQ(Form->ChildWindowLog(), (QStringList{QStringLiteral("hide TContainer"), QStringLiteral("hide tcontainer"),
                                                 QStringLiteral("show TContainer"), QStringLiteral("show tcontainer")}));
}

TEST_F(IDEDesignerInterfaceTest, SelectComponent) {
  const auto Form = Attach();
  struct TRow {
    QString BaseClass, Name, Selected;
  };
  // An empty name and the root's own name both select the root. So does a wrong class, even though
  // Button1 exists on the form.
  const TRow Rows[] = {
      {QStringLiteral("TForm1"), QStringLiteral("Button1"), QStringLiteral("Button1")},
      {QStringLiteral("TForm1"), QString(), QStringLiteral("Form1")},
      {QStringLiteral("TForm1"), QStringLiteral("timer1"), QStringLiteral("Timer1")},
      {QStringLiteral("TForm1"), QStringLiteral("Form1"), QStringLiteral("Form1")},
      {QStringLiteral("TOther"), QStringLiteral("Button1"), QStringLiteral("Form1")},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name.toStdString());
    // Starts each row from Frame1, which no row expects, so a call that did nothing could not pass
    // on an old selection.
    Form->SelectComponent(QStringLiteral("Frame1"));
    Designer.SelectComponent(Row.BaseClass, Row.Name);
    EXPECT_EQ(Form->Selection(), QStringList{Row.Selected});
  }
  // An unknown name selects nothing: the selection stays.
  Form->SelectComponent(QStringLiteral("Frame1"));
  Designer.SelectComponent(QStringLiteral("TForm1"), QStringLiteral("Nope"));
  EXPECT_EQ(Form->Selection(), QStringList{QStringLiteral("Frame1")});
  Designer.SelectRoot(QString());
  EXPECT_EQ(Form->Selection(), QStringList{QStringLiteral("Form1")});
  // The list holds untyped pointers, hence the cast below. The entry for the root must be the very
  // record GetRootComponent returns, not an equal copy.
  TList Selected;
  Designer.GetSelectedComponents(Selected);
  ASSERT_EQ(Selected.Count(), 1);
  EXPECT_EQ(static_cast<TDesignerComponent*>(Selected.Get(0)), Designer.GetRootComponent());
  Form->SelectComponent(QStringLiteral("Timer1"));
  EXPECT_EQ(Designer.SelectedComponent()->Name, QStringLiteral("Timer1"));
  EXPECT_FALSE(Designer.SelectedComponent()->IsControl);
}

TEST_F(IDEDesignerInterfaceTest, Renames) {
  const auto Form = Attach();
  // Taken before the refused rename, to show that a refusal leaves the form unmodified as well as
  // unrenamed.
  const std::int32_t Modified = Form->ModifiedCount();
  EXPECT_FALSE(Designer.RenameClass(QStringLiteral("TForm2"), QStringLiteral("TMainForm")));
  EXPECT_EQ(Designer.ResourceClassName(), QStringLiteral("TForm1"));
  EXPECT_EQ(Form->ModifiedCount(), Modified);
  // Renaming the class renames the root too, by dropping the leading T: TMainForm gives MainForm.
  ASSERT_TRUE(Designer.RenameClass(QStringLiteral("TForm1"), QStringLiteral("TMainForm")));
  EXPECT_EQ(Form->Root().Name, QStringLiteral("MainForm"));
  EXPECT_GT(Form->ModifiedCount(), Modified);

  // Read again after the rename: the calls below check the class name, and the old TForm1 would
  // now be refused.
  const QString Base = Designer.ResourceClassName();
  EXPECT_FALSE(Designer.RenameComponent(QStringLiteral("TWrong"), QStringLiteral("Button1"), QStringLiteral("OkButton")));
  EXPECT_FALSE(Designer.RenameComponent(Base, QStringLiteral("Nope"), QStringLiteral("OkButton")));
  // Button2 exists but is owned by Frame1, so the form does not find it among its own components.
  EXPECT_FALSE(Designer.RenameComponent(Base, QStringLiteral("Button2"), QStringLiteral("OkButton")));
  ASSERT_TRUE(Designer.RenameComponent(Base, QStringLiteral("Button1"), QStringLiteral("OkButton")));
  EXPECT_FALSE(Designer.RenameMethod(Base, QStringLiteral("Nope"), QStringLiteral("X")));
  ASSERT_TRUE(Designer.RenameMethod(Base, QStringLiteral("Button1Click"), QStringLiteral("OkButtonClick")));
  TEventInfoList List;
  // One row proves all three renames together: the root's name, the component's name and the
  // handler's name. The property follows the renamed method without being wired again.
  ASSERT_TRUE(Designer.GetEventHandlerInfo(Base, QStringLiteral("OkButtonClick"), List));
  EXPECT_EQ(Table(List), QStringList{QStringLiteral("MainForm.OkButton OnClick OkButtonClick")});

  EXPECT_FALSE(Designer.DeleteComponent(QStringLiteral("TWrong"), QStringLiteral("Timer1")));
  EXPECT_FALSE(Designer.DeleteComponent(Base, QStringLiteral("Nope")));
  EXPECT_TRUE(Designer.DeleteComponent(Base, QStringLiteral("Timer1")));
  // The same call succeeded a line earlier; now the component is gone and the name counts as
  // unknown.
  EXPECT_FALSE(Designer.DeleteComponent(Base, QStringLiteral("Timer1")));
}

TEST_F(IDEDesignerInterfaceTest, HeldDesignerOutlivesTheModuleSwitch) {
  Attach();
  // Must come before the other unit is opened. While the designer is held, answers keep coming
  // from TForm1 although the current module has changed.
  Designer.AquireDesigner();
  Host.OpenBuffer(QStringLiteral("/p/Other.pas"), "unit Other;");
  EXPECT_EQ(Designer.ResourceClassName(), QStringLiteral("TForm1"));
  // After the release the form is looked up anew. The current module, Other.pas, has none, so the
  // class name is empty.
  Designer.ReleaseDesigner();
  EXPECT_EQ(Designer.ResourceClassName(), QString());
  EXPECT_FALSE(Designer.IsResourceModule());
}

TEST_F(IDEDesignerInterfaceTest, DesignerActiveFollowsTheWindow) {
  Attach();
  auto* Window = Host.Ui().EditWindow();
  Window->ShowPage(kyx::ota::host::TEditorPage::Editor);
  EXPECT_FALSE(Designer.IsDesignerActive());
  Window->ShowPage(kyx::ota::host::TEditorPage::FormDesigner);
  EXPECT_TRUE(Designer.IsDesignerActive());
  // Asked while the form designer page is showing, so the false answer is due to the base class
  // having no form, not to the page.
  TIDEDesignerInterface Plain;
  EXPECT_FALSE(Plain.IsDesignerActive());
  Window->ShowPage(kyx::ota::host::TEditorPage::Editor);
}

// The code model's side: fields and methods of the designer class in the default section.
class IDEDesignerCodeTest : public IDEDesignerInterfaceTest {
 protected:
  TCodeItem* Parse(const QString& Code) { return Units.Parse(Code); }
  static TCodeItem* Find(TCodeItem* Item, const QString& Name) { return kyx::test::TParsedUnits::Find(Item, Name); }

  kyx::test::TParsedUnits Units;
};

TEST_F(IDEDesignerCodeTest, FieldsAndMethodsOfTheDesignerClass) {
  Attach();
  // The class mixes the cases on purpose. Nope and Missing are in the code but not on the form,
  // while Frame1 and Unwired are known to the form but declared under private. TOther repeats two
  // names in a class that is not the designer's.
  TCodeItem* Module = Parse(QStringLiteral(
      "unit Unit1;\ninterface\ntype\n"
      "  TForm1 = class(TForm)\n    Button1: TButton;\n    Timer1: TTimer;\n    Nope: TLabel;\n    Button2: TButton;\n"
      "    procedure FormCreate(Sender: TObject);\n    procedure Button1Click(Sender: TObject);\n"
      "    procedure Missing(Sender: TObject);\n"
      "  private\n    Frame1: TFrame2;\n    procedure Unwired(Sender: TObject);\n  end;\n"
      "  TOther = class\n    Button1: TButton;\n    procedure FormCreate(Sender: TObject);\n  end;\n"
      "implementation\nend.\n"));
  ASSERT_NE(Module, nullptr);
  // The cast does not check the item's kind, but it keeps a null pointer null, so the assertions
  // below still catch a failed lookup.
  auto* Form = static_cast<TClassItem*>(Find(Module, QStringLiteral("TForm1")));
  auto* Other = static_cast<TClassItem*>(Find(Module, QStringLiteral("TOther")));
  ASSERT_NE(Form, nullptr);
  ASSERT_NE(Other, nullptr);
  // Type also decides the expected answer of IsComponent; Handler is the expected answer of
  // IsEventHandler.
  struct TRow {
    TCodeItem* Class;
    const char* Name;
    TKvComponentType Type;
    bool Handler;
  };
  // A positive answer needs three things at once: the designer's class, the default section and a
  // matching entry on the form. Each negative row breaks one of them.
  const TRow Rows[] = {
      {Form, "Button1", mctTControl, false}, {Form, "Timer1", mctNonVisual, false},
      {Form, "Nope", mctNoComponent, false}, {Form, "Frame1", mctNoComponent, false},
      // The frame owns Button2: the form has no component of that name.
      {Form, "Button2", mctNoComponent, false},
      {Form, "FormCreate", mctNoComponent, true}, {Form, "Missing", mctNoComponent, false},
      {Form, "Unwired", mctNoComponent, false}, {Other, "Button1", mctNoComponent, false},
      {Other, "FormCreate", mctNoComponent, false},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(testing::Message() << Row.Class->Name().toStdString() << "." << Row.Name);
    TCodeItem* Item = Find(Row.Class, QString::fromLatin1(Row.Name));
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Designer.GetComponentType(Item), Row.Type);
    EXPECT_EQ(Designer.IsComponent(Item), Row.Type != mctNoComponent);
    EXPECT_EQ(Designer.IsEventHandler(Item), Row.Handler);
  }
  EXPECT_TRUE(Designer.IsWiredEventHandler(Find(Form, QStringLiteral("Button1Click"))));
  TStringList Names;
  Designer.GetAvailableEventHandlers(Form, Names);
  // This list is wider than IsEventHandler: Missing is included although the form does not know
  // it, while the private Unwired is left out. Names keep declaration order, and Text ends each
  // one, the last included, with a line break.
  EXPECT_EQ(Names.Text(), QStringLiteral("FormCreate\r\nButton1Click\r\nMissing\r\n"));
  TStringList None;
  // TOther declares a FormCreate of its own, but its methods are not offered because it is not the
  // designer's class.
  Designer.GetAvailableEventHandlers(Other, None);
  EXPECT_EQ(None.Count(), 0);
}

}  // namespace
