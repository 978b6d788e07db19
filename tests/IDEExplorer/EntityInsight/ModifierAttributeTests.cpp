// The modifier attributes of the entity insight bar on one fixture unit (classes, a record,
// fields of several kinds, methods of each binding, operators, routines): when each is shown
// and enabled, what its menu offers, the exact editor call of every choice, the snippet menu,
// and the changes through the real module editor of the unit, each one undo step.
#include "EntityInsightTestSupport.h"

#include "Common/Kyx.ImagesConst.h"
#include "Editing/TextHost/Scripting.h"
#include "Engine/CodeSnippets.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/DelphiIDE/KyxIDEServices.h"
#include "IDEExplorer/EntityInsight/EditorInsightProviders.h"
#include "IDEExplorer/EntityInsight/Kyx.EntityInsight.h"
#include "IDEExplorer/KyxWizardSubsystem.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "WizardForms/CodeSnippetTypeFrm.h"
#include "World/Editable.h"

#include "support/gui/GuiTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

// Common fixture: one window holding a line edit, a tool bar and the insight host. A test attaches
// one of two providers. Recording notes editor calls as text and leaves the unit alone;
// EditorProvider works on the open buffer through the module editor. The usual order in a test is
// to open a unit, Attach, Select, then read the attributes or run a choice.
class ModifierAttributeTest : public EntityInsightTestBase {
 protected:
  void SetUp() override {
    EntityInsightTestBase::SetUp();
    // The shipped snippet types, before the bar is made: its snippet menu is built then.
    KyxWizardSubsystemStartUp();
    DefineCodeSnippets();
    // Remembers whether the editor factory was missing, so that TearDown finalizes it only if this
    // fixture created it and leaves a factory set up elsewhere in place.
    FOwnEditorFactory = !EditorFactory;
    if (FOwnEditorFactory) InitializeEditable();
    RegisterScriptedEditors();
    // Scripts left by an earlier test would otherwise answer the dialogs of this one.
    TEditorScripts::Clear();
    // Created ahead of the bar, which takes KyxImages a few lines below.
    Images = std::make_unique<TJarnexImagesDM>();
    Window = std::make_unique<QWidget>();
    auto* Layout = new QVBoxLayout(Window.get());
    Layout->setContentsMargins(2, 2, 2, 2);
    // A neutral place for the keyboard focus. Attach moves the focus here, so a test does not
    // start with the cursor in one of the bar's own edits.
    Outside = new QLineEdit(Window.get());
    Layout->addWidget(Outside);
    Bar = new TToolBar(Window.get());
    Bar->SetName(QStringLiteral("EntityInsightBar"));
    Bar->SetImages(KyxImages);
    Bar->SetAutoSize(true);
    Layout->addWidget(Bar);
    Layout->addStretch();
    Window->resize(900, 60);
    Insight = new TEntityInsightHost(Window.get());
    Recording = std::make_shared<TRecordingProvider>();
  }
  void TearDown() override {
    // The window goes first. The bar, the line edit and the host were made with it as their
    // parent, and they use the images and the provider, which are released only after the pending
    // events have run.
    Window.reset();
    QApplication::processEvents();
    Recording.reset();
    EditorProvider.reset();
    Images.reset();
    TEditorScripts::Clear();
    UnregisterScriptedEditors();
    // Mirrors SetUp: finalized only when the flag says this fixture initialized it.
    if (FOwnEditorFactory) FinalizeEditable();
    KyxWizardSubsystemShutDown();
    EntityInsightTestBase::TearDown();
  }

