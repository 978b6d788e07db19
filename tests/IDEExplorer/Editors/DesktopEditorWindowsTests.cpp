// The entity dialogs on desktops of 1366 x 768 and 1920 x 1080, in the light and in the dark
// style: each dialog and each of its pages lies inside the screen's available geometry, shows
// its texts whole, and its texts and icons read against their background (support/gui/
// WindowRules.h). The program runs itself once per screen size; the cases run only there.
#include "IDEExplorer/Editors/Kyx.ClassEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.DelegateEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.EventEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.FieldEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.IndexerEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.MethodEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.ProcedureEditor.Form.h"
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Form.h"

#include "Controls/IDEThemingServices.h"
#include "Editing/EditingTestSupport.h"
#include "Editing/EventInfos.h"
#include "Editing/KyxCreationalWizards.h"
#include "EntityDialogTestSupport.h"
#include "Engine/ClassItems.h"
#include "Engine/CodePreferences.h"
#include "Engine/Indexers.h"
#include "Engine/MemberItems.h"
#include "Engine/ProcItems.h"
#include "Engine/PropLinks.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Editors/CreationalWizardFrames.h"
#include "IDEExplorer/Editors/Kyx.MethodEditor.Frame.h"
#include "IDEExplorer/Editors/Kyx.PropertyEditor.Frame.h"
#include "Platform/Vcl/Themes.h"
#include "support/gui/GuiTestSupport.h"
#include "support/gui/WindowRules.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <iostream>

