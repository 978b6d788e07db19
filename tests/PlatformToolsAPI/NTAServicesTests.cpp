// The stand-in IDE's user interface services: main menu, action list, image list, dock forms
// and the desktop file.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostDockForms.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "Platform/ToolsAPI/NTAServices.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using kyx::ota::host::THostDockForm;
using kyx::ota::host::THostMainWindow;
using kyx::ota::host::THostTabDockHost;

// Fixture for the user interface services. The tests act through INTAServices as an add-in does,
// then check the result through the host's own windows, counters and list of leftovers.
class NTAServicesTest : public THostTest {
 protected:
  // Asks the host anew on each call, so a test sees at once when the service has been switched
  // off.
  std::shared_ptr<INTAServices> Services() { return Supports<INTAServices>(Host.Services()); }
  // The object names of the items of a menu bar or menu, in order.
  static QStringList ItemNames(const QWidget* Container) {
    QStringList Names;
    // An item without an object name gives an empty string instead of being skipped, so positions
    // in the result match positions in the menu.
    for (const QAction* Item : Container->actions()) Names << Item->objectName();
    return Names;
  }
};

// Checks the full menu by its exact names first, then rebuilds it without some menus, as a test of
// an add-in may need when the anchor it looks for is absent.
TEST_F(NTAServicesTest, MainMenuHasTheNamedMenusAndDriversDropThem) {
  const auto NTA = Services();
  ASSERT_TRUE(NTA);
  QMenuBar* Bar = NTA->MainMenu();
  ASSERT_NE(Bar, nullptr);
  EXPECT_EQ(ItemNames(Bar), QStringList({"FileMenu", "EditMenu", "SearchMenu", "ViewsMenu", "ProjectMenu", "RunMenu", "ToolsMenu", "HelpMenu"}));
  // Written in lower case on purpose: a menu is found whatever the case of its name.
  QMenu* Views = Host.Ui().MainWindow()->TopMenu(QStringLiteral("viewsmenu"));
  ASSERT_NE(Views, nullptr);
  EXPECT_TRUE(ItemNames(Views).contains(QStringLiteral("ViewDesktopsMenu")));

  struct TCase {
    bool Views;
    bool Tools;
  };
  // The combination with both menus present is missing here because the checks above have covered
  // it.
  for (const TCase Case : {TCase{false, true}, TCase{true, false}, TCase{false, false}}) {
    Host.Ui().BuildMainMenu(Case.Views, Case.Tools);
    // The menu is asked for again after each rebuild, so the test does not rely on the earlier Bar
    // pointer.
    const QStringList Names = ItemNames(NTA->MainMenu());
    EXPECT_EQ(Names.contains(QStringLiteral("ViewsMenu")), Case.Views);
    EXPECT_EQ(Names.contains(QStringLiteral("ToolsMenu")), Case.Tools);
    EXPECT_TRUE(Names.contains(QStringLiteral("HelpMenu")));
  }
  // The host's own menus do not count as leftovers, even after several rebuilds.
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();

  NTA->RethinkHotkeys();
  NTA->RethinkHotkeys();
  // Two calls in a row count twice; they are not merged into one.
  EXPECT_EQ(Host.Counter(QStringLiteral("accelerator recomputes")), 2);
}

