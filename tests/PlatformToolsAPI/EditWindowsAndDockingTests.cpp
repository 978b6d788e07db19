// What the tool windows and editor decorations need of the stand-in IDE: several edit windows,
// the code panel, the search box and its button, the gutter, the Toggle Form/Unit action,
// compile notifications, project options, a dock form's destroy event and the desktop that
// brings dock forms back.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostBuffer.h"
#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostFormDesigner.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using kyx::ota::host::TEditorPage;
using kyx::ota::host::THostEditWindow;
using kyx::ota::host::THostFormModel;

// Journals the IDE's notifications (file, compile) and registers a module notifier on each
// project it is told about.
class TJournalIDENotifier final : public IOTAIDENotifier {
 public:
  // The log is held by reference and belongs to the test, so the notifier has to be removed from
  // the services before that list goes out of scope.
  explicit TJournalIDENotifier(QStringList& Log) : FLog(Log) {}
  // The cast to the interface type comes before the conversion to void*: whoever asked for this
  // IID casts the pointer back to that same type. An unknown Id gets null.
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAIDENotifier::IID) ? static_cast<IOTAIDENotifier*>(this) : nullptr;
  }
  // The path is cut to its file name, so opening /work/Main.pas logs "notifier ofnFileOpened
  // Main.pas". The bool reference is left untouched.
  void FileNotification(TOTAFileNotification Code, const QString& FileName, bool&) override {
    FLog << QStringLiteral("notifier %1 %2").arg(FileNotificationName(Code), QFileInfo(FileName).fileName());
  }
  // A null project is logged as "nil" instead of being dereferenced.
  void BeforeCompile(const std::shared_ptr<IOTAProject>& Project, bool&) override {
    FLog << QStringLiteral("notifier BeforeCompile %1").arg(Project ? QFileInfo(Project->FileName()).fileName() : QStringLiteral("nil"));
  }
  // The bool goes through arg() as a number, which is why the expected lines end in 1 for a
  // successful compile and 0 for a failed one.
  void AfterCompile(bool Succeeded) override { FLog << QStringLiteral("notifier AfterCompile %1").arg(Succeeded); }

 private:
  QStringList& FLog;
};

// An IDE notifier that only knows files: the compile notifications' defaults do nothing.
class TFilesOnlyNotifier final : public IOTAIDENotifier {
 public:
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAIDENotifier::IID) ? static_cast<IOTAIDENotifier*>(this) : nullptr;
  }
  // Counts calls without looking at their code, so an opening and a change of the active project
  // each add one.
  void FileNotification(TOTAFileNotification, const QString&, bool&) override { ++Files; }
  int Files = 0;
};

// Logs Modified under a name the test hands in, because the notification itself has no argument
// that says which module changed.
class TJournalModuleNotifier final : public IOTAModuleNotifier {
 public:
  TJournalModuleNotifier(QString Name, QStringList& Log) : FName(std::move(Name)), FLog(Log) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAModuleNotifier::IID) ? static_cast<IOTAModuleNotifier*>(this) : nullptr;
  }
  void Modified() override { FLog << QStringLiteral("module %1 Modified").arg(FName); }
  void ModuleRenamed(const QString&) override {}

 private:
  QString FName;
  QStringList& FLog;
};

// A dockable form whose frame logs its destruction.
class TLogDockable final : public INTACustomDockableForm {
 public:
  TLogDockable(QString Identifier, QStringList& Log) : FIdentifier(std::move(Identifier)), FLog(Log) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, INTACustomDockableForm::IID) ? static_cast<INTACustomDockableForm*>(this) : nullptr;
  }
  QString GetCaption() override { return FIdentifier + QStringLiteral(" window"); }
  QString GetIdentifier() override { return FIdentifier; }
  // The returned factory captures this, so the dockable form has to be alive whenever the host
  // calls it. It runs anew for each frame; a form whose window is destroyed and made again gets a
  // different QLabel.
  TOTAFrameClass GetFrameClass() override {
    return [this](QWidget* Parent) -> QWidget* {
      auto* Frame = new QLabel(FIdentifier + QStringLiteral(" frame"), Parent);
      // FLog is a reference, so this is the address of the test's own list. The handler below
      // captures that pointer and not this, and so depends on the list alone, not on the dockable
      // form still being there.
      QStringList* Log = &FLog;
      QObject::connect(Frame, &QObject::destroyed, [Log] { *Log << QStringLiteral("frame destroyed"); });
      return Frame;
    };
  }
  // Keeps the frame so that tests can delete it or ask whether it still exists. The log line tells
  // a real frame from a null one.
  void FrameCreated(QWidget* AFrame) override {
    Frame = AFrame;
    FLog << QStringLiteral("FrameCreated %1").arg(AFrame ? "frame" : "nil");
  }
  QObject* GetMenuActionList() override { return nullptr; }
  QObject* GetMenuImageList() override { return nullptr; }
  void CustomizePopupMenu(QMenu*) override {}
  QObject* GetToolBarActionList() override { return nullptr; }
  QObject* GetToolBarImageList() override { return nullptr; }
  void CustomizeToolBar(QToolBar*) override {}
  // Stores Split under the section the host names; LoadWindowState reads the same key back, so the
  // two have to agree on "Split".
  void SaveWindowState(IKyxDesktopFile& Desktop, const QString& Section, bool) override {
    Desktop.WriteInteger(Section, QStringLiteral("Split"), Split);
  }
  // A section without the key gives 0. The logged "there" or "gone" records whether a frame
  // existed at the moment of the call, which is how the tests check that the frame is made before
  // the state is loaded.
  void LoadWindowState(IKyxDesktopFile& Desktop, const QString& Section) override {
    Split = Desktop.ReadInteger(Section, QStringLiteral("Split"), 0);
    FLog << QStringLiteral("LoadWindowState %1 frame %2").arg(Split).arg(Frame ? "there" : "gone");
  }
  std::int32_t GetEditState() override { return 0; }
  bool EditAction(std::int32_t) override { return false; }

  // A QPointer turns null by itself when the widget is destroyed, whoever deletes it. The "there"
  // and "gone" log lines and the checks on a deleted frame depend on that.
  QPointer<QWidget> Frame;
  std::int32_t Split = 0;

 private:
  QString FIdentifier;
  QStringList& FLog;
};

// The least a form needs for the designer page: a root component with a name and a class, and no
// children.
THostFormModel SimpleForm() {
  THostFormModel Form;
  Form.Root = {QStringLiteral("Form1"), QStringLiteral("TForm1"), true, QString()};
  return Form;
}

// Adds shortcuts to the host's service interfaces. Each one queries Host.Services() again instead
// of caching the result, so a test can call them at any point.
class EditWindowsAndDockingTest : public THostTest {
 protected:
  std::shared_ptr<IOTAServices> Services() { return Supports<IOTAServices>(Host.Services()); }
  std::shared_ptr<INTAServices> NTA() { return Supports<INTAServices>(Host.Services()); }
  std::shared_ptr<IOTAEditorServices> Editors() { return Supports<IOTAEditorServices>(Host.Services()); }
  // Gives null for a view whose window has been closed, which the window tests use as proof that
  // the view no longer belongs anywhere.
  QWidget* WindowOf(const std::shared_ptr<IOTAEditView>& View) {
    return Supports<INTAEditWindowServices>(Host.Services())->EditWindowOf(View);
  }
  // The lower-case spelling is deliberate: the action is called ViewToggleFormCommand elsewhere,
  // so a hit here shows that the lookup disregards case. The result is null while the action does
  // not exist.
  IKyxAction* ToggleAction() {
    QAction* Action = NTA()->ActionList()->FindAction(QStringLiteral("viewtoggleformcommand"));
    return Action != nullptr ? qobject_cast<IKyxAction*>(Action) : nullptr;
  }
  // Precondition: an action of that name is in the list.
  void Trigger(const QString& Name) { NTA()->ActionList()->FindAction(Name)->trigger(); }
  // The buffer an edit window shows, as the add-in knows it.
  static std::shared_ptr<IOTAEditBuffer> ShownIn(THostEditWindow* Window) { return Window->EditControl()->Shown(); }
};