  // The fixture unit tests/data/delphiide/ModifierAttributes.pas, settled.
  std::shared_ptr<ota::IOTAEditBuffer> OpenModifierFixture() {
    // The bytes go into the buffer as read, line ends included. The undo tests compare with "\r\n"
    // line ends, so the fixture has to be stored with them.
    QFile File(TestDataDir() + QStringLiteral("/delphiide/ModifierAttributes.pas"));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    return OpenText(QStringLiteral("ModifierAttributes.pas"), File.readAll());
  }
  // Puts Text into a buffer under the test directory, synchronizes its module, and only then makes
  // it the current buffer. The checks are EXPECT and not ASSERT because ASSERT needs a function
  // that returns void; the buffer is therefore returned even after a failure.
  std::shared_ptr<ota::IOTAEditBuffer> OpenText(const QString& Name, const QByteArray& Text) {
    const auto Buffer = Host.OpenBuffer(Dir.File(Name), Text.toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    EXPECT_TRUE(Link()->IsSynchronized());
    return Buffer;
  }
  // The model in step with the buffer again (after an edit or an undo).
  void Resync(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer) {
    // An ASSERT that fails here leaves only this helper; the calling test goes on, with the
    // failure recorded.
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    ASSERT_TRUE(Info && Info->ForceSynchronization());
    Advance(1000);
    ASSERT_TRUE(Link()->IsSynchronized());
  }
  // Connects the host to the bar in the order toolbar, Initialize, provider. The window has to be
  // active before setFocus, since a widget in an inactive window does not receive the keyboard
  // focus.
  void Attach(const TEntityInsightProviderPtr& Provider) {
    Insight->SetToolbar(Bar);
    Insight->Initialize();
    Insight->SetProvider(Provider);
    Window->show();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    Outside->setFocus();
    QApplication::processEvents();
  }
  // Passes the items on in the order given. That order matters, because the attributes show the
  // state of the first entity. The list lives on the stack and exists only for the duration of the
  // call.
  void Select(std::initializer_list<TCodeItem*> Items) {
    TList List;
    for (TCodeItem* Item : Items) {
      EXPECT_TRUE(Item);
      List.Add(Item);
    }
    Insight->SelectEntities(&List);
  }
  // A member of the class or record named Owner.
  TCodeItem* Member(const QString& Owner, const QString& Name, int Nth = 0) {
    // Nth counts from zero among the children of the same name. The decrement stands behind the
    // name test, so other members do not use it up: for "Over" with Nth 1, the first Over lowers
    // it to 0 and the second is returned. An unknown Owner skips the loop and ends in the failure
    // below.
    TCodeItem* Type = Find(Owner);
    for (int i = 0; Type && i < Type->ChildCount(); ++i)
      if (Type->Children(i)->Name() == Name && Nth-- == 0) return Type->Children(i);
    ADD_FAILURE() << "no member " << Owner.toStdString() << "." << Name.toStdString();
    return nullptr;
  }
  // A routine of the interface section.
  TCodeItem* Routine(const QString& Name) {
    TCodeItem* Item = Find(Name);
    EXPECT_TRUE(Item) << Name.toStdString();
    return Item;
  }
  // The states of the modifier attributes and the type edit, left to right: "-" hidden, "d"
  // shown but disabled, "E" enabled.
  QString States() {
    QString Result;
    // Provider type, entity type and name are skipped, which leaves ten letters on the full bar.
    // Hidden is tested before enabled, so a hidden attribute gives "-" whatever its enabled state
    // is.
    for (int i = 0; i < Insight->Count(); ++i) {
      TKyxEIAttribute* A = Insight->Attributes(i);
      if (dynamic_cast<TKyxProviderTypeAttribute*>(A) || dynamic_cast<TKyxEntityTypeAttribute*>(A) ||
          dynamic_cast<TKyxNameAttribute*>(A))
        continue;
      Result += !A->Action()->Visible() ? u'-' : A->Action()->Enabled() ? u'E' : u'd';
    }
    return Result;
  }
  // The menu of a list attribute as the user sees it: visible entries, "*" behind the checked
  // ones, "-" for separators.
  static QStringList MenuText(TListAttributeBase* Attribute) {
    // The entries are refreshed before they are read, since the test looks at the menu without
    // opening it.
    Attribute->UpdateActions();
    QStringList Result;
    for (QAction* Item : Attribute->ToolButton()->DropdownMenu()->actions()) {
      // Separators are written before the visibility test, so they appear in the result even if
      // hidden.
      if (Item->isSeparator()) {
        Result << QStringLiteral("-");
        continue;
      }
      if (!Item->isVisible()) continue;
      Result << Item->text() + (Item->isChecked() ? QStringLiteral("*") : QString());
    }
    return Result;
  }
  // Runs the menu entry captioned Caption of a list attribute.
  static void Choose(TListAttributeBase* Attribute, const QString& Caption) {
    // Searches the action list and not the visible menu, and takes the first entry with that
    // caption. Captions must match exactly, including the dots of "Edit implementation
    // snippets...".
    Attribute->UpdateActions();
    for (int i = 0; i < Attribute->ActionList()->ActionCount(); ++i) {
      TCustomAction* Item = Attribute->ActionList()->Actions(i);
      if (Item->Caption() == Caption) {
        Item->Execute();
        return;
      }
    }
    ADD_FAILURE() << "no menu entry " << Caption.toStdString();
  }
  // The editor's entity: the cursor on Item's line, then Item selected.
  void SelectAtCursor(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer, TCodeItem* Item) {
    // The 1 added below turns the item's line number into the one MoveCursor counts with. The
    // cursor is placed before the selection, so that the editor and the selected entity agree when
    // a choice is run.
    ASSERT_TRUE(Item);
    MoveCursor(Buffer, Item->LineNr() + 1);
    Select({Item});
  }
  // Finds an attribute by its class. Tests ask again after a switch to the compact bar instead of
  // keeping the pointer, because that switch builds a new bar.
  template <class A>
  A* Attr() {
    A* Result = Insight->FindAttribute<A>();
    EXPECT_TRUE(Result);
    return Result;
  }
  // Returned by reference, so that a test can clear the log between choices as well as read it.
  QStringList& Calls() { return Recording->Editor.Calls; }

  std::unique_ptr<TJarnexImagesDM> Images;
  std::unique_ptr<QWidget> Window;
  // This pointer and the next two are plain views of objects created under Window; they must not
  // be used once Window has been reset.
  QLineEdit* Outside = nullptr;
  TToolBar* Bar = nullptr;
  TEntityInsightHost* Insight = nullptr;
  std::shared_ptr<TRecordingProvider> Recording;
  // Set only by the tests that change the buffer through the module editor; it stays null in the
  // others.
  std::shared_ptr<TEditorInsightProvider> EditorProvider;

 private:
  bool FOwnEditorFactory = false;
};

// --- the attributes on the bar --------------------------------------------------------------------

TEST_F(ModifierAttributeTest, TheNineAttributesTakeTheirPlacesAroundTheTypeEdit) {
  Attach(Recording);
  // Thirteen names are expected: provider type, entity type and name, then the nine modifier
  // attributes with the type edit between visibility and parameters.
  QStringList Names;
  for (int i = 0; i < Insight->Count(); ++i) Names << Insight->Attributes(i)->TBItemName();
  EXPECT_EQ(Names, (QStringList{"ProviderType", "EntityType", "Name", "Visibility", "TypeName", "Params", "Binding",
                                "MethodType", "Overload", "CallConvention", "FieldKind", "AddCodeSnippet",
                                "HintDirectives"}));
  // Component is the object name of the control, which can differ from the bar item name compared
  // above: "ParamWizard" belongs to the item "Params", and "HintDirective" to "HintDirectives". In
  // Hint, the part before the bar character is the short hint and the part after it the long one.
  struct TCase {
    const char* Component;
    const char* Caption;
    const char* Hint;
  };
  const TCase Cases[] = {
      {"Visibility", "Change visibility", "@Change visiblity|Change visibility for selected entities"},
      {"ParamWizard", "Change parameters", "@Change parameters|Change parameters for selected methods"},
      {"Binding", "Change method binding", "@Change method binding|Change binding for selected methods"},
      {"MethodType", "Change method type", "@Change method type|Change method type for selected methods"},
      {"Overload", "Toggle overload", "@Toggle overload|Toggle overload directive for selected methods"},
      {"CallConvention", "Change calling convention",
       "@Change calling convention|Change calling convention for selected methods"},
      {"FieldKind", "Change field type", "@Change field type|Change field type for selected fields"},
      {"AddCodeSnippet", "Add code snippet", "@Add code snippet|Add implementation code snippet to selected methods"},
      {"HintDirective", "Change hint directives",
       "@Change hint directives|Change compiler hint directives for selected members"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Component);
    TKyxEIAttribute* Found = nullptr;
    // Attributes without a control are passed over before the object name is read.
    for (int i = 0; i < Insight->Count(); ++i)
      if (Insight->Attributes(i)->Control() &&
          Insight->Attributes(i)->Control()->objectName() == QString::fromLatin1(Case.Component))
        Found = Insight->Attributes(i);
    ASSERT_TRUE(Found);
    EXPECT_EQ(Found->Action()->Caption(), QString::fromLatin1(Case.Caption));
    EXPECT_EQ(Found->Action()->Hint(), QString::fromLatin1(Case.Hint));
  }
  // The compact bar keeps all nine, the visibility ahead of the type edit.
  Insight->SetCompactMode(true);
  Names.clear();
  for (int i = 0; i < Insight->Count(); ++i) Names << Insight->Attributes(i)->TBItemName();
  EXPECT_EQ(Names.mid(0, 3), (QStringList{"Visibility", "TypeName", "Params"}));
  // Ten is the thirteen of the full bar less provider type, entity type and name, so the
  // visibility moves to the front.
  EXPECT_EQ(Names.size(), 10);
}

// One row per selection: visibility, type edit, parameters, binding, method type, overload,
// calling convention, field kind, add code snippet, hint directives.
TEST_F(ModifierAttributeTest, WhenEachAttributeIsShownAndEnabled) {
  const auto Buffer = OpenModifierFixture();
  Attach(Recording);
  // Selection is a function, so the members are looked up when their row runs and a missing one is
  // reported under that row's title. In States, "EE-----E-E" reads: visibility and type edit
  // enabled, five method attributes hidden, field kind enabled, snippet hidden, hint directives
  // enabled.
  struct TCase {
    const char* Title;
    std::function<std::vector<TCodeItem*>()> Selection;
    const char* States;
  };
  const TCase Cases[] = {
      {"nothing", [] { return std::vector<TCodeItem*>{}; }, "dd-------"},
      {"a field and a method of one class",
       [&] { return std::vector{Member("TBase", "FCount"), Member("TBase", "Plain")}; }, "EE-------E"},
      {"two instance fields", [&] { return std::vector{Member("TBase", "FCount"), Member("TBase", "FName")}; },
       "EE-----E-E"},
      {"a static field", [&] { return std::vector{Member("TBase", "FShared")}; }, "EE-----E-E"},
      {"fields where one is a constant",
       [&] { return std::vector{Member("TBase", "FCount"), Member("TBase", "Limit")}; }, "EE-------E"},
      {"a method of a class", [&] { return std::vector{Member("TBase", "Plain")}; }, "EEEEEEE-EE"},
      {"an abstract method (no implementation)", [&] { return std::vector{Member("TBase", "Abstr")}; },
       "EEEEEEE-dE"},
      {"operators only",
       [&] { return std::vector{Member("TVec", "Add"), Member("TVec", "Subtract")}; }, "EEEdEEE-EE"},
      {"a method of a record", [&] { return std::vector{Member("TVec", "Clear")}; }, "EEEEEEE-EE"},
      // A unit's routines have the interface and implementation as visibilities.
      {"routines", [&] { return std::vector{Routine("Routine"), Routine("Other")}; }, "EEE--EE--E"},
      {"a record", [&] { return std::vector{Find("TVec")}; }, "dd-------"},
  };
  // The rows run one after another on the same host, so each also checks that nothing shown for
  // the previous selection is left over.
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Title);
    TList List;
    for (TCodeItem* Item : Case.Selection()) List.Add(Item);
    Insight->SelectEntities(&List);
    // A row may be shorter than ten letters: "dd-------" has nine and is padded with one more "-".
    QString Expected = QString::fromLatin1(Case.States);
    // Unlisted trailing attributes are hidden.
    Expected = Expected.leftJustified(10, u'-');
    EXPECT_EQ(States(), Expected);
  }
}