// Covers the three outcomes of AddActionMenu: action only, action with a menu item beside a named
// anchor, and failure. It ends by taking everything back, so the host must be as it was at the
// start.
TEST_F(NTAServicesTest, AddActionMenuInsertsByNameOrRegistersTheActionOnly) {
  const auto NTA = Services();
  const auto List = NTA->ActionList();
  ASSERT_TRUE(List);
  // The host brings actions of its own, so the later counts are measured against this one.
  const std::int32_t HostActions = List->ActionCount();

  // No name, no menu item: the action only.
  auto OnlyAction = std::make_unique<QAction>(QStringLiteral("Only"));
  OnlyAction->setObjectName(QStringLiteral("KyxOnlyAction"));
  // The category travels as a dynamic property of the action; ActionCategory reads it back below.
  OnlyAction->setProperty("Category", QStringLiteral("Kyx"));
  EXPECT_TRUE(NTA->AddActionMenu(QString(), OnlyAction.get(), nullptr));
  EXPECT_EQ(List->ActionCount(), HostActions + 1);
  // Looked up in lower case: the search ignores the case of the object name.
  EXPECT_EQ(List->FindAction(QStringLiteral("kyxonlyaction")), OnlyAction.get());
  EXPECT_EQ(List->ActionCategory(OnlyAction.get()), QStringLiteral("Kyx"));
  EXPECT_TRUE(List->IsCustomAction(OnlyAction.get()));
  const QStringList MenuBefore = ItemNames(NTA->MainMenu());

  // Before "ViewDesktopsMenu" and after "ToolsOptionsItem".
  auto Explorer = std::make_unique<QAction>(QStringLiteral("Kyx Explorer"));
  Explorer->setObjectName(QStringLiteral("KyxShowExplorerItem"));
  // The same QAction serves as the action and as the menu item. The last argument picks the side
  // of the anchor: false puts the item before it, true after it.
  EXPECT_TRUE(NTA->AddActionMenu(QStringLiteral("ViewDesktopsMenu"), Explorer.get(), Explorer.get(), false));
  auto Tool = std::make_unique<QAction>(QStringLiteral("Kyx Tool"));
  Tool->setObjectName(QStringLiteral("KyxToolItem"));
  EXPECT_TRUE(NTA->AddActionMenu(QStringLiteral("ToolsOptionsItem"), Tool.get(), Tool.get(), true));
  QMenu* Views = Host.Ui().MainWindow()->TopMenu(QStringLiteral("ViewsMenu"));
  const QStringList ViewItems = ItemNames(Views);
  // The item must be the direct neighbour of the anchor, not just somewhere above it: at position
  // 4, for example, it needs the anchor at 5.
  EXPECT_EQ(ViewItems.indexOf(QStringLiteral("KyxShowExplorerItem")) + 1, ViewItems.indexOf(QStringLiteral("ViewDesktopsMenu")));
  EXPECT_EQ(ItemNames(Host.Ui().MainWindow()->TopMenu(QStringLiteral("ToolsMenu"))).last(), QStringLiteral("KyxToolItem"));
  // Both items went into submenus, so the top level is unchanged.
  EXPECT_EQ(ItemNames(NTA->MainMenu()), MenuBefore);
  // The two items inserted; registering the first action without a menu item did not count as a
  // menu change.
  EXPECT_EQ(Host.Counter(QStringLiteral("menu changes")), 2);

  const QStringList Left = Host.Leftovers();
  EXPECT_TRUE(Left.contains(QStringLiteral("menu item KyxShowExplorerItem")));
  EXPECT_TRUE(Left.contains(QStringLiteral("menu item KyxToolItem")));
  EXPECT_TRUE(Left.contains(QStringLiteral("action KyxOnlyAction in the action list")));

  // The window with its "View" menu dropped down, as a user opening it sees it.
  THostMainWindow* Window = Host.Ui().MainWindow();
  Window->show();
  QPixmap Picture = Window->grab();
  // The popup has not been shown and so has no laid-out size yet; it needs one before it is
  // grabbed.
  Views->adjustSize();
  {
    // The block ends the painter before the picture is saved.
    QPainter Painter(&Picture);
    // A popup is a window of its own and missing from the grab of the main window, so it is
    // painted in by hand: its left edge under the title, its top at the lower edge of the menu
    // bar.
    const QRect Item = Window->menuBar()->actionGeometry(Views->menuAction());
    Painter.drawPixmap(Item.left(), Window->menuBar()->height(), Views->grab());
  }
  SaveScreenshot(Picture, QStringLiteral("THostMainWindow-menus"));

  // Errors: no action; an unknown anchor (the action is still added).
  EXPECT_FALSE(NTA->AddActionMenu(QStringLiteral("ToolsMenu"), nullptr, nullptr));
  ExpectFailure(QStringLiteral("without an action"));
  auto Lost = std::make_unique<QAction>(QStringLiteral("Lost"));
  EXPECT_FALSE(NTA->AddActionMenu(QStringLiteral("NoSuchItem"), Lost.get(), Lost.get()));
  ExpectFailure(QStringLiteral("NoSuchItem"));
  // Without its anchor the action was put into no menu or other widget.
  EXPECT_TRUE(Lost->associatedObjects().isEmpty());

  // The add-in takes back what it put in: freed actions drop out, removed ones too.
  List->RemoveAction(OnlyAction.get());
  // Deleting a QAction takes it out of the widgets that show it, so no separate removal from the
  // menu is needed.
  Explorer.reset();
  Tool.reset();
  Lost.reset();
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
  // OnlyAction still exists here, so the count shows that RemoveAction took it out; the other
  // three went when they were freed.
  EXPECT_EQ(List->ActionCount(), HostActions);
}

