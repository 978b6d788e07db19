// The stand-in IDE's form editor and designer model.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"

namespace kyx::test {
namespace {

using namespace kyx::ota;
using kyx::ota::host::THostFormModel;
using kyx::ota::host::THostObjectInspector;
using kyx::ota::host::NotifyEventType;

// A form with a button, a panel and a timer; handlers of the root, one without code, one of
// another object and one unassigned.
THostFormModel SampleForm() {
  THostFormModel Form;
  // The fields are name, class, whether it is a control, and owner. The root has no owner.
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QString()};
  Form.Components = {{QStringLiteral("Button1"), QStringLiteral("TButton"), true, QStringLiteral("Form1")},
                     {QStringLiteral("Panel1"), QStringLiteral("TPanel"), true, QStringLiteral("Form1")},
                     {QStringLiteral("Timer1"), QStringLiteral("TTimer"), false, QStringLiteral("Form1")}};
  // Handlers are stored under the component's name, so renaming a component has to move its entry
  // too.
  Form.MethodProperties[QStringLiteral("Form1")] = {{QStringLiteral("OnCreate"), mvRootMethod, QStringLiteral("FormCreate")},
                                                    {QStringLiteral("OnDestroy"), mvRootNoCode, QString()}};
  Form.MethodProperties[QStringLiteral("Button1")] = {{QStringLiteral("OnClick"), mvRootMethod, QStringLiteral("Button1Click")},
                                                      {QStringLiteral("OnEnter"), mvNone, QString()}};
  Form.MethodProperties[QStringLiteral("Timer1")] = {{QStringLiteral("OnTimer"), mvOtherObject, QString()}};
  Form.Methods = {QStringLiteral("FormCreate"), QStringLiteral("Button1Click")};
  // Classes of child windows stand apart from the components: TContainer is listed although no
  // component has that class.
  Form.ChildWindows = {QStringLiteral("TButton"), QStringLiteral("TPanel"), QStringLiteral("TContainer")};
  return Form;
}

using FormDesignerTest = THostTest;

TEST_F(FormDesignerTest, TheModulesFormEditorReadsBackRootComponentsAndHandlers) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
  const auto Module = Supports<IOTAModuleServices>(Host.Services())->CurrentModule();
  // Before a form is attached the module has only its unit file. AttachForm adds the form as file
  // 1 and leaves the unit at 0.
  EXPECT_EQ(Module->ModuleFileCount(), 1);
  const auto Form = Host.Ui().AttachForm(Buffer, SampleForm());
  ASSERT_TRUE(Form);
  // Must hold before file 1 is asked for below.
  ASSERT_EQ(Module->ModuleFileCount(), 2);
  const auto FormEditor = Supports<IOTAFormEditor>(Module->ModuleFileEditors(1));
  ASSERT_TRUE(FormEditor);
  // The form file takes the unit's path with the extension dfm.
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
  // Names are looked up without regard to case, so "form1" finds the entry of Form1.
  const auto Handlers = Designer->MethodProperties(QStringLiteral("form1"));
  ASSERT_EQ(Handlers.size(), 2);
  EXPECT_EQ(Handlers[0].Method, QStringLiteral("FormCreate"));
  EXPECT_EQ(Handlers[1].Kind, mvRootNoCode);
  EXPECT_EQ(Designer->MethodProperties(QStringLiteral("Timer1")).at(0).Kind, mvOtherObject);
  // An unknown component gives an empty list, not a failure.
  EXPECT_TRUE(Designer->MethodProperties(QStringLiteral("NoSuch")).isEmpty());
  EXPECT_TRUE(Designer->MethodExists(QStringLiteral("button1click")));
  EXPECT_FALSE(Designer->MethodExists(QStringLiteral("Button2Click")));

