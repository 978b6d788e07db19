// The host of a frame in an IDE dock form: making the dock form, the deferred frame set-up,
// showing a tab, the dock form's show and hide handlers, the frame's end and theming.
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

// Frames of their own class per test where the dock form class (one per frame class) matters.
class TDockTestFrame : public QWidget {
 public:
  // The dock form becomes the frame's parent, so destroying the form destroys the frame with it.
  explicit TDockTestFrame(QWidget* Parent) : QWidget(Parent) {
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(QStringLiteral("A tool window's frame"), this));
  }
};
// Serves the theming-off test alone, so a registration made for another test's frame class cannot
// affect what that test sees.
class TDockThemeOffFrame : public TDockTestFrame {
 public:
  using TDockTestFrame::TDockTestFrame;
};
class TDockThemeOnFrame : public TDockTestFrame {
 public:
  using TDockTestFrame::TDockTestFrame;
};

// A tool window host that records its hooks.
template <class TFrame>
class TRecordingDockHost : public TDockableFormPersistent<TFrame> {
 public:
  // The identifier is also the key under which tests look the dock form up, and the caption is
  // built from it.
  explicit TRecordingDockHost(QString Identifier) : FIdentifier(std::move(Identifier)) {}
  QString GetIdentifier() override { return FIdentifier; }
  QString GetCaption() override { return FIdentifier + QStringLiteral(" window"); }

  QStringList Calls;
  // The frame each set-up ran for.
  QList<QPointer<QWidget>> InitFrames;

 protected:
  // Logs without calling the base class, unlike the two frame hooks below, which need the base
  // class's work done.
  void FormChanged() override { Calls << QStringLiteral("FormChanged"); }
  // The base class runs first, so an entry in Calls means the set-up is complete. The frame is
  // kept as a QPointer, which turns null if the frame is deleted later.
  void InternalInitFrame() override {
    TDockableFormPersistent<TFrame>::InternalInitFrame();
    Calls << QStringLiteral("InternalInitFrame");
    InitFrames << this->FrameWidget();
  }
  // Logged after the base class, so by the time the entry appears the frame's end has been handled
  // there.
  void InternalFinitFrame() override {
    TDockableFormPersistent<TFrame>::InternalFinitFrame();
    Calls << QStringLiteral("InternalFinitFrame");
  }
  void InternalFormShow() override { Calls << QStringLiteral("InternalFormShow"); }
  void InternalFormHide() override { Calls << QStringLiteral("InternalFormHide"); }

 private:
  QString FIdentifier;
};
using TDockHost = TRecordingDockHost<TDockTestFrame>;

class DockableFormHostTest : public OTAUtilsTest {
 protected:
  // The journal lines about dock forms.
  QStringList DockJournal() const {
    // Other journal lines are left out, so the tests can compare the dock form calls as a complete
    // list.
    QStringList Result;
    for (const QString& Line : Host.Journal())
      if (Line.startsWith(QStringLiteral("Dock "))) Result << Line;
    return Result;
  }
  // Gives queued calls their turn. The frame's set-up is queued, so a test decides by calling this
  // whether it sees the state before or after the set-up.
  static void Pump() { QCoreApplication::processEvents(); }
  std::shared_ptr<INTAServices> NTA() const { return Supports<INTAServices>(Host.Services()); }
  // How often the host's set-up ran.
  static int SetUps(const TDockHost& Dock) { return int(Dock.Calls.count(QStringLiteral("InternalInitFrame"))); }
  // A desktop that shows the dock form of Dock (a registered host): written while it is shown.
  QString DesktopShowing(TDockHost& Dock) {
    // Does not pump, so the set-up queued by this Show is still waiting when the function returns.
    // The dock form is still open as well; a caller that wants the desktop to make a new one
    // destroys it first. The identifier names the file, which keeps hosts apart.
    Dock.Show();
    Host.Ui().DockForm(Dock.GetIdentifier())->ShowForm();
    const QString File = Dir.File(Dock.GetIdentifier() + QStringLiteral(".dst"));
    EXPECT_TRUE(Host.Ui().SaveDesktop(File));
    return File;
  }

  TempDir Dir;
};

