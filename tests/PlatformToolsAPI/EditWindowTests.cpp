// The stand-in IDE's edit window: its named parts, pages, pop-up menu, sync button, painting,
// the message view, and what the add-in leaves in it.
#include "HostTestSupport.h"

#include "Platform/ToolsAPI/Host/HostEditWindow.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "support/gui/GuiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTreeWidget>

namespace kyx::test {
namespace {

using namespace kyx::ota;
using kyx::ota::host::TEditorPage;

class EditWindowTest : public THostTest {
 protected:
  std::shared_ptr<INTAEditWindowServices> Windows() { return Supports<INTAEditWindowServices>(Host.Services()); }
  // The top-level widgets of IDE class ClassName.
  static QList<QWidget*> TopLevels(const QString& ClassName) {
    QList<QWidget*> Found;
    for (QWidget* Widget : QApplication::topLevelWidgets())
      if (InheritsIDEClass(Widget, ClassName)) Found << Widget;
    return Found;
  }
  static QObject* LastChild(const QObject* Parent) {
    QObject* Last = nullptr;
    for (QObject* Child : Parent->children())
      if (Child->isWidgetType()) Last = Child;
    return Last;
  }
};

TEST_F(EditWindowTest, LookupsFindTheWindowItsPanelAndTheEditControl) {
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
  QWidget* Window = Windows()->EditWindowOf(Buffer->TopView());
  ASSERT_NE(Window, nullptr);
  EXPECT_EQ(TopLevels(QStringLiteral("TEditWindow")), QList<QWidget*>({Window}));
  QObject* Panel = Window->findChild<QObject*>(QStringLiteral("EditorPanel"));
  ASSERT_NE(Panel, nullptr);
  QObject* Editor = LastChild(Panel);
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Editor->objectName(), QStringLiteral("Editor"));
  EXPECT_TRUE(InheritsIDEClass(Editor, QStringLiteral("TEditControl")));
  EXPECT_EQ(FindIDEChild(Window, QStringLiteral("TEditControl"), QStringLiteral("editor")), Editor);
  auto* Control = qobject_cast<IKyxEditControl*>(Editor);
  ASSERT_NE(Control, nullptr);
  EXPECT_TRUE(Control->EditorFont().fixedPitch());

  // Focusable offscreen.
  Host.Ui().FocusEditor();
  EXPECT_TRUE(static_cast<QWidget*>(Editor)->hasFocus());
  EXPECT_EQ(QApplication::focusWidget(), Editor);

  // The sync button sits before the edit control, which stays last; its clicks are recorded.
  Host.Ui().EditWindow()->SetSyncButton(true);
  EXPECT_EQ(LastChild(Panel), Editor);
  auto* Sync = Window->findChild<QAbstractButton*>(QStringLiteral("SyncButton"));
  ASSERT_NE(Sync, nullptr);
  Sync->click();
  EXPECT_EQ(Host.Counter(QStringLiteral("sync edits")), 1);
  EXPECT_TRUE(Host.Journal().contains(QStringLiteral("Editor SyncEdit Unit1.pas")));

  // Pages: the designer and the others become the last child; back to the editor.
  struct TCase {
    TEditorPage Page;
    const char* ClassName;
  };
  for (const TCase& Case : {TCase{TEditorPage::FormDesigner, "TEditorFormDesigner"}, TCase{TEditorPage::WelcomePage, "TWelcomePageFrame"},
                            TCase{TEditorPage::FileHistory, "TFileHistoryFrame"}, TCase{TEditorPage::Disassembly, "TDisassemblyView"}}) {
    SCOPED_TRACE(Case.ClassName);
    Host.Ui().EditWindow()->ShowPage(Case.Page);
    EXPECT_TRUE(InheritsIDEClass(LastChild(Panel), QLatin1String(Case.ClassName)));
  }
  Host.Ui().EditWindow()->ShowPage(TEditorPage::Editor);
  EXPECT_EQ(LastChild(Panel), Editor);
  EXPECT_TRUE(static_cast<QWidget*>(Editor)->isVisible());