// Reads actions the way an add-in looks up the commands of the IDE: by name, with category, custom
// flag and enabled state.
TEST_F(NTAServicesTest, HostActionsShowNameCategoryFlagsAndExecutions) {
  // The two flags are custom and enabled, in that order, as the table below reads them back.
  Host.Ui().AddHostAction(QStringLiteral("ViewGotoLineCommand"), QStringLiteral("Search"), false, true);
  Host.Ui().AddHostAction(QStringLiteral("ProjectBuildCommand"), QStringLiteral("Project"), true, false);
  const auto List = Services()->ActionList();
  struct TCase {
    const char* Name;
    const char* Category;
    bool Custom;
    bool Enabled;
  };
  // The first four actions come with the host, the last two were added above. Those two have
  // opposite flags, so mixing up custom and enabled would fail the test.
  for (const TCase& Case : {TCase{"SearchFindCommand", "Search", true, true}, TCase{"SearchFileFindCommand", "Search", true, true},
                            TCase{"actnKvFindRefs", "Search", true, true}, TCase{"actnKvFindLocalRefs", "Search", true, true},
                            TCase{"ViewGotoLineCommand", "Search", false, true}, TCase{"ProjectBuildCommand", "Project", true, false}}) {
    SCOPED_TRACE(Case.Name);
    QAction* Action = List->FindAction(QLatin1String(Case.Name));
    ASSERT_NE(Action, nullptr);
    EXPECT_EQ(List->ActionCategory(Action), QLatin1String(Case.Category));
    EXPECT_EQ(List->IsCustomAction(Action), Case.Custom);
    EXPECT_EQ(Action->isEnabled(), Case.Enabled);
  }
  EXPECT_EQ(List->FindAction(QStringLiteral("NoSuchCommand")), nullptr);
  // Valid indexes end at the count minus one, so this asks for the first one past the end: it
  // gives null and a recorded failure.
  EXPECT_EQ(List->Actions(List->ActionCount()), nullptr);
  ExpectFailure(QStringLiteral("out of range"));

  List->FindAction(QStringLiteral("SearchFindCommand"))->trigger();
  List->FindAction(QStringLiteral("SearchFindCommand"))->trigger();
  List->FindAction(QStringLiteral("ProjectBuildCommand"))->trigger();  // disabled: not run
  EXPECT_EQ(Host.Ui().ActionExecutions(QStringLiteral("SearchFindCommand")), 2);
  EXPECT_EQ(Host.Ui().ActionExecutions(QStringLiteral("ProjectBuildCommand")), 0);

  EXPECT_EQ(List->State(), asNormal);
  Host.Ui().SetActionListState(asSuspended);
  // The list was fetched before the change and still reports the new state.
  EXPECT_EQ(List->State(), asSuspended);
}

