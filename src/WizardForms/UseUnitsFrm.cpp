/*
 * Runs a modal dialog that filters a list of units as the user types and returns either a unit
 * list text with a section flag or a set of files to open. Key presses pass through the event
 * filter, which notes the key before the edit changes; the edit's change then filters the form's
 * model and hands the matching indices to the list. Moving in the list writes the name back to the
 * edit, so two flags keep these directions from feeding each other. Closing goes through done,
 * which checks the result before saving state. The hook functions create the form and act on its
 * result.
 */
#include "WizardForms/UseUnitsFrm.h"

#include "Common/Kyx.StyleSupport.h"
#include "Controls/KindBtns.h"
#include "Platform/Vcl/ThemeImages.h"
#include "Wizards/UsesClauseSrv.h"
#include "World/AppExceptions.h"
#include "World/FormStates.h"
#include "World/Kyx.HistoryManager.h"

#include <QAbstractListModel>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kyx {

namespace {

// Bounds both the menu's column entries and the clamp in SetColumns, so a clamped count has a
// matching action in FColumnActions.
constexpr int MaxColumns = 5;
const QString SelectedFilePrefix = QStringLiteral("Selected file: ");

// Returned by reference, so the list that BuildUnitList reads is the same one CheckClose adds to
// after an accepted OK.
TStrings& UsedUnitsHistory() { return HistoryManager().GetHistory(UsedUnitsHistoryName.toString()); }

// Restores the uses-clause server's preset receiver when it goes.
class TPresetReceiverScope {
public:
  // The previous receiver is read in the initialiser list, before the body replaces it; the other
  // way round the destructor would put back the new receiver instead of the old one.
  explicit TPresetReceiverScope(TUsesClauseServer::TAddUsesEvent Receiver)
      : FPrevious(UsesClauseServer().OnAddUses()) {
    UsesClauseServer().SetOnAddUses(std::move(Receiver));
  }
  ~TPresetReceiverScope() { UsesClauseServer().SetOnAddUses(std::move(FPrevious)); }
  TPresetReceiverScope(const TPresetReceiverScope&) = delete;
  TPresetReceiverScope& operator=(const TPresetReceiverScope&) = delete;

private:
  TUsesClauseServer::TAddUsesEvent FPrevious;
};

}  // namespace

// --- the list's model and delegate -------------------------------------------------------------

// The names shown: rows over the dialog model's units.
class TUseUnitsListModel : public QAbstractListModel {
public:
  // Only a reference to the form's model is kept. The rows are indices into that model, so after
  // the model is rebuilt SetMatches has to follow before a row is read again.
  TUseUnitsListModel(const TUseUnitsModel& Model, QObject* Parent) : QAbstractListModel(Parent), FModel(Model) {}

  // A reset makes the view drop its current item and selection, which is why ShowFilter sets the
  // current row again after calling this.
  void SetMatches(std::vector<int> Matches) {
    beginResetModel();
    FMatches = std::move(Matches);
    endResetModel();
  }
  const std::vector<int>& Matches() const { return FMatches; }
  // Maps a list row to a model unit: with matches 4 and 9, row 1 gives unit 9. A row outside the
  // matches throws from at().
  const TUseUnit& UnitAt(int Row) const { return FModel.Unit(FMatches.at(Row)); }

  int rowCount(const QModelIndex& Parent) const override {
    // The list is flat: a valid parent is an item, and items have no children.
    return Parent.isValid() ? 0 : static_cast<int>(FMatches.size());
  }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (!Index.isValid() || Index.row() >= rowCount({})) return {};
    const TUseUnit& unit = UnitAt(Index.row());
    if (Role == Qt::DisplayRole) return unit.Name;
    if (Role == Qt::ToolTipRole) return unit.FileName.isEmpty() ? QVariant() : QVariant(unit.FileName);
    // The delegate reads the path through this role; it may be empty, and then no path is drawn.
    if (Role == Qt::UserRole) return unit.FileName;
    return {};
  }

private:
  const TUseUnitsModel& FModel;
  std::vector<int> FMatches;
};