// Two records are kept side by side: the host's journal of what it did, and Log with what the
// notifiers and the dockable form received. Both are compared whole at the end, so a step added or
// moved anywhere in the scenario changes the expected lists.
TEST_F(EditWindowsAndDockingTest, ScenarioJournalIsExactAndInOrder) {
  const TempDir Dir;
  QStringList Log;
  const auto IDE = std::make_shared<TJournalIDENotifier>(Log);
  // Registered before the first buffer is opened; otherwise the opening of Main.pas would be
  // missing from Log. The index is what removes the notifier at the end.
  const std::int32_t NotifierIndex = Services()->AddNotifier(IDE);

  // A unit with a form, and a second edit window on it.
  const auto Unit = Host.OpenBuffer(QStringLiteral("/work/Main.pas"), "unit Main;\ninterface\nend.\n");
  // The toggle action needs a form on the unit: without one it leaves the window on its editor
  // page.
  Host.Ui().AttachForm(Unit, SimpleForm());
  THostEditWindow* First = Host.Ui().EditWindow();
  THostEditWindow* Second = Host.Ui().OpenEditWindow(Unit);
  ASSERT_NE(Second, nullptr);
  // Opening a window makes it the current one, so the test has to focus the first window again
  // before the action can act there.
  EXPECT_EQ(Host.Ui().CurrentEditWindow(), Second);
  // Back in the first window: to the designer and back through the action.
  Host.Ui().FocusEditor(First);
  EXPECT_EQ(Host.Ui().CurrentEditWindow(), First);
  Trigger(QStringLiteral("ViewToggleFormCommand"));
  EXPECT_EQ(First->Page(), TEditorPage::FormDesigner);
  // The action switches the current window only. The second window shows the same unit and stays
  // on its editor page.
  EXPECT_EQ(Second->Page(), TEditorPage::Editor);
  Trigger(QStringLiteral("ViewToggleFormCommand"));
  EXPECT_EQ(First->Page(), TEditorPage::Editor);

  // A dockable form: registered, shown, hidden, its frame destroyed.
  const auto Form = std::make_shared<TLogDockable>(QStringLiteral("KyxLiveDoc"), Log);
  NTA()->RegisterDockableForm(Form);
  // Cast to the host's own class because hide() is needed below; tests that use just the dock form
  // interface cast to IKyxDockForm.
  auto* Dock = qobject_cast<host::THostDockForm*>(NTA()->CreateDockableForm(Form));
  ASSERT_NE(Dock, nullptr);
  Dock->ShowForm();
  Dock->hide();
  // Deletes the frame alone and leaves its dock form standing. The journal has no entry for this;
  // it shows up in Log as "frame destroyed" and through the QPointer turning null.
  delete Form->Frame.data();
  EXPECT_FALSE(Form->Frame);
  // A desktop that shows it: saved while shown, loaded: the form and frame are made anew.
  Dock->ShowForm();
  const QString Desktop = Dir.File(QStringLiteral("Default.dst"));
  ASSERT_TRUE(Host.Ui().SaveDesktop(Desktop));
  ASSERT_TRUE(Host.Ui().LoadDesktop(Desktop));
  ASSERT_TRUE(Form->Frame);
  // Looked up again by identifier: the journal has "Dock destroyed" during the load, so the Dock
  // pointer from above no longer refers to a live form.
  EXPECT_TRUE(Host.Ui().DockForm(QStringLiteral("KyxLiveDoc"))->isVisible());

  // A second project, made active, an option of it changed, compiled twice.
  const auto Modules = Supports<IOTAModuleServices>(Host.Services());
  const auto Lib = Host.OpenProject(QStringLiteral("/work/Lib.dproj"), "library Lib;\nend.\n", QStringLiteral("Library"));
  // Opening a project makes it the active one, so App takes over from Lib here. That is why Lib is
  // made active explicitly below, and why the journal has three ofnActiveProjectChanged entries:
  // Lib, App, Lib.
  const auto App = Host.OpenProject(QStringLiteral("/work/App.dproj"), "program App;\nend.\n");
  // Added before the option is changed, so that the change reaches it as "module Lib Modified".
  Lib->AddNotifier(std::make_shared<TJournalModuleNotifier>(QStringLiteral("Lib"), Log));
  Modules->MainProjectGroup()->SetActiveProject(Lib);
  Host.SetConfigurationValue(Lib, QStringLiteral("Base"), QStringLiteral("DCC_Alignment"), QStringLiteral("8"));
  // The second argument is the outcome to simulate: true is journaled as "succeeded" and logged as
  // 1, the false of the next call as "failed" and 0.
  Host.Compile(Lib, true);
  Host.Compile(Lib, false);

  // LoadWindowState stands here before the old dock form goes and the new frame is made, whereas
  // Log has the form's own LoadWindowState after the second FrameCreated. The two lists record
  // different moments, so neither order can be derived from the other.
  EXPECT_EQ(Host.Journal(), QStringList({
                                "IDE FileNotification ofnFileOpened Main.pas",
                                "Editor ViewNotification opInsert Main.pas",
                                "Editor ViewActivated Main.pas",
                                "Edit window opened 1",
                                "Editor ViewNotification opInsert Main.pas",
                                "Editor ViewActivated Main.pas",
                                "Editor ViewActivated Main.pas",
                                "Action executed ViewToggleFormCommand",
                                "Editor page FormDesigner",
                                "Action executed ViewToggleFormCommand",
                                "Editor page Editor",
                                "Dock registered KyxLiveDoc",
                                "Dock GetFrameClass KyxLiveDoc",
                                "Dock FrameCreated KyxLiveDoc",
                                "Dock OnShow KyxLiveDoc",
                                "Dock OnHide KyxLiveDoc",
                                "Dock OnShow KyxLiveDoc",
                                "Dock SaveWindowState KyxLiveDoc",
                                "Dock LoadWindowState KyxLiveDoc",
                                "Dock OnHide KyxLiveDoc",
                                "Dock OnDestroy KyxLiveDoc",
                                "Dock destroyed KyxLiveDoc",
                                "Dock GetFrameClass KyxLiveDoc",
                                "Dock FrameCreated KyxLiveDoc",
                                "Dock OnShow KyxLiveDoc",
                                "IDE FileNotification ofnFileOpened Lib.dproj",
                                "IDE FileNotification ofnActiveProjectChanged Lib.dproj",
                                "Editor ViewNotification opInsert Lib.dpr",
                                "Editor ViewActivated Lib.dpr",
                                "IDE FileNotification ofnFileOpened App.dproj",
                                "IDE FileNotification ofnActiveProjectChanged App.dproj",
                                "Editor ViewNotification opInsert App.dpr",
                                "Editor ViewActivated App.dpr",
                                "IDE FileNotification ofnActiveProjectChanged Lib.dproj",
                                "Module Modified Lib.dproj",
                                "IDE BeforeCompile Lib.dproj",
                                "IDE AfterCompile succeeded Lib.dproj",
                                "IDE BeforeCompile Lib.dproj",
                                "IDE AfterCompile failed Lib.dproj",
                            }));
  // "frame destroyed" appears once, for the frame the test deleted itself. The load therefore
  // found no old frame to take down, only the dock form.
  EXPECT_EQ(Log, QStringList({
                     "notifier ofnFileOpened Main.pas",
                     "FrameCreated frame",
                     "frame destroyed",
                     "FrameCreated frame",
                     "LoadWindowState 0 frame there",
                     "notifier ofnFileOpened Lib.dproj",
                     "notifier ofnActiveProjectChanged Lib.dproj",
                     "notifier ofnFileOpened App.dproj",
                     "notifier ofnActiveProjectChanged App.dproj",
                     "notifier ofnActiveProjectChanged Lib.dproj",
                     "module Lib Modified",
                     "notifier BeforeCompile Lib.dproj",
                     "notifier AfterCompile 1",
                     "notifier BeforeCompile Lib.dproj",
                     "notifier AfterCompile 0",
                 }));
  // The host outlives the test body while Log does not, so the notifier is taken out before the
  // list it writes to disappears.
  Services()->RemoveNotifier(NotifierIndex);
  NTA()->UnregisterDockableForm(Form);
  (void)App;
}