  // Selection: a component, the root by its name, nothing for an unknown name.
  EXPECT_TRUE(Designer->SelectComponent(QStringLiteral("button1")));
  // The selection holds the component's own spelling, not the "button1" it was asked with.
  EXPECT_EQ(Designer->Selection(), QStringList({"Button1"}));
  EXPECT_FALSE(Designer->SelectComponent(QStringLiteral("Nothing")));
  // A selection that fails keeps the earlier one.
  EXPECT_EQ(Designer->Selection(), QStringList({"Button1"}));

  // Renames: the handlers follow; a taken name is refused and changes nothing.
  EXPECT_TRUE(Designer->RenameComponent(QStringLiteral("Button1"), QStringLiteral("OkButton")));
  // The selection is kept by name, so the rename has to carry it along.
  EXPECT_EQ(Designer->Selection(), QStringList({"OkButton"}));
  // Renaming the component moves its events to the new name but leaves the method's name alone.
  EXPECT_EQ(Designer->MethodProperties(QStringLiteral("OkButton")).at(0).Method, QStringLiteral("Button1Click"));
  EXPECT_TRUE(Designer->RenameMethod(QStringLiteral("Button1Click"), QStringLiteral("OkButtonClick")));
  // Renaming a method also updates the event bound to it, not just the list of methods.
  EXPECT_EQ(Designer->MethodProperties(QStringLiteral("OkButton")).at(0).Method, QStringLiteral("OkButtonClick"));
  EXPECT_EQ(Designer->MethodNames(), QStringList({"FormCreate", "OkButtonClick"}));
  // The clash is found without regard to case: "okbutton" collides with OkButton.
  EXPECT_FALSE(Designer->RenameComponent(QStringLiteral("Panel1"), QStringLiteral("okbutton")));
  EXPECT_FALSE(Designer->RenameMethod(QStringLiteral("FormCreate"), QStringLiteral("OkButtonClick")));
  EXPECT_FALSE(Designer->RenameComponent(QStringLiteral("Missing"), QStringLiteral("Other")));
  // Renaming the root reaches further than its own name: the components it owns get the new owner
  // name, and its handlers are found under the new name.
  Designer->RenameRoot(QStringLiteral("MainForm"));
  EXPECT_EQ(Designer->Root().Name, QStringLiteral("MainForm"));
  EXPECT_EQ(Designer->Components().at(1).OwnerName, QStringLiteral("MainForm"));
  EXPECT_EQ(Designer->MethodProperties(QStringLiteral("MainForm")).size(), 2);

  // Deletion drops the component and its selection.
  EXPECT_TRUE(Designer->DeleteComponent(QStringLiteral("OkButton")));
  // The second deletion finds nothing and reports so.
  EXPECT_FALSE(Designer->DeleteComponent(QStringLiteral("OkButton")));
  EXPECT_TRUE(Designer->Selection().isEmpty());
  EXPECT_EQ(Designer->Components().size(), 2);
  // Four changes succeeded: the component, method and root renames and the deletion. Selecting and
  // the refused renames add nothing.
  EXPECT_EQ(Form->ModifiedCount(), 4);
  EXPECT_TRUE(FormEditor->IsModified());

  // Child windows of a class shown and hidden, recorded.
  EXPECT_EQ(Designer->ChildWindowClasses().count(QStringLiteral("TContainer")), 1);
  // The log below shows the class as the form spells it, TContainer, even for this lower-case
  // request.
  Designer->ShowChildWindows(QStringLiteral("tcontainer"), false);
  Designer->ShowChildWindows(QStringLiteral("TContainer"), true);
  EXPECT_EQ(Form->ChildWindowLog(), QStringList({"hide TContainer", "show TContainer"}));

  // The edit window shows the designer when switched to it.
  Host.Ui().EditWindow()->ShowPage(kyx::ota::host::TEditorPage::FormDesigner);
  EXPECT_EQ(Host.Ui().EditWindow()->Page(), kyx::ota::host::TEditorPage::FormDesigner);
}