// One item: the name 2 pixels from the left, vertically centred; in the one-column layout with
// paths shown, the file 8 pixels after it in grey (the text colour when selected).
class TUseUnitsItemDelegate : public QStyledItemDelegate {
public:
  explicit TUseUnitsItemDelegate(TKyxUseUnitsForm* Form) : QStyledItemDelegate(Form), FForm(Form) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QStyleOptionViewItem option = Option;
    initStyleOption(&option, Index);
    // The name is taken out of the option before the style draws the item, so the style paints
    // only the background, selection and focus. With the text left in, the name would be drawn
    // twice.
    const QString name = option.text;
    option.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &option, Painter, widget);
    const bool selected = (Option.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = (Option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    const QColor text = Option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    Painter->save();
    Painter->setFont(Option.font);
    Painter->setPen(text);
    QRect rect = Option.rect.adjusted(TKyxUseUnitsForm::NameIndent, 0, 0, 0);
    Painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (FForm->PathsShown()) {
      const QString file = Index.data(Qt::UserRole).toString();
      if (!file.isEmpty()) {
        // The path starts where the name ends plus the gap: for an item at x 0 and a name 60
        // pixels wide, the name starts at 2 and the path at 2 + 60 + 8 = 70.
        rect.setLeft(rect.left() + Option.fontMetrics.horizontalAdvance(name) + TKyxUseUnitsForm::PathGap);
        QColor grey = ColorToQColor(TKyxStyle::MapSystemColor(TKyxUseUnitsForm::PathColor));
        Painter->setPen(selected ? text : grey);
        Painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, file);
      }
    }
    Painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const int height = TKyxUseUnitsForm::ItemHeight(Option.font);
    const QListView* view = FForm->UnitList();
    const int viewWidth = view ? view->viewport()->width() : 0;
    // With several columns each item gets an equal share of the viewport, 500 pixels over 3
    // columns giving 166. The lower bound of 1 keeps the width positive while the viewport has no
    // size yet.
    if (FForm->Columns() > 1) return {std::max(viewWidth / FForm->Columns(), 1), height};
    int width = TKyxUseUnitsForm::NameIndent + Option.fontMetrics.horizontalAdvance(Index.data().toString()) + 4;
    if (FForm->PathsShown())
      width += TKyxUseUnitsForm::PathGap + Option.fontMetrics.horizontalAdvance(Index.data(Qt::UserRole).toString());
    // A row is at least as wide as the viewport and grows beyond it for long content. A 60 pixel
    // name with a 200 pixel path needs 2 + 60 + 4 + 8 + 200 = 274, so a 400 pixel viewport still
    // gives 400.
    return {std::max(width, viewWidth), height};
  }

private:
  TKyxUseUnitsForm* FForm;
};

// --- the form -------------------------------------------------------------------------------------

TKyxUseUnitsForm::TKyxUseUnitsForm(bool OpenUnitMode, QWidget* AOwner)
    : TFormEx(AOwner), FOpenUnitMode(OpenUnitMode), FModel(OpenUnitMode) {
  setObjectName(QStringLiteral("TKyxUseUnitsForm"));
  // The controls come first because SetCustomFormState writes to the check boxes, the combo box
  // and the column actions. The unit list comes last because it is built from the settings those
  // controls hold.
  BuildControls();
  resize(520, 440);
  FormStateStore().GetFormState(this, StateName());
  FormStateStore().GetCustomFormState(this, StateName());
  // Setting the search controls raises this flag. The build below already uses their present
  // values, so the next page change needs no second one.
  FSearchPathsChanged = false;
  BuildUnitList();
  FEdit->setFocus();
}

TKyxUseUnitsForm::~TKyxUseUnitsForm() {
  // The watched widgets are children that outlive this body and are deleted by a base destructor,
  // so the filters are taken off while the form is still whole.
  FUnitList->removeEventFilter(this);
  FUnitList->viewport()->removeEventFilter(this);
  FEdit->removeEventFilter(this);
}

// Each mode has its own name, so the columns, paths and search settings of one do not overwrite
// those of the other.
QString TKyxUseUnitsForm::StateName() const {
  return FOpenUnitMode ? QStringLiteral("KyxOpenUnitDialog") : QStringLiteral("KyxUseUnitDialog");
}

