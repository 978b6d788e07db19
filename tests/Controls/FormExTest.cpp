// FormEx: dropped files, shortcuts of the action lists the form owns, automatic selection of
// the active edit from the second showing on, pop-up mode and the unchecked form classes.
#include "Controls/FormEx.h"

#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "ThemingFixture.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <memory>

namespace kyx::test {
namespace {

// The main window stand-in: keeps the files of the drops it gets.
class TDropRecorder : public QWidget {
public:
  QStringList Files;
  int Drops = 0;

protected:
  // Accepting the event here is what lets Drop return true when the form passes an unhandled drop
  // on.
  void dropEvent(QDropEvent* Event) override {
    ++Drops;
    for (const QUrl& url : Event->mimeData()->urls()) Files.append(url.toLocalFile());
    Event->acceptProposedAction();
  }
};

// A form that takes the drops whose first file ends in ".pas".
class TDropForm : public TFormEx {
public:
  using TFormEx::TFormEx;
  QStringList Files;
  QPoint Point;

protected:
  // Copies the names before deciding, so a test can see what was offered even when the form
  // declines it. Only the first name decides whether the drop is handled.
  void FilesDropped(TStrings* AFiles, int X, int Y, bool& Handled) override {
    for (int i = 0; i < AFiles->Count(); ++i) Files.append(AFiles->Strings(i));
    Point = QPoint(X, Y);
    Handled = !Files.isEmpty() && Files.first().endsWith(QLatin1String(".pas"));
  }
};

std::unique_ptr<QMimeData> FileDrop(const QStringList& Files) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& file : Files) urls.append(QUrl::fromLocalFile(file));
  data->setUrls(urls);
  return data;
}

// Hands a drop of Data at Point to Target as the window system does once Target has taken
// the drag (the application object delivers drops only to a drag's current target); whether
// it was accepted.
bool Drop(QWidget* Target, const QMimeData* Data, QPoint Point = {5, 6}) {
  QDropEvent event(QPointF(Point), Qt::CopyAction, Data, Qt::LeftButton, Qt::NoModifier);
  // Events start out accepted. Ignoring this one first means that a true result comes from a
  // handler that accepted it, not from a drop nobody looked at.
  event.ignore();
  // The event method is protected in QWidget but public in QObject. The cast makes the call legal,
  // and being virtual it still runs the target's own override.
  static_cast<QObject*>(Target)->event(&event);
  return event.isAccepted();
}

using FormExTest = ThemingFixture;

TEST_F(FormExTest, AnUnhandledDropReachesTheMainWindowWithFullPaths) {
  TDropRecorder mainWindow;
  Application().SetMainForm(&mainWindow);
  std::unique_ptr<TDropForm> form(TBaseForm::Create<TDropForm>());
  form->SetAcceptFiles(true);
  EXPECT_TRUE(form->acceptDrops());
  // The path has 5 + 310 + 10 = 325 characters, so a fixed buffer of 260 would cut it. Its ".dfm"
  // ending makes the form leave the drop unhandled.
  const QString longPath = QStringLiteral("/tmp/") + QString(310, QLatin1Char('d')) + QStringLiteral("/Unit1.dfm");
  ASSERT_GT(longPath.size(), 300);
  const QStringList files{longPath, QStringLiteral("/home/user/Project1.dproj")};
  auto data = FileDrop(files);
  EXPECT_TRUE(Drop(form.get(), data.get(), {7, 8}));
  EXPECT_EQ(form->Files, files) << "the form was offered the files whole";
  EXPECT_EQ(form->Point, QPoint(7, 8));
  EXPECT_EQ(mainWindow.Drops, 1);
  EXPECT_EQ(mainWindow.Files, files);
}