// --- the Object Inspector's side ---------------------------------------------------------------

// An editor of the add-in's side that records its calls and answers a fixed name.
class TRecordingEditor final : public IKyxMethodPropertyEditor {
 public:
  // The cast to the interface comes before the conversion to void*, so the caller can cast the
  // pointer back to that interface. No reference is counted; whoever holds the shared pointer
  // keeps the object alive.
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IKyxMethodPropertyEditor::IID) ? static_cast<IKyxMethodPropertyEditor*>(this) : nullptr;
  }
  QString EditorClassName() override { return QStringLiteral("TRecordingEditor"); }
  // Logs first and changes afterwards, so the recorded "was" is the value before the call. The
  // value "bad" takes the error path and returns before DefaultSetValue, which leaves the event as
  // it was.
  void SetValue(IKyxMethodPropertyContext& Context, const QString& Value) override {
    // The two-string arg fills %1 and %2 in one pass, so a percent sign in Value cannot disturb
    // the second; the count then fills %3.
    Calls << QStringLiteral("SetValue %1 (was '%2', %3 selected)").arg(Value, Context.GetValue()).arg(Context.Selection().size());
    if (Value == QStringLiteral("bad")) {
      Context.PropertyError(QStringLiteral("bad name"));
      return;
    }
    // Hands the change back to the host, which creates, binds or renames the method.
    Context.DefaultSetValue(Value);
  }
  // Adds an X to the host's proposal, so a test can tell that the name came through here: OnEnter
  // of Button1 is proposed as Button1Enter and becomes Button1EnterX.
  QString GetFormMethodName(IKyxMethodPropertyContext& Context) override {
    Calls << QStringLiteral("GetFormMethodName %1").arg(Context.TrimmedEventName());
    return Context.DefaultFormMethodName() + QStringLiteral("X");
  }
  QStringList Calls;
};

// Maps the events named, records what it was asked.
class TRecordingMapper final : public IKyxPropertyMapper {
 public:
  explicit TRecordingMapper(QStringList Events) : FEvents(std::move(Events)) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IKyxPropertyMapper::IID) ? static_cast<IKyxPropertyMapper*>(this) : nullptr;
  }
  // Records the question before it can raise, so Asked also shows failed calls. A null result
  // declines the property and lets the next mapper be asked.
  std::shared_ptr<IKyxMethodPropertyEditor> MapProperty(const TOTAComponentInfo& Component, const TOTAMappedProperty& Property) override {
    Asked << Component.Name + u'.' + Property.Name + (Property.IsMethod ? QStringLiteral(" method") : QStringLiteral(" value"));
    if (Raise) throw std::runtime_error("mapper failed");
    return FEvents.contains(Property.Name) ? Editor : nullptr;
  }
  // One editor serves every event this mapper accepts, so its Calls collect them all in order.
  std::shared_ptr<TRecordingEditor> Editor = std::make_shared<TRecordingEditor>();
  QStringList Asked;
  // Switched on in the middle of a test to make later questions throw.
  bool Raise = false;

 private:
  QStringList FEvents;
};

// Extends SampleForm with a value property, an editor of the form's own, a handler in another
// object, an object name that differs from the component's, and an ancestor. SampleForm itself
// stays plain for the designer test.
THostFormModel InspectedForm() {
  THostFormModel Form = SampleForm();
  Form.ValueProperties[QStringLiteral("Button1")] = {QStringLiteral("Caption")};
  // Keyed by class and then event, so it would apply to any TTimer and not just Timer1.
  Form.OwnEventEditors[QStringLiteral("TTimer")][QStringLiteral("OnTimer")] = QStringLiteral("TTimerEventEditor");
  // Relies on SampleForm giving Timer1 an entry, since index 0 of an empty list would be out of
  // range. Tick belongs to the object named on the next line, not to the form.
  Form.MethodProperties[QStringLiteral("Timer1")][0].Method = QStringLiteral("Tick");
  Form.HandlerObjects[QStringLiteral("Timer1")][QStringLiteral("OnTimer")] = QStringLiteral("Clock1");
  Form.ObjectNames[QStringLiteral("Panel1")] = QStringLiteral("Frame1.Panel1");
  // FormCreate is also among the form's own Methods, so the same name is both inherited and
  // present.
  Form.InheritedMethods = {QStringLiteral("FormCreate")};
  Form.HasAncestor = true;
  return Form;
}