TEST_F(DockableFormHostTest, ShowWithoutAFormMakesOneAndSetsTheFrameUpOnALaterTurn) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  // The cast is needed for the comparison: with several base classes the interface's address may
  // differ from that of the host object.
  EXPECT_EQ(Dock->QueryInterface(INTACustomDockableForm::IID), static_cast<INTACustomDockableForm*>(Dock.get()));
  // Drops what creating the host may have logged, so the journal holds the calls of Show alone.
  Host.ClearJournal();
  Dock->Show();
  EXPECT_EQ(DockJournal(), (QStringList{QStringLiteral("Dock GetFrameClass KyxTestWindow"),
                                        QStringLiteral("Dock FrameCreated KyxTestWindow")}));
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Dock->Form(), Form);
  ASSERT_NE(Dock->Frame(), nullptr);
  EXPECT_EQ(Dock->Frame()->parentWidget(), Form);
  EXPECT_EQ(Form->windowTitle(), QStringLiteral("KyxTestWindow window"));
  // Inside the IDE's call nothing of the frame's set-up ran.
  EXPECT_EQ(Dock->Calls, QStringList{QStringLiteral("FormChanged")});
  // The form had no handler of its own, so an empty OnShow proves the host has not hooked in yet.
  EXPECT_FALSE(Form->OnShow());
  Pump();
  EXPECT_EQ(Dock->Calls, (QStringList{QStringLiteral("FormChanged"), QStringLiteral("InternalInitFrame")}));
  EXPECT_TRUE(Form->OnShow());
  EXPECT_TRUE(Form->OnHide());
  // Theming is on: the dock form, then form and frame once the frame is set up.
  EXPECT_EQ(Host.Ui().IDE().ThemedComponents(),
            (QStringList{QStringLiteral("KyxTestWindow"), QStringLiteral("KyxTestWindow"), QStringLiteral("KyxTestWindowFrame")}));
  // A second Show brings the same form up.
  Dock->Show();
  EXPECT_EQ(Host.Ui().DockForm(QStringLiteral("KyxTestWindow")), Form);
  // Counts forms over the whole test, so 1 means the second Show reused the first form.
  EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), 1);
  Form->show();
  SaveScreenshot(Form, QStringLiteral("dockable-form-host"));
  // The host goes while its dock form still exists, so it has to withdraw its registrations
  // itself; Leftovers would list what remained.
  Dock.reset();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DockableFormHostTest, ForceVisibleWithoutAFormDoesNothing) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  Host.ClearJournal();
  // Unlike Show, this never asks for a form, so neither a journal entry nor a queued set-up may
  // result.
  Dock->ForceVisible();
  Pump();
  EXPECT_TRUE(DockJournal().isEmpty());
  EXPECT_EQ(Host.Ui().DockForm(QStringLiteral("KyxTestWindow")), nullptr);
  EXPECT_EQ(Dock->Form(), nullptr);
  EXPECT_TRUE(Dock->Calls.isEmpty());
  // With a form, ForceVisible shows it again.
  Dock->Show();
  Pump();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  Form->hide();
  // Read after the form is hidden, so the difference of one below belongs to ForceVisible.
  const auto Shows = Host.Counter(QStringLiteral("dock form shows"));
  Dock->ForceVisible();
  EXPECT_EQ(Host.Counter(QStringLiteral("dock form shows")), Shows + 1);
  EXPECT_FALSE(Form->isHidden());
  EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), 1);
}

TEST_F(DockableFormHostTest, ShowOfAHiddenTabMakesItTheVisibleOne) {
  auto First = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxFirstWindow"));
  auto Second = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxSecondWindow"));
  First->Show();
  Second->Show();
  Pump();
  THostTabDockHost* Tabs = Host.Ui().NewTabDockHost(QStringLiteral("TabDockHost1"));
  Tabs->Dock(Host.Ui().DockForm(QStringLiteral("KyxFirstWindow")));
  Tabs->Dock(Host.Ui().DockForm(QStringLiteral("KyxSecondWindow")));
  Tabs->show();
  // The first form docked stays the current one when the second is added. That makes the second a
  // hidden tab, which is the state the test starts from.
  ASSERT_EQ(Tabs->CurrentClient(), First->Form());
  Second->Show();
  EXPECT_EQ(Tabs->CurrentClient(), Second->Form());
  // ForceVisible selects the tab just as Show does, once a form exists.
  First->ForceVisible();
  EXPECT_EQ(Tabs->CurrentClient(), First->Form());
  SaveScreenshot(Tabs, QStringLiteral("dockable-form-host-tabs"));
  // The tab host's forms go before the hosts.
  Host.Ui().DestroyDockForm(QStringLiteral("KyxFirstWindow"));
  Host.Ui().DestroyDockForm(QStringLiteral("KyxSecondWindow"));
}