namespace kyx::test {
namespace {

// Opens each entity dialog on a prepared item, steps through its visible tab pages and gathers
// every breach of the window rules together with a screenshot. In an ordinary run TestScreen() is
// empty and only the plain test works, starting the program again for each screen size; in those
// runs it skips itself and the parameterised cases work, once per style. The fixture builds
// theming, images and a parsed TWidget class before a dialog opens and releases them afterwards.
// Breaches are only collected while pages are looked at, so a test must end with Report() to fail
// on them.
struct TEditorStyle {
  const char* Name;
  bool Dark;
};
// The names end up in test names, breach texts and screenshot names, so they must be unique and
// keep to letters, digits and underscores, as GoogleTest asks of parameter names.
constexpr TEditorStyle EditorStyles[] = {{"light", false}, {"dark", true}};

TEST(DesktopEditorScreens, EveryEntityDialogKeepsTheRulesOnBothScreens) {
  // Without this check a screen run that included this test would start further screen runs of its
  // own.
  if (!TestScreen().isEmpty()) GTEST_SKIP() << "runs the screen runs";
  // The filter matches names such as Styles/DesktopEditorWindows.TheFieldDialog/dark but not this
  // test, whose suite is DesktopEditorScreens.
  RunAtScreenSizes(QStringLiteral("*DesktopEditorWindows*"), {QStringLiteral("1366x768"), QStringLiteral("1920x1080")});
}

class DesktopEditorWindows : public EntityDialogTest, public ::testing::WithParamInterface<TEditorStyle> {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but GoogleTest still calls TearDown, which
    // therefore makes the same check.
    if (TestScreen().isEmpty()) GTEST_SKIP() << "only in the screen runs";
    TKyxStyle::SetCurrentStyle(nullptr);
    // The services must exist before the style is switched, and the style must be set before the
    // base set-up and the dialogs, so that no form is made unthemed.
    Theming = std::make_unique<TIDEThemingServices>();
    // The IDE's theming as the host hands it over: the forms made now are themed.
    TIDEThemingServices::UpdateCurrentStyle(GetParam().Dark);
    EntityDialogTest::SetUp();
    Images = std::make_unique<TJarnexImagesDM>();
    InitializeCreationalWizardFrames();
    // A complete little unit gives the dialogs a real class to refer to, with a field, a property
    // and methods in different visibilities.
    LinkText({"unit Widgets;", "interface", "type", "  TWidget = class", "  private", "    FSize: Integer;",
              "    function GetCount: Integer;", "  public", "    procedure Reset;", "    property Size: Integer read FSize;",
              "  end;", "implementation", "function TWidget.GetCount: Integer;", "begin", "  Result := 0;", "end;",
              "procedure TWidget.Reset;", "begin", "end;", "end."},
             QStringLiteral("Widgets.pas"));
    Widget = ClassNamed(QStringLiteral("TWidget"));
    // A fatal failure in SetUp keeps the body from running, so the tests can use Widget without a
    // null check.
    ASSERT_NE(Widget, nullptr);
  }
  void TearDown() override {
    // In a skipped test neither the base set-up nor anything else here was done, so there is
    // nothing to undo.
    if (TestScreen().isEmpty()) return;
    // The editors go first, while the images and the theming they were made with still exist.
    FinalizeEntityEditors();
    FinalizeCreationalWizardFrames();
    Images.reset();
    EntityDialogTest::TearDown();
    // Following the IDE style has to end before the services behind it are destroyed on the next
    // line.
    StopFollowingIDEStyle();
    Theming.reset();
    TKyxStyle::SetCurrentStyle(nullptr);
  }
  // Every page of the dialog's tab bar in turn: its breaches and screenshot.
  void LookAtEachPage(QWidget* Dialog, const QString& Name) {
    // Sizes and positions can be judged only once the window is on screen. The assertion leaves
    // just this function, so the caller still goes on to reject the dialog and the run can end.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog));
    QTabBar* Tabs = Dialog->findChild<QTabBar*>();
    // A dialog without a tab bar counts as a single page 0.
    const int Count = Tabs ? Tabs->count() : 1;
    for (int Page = 0; Page < Count; ++Page) {
      if (Tabs) {
        // Hidden tabs are passed over but keep their index: with the middle one of three hidden,
        // the names end in page0 and page2.
        if (!Tabs->isTabVisible(Page)) continue;
        Tabs->setCurrentIndex(Page);
      }
      // Switching a page posts layout and paint events, which can post more. Several rounds and a
      // short wait let the page settle before it is measured and pictured.
      for (int I = 0; I < 5; ++I) QApplication::processEvents();
      QTest::qWait(10);
      const QString Shown = QStringLiteral("%1-page%2").arg(Name).arg(Page);
      // Collected instead of failed at once, so that one bad page does not hide the breaches on
      // the pages after it.
      Breaches << WindowBreaches(Dialog, Shown + QLatin1Char('/') + QLatin1String(GetParam().Name));
      // On a screen named 1366x768 the first page of the field dialog in dark style becomes
      // desktop-1366x768-TFieldEditorForm-page0-dark.
      SaveScreenshot(Dialog, QStringLiteral("desktop-%1-%2-%3").arg(TestScreen(), Shown, QLatin1String(GetParam().Name)));
      Covered << Shown;
    }
  }
  // Item edited in the dialog TForm of TEditor, each page looked at.
  template <typename TForm, typename TEditor, typename TItem>
  void LookAtDialogOf(TItem& Item, const QString& Name) {
    // Execute's result is left unchecked because the form is always rejected: these tests look at
    // the dialog and do not test what it writes.
    EXPECT_TRUE(RunDialog<TForm>(
        [&] {
          TEditor Editor(&Item);
          Editor.Execute();
        },
        [&](TForm* Form) {
          LookAtEachPage(Form, Name);
          Form->reject();
        }));
  }
  void Report() {
    std::cout << "windows looked at (" << Covered.size() << "): " << Covered.join(QStringLiteral(", ")).toStdString()
              << std::endl;
    // ADD_FAILURE does not stop the test, so every breach is listed as its own failure.
    for (const QString& Breach : Breaches) ADD_FAILURE() << Breach.toStdString();
  }

