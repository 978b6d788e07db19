// Designer interfaces: base bodies, the event information list and the scripted designer.
#include "EditingTestSupport.h"

#include "Editing/EditorInterfaces.h"
#include "Editing/TextHost/FakeDesignerInterfaces.h"
#include "Engine/MemberItems.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

// The abstract designer that counts what IsWiredEventHandler asks.
class TCountingDesigner : public TDesignerInterface {
public:
  // Canned answer of IsEventHandler for whatever item is asked about.
  bool Handler = false;
  // Result of GetEventHandlerInfo, kept apart from Wirings, so a test can have the list filled and
  // the call still report failure.
  bool CanTell = true;
  int Wirings = 0;
  int InfoCalls = 0;
  QString AskedClass, AskedName;

  bool IsEventHandler(TCodeItem*) override { return Handler; }
  // Notes the class and name asked for before answering, then appends Wirings equal entries to
  // List without clearing it. The entries are added even when CanTell is false, so a caller that
  // looks at the list alone would get the wrong answer.
  bool GetEventHandlerInfo(const QString& BaseClass, const QString& Name, TEventInfoList& List) override {
    ++InfoCalls;
    AskedClass = BaseClass;
    AskedName = Name;
    for (int i = 0; i < Wirings; ++i) List.AddEventInfo(u"Button1"_qs, u"OnClick"_qs, Name);
    return CanTell;
  }
};

class DesignerInterfaceTest : public DelphiExplorerTest {
protected:
  void SetUp() override {
    DelphiExplorerTest::SetUp();
    Parse(ReadFixture(u"channel/form_unit.pas"_qs).Lines.join(u'\n'));
    Form = Find<TClassItem>(u"TForm1"_qs);
    ASSERT_NE(Form, nullptr);
    Click = Find<TMethodItem>(Form, u"Button1Click"_qs);
    Helper = Find<TMethodItem>(Form, u"Helper"_qs);
    Button = Find<TFieldItem>(Form, u"Button1"_qs);
    Timer = Find<TFieldItem>(Form, u"Timer1"_qs);
    Count = Find<TFieldItem>(Form, u"FCount"_qs);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use these pointers
    // without checking them for null.
    ASSERT_TRUE(Click && Helper && Button && Timer && Count);
  }

  // A scripted form with two components and one wired handler.
  void Script(TFakeDesignerInterface& D) {
    // The last argument of SetRoot and AddComponent decides the component type: true makes TForm1
    // and Button1 answer mctTControl, false makes Timer1 answer mctNonVisual.
    D.SetRoot(u"Form1"_qs, u"TForm1"_qs, true);
    D.AddComponent(u"Button1"_qs, u"TButton"_qs, true);
    D.AddComponent(u"Timer1"_qs, u"TTimer"_qs, false);
    D.AddEventHandler(u"Button1Click"_qs);
    D.AddWiring(u"Button1"_qs, u"OnClick"_qs, u"Button1Click"_qs);
  }

  TClassItem* Form = nullptr;
  TMethodItem* Click = nullptr;
  TMethodItem* Helper = nullptr;
  TFieldItem* Button = nullptr;
  TFieldItem* Timer = nullptr;
  TFieldItem* Count = nullptr;
};

// TCountingDesigner overrides just the handler query and the handler information, so the calls
// made here reach the base bodies. They answer with null, false, empty or mctNoComponent, and
// ShowNonVisualComponents is the one expected to throw.
TEST_F(DesignerInterfaceTest, BaseBodiesAreHarmlessExceptHidingComponents) {
  TCountingDesigner d;
  EXPECT_EQ(d.GetRootComponent(), nullptr);
  EXPECT_EQ(d.RootComponent(), nullptr);
  EXPECT_FALSE(d.AllowChangeVisibility());
  EXPECT_TRUE(d.Capabilities().IsEmpty());
  EXPECT_EQ(d.DesignerClassType(u"TForm1"_qs), mctNoComponent);
  EXPECT_FALSE(d.IsDesignerClass(u"TForm1"_qs));
  EXPECT_EQ(d.GetComponentType(Button), mctNoComponent);
  EXPECT_FALSE(d.IsComponent(Button));
  EXPECT_TRUE(d.GetDesignerConstructor().isEmpty());
  EXPECT_TRUE(d.GetDesignerDestructor().isEmpty());
  EXPECT_FALSE(d.IsResourceModule());
  EXPECT_FALSE(d.RenameClass(u"A"_qs, u"B"_qs));
  EXPECT_FALSE(d.RenameComponent(u"A"_qs, u"B"_qs, u"C"_qs));
  EXPECT_FALSE(d.RenameMethod(u"A"_qs, u"B"_qs, u"C"_qs));
  EXPECT_FALSE(d.DeleteComponent(u"A"_qs, u"B"_qs));
  EXPECT_FALSE(d.IsDesignerActive());
  EXPECT_FALSE(d.IsVCLComponentBased());
  EXPECT_TRUE(d.ResourceClassName().isEmpty());
  EXPECT_EQ(d.GetSelectedComponent(), nullptr);
  TStringList names;
  d.GetAvailableEventHandlers(Form, names);
  EXPECT_EQ(names.Count(), 0);
  // These four calls have no result to check; the test passes if they return without throwing.
  d.AquireDesigner();
  d.ReleaseDesigner();
  d.SelectComponent(u"TForm1"_qs, u"Button1"_qs);
  d.SelectRoot(u"Form1"_qs);
  // Written as try and catch instead of EXPECT_THROW because the message is compared too. Without
  // ADD_FAILURE a call that doesn't throw would pass unnoticed.
  try {
    d.ShowNonVisualComponents(false);
    ADD_FAILURE() << "no error";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), u"Hiding components unsupported in this designer"_qs);
  }
}