TEST_F(FormDesignerTest, PropertyMappersAreRegisteredByIndexAndLeftoversUntilUnregistered) {
  const auto Services = Supports<IKyxPropertyEditorServices>(Host.Services());
  ASSERT_TRUE(Services);
  const auto First = std::make_shared<TRecordingMapper>(QStringList());
  const auto Second = std::make_shared<TRecordingMapper>(QStringList());
  EXPECT_EQ(Services->RegisterPropertyMapper(First), 0);
  // Indexes are handed out in the order of registration, from 0.
  EXPECT_EQ(Services->RegisterPropertyMapper(Second), 1);
  EXPECT_EQ(Host.Leftovers(), QStringList({"property mapper 0", "property mapper 1"}));
  Services->UnregisterPropertyMapper(0);
  // The remaining mapper keeps index 1; removing 0 does not move it down.
  EXPECT_EQ(Host.Leftovers(), QStringList{QStringLiteral("property mapper 1")});
  // A used index stays known, so a second removal is recorded as such and not as out of range.
  Services->UnregisterPropertyMapper(0);
  ExpectFailure(QStringLiteral("UnregisterPropertyMapper(0) twice"));
  Services->UnregisterPropertyMapper(5);
  ExpectFailure(QStringLiteral("out of range"));
  // A null mapper gets -1 and no index, and the counter below stays at 2.
  EXPECT_EQ(Services->RegisterPropertyMapper(nullptr), -1);
  ExpectFailure(QStringLiteral("without a mapper"));
  EXPECT_EQ(Host.Counter(QStringLiteral("property mapper registrations")), 2);
  // A closing IDE lets go of the rest.
  Host.ShutDown();
  EXPECT_TRUE(Host.Leftovers().isEmpty());
  // Only the local pointer is left, so the host has released its reference and not just cleared
  // its list.
  EXPECT_EQ(Second.use_count(), 1);
}

TEST_F(FormDesignerTest, TheObjectInspectorAsksTheMappersLastFirstAndElseChoosesItsOwnEditors) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
  const auto Form = Host.Ui().AttachForm(Buffer, InspectedForm());
  THostObjectInspector Inspector(Form);
  // With no mapper registered, a value property gets the general editor and events get the method
  // editor. Values are listed before events.
  EXPECT_EQ(Inspector.ShowProperties(QStringLiteral("Button1")),
            QStringList({"Caption: TPropertyEditor", "OnClick: TMethodProperty", "OnEnter: TMethodProperty"}));
  // The editor the form names for this class and event takes the place of the general method
  // editor.
  EXPECT_EQ(Inspector.ShowProperties(QStringLiteral("Timer1")), QStringList{QStringLiteral("OnTimer: TTimerEventEditor")});

  const auto Services = Supports<IKyxPropertyEditorServices>(Host.Services());
  const auto Early = std::make_shared<TRecordingMapper>(QStringList({"OnClick", "OnEnter"}));
  const auto Late = std::make_shared<TRecordingMapper>(QStringList{QStringLiteral("OnClick")});
  Late->Editor = std::make_shared<TRecordingEditor>();
  // The order matters: Late is registered second and is therefore asked first.
  Services->RegisterPropertyMapper(Early);
  Services->RegisterPropertyMapper(Late);
  // Both mappers' editors report the same class name, so this list cannot tell who answered; the
  // Asked lists below do.
  EXPECT_EQ(Inspector.ShowProperties(QStringLiteral("Button1")),
            QStringList({"Caption: TPropertyEditor", "OnClick: TRecordingEditor", "OnEnter: TRecordingEditor"}));
  // The value property is asked too; the early mapper only where the late one declined.
  EXPECT_EQ(Late->Asked, QStringList({"Button1.Caption value", "Button1.OnClick method", "Button1.OnEnter method"}));
  // OnClick is absent because Late had already accepted it.
  EXPECT_EQ(Early->Asked, QStringList({"Button1.Caption value", "Button1.OnEnter method"}));
  // A mapper that raises is recorded and passed over.
  Late->Raise = true;
  // Panel1 has no properties, so no mapper is asked and the raising one adds no failure here.
  EXPECT_EQ(Inspector.ShowProperties(QStringLiteral("Panel1")), QStringList());
  Form->GetComponentProperties(QStringLiteral("Button1"), true);
  // One failure each for OnClick and OnEnter: with true passed above, the value property Caption
  // is left out.
  EXPECT_EQ(Host.TakeFailures().size(), 2);
  EXPECT_EQ(Form->GetComponentProperties(QStringLiteral("Nobody"), false).size(), 0);
}