TEST_F(DockableFormHostTest, TheHostsShowAndHideHandlersWrapTheFormsOwnAndGoBackWithTheFrame) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  Dock->Show();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  // The form's own handlers, set before the frame's set-up runs.
  QStringList& Order = Dock->Calls;
  // The set-up takes over the handlers the form has when it runs; set after Pump, these would
  // replace the host's instead of being wrapped. They write to the host's own Calls list, so their
  // order relative to the hooks can be seen.
  Form->SetOnShow([&Order](QObject*) { Order << QStringLiteral("own OnShow"); });
  Form->SetOnHide([&Order](QObject*) { Order << QStringLiteral("own OnHide"); });
  Pump();
  // Removes the entries of Show and the set-up, leaving just what show and hide cause.
  Order.clear();
  Form->show();
  Form->hide();
  // On show the form's own handler first, on hide the host's first.
  EXPECT_EQ(Order, (QStringList{QStringLiteral("own OnShow"), QStringLiteral("InternalFormShow"), QStringLiteral("InternalFormHide"),
                                QStringLiteral("own OnHide")}));
  // The frame goes, the form stays: the form's own handlers are back.
  delete Dock->Frame();
  EXPECT_EQ(Dock->Frame(), nullptr);
  EXPECT_EQ(Dock->Form(), nullptr);
  // The handlers go back first, then the host lets go of the form.
  EXPECT_EQ(Order.mid(Order.size() - 2), (QStringList{QStringLiteral("InternalFinitFrame"), QStringLiteral("FormChanged")}));
  Order.clear();
  Form->show();
  Form->hide();
  // The hooks no longer appear, although the form is the same one and the host is still alive.
  EXPECT_EQ(Order, (QStringList{QStringLiteral("own OnShow"), QStringLiteral("own OnHide")}));
}

TEST_F(DockableFormHostTest, AfterTheDockFormIsDestroyedTheNextShowMakesANewOne) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  Dock->Show();
  Pump();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  // Without this there would be nothing to hide, and the InternalFormHide entry expected below
  // would be missing.
  Form->show();
  Dock->Calls.clear();
  // The frame is a child of the form, so the host gets no separate call to release it; it has to
  // notice the frame's destruction and clear both pointers.
  Host.Ui().DestroyDockForm(QStringLiteral("KyxTestWindow"));
  // The visible form is hidden as it goes, then the frame goes with it.
  EXPECT_EQ(Dock->Calls, (QStringList{QStringLiteral("InternalFormHide"), QStringLiteral("InternalFinitFrame"),
                                      QStringLiteral("FormChanged")}));
  EXPECT_EQ(Dock->Form(), nullptr);
  EXPECT_EQ(Dock->Frame(), nullptr);
  Host.ClearJournal();
  Dock->Show();
  EXPECT_EQ(DockJournal(), (QStringList{QStringLiteral("Dock GetFrameClass KyxTestWindow"),
                                        QStringLiteral("Dock FrameCreated KyxTestWindow")}));
  // The counter runs on from the first form, so 2 means exactly one new form was made.
  EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), 2);
  Pump();
  THostDockForm* Again = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Again, nullptr);
  EXPECT_EQ(Dock->Form(), Again);
  // The new frame got its own set-up, so the host is hooked into the second form as it was into
  // the first.
  EXPECT_TRUE(Again->OnShow());
}