TEST_F(EditWindowsAndDockingTest, EditWindowsOwnTheirViewsAndClosingOneClosesThem) {
  const auto A = Host.OpenBuffer(QStringLiteral("/work/A.pas"), "unit A;\nend.\n");
  const auto B = Host.OpenBuffer(QStringLiteral("/work/B.pas"), "unit B;\nend.\n");
  THostEditWindow* Main = Host.Ui().EditWindow();
  // Fetched before the second window is opened, because from then on A's top view is the one in
  // the new window.
  const auto ViewA = A->TopView();
  THostEditWindow* Second = Host.Ui().OpenEditWindow(A);
  ASSERT_NE(Second, nullptr);
  // Further windows are numbered from 1, and the journal uses the same number in "Edit window
  // opened 1" and "Edit window closed 1".
  EXPECT_EQ(Second->objectName(), QStringLiteral("EditWindow_1"));
  const auto SecondView = A->TopView();
  ASSERT_NE(SecondView, ViewA);
  // Each view belongs to one window; the top view's window is the current one.
  EXPECT_EQ(WindowOf(ViewA), Main);
  EXPECT_EQ(WindowOf(SecondView), Second);
  EXPECT_EQ(WindowOf(B->TopView()), Main);
  // The services' top view, the buffer's top view and the current window have to agree; they are
  // checked together right after the window was opened.
  EXPECT_EQ(Editors()->TopView(), SecondView);
  EXPECT_EQ(Host.Ui().CurrentEditWindow(), Second);
  // The list has the main window first and then the one opened later.
  EXPECT_EQ(Host.Ui().EditWindows(), QList<THostEditWindow*>({Main, Second}));
  // The second window shows A; the main one shows A too (its own view, the most recent buffer there).
  EXPECT_EQ(ShownIn(Second), A);
  EXPECT_EQ(ShownIn(Main), A);
  Host.SwitchTo(B);
  // B has its view in the main window, so switching to it changes what that window shows and makes
  // it current. The second window keeps showing A.
  EXPECT_EQ(ShownIn(Main), B);
  EXPECT_EQ(ShownIn(Second), A);
  EXPECT_EQ(Host.Ui().CurrentEditWindow(), Main);

  // Views keep their own cursors; both follow edits of the buffer.
  SecondView->SetCursorPos({1, 2});
  ViewA->SetCursorPos({5, 1});
  Host.TypeText(A, "x");  // typed at A's top view: the second window's
  EXPECT_EQ(Host.BufferBytes(A), "unit A;\nxend.\n");
  EXPECT_EQ(SecondView->CursorPos(), (TOTAEditPos{2, 2}));
  EXPECT_EQ(ViewA->CursorPos(), (TOTAEditPos{5, 1}));

  // Closing the second window closes its view: it answers nothing afterwards.
  Host.ClearJournal();
  // The journal was cleared just before, so the comparison below sees the closing alone: first the
  // view is removed, then the window is closed.
  EXPECT_TRUE(Host.Ui().CloseEditWindow(Second));
  EXPECT_EQ(Host.Journal(), QStringList({"Editor ViewNotification opRemove A.pas", "Edit window closed 1"}));
  EXPECT_EQ(Host.Ui().EditWindows(), QList<THostEditWindow*>({Main}));
  // With the second window's view gone, the buffer falls back to its view in the main window.
  EXPECT_EQ(A->TopView(), ViewA);
  EXPECT_EQ(WindowOf(SecondView), nullptr);
  // The test still holds the view object, so the call itself is valid. It is made for the failure
  // it reports; the returned position is of no interest.
  SecondView->CursorPos();
  ExpectFailure(QStringLiteral("closed view"));
  // The main window is refused.
  EXPECT_FALSE(Host.Ui().CloseEditWindow(Main));
  ExpectFailure(QStringLiteral("main edit window"));

  // A window alone showing a buffer: on closing, the buffer gets a view in the main window.
  THostEditWindow* Third = Host.Ui().OpenEditWindow(B);
  // Taken while the third window is open, so this is that window's view and not the one B already
  // had in the main window.
  const auto OnlyView = B->TopView();
  Host.Ui().CloseEditWindow(Third);
  // B kept its first view in the main window, so nothing new was made.
  EXPECT_NE(B->TopView(), OnlyView);
  EXPECT_EQ(WindowOf(B->TopView()), Main);
  // A null buffer opens no window: the result is null and a "not open" failure is reported.
  EXPECT_EQ(Host.Ui().OpenEditWindow(nullptr), nullptr);
  ExpectFailure(QStringLiteral("not open"));
}

