// The tool bar configuration dialog, offscreen: the two lists for a bar with and without a
// pool, the list commands and their enabling, double clicks, drag and drop between and within
// the lists (as Qt delivers drops to the lists), OK, "Re&set" and "De&fault".
#include "Storage/Kyx.Toolbar.Config.Form.h"

#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Common/Kyx.ImageProvider.h"
#include "Controls/Kyx.Base.Form.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "Storage/Kyx.Toolbar.Storage.h"
#include "World/AppExceptions.h"

#include "support/gui/GuiTestSupport.h"
#include "support/gui/ToolbarTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>
#include <memory>

using namespace kyx;
using namespace kyx::test;

namespace {


// A window with a bar of buttons (with images and captions), a separator, a hidden button and
// a combo box, registered with the store under Signature (none: never initialised).
struct TBarWindow {
  // Declared first because Images and Bar are built with its address; members are destroyed in
  // reverse order, so Images goes before the window.
  QWidget Window;
  TImageList Images;
  TToolBar* Bar;
  explicit TBarWindow(const QString& Signature = QStringLiteral("ConfigTest.Bar")) : Images(&Window) {
    Window.setObjectName(QStringLiteral("ConfigTest"));
    Bar = new TToolBar(&Window);
    Bar->SetName(QStringLiteral("Bar"));
    Bar->SetImages(&Images);
    const QStringList names = {"btnNew", "btnOpen", "btnSave", "btnReport", "btnOptions"};
    const QStringList captions = {"New unit", "Open", "Save all", "Report", "Options"};
    // Each pass adds one image and one button, so image index i belongs to button i. The separator
    // goes in ahead of the fourth button, which puts it in bar slot 3 and shifts btnReport to 4
    // and btnOptions to 5.
    for (int i = 0; i < names.size(); ++i) {
      Images.Add(TPlaceholderImages::Icon(captions[i]));
      if (i == 3) TToolBarHelper::AddSeparator(Bar, &Window);
      TKyxToolButton* button = TToolBarHelper::AddButton(Bar, &Window);
      button->SetName(names[i]);
      button->SetCaption(captions[i]);
      button->SetImageIndex(i);
    }
    Bar->Buttons(5)->setVisible(false);  // "Options" starts hidden
    auto* combo = new QComboBox(&Window);
    combo->setObjectName(QStringLiteral("cbScope"));
    combo->addItem(QStringLiteral("Scope"));
    TToolBarHelper::AddControl(Bar, combo);
    // Registering comes last: the store takes the default layout from the bar as it stands, so the
    // combo box and the hidden "Options" must already be in place. An empty signature leaves the
    // bar unknown to the store, which the test of the missing default relies on.
    if (!Signature.isEmpty()) ToolbarStorage().InitializeToolbar(Bar, 1, Signature);
  }
};

// The forms' image provider: named placeholder tiles, each added to a list once.
class TTileProvider : public IKyxImageProvider {
public:
  TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner) override {
    return ASource ? ASource->Clone(ASize, AOwner) : nullptr;
  }
  TCustomImageList* GetImageList(int ASize, QObject* AOwner) override {
    return new TImageList(AOwner, ASize, ASize);
  }
  QString GetImageName(int) override { return {}; }
  int LoadImage(TCustomImageList* AImageList, const QString& AImageName) override {
    if (!AImageList || AImageName.isEmpty()) return -1;
    Loaded << AImageName;
    return AImageList->Add(TPlaceholderImages::Icon(AImageName));
  }
  int LoadImage(TCustomImageList*, int) override { return -1; }
  QStringList Loaded;
};