TEST_F(DockableFormHostTest, AHostDestroyedFirstRunsNoFrameSetUpAndLeavesNoHandler) {
  {
    auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
    Dock->Show();
    // Gone before the queued set-up runs.
  }
  // The queued set-up comes up for a host that no longer exists; it has to be dropped without
  // touching the host.
  Pump();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  EXPECT_FALSE(Form->OnShow());
  {
    // The second half covers the other moment: here the set-up has run and the handlers are
    // installed, so the host must take them back when it is destroyed.
    auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxOtherWindow"));
    Dock->Show();
    Pump();
    ASSERT_TRUE(Host.Ui().DockForm(QStringLiteral("KyxOtherWindow"))->OnShow());
  }
  // The dock forms outlive their hosts; none calls back into a host.
  THostDockForm* Other = Host.Ui().DockForm(QStringLiteral("KyxOtherWindow"));
  // The form had no handlers of its own, so putting them back leaves both empty.
  EXPECT_FALSE(Other->OnShow());
  EXPECT_FALSE(Other->OnHide());
  Other->show();
  Other->hide();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DockableFormHostTest, WithThemingOffNothingIsAppliedOrRegisteredUntilTheNextThemeChange) {
  // Has to come before the host is created, because creating a host already registers the dock
  // form class when theming is on.
  Host.Ui().IDE().SetThemingEnabled(false);
  auto Dock = TThemeNotifierPersistent::Create<TRecordingDockHost<TDockThemeOffFrame>>(QStringLiteral("KyxTestWindow"));
  Dock->Show();
  Pump();
  ASSERT_NE(Dock->Frame(), nullptr);
  EXPECT_TRUE(Host.Ui().IDE().ThemedComponents().isEmpty());
  EXPECT_TRUE(Host.Ui().IDE().RegisteredFormClasses().isEmpty());
  // Theming on, then a theme change: the class is registered, form and frame are themed.
  Host.Ui().IDE().SetThemingEnabled(true);
  // The theme change makes up for what was skipped earlier. Form and frame are named once each
  // here, whereas with theming on from the start the form is themed a second time when the frame
  // is set up.
  Host.Ui().IDE().ChangeTheme();
  EXPECT_EQ(Host.Ui().IDE().RegisteredFormClasses(), QStringList{QStringLiteral("TOTADockForm")});
  EXPECT_EQ(Host.Ui().IDE().ThemedComponents(), (QStringList{QStringLiteral("KyxTestWindow"), QStringLiteral("KyxTestWindowFrame")}));
}

TEST_F(DockableFormHostTest, WithThemingOnTheDockFormClassIsRegisteredOncePerFrameClass) {
  auto First = TThemeNotifierPersistent::Create<TRecordingDockHost<TDockThemeOnFrame>>(QStringLiteral("KyxFirstWindow"));
  // Registered as soon as the host exists, before any Show.
  EXPECT_EQ(Host.Ui().IDE().RegisteredFormClasses(), QStringList{QStringLiteral("TOTADockForm")});
  auto Second = TThemeNotifierPersistent::Create<TRecordingDockHost<TDockThemeOnFrame>>(QStringLiteral("KyxSecondWindow"));
  First->Show();
  Second->Show();
  // A second host for the same frame class and two Shows add no further entry; one list element
  // stands for one registration.
  EXPECT_EQ(Host.Ui().IDE().RegisteredFormClasses(), QStringList{QStringLiteral("TOTADockForm")});
}

// The edge cases of the host's life with the IDE's forms, one row each.
struct TDockEdgeCase {
  // Put into the trace of each row, so a failure says which case it belongs to.
  const char* Name;
  // Dock and Other are new hosts of their own per row.
  std::function<void(TDockHost& Dock, TDockHost& Other)> Run;
};