void TKyxUseUnitsForm::BuildControls() {
  setWindowTitle(FOpenUnitMode ? QStringLiteral("Open Unit") : QStringLiteral("Use units"));
  setMinimumSize(360, 300);
  FPages = new QTabWidget(this);
  FPages->setObjectName(QStringLiteral("Pages"));
  FUnitsPage = BuildUnitsPage();
  FOptionsPage = BuildOptionsPage();
  FPages->addTab(FUnitsPage, QStringLiteral("Units"));
  FPages->addTab(FOptionsPage, QStringLiteral("Options"));
  // Connected after the tabs are added: inserting the first tab already changes the current index
  // and would call PageChanged during construction.
  connect(FPages, &QTabWidget::currentChanged, this, [this](int Index) { GuardedCall([&] { PageChanged(Index); }); });

  FAddSelectedBtn = new QPushButton(QStringLiteral("Add &Selected"), this);
  FAddSelectedBtn->setObjectName(QStringLiteral("AddSelectedBtn"));
  FAddSelectedBtn->setToolTip(QStringLiteral("Add all selected units."));
  FAddSelectedBtn->setAutoDefault(false);
  connect(FAddSelectedBtn, &QPushButton::clicked, this, [this] { GuardedCall([this] { AddSelected(); }); });
  FOKBtn = new TKindButton(this);
  FOKBtn->setObjectName(QStringLiteral("OKBtn"));
  FOKBtn->SetKind(bkOK);
  FCancelBtn = new TKindButton(this);
  FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  FCancelBtn->SetKind(bkCancel);
  FOpenFileBtn = new TKindButton(this);
  FOpenFileBtn->setObjectName(QStringLiteral("OpenFileBtn"));
  FOpenFileBtn->SetCaption(QStringLiteral("Open &File"));
  FOpenFileBtn->setToolTip(QStringLiteral("Just open selected file(s).\nDon't add to uses clause"));
  // With this result CheckClose collects the selected files instead of reading the edit, and the
  // hook opens them once exec has returned.
  FOpenFileBtn->SetModalResult(mrYes);
  FOpenFileBtn->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FAddSelectedBtn);
  buttons->addStretch(1);
  buttons->addWidget(FOKBtn);
  buttons->addWidget(FCancelBtn);
  buttons->addWidget(FOpenFileBtn);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FPages, 1);
  layout->addLayout(buttons);

  // The controls that open-unit mode does not use are hidden but still created, so methods such as
  // SetIsPublic can use them without testing the mode.
  if (FOpenUnitMode) {
    FUnitsLabel->setText(QStringLiteral("&Unit to open"));
    FAddSelectedBtn->hide();
    FOpenFileBtn->hide();
    FPresetsBtn->hide();
    FOperationGroup->hide();
  }
}