TEST_F(ModifierAttributeTest, EachMenuOffersWhatTheContainerSupports) {
  const auto Buffer = OpenModifierFixture();
  Attach(Recording);
  // Two instance fields in a class that supports static fields.
  Select({Member("TBase", "FCount"), Member("TBase", "FName")});
  // Both fields are instance fields, so that entry carries the check mark and AllEqual holds.
  EXPECT_EQ(MenuText(Attr<TKyxFieldKindAttribute>()), (QStringList{"Instance Field*", "Static Field"}));
  EXPECT_EQ(Attr<TKyxFieldKindAttribute>()->Action()->ImageIndex(), KYXIMG_MEMBER_FIELD);
  EXPECT_TRUE(Attr<TKyxFieldKindAttribute>()->AllEqual());
  EXPECT_EQ(MenuText(Attr<TKyxVisibilityAttribute>()),
            (QStringList{"default", "strict private", "private*", "strict protected", "protected", "public", "published",
                         "automated"}));
  // The icon index is the base index plus the ordinal of the visibility, so the images must stay
  // in the order of the enumeration.
  EXPECT_EQ(Attr<TKyxVisibilityAttribute>()->Action()->ImageIndex(), KYXIMG_VISIBILITY_DEFAULT + scPrivate);
  EXPECT_EQ(MenuText(Attr<TKyxHintDirectivesAttribute>()),
            (QStringList{"deprecated", "platform", "library", "experimental", "align"}));
  // A static and an instance field: the first's kind shows, the two differ.
  Select({Member("TBase", "FShared"), Member("TBase", "FCount")});
  EXPECT_EQ(MenuText(Attr<TKyxFieldKindAttribute>()), (QStringList{"Instance Field", "Static Field*"}));
  EXPECT_EQ(Attr<TKyxFieldKindAttribute>()->Action()->ImageIndex(), KYXIMG_MEMBER_STATIC_FIELD);
  EXPECT_FALSE(Attr<TKyxFieldKindAttribute>()->AllEqual());

  // Menu is the exact list of visible entries; Image is the icon the button takes from the first
  // entity's binding.
  struct TBindingCase {
    const char* Title;
    std::function<std::vector<TCodeItem*>()> Selection;
    QStringList Menu;
    int Image;
  };
  const QStringList ClassBindings{"Non Virtual", "Virtual", "Dynamic", "Override", "Virtual Abstract",
                                  "Dynamic Abstract", "Override Abstract"};
  // Copies the class menu and marks one entry, so Checked(3) is the full list with "Override*" in
  // it. ClassBindings itself stays unmarked for the message row, where no visible entry is
  // checked.
  auto Checked = [&](int Index) {
    QStringList Menu = ClassBindings;
    Menu[Index] += QStringLiteral("*");
    return Menu;
  };
  const TBindingCase Bindings[] = {
      {"static", [&] { return std::vector{Member("TBase", "Plain")}; }, Checked(0), KYXIMG_BINDING_STATIC},
      {"virtual", [&] { return std::vector{Member("TBase", "Virt")}; }, Checked(1), KYXIMG_BINDING_VIRTUAL},
      {"dynamic", [&] { return std::vector{Member("TBase", "Dyn")}; }, Checked(2), KYXIMG_BINDING_DYNAMIC},
      {"override", [&] { return std::vector{Member("TDerived", "Virt")}; }, Checked(3), KYXIMG_BINDING_OVERRIDE},
      {"virtual abstract", [&] { return std::vector{Member("TBase", "Abstr")}; }, Checked(4), KYXIMG_BINDING_ABSTRACT},
      // The message binding shows but is never offered.
      {"message", [&] { return std::vector{Member("TBase", "Msg")}; }, ClassBindings, KYXIMG_BINDING_MESSAGE},
      {"a record's method", [&] { return std::vector{Member("TVec", "Clear")}; },
       QStringList{"Non Virtual*", "Override"}, KYXIMG_BINDING_STATIC},
      {"operators only", [&] { return std::vector{Member("TVec", "Add"), Member("TVec", "Subtract")}; },
       QStringList{"Non Virtual*"}, KYXIMG_BINDING_STATIC},
  };
  // Only one entity or entities of the same binding are selected in each row, so the check mark
  // and the icon describe the whole selection.
  for (const TBindingCase& Case : Bindings) {
    SCOPED_TRACE(Case.Title);
    TList List;
    for (TCodeItem* Item : Case.Selection()) List.Add(Item);
    Insight->SelectEntities(&List);
    EXPECT_EQ(MenuText(Attr<TKyxBindingAttribute>()), Case.Menu);
    EXPECT_EQ(Attr<TKyxBindingAttribute>()->Action()->ImageIndex(), Case.Image);
  }
  // Looks at the selection left by the last row of the loop. A new row therefore has to go before
  // "operators only", or this check reads the wrong selection.
  EXPECT_FALSE(Attr<TKyxBindingAttribute>()->Action()->Enabled()) << "operators only";

  // Method types: a class allows static class methods.
  Select({Member("TBase", "ClassProc")});
  EXPECT_EQ(MenuText(Attr<TKyxMethodTypeAttribute>()),
            (QStringList{"Instance method", "Class method*", "Static Class method"}));
  // A class method uses the same icon as a static field.
  EXPECT_EQ(Attr<TKyxMethodTypeAttribute>()->Action()->ImageIndex(), KYXIMG_MEMBER_STATIC_FIELD);
  // The static method comes first and decides the check mark; the plain method behind it makes the
  // two differ.
  Select({Member("TBase", "StaticProc"), Member("TBase", "Plain")});
  EXPECT_EQ(MenuText(Attr<TKyxMethodTypeAttribute>()),
            (QStringList{"Instance method", "Class method", "Static Class method*"}));
  EXPECT_FALSE(Attr<TKyxMethodTypeAttribute>()->AllEqual());
  Select({Member("TBase", "Plain")});
  EXPECT_EQ(Attr<TKyxMethodTypeAttribute>()->Action()->ImageIndex(), KYXIMG_MEMBER_METHOD);
  EXPECT_TRUE(Attr<TKyxMethodTypeAttribute>()->Action()->Enabled());
  Select({Member("TVec", "Clear")});
  EXPECT_TRUE(Attr<TKyxMethodTypeAttribute>()->Action()->Enabled()) << "records allow class methods";

  // Calling conventions: all nine, the first entity's checked.
  Select({Member("TBase", "Conv"), Member("TBase", "Plain")});
  EXPECT_EQ(MenuText(Attr<TKyxCallConventionAttribute>()),
            (QStringList{"default", "register", "pascal", "cdecl", "stdcall*", "export", "safecall", "far",
                         "varargs"}));
  EXPECT_FALSE(Attr<TKyxCallConventionAttribute>()->AllEqual());

  // Overload: the first's state, checked.
  Select({Member("TBase", "Over"), Member("TBase", "Over", 1)});
  EXPECT_TRUE(Attr<TKyxOverloadAttribute>()->Action()->Checked());
  EXPECT_TRUE(Attr<TKyxOverloadAttribute>()->AllEqual());
  // Hint directives: the first's set.
  Select({Member("TBase", "Old"), Member("TBase", "Newer")});
  EXPECT_EQ(MenuText(Attr<TKyxHintDirectivesAttribute>()),
            (QStringList{"deprecated*", "platform", "library", "experimental", "align"}));
  EXPECT_FALSE(Attr<TKyxHintDirectivesAttribute>()->AllEqual());
  // Parameters: the first routine's text.
  Select({Member("TBase", "Over", 1)});
  // The text comes without the parentheses around it.
  EXPECT_EQ(Attr<TKyxParamsAttribute>()->Parameters(), QStringLiteral("const S: string"));
}

