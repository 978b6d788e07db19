// A dock form's tool bar shown as rows of its buttons: as many in a row as the width takes, the
// rest below; it follows the tool bar's actions as they are added, hidden and destroyed.
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace kyx::test {
namespace {

using kyx::ota::host::THostToolRows;

class DockFormToolRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* Layout = new QVBoxLayout(&Form);
    Layout->setContentsMargins(0, 0, 0, 0);
    Bar = new QToolBar(&Form);
    Bar->hide();
    Rows = new THostToolRows(Bar, &Form);
    Layout->addWidget(Rows);
    Layout->addStretch(1);
  }
  QAction* Add(const QString& Text) {
    auto* Action = new QAction(Text, &Form);
    Bar->addAction(Action);
    return Action;
  }
  // The rows the visible buttons take: their distinct tops.
  int RowCount() const {
    QList<int> Tops;
    for (QToolButton* Button : Rows->findChildren<QToolButton*>())
      if (Button->isVisible() && !Tops.contains(Button->y())) Tops << Button->y();
    return int(Tops.size());
  }

  QWidget Form;
  QToolBar* Bar = nullptr;
  THostToolRows* Rows = nullptr;
};

TEST_F(DockFormToolRowsTest, TheButtonsWrapIntoRowsAndStayInsideTheForm) {
  EXPECT_FALSE(Rows->isVisibleTo(&Form)) << "no buttons: no rows";
  const QStringList Texts{"Search word at cursor", "Collapse All", "Expand all", "Options", "Refresh Index",
                          "Refresh matches", "Clear", "Report", "New Tab", "Close Tab"};
  for (const QString& Text : Texts) Add(Text);
  Bar->insertSeparator(Bar->actions().at(3));
  EXPECT_TRUE(Rows->isVisibleTo(&Form));
  const struct {
    int Width;
    bool OneRow;
  } Cases[] = {{1400, true}, {350, false}, {160, false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Width);
    Form.resize(Case.Width, 300);
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    QCoreApplication::processEvents();
    // Every command in sight inside the form, each once.
    for (QAction* Action : Bar->actions()) {
      if (Action->isSeparator()) continue;
      QWidget* Button = Rows->ButtonOf(Action);
      ASSERT_NE(Button, nullptr) << Action->text().toStdString();
      EXPECT_TRUE(Button->isVisible()) << Action->text().toStdString();
      EXPECT_TRUE(Form.rect().contains(QRect(Button->mapTo(&Form, QPoint(0, 0)), Button->size()))) << Action->text().toStdString();
    }
    EXPECT_EQ(RowCount() == 1, Case.OneRow) << RowCount() << " rows";
    EXPECT_GE(Rows->height(), RowCount() * Rows->ButtonOf(Bar->actions().front())->height());
  }
  SaveScreenshot(&Form, QStringLiteral("THostToolRows-narrow"));
  // The buttons run their actions.
  int Runs = 0;
  QObject::connect(Bar->actions().front(), &QAction::triggered, [&] { ++Runs; });
  qobject_cast<QToolButton*>(Rows->ButtonOf(Bar->actions().front()))->click();
  EXPECT_EQ(Runs, 1);
}

TEST_F(DockFormToolRowsTest, HiddenAndDestroyedActionsLeaveTheRows) {
  QAction* Kept = Add(QStringLiteral("Kept"));
  QAction* Hidden = Add(QStringLiteral("Hidden"));
  auto Gone = std::make_unique<QAction>(QStringLiteral("Gone"));
  Bar->addAction(Gone.get());
  Form.resize(300, 200);
  Form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
  Hidden->setVisible(false);
  QCoreApplication::processEvents();
  EXPECT_FALSE(Rows->ButtonOf(Hidden)->isVisible());
  EXPECT_TRUE(Rows->ButtonOf(Kept)->isVisible());
  // An action destroyed (an add-in's, as it goes): its button goes on the next turn; a resize in
  // between touches nothing of it.
  Gone.reset();
  Form.resize(280, 200);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(Rows->findChildren<QToolButton*>().size(), 2);
  // The last visible one hidden: the rows go.
  Kept->setVisible(false);
  QCoreApplication::processEvents();
  EXPECT_FALSE(Rows->isVisible());
  Kept->setVisible(true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(Rows->isVisible());
}

}  // namespace
}  // namespace kyx::test