TEST_F(EditWindowsAndDockingTest, CodePanelHoldsTheEditorPanelAndTakesAStripAtItsTop) {
  Host.OpenBuffer(QStringLiteral("/work/U.pas"), "unit U;\n");
  THostEditWindow* Window = Host.Ui().EditWindow();
  QWidget* Code = Window->findChild<QWidget*>(QStringLiteral("CodePanel"));
  ASSERT_NE(Code, nullptr);
  // Only direct children are searched, so the check fails if another widget is put between the
  // code panel and the editor panel. The strip below depends on the two being neighbours in one
  // layout.
  QWidget* Panel = Code->findChild<QWidget*>(QStringLiteral("EditorPanel"), Qt::FindDirectChildrenOnly);
  ASSERT_EQ(Panel, Window->EditorPanel());
  auto* Layout = qobject_cast<QVBoxLayout*>(Code->layout());
  ASSERT_NE(Layout, nullptr);
  // The window gets a definite size and is shown because the layout has to hand out real geometry
  // before positions can be compared.
  Window->resize(400, 300);
  Window->show();
  // A strip put at the top of the code panel pushes the editor panel down.
  auto* Strip = new QLabel(QStringLiteral("strip"), Code);
  Strip->setObjectName(QStringLiteral("KyxStrip"));
  Strip->setFixedHeight(24);
  Layout->insertWidget(0, Strip);
  Strip->show();
  QApplication::processEvents();
  // Forces the layout to place its items now, in case the event loop has not yet done so; the
  // geometry checks below would otherwise read old positions.
  Layout->activate();
  EXPECT_EQ(Strip->geometry().top(), 0);
  // At least 24, the strip's fixed height, and not exactly 24, because spacing or margins in the
  // layout may push the panel further down.
  EXPECT_GE(Panel->geometry().top(), 24);
  // A widget that does not belong to the host is reported by object name and class, which is why
  // the strip was given a name.
  EXPECT_EQ(Host.Leftovers(), QStringList({"edit window child KyxStrip (QLabel)"}));
  // Deleting the widget takes it out of both its parent and the layout, so nothing is left to
  // report.
  delete Strip;
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

TEST_F(EditWindowsAndDockingTest, SearchBoxHandlersAreSingleAndRestorable) {
  Host.OpenBuffer(QStringLiteral("/work/U.pas"), "unit U;\n");
  THostEditWindow* Window = Host.Ui().EditWindow();
  auto* Box = FindIDEChild(Window, QStringLiteral("TCustomComboBox"), QStringLiteral("SearchTextBox"));
  ASSERT_NE(Box, nullptr);
  auto* Search = qobject_cast<IKyxSearchBox*>(Box);
  ASSERT_NE(Search, nullptr);
  auto* Combo = qobject_cast<QComboBox*>(Box);
  QStringList Log;
  // One row for each event: pointers to the getter and setter members, and a function that makes
  // the event happen through ordinary widget calls. The functions capture local variables by
  // reference and are used only inside this test.
  struct TCase {
    const char* Name;
    TOTANotifyEvent (IKyxSearchBox::*Get)() const;
    void (IKyxSearchBox::*Set)(TOTANotifyEvent);
    std::function<void()> Fire;
  };
  Window->show();
  const std::vector<TCase> Cases = {
      {"OnDropDown", &IKyxSearchBox::OnDropDown, &IKyxSearchBox::SetOnDropDown, [&] { Combo->showPopup(); }},
      {"OnCloseUp", &IKyxSearchBox::OnCloseUp, &IKyxSearchBox::SetOnCloseUp, [&] { Combo->hidePopup(); }},
      {"OnEnter", &IKyxSearchBox::OnEnter, &IKyxSearchBox::SetOnEnter,
       [&] {
         // Enter needs a real change of focus. The editor takes the focus first, so the second and
         // third firing count as entering again; setting focus on a box that already has it would
         // raise no event.
         Window->EditControl()->setFocus();
         QApplication::setActiveWindow(Window);
         Combo->setFocus(Qt::OtherFocusReason);
       }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Log.clear();
    EXPECT_FALSE((Search->*Case.Get)());  // none by default
    (Search->*Case.Set)([&Log](QObject* Sender) { Log << QStringLiteral("first %1").arg(Sender->objectName()); });
    // A copy of the handler as the getter returns it. It has to stay callable after the property
    // has been overwritten, since it is put back below.
    const TOTANotifyEvent Saved = (Search->*Case.Get)();
    ASSERT_TRUE(Saved);
    Case.Fire();
    (Search->*Case.Set)([&Log](QObject*) { Log << QStringLiteral("replaced"); });
    Case.Fire();
    (Search->*Case.Set)(Saved);
    Case.Fire();
    // Three firings give three lines. If setting a handler added to the earlier ones instead of
    // replacing them, the second firing would log two lines.
    EXPECT_EQ(Log, QStringList({"first SearchTextBox", "replaced", "first SearchTextBox"}));
    // A handler that is still set counts as a leftover, even one that was saved and put back,
    // because the default is none. Setting null afterwards clears it for the next row and for the
    // final check.
    EXPECT_EQ(Host.Leftovers(), QStringList({QStringLiteral("handler %1 of SearchTextBox").arg(QLatin1String(Case.Name))}));
    (Search->*Case.Set)(nullptr);
  }
  Combo->hidePopup();
  // The drop-down count: read, changed, restored.
  EXPECT_EQ(Combo->maxVisibleItems(), 8);
  Combo->setMaxVisibleItems(32);
  EXPECT_EQ(Combo->maxVisibleItems(), 32);
  Combo->setMaxVisibleItems(8);
  // The box's list and its popup are the host's own.
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

TEST_F(EditWindowsAndDockingTest, SearchButtonFindsForwardSelectsAndCounts) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/U.pas"), "unit U;\nvar Alpha: Integer;\nbegin alpha := 1; ALPHA := 2 end.\n");
  THostEditWindow* Window = Host.Ui().EditWindow();
  auto* Button = Window->findChild<QToolButton*>(QStringLiteral("SearchDnButton"));
  ASSERT_NE(Button, nullptr);
  auto* Combo = Window->SearchBox();
  // An entry that is never searched for here. It shows that searches go in front of the existing
  // history and accounts for one of the three items counted at the end.
  Combo->addItem(QStringLiteral("older search"));
  const auto View = Buffer->TopView();
  View->SetCursorPos({1, 2});
  Combo->setEditText(QStringLiteral("alpha"));
  struct TCase {
    std::int32_t StartCol, StartLine, EndCol, EndLine;
  };
  // Each press finds the next occurrence after the cursor, without regard to case.
  for (const TCase& Case : {TCase{5, 2, 10, 2}, TCase{7, 3, 12, 3}, TCase{19, 3, 24, 3}}) {
    Button->click();
    const auto Block = View->Block();
    EXPECT_EQ(Block->StartingRow(), Case.StartLine);
    EXPECT_EQ(Block->StartingColumn(), Case.StartCol);
    EXPECT_EQ(Block->EndingRow(), Case.EndLine);
    EXPECT_EQ(Block->EndingColumn(), Case.EndCol);
    EXPECT_TRUE(Block->Visible());
    // The cursor is left at the end of the match. The next press starts from there, so it cannot
    // find the same occurrence again.
    EXPECT_EQ(View->CursorPos(), (TOTAEditPos{Case.EndCol, Case.EndLine}));
  }
  // Three hits without passing the end leave the message empty, so the text checked further down
  // must come from the wrap.
  EXPECT_TRUE(Window->SearchMessage()->text().isEmpty());
  // Past the last one the search goes on from the top and says so.
  Button->click();
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{10, 2}));
  EXPECT_EQ(View->Block()->StartingColumn(), 5);
  EXPECT_EQ(View->Block()->StartingRow(), 2);
  // Three presses in the loop and the one that wrapped make four searches. The wrap still counts
  // as a hit, so misses stay at 0.
  EXPECT_EQ(Host.Counter(QStringLiteral("searches")), 4);
  EXPECT_EQ(Host.Counter(QStringLiteral("search wraps")), 1);
  EXPECT_EQ(Host.Counter(QStringLiteral("search misses")), 0);
  EXPECT_EQ(Window->SearchMessage()->text(), QStringLiteral("Passed the end; continued from the top"));
  // A text found nowhere: cursor and block stay, and the window says so.
  Combo->setEditText(QStringLiteral("gamma"));
  EXPECT_FALSE(Window->SearchForward());
  EXPECT_EQ(View->CursorPos(), (TOTAEditPos{10, 2}));
  EXPECT_EQ(Host.Counter(QStringLiteral("search misses")), 1);
  EXPECT_EQ(Window->SearchMessage()->text(), QStringLiteral("Search string 'gamma' not found"));
  Combo->setEditText(QStringLiteral("alpha"));
  // The searched texts head the history, once each.
  EXPECT_EQ(Combo->itemText(0), QStringLiteral("gamma"));
  // "alpha" was searched four times and has one entry. Putting it back into the edit field without
  // searching does not move it ahead of "gamma".
  EXPECT_EQ(Combo->itemText(1), QStringLiteral("alpha"));
  EXPECT_EQ(Combo->count(), 3);
  // An empty text finds nothing.
  Combo->setEditText(QString());
  EXPECT_FALSE(Window->SearchForward());
}