  std::unique_ptr<TIDEThemingServices> Theming;
  std::unique_ptr<TJarnexImagesDM> Images;
  // Found in the linked unit and not owned by the fixture; the tests use it as the parent of the
  // members they edit.
  TClassItem* Widget = nullptr;
  // GoogleTest makes a new fixture for each test, so both lists hold the pages of one dialog in
  // one style.
  QStringList Breaches, Covered;
};

TEST_P(DesktopEditorWindows, TheMethodDialog) {
  // The unique_ptr keeps the item alive past RunDialog; the editor inside the lambda gets only the
  // plain pointer.
  auto Method = std::make_unique<TMethodInfoItem>(memAddMethod, mimSorted);
  Method->SetParentRef(Widget);
  Method->SetName(QStringLiteral("Resize"));
  Method->SetVisibility(scPublic);
  EXPECT_TRUE(RunDialog<TMethodEditorForm>(
      [&] {
        TMethodEditor Editor(Method.get());
        Editor.Execute();
      },
      [&](TMethodEditorForm* Form) {
        LookAtEachPage(Form, QStringLiteral("TMethodEditorForm"));
        Form->reject();
      }));
  Report();
}

TEST_P(DesktopEditorWindows, ThePropertyDialog) {
  auto Prop = std::make_unique<TPropertyEditInfo>(nullptr);
  Prop->SetName(QStringLiteral("Count"));
  Prop->SetDataName(QStringLiteral("Integer"));
  Prop->SetParentRef(Widget);
  Prop->SetVisibility(scPublic);
  // The links come back as a more general type. The cast and the assertion below stop the test
  // before a null pointer could be used by the setters.
  auto* Links = dynamic_cast<TPascalPropertyEditLinks*>(Prop->ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
  ASSERT_NE(Links, nullptr);
  Links->SetReadAccess(rwField);
  Links->SetWriteAccess(rwMethod);
  Links->SetEditMode(pemEditProperty);
  Links->SetReadVisibility(scPrivate);
  Links->SetWriteVisibility(scPrivate);
  EXPECT_TRUE(RunDialog<TPropertyEditorForm>(
      [&] {
        TPropertyEditor Editor(Prop.get());
        Editor.Execute();
      },
      [&](TPropertyEditorForm* Form) {
        LookAtEachPage(Form, QStringLiteral("TPropertyEditorForm"));
        Form->reject();
      }));
  Report();
}

TEST_P(DesktopEditorWindows, TheFieldDialog) {
  auto Field = std::make_unique<TFieldEditInfo>(nullptr);
  Field->SetName(QStringLiteral("FCount"));
  Field->SetDataName(QStringLiteral("Integer"));
  Field->SetParentRef(Widget);
  Field->SetVisibility(scPrivate);
  EXPECT_TRUE(RunDialog<TFieldEditorForm>(
      [&] {
        TFieldEditor Editor(Field.get());
        Editor.Execute();
      },
      [&](TFieldEditorForm* Form) {
        LookAtEachPage(Form, QStringLiteral("TFieldEditorForm"));
        Form->reject();
      }));
  Report();
}

TEST_P(DesktopEditorWindows, TheClassDialog) {
  auto Item = std::make_unique<TClassItem>();
  Item->SetName(QStringLiteral("TGadget"));
  Item->SetClassKind(clClass);
  // A class has the module as its parent here, not another class, so the module of TWidget is
  // used.
  Item->SetParentRef(Widget->GetParentModule());
  Item->SetVisibility(scPublic);
  EXPECT_TRUE(RunDialog<TClassEditorForm>(
      [&] {
        TClassEditor Editor(Item.get());
        Editor.Execute();
      },
      [&](TClassEditorForm* Form) {
        LookAtEachPage(Form, QStringLiteral("TClassEditorForm"));
        Form->reject();
      }));
  Report();
}


TEST_P(DesktopEditorWindows, TheEventDialog) {
  auto Event = std::make_unique<TEventInfoItem>();
  Event->SetName(QStringLiteral("OnResize"));
  Event->SetDataName(QStringLiteral("TNotifyEvent"));
  Event->SetParentRef(Widget);
  Event->SetVisibility(scPublished);
  Event->SetDispatchVisibility(scProtected);
  // If the event's links are of another type, the access kinds stay as they were and the dialog is
  // still looked at.
  if (auto* Links = dynamic_cast<TPropertyLinks*>(Event->Links())) {
    Links->SetReadAccess(rwField);
    Links->SetWriteAccess(rwField);
  }
  LookAtDialogOf<TEventEditorForm, TEventEditor>(*Event, QStringLiteral("TEventEditorForm"));
  Report();
}

TEST_P(DesktopEditorWindows, TheIndexerDialog) {
  auto Indexer = std::make_unique<TIndexerTemplateInfo>(nullptr);
  Indexer->SetName(QStringLiteral("Items"));
  Indexer->SetParentRef(Widget);
  // An unchecked cast: it relies on ForceLinksClass having returned links of the very class asked
  // for.
  auto* Links = static_cast<TPascalPropertyEditLinks*>(Indexer->ForceLinksClass(PropLinksClassOf<TPascalPropertyEditLinks>()));
  Indexer->SetDataName(QStringLiteral("Integer"));
  Indexer->SetVisibility(scPublic);
  // Together with the array text below this describes a default array property, in Pascal:
  // property Items[Index: Integer]: Integer, followed by the default directive.
  Indexer->SetDirective(prArray, true);
  Indexer->SetDirective(prDefaultArray, true);
  Indexer->SetArrayStr(QStringLiteral("Index: Integer"));
  Links->SetReadAccess(rwMethod);
  Links->SetWriteAccess(rwMethod);
  Links->SetReadVisibility(scPrivate);
  Links->SetWriteVisibility(scProtected);
  Indexer->Template()->SetUnassigned(true);
  LookAtDialogOf<TIndexerEditorForm, TIndexerEditor>(*Indexer, QStringLiteral("TIndexerEditorForm"));
  Report();
}

TEST_P(DesktopEditorWindows, TheProcedureDialog) {
  // Unlike the class members above, the procedure gets no parent, and the dialog has to open
  // without one.
  auto Proc = std::make_unique<TProcedureInfoItem>();
  Proc->SetName(QStringLiteral("ResizeAll"));
  Proc->SetParameters(QStringLiteral("Count: Integer; const Name: string"));
  Proc->SetShowPublic(true);
  Proc->SetVisibility(scPrivate);
  LookAtDialogOf<TProcedureEditorForm, TProcedureEditor>(*Proc, QStringLiteral("TProcedureEditorForm"));
  Report();
}

TEST_P(DesktopEditorWindows, TheDelegateDialog) {
  auto Delegate = std::make_unique<TDelegateItem>();
  Delegate->SetName(QStringLiteral("TResizeEvent"));
  // A function with a result type and two parameters gives the pages some text to show, which the
  // rules about whole texts need.
  Delegate->SetMethodKind(mkFunction);
  Delegate->SetDataName(QStringLiteral("Boolean"));
  Delegate->SetParameters(QStringLiteral("Sender: TObject; NewWidth: Integer"));
  Delegate->SetDelegateKind(ckDelegate);
  LookAtDialogOf<TDelegateEditorForm, TDelegateEditor>(*Delegate, QStringLiteral("TDelegateEditorForm"));
  Report();
}

// Eight dialogs in two styles make 16 tests per screen run and 32 over both sizes. The ordinary
// run lists the same 16 and skips them in SetUp.
INSTANTIATE_TEST_SUITE_P(Styles, DesktopEditorWindows, ::testing::ValuesIn(EditorStyles),
                         [](const ::testing::TestParamInfo<TEditorStyle>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace kyx::test