// --- the editor calls -----------------------------------------------------------------------------

TEST_F(ModifierAttributeTest, EveryChoiceCallsTheEditorWithTheDirectivesAndMaskOfTheChoice) {
  const auto Buffer = OpenModifierFixture();
  Attach(Recording);
  // A call carries the number of entities, the directives to set, and the mask of directives the
  // choice governs. Those in the mask but not in the first set are to go, so "Virtual" also takes
  // away dynamic or override, while directives outside the mask, such as overload, are not part of
  // the change.
  const QString Mask = QStringLiteral("{virtual,dynamic,abstract,message,override}");
  struct TCase {
    const char* Caption;
    QString Call;
  };
  Select({Member("TBase", "Plain"), Member("TBase", "Virt")});
  // The recorder writes a set in one fixed order, the one seen in Mask, and not in the order of
  // the caption. "Override Abstract" therefore reads {abstract,override}.
  const TCase Bindings[] = {
      {"Non Virtual", "ChangeMethodDirectives(2, {}, " + Mask + ")"},
      {"Virtual", "ChangeMethodDirectives(2, {virtual}, " + Mask + ")"},
      {"Dynamic", "ChangeMethodDirectives(2, {dynamic}, " + Mask + ")"},
      {"Override", "ChangeMethodDirectives(2, {override}, " + Mask + ")"},
      {"Virtual Abstract", "ChangeMethodDirectives(2, {virtual,abstract}, " + Mask + ")"},
      {"Dynamic Abstract", "ChangeMethodDirectives(2, {dynamic,abstract}, " + Mask + ")"},
      {"Override Abstract", "ChangeMethodDirectives(2, {abstract,override}, " + Mask + ")"},
  };
  for (const TCase& Case : Bindings) {
    SCOPED_TRACE(Case.Caption);
    // The log grows with each choice; clearing it lets the comparison prove that this choice made
    // exactly one call.
    Calls().clear();
    Choose(Attr<TKyxBindingAttribute>(), QString::fromLatin1(Case.Caption));
    EXPECT_EQ(Calls(), QStringList{Case.Call});
  }
  // Both static and class are in the mask, so going from a static class method to "Class method"
  // removes static and keeps class.
  const TCase Types[] = {
      {"Instance method", "ChangeMethodDirectives(2, {}, {static,class})"},
      {"Class method", "ChangeMethodDirectives(2, {class}, {static,class})"},
      {"Static Class method", "ChangeMethodDirectives(2, {static,class}, {static,class})"},
  };
  for (const TCase& Case : Types) {
    SCOPED_TRACE(Case.Caption);
    Calls().clear();
    Choose(Attr<TKyxMethodTypeAttribute>(), QString::fromLatin1(Case.Caption));
    EXPECT_EQ(Calls(), QStringList{Case.Call});
  }
  // Overload: agreeing entities toggle, differing ones become like the first.
  struct TOverloadCase {
    const char* Title;
    std::function<std::vector<TCodeItem*>()> Selection;
    const char* Call;
  };
  // The first two rows agree and are inverted: on becomes {}, off becomes {overload}. The last two
  // differ and take the first entity's state: Over before Plain gives {overload}, Plain before
  // Over gives {}.
  const TOverloadCase Overloads[] = {
      {"both overloaded", [&] { return std::vector{Member("TBase", "Over"), Member("TBase", "Over", 1)}; },
       "ChangeMethodDirectives(2, {}, {overload})"},
      {"neither overloaded", [&] { return std::vector{Member("TBase", "Plain"), Member("TBase", "Virt")}; },
       "ChangeMethodDirectives(2, {overload}, {overload})"},
      {"the first overloaded", [&] { return std::vector{Member("TBase", "Over"), Member("TBase", "Plain")}; },
       "ChangeMethodDirectives(2, {overload}, {overload})"},
      {"the second overloaded", [&] { return std::vector{Member("TBase", "Plain"), Member("TBase", "Over")}; },
       "ChangeMethodDirectives(2, {}, {overload})"},
  };
  for (const TOverloadCase& Case : Overloads) {
    SCOPED_TRACE(Case.Title);
    TList List;
    for (TCodeItem* Item : Case.Selection()) List.Add(Item);
    Insight->SelectEntities(&List);
    Calls().clear();
    // Overload is a plain toggle without a menu, so its action is run directly and not through
    // Choose.
    Attr<TKyxOverloadAttribute>()->Action()->Execute();
    EXPECT_EQ(Calls(), QStringList{QString::fromLatin1(Case.Call)});
  }
  // "deprecated" on two methods of which only the first is deprecated: both end without it.
  Select({Member("TBase", "Old"), Member("TBase", "Newer")});
  // This call has no mask: it hands over the complete new set. It starts from the first entity's
  // {deprecated}, and toggling that entry leaves {}.
  Calls().clear();
  Choose(Attr<TKyxHintDirectivesAttribute>(), QStringLiteral("deprecated"));
  EXPECT_EQ(Calls(), QStringList{"ChangeHintDirectives(2, {})"});
  // The other way round both get it; a second directive adds to the first entity's set.
  Select({Member("TBase", "Newer"), Member("TBase", "Old")});
  // The log is not cleared between the two choices. The recorder does not alter the unit, so the
  // second call can contain deprecated only because the attribute keeps its own current set after
  // the first choice.
  Calls().clear();
  Choose(Attr<TKyxHintDirectivesAttribute>(), QStringLiteral("deprecated"));
  Choose(Attr<TKyxHintDirectivesAttribute>(), QStringLiteral("platform"));
  EXPECT_EQ(Calls(), (QStringList{"ChangeHintDirectives(2, {deprecated})",
                                  "ChangeHintDirectives(2, {deprecated,platform})"}));
  // Calling convention, visibility.
  Select({Member("TBase", "Plain")});
  Calls().clear();
  Choose(Attr<TKyxCallConventionAttribute>(), QStringLiteral("cdecl"));
  Choose(Attr<TKyxVisibilityAttribute>(), QStringLiteral("protected"));
  EXPECT_EQ(Calls(), (QStringList{"ChangeCallConvention(1, cdecl)", "ChangeVisibility(1, protected)"}));
  // Field kind.
  Select({Member("TBase", "FCount"), Member("TBase", "FName")});
  // The new kind is recorded by its caption, and the 2 shows that both fields go to the editor in
  // a single call.
  Calls().clear();
  Choose(Attr<TKyxFieldKindAttribute>(), QStringLiteral("Static Field"));
  EXPECT_EQ(Calls(), QStringList{"ChangeFieldKind(2, Static Field)"});
  // A snippet, by name.
  Select({Member("TBase", "Plain"), Member("TBase", "Dyn")});
  Calls().clear();
  Choose(Attr<TKyxAddCodeSnippetAttribute>(), QStringLiteral("Call inherited / base method"));
  EXPECT_EQ(Calls(), QStringList{"AddImplementationSnippet(2, Call inherited / base method)"});
  // Every choice went through the provider's validation.
  EXPECT_GT(Recording->Validations, 20);
}