QWidget* TKyxUseUnitsForm::BuildUnitsPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("UnitsPage"));

  FOperationGroup = new QGroupBox(QStringLiteral("Operation"), page);
  FOperationGroup->setObjectName(QStringLiteral("OperationGroup"));
  FInterfaceAction = new QAction(QStringLiteral("&Add to interface uses clause  (Alt+Up)"), this);
  FInterfaceAction->setObjectName(QStringLiteral("InterfaceAction"));
  FImplementationAction = new QAction(QStringLiteral("Add to &implementation uses clause  (Alt+Down)"), this);
  FImplementationAction->setObjectName(QStringLiteral("ImplementationAction"));
  FInterfaceRadio = new QRadioButton(FInterfaceAction->text(), FOperationGroup);
  FInterfaceRadio->setObjectName(QStringLiteral("InterfaceRadio"));
  FImplementationRadio = new QRadioButton(FImplementationAction->text(), FOperationGroup);
  FImplementationRadio->setObjectName(QStringLiteral("ImplementationRadio"));
  // A radio click triggers its action, and the action calls SetIsPublic, which checks the buttons.
  // This does not loop, because setChecked emits no clicked signal. SectionKey triggers the same
  // actions for Alt+Up and Alt+Down.
  connect(FInterfaceAction, &QAction::triggered, this, [this] { SetIsPublic(true); });
  connect(FImplementationAction, &QAction::triggered, this, [this] { SetIsPublic(false); });
  connect(FInterfaceRadio, &QRadioButton::clicked, FInterfaceAction, &QAction::trigger);
  connect(FImplementationRadio, &QRadioButton::clicked, FImplementationAction, &QAction::trigger);
  auto* operation = new QVBoxLayout(FOperationGroup);
  operation->addWidget(FInterfaceRadio);
  operation->addWidget(FImplementationRadio);
  FInterfaceRadio->setChecked(true);
  FOperationGroup->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  FUnitsLabel = new QLabel(QStringLiteral("&Units to add"), page);
  FUnitsLabel->setObjectName(QStringLiteral("UnitsLabel"));
  FEdit = new QLineEdit(page);
  FEdit->setObjectName(QStringLiteral("UnitsEdit"));
  FUnitsLabel->setBuddy(FEdit);
  FEdit->installEventFilter(this);
  // textEdited reports changes by the user only; text set by the program, as in SetEditText, does
  // not start another filtering.
  connect(FEdit, &QLineEdit::textEdited, this, [this](const QString& Text) { GuardedCall([&] { EditChanged(Text); }); });
  FPresetsBtn = new QToolButton(page);
  FPresetsBtn->setObjectName(QStringLiteral("PresetsBtn"));
  FPresetsBtn->setToolTip(QStringLiteral("Add predefined modules"));
  // A one-colour theme symbol: drawn in the button's text colour, it shows on a dark page too.
  FPresetsBtn->setIcon(TThemeImages::Icon(QStringLiteral("UseUnitsPresets"), {u"view-list-details"}));
  FPresetsBtn->setAutoRaise(true);
  connect(FPresetsBtn, &QToolButton::clicked, this, [this] { GuardedCall([this] { ShowPresetsMenu(); }); });
  FPresetsMenu = new QMenu(this);
  FPresetsMenu->setObjectName(QStringLiteral("PresetsMenu"));
  FPresetsMenu->setToolTipsVisible(true);

  FListModel = new TUseUnitsListModel(FModel, this);
  FUnitList = new QListView(page);
  FUnitList->setObjectName(QStringLiteral("UnitList"));
  FUnitList->setModel(FListModel);
  FUnitList->setItemDelegate(new TUseUnitsItemDelegate(this));
  FUnitList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  FUnitList->setUniformItemSizes(true);
  FUnitList->setViewMode(QListView::ListMode);
  FUnitList->setMovement(QListView::Static);
  FUnitList->setResizeMode(QListView::Adjust);
  FUnitList->setFlow(QListView::TopToBottom);
  FUnitList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FUnitList->setContextMenuPolicy(Qt::CustomContextMenu);
  // Key presses arrive at the list itself and resizes of the visible area at its viewport, so both
  // need the filter.
  FUnitList->installEventFilter(this);
  FUnitList->viewport()->installEventFilter(this);
  // The selection model comes into being with setModel, so this connection has to follow it, and
  // setting another model would leave it on the old selection model.
  connect(FUnitList->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { GuardedCall([this] { CurrentChanged(); }); });
  // In use-unit mode mrOk accepts the edit's text, not the list's selection. In open-unit mode
  // CheckClose treats mrOk and mrYes alike and takes the selected files.
  connect(FUnitList, &QListView::doubleClicked, this, [this] { SetModalResult(FOpenUnitMode ? mrYes : mrOk); });

  FListMenu = new QMenu(this);
  FListMenu->setObjectName(QStringLiteral("ListMenu"));
  // The group is exclusive, so SetColumns needs to check only the new action and the previous one
  // is cleared. setChecked emits no triggered signal, so this does not call SetColumns again.
  auto* columnGroup = new QActionGroup(this);
  for (int columns = 1; columns <= MaxColumns; ++columns) {
    QAction* action = FListMenu->addAction(columns == 1 ? QStringLiteral("1 column") : QStringLiteral("%1 columns").arg(columns));
    action->setObjectName(QStringLiteral("Columns%1Action").arg(columns));
    action->setCheckable(true);
    columnGroup->addAction(action);
    connect(action, &QAction::triggered, this, [this, columns] { SetColumns(columns); });
    FColumnActions.push_back(action);
  }
  FListMenu->addSeparator();
  FShowPathsAction = FListMenu->addAction(QStringLiteral("Show Paths"));
  FShowPathsAction->setObjectName(QStringLiteral("ShowPathsAction"));
  FShowPathsAction->setCheckable(true);
  connect(FShowPathsAction, &QAction::triggered, this, [this](bool Checked) { SetShowPaths(Checked); });
  connect(FUnitList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& Pos) { FListMenu->popup(FUnitList->viewport()->mapToGlobal(Pos)); });

  FSelectedFileLbl = new QLabel(SelectedFilePrefix, page);
  FSelectedFileLbl->setObjectName(QStringLiteral("SelectedFileLbl"));
  // Without an explicit minimum the label would ask for the full width of its text, and a long
  // path would stop the window from being made narrower.
  FSelectedFileLbl->setMinimumWidth(1);
  FSelectedFileLbl->setTextFormat(Qt::PlainText);

  auto* editRow = new QHBoxLayout;
  editRow->addWidget(FEdit, 1);
  editRow->addWidget(FPresetsBtn);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(FOperationGroup);
  layout->addWidget(FUnitsLabel);
  layout->addLayout(editRow);
  layout->addWidget(FUnitList, 1);
  layout->addWidget(FSelectedFileLbl);
  // These two setters check menu actions and lay out the list, so they come after the list and its
  // menu have been built.
  SetColumns(1);
  SetShowPaths(true);
  return page;
}