// Adds three plain images, changes the originals afterwards, and then reads the pixels back out of
// the list.
TEST_F(NTAServicesTest, AddImagesAnswersTheFirstNewIndexAndKeepsCopies) {
  const auto NTA = Services();
  const auto Images = NTA->ImageList();
  const std::int32_t Before = Images->ImageCount();
  // The list must not start empty: otherwise the first new index would be 0, and an answer of 0
  // would prove nothing.
  ASSERT_GT(Before, 0);
  const QList<QColor> Colours = {Qt::red, Qt::green, Qt::blue};
  {
    // Declared in an inner block, so the caller's images are also gone by the time the list is
    // read.
    QList<QImage> Source;
    for (const QColor& Colour : Colours) {
      QImage Image(16, 16, QImage::Format_RGB32);
      Image.fill(Colour);
      Source << Image;
    }
    // Three images take the indexes Before, Before + 1 and Before + 2; the answer is the first of
    // them.
    EXPECT_EQ(NTA->AddImages(Source, QStringLiteral("KyxQuillion.Images")), Before);
    // The caller paints over its images after handing them over: the copies stay.
    for (QImage& Image : Source) Image.fill(Qt::black);
  }
  ASSERT_EQ(Images->ImageCount(), Before + 3);
  for (int I = 0; I < 3; ++I) {
    QPixmap Canvas(16, 16);
    // White is none of the three colours, so an image that draws nothing shows up as a wrong
    // pixel.
    Canvas.fill(Qt::white);
    QPainter Painter(&Canvas);
    Painter.drawImage(0, 0, Images->Image(Before + I));
    // The painter has to finish before the canvas is converted and read.
    Painter.end();
    EXPECT_EQ(Canvas.toImage().pixelColor(8, 8), Colours[I]) << I;
    // All images of one call share the name it was given.
    EXPECT_EQ(Host.Ui().ImageName(Before + I), QStringLiteral("KyxQuillion.Images"));
  }
  // An empty list adds nothing and has no first index, hence -1 and an unchanged count.
  EXPECT_EQ(NTA->AddImages({}, QStringLiteral("none")), -1);
  EXPECT_EQ(Images->ImageCount(), Before + 3);
  // One past the last image gives a null image.
  EXPECT_TRUE(Images->Image(Before + 3).isNull());
}

// A dockable form of the add-in: logs the host's calls, keeps a desktop state.
class TTestDockable final : public INTACustomDockableForm {
 public:
  // Log is held by reference and may be shared by several forms; it has to outlive them.
  TTestDockable(QString Identifier, QStringList& Log) : FIdentifier(std::move(Identifier)), FLog(Log) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, INTACustomDockableForm::IID) ? static_cast<INTACustomDockableForm*>(this) : nullptr;
  }
  QString GetCaption() override { return FIdentifier + QStringLiteral(" window"); }
  QString GetIdentifier() override { return FIdentifier; }
  // Hands out a factory, not a frame. Asking for it and running it are logged separately, so a
  // test sees when the host does which. With NoFrameClass set the factory is empty.
  TOTAFrameClass GetFrameClass() override {
    FLog << QStringLiteral("GetFrameClass");
    if (NoFrameClass) return {};
    return [this](QWidget* Parent) -> QWidget* {
      FLog << QStringLiteral("make frame");
      // The parent owns the frame, so it goes when the host destroys the dock form.
      auto* Frame = new QWidget(Parent);
      auto* Layout = new QVBoxLayout(Frame);
      Layout->addWidget(new QLabel(FIdentifier + QStringLiteral(" frame"), Frame));
      return Frame;
    };
  }
  // Gets null when the host could not make a frame. With a frame it walks up to the dock form at
  // once, which succeeds only if the frame already has its place in the window.
  void FrameCreated(QWidget* AFrame) override {
    Frame = AFrame;
    FLog << QStringLiteral("FrameCreated %1").arg(AFrame ? "frame" : "nil");
    if (AFrame) {
      ParentForm = FindIDEParent(AFrame, QStringLiteral("TDockableForm"));
    }
  }
  // Logs the request and answers that the form has no list; the other three list getters do the
  // same.
  QObject* GetMenuActionList() override { return Count("GetMenuActionList"); }
  QObject* GetMenuImageList() override { return Count("GetMenuImageList"); }
  void CustomizePopupMenu(QMenu* Menu) override {
    FLog << QStringLiteral("CustomizePopupMenu %1").arg(Menu ? "menu" : "nil");
  }
  QObject* GetToolBarActionList() override { return Count("GetToolBarActionList"); }
  QObject* GetToolBarImageList() override { return Count("GetToolBarImageList"); }
  void CustomizeToolBar(QToolBar* ToolBar) override {
    FLog << QStringLiteral("CustomizeToolBar %1").arg(ToolBar ? "bar" : "nil");
    // Something to see on the tool bar in the screenshot.
    if (ToolBar) ToolBar->addAction(QStringLiteral("Refresh"));
  }
  // Writes the three values under the section chosen by the host. LoadWindowState must use the
  // same key names, or its defaults would hide the mismatch.
  void SaveWindowState(IKyxDesktopFile& Desktop, const QString& Section, bool) override {
    Desktop.WriteInteger(Section, QStringLiteral("Layout"), Layout);
    Desktop.WriteInteger(Section, QStringLiteral("Split"), Split);
    Desktop.WriteBool(Section, QStringLiteral("ContentsClosed"), ContentsClosed);
  }
  void LoadWindowState(IKyxDesktopFile& Desktop, const QString& Section) override {
    // The defaults here and below equal the initial values of the members, so an absent section
    // loads as a new form.
    Layout = Desktop.ReadInteger(Section, QStringLiteral("Layout"), 0);
    Split = Desktop.ReadInteger(Section, QStringLiteral("Split"), 100);
    ContentsClosed = Desktop.ReadBool(Section, QStringLiteral("ContentsClosed"), false);
  }
  // A bit mask: bit N set means that edit action N is on offer.
  std::int32_t GetEditState() override { return EditState; }
  bool EditAction(std::int32_t Action) override {
    FLog << QStringLiteral("EditAction %1").arg(Action);
    return true;
  }

  // Becomes null by itself when the host deletes the frame, so a test can ask whether the frame is
  // still there.
  QPointer<QWidget> Frame;
  QPointer<QObject> ParentForm;
  bool NoFrameClass = false;
  std::int32_t EditState = 0;
  std::int32_t Layout = 0;
  std::int32_t Split = 100;
  bool ContentsClosed = false;

 private:
  QObject* Count(const char* What) {
    FLog << QLatin1String(What);
    return nullptr;
  }
  QString FIdentifier;
  QStringList& FLog;
};