TEST_F(ModifierAttributeTest, ARefusedSelectionAndImpossibleValuesApplyNothing) {
  const auto Buffer = OpenModifierFixture();
  Attach(Recording);
  Select({Member("TBase", "Msg")});
  // The message binding's entry exists (hidden); running it is an internal error.
  TCustomAction* Message = nullptr;
  TListAttributeBase* Binding = Attr<TKyxBindingAttribute>();
  // The loop below goes through the action list because MenuText leaves hidden entries out.
  Binding->UpdateActions();
  for (int i = 0; i < Binding->ActionList()->ActionCount(); ++i)
    if (Binding->ActionList()->Actions(i)->Caption() == QStringLiteral("Message")) Message = Binding->ActionList()->Actions(i);
  ASSERT_TRUE(Message);
  EXPECT_FALSE(Message->Visible());
  // Execute comes back normally even though the entry cannot be applied; the empty log shows that
  // the editor was not called.
  Message->Execute();
  EXPECT_TRUE(Calls().isEmpty());
  // Calling the conversion directly makes the assertion visible to the test, as no action stands
  // in between. The next line does the same with a value outside the field kinds.
  EXPECT_THROW(TKyxBindingAttribute::BindingDirectives(pbMessage), EAssertionFailed);
  EXPECT_THROW(TKyxFieldKindAttribute::FieldKindImageIndex(TFieldKind(99)), EAssertionFailed);
  // A selection the provider refuses: nothing reaches the editor.
  Recording->Validate = [](TList*) { throw EKvToolsException(QStringLiteral("out of step")); };
  // Validation now throws for whatever is selected. Three routes are tried: a toggled menu entry,
  // a single-choice entry and the overload button. The exception must not leave the action, or the
  // test would end there.
  Select({Member("TBase", "Old"), Member("TBase", "Newer")});
  Choose(Attr<TKyxHintDirectivesAttribute>(), QStringLiteral("deprecated"));
  Choose(Attr<TKyxBindingAttribute>(), QStringLiteral("Virtual"));
  Attr<TKyxOverloadAttribute>()->Action()->Execute();
  EXPECT_TRUE(Calls().isEmpty());
  // The refused toggle left the attribute's set as it was.
  EXPECT_EQ(Attr<TKyxHintDirectivesAttribute>()->CurrentValues(), THintDirectives{hdDeprecated});
}