QWidget* TKyxUseUnitsForm::BuildOptionsPage() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("OptionsPage"));
  auto* paths = new QGroupBox(QStringLiteral("Search units on paths"), page);
  paths->setObjectName(QStringLiteral("SearchPathsGroup"));
  auto* pathsColumn = new QVBoxLayout(paths);
  const QString captions[] = {QStringLiteral("Project Search path"), QStringLiteral("IDE Library path"),
                              QStringLiteral("IDE Browsing path")};
  const char* names[] = {"ProjectPathBox", "LibraryPathBox", "BrowsingPathBox"};
  // The position of a box is the numeric value of its TUseUnitSearchPath, as SearchPaths and
  // SetSearchPaths cast the index. Captions, names and enum values must keep the same order.
  for (int i = 0; i < 3; ++i) {
    auto* box = new QCheckBox(captions[i], paths);
    box->setObjectName(QString::fromLatin1(names[i]));
    box->setChecked(true);
    // A change is only noted here; the list is rebuilt when the user returns to the units page, so
    // several changes cost one build.
    connect(box, &QCheckBox::toggled, this, [this] { FSearchPathsChanged = true; });
    pathsColumn->addWidget(box);
    FSearchPathBoxes.push_back(box);
  }
  auto* projects = new QGroupBox(QStringLiteral("&Project files"), page);
  projects->setObjectName(QStringLiteral("ProjectFilesGroup"));
  FProjectFilesHint = new QLabel(projects);
  FProjectFilesHint->setObjectName(QStringLiteral("ProjectFilesHint"));
  const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
  FProjectFilesHint->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize, iconSize));
  FProjectFilesHint->setToolTip(QStringLiteral("The units of the project files are listed with their source files."));
  FProjectFilesCombo = new QComboBox(projects);
  FProjectFilesCombo->setObjectName(QStringLiteral("ProjectFilesCombo"));
  FProjectFilesCombo->addItems({QStringLiteral("Do not search in project files"), QStringLiteral("Search in files from current project"),
                                QStringLiteral("Search in files from project group")});
  // The item index doubles as the TUseUnitProjectFiles value, so the items must stay in enum
  // order. The index is set before the connection below and does not count as a change.
  FProjectFilesCombo->setCurrentIndex(uupfActiveProject);
  connect(FProjectFilesCombo, &QComboBox::currentIndexChanged, this, [this] { FSearchPathsChanged = true; });
  auto* projectsRow = new QHBoxLayout(projects);
  projectsRow->addWidget(FProjectFilesHint);
  projectsRow->addWidget(FProjectFilesCombo, 1);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(paths);
  layout->addWidget(projects);
  layout->addStretch(1);
  return page;
}

const std::vector<int>& TKyxUseUnitsForm::Matches() const { return FListModel->Matches(); }

QString TKyxUseUnitsForm::Modules() const { return FEdit->text(); }

void TKyxUseUnitsForm::SetModules(const QString& Value) { SetEditText(Value); }

void TKyxUseUnitsForm::SetEditText(const QString& Text) {
  // While this is set EditChanged returns at once, so text written by the program neither filters
  // the list nor starts a completion.
  FChangingText = true;
  FEdit->setText(Text);
  FChangingText = false;
}

void TKyxUseUnitsForm::SetIsPublic(bool Value) {
  FIsPublic = Value;
  FInterfaceRadio->setChecked(Value);
  FImplementationRadio->setChecked(!Value);
}

TUseUnitProjectFiles TKyxUseUnitsForm::ProjectFiles() const {
  // A combo box without a current item reports -1, which becomes 0 here.
  return static_cast<TUseUnitProjectFiles>(std::clamp(FProjectFilesCombo->currentIndex(), 0, 2));
}

void TKyxUseUnitsForm::SetProjectFiles(TUseUnitProjectFiles Value) { FProjectFilesCombo->setCurrentIndex(Value); }

TUseUnitSearchPaths TKyxUseUnitsForm::SearchPaths() const {
  TUseUnitSearchPaths paths;
  for (int i = 0; i < 3; ++i)
    if (FSearchPathBoxes[i]->isChecked()) paths.Include(static_cast<TUseUnitSearchPath>(i));
  return paths;
}

void TKyxUseUnitsForm::SetSearchPaths(TUseUnitSearchPaths Value) {
  for (int i = 0; i < 3; ++i) FSearchPathBoxes[i]->setChecked(Value.Contains(static_cast<TUseUnitSearchPath>(i)));
}

void TKyxUseUnitsForm::SetColumns(int Value) {
  // A count out of range is pulled in before it serves as an index: 9 becomes 5 and checks action
  // 4, 0 becomes 1 and checks action 0.
  FColumns = std::clamp(Value, 1, MaxColumns);
  FColumnActions[FColumns - 1]->setChecked(true);
  UpdateListLayout();
}

void TKyxUseUnitsForm::SetShowPaths(bool Value) {
  FPathsVisible = Value;
  FShowPathsAction->setChecked(Value);
  UpdateListLayout();
}