TEST_F(FormDesignerTest, MethodValuesAncestorsObjectNamesAndModuleFileNames) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
  const auto Form = Host.Ui().AttachForm(Buffer, InspectedForm());
  // The event's name is matched without regard to case.
  const TOTAMethodValue Root = Form->GetMethodValue(QStringLiteral("Form1"), QStringLiteral("oncreate"));
  EXPECT_EQ(Root.Name, QStringLiteral("FormCreate"));
  EXPECT_TRUE(Root.Valid);
  EXPECT_TRUE(Root.ObjectIsRoot);
  // An event of the root without code reads as not assigned: not valid and without a name.
  const TOTAMethodValue NoCode = Form->GetMethodValue(QStringLiteral("Form1"), QStringLiteral("OnDestroy"));
  EXPECT_FALSE(NoCode.Valid);
  EXPECT_TRUE(NoCode.Name.isEmpty());
  // A handler in another object is valid but leaves Name empty. The object and its method come in
  // their own fields, Clock1 and Tick, so code that reads only Name would take the event for
  // unassigned.
  const TOTAMethodValue Other = Form->GetMethodValue(QStringLiteral("Timer1"), QStringLiteral("OnTimer"));
  EXPECT_TRUE(Other.Valid);
  EXPECT_TRUE(Other.Name.isEmpty());
  EXPECT_FALSE(Other.ObjectIsRoot);
  EXPECT_EQ(Other.ObjectName, QStringLiteral("Clock1"));
  EXPECT_EQ(Other.ObjectMethodName, QStringLiteral("Tick"));
  EXPECT_FALSE(Form->GetMethodValue(QStringLiteral("Button1"), QStringLiteral("OnEnter")).Valid);
  EXPECT_TRUE(Form->HasAncestorDesigner());
  EXPECT_TRUE(Form->MethodFromAncestor(QStringLiteral("formcreate")));
  EXPECT_FALSE(Form->MethodFromAncestor(QStringLiteral("Button1Click")));
  EXPECT_EQ(Form->GetObjectName(QStringLiteral("Panel1")), QStringLiteral("Frame1.Panel1"));
  // A component without an entry in ObjectNames answers with its own name; an unknown one gives an
  // empty string.
  EXPECT_EQ(Form->GetObjectName(QStringLiteral("Button1")), QStringLiteral("Button1"));
  EXPECT_EQ(Form->GetObjectName(QStringLiteral("Nobody")), QString());
  QString Impl;
  // Filled beforehand to show that the call clears it for a unit that has no separate interface
  // file.
  QString Intf = QStringLiteral("x");
  QString FormFile;
  Form->ModuleFileNames(Impl, Intf, FormFile);
  EXPECT_EQ(Impl, QStringLiteral("/work/Unit1.pas"));
  EXPECT_TRUE(Intf.isEmpty());
  EXPECT_EQ(FormFile, QStringLiteral("/work/Unit1.dfm"));
  // Gives ClearSelection something to clear; without it the check below would hold anyway.
  ASSERT_TRUE(Form->SelectComponent(QStringLiteral("Button1")));
  Form->ClearSelection();
  EXPECT_TRUE(Form->Selection().isEmpty());
}