// Each row is a function run with two fresh hosts. A failed ASSERT inside a row returns from that
// function alone, so the rows after it still run.
TEST_F(DockableFormHostTest, EdgeCasesOfFormsAndFrames) {
  const std::vector<TDockEdgeCase> Cases = {
      {"FrameCreated without a frame clears the form and postpones nothing",
       [this](TDockHost& Dock, TDockHost& /*Other*/) {
         Dock.Show();
         Pump();
         ASSERT_NE(Dock.Form(), nullptr);
         Dock.Calls.clear();
         // Called after the set-up is complete. The host lets go of the form with a single
         // FormChanged, and the Pump that follows must bring no new InternalInitFrame.
         Dock.FrameCreated(nullptr);
         EXPECT_EQ(Dock.Form(), nullptr);
         EXPECT_EQ(Dock.FrameWidget(), nullptr);
         Pump();
         EXPECT_EQ(Dock.Calls, QStringList{QStringLiteral("FormChanged")});
         // The host has forgotten the form, but it still exists under its identifier and would
         // show up among the leftovers.
         Host.Ui().DestroyDockForm(Dock.GetIdentifier());
       }},
      {"ForceVisible without a dock form does nothing; Show makes one",
       [this](TDockHost& Dock, TDockHost& /*Other*/) {
         // The counters run on across all rows, so each row compares with the value at its own
         // start.
         const auto Made = Host.Counter(QStringLiteral("dock forms made"));
         Dock.ForceVisible();
         EXPECT_EQ(Host.Ui().DockForm(Dock.GetIdentifier()), nullptr);
         EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), Made);
         Dock.Show();
         ASSERT_NE(Host.Ui().DockForm(Dock.GetIdentifier()), nullptr);
         EXPECT_EQ(Dock.Form(), Host.Ui().DockForm(Dock.GetIdentifier()));
         EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), Made + 1);
         Host.Ui().DestroyDockForm(Dock.GetIdentifier());
       }},
      {"a form in a tab dock host comes forward with its tab selected",
       [this](TDockHost& Dock, TDockHost& Other) {
         Dock.Show();
         Other.Show();
         Pump();
         THostTabDockHost* Tabs = Host.Ui().NewTabDockHost(QStringLiteral("EdgeTabs"));
         // Other is docked first and thereby becomes the current tab, so Dock's form is the hidden
         // one that Show has to bring forward.
         Tabs->Dock(Host.Ui().DockForm(Other.GetIdentifier()));
         Tabs->Dock(Host.Ui().DockForm(Dock.GetIdentifier()));
         ASSERT_EQ(Tabs->CurrentClient(), Other.Form());
         EXPECT_EQ(TCustomDockableFormPersistent::GetTabDockHost(Dock.Form()), Tabs);
         const auto Shows = Host.Counter(QStringLiteral("dock form shows"));
         Dock.Show();
         EXPECT_EQ(Tabs->CurrentClient(), Dock.Form());
         // Selecting the tab does not replace showing the form: the Show counts as one form show
         // as well.
         EXPECT_EQ(Host.Counter(QStringLiteral("dock form shows")), Shows + 1);
         Host.Ui().DestroyDockForm(Dock.GetIdentifier());
         Host.Ui().DestroyDockForm(Other.GetIdentifier());
       }},
      {"a form in the editor's dock panel is only force-shown",
       [this](TDockHost& Dock, TDockHost& Other) {
         // The panel sits inside a tab dock host: the walk for a tab host ends at the panel.
         Other.Show();
         THostTabDockHost* Tabs = Host.Ui().NewTabDockHost(QStringLiteral("EdgeTabs"));
         Tabs->Dock(Host.Ui().DockForm(Other.GetIdentifier()));
         // As a child of Tabs the panel puts a tab host among the form's ancestors, which is what
         // makes the null result of GetTabDockHost below meaningful.
         auto* Panel = new THostEditorDockPanel(Tabs);
         Dock.Show();
         Pump();
         Panel->Dock(Dock.Form());
         // Hidden first, so that the isHidden check after Show proves something.
         Dock.Form()->hide();
         EXPECT_EQ(TCustomDockableFormPersistent::GetTabDockHost(Dock.Form()), nullptr);
         const auto Shows = Host.Counter(QStringLiteral("dock form shows"));
         Dock.Show();
         EXPECT_EQ(Host.Counter(QStringLiteral("dock form shows")), Shows + 1);
         EXPECT_FALSE(Dock.Form()->isHidden());
         // The tab host around the panel keeps its current tab: Show has not reached past the
         // panel.
         EXPECT_EQ(Tabs->CurrentClient(), Other.Form());
         Host.Ui().DestroyDockForm(Dock.GetIdentifier());
         Host.Ui().DestroyDockForm(Other.GetIdentifier());
       }},
      {"a floating form is only force-shown",
       [this](TDockHost& Dock, TDockHost& /*Other*/) {
         Dock.Show();
         Pump();
         Dock.Form()->hide();
         // Here there is no tab host to find, so ForceVisible has no tab to select and just shows
         // the form.
         EXPECT_EQ(TCustomDockableFormPersistent::GetTabDockHost(Dock.Form()), nullptr);
         Dock.ForceVisible();
         EXPECT_FALSE(Dock.Form()->isHidden());
         Host.Ui().DestroyDockForm(Dock.GetIdentifier());
       }},
      {"after the frame is gone the form's own handlers are back and a Show without a form makes one",
       [this](TDockHost& Dock, TDockHost& /*Other*/) {
         Dock.Show();
         THostDockForm* Form = Host.Ui().DockForm(Dock.GetIdentifier());
         QStringList& Order = Dock.Calls;
         Form->SetOnShow([&Order](QObject*) { Order << QStringLiteral("own OnShow"); });
         Form->SetOnHide([&Order](QObject*) { Order << QStringLiteral("own OnHide"); });
         Pump();
         delete Dock.Frame();
         Order.clear();
         // OnShow() returns the handler and the second pair of parentheses calls it with the form
         // as sender. This tests the stored handlers themselves, independent of the form's
         // visibility.
         Form->OnShow()(Form);
         Form->OnHide()(Form);
         EXPECT_EQ(Order, (QStringList{QStringLiteral("own OnShow"), QStringLiteral("own OnHide")}));
         // With the form gone as well, the same host has to start over: one more form is made, and
         // after Pump its handlers are installed again.
         Host.Ui().DestroyDockForm(Dock.GetIdentifier());
         const auto Made = Host.Counter(QStringLiteral("dock forms made"));
         Dock.Show();
         EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), Made + 1);
         ASSERT_NE(Dock.Frame(), nullptr);
         Pump();
         EXPECT_TRUE(Host.Ui().DockForm(Dock.GetIdentifier())->OnShow());
         Host.Ui().DestroyDockForm(Dock.GetIdentifier());
       }},
      {"a frame made before its form is known finds the form through the parent chain",
       [this](TDockHost& Dock, TDockHost& /*Other*/) {
         // The registration lets the IDE find this host by itself when a desktop is loaded,
         // without a Show.
         NTA()->RegisterDockableForm(Dock.AsDockableForm());
         const QString Desktop = DesktopShowing(Dock);
         // The form made for writing the desktop must go first, so that the load has to make a new
         // one.
         Host.Ui().DestroyDockForm(Dock.GetIdentifier());
         // The desktop makes form and frame; the host only hears of the frame.
         ASSERT_TRUE(Host.Ui().LoadDesktop(Desktop));
         ASSERT_NE(Dock.Frame(), nullptr);
         // Still null because the set-up has not run; the Pump below runs it, and it finds the
         // form by walking up from the frame.
         EXPECT_EQ(Dock.Form(), nullptr);
         EXPECT_EQ(TCustomDockableFormPersistent::GetParentForm(Dock.Frame()), Host.Ui().DockForm(Dock.GetIdentifier()));
         Pump();
         EXPECT_EQ(Dock.Form(), Host.Ui().DockForm(Dock.GetIdentifier()));
         EXPECT_TRUE(Host.Ui().DockForm(Dock.GetIdentifier())->OnShow());
         NTA()->UnregisterDockableForm(Dock.AsDockableForm());
       }},
      {"a frame made before its form is known finds the form at the next Show",
       [this](TDockHost& Dock, TDockHost& /*Other*/) {
         NTA()->RegisterDockableForm(Dock.AsDockableForm());
         const QString Desktop = DesktopShowing(Dock);
         Host.Ui().DestroyDockForm(Dock.GetIdentifier());
         ASSERT_TRUE(Host.Ui().LoadDesktop(Desktop));
         // The start is the same as in the row above, but Show comes before any Pump and has to
         // find the loaded form by itself. An unchanged counter proves that it made no second one.
         ASSERT_EQ(Dock.Form(), nullptr);
         const auto Made = Host.Counter(QStringLiteral("dock forms made"));
         Dock.Show();
         EXPECT_EQ(Dock.Form(), Host.Ui().DockForm(Dock.GetIdentifier()));
         EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), Made);
         NTA()->UnregisterDockableForm(Dock.AsDockableForm());
       }},
  };
  // The hosts live to the end: the stand-in IDE tells its dockable forms apart by address.
  std::vector<std::unique_ptr<TDockHost>> Hosts;
  for (const TDockEdgeCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Two hosts are added per row, so the names run KyxEdge0, KyxEdge0Other, KyxEdge2,
    // KyxEdge2Other and so on, with no name used twice.
    const QString Name = QStringLiteral("KyxEdge%1").arg(Hosts.size());
    Hosts.push_back(TThemeNotifierPersistent::Create<TDockHost>(Name));
    Hosts.push_back(TThemeNotifierPersistent::Create<TDockHost>(Name + QStringLiteral("Other")));
    // The vector may move its pointers as it grows, but the hosts stay where they are, so the
    // references remain valid for the row.
    Case.Run(*Hosts[Hosts.size() - 2], *Hosts.back());
    // Runs whatever the row left queued, so it shows up in this row's check and not in the next
    // one's.
    Pump();
    // Beside the theming registrations of the hosts still alive, nothing is left.
    QStringList Left = Host.Leftovers();
    // Hosts of this and earlier rows are still alive and keep their theming registration, so those
    // lines are expected and taken out.
    Left.removeIf([](const QString& Line) { return Line.startsWith(QStringLiteral("theming notifier ")); });
    EXPECT_TRUE(Left.isEmpty()) << Left.join(QLatin1Char('\n')).toStdString();
  }
}