  // A closed view has no edit window.
  const auto View = Buffer->TopView();
  Host.CloseBuffer(Buffer);
  EXPECT_EQ(Windows()->EditWindowOf(View), nullptr);
  EXPECT_EQ(Windows()->EditWindowOf(nullptr), nullptr);
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditWindowTest, LocalMenuRunsOnPopupOncePerShowing) {
  Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"), "unit Unit1;\n");
  QWidget* Window = Host.Ui().EditWindow();
  auto* Menu = Window->findChild<QMenu*>(QStringLiteral("EditorLocalMenu"));
  ASSERT_NE(Menu, nullptr);
  auto* Popup = qobject_cast<IKyxPopupMenu*>(Menu);
  ASSERT_NE(Popup, nullptr);
  int Calls = 0;
  QObject* Sender = nullptr;
  const TOTANotifyEvent Saved = Popup->OnPopup();
  Popup->SetOnPopup([&](QObject* From) {
    ++Calls;
    Sender = From;
  });
  // The add-in also puts an item of its own into the menu.
  QAction* Item = Menu->addAction(QStringLiteral("Kyx"));
  Item->setObjectName(QStringLiteral("KyxEditorItem"));
  EXPECT_EQ(Host.Leftovers(), QStringList({"edit window child KyxEditorItem (QAction)", "handler OnPopup of EditorLocalMenu"}));
  for (int Showing = 1; Showing <= 2; ++Showing) {
    Menu->popup(QPoint(10, 10));
    Menu->hide();
    EXPECT_EQ(Calls, Showing);
  }
  EXPECT_EQ(Sender, Menu);
  Popup->SetOnPopup(Saved);
  delete Item;
  EXPECT_TRUE(Host.Leftovers().isEmpty()) << Host.Leftovers().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EditWindowTest, EditControlPaintsTabsMultiByteCharactersCaretAndBlock) {
  Host.SetTabStops(QStringLiteral("3 5"));  // every two columns
  const auto Buffer = Host.OpenBuffer(QStringLiteral("/work/Unit1.pas"),
                                      "unit Unit1;\n\ninterface\n\nprocedure Größe;\n\nimplementation\n\n"
                                      "procedure Größe;\nbegin\n\tif True then\n\t\tWriteLn('€∰ 5');\nend;\n\nend.\n");
  const auto View = Buffer->TopView();
  // A stream block from "WriteLn" to before "5" (edit columns count bytes: "€" and "∰" take
  // three each).
  View->SetCursorPos({5, 12});
  View->Block()->BeginBlock();
  View->SetCursorPos({21, 12});
  View->Block()->EndBlock();
  View->Block()->SetVisible(true);
  ASSERT_TRUE(View->Block()->IsValid());
  EXPECT_EQ(View->Block()->Text(), QStringLiteral("WriteLn('€∰ "));
  auto* Control = Host.Ui().EditWindow()->EditControl();
  Host.Ui().FocusEditor();
  // The caret after the tabs and the multi-byte characters of line 12: 4 cells of tabs,
  // "WriteLn('€" in one cell each, "∰" (wider than a cell in the editor's font) in the cells
  // its glyph needs, and the space.
  const QFontMetrics Metrics(Control->EditorFont());
  const int Cell = Metrics.horizontalAdvance(QLatin1Char('M'));
  ASSERT_EQ(Metrics.horizontalAdvance(QStringLiteral("€")), Cell);
  const int WideCells = (Metrics.horizontalAdvance(QStringLiteral("∰")) + Cell - 1) / Cell;
  ASSERT_GT(WideCells, 1) << "the fixture needs a character wider than a cell";
  // In the control's coordinates: the viewport sits right of the line-number gutter.
  const QPoint Origin = Control->viewport()->geometry().topLeft();
  ASSERT_GT(Origin.x(), 0) << "no gutter";
  const QPoint Caret = Control->CaretPosition();
  EXPECT_EQ(Caret.x() - Origin.x(), (4 + 10 + WideCells + 1) * Cell + 2);
  EXPECT_EQ(Caret.y() - Origin.y(), 11 * Metrics.height());
  SaveScreenshot(Host.Ui().EditWindow(), QStringLiteral("THostEditWindow-selection"));
  // The block is painted in the highlight colour under "W", not before it.
  const QImage Image = Control->viewport()->grab().toImage();
  const int CellWidth = Metrics.horizontalAdvance(QLatin1Char('M'));
  const int Y = 11 * Metrics.height() + 1;
  EXPECT_EQ(Image.pixelColor(2 + 4 * CellWidth + 1, Y), Control->palette().color(QPalette::Highlight));
  EXPECT_NE(Image.pixelColor(2 + 3 * CellWidth + 1, Y), Control->palette().color(QPalette::Highlight));
}

TEST_F(EditWindowTest, MessageViewShowsTheGroupsAndMessages) {
  const auto Messages = Supports<IOTAMessageServices>(Host.Services());
  const auto Build = Messages->AddMessageGroup(QStringLiteral("Build"));
  const auto Kyx = Messages->AddMessageGroup(QStringLiteral("Kyx"));
  Messages->AddToolMessage(QStringLiteral("/work/Unit1.pas"), QStringLiteral("Undeclared identifier: 'Foo'"), QStringLiteral("[Error]"), 12, 3, 0, Build);
  const auto Parent = Messages->AddToolMessage(QStringLiteral("/work/Unit2.pas"), QStringLiteral("3 references to TFoo"), QString(), 0, 0, 0, Kyx);
  Messages->AddToolMessage(QStringLiteral("/work/Unit2.pas"), QStringLiteral("TFoo.Create"), QString(), 40, 5, Parent, Kyx);
  Messages->AddToolMessage(QString(), QStringLiteral("A note on no file"), QStringLiteral("Kyx"), 1, 0, 0, Kyx);
  auto* View = Host.Ui().FocusToolWindow();
  ASSERT_NE(View, nullptr);
  QTreeWidget* Tree = View->Tree();
  ASSERT_EQ(Tree->topLevelItemCount(), 2);
  EXPECT_EQ(Tree->topLevelItem(0)->text(0), QStringLiteral("Build"));
  EXPECT_EQ(Tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("[Error] Undeclared identifier: 'Foo'"));
  EXPECT_EQ(Tree->topLevelItem(0)->child(0)->text(2), QStringLiteral("12"));
  ASSERT_EQ(Tree->topLevelItem(1)->childCount(), 2);
  EXPECT_EQ(Tree->topLevelItem(1)->child(0)->child(0)->text(0), QStringLiteral("TFoo.Create"));
  EXPECT_EQ(Tree->topLevelItem(1)->child(0)->child(0)->text(2), QStringLiteral("40"));
  // Without a file, the line number is not shown.
  EXPECT_EQ(Tree->topLevelItem(1)->child(1)->text(0), QStringLiteral("Kyx A note on no file"));
  EXPECT_EQ(Tree->topLevelItem(1)->child(1)->text(2), QString());
  EXPECT_TRUE(Tree->hasFocus());
  SaveScreenshot(View, QStringLiteral("THostMessageView"));
}

}  // namespace
}  // namespace kyx::test
