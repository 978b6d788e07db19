/*
 * Edits a ";"-separated text as a list of lines in a modal dialog. The text is split into list
 * items, the buttons and dragging change those items, and on acceptance the items are joined
 * again, so the list widget itself holds the working data. Changes of the input, the current row,
 * the selection or the row order lead to one method that sets the enabled state of all the action
 * buttons. The action methods repeat the checks they depend on, since they can also be called
 * without a button. A chosen folder only fills the input and is remembered; it enters the list
 * through Add or Replace.
 */
#include "UnitDepsWidgets/CommaTextFrm.h"

#include "Platform/Rtl/Classes.h"
#include "World/FormStates.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace kyx {

// Returned by reference so that FolderChosen can assign to it; empty until a folder is first
// chosen.
QString& GlobalLastSelectedPath() {
  static QString Path;
  return Path;
}

// The widgets get the form as parent, directly or through the layouts, so Qt frees them and the
// destructor has nothing to do.
TKvCommaTextForm::TKvCommaTextForm(QWidget* AOwner) : TFormEx(AOwner) {
  setObjectName(QStringLiteral("KvCommaTextForm"));
  if (QWidget* Main = Application().MainForm()) setWindowIcon(Main->windowIcon());
  FPrompt = new QLabel(this);
  FEdit = new QLineEdit(this);
  FPrompt->setBuddy(FEdit);
  FBrowse = new QToolButton(this);
  FBrowse->setText(QStringLiteral("..."));
  FList = new QListWidget(this);
  FList->setSelectionMode(QAbstractItemView::SingleSelection);
  FList->setDragDropMode(QAbstractItemView::InternalMove);
  FList->setDefaultDropAction(Qt::MoveAction);
  FAdd = new QPushButton(QStringLiteral("&Add"), this);
  FReplace = new QPushButton(QStringLiteral("&Replace"), this);
  FDelete = new QPushButton(QStringLiteral("&Delete"), this);
  FUp = new QPushButton(QStringLiteral("Up"), this);
  FUp->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
  FUp->setToolTip(QStringLiteral("Move item up"));
  FDown = new QPushButton(QStringLiteral("Down"), this);
  FDown->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
  FDown->setToolTip(QStringLiteral("Move item down"));
  // Push buttons in a dialog are auto-default, so Enter could press one of these; switched off,
  // they leave Enter to the button box.
  for (QPushButton* Button : {FAdd, FReplace, FDelete, FUp, FDown}) Button->setAutoDefault(false);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

  auto* Layout = new QGridLayout(this);
  Layout->addWidget(FPrompt, 0, 0, 1, 2);
  auto* InputRow = new QHBoxLayout;
  InputRow->addWidget(FEdit, 1);
  InputRow->addWidget(FBrowse);
  Layout->addLayout(InputRow, 1, 0);
  Layout->addWidget(FList, 2, 0);
  auto* Side = new QVBoxLayout;
  for (QPushButton* Button : {FAdd, FReplace, FDelete, FUp, FDown}) Side->addWidget(Button);
  Side->addStretch(1);
  Layout->addLayout(Side, 2, 1);
  Layout->addWidget(Buttons, 3, 0, 1, 2);
  Layout->setRowStretch(2, 1);

  connect(FAdd, &QPushButton::clicked, this, &TKvCommaTextForm::AddLine);
  connect(FReplace, &QPushButton::clicked, this, &TKvCommaTextForm::ReplaceLine);
  connect(FDelete, &QPushButton::clicked, this, &TKvCommaTextForm::DeleteLine);
  connect(FUp, &QPushButton::clicked, this, &TKvCommaTextForm::MoveUp);
  connect(FDown, &QPushButton::clicked, this, &TKvCommaTextForm::MoveDown);
  connect(FBrowse, &QToolButton::clicked, this, &TKvCommaTextForm::Browse);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(FEdit, &QLineEdit::textChanged, this, &TKvCommaTextForm::UpdateActions);
  connect(FList, &QListWidget::currentRowChanged, this, &TKvCommaTextForm::UpdateActions);
  connect(FList, &QListWidget::itemSelectionChanged, this, &TKvCommaTextForm::UpdateActions);
  // Dragging a line changes its position, and with it whether Up and Down are possible.
  connect(FList->model(), &QAbstractItemModel::rowsMoved, this, &TKvCommaTextForm::UpdateActions);
  // Clicking a line copies it to the input, ready for editing. As the input then equals an
  // existing line, Add and Replace stay disabled until the text is changed.
  connect(FList, &QListWidget::itemClicked, this, [this](QListWidgetItem* Item) { FEdit->setText(Item->text()); });

  resize(420, 320);
  // The browse button as high as the input; the design size is the least size.
  FBrowse->setFixedHeight(FEdit->sizeHint().height());
  setMinimumSize(size().boundedTo(QSize(420, 320)));
  // Comes after the default size is set, so that resize cannot override what the form state
  // brings.
  FormStateStore().GetFormState(this);
  UpdateActions();
}