TEST_F(ModifierAttributeTest, TheParameterWizardRunsOnTheFirstRoutinesParameters) {
  const auto Buffer = OpenModifierFixture();
  Attach(Recording);
  Select({Member("TBase", "Over"), Member("TBase", "Over", 1)});
  QString Seen;
  // Starts with a value other than the expected one, so the comparison with pwoInvoke proves that
  // the script really ran.
  TParamWizardOperation Operation = pwoAddParam;
  // The script takes the place of the wizard dialog: it reads the data, replaces the parameters
  // and returns true, as if the user had confirmed. The cast to a reference throws if a different
  // kind of data arrives.
  TEditorScripts::Add(etParameterWizard, [&](TEditable& Part) {
    auto& Data = dynamic_cast<TParamWizardData&>(Part);
    Seen = Data.Params;
    Operation = Data.Operation;
    Data.Params = QStringLiteral("A: Integer; B: Integer");
    return true;
  });
  Attr<TKyxParamsAttribute>()->Action()->Execute();
  EXPECT_EQ(Seen, QStringLiteral("A: Integer"));
  EXPECT_EQ(Operation, pwoInvoke);
  // The text of the first overload was shown, but the result applies to both selected methods.
  EXPECT_EQ(Calls(), QStringList{"ChangeParameters(2, A: Integer; B: Integer)"});
  // Cancelled: nothing changes.
  Calls().clear();
  TEditorScripts::Add(etParameterWizard, [](TEditable&) { return false; });
  Attr<TKyxParamsAttribute>()->Action()->Execute();
  EXPECT_TRUE(Calls().isEmpty());
  // No script is left waiting, so the cancelled run did reach the wizard and did not merely skip
  // the call.
  EXPECT_EQ(TEditorScripts::Pending(), 0);
}