TEST_F(EditWindowsAndDockingTest, GutterMovesTextAndCaretRight) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/U.pas"), "unit U;\n");
  auto* Control = Host.Ui().EditWindow()->EditControl();
  Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), true);
  Host.SetEnvironmentOption(QStringLiteral("GutterWidth"), 30);
  EXPECT_EQ(Control->GutterWidth(), 30);
  EXPECT_GE(Control->CaretPosition().x(), 30);
  // Kept for the difference below: the caret stands at 32 with a gutter of 30 and at 2 without
  // one.
  const int WithGutter = Control->CaretPosition().x();
  Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), false);
  EXPECT_EQ(Control->GutterWidth(), 0);
  EXPECT_EQ(Control->CaretPosition().x(), 2);  // the text starts at the left edge as before
  EXPECT_EQ(WithGutter - Control->CaretPosition().x(), 30);
  Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), true);
  Host.SetEnvironmentOption(QStringLiteral("GutterWidth"), 0);
  // A visible gutter of width 0 takes no room, so the caret stands exactly where it does with the
  // gutter hidden.
  EXPECT_EQ(Control->CaretPosition().x(), 2);
}

TEST_F(EditWindowsAndDockingTest, GutterOptionsGovernTheLineNumberGutter) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/U.pas"), "unit U;\n\ninterface\n\nend.\n");
  THostEditWindow* Window = Host.Ui().EditWindow();
  auto* Control = Window->EditControl();
  Window->show();
  // Both options are set afresh for each row, so a row does not depend on the one before it. The
  // second row keeps the width at 30 and expects 0, which shows that visibility wins over width.
  struct TCase {
    const char* Step;
    bool Visible;
    int Width;
    int Expected;  // the gutter's width, 0: no gutter
  };
  for (const TCase& Case : {TCase{"shown, 30 wide", true, 30, 30}, TCase{"hidden", false, 30, 0}, TCase{"shown, 48 wide", true, 48, 48},
                            TCase{"shown, no width", true, 0, 0}}) {
    SCOPED_TRACE(Case.Step);
    Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), Case.Visible);
    Host.SetEnvironmentOption(QStringLiteral("GutterWidth"), Case.Width);
    QCoreApplication::processEvents();  // the control lays out after a change, queued
    // Asks for the explicit hidden flag and not for visibility on screen, which would also depend
    // on the window around it.
    EXPECT_EQ(Control->Gutter()->isHidden(), Case.Expected == 0);
    // The width is compared only when a gutter is expected: a hidden widget is not laid out and
    // may keep its earlier size.
    if (Case.Expected > 0) {
      EXPECT_EQ(Control->Gutter()->width(), Case.Expected);
    }
    // The text starts right of the gutter; the caret is where the add-in computes it.
    EXPECT_EQ(Control->viewport()->geometry().left(), Case.Expected);
    // The caret position is measured from the control's left edge, gutter included, and the text
    // has an inset of 2. A gutter of 30 gives 32, one of 48 gives 50, none gives 2.
    EXPECT_EQ(Control->CaretPosition().x(), Case.Expected + 2);
  }
  Window->hide();
}

TEST_F(EditWindowsAndDockingTest, GutterWidensForTheLineNumbersOfALargeUnit) {
  std::string Text;
  // Each line ends with a line break, so an empty line follows the last one. That makes 150001 the
  // highest line number, the one measured below.
  for (int N = 1; N <= 150000; ++N) Text += "x;\n";
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Large.pas"), Text);
  THostEditWindow* Window = Host.Ui().EditWindow();
  auto* Control = Window->EditControl();
  Window->show();
  Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), true);
  // The configured width acts as a starting point here: the checks below want whatever the six
  // digits need, even if that is more than 30.
  Host.SetEnvironmentOption(QStringLiteral("GutterWidth"), 30);
  QCoreApplication::processEvents();
  // The last line's number fits in the painter's room (the width less 5) in the editor's font.
  const int Needed = QFontMetrics(Control->font()).horizontalAdvance(QStringLiteral("150001")) + 5;
  EXPECT_GE(Control->GutterWidth(), Needed);
  // The computed width, the gutter widget and the left edge of the text have to agree. If one of
  // them kept the configured 30, numbers or caret would be drawn in the wrong place.
  EXPECT_EQ(Control->Gutter()->width(), Control->GutterWidth());
  EXPECT_EQ(Control->viewport()->geometry().left(), Control->GutterWidth());
  // A hidden gutter stays hidden.
  Host.SetEnvironmentOption(QStringLiteral("VisibleGutter"), false);
  EXPECT_EQ(Control->GutterWidth(), 0);
  Window->hide();
}

TEST_F(EditWindowsAndDockingTest, TwoEditWindowsOnOneBufferKeepTheirOwnCaretAndScroll) {
  std::string Text;
  // 200 lines, far more than the window can show, so there is room to scroll. Each starts with two
  // blanks, so column 3 is the "L" of "Line".
  for (int N = 1; N <= 200; ++N) Text += "  Line " + std::to_string(N) + ";\n";
  const auto A = Host.OpenBuffer(QStringLiteral("/work/Long.pas"), Text);
  THostEditWindow* Main = Host.Ui().EditWindow();
  const auto MainView = A->TopView();
  THostEditWindow* Second = Host.Ui().OpenEditWindow(A);
  ASSERT_NE(Second, nullptr);
  const auto SecondView = A->TopView();
  ASSERT_NE(SecondView, MainView);
  // Both windows need a size and have to be shown, since clicks, scroll ranges and page steps
  // depend on laid-out viewports.
  for (THostEditWindow* Window : {Main, Second}) {
    Window->resize(520, 400);
    Window->show();
  }
  QCoreApplication::processEvents();
  auto* MainControl = Main->EditControl();
  auto* SecondControl = Second->EditControl();
  // Turns a text position into a point and clicks there on the viewport, which is where a scroll
  // area receives its mouse events. Keys are sent to the control itself.
  const auto Click = [](kyx::ota::host::THostEditControl* Control, const TOTAEditPos& Pos) {
    QTest::mouseClick(Control->viewport(), Qt::LeftButton, {}, Control->PointOf(Pos));
    QCoreApplication::processEvents();
  };

  // A click and typing in the second window move and edit at its own caret only.
  MainView->SetCursorPos({1, 3});
  Click(SecondControl, {3, 12});
  EXPECT_EQ(SecondView->CursorPos(), (TOTAEditPos{3, 12}));
  EXPECT_EQ(MainView->CursorPos(), (TOTAEditPos{1, 3}));
  QTest::keyClicks(SecondControl, QStringLiteral("ab"));
  EXPECT_EQ(QByteArray::fromStdString(Host.BufferBytes(A)).split('\n').value(11), QByteArray("  abLine 12;"));
  EXPECT_EQ(SecondView->CursorPos(), (TOTAEditPos{5, 12}));
  EXPECT_EQ(MainView->CursorPos(), (TOTAEditPos{1, 3}));

  // Scrolling the second window moves its top line only; each control's scroll bar follows its view.
  SecondControl->verticalScrollBar()->setValue(100);
  QCoreApplication::processEvents();
  EXPECT_EQ(SecondView->TopPos().Line, 101);
  EXPECT_EQ(MainView->TopPos().Line, 1);
  EXPECT_EQ(MainControl->verticalScrollBar()->value(), 0);

  // A click in the main window makes its view the top one and moves its caret; keys then go there.
  Click(MainControl, {1, 5});
  // Until this click the second window's view was the top one, so the click alone has to change
  // both the top view and the current window.
  EXPECT_EQ(Editors()->TopView(), MainView);
  EXPECT_EQ(Host.Ui().CurrentEditWindow(), Main);
  QTest::keyClick(MainControl, Qt::Key_Down);
  EXPECT_EQ(MainView->CursorPos(), (TOTAEditPos{1, 6}));
  EXPECT_EQ(SecondView->CursorPos(), (TOTAEditPos{5, 12}));
  EXPECT_EQ(SecondView->TopPos().Line, 101);
  // Page Down in the main window scrolls the main window, not the second.
  for (int Page = 0; Page < 3; ++Page) QTest::keyClick(MainControl, Qt::Key_PageDown);
  QCoreApplication::processEvents();
  // How many lines a page has depends on the font and the window's height, so the test asks just
  // that the view moved and then compares the scroll bar with the line it reached.
  EXPECT_GT(MainView->TopPos().Line, 1);
  EXPECT_EQ(MainControl->verticalScrollBar()->value(), MainView->TopPos().Line - 1);
  EXPECT_EQ(SecondView->TopPos().Line, 101);
  EXPECT_EQ(SecondControl->verticalScrollBar()->value(), 100);
  // Each window paints its own caret: the second one's on line 12 is scrolled away there.
  EXPECT_LT(SecondControl->CaretPosition().y(), 0);
  // The main window has scrolled down to its caret, so that caret is inside the view, while the
  // other window's caret lies above its first visible line.
  EXPECT_GE(MainControl->CaretPosition().y(), 0);
  for (THostEditWindow* Window : {Main, Second}) Window->hide();
}