// A tile provider for the forms, a fresh store, and the dialog.
class ToolbarConfigFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    FinalizeToolbarStorage();
    TBaseForm::SetImageProvider(&Provider);
  }
  // The dialog goes first, while the provider and the store still exist; the provider pointer is
  // cleared because Provider dies with the fixture. The window and bar of the test body are locals
  // and already destroyed here, so the dialog's destruction must not need them.
  void TearDown() override {
    Form.reset();
    TBaseForm::SetImageProvider(nullptr);
    FinalizeToolbarStorage();
  }
  TToolbarConfigForm* Open(TToolBar* Bar, TToolButtonList* Pool = nullptr) {
    Form.reset(TBaseForm::Create<TToolbarConfigForm>());
    Form->Prepare(Bar, Pool);
    // Modal, as Execute runs it, so that OK and Cancel close it.
    Form->setModal(true);
    // show returns at once where exec would block, so the test can drive the modal dialog itself
    // and read result() afterwards.
    Form->show();
    // The rows need a window on screen before their rectangles can serve as click and drop points.
    // EXPECT is used because gtest's ASSERT macros do not compile in a function that returns a
    // value.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    return Form.get();
  }
  // The middle of row Index of List, in List's coordinates; below the last row for -1.
  static QPoint RowPoint(TListViewEx* List, int Index) {
    // Six pixels above the lower edge is empty space only as long as the rows end higher up, so
    // the lists of these tests must stay short.
    if (Index < 0) return QPoint(10, List->height() - 6);
    return List->Items().Item(Index)->DisplayRect().center();
  }
  // The other list's selection is not touched, so a test that needs it empty has to clear it.
  // Index must name an existing row.
  static void Select(TListViewEx* List, int Index) {
    List->ClearSelection();
    List->Items().Item(Index)->SetSelected(true);
    List->Items().Item(Index)->SetFocused(true);
  }
  // Drops the selected row of Source on Target at row Index (-1: empty space) the way Qt
  // delivers a drop; whether the target took it.
  bool Drop(TListViewEx* Source, TListViewEx* Target, int Index) {
    // The drop events go to the viewport, so the point, given in Target's coordinates, has to be
    // mapped into the viewport's.
    QWidget* viewport = Target->ReportView()->viewport();
    const QPointF at = viewport->mapFrom(Target, RowPoint(Target, Index));
    // DragData is told the source list but no row, so the row to drag has to be selected before
    // the call. The same data object serves all the events and is freed on return.
    std::unique_ptr<QMimeData> data(Form->DragData(Source));
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    // A refused move ends the drag as Qt would: the target gets a leave, not a drop, and the
    // caller sees false.
    if (!move.isAccepted()) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(viewport, &leave);
      return false;
    }
    QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
  }
  TTileProvider Provider;
  std::unique_ptr<TToolbarConfigForm> Form;
};

}  // namespace

TEST_F(ToolbarConfigFormTest, ListsOfABarAndItsScreenshot) {
  TBarWindow window;
  TToolbarConfigForm* form = Open(window.Bar);
  EXPECT_EQ(form->CurrentCaptions(), QStringList({"New unit", "Open", "Save all", "Separator", "Report", "Scope"}));
  EXPECT_EQ(form->CurrentNames(), QStringList({"btnNew", "btnOpen", "btnSave", "", "btnReport", "cbScope"}));
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"Options", "Separator"}));
  // Images: the buttons' own, the combo image for the other control, the separator image.
  TCustomImageList* images = form->CurrentList()->SmallImages();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(Provider.Loaded, QStringList({"Filter TControl", "Separator", "Locate Type"}));
  // Six rows should give six indexes: four button images, one for the separator and one for the
  // combo box.
  QSet<int> distinct;
  for (int i = 0; i < form->CurrentList()->Items().Count(); ++i) {
    const int image = form->CurrentList()->Items().Item(i)->ImageIndex();
    EXPECT_GE(image, 0) << i;
    distinct.insert(image);
  }
  EXPECT_EQ(distinct.size(), 6) << "every row has an image of its own";
  EXPECT_EQ(form->CurrentList()->Items().Item(3)->ImageIndex(), form->AvailableList()->Items().Item(1)->ImageIndex());
  EXPECT_EQ(form->size(), QSize(526, 357));
  form->AvailableList()->Items().Item(0)->SetSelected(true);
  EXPECT_FALSE(SaveScreenshot(form, "TToolbarConfigForm").isEmpty());
}

