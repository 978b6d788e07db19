// The stand-in IDE's form editor and designer model.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"

namespace kyx::test {
namespace {

using namespace kyx::ota;
using kyx::ota::host::THostFormModel;

// A form with a button, a panel and a timer; handlers of the root, one without code, one of
// another object and one unassigned.
THostFormModel SampleForm() {
  THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QString()};
  Form.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Form1")},
                     {QStringLiteral("Panel1"), QStringLiteral("TPanel"), true, QStringLiteral("Form1")},
                     {QStringLiteral("Timer1"), QStringLiteral("TTimer"), false, QStringLiteral("Form1")}};
  Form.MethodProperties[QStringLiteral("Form1")] = {{QStringLiteral("OnCreate"), mvRootMethod, QStringLiteral("FormCreate")},
                                                    {QStringLiteral("OnDestroy"), mvRootNoCode, QString()}};
  Form.MethodProperties[QStringLiteral("Button1")] = {{QStringLiteral("OnClick"), mvRootMethod, QStringLiteral("Button1Click")},
                                                      {QStringLiteral("OnEnter"), mvNone, QString()}};
  Form.MethodProperties[QStringLiteral("Timer1")] = {{QStringLiteral("OnTimer"), mvOtherObject, QString()}};
  Form.Methods = {QStringLiteral("FormCreate"), QStringLiteral("Button1Click")};
  Form.ChildWindows = {QStringLiteral("TButton"), QStringLiteral("TPanel"), QStringLiteral("TContainer")};
  return Form;
}

using FormDesignerTest = THostTest;

TEST_F(FormDesignerTest, TheModulesFormEditorReadsBackRootComponentsAndHandlers) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
  const auto Module = Supports<IOTAModuleServices>(Host.Services())->CurrentModule();
  EXPECT_EQ(Module->ModuleFileCount(), 1);
  const auto Form = Host.Ui().AttachForm(Buffer, SampleForm());
  ASSERT_TRUE(Form);
  ASSERT_EQ(Module->ModuleFileCount(), 2);
  const auto FormEditor = Supports<IOTAFormEditor>(Module->ModuleFileEditors(1));
  ASSERT_TRUE(FormEditor);
  EXPECT_EQ(FormEditor->FileName(), QStringLiteral("/work/Unit1.dfm"));
  EXPECT_FALSE(Supports<IOTAFormEditor>(Module->ModuleFileEditors(0)));
  const auto Designer = FormEditor->FormDesigner();
  ASSERT_TRUE(Designer);
  EXPECT_EQ(Designer->Root().ClassName, QStringLiteral("TForm1"));
  EXPECT_TRUE(Designer->Root().OwnerName.isEmpty());
  EXPECT_TRUE(Designer->RootIsForm());
  EXPECT_TRUE(Designer->RootIsWindowed());
  const auto Components = Designer->Components();
  ASSERT_EQ(Components.size(), 3);
  EXPECT_FALSE(Components[2].IsControl);
  EXPECT_EQ(Components[0].OwnerName, QStringLiteral("Form1"));
  const auto Handlers = Designer->MethodProperties(QStringLiteral("form1"));
  ASSERT_EQ(Handlers.size(), 2);
  EXPECT_EQ(Handlers[0].Method, QStringLiteral("FormCreate"));
  EXPECT_EQ(Handlers[1].Kind, mvRootNoCode);
  EXPECT_EQ(Designer->MethodProperties(QStringLiteral("Timer1")).at(0).Kind, mvOtherObject);
  EXPECT_TRUE(Designer->MethodProperties(QStringLiteral("NoSuch")).isEmpty());
  EXPECT_TRUE(Designer->MethodExists(QStringLiteral("button1click")));
  EXPECT_FALSE(Designer->MethodExists(QStringLiteral("Button2Click")));

  // Selection: a component, the root by its name, nothing for an unknown name.
  EXPECT_TRUE(Designer->SelectComponent(QStringLiteral("button1")));
  EXPECT_EQ(Designer->Selection(), QStringList({"Button1"}));
  EXPECT_FALSE(Designer->SelectComponent(QStringLiteral("Nothing")));
  EXPECT_EQ(Designer->Selection(), QStringList({"Button1"}));

  // Renames: the handlers follow; a taken name is refused and changes nothing.
  EXPECT_TRUE(Designer->RenameComponent(QStringLiteral("Button1"), QStringLiteral("OkButton")));
  EXPECT_EQ(Designer->Selection(), QStringList({"OkButton"}));
  EXPECT_EQ(Designer->MethodProperties(QStringLiteral("OkButton")).at(0).Method, QStringLiteral("Button1Click"));
  EXPECT_TRUE(Designer->RenameMethod(QStringLiteral("Button1Click"), QStringLiteral("OkButtonClick")));
  EXPECT_EQ(Designer->MethodProperties(QStringLiteral("OkButton")).at(0).Method, QStringLiteral("OkButtonClick"));
  EXPECT_EQ(Designer->MethodNames(), QStringList({"FormCreate", "OkButtonClick"}));
  EXPECT_FALSE(Designer->RenameComponent(QStringLiteral("Panel1"), QStringLiteral("okbutton")));
  EXPECT_FALSE(Designer->RenameMethod(QStringLiteral("FormCreate"), QStringLiteral("OkButtonClick")));
  EXPECT_FALSE(Designer->RenameComponent(QStringLiteral("Missing"), QStringLiteral("Other")));
  Designer->RenameRoot(QStringLiteral("MainForm"));
  EXPECT_EQ(Designer->Root().Name, QStringLiteral("MainForm"));
  EXPECT_EQ(Designer->Components().at(1).OwnerName, QStringLiteral("MainForm"));
  EXPECT_EQ(Designer->MethodProperties(QStringLiteral("MainForm")).size(), 2);

  // Deletion drops the component and its selection.
  EXPECT_TRUE(Designer->DeleteComponent(QStringLiteral("OkButton")));
  EXPECT_FALSE(Designer->DeleteComponent(QStringLiteral("OkButton")));
  EXPECT_TRUE(Designer->Selection().isEmpty());
  EXPECT_EQ(Designer->Components().size(), 2);
  EXPECT_EQ(Form->ModifiedCount(), 4);
  EXPECT_TRUE(FormEditor->IsModified());

  // Child windows of a class shown and hidden, recorded.
  EXPECT_EQ(Designer->ChildWindowClasses().count(QStringLiteral("TContainer")), 1);
  Designer->ShowChildWindows(QStringLiteral("tcontainer"), false);
  Designer->ShowChildWindows(QStringLiteral("TContainer"), true);
  EXPECT_EQ(Form->ChildWindowLog(), QStringList({"hide TContainer", "show TContainer"}));

  // The edit window shows the designer when switched to it.
  Host.Ui().EditWindow()->ShowPage(kyx::ota::host::TEditorPage::FormDesigner);
  EXPECT_EQ(Host.Ui().EditWindow()->Page(), kyx::ota::host::TEditorPage::FormDesigner);
}

}  // namespace
}  // namespace kyx::test