TEST_F(FormDesignerTest, CreateMethodBindsTheUnitsMethodOrAddsOne) {
  // The unit already has a method Written that the form's list lacks. The blanks around the dot
  // must not keep it from being found.
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"),
                                      "unit Unit1;\nimplementation\nprocedure TForm1 . Written(Sender: TObject);\nbegin\nend;\nend.\n");
  const auto Form = Host.Ui().AttachForm(Buffer, InspectedForm());
  // Describes a function with one constant string parameter and a Boolean result, used to check
  // the signature written for an added method.
  TOTAEventTypeData Type;
  Type.Kind = oekFunction;
  Type.Params = {{ompfConst, QStringLiteral("Key"), QStringLiteral("string")}};
  Type.ResultType = QStringLiteral("Boolean");
  // A method found only in the unit's text is bound, and the name comes back as the caller spelled
  // it.
  EXPECT_EQ(Form->CreateMethod(QStringLiteral("written"), Type), QStringLiteral("written"));
  // A method the form already lists comes back in the form's spelling, so "button1click" gives
  // Button1Click.
  EXPECT_EQ(Form->CreateMethod(QStringLiteral("button1click"), Type), QStringLiteral("Button1Click"));
  EXPECT_EQ(Form->CreateMethod(QStringLiteral("Fresh"), Type), QStringLiteral("Fresh"));
  // An inherited method is the ancestor's: the designer adds the form's own.
  EXPECT_EQ(Form->CreateMethod(QStringLiteral("FormCreate"), NotifyEventType()), QStringLiteral("FormCreate"));
  // An empty name creates nothing and returns an empty string, but it is still logged.
  EXPECT_EQ(Form->CreateMethod(QString(), Type), QString());
  // The log tells the outcomes apart where the returned names cannot: bound to the unit's method,
  // bound to a listed one, or added with its signature.
  EXPECT_EQ(Form->DesignerLog(), QStringList({"CreateMethod written: bound to the unit's method",
                                              "CreateMethod Button1Click: bound",
                                              "CreateMethod Fresh: added (Key: string): Boolean",
                                              "CreateMethod FormCreate: added (Sender: TObject)", "CreateMethod: no name"}));
  // Binding to the unit's method also adds it to the methods the form knows.
  EXPECT_TRUE(Form->MethodExists(QStringLiteral("written")));
  EXPECT_TRUE(Form->MethodExists(QStringLiteral("Fresh")));
}