TEST_F(ToolbarConfigFormTest, ActionEnablingAndCommands) {
  TBarWindow window;
  TToolbarConfigForm* form = Open(window.Bar);
  TListViewEx* available = form->AvailableList();
  TListViewEx* current = form->CurrentList();
  struct Case {
    const char* What;
    std::function<void()> Select;
    bool Add, Remove, Up, Down;
  };
  // The cases run in this order and build on each other: the last two select only in the current
  // list and count on the third having cleared the available one.
  const std::vector<Case> cases = {
      {"nothing selected", [&] { available->ClearSelection(); current->ClearSelection(); }, false, false, false, false},
      {"an available row", [&] { Select(available, 0); current->ClearSelection(); }, true, false, false, false},
      {"the first current row", [&] { available->ClearSelection(); Select(current, 0); }, false, true, false, true},
      {"a middle current row", [&] { Select(current, 2); }, false, true, true, true},
      {"the last current row", [&] { Select(current, current->Items().Count() - 1); }, false, true, true, false},
  };
  for (const Case& c : cases) {
    c.Select();
    form->UpdateActions();
    EXPECT_EQ(form->AddAction()->isEnabled(), c.Add) << c.What;
    EXPECT_EQ(form->RemoveAction()->isEnabled(), c.Remove) << c.What;
    EXPECT_EQ(form->MoveUpAction()->isEnabled(), c.Up) << c.What;
    EXPECT_EQ(form->MoveDownAction()->isEnabled(), c.Down) << c.What;
  }

  // Move Up / Move Down keep the row selected.
  Select(current, 1);
  // Row 1, btnOpen, changes places with btnNew. The two moves down need no new selection, because
  // it travels with the row: Open, New, Save becomes New, Open, Save and then New, Save, Open,
  // with the row at index 2.
  form->MoveUpAction()->Execute();
  EXPECT_EQ(form->CurrentNames().mid(0, 3), QStringList({"btnOpen", "btnNew", "btnSave"}));
  EXPECT_EQ(current->Selected()->Index(), 0);
  form->MoveDownAction()->Execute();
  form->MoveDownAction()->Execute();
  EXPECT_EQ(form->CurrentNames().mid(0, 3), QStringList({"btnNew", "btnSave", "btnOpen"}));
  EXPECT_EQ(current->Selected()->Index(), 2);

  // Remove puts the row back into the sorted available list; Add moves it to the end.
  form->RemoveAction()->Execute();
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"Open", "Options", "Separator"}));
  Select(available, 0);
  form->AddAction()->Execute();
  EXPECT_EQ(form->CurrentCaptions().last(), "Open");
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"Options", "Separator"}));
  ASSERT_NE(available->Selected(), nullptr) << "the available list's focused row is selected";
  EXPECT_EQ(available->Selected()->Caption(), "Options");
  // A removed separator is only deleted.
  Select(current, 2);
  // With "Open" now at the end, the rows are New unit, Save all, Separator, Report, Scope, Open,
  // so index 2 is the separator.
  ASSERT_EQ(current->Selected()->Caption(), "Separator");
  form->RemoveAction()->Execute();
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"Options", "Separator"}));
  EXPECT_FALSE(form->CurrentCaptions().contains("Separator"));
}

TEST_F(ToolbarConfigFormTest, DoubleClicksAddAndRemove) {
  TBarWindow window;
  TToolbarConfigForm* form = Open(window.Bar);
  TListViewEx* available = form->AvailableList();
  TListViewEx* current = form->CurrentList();
  QTest::mouseDClick(available->ReportView()->viewport(), Qt::LeftButton, {},
                     available->ReportView()->viewport()->mapFrom(available, RowPoint(available, 0)));
  EXPECT_EQ(form->CurrentCaptions().last(), "Options");
  QTest::mouseDClick(current->ReportView()->viewport(), Qt::LeftButton, {},
                     current->ReportView()->viewport()->mapFrom(current, RowPoint(current, 0)));
  EXPECT_EQ(form->CurrentCaptions().first(), "Open");
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"New unit", "Separator"}));
}

TEST_F(ToolbarConfigFormTest, DraggingTheSeparatorKeepsOneAvailable) {
  TBarWindow window;
  TToolbarConfigForm* form = Open(window.Bar);
  TListViewEx* available = form->AvailableList();
  TListViewEx* current = form->CurrentList();
  for (int i = 0; i < 3; ++i) {
    Select(available, available->Items().Count() - 1);
    ASSERT_EQ(available->Selected()->Caption(), "Separator");
    EXPECT_TRUE(Drop(available, current, 0)) << i;
  }
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"Options", "Separator"}));
  // Each drop at row 0 inserts ahead of the earlier ones, so three copies precede "New unit" while
  // the available entry stays.
  EXPECT_EQ(form->CurrentCaptions().mid(0, 4), QStringList({"Separator", "Separator", "Separator", "New unit"}));
}