TKvCommaTextForm::~TKvCommaTextForm() = default;

namespace {

// A list whose delimited text is split and joined at ";" only.
void MakeSemicolonList(TStringList& List) {
  // Strict mode keeps blanks inside a line: "C:\My Lib;D:\Src" gives two lines, not three.
  List.SetDelimiter(u';');
  List.SetStrictDelimiter(true);
}

}  // namespace

QStringList TKvCommaTextForm::SplitText(const QString& Text) {
  TStringList List;
  MakeSemicolonList(List);
  List.SetDelimitedText(Text);
  return List.ToStringList();
}

QString TKvCommaTextForm::JoinLines(const QStringList& Lines) {
  TStringList List;
  MakeSemicolonList(List);
  List.SetStringList(Lines);
  return List.DelimitedText();
}

void TKvCommaTextForm::Setup(const QString& ACaption, const QString& APrompt, const QString& Text, bool IsDirList) {
  setWindowTitle(ACaption);
  FPrompt->setText(APrompt);
  FBrowse->setVisible(IsDirList);
  FList->clear();
  FList->addItems(SplitText(Text));
  // Starts with no current line, so Replace, Delete, Up and Down are disabled until one is picked.
  FList->setCurrentRow(-1);
  FList->clearSelection();
  FEdit->clear();
  UpdateActions();
}

QStringList TKvCommaTextForm::Lines() const {
  QStringList Result;
  for (int I = 0; I < FList->count(); ++I) Result << FList->item(I)->text();
  return Result;
}

QString TKvCommaTextForm::ResultText() const { return JoinLines(Lines()); }

bool TKvCommaTextForm::Execute(const QString& ACaption, const QString& APrompt, QString& Text, bool IsDirList) {
  std::unique_ptr<TKvCommaTextForm> Form(TBaseForm::Create<TKvCommaTextForm>());
  Form->Setup(ACaption, APrompt, Text, IsDirList);
  // On Cancel the caller's Text stays untouched. The form outlives exec, so its list can still be
  // read afterwards.
  if (Form->exec() != QDialog::Accepted) return false;
  Text = Form->ResultText();
  return true;
}

// Keeps Add and Replace from bringing in a duplicate: with "C:\Lib" in the list, "c:\lib" is not
// new. Duplicates already in the text given to Setup are not removed.
bool TKvCommaTextForm::InputIsNew() const {
  const QString Input = FEdit->text();
  if (Input.isEmpty()) return false;
  for (int I = 0; I < FList->count(); ++I)
    if (FList->item(I)->text().compare(Input, Qt::CaseInsensitive) == 0) return false;
  return true;
}

void TKvCommaTextForm::UpdateActions() {
  // A current item need not be selected, for instance after a Ctrl+click on it; the buttons then
  // act as if there were no line. With three lines, row 0 allows only Down and row 2 only Up.
  const int Row = FList->currentItem() != nullptr && FList->currentItem()->isSelected() ? FList->currentRow() : -1;
  const bool New = InputIsNew();
  FAdd->setEnabled(New);
  FReplace->setEnabled(New && Row >= 0);
  FDelete->setEnabled(Row >= 0);
  FUp->setEnabled(Row > 0);
  FDown->setEnabled(Row >= 0 && Row < FList->count() - 1);
}