TEST_F(EditWindowsAndDockingTest, CodePanelScreenshotShowsSearchBoxButtonGutterAndCaret) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"),
                                      "unit Unit1;\n\ninterface\n\nuses\n  SysUtils, Classes;\n\ntype\n  TWorker = class\n  public\n"
                                      "    procedure Run;\n  end;\n\nimplementation\n\nprocedure TWorker.Run;\nbegin\nend;\n\nend.\n");
  THostEditWindow* Window = Host.Ui().EditWindow();
  Window->SearchBox()->addItem(QStringLiteral("TWorker"));
  Window->SearchBox()->setEditText(QStringLiteral("Run"));
  Buffer->TopView()->SetCursorPos({1, 11});
  Window->SearchForward();
  Window->resize(560, 340);
  Host.Ui().FocusEditor();
  // The assertion covers the saving of the picture; its contents are not compared with anything.
  EXPECT_FALSE(SaveScreenshot(Window, QStringLiteral("THostEditWindow-codepanel")).isEmpty());
}

TEST_F(EditWindowsAndDockingTest, ToggleFormActionRunsOneReplaceableHandler) {
  const auto Unit = Host.OpenBuffer(QStringLiteral("/work/Main.pas"), "unit Main;\n");
  THostEditWindow* Window = Host.Ui().EditWindow();
  IKyxAction* Action = ToggleAction();
  ASSERT_NE(Action, nullptr);
  // Without a form there is nothing to switch to.
  Trigger(QStringLiteral("ViewToggleFormCommand"));
  EXPECT_EQ(Window->Page(), TEditorPage::Editor);
  Host.Ui().AttachForm(Unit, SimpleForm());
  // The rows build on each other: page, handler and number of executions carry over from one to
  // the next, so their order matters.
  struct TCase {
    const char* Step;
    bool Replace;
    bool Restore;
    TEditorPage Page;
    int Executions;
  };
  // The host's own handler can be read like any other, which is what makes it possible to put it
  // back later.
  const TOTANotifyEvent Saved = Action->OnExecute();
  ASSERT_TRUE(Saved);
  int Replaced = 0;
  // The count starts at 1 because the trigger without a form also ran the host's handler. The
  // first row makes it 2 and opens the designer; the replaced handler leaves both as they are; the
  // restored one makes it 3 and returns to the editor.
  for (const TCase& Case : {TCase{"host toggles to the designer", false, false, TEditorPage::FormDesigner, 2},
                            TCase{"a replaced handler runs instead", true, false, TEditorPage::FormDesigner, 2},
                            TCase{"the restored one runs again", false, true, TEditorPage::Editor, 3}}) {
    SCOPED_TRACE(Case.Step);
    if (Case.Replace) Action->SetOnExecute([&Replaced](QObject*) { ++Replaced; });
    if (Case.Restore) Action->SetOnExecute(Saved);
    // Checked just for the replacing row: a foreign handler is a leftover, whereas the host's own
    // handler put back is not, as the empty list after the loop shows.
    if (Case.Replace) {
      EXPECT_EQ(Host.Leftovers(), QStringList({"handler OnExecute of ViewToggleFormCommand"}));
    }
    Trigger(QStringLiteral("ViewToggleFormCommand"));
    EXPECT_EQ(Window->Page(), Case.Page);
    EXPECT_EQ(Host.Ui().ActionExecutions(QStringLiteral("ViewToggleFormCommand")), Case.Executions);
  }
  EXPECT_EQ(Replaced, 1);
  EXPECT_TRUE(Host.Leftovers().isEmpty());

  // An IDE that makes the action late: not there, then found by name.
  Host.Ui().RemoveHostAction(QStringLiteral("ViewToggleFormCommand"));
  // The Action pointer from the start of the test is not used after the removal; the action is
  // looked up by name each time.
  EXPECT_EQ(ToggleAction(), nullptr);
  Host.Ui().AddToggleFormAction();
  ASSERT_NE(ToggleAction(), nullptr);
  // Adding it again gives back the action the list finds under that name, so a repeated call is
  // harmless to those who look it up.
  EXPECT_EQ(Host.Ui().AddToggleFormAction(), NTA()->ActionList()->FindAction(QStringLiteral("ViewToggleFormCommand")));
}

TEST_F(EditWindowsAndDockingTest, CompileNotificationsDefaultToNothing) {
  const auto Files = std::make_shared<TFilesOnlyNotifier>();
  const std::int32_t Index = Services()->AddNotifier(Files);
  const auto Project = Host.OpenProject(QStringLiteral("/work/App.dproj"), "program App;\nend.\n");
  Host.Compile(Project, true);
  // The project's opening and its becoming the active one; nothing of the compile.
  EXPECT_EQ(Files->Files, 2);
  // Shows that the compile really ran, so the unchanged count above means that the default
  // notifications did nothing.
  EXPECT_EQ(Host.Counter(QStringLiteral("compiles")), 1);
  Services()->RemoveNotifier(Index);
  // A project that is not open is refused.
  Host.Compile(nullptr, true);
  ExpectFailure(QStringLiteral("not open"));
}