TEST_F(ToolbarConfigFormTest, DropsBetweenAndWithinTheLists) {
  TBarWindow window;
  TToolbarConfigForm* form = Open(window.Bar);
  TListViewEx* available = form->AvailableList();
  TListViewEx* current = form->CurrentList();
  // Within the available list: refused.
  Select(available, 0);
  // Both refusals must leave the selection alone, since the accepted drop after them drags the
  // same row.
  EXPECT_FALSE(Drop(available, available, 1));
  EXPECT_FALSE(Drop(available, available, -1));
  // From the available list into the current list before the row under the cursor.
  EXPECT_TRUE(Drop(available, current, 1));
  EXPECT_EQ(form->CurrentCaptions().mid(0, 3), QStringList({"New unit", "Options", "Open"}));
  // Within the current list: downwards after the row under the cursor, upwards before it, to
  // the end over empty space; not onto the dragged row itself, not without a selection.
  Select(current, 0);
  EXPECT_FALSE(Drop(current, current, 0));
  // Down from 0 to 2: New unit, Options, Open turns into Options, Open, New unit. Inserting before
  // the row under the cursor would have given Options, New unit, Open.
  EXPECT_TRUE(Drop(current, current, 2));
  EXPECT_EQ(form->CurrentCaptions().mid(0, 3), QStringList({"Options", "Open", "New unit"}));
  Select(current, 2);
  EXPECT_TRUE(Drop(current, current, 0));
  EXPECT_EQ(form->CurrentCaptions().mid(0, 3), QStringList({"New unit", "Options", "Open"}));
  Select(current, 0);
  EXPECT_TRUE(Drop(current, current, -1));
  EXPECT_EQ(form->CurrentCaptions().last(), "New unit");
  current->ClearSelection();
  EXPECT_FALSE(Drop(current, current, 0));
  // From the current list back into the available list.
  Select(current, 0);
  // After the move to the end, row 0 is "Options", which began in the available list; only the
  // separator is left there to drop on.
  EXPECT_TRUE(Drop(current, available, 0));
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"Options", "Separator"}));
  // A drag of another dialog is not taken.
  TToolbarConfigForm other;
  std::unique_ptr<QMimeData> foreign(other.DragData(other.AvailableList()));
  // The data is tied to the dialog that made it, so DragSource answers null for data from another
  // instance's list.
  EXPECT_EQ(form->DragSource(foreign.get()), nullptr);
}

TEST_F(ToolbarConfigFormTest, OKStoresTheCustomLayout) {
  TBarWindow window;
  TToolbarConfigForm* form = Open(window.Bar);
  Select(form->CurrentList(), 0);
  form->RemoveAction()->Execute();
  // After the removal the available list reads New unit, Options, Separator. The last row is added
  // first and stays available, so "Options" is still at index 1 for the next step.
  Select(form->AvailableList(), form->AvailableList()->Items().Count() - 1);
  form->AddAction()->Execute();
  Select(form->AvailableList(), 1);
  ASSERT_EQ(form->AvailableList()->Selected()->Caption(), "Options");
  form->AddAction()->Execute();
  form->OKButton()->click();
  EXPECT_EQ(form->result(), int(mrOk));
  EXPECT_EQ(ShownToolbarItems(*window.Bar), QStringList({"btnOpen", "btnSave", "|", "btnReport", "cbScope", "|", "btnOptions"}));
  TState* state = ToolbarStorageObject().FindState("ConfigTest.Bar");
  ASSERT_NE(state, nullptr);
  // The shown items come first in their order, then the removed btnNew with flag 0, as a bar
  // without a pool keeps its hidden buttons.
  EXPECT_EQ(state->CustomBtns().ToStringList(),
            QStringList({"btnOpen=1", "btnSave=1", "#separator=1", "btnReport=1", "cbScope=1", "#separator=1",
                         "btnOptions=1", "btnNew=0"}));
}