// --- the snippet menu -----------------------------------------------------------------------------

TEST_F(ModifierAttributeTest, TheSnippetMenuHoldsTheShippedSnippetsAndOpensTheirEditor) {
  const auto Buffer = OpenModifierFixture();
  Attach(Recording);
  Select({Member("TBase", "Plain")});
  // Valid only for the present bar; after the switch to compact mode at the end the attribute is
  // fetched again.
  TKyxAddCodeSnippetAttribute* Snippets = Attr<TKyxAddCodeSnippetAttribute>();
  // "Default method body" is left out; the editor entry follows a separator.
  const QStringList Shipped{"Call inherited / base method", "-", "Edit implementation snippets..."};
  EXPECT_EQ(MenuText(Snippets), Shipped);
  // A snippet added later is not in the menu of this bar.
  TCodeSnippetType* Type = CodeSnippetStores().SnippetStore(lanPascal).SnippetTypeByName(MethodImplementationSnippetType());
  ASSERT_TRUE(Type);
  // Goes into the same Pascal store and snippet type the menu was built from, so the unchanged
  // menu below is due to the time of building and not to a different source.
  Type->AddPredefinedSnippet(QStringLiteral("Log entry"), QStringLiteral("Log('<!MemberName!>');"));
  EXPECT_EQ(MenuText(Snippets), Shipped);
  // "Edit implementation snippets..." opens "Edit Code Snippets" for the type.
  InitializeCodeSnippetTypeForm();
  QString Title;
  // The first function opens the dialog and does not return while it is open; the second runs
  // meanwhile and has to close it, or the test would hang. The title is copied there for the check
  // after the dialog has closed.
  const bool Ran = RunModal(
      [&] { Choose(Snippets, QStringLiteral("Edit implementation snippets...")); },
      [&](QWidget* Dialog) {
        Title = Dialog->windowTitle();
        EXPECT_TRUE(qobject_cast<TKvCodeSnippetTypeForm*>(Dialog));
        Dialog->close();
      },
      QStringLiteral("TEntityInsightHost-edit-snippets"));
  FinalizeCodeSnippetTypeForm();
  EXPECT_TRUE(Ran);
  EXPECT_EQ(Title, QStringLiteral("Edit Code Snippets"));
  // Opening the snippet editor is not a change to the selected method, so nothing is sent to the
  // module editor.
  EXPECT_TRUE(Calls().isEmpty());
  // A new bar shows the added snippet.
  Insight->SetCompactMode(true);
  EXPECT_EQ(MenuText(Attr<TKyxAddCodeSnippetAttribute>()),
            (QStringList{"Call inherited / base method", "Log entry", "-", "Edit implementation snippets..."}));
}

// --- through the module editor --------------------------------------------------------------------

TEST_F(ModifierAttributeTest, VirtualAndStaticFieldChangeTheUnitAsOneUndoStepEach) {
  Host.SetUndoGrouping(true);
  const auto Buffer = OpenModifierFixture();
  EditorProvider = TEditorInsightProvider::Create();
  Attach(EditorProvider);
  // Kept as raw bytes, so the comparison after Undo also notices changed line ends or spaces.
  const std::string Original = Host.BufferBytes(Buffer);
  // "Virtual" on TBase.Plain.
  SelectAtCursor(Buffer, Member("TBase", "Plain"));
  Choose(Attr<TKyxBindingAttribute>(), QStringLiteral("Virtual"));
  QString Golden = QString::fromStdString(Original);
  // The expected text is the original with one line exchanged, so an edit elsewhere in the unit
  // fails too. The replacement applies to each occurrence, so this declaration has to be unique in
  // the fixture.
  Golden.replace(QStringLiteral("    procedure Plain;\r\n"), QStringLiteral("    procedure Plain; virtual;\r\n"));
  EXPECT_EQ(QString::fromStdString(Host.BufferBytes(Buffer)), Golden);
  RunIdle();
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), Original);
  // The first Undo restored everything, and a second one finds nothing more to take back. Together
  // they show that the change was one step.
  EXPECT_FALSE(Buffer->Undo());
  // "Static Field" on FCount, once the model is in step again.
  Resync(Buffer);
  // The member is looked up again after Resync instead of reusing an item from before the edit and
  // the undo.
  SelectAtCursor(Buffer, Member("TBase", "FCount"));
  Choose(Attr<TKyxFieldKindAttribute>(), QStringLiteral("Static Field"));
  const QString After = QString::fromStdString(Host.BufferBytes(Buffer));
  Golden = QString::fromStdString(Original);
  // The field moves into the class's "class var" section, in name order.
  Golden.replace(QStringLiteral("    FCount: Integer;\r\n    FName: string;\r\n    class var\r\n"),
                 QStringLiteral("    FName: string;\r\n    class var\r\n    FCount: Integer;\r\n"));
  // FCount leaves its place above FName and stands directly under "class var", without a directive
  // of its own.
  EXPECT_EQ(After, Golden);
  RunIdle();
  ASSERT_TRUE(Buffer->Undo());
  EXPECT_EQ(Host.BufferBytes(Buffer), Original);
}