// One set-up per frame, however the IDE interleaves its calls.
TEST_F(DockableFormHostTest, TwoFramesBeforeThePostponedSetUpGiveOneSetUpForTheSecond) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  Dock->Show();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  QWidget* First = Dock->Frame();
  // A child of the same form, so the form is found through it as well and Form() stays unchanged.
  auto* Second = new TDockTestFrame(Form);
  Dock->FrameCreated(Second);
  // The same frame reported again still gets one set-up.
  Dock->FrameCreated(Second);
  Pump();
  // A second turn, so that a further set-up queued by mistake would have had its chance to run
  // before the count is checked.
  Pump();
  EXPECT_EQ(SetUps(*Dock), 1);
  ASSERT_EQ(Dock->InitFrames.size(), 1);
  EXPECT_EQ(Dock->InitFrames.front(), Second);
  EXPECT_NE(First, Second);
  EXPECT_EQ(Dock->Form(), Form);
  // The first frame is no longer watched; the second one is.
  delete First;
  // If the first frame were still watched, its deletion would have cleared the host's frame
  // although the second is in use.
  EXPECT_EQ(Dock->Frame(), Second);
  delete Second;
  EXPECT_EQ(Dock->Frame(), nullptr);
}

TEST_F(DockableFormHostTest, AFrameDestroyedBeforeItsPostponedSetUpRunsNothing) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  Dock->Show();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  // The frame goes while its set-up is queued. The form stays, so the checks below can show that
  // no handlers were installed on it.
  delete Dock->Frame();
  Pump();
  EXPECT_EQ(SetUps(*Dock), 0);
  EXPECT_FALSE(Form->OnShow());
  EXPECT_FALSE(Form->OnHide());
  // A frame reported without a frame after a real one voids that one's set-up too.
  Host.Ui().DestroyDockForm(QStringLiteral("KyxTestWindow"));
  Dock->Show();
  Dock->FrameCreated(nullptr);
  Pump();
  // Calls is not cleared in between, so the count of 0 covers both halves of the test.
  EXPECT_EQ(SetUps(*Dock), 0);
}