TEST_F(EditWindowsAndDockingTest, ProjectOptionsIntegersAndTargets) {
  const auto Project = Host.OpenProject(QStringLiteral("/work/App.dproj"), "program App;\nend.\n");
  const auto Config = Project->ActiveConfiguration();
  ASSERT_TRUE(Config);
  struct TCase {
    const char* Value;
    std::int32_t Integer;
  };
  // Reading an integer does not fail: an empty or non-numeric text gives 0, blanks around a number
  // are ignored and a sign is kept.
  for (const TCase& Case : {TCase{"8", 8}, TCase{"", 0}, TCase{"x", 0}, TCase{" 4 ", 4}, TCase{"-1", -1}}) {
    SCOPED_TRACE(Case.Value);
    Host.SetConfigurationValue(Project, QStringLiteral("Debug"), QStringLiteral("DCC_Alignment"), QLatin1String(Case.Value));
    EXPECT_EQ(Config->GetInteger(QStringLiteral("DCC_Alignment")), Case.Integer);
  }
  // A value of the parent configuration applies.
  Host.SetConfigurationValue(Project, QStringLiteral("Debug"), QStringLiteral("DCC_Alignment"), QString());
  // The null string set just before drops the Debug configuration's own value, so the lookup goes
  // on to Base and finds 2. Had the last table row's -1 still been there, it would have won.
  Host.SetConfigurationValue(Project, QStringLiteral("Base"), QStringLiteral("DCC_Alignment"), QStringLiteral("2"));
  EXPECT_EQ(Config->GetInteger(QStringLiteral("DCC_Alignment")), 2);
  EXPECT_EQ(Config->GetInteger(QStringLiteral("DCC_Unknown")), 0);

  // An older project without configurations: only the options answer.
  const auto Old = Host.OpenProject(QStringLiteral("/work/Old.dproj"), "library Old;\nend.\n", QStringLiteral("Library"),
                                    QStringLiteral("Win32"), false);
  // The last argument of the opening call, false, leaves the project without configurations, so
  // callers have to be ready for a null here and turn to the project options.
  EXPECT_FALSE(Old->ActiveConfiguration());
  const auto Options = Old->ProjectOptions();
  ASSERT_TRUE(Options);
  // An option that was not set gives an invalid variant, which callers can tell apart from a
  // stored 0.
  EXPECT_FALSE(Options->GetOptionValue(QStringLiteral("Align")).isValid());
  Host.SetProjectOption(Old, QStringLiteral("Align"), 8);
  Host.SetProjectOption(Old, QStringLiteral("SrcDir"), QStringLiteral("..\\lib;src"));
  // Option names disregard case: set as "Align", read as "align", and cleared below as "ALIGN".
  // Setting an invalid variant removes the option.
  EXPECT_EQ(Options->GetOptionValue(QStringLiteral("align")).toInt(), 8);
  EXPECT_EQ(Options->GetOptionValue(QStringLiteral("SrcDir")).toString(), QStringLiteral("..\\lib;src"));
  Host.SetProjectOption(Old, QStringLiteral("ALIGN"), QVariant());
  EXPECT_FALSE(Options->GetOptionValue(QStringLiteral("Align")).isValid());
  // The query also works from a pointer to the general module interface, and it has to give the
  // same options object as the project's own method.
  EXPECT_EQ(Supports<IOTAProjectOptions>(std::shared_ptr<IOTAModule>(Old)), Options);

  // The target beside the source: ".exe" for an application, ".dll" for a library.
  struct TTarget {
    std::shared_ptr<IOTAProject> Project;
    const char* Target;
  };
  // The target is the project's path with its extension replaced according to the project type, so
  // /work/Old.dproj, opened as a library, gives /work/Old.dll.
  for (const TTarget& Case : {TTarget{Project, "/work/App.exe"}, TTarget{Old, "/work/Old.dll"}}) {
    SCOPED_TRACE(Case.Target);
    EXPECT_EQ(Case.Project->ProjectOptions()->TargetName(), QLatin1String(Case.Target));
  }
  const auto Package = Host.OpenProject(QStringLiteral("/work/Pack.dproj"), "package Pack;\nend.\n", QStringLiteral("Package"));
  EXPECT_EQ(Package->ProjectOptions()->TargetName(), QStringLiteral("/work/Pack.bpl"));
  // A plain unit has no project options.
  const auto Unit = Host.OpenBuffer(QStringLiteral("/work/U.pas"), "unit U;\n");
  // The query on a plain unit's module gives null, so code that walks over modules can use it to
  // pick out the projects.
  EXPECT_FALSE(Supports<IOTAProjectOptions>(Supports<IOTAModuleServices>(Host.Services())->FindModule(QStringLiteral("/work/U.pas"))));
}

TEST_F(EditWindowsAndDockingTest, ProjectChangesDeliverModified) {
  const auto Project = Host.OpenProject(QStringLiteral("/work/App.dproj"), "program App;\nend.\n");
  QStringList Log;
  const std::int32_t Index = Project->AddNotifier(std::make_shared<TJournalModuleNotifier>(QStringLiteral("App"), Log));
  Host.SetConfigurationValue(Project, QStringLiteral("Base"), QStringLiteral("DCC_Define"), QStringLiteral("DEBUG"));
  Host.SetProjectOption(Project, QStringLiteral("Defines"), QStringLiteral("DEBUG"));
  Host.AddProjectModule(Project, QStringLiteral("/work/U.pas"));
  // The configuration is added first so that the next call has one to activate. Both steps count
  // as changes of the project.
  Host.AddConfiguration(Project, QStringLiteral("Release"), QStringLiteral("Base"));
  Host.SetActiveConfiguration(Project, QStringLiteral("Release"));
  // Five different kinds of change, one notification for each: a configuration value, a project
  // option, a module, a new configuration and the choice of the active one.
  EXPECT_EQ(Log.size(), 5);
  EXPECT_EQ(Log.front(), QStringLiteral("module App Modified"));
  Project->RemoveNotifier(Index);
}

TEST_F(EditWindowsAndDockingTest, DockFormDestroyRunsOnceBeforeTheFrameGoes) {
  QStringList Log;
  const auto Form = std::make_shared<TLogDockable>(QStringLiteral("KyxLiveDoc"), Log);
  NTA()->RegisterDockableForm(Form);
  auto* Dock = qobject_cast<IKyxDockForm*>(NTA()->CreateDockableForm(Form));
  ASSERT_NE(Dock, nullptr);
  EXPECT_FALSE(Dock->OnDestroy());
  // A weak pointer of the test's own. The handler captures a copy of it, so it can tell whether
  // the frame still exists without going through the dockable form.
  const QPointer<QWidget> Frame = Form->Frame;
  Dock->SetOnDestroy([&Log, Frame](QObject* Sender) {
    Log << QStringLiteral("OnDestroy %1 frame %2").arg(Sender->objectName(), Frame ? "there" : "gone");
  });
  // The registered form and the handler set on it are listed separately, since an add-in has to
  // undo both.
  EXPECT_EQ(Host.Leftovers(), QStringList({"dockable form KyxLiveDoc", "handler OnDestroy of KyxLiveDoc"}));
  // Replaced and restored.
  const TOTANotifyEvent Saved = Dock->OnDestroy();
  Dock->SetOnDestroy([&Log](QObject*) { Log << QStringLiteral("replaced"); });
  Dock->SetOnDestroy(Saved);
  // Drops the "FrameCreated frame" line from the creation, so the comparison below sees the
  // destruction alone.
  Log.clear();
  Host.Ui().DestroyDockForm(QStringLiteral("KyxLiveDoc"));
  // One OnDestroy line shows that the handler ran once and after being restored; "there" shows
  // that it ran while the frame still existed. An add-in can therefore still reach its frame from
  // the handler.
  EXPECT_EQ(Log, QStringList({"OnDestroy KyxLiveDoc frame there", "frame destroyed"}));
  EXPECT_FALSE(Frame);
  NTA()->UnregisterDockableForm(Form);
}