TEST_F(FormDesignerTest, ThePlainEventEditorCreatesRenamesAndShowsHandlers) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
  const auto Form = Host.Ui().AttachForm(Buffer, InspectedForm());
  THostObjectInspector Inspector(Form);
  // An empty event: the proposed name, created and shown.
  ASSERT_FALSE(Inspector.DoubleClickEvent(QStringLiteral("Panel1"), QStringLiteral("OnClick")));
  EXPECT_EQ(Inspector.Log().last(), QStringLiteral("double-click Panel1.OnClick: no such event"));
  ASSERT_TRUE(Inspector.DoubleClickEvent(QStringLiteral("Button1"), QStringLiteral("OnEnter")));
  // The proposal is the component's name followed by the event's without its "On": Button1 and
  // Enter.
  EXPECT_EQ(Form->GetMethodValue(QStringLiteral("Button1"), QStringLiteral("OnEnter")).Name, QStringLiteral("Button1Enter"));
  // The root's proposal comes from its class name.
  ASSERT_TRUE(Inspector.DoubleClickEvent(QStringLiteral("Form1"), QStringLiteral("OnDestroy")));
  // OnDestroy began without code, and the double-click treats it like an empty event. TForm1
  // without its T, followed by Destroy, gives Form1Destroy.
  EXPECT_EQ(Form->GetMethodValue(QStringLiteral("Form1"), QStringLiteral("OnDestroy")).Name, QStringLiteral("Form1Destroy"));
  // A handler's event shows it; a new name renames it.
  Form->ClearDesignerLog();
  ASSERT_TRUE(Inspector.DoubleClickEvent(QStringLiteral("Button1"), QStringLiteral("OnClick")));
  // Only ShowMethod is logged, so a double-click on an assigned event neither creates nor renames
  // anything.
  EXPECT_EQ(Form->DesignerLog(), QStringList{QStringLiteral("ShowMethod Button1Click")});
  ASSERT_TRUE(Inspector.SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("OkClick")));
  EXPECT_TRUE(Inspector.Log().contains(QStringLiteral("plain editor: RenameMethod Button1Click -> OkClick")));
  // The event follows the rename, because the method was renamed and not replaced by a new one.
  EXPECT_EQ(Form->GetMethodValue(QStringLiteral("Button1"), QStringLiteral("OnClick")).Name, QStringLiteral("OkClick"));
  // The inspector keeps a log of its own; clearing the designer's log left its first entry in
  // place.
  EXPECT_EQ(Inspector.Log().first(), QStringLiteral("double-click Panel1.OnClick: no such event"));
}

TEST_F(FormDesignerTest, TheAddinsEditorGetsTheContextAndItsErrorsReachTheInspector) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
  const auto Form = Host.Ui().AttachForm(Buffer, InspectedForm());
  // Accepts both events of Button1, so the host's plain event editor is not used for either.
  const auto Mapper = std::make_shared<TRecordingMapper>(QStringList({"OnEnter", "OnClick"}));
  Supports<IKyxPropertyEditorServices>(Host.Services())->RegisterPropertyMapper(Mapper);
  THostObjectInspector Inspector(Form);
  ASSERT_TRUE(Inspector.DoubleClickEvent(QStringLiteral("Button1"), QStringLiteral("OnEnter")));
  // Shows the order on an empty event: the editor is asked for a name first, and that name is then
  // passed to SetValue. The old value is still empty at that point.
  EXPECT_EQ(Mapper->Editor->Calls, QStringList({"GetFormMethodName Enter", "SetValue Button1EnterX (was '', 1 selected)"}));
  EXPECT_EQ(Form->GetMethodValue(QStringLiteral("Button1"), QStringLiteral("OnEnter")).Name, QStringLiteral("Button1EnterX"));
  // The list names the selected components, so the context reports two. The call returns false
  // because the editor raised a property error.
  EXPECT_FALSE(Inspector.SetEventText(QStringLiteral("Button1"), QStringLiteral("OnClick"), QStringLiteral("bad"),
                                      {QStringLiteral("Button1"), QStringLiteral("Panel1")}));
  EXPECT_EQ(Mapper->Editor->Calls.last(), QStringLiteral("SetValue bad (was 'Button1Click', 2 selected)"));
  EXPECT_EQ(Inspector.Log().last(), QStringLiteral("error: bad name"));
  // The editor returned before DefaultSetValue, so the old handler is still bound.
  EXPECT_EQ(Form->GetMethodValue(QStringLiteral("Button1"), QStringLiteral("OnClick")).Name, QStringLiteral("Button1Click"));
  // Index 0 belongs to the only mapper registered in this test; removing it takes it off the
  // host's list of leftovers.
  Supports<IKyxPropertyEditorServices>(Host.Services())->UnregisterPropertyMapper(0);
}

}  // namespace
}  // namespace kyx::test