// A Lazarus unit with conditional blocks: "Dynamic" and "deprecated" change only the method's
// declaration line, and undo takes each back byte for byte.
TEST_F(ModifierAttributeTest, BindingAndHintDirectiveOnALazarusUnitChangeOnlyTheDeclaration) {
  QFile File(QStringLiteral("/usr/lib/lazarus/2.2.6/lcl/customtimer.pas"));
  // The test needs an installed library source and is skipped, not failed, on a machine without
  // it.
  if (!File.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no Lazarus sources";
  Host.SetUndoGrouping(true);
  QByteArray Text = File.readAll();
  // Reduces line ends to "\n" first and then expands them, so a file that already has "\r\n" does
  // not end up with "\r\r\n". The expected lines below rely on "\r\n".
  Text.replace("\r\n", "\n").replace("\n", "\r\n");
  const auto Buffer = OpenText(QStringLiteral("customtimer.pas"), Text);
  EditorProvider = TEditorInsightProvider::Create();
  Attach(EditorProvider);
  const std::string Original = Host.BufferBytes(Buffer);
  // Binding selects the attribute that holds the entry, since bindings and hint directives have
  // separate menus. Line is the complete declaration expected afterwards.
  struct TCase {
    const char* Caption;
    bool Binding;
    const char* Line;
  };
  // Both rows start from "virtual;", because the undo of the first restores it. The binding
  // replaces that directive, while the hint directive is added behind it.
  const TCase Cases[] = {
      {"Dynamic", true, "    procedure KillTimer; dynamic;\r\n"},
      {"deprecated", false, "    procedure KillTimer; virtual; deprecated;\r\n"},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Caption);
    // Needed in each pass: the edit and undo of the previous one changed the buffer, and the
    // member is then looked up in the synchronized model.
    Resync(Buffer);
    SelectAtCursor(Buffer, Member("TCustomTimer", "KillTimer"));
    if (Case.Binding)
      Choose(Attr<TKyxBindingAttribute>(), QString::fromLatin1(Case.Caption));
    else
      Choose(Attr<TKyxHintDirectivesAttribute>(), QString::fromLatin1(Case.Caption));
    QString Golden = QString::fromStdString(Original);
    Golden.replace(QStringLiteral("    procedure KillTimer; virtual;\r\n"), QString::fromLatin1(Case.Line));
    EXPECT_EQ(QString::fromStdString(Host.BufferBytes(Buffer)), Golden);
    RunIdle();
    ASSERT_TRUE(Buffer->Undo());
    EXPECT_EQ(Host.BufferBytes(Buffer), Original);
  }
}

// --- screenshots ----------------------------------------------------------------------------------

TEST_F(ModifierAttributeTest, ScreenshotsOfTheBindingMenuAndAFieldSelection) {
  const auto Buffer = OpenModifierFixture();
  Attach(Recording);
  Select({Member("TBase", "Virt")});
  QApplication::processEvents();
  TKyxBindingAttribute* Binding = Attr<TKyxBindingAttribute>();
  QMenu* Menu = Binding->ToolButton()->DropdownMenu();
  // popup returns at once, unlike exec, so the test can go on while the menu is open. The point is
  // the lower left corner of the button in screen coordinates.
  Menu->popup(Binding->ToolButton()->mapToGlobal(QPoint(0, Binding->ToolButton()->height())));
  QApplication::processEvents();
  ASSERT_TRUE(Menu->isVisible());
  EXPECT_EQ(MenuText(Binding).size(), 7);
  // Makes the window high enough for the menu below the bar to fall inside the picture.
  Window->resize(900, 260);
  QApplication::processEvents();
  QPixmap Picture = Window->grab();
  {
    // The menu is a window of its own and is missing from the grab of the main window, so it is
    // painted in at its position. The block ends the painter before the picture is saved.
    QPainter Painter(&Picture);
    Painter.drawPixmap(Window->mapFromGlobal(Menu->pos()), Menu->grab());
  }
  EXPECT_FALSE(SaveScreenshot(Picture, QStringLiteral("TEntityInsightHost-binding-menu")).isEmpty());
  // The menu is closed and the height restored before the second picture, which shows the bar
  // alone.
  Menu->hide();
  Window->resize(900, 60);
  Select({Member("TBase", "FCount"), Member("TBase", "FName")});
  QApplication::processEvents();
  EXPECT_FALSE(SaveScreenshot(Window.get(), QStringLiteral("TEntityInsightHost-field")).isEmpty());
}

}  // namespace
}  // namespace kyx::test
