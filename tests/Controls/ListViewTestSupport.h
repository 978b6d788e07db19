// A dialog holding an extended list view, for the list view's widget tests.
#pragma once

#include "Controls/ComCtrlsEx.h"
#include "ViewTestSupport.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace kyx::test {

// A dialog with a line edit (which has the focus first), the list and a default OK button
// that counts its clicks.
struct TListDialog {
  std::unique_ptr<QDialog> Dialog;
  QLineEdit* Other = nullptr;
  TListViewEx* List = nullptr;
  QPushButton* Ok = nullptr;
  int OkClicks = 0;

  explicit TListDialog(int Rows = 5, int Columns = 3) : Dialog(new QDialog) {
    auto* layout = new QVBoxLayout(Dialog.get());
    Other = new QLineEdit(Dialog.get());
    layout->addWidget(Other);
    List = new TListViewEx(Dialog.get());
    List->SetViewStyle(vsReport);
    List->SetRowSelect(true);
    layout->addWidget(List);
    Ok = new QPushButton(QStringLiteral("OK"), Dialog.get());
    Ok->setDefault(true);
    QObject::connect(Ok, &QPushButton::clicked, Dialog.get(), [this] { ++OkClicks; });
    layout->addWidget(Ok);
    const char* captions[] = {"Name", "Kind", "Unit"};
    for (int c = 0; c < Columns; ++c) {
      TListColumn* column = List->Columns().Add();
      column->SetCaption(QString::fromLatin1(captions[c % 3]));
      column->SetWidth(90);
    }
    for (int r = 0; r < Rows; ++r) {
      TListItem* item = List->Items().Add();
      item->SetCaption(QStringLiteral("Item%1").arg(r));
      for (int c = 1; c < Columns; ++c) item->SubItems().Add(QStringLiteral("sub%1.%2").arg(r).arg(c));
    }
    Dialog->resize(360, 260);
  }

  bool Show() { return ShowWithFocusOn(Dialog.get(), Other); }

  // A form action with Key that counts its triggers in Counter.
  void AddAction(QKeyCombination Key, int& Counter) {
    auto* action = new QAction(Dialog.get());
    action->setShortcut(QKeySequence(Key));
    action->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(action, &QAction::triggered, Dialog.get(), [&Counter] { ++Counter; });
    Dialog->addAction(action);
  }

  QWidget* Viewport() const { return List->View()->viewport(); }
  QPoint RowCentre(int Row) const {
    QAbstractItemView* view = List->View();
    return view->visualRect(view->model()->index(Row, 0)).center();
  }
  void Click(int Row, Qt::KeyboardModifiers Modifiers = {}) {
    QTest::mouseClick(Viewport(), Qt::LeftButton, Modifiers, RowCentre(Row));
  }
  // Longer than the delay after which a click on a selected item opens its editor.
  static void WaitPastEditDelay() { QTest::qWait(QApplication::doubleClickInterval() + 150); }
};

}  // namespace kyx::test