TEST_F(DesignerInterfaceTest, IsWiredEventHandlerNeedsAHandlerWithAWiring) {
  struct TCase {
    const char* Name;
    bool Handler;
    bool CanTell;
    int Wirings;
    bool Expected;
    int InfoCalls;
  };
  // The first row has a wiring but expects no information call, which shows that IsEventHandler is
  // asked first and ends the query. The last row gets one entry in the list together with a false
  // result, and the result must win.
  const TCase cases[] = {
      {"not a handler", false, true, 1, false, 0},
      {"handler, wired", true, true, 1, true, 1},
      {"handler, wired twice", true, true, 2, true, 1},
      {"handler, no wiring", true, true, 0, false, 1},
      {"designer cannot tell", true, false, 1, false, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new designer for each row starts InfoCalls at 0 and the recorded names empty.
    TCountingDesigner d;
    d.Handler = c.Handler;
    d.CanTell = c.CanTell;
    d.Wirings = c.Wirings;
    EXPECT_EQ(d.IsWiredEventHandler(Click), c.Expected);
    EXPECT_EQ(d.InfoCalls, c.InfoCalls);
    // The recorded names are set by the information call, so the first row has nothing to compare.
    if (c.InfoCalls) {
      EXPECT_EQ(d.AskedClass, u"TForm1"_qs);
      EXPECT_EQ(d.AskedName, u"Button1Click"_qs);
    }
  }
}

TEST(EventInfoListTest, KeepsDuplicatesAndCopiesInOrder) {
  TEventInfoList list;
  list.AddEventInfo(u"Button1"_qs, u"OnClick"_qs, u"Go"_qs);
  list.AddEventInfo(u"Button1"_qs, u"OnClick"_qs, u"Go"_qs);
  list.AddEventInfo(u"Edit1"_qs, u"OnChange"_qs, u"Go"_qs);
  ASSERT_EQ(list.Count(), 3);
  // Compares the records by value through the pointers; the two equal entries are both kept.
  EXPECT_EQ(*list.Infos(0), *list.Infos(1));
  TEventInfoList copy;
  // The target starts with one entry to show that CopyInfosTo appends: 1 + 3 = 4, with the source
  // entries at positions 1 to 3.
  copy.AddEventInfo(u"Form"_qs, u"OnShow"_qs, u"Shown"_qs);
  list.CopyInfosTo(copy);
  ASSERT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.Infos(3)->Comp, u"Edit1"_qs);
  EXPECT_EQ(copy.Infos(1)->Handler, u"Go"_qs);
  EXPECT_NE(copy.Infos(1), list.Infos(0));  // copies, not shared records
  // Deleting by position removes one of the two equal entries, leaving 3 - 1 = 2.
  list.Delete(0);
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(DesignerInterfaceTest, FakeDesignerAnswersFromItsScript) {
  TFakeDesignerInterface d;
  EXPECT_FALSE(d.IsResourceModule());
  EXPECT_EQ(d.GetRootComponent(), nullptr);
  Script(d);
  EXPECT_TRUE(d.IsResourceModule());
  ASSERT_NE(d.RootComponent(), nullptr);
  EXPECT_EQ(d.RootComponent()->Name, u"Form1"_qs);
  EXPECT_EQ(d.ResourceClassName(), u"TForm1"_qs);
  // The class name is matched without regard to case.
  EXPECT_EQ(d.DesignerClassType(u"tform1"_qs), mctTControl);
  EXPECT_EQ(d.DesignerClassType(u"TForm2"_qs), mctNoComponent);
  EXPECT_EQ(d.GetComponentType(Button), mctTControl);
  EXPECT_EQ(d.GetComponentType(Timer), mctNonVisual);
  EXPECT_EQ(d.GetComponentType(Count), mctNoComponent);
  EXPECT_EQ(d.GetComponentType(Click), mctNoComponent);
  EXPECT_TRUE(d.IsComponent(Timer));
  EXPECT_TRUE(d.IsEventHandler(Click));
  EXPECT_FALSE(d.IsEventHandler(Helper));
  EXPECT_TRUE(d.IsWiredEventHandler(Click));
  EXPECT_FALSE(d.IsWiredEventHandler(Helper));
  TEventInfoList infos;
  EXPECT_FALSE(d.GetEventHandlerInfo(u"TOther"_qs, u"Button1Click"_qs, infos));
  // The list was already passed to the refused call for TOther. The count of 1 after this call
  // shows that the refusal added nothing.
  EXPECT_TRUE(d.GetEventHandlerInfo(u"TForm1"_qs, u"Button1Click"_qs, infos));
  ASSERT_EQ(infos.Count(), 1);
  EXPECT_EQ(*infos.Infos(0), (TEventHandlerInfo{u"Button1"_qs, u"OnClick"_qs, u"Button1Click"_qs}));
  TStringList names;
  d.GetAvailableEventHandlers(Form, names);
  EXPECT_EQ(names.ToStringList(), QStringList{u"Button1Click"_qs});
  d.SetDesignerConstructor(u"FormCreate"_qs);
  EXPECT_EQ(d.GetDesignerConstructor(), u"FormCreate"_qs);
  d.SetCapabilities({dsgnRenameComponent, dsgnRenameClass});
  EXPECT_TRUE(d.Capabilities().Contains(dsgnRenameClass));
  EXPECT_FALSE(d.Capabilities().Contains(dsgnDeleteComponent));
  // With two names selected, SelectedComponent gives the first of the list, not the first
  // component of the script.
  d.SetSelection({u"Timer1"_qs, u"Button1"_qs});
  ASSERT_NE(d.SelectedComponent(), nullptr);
  EXPECT_EQ(d.SelectedComponent()->Name, u"Timer1"_qs);
  d.AquireDesigner();
  EXPECT_EQ(d.AquireCount(), 1);
  d.ReleaseDesigner();
  EXPECT_EQ(d.AquireCount(), 0);
  EXPECT_THROW(d.ShowNonVisualComponents(true), EKvToolsException);
}

// The steps build on each other: later calls must use the new names, such as OkButtonClick after
// RenameMethod and TMainForm after RenameClass.
TEST_F(DesignerInterfaceTest, FakeDesignerRecordsAndAppliesRenamesAndDeletions) {
  TFakeDesignerInterface d;
  Script(d);
  d.SetSelection({u"Button1"_qs});
  EXPECT_TRUE(d.RenameComponent(u"TForm1"_qs, u"Button1"_qs, u"OkButton"_qs));
  EXPECT_TRUE(d.RenameMethod(u"TForm1"_qs, u"Button1Click"_qs, u"OkButtonClick"_qs));
  // The selection was made under the old name Button1 and has to follow the rename.
  EXPECT_EQ(d.SelectedComponent()->Name, u"OkButton"_qs);
  TEventInfoList infos;
  d.GetEventHandlerInfo(u"TForm1"_qs, u"OkButtonClick"_qs, infos);
  ASSERT_EQ(infos.Count(), 1);
  // The wiring was scripted for Button1 and Button1Click; both its component and its handler must
  // have been renamed for this lookup to succeed.
  EXPECT_EQ(infos.Infos(0)->Comp, u"OkButton"_qs);
  EXPECT_TRUE(d.RenameClass(u"TForm1"_qs, u"TMainForm"_qs));
  EXPECT_EQ(d.ResourceClassName(), u"TMainForm"_qs);
  EXPECT_TRUE(d.DeleteComponent(u"TMainForm"_qs, u"OkButton"_qs));
  EXPECT_EQ(d.FindComponent(u"OkButton"_qs), nullptr);
  // Deleting the selected component also empties the selection.
  EXPECT_EQ(d.SelectedComponent(), nullptr);
  d.SelectComponent(u"TMainForm"_qs, u"Timer1"_qs);
  EXPECT_EQ(d.SelectedComponent()->Name, u"Timer1"_qs);
  d.SelectRoot(u"Form1"_qs);
  // Selecting the root leaves no selected component, although Timer1 was selected just before.
  EXPECT_EQ(d.SelectedComponent(), nullptr);
  // The whole log is compared, so order and number of calls count. The setup calls, SetSelection,
  // FindComponent and SelectedComponent leave no entry in it.
  EXPECT_EQ(d.Calls(), (QStringList{u"RenameComponent TForm1 Button1 OkButton"_qs,
                                    u"RenameMethod TForm1 Button1Click OkButtonClick"_qs,
                                    u"GetEventHandlerInfo TForm1 OkButtonClick"_qs, u"RenameClass TForm1 TMainForm"_qs,
                                    u"DeleteComponent TMainForm OkButton"_qs, u"SelectComponent TMainForm Timer1"_qs,
                                    u"SelectRoot Form1"_qs}));
}

}  // namespace
}  // namespace kyx::test