TEST_F(FormExTest, AHandledDropStaysWithTheForm) {
  TDropRecorder mainWindow;
  Application().SetMainForm(&mainWindow);
  std::unique_ptr<TDropForm> form(TBaseForm::Create<TDropForm>());
  form->SetAcceptFiles(true);
  auto data = FileDrop({QStringLiteral("/src/Unit1.pas")});
  // The drop is accepted although the main window gets nothing, so the form itself must accept the
  // event once FilesDropped reports it as handled.
  EXPECT_TRUE(Drop(form.get(), data.get()));
  EXPECT_EQ(form->Files, QStringList{QStringLiteral("/src/Unit1.pas")});
  EXPECT_EQ(mainWindow.Drops, 0);
}

TEST_F(FormExTest, DropsThatAreNotTakenGoNowhere) {
  TDropRecorder mainWindow;
  Application().SetMainForm(&mainWindow);
  std::unique_ptr<TDropForm> form(TBaseForm::Create<TDropForm>());
  // This drop is used twice: first while AcceptFiles is off, and at the end with it on, when the
  // form is its own main window.
  auto files = FileDrop({QStringLiteral("/src/Unit1.dfm")});
  EXPECT_FALSE(Drop(form.get(), files.get())) << "AcceptFiles is off";
  form->SetAcceptFiles(true);
  QMimeData text;
  text.setText(QStringLiteral("not a file"));
  EXPECT_FALSE(Drop(form.get(), &text)) << "no file in the drop";
  auto web = std::make_unique<QMimeData>();
  web->setUrls({QUrl(QStringLiteral("https://example.org/a.pas"))});
  EXPECT_FALSE(Drop(form.get(), web.get())) << "no local file in the drop";
  // Still empty after three refused drops, so FilesDropped was not even called for them.
  EXPECT_TRUE(form->Files.isEmpty());
  EXPECT_EQ(mainWindow.Drops, 0);

  // The main window is the form itself: the drop is not handed to itself again.
  Application().SetMainForm(form.get());
  // The ".dfm" file is left unhandled and there is no other window to pass it to, so the drop is
  // refused. One recorded file shows that it was offered once and did not loop back.
  EXPECT_FALSE(Drop(form.get(), files.get()));
  EXPECT_EQ(form->Files.size(), 1);
}

// A form with a frame that owns an action list, a second window the form owns with a list
// of its own, and an edit to type in.
struct TShortCutForm {
  // Members are initialized in the order of declaration, and each later one takes an earlier one
  // as its owner, so the order must stay. The unique_ptr owns the form, and the raw pointers are
  // freed through the form's ownership chain.
  std::unique_ptr<TFormEx> Form{TBaseForm::Create<TFormEx>()};
  TBaseFrame* Frame = TBaseFrame::Create<TBaseFrame>(Form.get());
  TActionList* FrameActions = new TActionList(Frame);
  TAction* FrameAction = new TAction(FrameActions);
  QDialog* OtherWindow = new QDialog(Form.get());
  TActionList* OtherActions = new TActionList(OtherWindow);
  TAction* OtherAction = new TAction(OtherActions);
  QLineEdit* Edit = new QLineEdit(Form.get());
  int FrameRuns = 0;
  int OtherRuns = 0;

  TShortCutForm() {
    FrameAction->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+K")));
    // The handlers capture this, so the object has to stay where it was built; a moved one would
    // still count in the old place.
    FrameAction->OnExecute = [this](TObject*) { ++FrameRuns; };
    OtherAction->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+J")));
    OtherAction->OnExecute = [this](TObject*) { ++OtherRuns; };
    Edit->move(10, 60);
  }
};