TEST_F(DockableFormHostTest, ADesktopLoadThatRemakesTheFrameGivesOneSetUpAndNoRecursionOnShow) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  NTA()->RegisterDockableForm(Dock->AsDockableForm());
  // Written while shown; the Show's set-up is still queued when the desktop loads.
  const QString Desktop = DesktopShowing(*Dock);
  // Confirms the starting point: if the set-up had already run, the load would not overlap with a
  // queued one.
  ASSERT_EQ(SetUps(*Dock), 0);
  ASSERT_TRUE(Host.Ui().LoadDesktop(Desktop));
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  ASSERT_NE(Dock->Frame(), nullptr);
  Pump();
  EXPECT_EQ(SetUps(*Dock), 1);
  ASSERT_EQ(Dock->InitFrames.size(), 1);
  // The single set-up went to the frame that came from the desktop, not to the one it replaced.
  EXPECT_EQ(Dock->InitFrames.front(), Dock->Frame());
  Dock->Calls.clear();
  // Hiding comes first because the desktop was written while the form was shown.
  Form->hide();
  Form->show();
  // One entry each. Had the host hooked the same form twice, it would have saved its own handler
  // as the form's, and a show would call itself without end.
  EXPECT_EQ(Dock->Calls, (QStringList{QStringLiteral("InternalFormHide"), QStringLiteral("InternalFormShow")}));
  // The host is unregistered while it still exists; the leftovers check after the reset would
  // report a registration that stayed behind.
  NTA()->UnregisterDockableForm(Dock->AsDockableForm());
  Dock.reset();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace kyx::test