TEST_F(EditWindowsAndDockingTest, DesktopShowsWhatWasShownAndHidesTheRest) {
  const TempDir Dir;
  QStringList Log;
  const auto Shown = std::make_shared<TLogDockable>(QStringLiteral("Shown"), Log);
  const auto Hidden = std::make_shared<TLogDockable>(QStringLiteral("Hidden"), Log);
  // Registered but not given a window: it stands for a tool window the user has not opened.
  const auto Never = std::make_shared<TLogDockable>(QStringLiteral("Never"), Log);
  for (const auto& Form : {Shown, Hidden, Never}) NTA()->RegisterDockableForm(Form);
  qobject_cast<IKyxDockForm*>(NTA()->CreateDockableForm(Shown))->ShowForm();
  auto* HiddenDock = qobject_cast<IKyxDockForm*>(NTA()->CreateDockableForm(Hidden));
  HiddenDock->ShowForm();
  Host.Ui().DockForm(QStringLiteral("Hidden"))->hide();
  // Set before saving, so 42 goes into the desktop file. It is reset to 0 after the form is
  // destroyed, and the 42 seen after the load can then only have come from the file.
  Shown->Split = 42;
  const QString File = Dir.File(QStringLiteral("Default.dst"));
  ASSERT_TRUE(Host.Ui().SaveDesktop(File));
  // The user shows Hidden and closes Shown for good before the desktop is loaded again.
  Host.Ui().DockForm(QStringLiteral("Hidden"))->show();
  Host.Ui().DestroyDockForm(QStringLiteral("Shown"));
  Shown->Split = 0;
  Log.clear();
  ASSERT_TRUE(Host.Ui().LoadDesktop(File));
  ASSERT_NE(Host.Ui().DockForm(QStringLiteral("Shown")), nullptr);
  EXPECT_TRUE(Host.Ui().DockForm(QStringLiteral("Shown"))->isVisible());
  EXPECT_FALSE(Host.Ui().DockForm(QStringLiteral("Hidden"))->isVisible());
  // Loading a desktop creates no window for a form that had none when it was saved.
  EXPECT_EQ(Host.Ui().DockForm(QStringLiteral("Never")), nullptr);
  EXPECT_EQ(Shown->Split, 42);
  // The first two lines are Shown: a new frame, then its saved 42. The third is Hidden, which kept
  // its frame. The last is Never, which is handed its state although it has no frame, so
  // LoadWindowState must cope with a missing one.
  EXPECT_EQ(Log, QStringList({"FrameCreated frame", "LoadWindowState 42 frame there", "LoadWindowState 0 frame there",
                              "LoadWindowState 0 frame gone"}));
  // A desktop that does not exist is reported.
  EXPECT_FALSE(Host.Ui().LoadDesktop(Dir.File(QStringLiteral("missing.dst"))));
  ExpectFailure(QStringLiteral("does not exist"));
  for (const auto& Form : {Shown, Hidden, Never}) NTA()->UnregisterDockableForm(Form);
  // Unregistering also takes care of the windows that the desktop brought back, so the host has
  // nothing left to report.
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

TEST_F(EditWindowsAndDockingTest, DesktopCountsTabsBehindTheFrontOneAsShown) {
  const TempDir Dir;
  QStringList Log;
  const auto Front = std::make_shared<TLogDockable>(QStringLiteral("Front"), Log);
  const auto Behind = std::make_shared<TLogDockable>(QStringLiteral("Behind"), Log);
  auto* Tabs = Host.Ui().NewTabDockHost(QStringLiteral("Tabs"));
  for (const auto& Form : {Front, Behind}) {
    NTA()->RegisterDockableForm(Form);
    Tabs->Dock(qobject_cast<host::THostDockForm*>(NTA()->CreateDockableForm(Form)));
  }
  Tabs->show();
  // Brings Front forward, which leaves Behind covered. Behind then answers false to isVisible
  // although the user has it open, so saving cannot depend on that answer alone.
  Tabs->ShowDockClient(Host.Ui().DockForm(QStringLiteral("Front")));
  EXPECT_FALSE(Host.Ui().DockForm(QStringLiteral("Behind"))->isVisible());
  const QString File = Dir.File(QStringLiteral("Tabs.dst"));
  ASSERT_TRUE(Host.Ui().SaveDesktop(File));
  // Both forms are destroyed before loading, so that their being visible afterwards is the work of
  // the desktop and not a remainder of the earlier state.
  for (const char* Name : {"Front", "Behind"}) Host.Ui().DestroyDockForm(QLatin1String(Name));
  ASSERT_TRUE(Host.Ui().LoadDesktop(File));
  for (const char* Name : {"Front", "Behind"}) {
    SCOPED_TRACE(Name);
    ASSERT_NE(Host.Ui().DockForm(QLatin1String(Name)), nullptr);
    EXPECT_TRUE(Host.Ui().DockForm(QLatin1String(Name))->isVisible());
  }
  for (const auto& Form : {Front, Behind}) NTA()->UnregisterDockableForm(Form);
}

// A docked form paints its own background: with a theme's palette it does not show its dock
// host's colours around its frame (where its tool bar sits).
TEST_F(EditWindowsAndDockingTest, ADockedFormPaintsItsOwnBackground) {
  QStringList Log;
  const auto Form = std::make_shared<TLogDockable>(QStringLiteral("Themed"), Log);
  NTA()->RegisterDockableForm(Form);
  auto* Tabs = Host.Ui().NewTabDockHost(QStringLiteral("Tabs"));
  auto* Dock = qobject_cast<host::THostDockForm*>(NTA()->CreateDockableForm(Form));
  ASSERT_NE(Dock, nullptr);
  Tabs->Dock(Dock);
  QPalette Dark = Dock->palette();
  // This colour has a lightness of 46, the mean of its largest and smallest parts: (52 + 40) / 2.
  // The limit of 80 below leaves some room while still failing on a light background.
  Dark.setColor(QPalette::Window, QColor(40, 44, 52));
  Dock->setPalette(Dark);
  Dock->ToolBar()->show();
  Tabs->resize(300, 200);
  Tabs->show();
  // Grabbing the picture waits until the window is on screen, so the palette and the layout of the
  // docked form have taken effect.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Tabs));
  // The dock host's window drawn as the screen shows it: the form's corner, by its tool bar.
  const QImage Picture = Tabs->grab().toImage();
  // A point 3 pixels in from the form's right edge and 2 down from its top, translated into the
  // dock host's coordinates because the picture is of the dock host.
  const QPoint Corner = Dock->mapTo(Tabs, QPoint(Dock->width() - 3, 2));
  const QColor Colour = Picture.pixelColor(Corner);
  EXPECT_LT(Colour.lightness(), 80) << Colour.name().toStdString();
  Host.Ui().DestroyDockForm(QStringLiteral("Themed"));
  NTA()->UnregisterDockableForm(Form);
}

TEST_F(EditWindowsAndDockingTest, TwoWindowsScreenshot) {
  const auto A = Host.OpenBuffer(QStringLiteral("/work/First.pas"), "unit First;\n\ninterface\n\nimplementation\n\nend.\n");
  const auto B = Host.OpenBuffer(QStringLiteral("/work/Second.pas"), "unit Second;\n\ninterface\n\nuses First;\n\nend.\n");
  THostEditWindow* Second = Host.Ui().OpenEditWindow(A);
  QWidget Both;
  auto* Layout = new QHBoxLayout(&Both);
  THostEditWindow* Main = Host.Ui().EditWindow();
  // Opening the second window on A left the main window showing A as well, so B has to be brought
  // back for the picture to show two different units.
  Host.SwitchTo(B);
  Main->setParent(&Both);
  Second->setParent(&Both);
  Layout->addWidget(Main);
  Layout->addWidget(Second);
  Both.resize(900, 260);
  Both.show();
  EXPECT_EQ(ShownIn(Main), B);
  EXPECT_EQ(ShownIn(Second), A);
  EXPECT_FALSE(SaveScreenshot(&Both, QStringLiteral("THostEditWindow-two-windows")).isEmpty());
  // The two windows are taken out before Both goes out of scope. As a local parent it would
  // otherwise delete its children, and these windows belong to the host.
  Second->setParent(nullptr);
  Main->setParent(nullptr);
}

}  // namespace
}  // namespace kyx::test