void TKvCommaTextForm::AddLine() {
  if (!InputIsNew()) return;
  FList->addItem(FEdit->text());
  // The new line becomes the current one, so that it can be moved or deleted at once.
  FList->setCurrentRow(FList->count() - 1);
  UpdateActions();
}

void TKvCommaTextForm::ReplaceLine() {
  const int Row = FList->currentRow();
  if (!InputIsNew() || Row < 0) return;
  FList->item(Row)->setText(FEdit->text());
  // Needed here because the input itself did not change: its text is now in the list, so Add and
  // Replace must go off.
  UpdateActions();
}

void TKvCommaTextForm::DeleteLine() {
  const int Row = FList->currentRow();
  if (Row < 0) return;
  // takeItem hands the item over to the caller, who must delete it.
  delete FList->takeItem(Row);
  // Selects the line that moved into the gap, or the new last one: deleting row 2 of three leaves
  // two lines, and min(2, 1) selects row 1.
  if (FList->count() > 0) FList->setCurrentRow(std::min(Row, FList->count() - 1));
  UpdateActions();
}

void TKvCommaTextForm::MoveLine(int Delta) {
  const int Row = FList->currentRow();
  const int Target = Row + Delta;
  if (Row < 0 || Target < 0 || Target >= FList->count()) return;
  // The target row holds for both directions although the item is taken out first: moving A down
  // in A, B, C leaves B, C, and inserting at 1 gives B, A, C. Taking the item shifts the current
  // row, hence the explicit setCurrentRow afterwards.
  QListWidgetItem* Item = FList->takeItem(Row);
  FList->insertItem(Target, Item);
  FList->setCurrentRow(Target);
  UpdateActions();
}

void TKvCommaTextForm::MoveUp() { MoveLine(-1); }
void TKvCommaTextForm::MoveDown() { MoveLine(1); }

// Only the list lines are tested for being folders; the input and the remembered paths are
// returned as they stand. The result can be empty when nothing has been chosen yet.
QString TKvCommaTextForm::BrowseStartFolder() const {
  if (!FEdit->text().isEmpty()) return FEdit->text();
  if (!FLastSelectedPath.isEmpty()) return FLastSelectedPath;
  for (int I = FList->count() - 1; I >= 0; --I) {
    const QString Line = FList->item(I)->text();
    if (!Line.isEmpty() && QFileInfo(Line).isDir()) return Line;
  }
  return GlobalLastSelectedPath();
}

void TKvCommaTextForm::FolderChosen(const QString& Folder) {
  if (Folder.isEmpty()) return;
  // Qt's file dialog answers with forward slashes; on Windows "C:/Lib" becomes "C:\Lib" before it
  // is shown and remembered.
  const QString Native = QDir::toNativeSeparators(Folder);
  FEdit->setText(Native);
  FLastSelectedPath = Native;
  GlobalLastSelectedPath() = Native;
}

void TKvCommaTextForm::Browse() {
  QFileDialog Dialog(this, QStringLiteral("Select directory"), BrowseStartFolder());
  Dialog.setFileMode(QFileDialog::Directory);
  Dialog.setOption(QFileDialog::ShowDirsOnly, true);
  Dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // The check for an empty selection must come first, as constFirst needs at least one element.
  if (Dialog.exec() == QDialog::Accepted && !Dialog.selectedFiles().isEmpty())
    FolderChosen(Dialog.selectedFiles().constFirst());
}

// Accepting and rejecting a QDialog both end in done, so the form state is saved after Cancel as
// well as after OK.
void TKvCommaTextForm::done(int Result) {
  FormStateStore().SaveFormState(this);
  TFormEx::done(Result);
}

}  // namespace kyx