TEST_F(FormExTest, IsShortCutFindsTheFramesListNotAnotherWindows) {
  TShortCutForm f;
  // IsShortCut does more than ask: it runs the action it finds, which is why the counter goes up
  // to 1.
  EXPECT_TRUE(f.Form->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+K"))));
  EXPECT_EQ(f.FrameRuns, 1);
  // The other window is owned by the form as well, but it is a window of its own, so the search
  // does not enter its lists.
  EXPECT_FALSE(f.Form->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+J"))));
  EXPECT_EQ(f.OtherRuns, 0);
  EXPECT_FALSE(f.Form->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+L"))));
  f.FrameAction->setEnabled(false);
  EXPECT_FALSE(f.Form->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+K")))) << "a disabled action takes no key";
  EXPECT_EQ(f.FrameRuns, 1);
}

TEST_F(FormExTest, TypedShortcutsRunOnceAndOnShortCutComesFirst) {
  TShortCutForm f;
  f.Form->show();
  f.Form->activateWindow();
  // Key handling depends on focus, and focus is only real in an active window, so the test waits
  // for it before typing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(f.Form.get()));
  f.Edit->setFocus();
  f.Edit->setText(QStringLiteral("abc"));
  // With the cursor at the start, a Ctrl+K that slipped through to the edit would delete the whole
  // text, which makes the leak visible.
  f.Edit->setCursorPosition(0);

  QTest::keyClick(f.Edit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(f.FrameRuns, 1) << "the frame's list took the key, once";
  EXPECT_EQ(f.Edit->text(), QStringLiteral("abc")) << "the edit never saw it (Ctrl+K deletes to the end there)";
  QTest::keyClick(f.Edit, Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(f.OtherRuns, 0) << "another window's list is not the form's";

  QList<TShortCut> offered;
  f.Form->OnShortCut = [&offered](TShortCut ShortCut, bool& Handled) {
    offered.append(ShortCut);
    // Reports just Ctrl+K as handled, so other keys go on through the normal path.
    Handled = ShortCut == TextToShortCut(QStringLiteral("Ctrl+K"));
  };
  QTest::keyClick(f.Edit, Qt::Key_K, Qt::ControlModifier);
  EXPECT_EQ(f.FrameRuns, 1) << "OnShortCut handled it first";
  ASSERT_FALSE(offered.isEmpty());
  // Looks at the last entry and not at the number of entries, so other keys offered earlier do not
  // matter.
  EXPECT_EQ(offered.last(), TextToShortCut(QStringLiteral("Ctrl+K")));
  QTest::keyClick(f.Edit, Qt::Key_X);
  // The cursor is still at position 0, so the typed x lands before "abc".
  EXPECT_EQ(f.Edit->text(), QStringLiteral("xabc")) << "keys nobody takes still reach the edit";
}

TEST_F(FormExTest, TheMainMenuTakesItsShortcuts) {
  std::unique_ptr<TFormEx> form(TBaseForm::Create<TFormEx>());
  auto* bar = new QMenuBar(form.get());
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  int runs = 0;
  QAction* open = file->addAction(QStringLiteral("&Open"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  QObject::connect(open, &QAction::triggered, [&runs] { ++runs; });
  // The menu action belongs to no action list; it is found through the form's menu bar and
  // triggered once by the call.
  EXPECT_TRUE(form->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+O"))));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(form->IsShortCut(TextToShortCut(QStringLiteral("Ctrl+P"))));
}

TEST_F(FormExTest, TheSecondShowingSelectsTheActiveEdit) {
  const struct {
    bool AutoSelect;
    bool SelectedAtSecond;
  } cases[] = {{true, true}, {false, false}};
  for (const auto& c : cases) {
    std::unique_ptr<TFormEx> form(TBaseForm::Create<TFormEx>());
    auto* edit = new QLineEdit(QStringLiteral("Unit1"), form.get());
    SetEditAutoSelect(edit, c.AutoSelect);
    edit->setFocus();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Sets the focus again once the window is exposed, so the edit is surely the active control
    // when the form is hidden and shown a second time.
    edit->setFocus();
    // True from the first showing on; the form uses this to tell later showings from the first.
    EXPECT_TRUE(form->ShowBefore());
    EXPECT_EQ(edit->selectedText(), QString()) << "the first showing selects nothing";
    form->hide();
    // Clears any selection first, so what is selected afterwards can only come from the second
    // showing.
    edit->deselect();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(edit->selectedText(), c.SelectedAtSecond ? QStringLiteral("Unit1") : QString());
  }
}

TEST_F(FormExTest, TheSecondShowingSelectsAnEditableCombosText) {
  std::unique_ptr<TFormEx> form(TBaseForm::Create<TFormEx>());
  auto* combo = new QComboBox(form.get());
  combo->setEditable(true);
  combo->setEditText(QStringLiteral("TMyClass"));
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  // The focus goes to the combo box, while the selection is made in the line edit inside it, so
  // the form must look past the focused widget.
  combo->setFocus();
  combo->lineEdit()->deselect();
  form->hide();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("TMyClass"));
}

TEST_F(FormExTest, PopUpModeKeepsTheFormAboveTheMainWindow) {
  QWidget mainWindow;
  mainWindow.show();
  // The main window must have its native window before the form is shown, since that window is
  // what the form is tied to.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
  Application().SetMainForm(&mainWindow);
  std::unique_ptr<TFormEx> form(TBaseForm::Create<TFormEx>());
  EXPECT_EQ(form->PopupMode(), pmAuto);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ASSERT_NE(form->windowHandle(), nullptr);
  // The tie is a transient parent between the native windows, which asks the window system to keep
  // the form above. It is separate from QObject ownership, so closing down the main window does
  // not delete the form.
  EXPECT_EQ(form->windowHandle()->transientParent(), mainWindow.windowHandle());
  EXPECT_EQ(form->parent(), nullptr) << "the main window does not own the form";
}

// Q_OBJECT gives the class its own staticMetaObject. Without it the name would resolve to that of
// TFormEx, and registering it would cover the checked form too. The macro in a source file also
// requires the moc include at the end.
class TUncheckedBase : public TFormEx {
  Q_OBJECT
public:
  using TFormEx::TFormEx;
};
class TUncheckedChild : public TUncheckedBase {
  Q_OBJECT
public:
  using TUncheckedBase::TUncheckedBase;
};
class TCheckedForm : public TFormEx {
  Q_OBJECT
public:
  using TFormEx::TFormEx;
};

TEST_F(FormExTest, UncheckedFormClassesIncludeTheirSubclasses) {
  TUncheckedChild child;
  TCheckedForm checked;
  // Registration is static and not tied to a form, so this check relies on no earlier code in the
  // process having registered the class or one of its bases.
  EXPECT_FALSE(TFormEx::IsUncheckedFormClass(&child)) << "nothing registered";
  TFormEx::RegisterUncheckedFormClass(&TUncheckedBase::staticMetaObject);
  // Registering the same class twice is allowed and must not change the answers below.
  TFormEx::RegisterUncheckedFormClass(&TUncheckedBase::staticMetaObject);
  EXPECT_TRUE(TFormEx::IsUncheckedFormClass(&child));
  // The checked form shares only the base TFormEx with the registered class, so the match goes
  // from a class up to its bases and never across to siblings.
  EXPECT_FALSE(TFormEx::IsUncheckedFormClass(&checked));
  EXPECT_FALSE(TFormEx::IsUncheckedFormClass(nullptr));
}

TEST_F(FormExTest, DesignRuleBreachesGoThroughTheHook) {
  QStringList reports;
  auto previous = SetFormExAssertionFailedProc([&reports](QWidget*, const QString& Msg) { reports.append(Msg); });
  FormExAssertionFailed(nullptr, QStringLiteral("AutoScroll"));
  // Puts the earlier hook back before the test ends, because the one set above refers to the local
  // list and would be left with a dangling reference.
  SetFormExAssertionFailedProc(previous);
  EXPECT_EQ(reports, QStringList{QStringLiteral("AutoScroll")});
}

}  // namespace
}  // namespace kyx::test

#include "FormExTest.moc"