void TKyxUseUnitsForm::UpdateListLayout() {
  // One column lists top to bottom with a vertical scroll bar; more columns flow top to bottom
  // and on into the next column, scrolling sideways, each a fraction of the list's width.
  const int height = ItemHeight(FUnitList->font());
  if (FColumns == 1) {
    FUnitList->setWrapping(false);
    FUnitList->setGridSize(QSize());
  } else {
    FUnitList->setWrapping(true);
    // The division rounds down, so the columns fit the width: 500 pixels and 3 columns give cells
    // of 166, together 498. The grid is fixed until the next call, hence the call on each viewport
    // resize.
    FUnitList->setGridSize(QSize(std::max(FUnitList->viewport()->width() / FColumns, 1), height));
  }
  FUnitList->setHorizontalScrollBarPolicy(FColumns == 1 && !PathsShown() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  FUnitList->doItemsLayout();
  FUnitList->viewport()->update();
}

int TKyxUseUnitsForm::ItemHeight(const QFont& Font) {
  // QFontInfo gives the pixel size really used, while Font.pixelSize() is -1 for a font set in
  // points. At 13 pixels the row is 17 high for a point font and 15 for a pixel font.
  const int pixels = QFontInfo(Font).pixelSize();
  return pixels + (Font.pixelSize() > 0 ? 2 : 4);
}

int TKyxUseUnitsForm::CurrentListBoxIndex() const {
  const QModelIndex current = FUnitList->currentIndex();
  return current.isValid() ? current.row() : -1;
}

QString TKyxUseUnitsForm::CustomFormState() const {
  TUseUnitsState state;
  state.Columns = FColumns;
  // The user's choice is stored rather than PathsShown, which is false with several columns, so
  // the choice survives a multi-column layout.
  state.ShowPaths = FPathsVisible;
  state.SearchPaths = SearchPaths();
  state.ProjectFiles = ProjectFiles();
  return state.ToText();
}

void TKyxUseUnitsForm::SetCustomFormState(const QString& Value) {
  TUseUnitsState state;
  state.FromText(Value);
  SetColumns(state.Columns);
  SetShowPaths(state.ShowPaths);
  SetSearchPaths(state.SearchPaths);
  SetProjectFiles(state.ProjectFiles);
}

std::vector<int> TKyxUseUnitsForm::SelectedUnits() const {
  std::vector<int> rows;
  for (const QModelIndex& index : FUnitList->selectionModel()->selectedIndexes()) rows.push_back(index.row());
  // The selection model gives its indexes in no set order. Sorting puts rows 5 and 2 into list
  // order before they are turned into model indices, so joined names follow the list.
  std::sort(rows.begin(), rows.end());
  std::vector<int> units;
  units.reserve(rows.size());
  for (int row : rows) units.push_back(Matches().at(row));
  return units;
}

void TKyxUseUnitsForm::BuildUnitList() {
  const std::shared_ptr<IKyxUseUnitsServices> services = UseUnitsServices();
  // The old matches point into the model that this call replaces, so ShowFilter must follow.
  // Open-unit mode passes no history. The flag is cleared only after the build, so a build that
  // throws stays due.
  FModel.Build(services.get(), ProjectFiles(), SearchPaths(), FOpenUnitMode ? nullptr : &UsedUnitsHistory());
  FSearchPathsChanged = false;
  // The edit's text stays; its names are shown again, without completing it.
  ShowFilter(FModel.Filter(FEdit->text(), 0), false);
}

void TKyxUseUnitsForm::ShowFilter(const TUseUnitsFilter& Filter, bool AllowCompletion) {
  // While this is set CurrentChanged leaves the edit alone; otherwise making the first match
  // current would overwrite what the user is typing.
  FUpdatingList = true;
  FListModel->SetMatches(Filter.Matches);
  if (Filter.Selected >= 0) {
    const QModelIndex index = FListModel->index(Filter.Selected);
    FUnitList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    FUnitList->scrollTo(index);
  } else {
    FUnitList->selectionModel()->clear();
  }
  FUpdatingList = false;
  UpdateSelectedFile();
  if (AllowCompletion && Filter.Complete && Filter.Selected >= 0) {
    // The text goes in before the selection, because setText drops any selection. With SysUtils,
    // start 3 and length 5, the edit shows the full name with Utils selected, and the next typed
    // character replaces that part.
    SetEditText(FListModel->UnitAt(Filter.Selected).Name);
    FEdit->setSelection(Filter.SelStart, Filter.SelLength);
  }
}

void TKyxUseUnitsForm::EditChanged(const QString& Text) {
  if (FChangingText) return;
  // EditKey stored this key just before the edit handled it. It is used once and cleared, so a
  // later change without a key press, such as a paste from the context menu, is filtered with 0.
  const int lastKey = FLastKey;
  FLastKey = 0;
  ShowFilter(FModel.Filter(Text, lastKey), true);
}

void TKyxUseUnitsForm::SetCurrentRow(int Row) {
  // A negative row means there is nothing to move to, and the list and edit stay as they are.
  // Other rows must lie within the matches.
  if (Row < 0) return;
  const QModelIndex index = FListModel->index(Row);
  FUpdatingList = true;
  FUnitList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
  FUnitList->scrollTo(index);
  FUpdatingList = false;
  // CurrentChanged is held back by the flag above, so the name is written to the edit here.
  SetEditText(FListModel->UnitAt(Row).Name);
  UpdateSelectedFile();
}

void TKyxUseUnitsForm::CurrentChanged() {
  UpdateSelectedFile();
  if (FUpdatingList) return;
  // A click or a move in the list: the edit takes the name, without completion.
  const int row = CurrentListBoxIndex();
  if (row >= 0) SetEditText(FListModel->UnitAt(row).Name);
}

void TKyxUseUnitsForm::UpdateSelectedFile() {
  const int row = CurrentListBoxIndex();
  const QString file = row >= 0 && row < static_cast<int>(Matches().size()) ? FListModel->UnitAt(row).FileName : QString();
  const QFontMetrics metrics(FSelectedFileLbl->font());
  // The prefix and 4 spare pixels come off the label's width: 300 with a prefix of 80 leaves 216
  // for the path. A label narrower than that gives a negative number, raised to 0 below. The tool
  // tip keeps the full path.
  const int room = FSelectedFileLbl->width() - metrics.horizontalAdvance(SelectedFilePrefix) - 4;
  FSelectedFileLbl->setText(SelectedFilePrefix + metrics.elidedText(file, Qt::ElideMiddle, std::max(room, 0)));
  FSelectedFileLbl->setToolTip(file);
}

bool TKyxUseUnitsForm::SectionKey(QKeyEvent* Event) {
  // The keypad modifier is masked out because arrow keys can carry it; otherwise Alt with such an
  // arrow would not match. In open-unit mode there is no section to choose.
  if (FOpenUnitMode || (Event->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return false;
  if (Event->key() == Qt::Key_Up) {
    FInterfaceAction->trigger();
    return true;
  }
  if (Event->key() == Qt::Key_Down) {
    FImplementationAction->trigger();
    return true;
  }
  return false;
}

bool TKyxUseUnitsForm::EditKey(QKeyEvent* Event) {
  // True consumes the key, so the edit never sees it; false lets the edit handle it, after which
  // EditChanged picks up FLastKey.
  if (SectionKey(Event)) return true;
  const Qt::KeyboardModifiers modifiers = Event->modifiers() & ~Qt::KeypadModifier;
  TUseUnitsKey key;
  if (Event->key() == Qt::Key_Up && modifiers == Qt::NoModifier) key = TUseUnitsKey::Up;
  else if (Event->key() == Qt::Key_Down && modifiers == Qt::NoModifier) key = TUseUnitsKey::Down;
  else if (Event->key() == Qt::Key_F4 && modifiers == Qt::NoModifier) key = TUseUnitsKey::F4;
  else if (Event->key() == Qt::Key_End && modifiers == Qt::ControlModifier) key = TUseUnitsKey::CtrlEnd;
  else {
    // The character the key types decides whether the change completes the name.
    if (Event->key() == Qt::Key_Backspace) FLastKey = 8;
    else if (Event->key() == Qt::Key_Delete) FLastKey = 127;
    else FLastKey = Event->text().isEmpty() ? 0 : Event->text().at(0).unicode();
    return false;
  }
  // A list that cannot take the focus ignores the navigation keys.
  if (!FUnitList->isEnabled() || !FUnitList->isVisible()) return true;
  // With the focus in the list, further arrow keys are handled by the list itself and reach the
  // edit through CurrentChanged.
  FUnitList->setFocus();
  const int current = CurrentListBoxIndex();
  // Tells MoveCurrent whether the edit holds something other than the current name: Sys against a
  // current SysUtils differs. The comparison is case-sensitive, and without a current item it is
  // false.
  const bool differs = current >= 0 && FListModel->UnitAt(current).Name != FEdit->text();
  SetCurrentRow(TUseUnitsModel::MoveCurrent(key, current, FListModel->rowCount({}), differs));
  return true;
}

bool TKyxUseUnitsForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(Event);
    if (Watched == FEdit) return EditKey(key);
    if (Watched == FUnitList) return SectionKey(key);
  } else if (Event->type() == QEvent::Resize && Watched == FUnitList->viewport()) {
    // The cell width of a multi-column layout is a fraction of the viewport and has to be worked
    // out again. The event itself still goes on to the base class.
    if (FColumns > 1) UpdateListLayout();
  }
  return TFormEx::eventFilter(Watched, Event);
}

void TKyxUseUnitsForm::resizeEvent(QResizeEvent* Event) {
  TFormEx::resizeEvent(Event);
  // The path was shortened for the old label width, so it is fitted again.
  UpdateSelectedFile();
}

void TKyxUseUnitsForm::PageChanged(int Index) {
  if (FPages->widget(Index) == FUnitsPage && FSearchPathsChanged) BuildUnitList();
}

void TKyxUseUnitsForm::ShowPresetsMenu() {
  TUsesMenu menu = UsesClauseServer().BuildSubMenu();
  FPresetsMenu->clear();
  for (std::size_t i = 0; i < menu.Items.size(); ++i) {
    const TMenuChoiceItem& item = menu.Items[i];
    if (item.Caption.isEmpty()) {
      FPresetsMenu->addSeparator();
      continue;
    }
    QAction* action = FPresetsMenu->addAction(item.Caption);
    action->setToolTip(item.Hint);
    action->setEnabled(item.Enabled);
    // Items and Actions run in parallel, separators included, so the action is found by the item's
    // own index. The handler is copied out because the local menu is gone when this function
    // returns, while the menu actions stay until the next clear.
    connect(action, &QAction::triggered, this, [click = menu.Actions[i].Click] {
      if (click) GuardedCall(click);
    });
  }
  // exec returns only when the menu has closed, so a chosen preset comes to this dialog while the
  // scope is alive, and the previous receiver is back afterwards.
  const TPresetReceiverScope receiver([this](const QString& Units, bool IsPublic) { AddPreset(Units, IsPublic); });
  FPresetsMenu->exec(FPresetsBtn->mapToGlobal(QPoint(0, FPresetsBtn->height())));
}

void TKyxUseUnitsForm::AddPreset(const QString& Units, bool IsPublic) {
  SetEditText(TUseUnitsModel::AppendUnits(FEdit->text(), Units));
  SetIsPublic(IsPublic);
}

void TKyxUseUnitsForm::AddSelected() {
  // The text is set before the result, because CheckClose and the hook read the units from the
  // edit, not from the list.
  SetEditText(FModel.JoinNames(SelectedUnits()));
  SetModalResult(mrOk);
}

void TKyxUseUnitsForm::OpenFiles() const {
  const std::shared_ptr<IKyxUseUnitsServices> services = UseUnitsServices();
  if (!services) return;
  for (const QString& file : FFilesToOpen) services->OpenFile(file);
}

void TKyxUseUnitsForm::CheckClose(int Result) {
  if (Result == mrOk && !FOpenUnitMode) {
    // Raising here leaves the history untouched, since names are added only after the whole text
    // has been checked.
    const QStringList units = TUseUnitsModel::CheckUnits(FEdit->text());
    TUseUnitsModel::AddToUsedUnits(units, UsedUnitsHistory());
    return;
  }
  FFilesToOpen = FModel.CheckSourceFiles(SelectedUnits());
}

void TKyxUseUnitsForm::done(int Result) {
  if (Result == mrOk || Result == mrYes) {
    // Stays false when CheckClose throws. The result is then reset and the base done is not
    // called, so the dialog remains open for the user to correct the input. Cancel skips the
    // check.
    bool accepted = false;
    GuardedCall([&] {
      CheckClose(Result);
      accepted = true;
    });
    if (!accepted) {
      SetModalResult(mrNone);
      return;
    }
  }
  // Size and position are saved only for a normal window, so a maximised or minimised one does not
  // replace them. The custom state is saved in a separate guarded call, also after Cancel, so a
  // failure in one does not skip the other.
  if (windowState() == Qt::WindowNoState) GuardedCall([this] { FormStateStore().SaveFormState(this, StateName()); });
  GuardedCall([this] { FormStateStore().SaveCustomFormState(this, StateName()); });
  TFormEx::done(Result);
}

void TKyxUseUnitsForm::KyxStyleChanged() {
  AdjustColor(FUnitsPage);
  AdjustColor(FOptionsPage);
  // The delegate maps the path colour at each paint, so a repaint is enough to take on the new
  // style.
  FUnitList->viewport()->update();
}

// --- the hooks ------------------------------------------------------------------------------------

bool UseUnitDialogHook(QString& Modules, bool& IsPublic) {
  std::unique_ptr<TKyxUseUnitsForm> form(TBaseForm::Create<TKyxUseUnitsForm>(false));
  // The constructor has already listed the units for an empty edit, and setting the text does not
  // filter, so the list stays complete until the user types.
  form->SetModules(Modules);
  form->SetIsPublic(IsPublic);
  const int result = form->exec();
  if (result == mrOk) {
    Modules = form->Modules();
    IsPublic = form->IsPublic();
    return true;
  }
  // The files were collected when the dialog closed and are opened while the form object still
  // exists. Modules and IsPublic keep the caller's values unless the result is mrOk.
  if (result == mrYes) form->OpenFiles();
  return false;
}

bool UseUnitOpenFileHook() {
  std::unique_ptr<TKyxUseUnitsForm> form(TBaseForm::Create<TKyxUseUnitsForm>(true));
  const int result = form->exec();
  // Both accepting results lead to the same file list in this mode; any other result opens
  // nothing.
  if (result != mrOk && result != mrYes) return false;
  form->OpenFiles();
  return true;
}

void InitializeUseUnitsForm() { UsesClauseServer().SetAddUsesDialogHook(&UseUnitDialogHook); }

void FinalizeUseUnitsForm() { UsesClauseServer().SetAddUsesDialogHook(nullptr); }

}  // namespace kyx