// Registers the explorer's and the source indexer's dockable forms.
std::pair<std::shared_ptr<TTestDockable>, std::shared_ptr<TTestDockable>> RegisterTwoForms(INTAServices& NTA, QStringList& Log) {
  auto Explorer = std::make_shared<TTestDockable>(QStringLiteral("KyxExplorer"), Log);
  auto Indexer = std::make_shared<TTestDockable>(QStringLiteral("KyxSourceIndexer"), Log);
  // Registers only. A test that needs the dock forms creates them itself, and each test
  // unregisters both at its end.
  NTA.RegisterDockableForm(Explorer);
  NTA.RegisterDockableForm(Indexer);
  return {Explorer, Indexer};
}

// Follows one form from registration through creation, a second request, destruction and a new
// creation to unregistering, and checks at each stage who still holds what.
TEST_F(NTAServicesTest, CreateDockableFormMakesTheFrameAndReportsIt) {
  const auto NTA = Services();
  QStringList Log;
  const auto Form = std::make_shared<TTestDockable>(QStringLiteral("KyxExplorer"), Log);
  NTA->RegisterDockableForm(Form);
  QWidget* Dock = NTA->CreateDockableForm(Form);
  ASSERT_NE(Dock, nullptr);
  // The exact order counts: the frame is made and reported before the host asks for the menu and
  // tool bar parts.
  EXPECT_EQ(Log, QStringList({"GetFrameClass", "make frame", "FrameCreated frame", "GetMenuActionList", "GetMenuImageList",
                              "CustomizePopupMenu menu", "GetToolBarActionList", "GetToolBarImageList", "CustomizeToolBar bar"}));
  ASSERT_TRUE(Form->Frame);
  // ParentForm was looked up inside FrameCreated, so the frame was already in its dock form at
  // that point.
  EXPECT_EQ(Form->ParentForm.data(), Dock);
  // The names run from the derived class to its base, which lets a walk that looks for
  // "TDockableForm" stop at this form.
  EXPECT_EQ(IDEClassNames(Dock), QStringList({"TOTADockForm", "TDockableForm"}));
  EXPECT_EQ(Dock->property(IDETypeNameProperty).toString(), QStringLiteral("OTADockableForm.TOTADockForm"));
  EXPECT_EQ(Dock->windowTitle(), QStringLiteral("KyxExplorer window"));
  EXPECT_NE(qobject_cast<IKyxDockForm*>(Dock), nullptr);

  // Edit actions run only when the form's edit state offers them.
  Log.clear();
  // The mask is 4: bit 1 is clear and bit 2 is set, so action 1 is refused and action 2 runs.
  Form->EditState = 1 << 2;
  EXPECT_FALSE(Host.Ui().DockFormEditAction(QStringLiteral("KyxExplorer"), 1));
  EXPECT_TRUE(Host.Ui().DockFormEditAction(QStringLiteral("KyxExplorer"), 2));
  EXPECT_FALSE(Host.Ui().DockFormEditAction(QStringLiteral("NoSuchForm"), 2));
  // The refused action and the unknown form did not reach EditAction.
  EXPECT_EQ(Log, QStringList({"EditAction 2"}));

  // A second request shows the same form.
  Log.clear();
  EXPECT_EQ(NTA->CreateDockableForm(Form), Dock);
  // An empty log shows that no second frame was made.
  EXPECT_TRUE(Log.isEmpty());
  EXPECT_TRUE(Dock->isVisible());

  // Destroying the dock form destroys the frame; the next request makes a new one.
  const QPointer<QWidget> Frame = Form->Frame;
  Host.Ui().DestroyDockForm(QStringLiteral("KyxExplorer"));
  EXPECT_FALSE(Frame);
  // Destroying the dock form did not undo the registration, so the form can be created again right
  // away.
  QWidget* Again = NTA->CreateDockableForm(Form);
  ASSERT_NE(Again, nullptr);
  EXPECT_TRUE(Form->Frame);

  // Unregistering destroys the dock form, frame included, and releases the form.
  EXPECT_EQ(Host.Leftovers(), QStringList({"dockable form KyxExplorer"}));
  // A guarded pointer, because the plain one would dangle once unregistering has destroyed the
  // form.
  const QPointer<QWidget> Watched = Again;
  NTA->UnregisterDockableForm(Form);
  EXPECT_FALSE(Watched);
  EXPECT_FALSE(Form->Frame);
  // The host holds no reference any more; the local variable is the last owner.
  EXPECT_EQ(Form.use_count(), 1);
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

// Goes through the wrong uses one by one and expects a recorded failure for each, while the host
// stays usable.
TEST_F(NTAServicesTest, DockableFormMisuseIsRecorded) {
  const auto NTA = Services();
  QStringList Log;
  const auto Form = std::make_shared<TTestDockable>(QStringLiteral("KyxNoFrame"), Log);
  Form->NoFrameClass = true;
  // The form is not registered yet, and it still gets its dock form, though without a frame
  // inside.
  QWidget* Dock = NTA->CreateDockableForm(Form);
  ASSERT_NE(Dock, nullptr);
  ExpectFailure(QStringLiteral("gave no frame class"));
  EXPECT_TRUE(Log.contains(QStringLiteral("FrameCreated nil")));
  EXPECT_FALSE(Form->Frame);

  // Creating the dock form did not register the form, so this removal is an error.
  NTA->UnregisterDockableForm(Form);
  ExpectFailure(QStringLiteral("not registered"));
  NTA->RegisterDockableForm(nullptr);
  ExpectFailure(QStringLiteral("without a form"));
  NTA->RegisterDockableForm(Form);
  // The second registration is refused and not stacked: one entry remains, and a single removal
  // clears it.
  NTA->RegisterDockableForm(Form);
  ExpectFailure(QStringLiteral("registered already"));
  EXPECT_EQ(Host.Ui().DockableFormIdentifiers(), QStringList({"KyxNoFrame"}));
  NTA->UnregisterDockableForm(Form);
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

// Two forms share a tab host, so showing one hides the other. The test uses that to drive the show
// and hide handlers, then moves a form between hosts to check where the walk up the parents ends.
TEST_F(NTAServicesTest, DockFormShowHideHandlersTabsAndTheParentWalk) {
  const auto NTA = Services();
  QStringList Log;
  const auto [Explorer, Indexer] = RegisterTwoForms(*NTA, Log);
  auto* ExplorerDock = static_cast<THostDockForm*>(NTA->CreateDockableForm(Explorer));
  auto* IndexerDock = static_cast<THostDockForm*>(NTA->CreateDockableForm(Indexer));
  THostTabDockHost* Tabs = Host.Ui().NewTabDockHost(QStringLiteral("TabDockHost1"));
  // The indexer is docked first and stays the current tab when the explorer joins it, which leaves
  // the explorer as the hidden tab the test needs.
  Tabs->Dock(IndexerDock);
  Tabs->Dock(ExplorerDock);
  Tabs->show();
  EXPECT_EQ(Tabs->CurrentClient(), IndexerDock);

  // The parent walk from the frame reaches the dock form, from the form the tab host.
  auto* Form = qobject_cast<IKyxDockForm*>(ExplorerDock);
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(FindIDEParent(Explorer->Frame, QStringLiteral("TDockableForm")), ExplorerDock);
  // The second name is where the walk gives up. It is not met here, so the tab host is found.
  QObject* Host_ = FindIDEParent(ExplorerDock, QStringLiteral("TTabDockHostForm"), QStringLiteral("TEditorDockPanel"));
  ASSERT_EQ(Host_, Tabs);
  auto* TabHost = qobject_cast<IKyxTabDockHost*>(Host_);
  ASSERT_NE(TabHost, nullptr);

  // The add-in's handlers run after (show) and before (hide) the saved ones, and go back.
  QStringList Events;
  Form->SetOnShow([&](QObject*) { Events << QStringLiteral("ide show"); });
  Form->SetOnHide([&](QObject*) { Events << QStringLiteral("ide hide"); });
  // Saved before the new handlers are set, because setting one replaces the handler that was
  // there.
  const TOTANotifyEvent SavedShow = Form->OnShow();
  const TOTANotifyEvent SavedHide = Form->OnHide();
  // The saved handler is captured by value. Calling Form->OnShow() in here instead would call this
  // very handler again without end.
  Form->SetOnShow([&, SavedShow](QObject* Sender) {
    SavedShow(Sender);
    Events << QStringLiteral("kyx show");
  });
  Form->SetOnHide([&, SavedHide](QObject* Sender) {
    Events << QStringLiteral("kyx hide");
    SavedHide(Sender);
  });

  // A hidden tab becomes the visible one by ShowDockClient.
  Form->ShowForm();
  TabHost->ShowDockClient(ExplorerDock);
  EXPECT_EQ(Tabs->CurrentClient(), ExplorerDock);
  EXPECT_TRUE(ExplorerDock->isVisible());
  // One show event in all, although both ShowForm and ShowDockClient were called.
  EXPECT_EQ(Events, QStringList({"ide show", "kyx show"}));
  SaveScreenshot(Tabs, QStringLiteral("THostDockForm-tabbed"));
  TabHost->ShowDockClient(IndexerDock);
  // The list was not cleared, so the first two entries are from before; the switch to the indexer
  // added the hide pair in reverse order.
  EXPECT_EQ(Events, QStringList({"ide show", "kyx show", "kyx hide", "ide hide"}));

  // Handlers put back: the add-in's no longer run.
  Form->SetOnShow(SavedShow);
  Form->SetOnHide(SavedHide);
  Events.clear();
  TabHost->ShowDockClient(ExplorerDock);
  // Going back to the indexer hides the explorer, which gives the second of the two events checked
  // next.
  TabHost->ShowDockClient(IndexerDock);
  EXPECT_EQ(Events, QStringList({"ide show", "ide hide"}));
  TabHost->ShowDockClient(nullptr);  // nothing for a client it does not hold
  EXPECT_EQ(Tabs->CurrentClient(), IndexerDock);

  // Closing hides; destroying a visible form hides it first.
  Events.clear();
  TabHost->ShowDockClient(ExplorerDock);
  ExplorerDock->close();
  // Showing the tab gave the first event, closing it the second.
  EXPECT_EQ(Events, QStringList({"ide show", "ide hide"}));
  // The form was closed above and must be visible again, or its destruction would have nothing to
  // hide.
  Form->ShowForm();
  // Drops the event of the showing just done, so that the next check sees the destruction alone.
  Events.clear();
  Host.Ui().DestroyDockForm(QStringLiteral("KyxExplorer"));
  EXPECT_EQ(Events, QStringList({"ide hide"}));

  // A form in the editor's dock panel: the walk for a tab host stops there.
  Tabs->Tabs()->removeTab(0);
  // removeTab takes the page out of the tab widget without deleting it, so the form can move on to
  // the editor's panel.
  Host.Ui().MainWindow()->EditorDockPanel()->Dock(IndexerDock);
  EXPECT_EQ(FindIDEParent(IndexerDock, QStringLiteral("TTabDockHostForm"), QStringLiteral("TEditorDockPanel")), nullptr);
  // Moved back under the tab host, the form is found by the same walk that stopped at the panel a
  // moment ago.
  IndexerDock->setParent(Tabs);
  Tabs->Tabs()->addTab(IndexerDock, QStringLiteral("back"));
  EXPECT_EQ(FindIDEParent(IndexerDock, QStringLiteral("TTabDockHostForm"), QStringLiteral("TEditorDockPanel")), Tabs);

  // The explorer's dock form is destroyed already, but its registration still stands and has to be
  // taken back.
  NTA->UnregisterDockableForm(Explorer);
  NTA->UnregisterDockableForm(Indexer);
  EXPECT_TRUE(Host.Leftovers().isEmpty());
}

// Saves two forms, spoils their values, loads them again and compares, then tries a path that
// cannot be written.
TEST_F(NTAServicesTest, DesktopRoundTripKeepsEachFormsSection) {
  const TempDir Dir;
  const QString File = Dir.File(QStringLiteral("Default.dst"));
  const auto NTA = Services();
  QStringList Log;
  const auto [Explorer, Indexer] = RegisterTwoForms(*NTA, Log);
  // These values differ from the defaults of LoadWindowState, so a load that finds nothing in the
  // file cannot pass.
  Explorer->Layout = 1;
  Explorer->Split = 237;
  Explorer->ContentsClosed = true;
  // A value of its own, 50 against 237, shows up any mix-up between the two sections.
  Indexer->Split = 50;
  // No dock form has been created at this point; being registered is enough for a form to have its
  // state saved.
  ASSERT_TRUE(Host.Ui().SaveDesktop(File));
  const QString Text = QString::fromUtf8(Dir.Read(QStringLiteral("Default.dst")));
  EXPECT_TRUE(Text.contains(QStringLiteral("[KyxExplorer]")));
  EXPECT_TRUE(Text.contains(QStringLiteral("[KyxSourceIndexer]")));

  // Overwritten with values that were not saved, so a load that does nothing fails as well: Split
  // must come back from 1 to 237.
  Explorer->Layout = 0;
  Explorer->Split = 1;
  Explorer->ContentsClosed = false;
  Indexer->Split = 2;
  ASSERT_TRUE(Host.Ui().LoadDesktop(File));
  EXPECT_EQ(Explorer->Layout, 1);
  EXPECT_EQ(Explorer->Split, 237);
  EXPECT_TRUE(Explorer->ContentsClosed);
  EXPECT_EQ(Indexer->Split, 50);
  EXPECT_TRUE(Host.Journal().contains(QStringLiteral("Dock LoadWindowState KyxSourceIndexer")));

  // A desktop that cannot be written (its folder is a file) is reported.
  const QString Blocker = Dir.Write(QStringLiteral("blocker"), "x");
  // The blocker is an ordinary file, so a path below it cannot exist.
  EXPECT_FALSE(Host.Ui().SaveDesktop(Blocker + QStringLiteral("/Default.dst")));
  ExpectFailure(QStringLiteral("could not be written"));

  NTA->UnregisterDockableForm(Explorer);
  NTA->UnregisterDockableForm(Indexer);
}

// Covers two ways to lose the services: switched off, where the query finds nothing, and shut
// down, where an interface obtained earlier still answers, but with null.
TEST_F(NTAServicesTest, ServicesSwitchedOffOrShutDownAnswerNothing) {
  Host.SetServiceEnabled(INTAServices::IID, false);
  EXPECT_FALSE(Services());
  Host.SetServiceEnabled(INTAServices::IID, true);
  const auto NTA = Services();
  ASSERT_TRUE(NTA);
  QStringList Log;
  const auto Form = std::make_shared<TTestDockable>(QStringLiteral("KyxExplorer"), Log);
  NTA->RegisterDockableForm(Form);
  // A guarded pointer, so the test can tell after the shutdown that the window is gone.
  const QPointer<QWidget> Dock = NTA->CreateDockableForm(Form);
  Host.ShutDown();
  EXPECT_FALSE(Dock);
  // The form was not unregistered; the shutdown itself made the host release it.
  EXPECT_EQ(Form.use_count(), 1);
  // NTA is still held here, so this call reaches a live object whose host has ended.
  EXPECT_EQ(NTA->MainMenu(), nullptr);
  EXPECT_EQ(NTA->CreateDockableForm(Form), nullptr);
}

}  // namespace
}  // namespace kyx::test
