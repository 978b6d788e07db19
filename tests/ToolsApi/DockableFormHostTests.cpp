// The host of a frame in an IDE dock form: making the dock form, the deferred frame set-up,
// showing a tab, the dock form's show and hide handlers, the frame's end and theming.
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "ToolsApi/OTAUtils.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "support/gui/GuiTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using namespace kyx::ota::host;

// Frames of their own class per test where the dock form class (one per frame class) matters.
class TDockTestFrame : public QWidget {
 public:
  explicit TDockTestFrame(QWidget* Parent) : QWidget(Parent) {
    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(new QLabel(QStringLiteral("A tool window's frame"), this));
  }
};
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
  explicit TRecordingDockHost(QString Identifier) : FIdentifier(std::move(Identifier)) {}
  QString GetIdentifier() override { return FIdentifier; }
  QString GetCaption() override { return FIdentifier + QStringLiteral(" window"); }

  QStringList Calls;

 protected:
  void FormChanged() override { Calls << QStringLiteral("FormChanged"); }
  void InternalInitFrame() override {
    TDockableFormPersistent<TFrame>::InternalInitFrame();
    Calls << QStringLiteral("InternalInitFrame");
  }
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
    QStringList Result;
    for (const QString& Line : Host.Journal())
      if (Line.startsWith(QStringLiteral("Dock "))) Result << Line;
    return Result;
  }
  static void Pump() { QCoreApplication::processEvents(); }
};

TEST_F(DockableFormHostTest, ShowWithoutAFormMakesOneAndSetsTheFrameUpOnALaterTurn) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  EXPECT_EQ(Dock->QueryInterface(INTACustomDockableForm::IID), static_cast<INTACustomDockableForm*>(Dock.get()));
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
  EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), 1);
  Form->show();
  SaveScreenshot(Form, QStringLiteral("dockable-form-host"));
  Dock.reset();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DockableFormHostTest, ForceVisibleWithoutAFormDoesNothing) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  Host.ClearJournal();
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
  ASSERT_EQ(Tabs->CurrentClient(), First->Form());
  Second->Show();
  EXPECT_EQ(Tabs->CurrentClient(), Second->Form());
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
  Form->SetOnShow([&Order](QObject*) { Order << QStringLiteral("own OnShow"); });
  Form->SetOnHide([&Order](QObject*) { Order << QStringLiteral("own OnHide"); });
  Pump();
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
  EXPECT_EQ(Order.last(), QStringLiteral("InternalFinitFrame"));
  Order.clear();
  Form->show();
  Form->hide();
  EXPECT_EQ(Order, (QStringList{QStringLiteral("own OnShow"), QStringLiteral("own OnHide")}));
}

TEST_F(DockableFormHostTest, AfterTheDockFormIsDestroyedTheNextShowMakesANewOne) {
  auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
  Dock->Show();
  Pump();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  Form->show();
  Dock->Calls.clear();
  Host.Ui().DestroyDockForm(QStringLiteral("KyxTestWindow"));
  // The visible form is hidden as it goes, then the frame goes with it.
  EXPECT_EQ(Dock->Calls, (QStringList{QStringLiteral("InternalFormHide"), QStringLiteral("InternalFinitFrame")}));
  EXPECT_EQ(Dock->Form(), nullptr);
  EXPECT_EQ(Dock->Frame(), nullptr);
  Host.ClearJournal();
  Dock->Show();
  EXPECT_EQ(DockJournal(), (QStringList{QStringLiteral("Dock GetFrameClass KyxTestWindow"),
                                        QStringLiteral("Dock FrameCreated KyxTestWindow")}));
  EXPECT_EQ(Host.Counter(QStringLiteral("dock forms made")), 2);
  Pump();
  THostDockForm* Again = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Again, nullptr);
  EXPECT_EQ(Dock->Form(), Again);
  EXPECT_TRUE(Again->OnShow());
}

TEST_F(DockableFormHostTest, AHostDestroyedFirstRunsNoFrameSetUpAndLeavesNoHandler) {
  {
    auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxTestWindow"));
    Dock->Show();
    // Gone before the queued set-up runs.
  }
  Pump();
  THostDockForm* Form = Host.Ui().DockForm(QStringLiteral("KyxTestWindow"));
  ASSERT_NE(Form, nullptr);
  EXPECT_FALSE(Form->OnShow());
  {
    auto Dock = TThemeNotifierPersistent::Create<TDockHost>(QStringLiteral("KyxOtherWindow"));
    Dock->Show();
    Pump();
    ASSERT_TRUE(Host.Ui().DockForm(QStringLiteral("KyxOtherWindow"))->OnShow());
  }
  // The dock forms outlive their hosts; none calls back into a host.
  THostDockForm* Other = Host.Ui().DockForm(QStringLiteral("KyxOtherWindow"));
  EXPECT_FALSE(Other->OnShow());
  EXPECT_FALSE(Other->OnHide());
  Other->show();
  Other->hide();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DockableFormHostTest, WithThemingOffNothingIsAppliedOrRegisteredUntilTheNextThemeChange) {
  Host.Ui().IDE().SetThemingEnabled(false);
  auto Dock = TThemeNotifierPersistent::Create<TRecordingDockHost<TDockThemeOffFrame>>(QStringLiteral("KyxTestWindow"));
  Dock->Show();
  Pump();
  ASSERT_NE(Dock->Frame(), nullptr);
  EXPECT_TRUE(Host.Ui().IDE().ThemedComponents().isEmpty());
  EXPECT_TRUE(Host.Ui().IDE().RegisteredFormClasses().isEmpty());
  // Theming on, then a theme change: the class is registered, form and frame are themed.
  Host.Ui().IDE().SetThemingEnabled(true);
  Host.Ui().IDE().ChangeTheme();
  EXPECT_EQ(Host.Ui().IDE().RegisteredFormClasses(), QStringList{QStringLiteral("TOTADockForm")});
  EXPECT_EQ(Host.Ui().IDE().ThemedComponents(), (QStringList{QStringLiteral("KyxTestWindow"), QStringLiteral("KyxTestWindowFrame")}));
}

TEST_F(DockableFormHostTest, WithThemingOnTheDockFormClassIsRegisteredOncePerFrameClass) {
  auto First = TThemeNotifierPersistent::Create<TRecordingDockHost<TDockThemeOnFrame>>(QStringLiteral("KyxFirstWindow"));
  EXPECT_EQ(Host.Ui().IDE().RegisteredFormClasses(), QStringList{QStringLiteral("TOTADockForm")});
  auto Second = TThemeNotifierPersistent::Create<TRecordingDockHost<TDockThemeOnFrame>>(QStringLiteral("KyxSecondWindow"));
  First->Show();
  Second->Show();
  EXPECT_EQ(Host.Ui().IDE().RegisteredFormClasses(), QStringList{QStringLiteral("TOTADockForm")});
}

}  // namespace
}  // namespace kyx::test