TEST_F(ToolbarConfigFormTest, ResetAndDefault) {
  TBarWindow window;
  TStringList order;
  order.SetStringList({"btnReport", "", "btnOptions"});
  // The bar is customised before the dialog opens, so that its present layout and its default
  // differ and the two buttons can be told apart.
  ASSERT_TRUE(ToolbarStorage().ToolbarCustomized(window.Bar, order, nullptr));
  TToolbarConfigForm* form = Open(window.Bar);
  EXPECT_EQ(form->CurrentCaptions(), QStringList({"Report", "Separator", "Options"}));
  Select(form->CurrentList(), 0);
  form->RemoveAction()->Execute();
  form->ResetButton()->click();
  EXPECT_EQ(form->CurrentCaptions(), QStringList({"Report", "Separator", "Options"})) << "the bar as it stands";
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"New unit", "Open", "Save all", "Scope", "Separator"}));

  // The default comes from the layout recorded when TBarWindow registered the bar, before the
  // customising call, so "Options" is hidden again and the combo box returns.
  form->DefaultButton()->click();
  EXPECT_EQ(form->CurrentNames(), QStringList({"btnNew", "btnOpen", "btnSave", "", "btnReport", "cbScope"}));
  // Rows filled from the default leave a separator's caption empty, where rows read from the bar
  // say "Separator"; the image is the separator's in both cases.
  EXPECT_EQ(form->CurrentCaptions(), QStringList({"New unit", "Open", "Save all", "", "Report", "Scope"}));
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"Options", "Separator"}));
  const int separatorImage = form->AvailableList()->Items().Item(1)->ImageIndex();
  EXPECT_EQ(form->CurrentList()->Items().Item(3)->ImageIndex(), separatorImage);
}

TEST_F(ToolbarConfigFormTest, DefaultOfABarNeverInitialised) {
  TBarWindow window{QString()};
  TToolbarConfigForm* form = Open(window.Bar);
  QStringList shown;
  // The click raises an exception that ends up in the application's handler; this one collects the
  // text. It refers to the local list shown, so the previous handler is put back right after the
  // click.
  TExceptionEvent previous =
      SetApplicationExceptionHandler([&](const std::exception& E) { shown << ExceptionMessage(E); });
  form->DefaultButton()->click();
  SetApplicationExceptionHandler(previous);
  EXPECT_EQ(shown, QStringList({"No default configuration available"}));
  EXPECT_TRUE(form->isVisible()) << "the dialog stays open";
  EXPECT_EQ(form->CurrentCaptions(), QStringList({"New unit", "Open", "Save all", "Separator", "Report", "Scope"}));
}

TEST_F(ToolbarConfigFormTest, BarWithAPool) {
  QWidget window;
  window.setObjectName(QStringLiteral("EditWindow"));
  auto* bar = new TToolBar(&window);
  bar->SetName(QStringLiteral("StandardToolBar"));
  TToolButtonList pool(bar);
  for (const char* name : {"KyxA", "KyxB", "KyxC"}) {
    TKyxToolButton* button = pool.AddButton();
    button->SetName(name);
    button->SetCaption(QString::fromLatin1(name).mid(3) + " command");
  }
  // KyxA, a separator and KyxB form the default; KyxC stays in the pool without a place.
  // InitializeToolbar fills the bar from this, so it has to come first.
  pool.AddDefault(pool.Items(0));
  pool.AddSeparator();
  pool.AddDefault(pool.Items(1));
  ToolbarStorage().InitializeToolbar(&pool, 1, QStringLiteral("KyxStandardEditorToolbar"));
  TToolbarConfigForm* form = Open(bar, &pool);
  EXPECT_EQ(form->CurrentCaptions(), QStringList({"A command", "Separator", "B command"}));
  EXPECT_EQ(form->AvailableCaptions(), QStringList({"C command", "Separator"})) << "the pool's other buttons";
  Select(form->AvailableList(), 0);
  form->AddAction()->Execute();
  form->DefaultButton()->click();
  EXPECT_EQ(form->CurrentNames(), QStringList({"KyxA", "", "KyxB"})) << "the names bound to the pool's buttons";
  Select(form->CurrentList(), 2);
  form->RemoveAction()->Execute();
  form->OKButton()->click();
  // Without KyxB the list ends in a separator, and neither the bar nor the stored layout keeps it.
  // With a pool the absent buttons get no entry with flag 0.
  EXPECT_EQ(ShownToolbarItems(*bar), QStringList({"KyxA"}));
  EXPECT_EQ(ToolbarStorageObject().FindState("KyxStandardEditorToolbar")->CustomBtns().ToStringList(),
            QStringList({"KyxA=1"}));
}
