/*
 * Shows the current entities as a row of controls on a tool bar and turns the user's input into
 * edits. The host takes a selection, works out its kinds, language and container, and passes them
 * to each attribute, which decides whether it shows, whether it is enabled and what it offers. An
 * edit runs the other way: the attribute gets the provider's editor, has the host validate the
 * selection again and passes on the selection with the new value. The attributes live as long as
 * the tool bar and the compact mode stay the same.
 */
#include "IDEExplorer/EntityInsight/Kyx.EntityInsight.h"

#include "Common/Kyx.ImagesConst.h"
#include "Common/Kyx.StyleSupport.h"
#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/DropDownEdits.h"
#include "Controls/Kyx.Controls.Helper.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Controls/SizingPanels.h"
#include "Controls/StdPopups.h"
#include "Controls/TypeSelFrm.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ClassItems.h"
#include "Engine/Classifiers.h"
#include "Engine/CodeSnippets.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/EntityInsight/EditorInsightProviders.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "World/AppExceptions.h"
#include "World/DataTyp.h"
#include "World/DebugLog.h"
#include "World/Editable.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/TextStrm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <typeinfo>
#include <vector>

namespace kyx {

namespace {

// Kinds whose single entity may be renamed in the name box.
constexpr TCodeItems RenameKinds = TCodeItems{ckDelegate, ckFunctionPointer, ckMethodReference, ckUnhandledType,
                                              ckProcedure, ckField, ckMethod, ckProperty, ckEvent} +
                                   ClassKinds;
// Kinds whose (return) type the type edit changes.
constexpr TCodeItems TypeNameKinds{ckDelegate, ckFunctionPointer, ckMethodReference, ckProcedure,
                                   ckField,    ckMethod,          ckProperty,        ckEvent};

// "only" Allowed: the kind set is not empty and holds no other kind.
bool OnlyKinds(TCodeItems Kinds, TCodeItems Allowed) { return !Kinds.IsEmpty() && (Kinds - Allowed).IsEmpty(); }

// The cast is unchecked, so a list handed to the functions here must hold TCodeItem pointers.
TCodeItem* SelectionItem(TList* Selection, int Index) { return static_cast<TCodeItem*>(Selection->Get(Index)); }
int SelectionCount(TList* Selection) { return Selection ? Selection->Count() : 0; }

// The root of the tree Item belongs to.
const TCodeItem* TreeRoot(const TCodeItem* Item) {
  while (Item && Item->Parent()) Item = Item->Parent();
  return Item;
}

// The (return) type of a member or a delegate; empty for other items.
QString DataTypeName(const TCodeItem* Item) {
  if (const auto* Member = dynamic_cast<const TMemberItem*>(Item)) return Member->DataName();
  if (const auto* Delegate = dynamic_cast<const TDelegateItem*>(Item)) return Delegate->DataName();
  return QString();
}

// Whether a bar item shows: a tool button by its own Visible, another control unless hidden.
bool ControlShown(const QWidget* Control) {
  if (const auto* Button = qobject_cast<const TToolButton*>(Control)) return Button->Visible();
  return !Control->isHidden();
}

// A resizable panel of the bar holding one control that fills it, with the given margins.
TSizingPanel* NewEditPanel(QObject* Owner, const QString& Name, const QString& Text, int Width, int MaxWidth) {
  // An owner that is missing or is not a widget leaves the panel without a parent. The attribute
  // deletes it in any case, once AddControl has stored it.
  auto* Panel = new TSizingPanel(qobject_cast<QWidget*>(Owner));
  Panel->setObjectName(Name);
  Panel->setAccessibleName(Text);
  Panel->setToolTip(QStringLiteral("@Resize|Drag handle to resize"));
  Panel->setMaximumWidth(MaxWidth);
  Panel->SetWidth(Width);
  return Panel;
}

void PlaceInPanel(TSizingPanel* Panel, QWidget* Control, int RightMargin, int BottomMargin) {
  auto* Layout = new QHBoxLayout(Panel);
  Layout->setContentsMargins(0, 0, RightMargin, BottomMargin);
  Layout->setSpacing(0);
  Layout->addWidget(Control);
  Panel->Loaded();
}

// The name box's combo: tells when its list opens and closes.
class TNameComboBox final : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  std::function<void()> OnCloseUp;
  // Filters the list's keys before the list's own handling (Enter there selects a row).
  QObject* ListKeyFilter = nullptr;
  bool ListOpen() const { return view() && view()->isVisible(); }
  void showPopup() override {
    // The handler comes before the base call, so rows it fills in are there when the list is
    // shown.
    if (OnDropDown) GuardedCall(OnDropDown);
    QComboBox::showPopup();
    // The filter installed last runs first: ahead of the one the combo box puts on its list.
    if (ListKeyFilter && view()) {
      view()->removeEventFilter(ListKeyFilter);
      view()->installEventFilter(ListKeyFilter);
    }
  }
  void hidePopup() override {
    // The state is read before the base call closes the list. Calling hidePopup on a closed list,
    // as InactiveState and CancelMode may do, therefore does not report a close.
    const bool WasOpen = ListOpen();
    QComboBox::hidePopup();
    if (WasOpen && OnCloseUp) GuardedCall(OnCloseUp);
  }
};

bool IsEnterKey(int Key) { return Key == Qt::Key_Return || Key == Qt::Key_Enter; }

// Enter and Escape are dealt with before FilterEvent asks this, so there the answer matters for
// the arrow and page keys, which must still move through the list.
bool IsNavigationKey(int Key) {
  switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

// An event filter that hands the events to a function (the attributes' key and focus handling).
class TForwardingFilter : public QObject {
public:
  explicit TForwardingFilter(std::function<bool(QObject*, QEvent*)> Handler) : FHandler(std::move(Handler)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    // The answer stays false unless the handler got as far as returning true, so by default the
    // event goes on to the widget.
    bool Result = false;
    GuardedCall([&] { Result = FHandler(Watched, Event); });
    return Result;
  }

private:
  std::function<bool(QObject*, QEvent*)> FHandler;
};

}  // namespace

class TKyxNameAttribute::TNameKeyFilter : public TForwardingFilter {
  using TForwardingFilter::TForwardingFilter;
};

class TKyxTypeNameAttribute::TTypeKeyFilter : public TForwardingFilter {
  using TForwardingFilter::TForwardingFilter;
};

// --- TKyxEIAttribute ------------------------------------------------------------------------------

TKyxEIAttribute::TKyxEIAttribute(TEntityInsightHost* AHost) : FHost(AHost) {}

// The order is menu, control, action: the menu belongs to the button, and the button was bound to
// the action, which therefore goes last.
TKyxEIAttribute::~TKyxEIAttribute() {
  delete FMenu.data();
  delete FControl.data();
  delete FAction.data();
}

// Makes only the action, disabled until a selection enables it. Derived classes call this first,
// because AddButton and AddDropDown bind the action to the button they create.
void TKyxEIAttribute::CreateControls() {
  FAction = new TAction(FHost ? FHost->Actions() : nullptr);
  FAction->SetVisible(true);
  FAction->SetEnabled(false);
  FAction->OnExecute = [this](TObject* Sender) { ActionExecute(Sender); };
  FAction->OnUpdate = [this](TObject* Sender) { ActionUpdate(Sender); };
}

void TKyxEIAttribute::ActionExecute(TObject*) {}
void TKyxEIAttribute::ActionUpdate(TObject*) {}
int TKyxEIAttribute::GetMinHeight() { return 0; }
void TKyxEIAttribute::LanguageChange() {}
void TKyxEIAttribute::Cleared() {}
void TKyxEIAttribute::InactiveState() {}
void TKyxEIAttribute::Initialize() {}
void TKyxEIAttribute::ProviderChanged() {}
void TKyxEIAttribute::SetSelection(TList*, TCodeItems, TClassifierKind*) {}
void TKyxEIAttribute::UndeterminedState() {}

// The name comes from the dynamic type, so renaming a class changes it too. TKyxParamsAttribute
// loses the 4 letters of its prefix and the 9 of its suffix and gives "Params".
QString TKyxEIAttribute::TBItemName() const {
  QString Name = PlainClassName(typeid(*this));
  if (Name.startsWith(QStringLiteral("TKyx"), Qt::CaseInsensitive)) Name.remove(0, 4);
  if (Name.endsWith(QStringLiteral("Attribute"), Qt::CaseInsensitive)) Name.chop(9);
  return Name;
}

// Without a host the null editor answers, so the edits below call the result without a test.
IEntityInsightEditor* TKyxEIAttribute::GetEditor() const {
  return FHost ? FHost->Provider()->GetEditor() : NullEntityInsightEditor();
}

TSourceLanguage* TKyxEIAttribute::GetLanguage() const { return FHost ? FHost->Language() : DefaultLanguage; }

TEntityInsightProviderPtr TKyxEIAttribute::GetProvider() const {
  return FHost ? FHost->Provider() : NullEntityInsightProvider();
}

TToolBar* TKyxEIAttribute::GetToolbar() const { return FHost ? FHost->Toolbar() : nullptr; }

// The list returned is the host's own and not a copy. The next SelectEntities or SetProvider
// empties it, so it must not be kept beyond the edit.
TList* TKyxEIAttribute::ValidateSelection() const {
  if (!FHost) throw EAbort();
  return FHost->ValidateSelection();
}

QObject* TKyxEIAttribute::ControlOwner() const { return FHost ? FHost->parent() : nullptr; }

TToolButton* TKyxEIAttribute::AddButton() {
  TToolButton* Button = TToolBarHelper::AddButton(GetToolbar(), ControlOwner());
  Button->SetAction(FAction);
  FControl = Button;
  return Button;
}

TToolButton* TKyxEIAttribute::AddDropDown() {
  TToolButton* Button = TToolBarHelper::AddDropDown(GetToolbar(), ControlOwner());
  Button->SetAction(FAction);
  FControl = Button;
  FMenu = Button->DropdownMenu();
  return Button;
}

void TKyxEIAttribute::AddControl(QWidget* AControl) {
  TToolBarHelper::AddControl(GetToolbar(), AControl);
  FControl = AControl;
}

// False marks a selection whose entities differ. The bar repaints only when the flag really
// changes, as SetSelection sets it again for each new selection.
void TKyxEIAttribute::SetAllEqual(bool Value) {
  if (FAllEqual == Value) return;
  FAllEqual = Value;
  if (TToolBar* Bar = GetToolbar()) Bar->update();
}

void TTBXItemAttribute::InactiveState() {
  if (Action()) Action()->SetEnabled(false);
}

// --- TListAttributeBase ---------------------------------------------------------------------------

TListAttributeBase::~TListAttributeBase() {
  // The loop relies on a deleted action taking itself off the list, so that the count falls each
  // time. Going from the end leaves the other indexes as they are.
  if (FActionList)
    while (FActionList->ActionCount() > 0) delete FActionList->Actions(FActionList->ActionCount() - 1);
  FActionList.reset();
}

// The steps build on each other: the action list needs its images, CreateActions fills that list,
// and only then can the menu be made from it. A derived class adds its actions in CreateActions,
// as anything added later is missing from the menu.
void TListAttributeBase::CreateControls() {
  TTBXItemAttribute::CreateControls();
  FActionList = std::make_unique<TActionList>(nullptr);
  if (TToolBar* Bar = GetToolbar()) FActionList->SetImages(Bar->Images());
  TToolButton* Button = AddDropDown();
  // The whole button opens the menu.
  Button->SetStyle(tbsButton);
  Button->setPopupMode(QToolButton::InstantPopup);
  FToolButton = Button;
  CreateActions();
  QMenu* Menu = Button->DropdownMenu();
  if (!Menu) return;
  QString Category;
  for (int i = 0; i < FActionList->ActionCount(); ++i) {
    TCustomAction* Value = FActionList->Actions(i);
    // A separator goes in wherever the category differs from the one before. Actions of one
    // category must therefore stand together, and leading actions with an empty category get no
    // separator.
    if (Value->Category() != Category) {
      Menu->addSeparator()->setText(QStringLiteral("-"));
      Category = Value->Category();
    }
    Menu->addAction(Value);
  }
  // SetSelection only stores the new values. The menu entries catch up with them here, when the
  // menu is about to open.
  QObject::connect(Menu, &QMenu::aboutToShow, Menu, GuardedSlot([this] { UpdateActions(); }));
}

void TListAttributeBase::UpdateActions() {
  if (!FActionList) return;
  for (int i = 0; i < FActionList->ActionCount(); ++i) AttributeActionUpdate(FActionList->Actions(i));
}

void TListAttributeBase::UpdateAction(TCustomAction*) {}
void TListAttributeBase::ExecuteAction(TCustomAction*) {}

void TListAttributeBase::BindAction(TCustomAction* Action) {
  Action->OnExecute = [this](TObject* Sender) { AttributeActionExecute(Sender); };
  Action->OnUpdate = [this](TObject* Sender) { AttributeActionUpdate(Sender); };
}

// --- provider type --------------------------------------------------------------------------------

void TKyxProviderTypeAttribute::CreateControls() {
  TKyxEIAttribute::CreateControls();
  Action()->SetCaption(QStringLiteral("Selection source"));
  AddButton()->setObjectName(QStringLiteral("ProviderType"));
}

void TKyxProviderTypeAttribute::Initialize() { SetSelection(nullptr, TCodeItems(), nullptr); }

void TKyxProviderTypeAttribute::ProviderChanged() { SetSelection(nullptr, TCodeItems(), nullptr); }

// This attribute shows the provider and not the entities, so the arguments are ignored, and
// Initialize and ProviderChanged can pass empty ones.
void TKyxProviderTypeAttribute::SetSelection(TList*, TCodeItems, TClassifierKind*) {
  // The starting values are those of the null provider, so its case below has nothing to set.
  int Image = 102;
  QString Source = QStringLiteral("none");
  switch (GetProvider()->GetInsightProviderType()) {
    case iptNull:
      break;
    case iptEditor:
      Image = 99;
      Source = QStringLiteral("entity at editor cursor position");
      break;
    case iptExplorerMembers:
      Image = 0;
      Source = QStringLiteral("(multiple) selection in Explorer Members view.");
      break;
  }
  Action()->SetImageIndex(Image);
  Action()->SetHint(Format(u"@Selection source|Vadudo Zadiruv is linked to %s.", {Source}));
  Action()->SetEnabled(true);
}

// --- entity type ----------------------------------------------------------------------------------

void TKyxEntityTypeAttribute::CreateControls() {
  TKyxEIAttribute::CreateControls();
  Action()->SetCaption(QStringLiteral("Entity declaration"));
  AddButton()->setObjectName(QStringLiteral("EntityType"));
}

// The empty selection puts up the "no entity selected" hint and leaves the action disabled.
void TKyxEntityTypeAttribute::Initialize() {
  TList None;
  SetSelection(&None, TCodeItems(), PascalLanguage ? PascalLanguage->ClassifierKind(ckNone) : nullptr);
}

// Builds the hint from the declaration and, for an item inside a class, a line with the path of
// that class. The text is wrapped at the margin set for the entity's own language and then cut to
// MaxHintLines.
QString TKyxEntityTypeAttribute::FormatDeclaration(TCodeItem* Entity) {
  QString Text = Entity->GetDeclaration();
  if (TCodeItem* Class = Entity->ContainingClass())
    Text = Format(u"%s\r\nin %s", {Text, Class->ClassNamePath()});
  TModuleEditorOptions* Options = TModuleEditorOptions::Instance(Entity->LanguageKind());
  TStringList Lines;
  {
    // The inner scope ends the filter and its target, in that order reversed from their creation,
    // before the lines are counted.
    TStringsText Target(&Lines, false);
    TWrapFilter Wrap(&Target, Options->BlockIndention(), Options->WrapMargin(), false);
    QString Normalised = Text;
    // The pairs are replaced first. Taking single carriage returns first would turn each pair into
    // two line breaks.
    Normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& Line : Normalised.split(u'\n')) Wrap.WriteLine(Line);
  }
  QStringList Result;
  const int Count = Lines.Count();
  for (int i = 0; i < Count; ++i) {
    // The note takes the place of the last line allowed. If the limit were 10 and the text had 15
    // lines, 9 lines would be followed by a note on 15 - 9 = 6 truncated ones.
    if (Count > MaxHintLines && i == MaxHintLines - 1) {
      Result << Format(u"... [truncated %d lines]", {Count - (MaxHintLines - 1)});
      break;
    }
    Result << Lines.Strings(i);
  }
  return FormatLineBreaks(TrimRight(Result.join(QStringLiteral("\r\n"))));
}

void TKyxEntityTypeAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind*) {
  TCodeItemKind Shown = ckNone;
  if (!Kinds.IsEmpty()) {
    // A single kind in the range of the loop shows its own image. A mixture such as fields and
    // methods has size 2 and stays ckCustom, as does a kind outside the range, while an empty set
    // keeps ckNone.
    Shown = ckCustom;
    for (int k = ckModule; k <= ckMethodImpl; ++k)
      if (Kinds.Contains(TCodeItemKind(k))) {
        Shown = Kinds.Size() == 1 ? TCodeItemKind(k) : ckCustom;
        break;
      }
  }
  Action()->SetImageIndex(CodeItemModelImageIndex(Shown));
  const int Count = SelectionCount(Selection);
  QString Text;
  if (Count == 0)
    Text = QStringLiteral("Entity declaration indicator - no entity selected");
  else if (Count > 1)
    Text = QStringLiteral("Entity declaration indicator - multiple entities selected");
  else
    Text = FormatDeclaration(SelectionItem(Selection, 0));
  // A focus line of -1 means that there is nowhere to jump to: it disables the action at the end
  // and stops ActionExecute.
  FTopLine = -1;
  FFocusLine = -1;
  FColumn = 0;
  if (Count > 0) {
    // With several entities selected, the click leads to the first of them.
    TCodeItem* Entity = SelectionItem(Selection, 0);
    TCodeItem* Target = Entity;
    // SelectEntities swaps routines for their declarations, so the way to the body is taken here
    // again, where there is one.
    if (dynamic_cast<TProcItem*>(Entity) && Entity->LinkedImplementation()) Target = Entity->LinkedImplementation();
    FTopLine = Target->StartLine();
    FFocusLine = Target->LineNr();
    // The column is one less than the start position, so position 5 becomes column 4.
    FColumn = Target->ItemStartPos() - 1;
    Text = Format(u"%s\r\rClick to locate %s", {Text, Entity->Name()});
  }
  Action()->SetHint(QStringLiteral("@Entity declaration|") + Text);
  Action()->SetEnabled(FFocusLine >= 0);
}

void TKyxEntityTypeAttribute::ActionExecute(TObject*) {
  TKyxModuleLink* Link = GetProvider()->GetModuleLink();
  TEditorInterface* Editor = Link ? Link->EditorInterface() : nullptr;
  // The position was stored by SetSelection, so no code item is read at the time of the click.
  if (Editor && FFocusLine >= 0) Editor->SetScrollPos(FTopLine, FFocusLine, FColumn);
}

// --- name -----------------------------------------------------------------------------------------

TKyxNameAttribute::~TKyxNameAttribute() {
  // The combo box outlives this body: the base class deletes its panel only after the members, and
  // with them the key filter, are gone. The combo box's plain pointer to the filter is therefore
  // cleared and the filter taken off the edit, its line edit and its list.
  if (auto* Combo = static_cast<TNameComboBox*>(FEdit.data())) Combo->ListKeyFilter = nullptr;
  if (FEdit) {
    FEdit->removeEventFilter(FKeyFilter.get());
    if (FEdit->lineEdit()) FEdit->lineEdit()->removeEventFilter(FKeyFilter.get());
    if (FEdit->view()) FEdit->view()->removeEventFilter(FKeyFilter.get());
  }
}

void TKyxNameAttribute::CreateControls() {
  TKyxEIAttribute::CreateControls();
  TSizingPanel* Panel = NewEditPanel(ControlOwner(), QStringLiteral("NameBtn"), QStringLiteral("Rename Entity"), 301, 601);
  auto* Combo = new TNameComboBox(Panel);
  Combo->setObjectName(QStringLiteral("NameEdit"));
  Combo->setEditable(true);
  // The rows are places to jump to, each with a line as its data. Enter must not add the typed
  // name to them.
  Combo->setInsertPolicy(QComboBox::NoInsert);
  // The completer of an editable combo box would fill in names from the list while a new name is
  // being typed.
  Combo->setCompleter(nullptr);
  Combo->setMaxVisibleItems(32);
  Combo->setToolTip(QStringLiteral("@Rename|Rename selected entities.\\NPress Enter to commit changes."));
  Combo->lineEdit()->setPlaceholderText(QStringLiteral("name..."));
  SetControlPopupMenu(Combo, new TDefaultComboBoxPopupMenu(Combo));
  // Themed like the type edit, which themes itself, and again on each change of the style (the
  // subscription goes with the combo box).
  TKyxStyle::ApplyTheme(Combo);
  QObject::connect(Combo, &QObject::destroyed,
                   [Subscription = TKyxStyle::Subscribe([Edit = QPointer<QComboBox>(Combo)] {
                      if (Edit) TKyxStyle::ApplyTheme(Edit);
                    })] { (void)Subscription; });
  Combo->OnDropDown = [this] { FillNavigationList(); };
  Combo->OnCloseUp = [this] { ListClosed(); };
  // Qt sends activated only for a choice made by the user, so the changes of the current row in
  // FillNavigationList do not move the editor.
  QObject::connect(Combo, &QComboBox::activated, Combo, GuardedSlot([this](int Row) { NavigateToRow(Row); }));
  FEdit = Combo;
  PlaceInPanel(Panel, Combo, 5, 0);
  // The panel is at least as high as the buttons beside it: a height of 21 next to buttons of 23
  // becomes 23.
  if (TToolBar* Bar = GetToolbar()) Panel->setFixedHeight(std::max(Panel->height(), Bar->ButtonHeight()));
  FKeyFilter = std::make_unique<TNameKeyFilter>([this](QObject* W, QEvent* E) { return FilterEvent(W, E); });
  // Keys and focus changes can arrive at the combo box or at its line edit, so both are filtered.
  // The list gets the same filter each time it opens, in showPopup.
  Combo->installEventFilter(FKeyFilter.get());
  Combo->lineEdit()->installEventFilter(FKeyFilter.get());
  Combo->ListKeyFilter = FKeyFilter.get();
  AddControl(Panel);
}

QComboBox* TKyxNameAttribute::Edit() const { return FEdit; }

int TKyxNameAttribute::GetMinHeight() { return FEdit ? FEdit->sizeHint().height() : 0; }

bool TKyxNameAttribute::FilterEvent(QObject*, QEvent* Event) {
  auto* Combo = static_cast<TNameComboBox*>(FEdit.data());
  if (!Combo) return false;
  switch (Event->type()) {
    case QEvent::FocusIn:
      // A popup focus reason comes from a list or menu opening or closing and not from the user
      // entering the box. Taking it as an entry would overwrite what has been typed.
      if (static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason) EditEnter();
      return false;
    case QEvent::FocusOut:
      // While the list is open the user is still at work in this box, so the typed text must not
      // give way to the full name yet.
      if (static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason && !Combo->ListOpen()) EditExit();
      return false;
    case QEvent::ShortcutOverride: {
      // The list's own handling selects the row on Enter already here: the key press that
      // follows decides instead.
      const int Key = static_cast<QKeyEvent*>(Event)->key();
      if (!Combo->ListOpen() || !(IsEnterKey(Key) || Key == Qt::Key_Escape)) return false;
      Event->accept();
      return true;
    }
    case QEvent::KeyPress: {
      const int Key = static_cast<QKeyEvent*>(Event)->key();
      const bool ListOpen = Combo->ListOpen();
      if (IsEnterKey(Key)) {
        // On an open list Enter only closes the list. Renaming takes another Enter with the list
        // closed, so picking through the list cannot rename an entity by accident.
        if (ListOpen)
          Combo->hidePopup();
        else
          CommitNameChange();
        return true;
      }
      if (Key == Qt::Key_Escape) {
        // Escape closes an open list first and leaves the text alone. With the list closed it
        // restores the short name, the form in which the name is edited.
        if (ListOpen)
          Combo->hidePopup();
        else
          Combo->setEditText(FEnabled ? FName : QString());
        return true;
      }
      if (IsNavigationKey(Key)) return false;
      // Returning true swallows the key: there is no typing while the list is open or while the
      // selection cannot be renamed.
      return ListOpen || !FEnabled;
    }
    default:
      return false;
  }
}

void TKyxNameAttribute::EditEnter() {
  if (!FEnabled) {
    FEdit->setEditText(QString());
    return;
  }
  // The box shows the class path while it is left alone. It changes to the plain name for editing,
  // because CommitNameChange passes on the whole text as the new name.
  FEdit->setEditText(FName);
  if (Host()) Host()->BeforeEdit();
}

// Text that was not committed with Enter is dropped here, and the path of the current entity comes
// back.
void TKyxNameAttribute::EditExit() {
  if (FEdit) FEdit->setEditText(FEnabled ? FFullName : QString());
}

void TKyxNameAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind*) {
  // Renaming needs exactly one entity of a kind that can be renamed. Two fields fail on the count,
  // and a single module on the kind.
  FEnabled = SelectionCount(Selection) == 1 && OnlyKinds(Kinds, RenameKinds);
  if (FEnabled) {
    TCodeItem* Entity = SelectionItem(Selection, 0);
    FName = Entity->Name();
    FFullName = Entity->ClassNamePath();
  } else {
    FName.clear();
    FFullName.clear();
  }
  if (!FEdit) return;
  // Focus can rest on the combo box or on its line edit, so both are asked. Both names are empty
  // when renaming is off, which blanks the box either way.
  const bool Focused = FEdit->hasFocus() || (FEdit->lineEdit() && FEdit->lineEdit()->hasFocus());
  FEdit->setEditText(Focused ? FName : FFullName);
}

void TKyxNameAttribute::InactiveState() {
  FEnabled = false;
  FName.clear();
  FFullName.clear();
  if (!FEdit) return;
  FEdit->hidePopup();
  FEdit->setEditText(QString());
}

// Unlike InactiveState this keeps FEnabled and the names, so the next EditEnter or EditExit can
// show them again.
void TKyxNameAttribute::UndeterminedState() {
  if (FEdit) FEdit->setEditText(QString());
}

void TKyxNameAttribute::CommitNameChange() {
  if (!FEnabled || !FEdit) return;
  // The text is copied before the selection is validated, so the name passed on is the one that
  // stood in the box at Enter.
  const QString NewName = FEdit->currentText();
  OutputDebugStrFmt(u"NameAttribute.CommitNameChange: %s -> %s", {FName, NewName}, 0);
  IEntityInsightEditor* Editor = GetEditor();
  TList* Selection = ValidateSelection();
  // FEnabled tells only how the selection was when it was loaded. The count is tested again on the
  // list the edit will use.
  if (Selection->Count() == 0) return;
  if (Selection->Count() > 1) throw EKvToolsException(QStringLiteral("Cannot change name for multiple items at once"));
  Editor->RenameItem(SelectionItem(Selection, 0), FName, NewName);
}

void TKyxNameAttribute::FillNavigationList() {
  if (!FEdit) return;
  // Clearing the rows also clears the edit, so the text is kept and put back at the end.
  const QString Text = FEdit->currentText();
  TList Context;
  GetProvider()->GetNavigationContext(&Context);
  std::vector<TCodeItem*> Rows;
  for (int i = 0; i < Context.Count(); ++i) {
    TCodeItem* Item = SelectionItem(&Context, i);
    // A routine leads to its body where it has one. A declaration and its implementation then
    // become the same item, which is why the duplicates are dropped two steps further on.
    if (dynamic_cast<TProcItem*>(Item) && Item->LinkedImplementation()) Item = Item->LinkedImplementation();
    // A negative line gives no place to jump to.
    if (Item->LineNr() < 0) continue;
    if (std::find(Rows.begin(), Rows.end(), Item) != Rows.end()) continue;
    Rows.push_back(Item);
  }
  // The rows follow the source from top to bottom. The stable sort keeps items that share a line
  // in the order the provider gave.
  std::stable_sort(Rows.begin(), Rows.end(), [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  {
    // Refilling is not a user action, so the signals of the combo box are held back until the
    // block ends.
    const QSignalBlocker Blocker(FEdit.data());
    FEdit->clear();
    // The start line travels as the data of the row, and NavigateToRow reads it back. No pointer
    // to an item is stored, so a new parse cannot leave a dangling one in the list.
    for (const TCodeItem* Row : Rows) FEdit->addItem(Row->Name(), Row->StartLine());
    // Qt makes the first row added to an empty combo box the current one, which would put its name
    // into the edit.
    FEdit->setCurrentIndex(-1);
    FEdit->setEditText(FEnabled ? Text : QString());
  }
  AutoSizeDropDown(FEdit);
}

void TKyxNameAttribute::NavigateToRow(int Row) {
  if (!FEdit || Row < 0 || Row >= FEdit->count()) return;
  const int Line = FEdit->itemData(Row).toInt();
  TKyxModuleLink* Link = GetProvider()->GetModuleLink();
  if (TEditorInterface* Editor = Link ? Link->EditorInterface() : nullptr)
    Editor->SetScrollPos(std::max(0, Line - 2), Line, 0);
}

// Text left in the box is cleared when nothing can be renamed. If renaming is possible, the typed
// text stays.
void TKyxNameAttribute::ListClosed() {
  if (FEdit && !FEnabled && FName.isEmpty()) FEdit->setEditText(QString());
}

// --- type name ------------------------------------------------------------------------------------

void TKyxTypeNameAttribute::CreateControls() {
  TKyxEIAttribute::CreateControls();
  Action()->SetCaption(QStringLiteral("Type name"));
  // A compact host starts with a panel 121 wide and not 201. The maximum of 401 is the same for
  // both.
  const bool Compact = Host() && Host()->CompactMode();
  TSizingPanel* Panel =
      NewEditPanel(ControlOwner(), QStringLiteral("TypeNameBtn"), QStringLiteral("Type name"), Compact ? 121 : 201, 401);
  auto* Edit = new TTypeNameEdit(Panel);
  Edit->setObjectName(QStringLiteral("TypeNameEdit"));
  Edit->setToolTip(
      QStringLiteral("@(Return) Type|Change (return) type for selected entities.\\NPress Enter to commit changes."));
  Edit->setPlaceholderText(QStringLiteral("(return) type..."));
  SetControlPopupMenu(Edit, new TDefaultEditPopupMenu(Edit));
  Edit->SetWizardImageIndex(106);
  Edit->SetWizardVisible(true);
  Edit->WizardBtn().SetHint(QStringLiteral("@void|Set type name void"));
  Edit->OnWizardClick = [this](TObject*) { SetVoid(); };
  // A commit raised by the edit itself and the Enter key caught in FilterEvent end in the same
  // method.
  Edit->OnCommitText = [this](TObject*) { CommitTypeName(); };
  FTypeSelector = Edit;
  PlaceInPanel(Panel, Edit, 5, 1);
  FKeyFilter = std::make_unique<TTypeKeyFilter>([this](QObject* W, QEvent* E) { return FilterEvent(W, E); });
  Edit->installEventFilter(FKeyFilter.get());
  AddControl(Panel);
}

bool TKyxTypeNameAttribute::FilterEvent(QObject*, QEvent* Event) {
  if (!FTypeSelector) return false;
  switch (Event->type()) {
    case QEvent::FocusIn:
      // The model is brought in step when the user enters the edit. Focus that comes back from a
      // popup is not a new entry.
      if (static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason && Host()) Host()->BeforeEdit();
      return false;
    case QEvent::KeyPress: {
      const auto* KeyEvent = static_cast<QKeyEvent*>(Event);
      const int Key = KeyEvent->key();
      if (FTypeSelector->DroppedDown()) {
        // While dropped down the edit takes its own keys: Enter takes over the list's row.
        // A list without a row for the typed text has nothing to take over: Enter closes it
        // and commits the typed name.
        const Qt::KeyboardModifiers Mods = KeyEvent->modifiers() & ~Qt::KeypadModifier;
        // The keypad flag was masked out above, so Enter on the numeric keypad counts as plain
        // Enter. With Ctrl or Shift held, the key stays with the edit.
        if (!IsEnterKey(Key) || Mods != Qt::NoModifier ||
            FTypeSelector->SearchForm()->ListView()->Selected())
          return false;
        FTypeSelector->CloseUp();
        CommitTypeName();
        return true;
      }
      if (IsEnterKey(Key)) {
        CommitTypeName();
        return true;
      }
      if (Key == Qt::Key_Escape) {
        // Escape goes back to the type that the last SetSelection stored.
        FTypeSelector->SetTypeName(FTypeName);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

TTypeNameEdit* TKyxTypeNameAttribute::TypeSelector() const { return FTypeSelector; }

int TKyxTypeNameAttribute::GetMinHeight() { return FTypeSelector ? FTypeSelector->sizeHint().height() : 0; }

void TKyxTypeNameAttribute::LanguageChange() {
  if (FTypeSelector && GetLanguage()) FTypeSelector->SetLanguage(GetLanguage()->LanguageKind());
}

void TKyxTypeNameAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind*) {
  const bool Enabled = OnlyKinds(Kinds, TypeNameKinds) && SelectionCount(Selection) > 0;
  FTypeName.clear();
  if (Enabled) {
    FTypeName = DataTypeName(SelectionItem(Selection, 0));
    bool Equal = true;
    // The loop stops at the first difference. For Integer, Integer, string it ends at the third
    // entity with Equal false, and the box shows Integer, the type of the first.
    for (int i = 1; i < Selection->Count() && Equal; ++i) Equal = DataTypeName(SelectionItem(Selection, i)) == FTypeName;
    SetAllEqual(Equal);
    // The word is filled in only after the comparison, which works on the names as they are. An
    // entity without a type name is thus shown as void.
    if (FTypeName.isEmpty()) FTypeName = QStringLiteral("void");
  }
  Action()->SetEnabled(Enabled);
  if (!FTypeSelector) return;
  FTypeSelector->setEnabled(Enabled);
  FTypeSelector->SetTypeName(FTypeName);
  FTypeSelector->deselect();
  FTypeSelector->BeforeShowing();
}

void TKyxTypeNameAttribute::InactiveState() {
  FTypeName.clear();
  Action()->SetEnabled(false);
  if (!FTypeSelector) return;
  FTypeSelector->SetTypeName(QString());
  FTypeSelector->CloseUp();
  FTypeSelector->setEnabled(false);
}

// The type name and the enabled state stay as they are, and only the marking of the text is taken
// away.
void TKyxTypeNameAttribute::UndeterminedState() {
  if (FTypeSelector) FTypeSelector->deselect();
}

void TKyxTypeNameAttribute::CommitTypeName() {
  if (!FTypeSelector || !FTypeSelector->isEnabled()) return;
  IEntityInsightEditor* Editor = GetEditor();
  // The history is updated before the validation, so a typed name is remembered even if the edit
  // is then refused.
  FTypeSelector->AddTypeToHistory();
  TList* Selection = ValidateSelection();
  Editor->ChangeTypeName(Selection, FTypeSelector->TypeName());
}

void TKyxTypeNameAttribute::SetVoid() {
  if (!FTypeSelector) return;
  // The word for void depends on the language, and Pascal is assumed when there is none.
  const TSourceLanguageKind Kind = GetLanguage() ? GetLanguage()->LanguageKind() : lanPascal;
  FTypeSelector->SetTypeName(DataTypeStrL(Kind, dtVoid));
  CommitTypeName();
}

// --- modifier attributes ----------------------------------------------------------------------------

namespace {

// An attribute accepts a selection only if each kind in it belongs to its set here. Fields
// selected together with methods can still change their visibility, but they lose the parameter
// button, because ParamsKinds has no fields.
constexpr TCodeItems VisibilityKinds{ckProcedure, ckField, ckMethod, ckProperty, ckEvent, ckResClause};
constexpr TCodeItems ParamsKinds{ckDelegate, ckProcedure, ckMethod};
constexpr TCodeItems RoutineKinds{ckProcedure, ckMethod};
constexpr TCodeItems HintDirectiveKinds{ckProcedure, ckField, ckMethod};
constexpr TFieldKinds ChangeableFieldKinds{fkInstance, fkStatic, fkStaticThread};
// A single field of one of these kinds in the selection rules out a change of field kind.
constexpr TFieldKinds ConstantFieldKinds{fkConst, fkResourceString};

// Without a language the answer is no, which hides the attributes that exist only for Pascal.
bool IsPascal(const TSourceLanguage* Language) { return Language && Language->LanguageKind() == lanPascal; }

// Whether every other selected entity has the value of the first for Value.
template <typename F>
bool AllLikeFirst(TList* Selection, F Value) {
  const int Count = SelectionCount(Selection);
  // An empty selection counts as equal, and so does a single entity, for which the loop does not
  // run.
  if (Count == 0) return true;
  const auto First = Value(SelectionItem(Selection, 0));
  for (int i = 1; i < Count; ++i)
    if (!(Value(SelectionItem(Selection, i)) == First)) return false;
  return true;
}

const TProcItem* AsProc(const TCodeItem* Item) { return dynamic_cast<const TProcItem*>(Item); }
const TFieldItem* AsField(const TCodeItem* Item) { return dynamic_cast<const TFieldItem*>(Item); }

// Here and in the readers below, an item of another type answers with a neutral value such as an
// empty text, false or ccDefault. AllLikeFirst can then compare any items without testing their
// types.
QString ParameterText(const TCodeItem* Item) {
  if (const TProcItem* Proc = AsProc(Item)) return Proc->Parameters();
  if (const auto* Delegate = dynamic_cast<const TDelegateItem*>(Item)) return Delegate->Parameters();
  return QString();
}

bool IsOverloaded(const TCodeItem* Item) {
  const TProcItem* Proc = AsProc(Item);
  return Proc && Proc->IsOverload();
}

TCallConvention CallConventionOf(const TCodeItem* Item) {
  const TProcItem* Proc = AsProc(Item);
  return Proc ? Proc->CallConvention() : ccDefault;
}

TFieldKind FieldKindOf(const TCodeItem* Item) {
  const TFieldItem* Field = AsField(Item);
  return Field ? Field->FieldKind() : fkInstance;
}

// The list attributes' common set-up: caption, hint, first image and the button's name.
void SetUpAction(TKyxEIAttribute& Attribute, const QString& Name, const QString& Caption, const QString& Hint,
                 int Image) {
  Attribute.Action()->SetCaption(Caption);
  Attribute.Action()->SetHint(Hint);
  Attribute.Action()->SetImageIndex(Image);
  // The control must have been added before this call, or there is nothing yet to take the name.
  if (QWidget* Control = Attribute.Control()) Control->setObjectName(Name);
}

// Enabled has no effect while Shown is false, so the action of a hidden attribute is disabled as
// well.
void SetShownEnabled(TKyxEIAttribute& Attribute, bool Shown, bool Enabled) {
  Attribute.Action()->SetVisible(Shown);
  Attribute.Action()->SetEnabled(Shown && Enabled);
}

}  // namespace

// --- visibility ---

void TKyxVisibilityAttribute::CreateControls() {
  TListAttribute<TVisibility>::CreateControls();
  SetUpAction(*this, QStringLiteral("Visibility"), QStringLiteral("Change visibility"),
              QStringLiteral("@Change visiblity|Change visibility for selected entities"), KYXIMG_BINDING_STATIC);
}

void TKyxVisibilityAttribute::CreateActions() {
  // The entries are created once for the whole range of values. A new selection changes only the
  // stored current and supported values.
  for (int V = scDefault; V <= scAutomated; ++V) AddValueAction(TVisibility(V));
}

void TKyxVisibilityAttribute::LanguageChange() {
  // The set is only ever narrowed here. If the classifier allows four visibilities and the
  // language three of them, three remain, and the fourth comes back only when SetSelection loads
  // the set again.
  if (TSourceLanguage* Language = GetLanguage()) FSupportedValues *= Language->SupportedVisibilities();
}

void TKyxVisibilityAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) {
  const bool Enabled = SelectionCount(Selection) > 0 && OnlyKinds(Kinds, VisibilityKinds) && Classifier &&
                       Classifier->SupportsVisibility();
  // Visibility stays on the bar and is merely disabled where it does not apply, while the
  // parameter and binding attributes hide.
  SetShownEnabled(*this, true, Enabled);
  if (!Enabled) {
    FCurrentValue = scDefault;
    FSupportedValues = TVisibilities();
    SetAllEqual(true);
    Action()->SetImageIndex(KYXIMG_VISIBILITY_DEFAULT);
    return;
  }
  FCurrentValue = SelectionItem(Selection, 0)->Visibility();
  // The images follow the order of TVisibility, so the value is the offset: value 2 takes the
  // third image. A new visibility needs its image at the matching place.
  Action()->SetImageIndex(KYXIMG_VISIBILITY_DEFAULT + FCurrentValue);
  SetAllEqual(AllLikeFirst(Selection, [](const TCodeItem* I) { return I->Visibility(); }));
  // The full set has to be loaded before LanguageChange, which can only take values away.
  FSupportedValues = Classifier->SupportedVisibilities();
  LanguageChange();
}

// The other edits follow the same steps: get the editor, validate, then change. ValidateSelection
// leaves by an exception when the selection no longer fits, so nothing has been changed at that
// point.
void TKyxVisibilityAttribute::ExecuteValue(const TVisibility& Value) {
  IEntityInsightEditor* Editor = GetEditor();
  TList* Selection = ValidateSelection();
  Editor->ChangeVisibility(Selection, Value);
}

QString TKyxVisibilityAttribute::GetItemCaption(const TVisibility& Value) {
  TSourceLanguage* Language = GetLanguage();
  return Language ? Language->VisibilityStr(Value) : VisibilityStr(Value);
}

int TKyxVisibilityAttribute::GetItemImageIndex(const TVisibility& Value) { return KYXIMG_VISIBILITY_DEFAULT + Value; }

// --- parameters ---

void TKyxParamsAttribute::CreateControls() {
  TTBXItemAttribute::CreateControls();
  AddButton();
  SetUpAction(*this, QStringLiteral("ParamWizard"), QStringLiteral("Change parameters"),
              QStringLiteral("@Change parameters|Change parameters for selected methods"), KYXIMG_PARAMETER_WIZARD);
}

void TKyxParamsAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind*) {
  const bool Shown = SelectionCount(Selection) > 0 && OnlyKinds(Kinds, ParamsKinds);
  SetShownEnabled(*this, Shown, true);
  FParameters.clear();
  if (!Shown) return;
  // The wizard starts from the parameters of the first entity. If the others differ, only the
  // equal flag tells.
  FParameters = ParameterText(SelectionItem(Selection, 0));
  SetAllEqual(AllLikeFirst(Selection, ParameterText));
}

void TKyxParamsAttribute::ActionExecute(TObject*) {
  IEntityInsightEditor* Editor = GetEditor();
  const TSourceLanguageKind Language = GetLanguage() ? GetLanguage()->LanguageKind() : lanPascal;
  TParamWizardData Data(FParameters, Language);
  Data.Operation = pwoInvoke;
  // The selection is validated after the wizard closes and not before, since the code or the
  // cursor can change while it is open. A wizard that returns false ends without an edit.
  if (!Data.Edit()) return;
  TList* Selection = ValidateSelection();
  Editor->ChangeParameters(Selection, &Data);
}

// --- binding ---

const TMethodDirectives TKyxBindingAttribute::BindingDirectiveMask{pdVirtual, pdDynamic, pdAbstract, pdMessage,
                                                                   pdOverride};

// Folds the binding kind and the separate abstract flag into one value. A dynamic method that is
// abstract gives pbDynamicAbstract. The kind bkAbstract first becomes pbVirtual, and the flag then
// makes it pbVirtualAbstract.
TPascalBinding TKyxBindingAttribute::MethodBinding(const TCodeItem* Method) {
  const auto* M = dynamic_cast<const TMethodItem*>(Method);
  if (!M) return pbNonVirtual;
  TPascalBinding Result = pbNonVirtual;
  switch (M->BindingKind()) {
    case bkStatic: Result = pbNonVirtual; break;
    case bkVirtual:
    case bkAbstract: Result = pbVirtual; break;
    case bkOverride: Result = pbOverride; break;
    case bkDynamic: Result = pbDynamic; break;
    case bkMessage: Result = pbMessage; break;
  }
  // Only virtual, dynamic and override have an abstract form. Non-virtual and message bindings
  // pass through unchanged.
  if (M->IsAbstract()) {
    if (Result == pbVirtual) return pbVirtualAbstract;
    if (Result == pbDynamic) return pbDynamicAbstract;
    if (Result == pbOverride) return pbOverrideAbstract;
  }
  return Result;
}

// Names the directives a method should have afterwards. ExecuteValue sends them with
// BindingDirectiveMask, which tells the editor which directives this edit decides on, so the empty
// set for pbNonVirtual asks for all of those to go.
TMethodDirectives TKyxBindingAttribute::BindingDirectives(TPascalBinding Value) {
  switch (Value) {
    case pbNonVirtual: return {};
    case pbVirtual: return {pdVirtual};
    case pbDynamic: return {pdDynamic};
    case pbOverride: return {pdOverride};
    case pbVirtualAbstract: return {pdVirtual, pdAbstract};
    case pbDynamicAbstract: return {pdDynamic, pdAbstract};
    case pbOverrideAbstract: return {pdOverride, pdAbstract};
    // A message binding can be shown but not set: it falls through to the failed assertion, and
    // SetSelection does not list it among the supported values.
    case pbMessage: break;
  }
  AssertFailed(QStringLiteral("Method binding cannot be changed to message"), __FILE__, __LINE__);
}

QString TKyxBindingAttribute::BindingCaption(TPascalBinding Value) {
  static const char* const Captions[] = {"Non Virtual",      "Virtual",           "Dynamic", "Override",
                                         "Virtual Abstract", "Dynamic Abstract", "Override Abstract", "Message"};
  // The value is used as the index, so the eight captions must keep the order of TPascalBinding,
  // with Message last.
  return Value <= pbMessage ? QString::fromLatin1(Captions[Value]) : QString();
}

int TKyxBindingAttribute::BindingImageIndex(TPascalBinding Value) {
  switch (Value) {
    case pbVirtualAbstract:
    case pbDynamicAbstract:
    case pbOverrideAbstract: return KYXIMG_BINDING_ABSTRACT;
    // The offsets come from the engine's binding kinds and not from TPascalBinding, as the images
    // are arranged by the former.
    case pbNonVirtual: return KYXIMG_BINDING_STATIC + bkStatic;
    case pbVirtual: return KYXIMG_BINDING_STATIC + bkVirtual;
    case pbOverride: return KYXIMG_BINDING_STATIC + bkOverride;
    case pbDynamic: return KYXIMG_BINDING_STATIC + bkDynamic;
    case pbMessage: return KYXIMG_BINDING_STATIC + bkMessage;
  }
  return KYXIMG_BINDING_STATIC;
}

void TKyxBindingAttribute::CreateControls() {
  TListAttribute<TPascalBinding>::CreateControls();
  SetUpAction(*this, QStringLiteral("Binding"), QStringLiteral("Change method binding"),
              QStringLiteral("@Change method binding|Change binding for selected methods"), KYXIMG_BINDING_STATIC);
}

void TKyxBindingAttribute::CreateActions() {
  for (int B = pbNonVirtual; B <= pbMessage; ++B) AddValueAction(TPascalBinding(B));
}

void TKyxBindingAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) {
  const bool Shown = SelectionCount(Selection) > 0 && OnlyKinds(Kinds, {ckMethod}) && IsPascal(GetLanguage());
  FCurrentValue = pbNonVirtual;
  // Non-virtual is in the set from the start. If nothing is added to it there is no choice to
  // make, and the comparison at the end disables the button.
  FSupportedValues = TPascalBindings{pbNonVirtual};
  if (Shown) {
    FCurrentValue = MethodBinding(SelectionItem(Selection, 0));
    SetAllEqual(AllLikeFirst(Selection, MethodBinding));
    // A selection made up of operators alone gets no other bindings. One ordinary method among
    // them is enough to end the loop and bring in what the classifier supports.
    bool AllOperators = true;
    for (int i = 0; i < Selection->Count() && AllOperators; ++i) {
      const TProcItem* Proc = AsProc(SelectionItem(Selection, i));
      AllOperators = Proc && Proc->MethodKind() == mkOperator;
    }
    const TBindingKinds Bindings = !AllOperators && Classifier ? Classifier->SupportedMethodBindings() : TBindingKinds();
    if (Bindings.Contains(bkVirtual)) FSupportedValues.Include(pbVirtual);
    if (Bindings.Contains(bkOverride)) FSupportedValues.Include(pbOverride);
    if (Bindings.Contains(bkDynamic)) FSupportedValues.Include(pbDynamic);
    // Dynamic and override need both their own kind and bkAbstract for the abstract form. With
    // bkVirtual and bkAbstract alone, the choice is non-virtual, virtual and virtual abstract.
    if (Bindings.Contains(bkAbstract)) {
      FSupportedValues.Include(pbVirtualAbstract);
      if (Bindings.Contains(bkDynamic)) FSupportedValues.Include(pbDynamicAbstract);
      if (Bindings.Contains(bkOverride)) FSupportedValues.Include(pbOverrideAbstract);
    }
  }
  Action()->SetImageIndex(BindingImageIndex(FCurrentValue));
  SetShownEnabled(*this, Shown, !(FSupportedValues == TPascalBindings{pbNonVirtual}));
}

void TKyxBindingAttribute::ExecuteValue(const TPascalBinding& Value) {
  IEntityInsightEditor* Editor = GetEditor();
  const TMethodDirectives Directives = BindingDirectives(Value);
  TList* Selection = ValidateSelection();
  Editor->ChangeMethodDirectives(Selection, Directives, BindingDirectiveMask);
}

// --- method type ---

const TMethodDirectives TKyxMethodTypeAttribute::MethodTypeDirectiveMask{pdStatic, pdClassMethod};

// The static directive counts only on top of the class method directive. A routine with pdStatic
// alone is reported as an instance method.
TPascalMethodType TKyxMethodTypeAttribute::MethodType(const TCodeItem* Method) {
  const TProcItem* Proc = AsProc(Method);
  if (!Proc || !Proc->Directive(pdClassMethod)) return pmtInstance;
  return Proc->Directive(pdStatic) ? pmtStaticClassMethod : pmtClassMethod;
}

void TKyxMethodTypeAttribute::CreateControls() {
  TListAttribute<TPascalMethodType>::CreateControls();
  SetUpAction(*this, QStringLiteral("MethodType"), QStringLiteral("Change method type"),
              QStringLiteral("@Change method type|Change method type for selected methods"), KYXIMG_MEMBER_METHOD);
}

void TKyxMethodTypeAttribute::CreateActions() {
  for (int T = pmtInstance; T <= pmtStaticClassMethod; ++T) AddValueAction(TPascalMethodType(T));
}

QString TKyxMethodTypeAttribute::GetItemCaption(const TPascalMethodType& Value) {
  switch (Value) {
    case pmtInstance: return QStringLiteral("Instance method");
    case pmtClassMethod: return QStringLiteral("Class method");
    case pmtStaticClassMethod: return QStringLiteral("Static Class method");
  }
  return QString();
}

int TKyxMethodTypeAttribute::GetItemImageIndex(const TPascalMethodType& Value) {
  return Value == pmtInstance ? KYXIMG_MEMBER_METHOD : KYXIMG_MEMBER_STATIC_FIELD;
}

void TKyxMethodTypeAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) {
  const bool Shown = SelectionCount(Selection) > 0 && OnlyKinds(Kinds, {ckMethod}) && IsPascal(GetLanguage());
  const auto* Pascal = dynamic_cast<const TPascalClassifierKind*>(Classifier);
  // The attribute can show without being enabled: the current type is then visible but fixed, as
  // with a classifier that is not a Pascal one or allows no class methods.
  const bool Enabled = Shown && Pascal && Pascal->AllowsClassMethods();
  FSupportedValues = TPascalMethodTypes{pmtInstance};
  if (Enabled) {
    FSupportedValues.Include(pmtClassMethod);
    if (Pascal->AllowsStaticClassMethods()) FSupportedValues.Include(pmtStaticClassMethod);
  }
  FCurrentValue = Shown ? MethodType(SelectionItem(Selection, 0)) : pmtInstance;
  if (Shown) SetAllEqual(AllLikeFirst(Selection, MethodType));
  Action()->SetImageIndex(GetItemImageIndex(FCurrentValue));
  SetShownEnabled(*this, Shown, Enabled);
}

void TKyxMethodTypeAttribute::ExecuteValue(const TPascalMethodType& Value) {
  IEntityInsightEditor* Editor = GetEditor();
  TMethodDirectives Directives;
  switch (Value) {
    // The set stays empty, and since the mask covers both directives, the editor is asked to
    // remove both.
    case pmtInstance: break;
    case pmtClassMethod: Directives = {pdClassMethod}; break;
    case pmtStaticClassMethod: Directives = {pdClassMethod, pdStatic}; break;
    default: AssertFailed(QStringLiteral("Unknown method type"), __FILE__, __LINE__);
  }
  TList* Selection = ValidateSelection();
  Editor->ChangeMethodDirectives(Selection, Directives, MethodTypeDirectiveMask);
}

// --- overload ---

void TKyxOverloadAttribute::CreateControls() {
  TKyxToggleAttribute::CreateControls();
  AddButton();
  SetUpAction(*this, QStringLiteral("Overload"), QStringLiteral("Toggle overload"),
              QStringLiteral("@Toggle overload|Toggle overload directive for selected methods"), KYXIMG_OVERLOAD);
}

void TKyxOverloadAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind*) {
  const bool Shown = SelectionCount(Selection) > 0 && OnlyKinds(Kinds, RoutineKinds) && IsPascal(GetLanguage());
  FIsOverload = Shown && IsOverloaded(SelectionItem(Selection, 0));
  if (Shown) SetAllEqual(AllLikeFirst(Selection, IsOverloaded));
  Action()->SetChecked(FIsOverload);
  SetShownEnabled(*this, Shown, true);
}

// If the first of three methods is overloaded and the others are not, the value stays true and all
// three become overloaded. Once a reload finds them equal, the next click takes the directive
// away.
void TKyxOverloadAttribute::ActionExecute(TObject*) {
  IEntityInsightEditor* Editor = GetEditor();
  // Agreeing entities toggle; differing ones all become like the first.
  const bool Overload = AllEqual() ? !FIsOverload : FIsOverload;
  TList* Selection = ValidateSelection();
  Editor->ChangeMethodDirectives(Selection, Overload ? TMethodDirectives{pdOverload} : TMethodDirectives(),
                                 TMethodDirectives{pdOverload});
}

// --- calling convention ---

void TKyxCallConventionAttribute::CreateControls() {
  TListAttribute<TCallConvention>::CreateControls();
  SetUpAction(*this, QStringLiteral("CallConvention"), QStringLiteral("Change calling convention"),
              QStringLiteral("@Change calling convention|Change calling convention for selected methods"),
              KYXIMG_WIRED_EVENT_HANDLER);
}

void TKyxCallConventionAttribute::CreateActions() {
  for (int C = ccDefault; C <= ccVarArgs; ++C) AddValueAction(TCallConvention(C));
}

QString TKyxCallConventionAttribute::GetItemCaption(const TCallConvention& Value) { return CallConventionStr(Value); }

void TKyxCallConventionAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind*) {
  const bool Shown = SelectionCount(Selection) > 0 && OnlyKinds(Kinds, RoutineKinds) && IsPascal(GetLanguage());
  // The first entity gives the value shown as current. The image is the one from CreateControls
  // for all conventions.
  FCurrentValue = Shown ? CallConventionOf(SelectionItem(Selection, 0)) : ccDefault;
  if (Shown) SetAllEqual(AllLikeFirst(Selection, CallConventionOf));
  SetShownEnabled(*this, Shown, true);
}

void TKyxCallConventionAttribute::ExecuteValue(const TCallConvention& Value) {
  IEntityInsightEditor* Editor = GetEditor();
  TList* Selection = ValidateSelection();
  Editor->ChangeCallConvention(Selection, Value);
}

// --- field kind ---

int TKyxFieldKindAttribute::FieldKindImageIndex(TFieldKind Kind) {
  switch (Kind) {
    case fkInstance: return KYXIMG_MEMBER_FIELD;
    case fkStatic:
    case fkStaticThread: return KYXIMG_MEMBER_STATIC_FIELD;
    case fkConst:
    case fkResourceString: return KYXIMG_MEMBER_CONSTANT;
  }
  AssertFailed(QStringLiteral("No image for the field kind"), __FILE__, __LINE__);
}

void TKyxFieldKindAttribute::CreateControls() {
  TListAttribute<TFieldKind>::CreateControls();
  SetUpAction(*this, QStringLiteral("FieldKind"), QStringLiteral("Change field type"),
              QStringLiteral("@Change field type|Change field type for selected fields"), KYXIMG_MEMBER_FIELD);
}

void TKyxFieldKindAttribute::CreateActions() {
  // These two are the kinds a user can choose. A thread static field can still be changed into one
  // of them, but no field can be made thread static here.
  AddValueAction(fkInstance);
  AddValueAction(fkStatic);
}

QString TKyxFieldKindAttribute::GetItemCaption(const TFieldKind& Value) { return FieldKindStr(Value); }

void TKyxFieldKindAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) {
  bool Shown = SelectionCount(Selection) > 0 && OnlyKinds(Kinds, {ckField});
  FCurrentValue = fkInstance;
  FSupportedValues = TFieldKinds{fkInstance};
  if (Shown) {
    FCurrentValue = FieldKindOf(SelectionItem(Selection, 0));
    // Gathers the different kinds in the selection, so a size of 1 means that the entities agree.
    TFieldKinds Present;
    for (int i = 0; i < Selection->Count(); ++i) Present.Include(FieldKindOf(SelectionItem(Selection, i)));
    // At least one changeable kind must be present and no constant. Instance and static fields
    // together pass, while a static field next to a constant does not.
    const bool Acceptable = !(Present * ChangeableFieldKinds).IsEmpty() && (Present * ConstantFieldKinds).IsEmpty();
    if (Acceptable) {
      SetAllEqual(Present.Size() == 1);
      Action()->SetImageIndex(FieldKindImageIndex(FCurrentValue));
    }
    const TFieldKinds Supported = Classifier ? Classifier->SupportedFieldKinds() * ChangeableFieldKinds : TFieldKinds();
    // If the classifier supports none of the changeable kinds, the set keeps fkInstance alone, and
    // the next step hides the attribute.
    if (!Supported.IsEmpty()) FSupportedValues = Supported;
    // The attribute hides when fkInstance is all that is left, because there is then no other kind
    // to change to.
    Shown = Acceptable && !(FSupportedValues - fkInstance).IsEmpty();
  }
  SetShownEnabled(*this, Shown, true);
}

void TKyxFieldKindAttribute::ExecuteValue(const TFieldKind& Value) {
  IEntityInsightEditor* Editor = GetEditor();
  // The assertion keeps to the two kinds that CreateActions adds, and it comes before the
  // selection is touched.
  KYX_ASSERT(Value == fkInstance || Value == fkStatic, "Field kind cannot be chosen");
  TList* Selection = ValidateSelection();
  Editor->ChangeFieldKind(Selection, Value);
}

// --- add code snippet ---

void TKyxAddCodeSnippetAttribute::CreateControls() {
  TListAttribute<QString>::CreateControls();
  SetUpAction(*this, QStringLiteral("AddCodeSnippet"), QStringLiteral("Add code snippet"),
              QStringLiteral("@Add code snippet|Add implementation code snippet to selected methods"), 98);
}

void TKyxAddCodeSnippetAttribute::CreateActions() {
  // The snippet names are read while the controls are created, for the language the host has at
  // that moment, and not when the menu opens.
  const TSourceLanguageKind Language = GetLanguage() ? GetLanguage()->LanguageKind() : lanPascal;
  if (CodeSnippetStoresExist())
    if (TCodeSnippetType* Type =
            CodeSnippetStores().SnippetStore(Language).SnippetTypeByName(MethodImplementationSnippetType()))
      for (int i = 0; i < Type->Count(); ++i) {
        const QString Name = Type->Snippets(i)->Name();
        if (!SameText(Name, QStringLiteral("Default method body"))) AddValueAction(Name);
      }
  // This action is made after the snippets so that it ends the list. It has no snippet name as its
  // value, and ExecuteAction recognises it by its pointer.
  FEditAction = new TAction(ActionList());
  FEditAction->SetCaption(QStringLiteral("Edit implementation snippets..."));
  FEditAction->SetCategory(QStringLiteral("Configure"));
  BindAction(FEditAction);
}

void TKyxAddCodeSnippetAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind* Classifier) {
  const bool Shown = SelectionCount(Selection) > 0 && OnlyKinds(Kinds, {ckMethod});
  bool Enabled = false;
  if (Shown && Classifier && Classifier->HasImplementation())
    for (int i = 0; i < Selection->Count() && !Enabled; ++i)
      if (const auto* Method = dynamic_cast<const TMethodItem*>(SelectionItem(Selection, i)))
        Enabled = Method->HasImplementation();
  SetShownEnabled(*this, Shown, Enabled);
}

void TKyxAddCodeSnippetAttribute::ExecuteAction(TCustomAction* Action) {
  if (Action != FEditAction) return;
  const TSourceLanguageKind Language = GetLanguage() ? GetLanguage()->LanguageKind() : lanPascal;
  // The snippet type is looked up again and not kept from CreateActions, so the snippets of the
  // host's present language are edited even if the menu was made for another.
  TCodeSnippetType* Type = CodeSnippetStoresExist() ? CodeSnippetStores().SnippetStore(Language).SnippetTypeByName(
                                                          MethodImplementationSnippetType())
                                                    : nullptr;
  if (!Type)
    throw EKvToolsException(
        Format(u"Code snippet type %s not found", {MethodImplementationSnippetType()}));
  Type->Edit();
}

void TKyxAddCodeSnippetAttribute::ExecuteValue(const QString& Value) {
  IEntityInsightEditor* Editor = GetEditor();
  TList* Selection = ValidateSelection();
  Editor->AddImplementationSnippet(Selection, Value);
}

// --- hint directives ---

void TKyxHintDirectivesAttribute::CreateControls() {
  // The set is filled before the base class builds the controls, and so before CreateActions runs.
  // Without a Pascal language all directives count as supported.
  FSupportedValues = PascalLanguage ? PascalLanguage->SupportedHintDirectives() : AllHintDirectives;
  TListAttribute<THintDirective>::CreateControls();
  SetUpAction(*this, QStringLiteral("HintDirective"), QStringLiteral("Change hint directives"),
              QStringLiteral("@Change hint directives|Change compiler hint directives for selected members"),
              KYXIMG_WARNINGS);
}

void TKyxHintDirectivesAttribute::CreateActions() {
  for (int D = hdDeprecated; D <= hdAlign; ++D) AddValueAction(THintDirective(D));
}

QString TKyxHintDirectivesAttribute::GetItemCaption(const THintDirective& Value) { return HintDirectiveToString(Value); }

void TKyxHintDirectivesAttribute::SetSelection(TList* Selection, TCodeItems Kinds, TClassifierKind*) {
  const bool Shown = SelectionCount(Selection) > 0 && OnlyKinds(Kinds, HintDirectiveKinds) && IsPascal(GetLanguage());
  // Only the directives of the first entity are kept, and ExecuteValue starts from them for the
  // whole selection.
  FCurrentValues = Shown ? SelectionItem(Selection, 0)->HintDirectives() : THintDirectives();
  if (Shown) SetAllEqual(AllLikeFirst(Selection, [](const TCodeItem* I) { return I->HintDirectives(); }));
  SetShownEnabled(*this, Shown, true);
}

void TKyxHintDirectivesAttribute::ExecuteValue(const THintDirective& Value) {
  IEntityInsightEditor* Editor = GetEditor();
  TList* Selection = ValidateSelection();
  // The chosen directive is switched within the set and does not replace it. From hdDeprecated
  // alone, choosing hdAlign gives both, and choosing hdDeprecated next leaves hdAlign. In a mixed
  // selection all entities receive the set built from the first one.
  THintDirectives Values = FCurrentValues;
  if (Values.Contains(Value))
    Values.Exclude(Value);
  else
    Values.Include(Value);
  // Stored after the validation, so a refused edit leaves the old set, and before the change, so
  // the next choice builds on this one even if no selection is loaded in between.
  FCurrentValues = Values;
  Editor->ChangeHintDirectives(Selection, Values);
}

// --- TEntityInsightHost -----------------------------------------------------------------------------

TEntityInsightHost::TEntityInsightHost(QObject* AOwner) : QObject(AOwner), FAttributes(true) {
  // No attributes are made yet. They place their controls on a bar, so SetToolbar creates them.
  FActions = new TActionList(this);
  FLanguage = DefaultLanguage;
  FClassifier = FLanguage ? FLanguage->ClassifierKind(ckNone) : nullptr;
  FLanguageObserver = new TLanguageObserver(this, FLanguage);
  FLanguageObserver->OnChange = [this](TObject*) { LanguageChanged(); };
}

TEntityInsightHost::~TEntityInsightHost() {
  // With a bar set, this call takes the event filter and the connection off it and frees the
  // attributes. FreeAttributes then finds an empty list.
  SetToolbar(nullptr);
  FreeAttributes();
}

template <class A>
A* TEntityInsightHost::AddAttribute() {
  auto* Attribute = new A(this);
  // The attribute joins the list before its controls are made, so the host already holds it if
  // that step throws.
  FAttributes.Add(Attribute);
  Attribute->CreateControls();
  return Attribute;
}

void TEntityInsightHost::CreateAttributes() {
  // Left to right on the bar.
  if (!FCompactMode) {
    AddAttribute<TKyxProviderTypeAttribute>();
    AddAttribute<TKyxEntityTypeAttribute>();
    AddAttribute<TKyxNameAttribute>();
  }
  AddAttribute<TKyxVisibilityAttribute>();
  AddAttribute<TKyxTypeNameAttribute>();
  AddAttribute<TKyxParamsAttribute>();
  AddAttribute<TKyxBindingAttribute>();
  AddAttribute<TKyxMethodTypeAttribute>();
  AddAttribute<TKyxOverloadAttribute>();
  AddAttribute<TKyxCallConventionAttribute>();
  AddAttribute<TKyxFieldKindAttribute>();
  AddAttribute<TKyxAddCodeSnippetAttribute>();
  AddAttribute<TKyxHintDirectivesAttribute>();
}

// The list was created as the owner of its objects. Clearing it runs the attributes' destructors,
// which delete their controls, menus and actions.
void TEntityInsightHost::FreeAttributes() { FAttributes.Clear(); }

void TEntityInsightHost::SetToolbar(TToolBar* Value) {
  if (FToolbar) {
    // The old bar is let go completely before the new one is stored, because the attributes still
    // reach their bar through the host.
    FToolbar->removeEventFilter(this);
    QObject::disconnect(FToolbarDestroyed);
    FreeAttributes();
  }
  FToolbar = Value;
  if (!Value) return;
  FToolbarDestroyed = connect(Value, &QObject::destroyed, this, [this] { ToolbarDestroyed(); });
  Value->installEventFilter(this);
  FActions->SetImages(Value->Images());
  // This comes last: the attributes add their controls to FToolbar, and the list attributes take
  // its images while they are created.
  CreateAttributes();
}

void TEntityInsightHost::ToolbarDestroyed() {
  OutputDebugStr(QStringLiteral("EntityInisghtHost: Toolbar deleted"), 0);
  // The bar is already being destroyed, so its event filter is left alone. The pointer is cleared
  // first so that the attributes find no bar while they are freed.
  FToolbar = nullptr;
  FreeAttributes();
}

void TEntityInsightHost::SetCompactMode(bool Value) {
  if (Value == FCompactMode) return;
  FreeAttributes();
  FCompactMode = Value;
  // The new attributes start out empty, as neither Initialize nor a selection is applied here.
  if (FToolbar) CreateAttributes();
}

void TEntityInsightHost::Initialize() {
  if (FToolbar) FActions->SetImages(FToolbar->Images());
  int Height = 0;
  for (int i = 0; i < Count(); ++i) {
    Attributes(i)->Initialize();
    // The highest demand wins: needs of 24 and 22 give buttons of 24. An attribute without a
    // demand returns 0, and if all do, the height of the bar is left as it is.
    Height = std::max(Height, Attributes(i)->GetMinHeight());
  }
  if (FToolbar && Height > 0) FToolbar->SetButtonHeight(Height);
}

TEntityInsightProviderPtr TEntityInsightHost::Provider() {
  // A host that has no provider, or was given nil, falls back to the null provider here, so
  // callers may use the result without a test.
  if (!FProvider) FProvider = NullEntityInsightProvider();
  return FProvider;
}

void TEntityInsightHost::SetProvider(const TEntityInsightProviderPtr& Value) {
  if (Value == FProvider) return;
  FProvider = Value;
  // The items came from the previous provider. They go together with the tree that kept them
  // alive, before the attributes hear of the change.
  FSelection.Clear();
  FSelectionTree.reset();
  for (int i = 0; i < Count(); ++i) Attributes(i)->ProviderChanged();
}

void TEntityInsightHost::SelectEntities(TList* List) {
  FSelection.Clear();
  FSelectionTree.reset();
  for (int i = 0; i < SelectionCount(List); ++i) {
    TCodeItem* Item = SelectionItem(List, i);
    if (!Item) continue;
    // The selection holds declarations even if the cursor is in a body. The editor provider
    // accepts that, since it also compares the linked declaration of the item at the cursor.
    if (dynamic_cast<TProcItem*>(Item) && Item->LinkedDeclaration()) Item = Item->LinkedDeclaration();
    FSelection.Add(Item);
  }
  // The tree of the items, when it is the provider's current one: held with the selection.
  if (FSelection.Count() > 0) {
    if (TKyxModuleLink* Link = Provider()->GetModuleLink()) {
      std::shared_ptr<TModuleItem> Current = Link->GetModulePtr();
      // Holding the tree keeps the plain pointers in FSelection readable after a new parse has
      // replaced it. If the first item has another root, the pointer stays empty and
      // ValidateSelection refuses the edit.
      if (Current && TreeRoot(SelectionItem(&FSelection, 0)) == Current.get()) FSelectionTree = std::move(Current);
    }
  }
  // Runs for an empty list too, so that the attributes clear what they show.
  LoadSelection();
}

// Climbs from each item to its nearest container and returns the kind they share. Containers of
// different kinds give ckCustom, as does an item without one, and an empty selection gives ckNone.
// A method of a class together with a field of a record therefore ends as ckCustom.
TCodeItemKind TEntityInsightHost::ContainerKind(TList* Selection) {
  TCodeItemKind Result = ckNone;
  for (int i = 0; i < SelectionCount(Selection); ++i) {
    TCodeItemKind Kind = ckCustom;
    int Steps = 0;
    // The limit of 1000 steps ends the climb even if the chain of parents should loop.
    for (TCodeItem* P = SelectionItem(Selection, i)->ParentRef(); P && Steps < 1000; P = P->ParentRef(), ++Steps)
      if (ContainerKinds.Contains(P->Kind())) {
        Kind = P->Kind();
        break;
      }
    if (i == 0)
      Result = Kind;
    else if (Kind != Result)
      return ckCustom;
  }
  return Result;
}

void TEntityInsightHost::LoadSelection() {
  const TCodeItems OldKinds = FEntityKinds;
  FEntityKinds = TCodeItems();
  for (int i = 0; i < FSelection.Count(); ++i) FEntityKinds.Include(SelectionItem(&FSelection, i)->Kind());
  const TCodeItemKind Container = ContainerKind(&FSelection);
  const bool KindsChanged = !(OldKinds == FEntityKinds);
  // An open menu or list belongs to the old kinds, so it is closed before the attributes load.
  // Going from one method to another keeps it open. CancelMode uses the bar without a test, hence
  // the test here.
  if (KindsChanged && FToolbar) CancelMode();
  if (FSelection.Count() > 0) {
    TSourceLanguage* Language = SelectionItem(&FSelection, 0)->Language();
    // The language has to change before the classifier is looked up and the attributes load, as
    // both depend on it. An empty selection keeps the last language.
    if (Language && Language != FLanguage) {
      FLanguage = Language;
      FLanguageObserver->SetLanguage(Language);
      LanguageChanged();
    }
  }
  FClassifier = FLanguage ? FLanguage->ClassifierKind(Container) : nullptr;
  for (int i = 0; i < Count(); ++i) Attributes(i)->SetSelection(&FSelection, FEntityKinds, FClassifier);
  // The layout follows SetSelection, because that is where the attributes decide which controls
  // show.
  if (KindsChanged) LayoutControls();
}

void TEntityInsightHost::LayoutControls() {
  if (!FToolbar) return;
  int Left = 0;
  for (int i = 0; i < Count(); ++i) {
    QWidget* Control = Attributes(i)->Control();
    if (!Control || !ControlShown(Control)) continue;
    // Each control that shows is inserted where the previous one ends. If the first ends at 23,
    // the next goes in at 23. Hidden controls are skipped and take no room.
    FToolbar->InsertControl(Control, Left);
    Left = FToolbar->ItemRight(FToolbar->IndexOf(Control));
  }
}

void TEntityInsightHost::CancelMode() {
  if (QWidget* Popup = QApplication::activePopupWidget()) {
    // The popup may be nested deeper, so its whole chain of parents is searched for the bar.
    // Popups of other windows are left open.
    for (QWidget* W = Popup; W; W = W->parentWidget())
      if (W == FToolbar.data()) {
        Popup->close();
        break;
      }
    // A drop-down menu need not have the bar among its parents, so the popup is also compared with
    // the menu of each button.
    for (int i = 0; i < Count(); ++i)
      if (auto* Button = qobject_cast<TToolButton*>(Attributes(i)->Control()); Button && Button->DropdownMenu() == Popup)
        Popup->close();
  }
  for (QComboBox* Combo : FToolbar->findChildren<QComboBox*>()) Combo->hidePopup();
  for (TTypeNameEdit* Edit : FToolbar->findChildren<TTypeNameEdit*>())
    if (Edit->DroppedDown()) Edit->CloseUp();
}

// The host keeps its selection here and in UndeterminedState. Only what the attributes show and
// allow changes.
void TEntityInsightHost::InactiveState() {
  for (int i = 0; i < Count(); ++i) Attributes(i)->InactiveState();
}

void TEntityInsightHost::UndeterminedState() {
  for (int i = 0; i < Count(); ++i) Attributes(i)->UndeterminedState();
}

void TEntityInsightHost::BeforeEdit() { Provider()->BeforeEdit(); }

// The edits pass through here. Items whose tree was never held are refused first, then the
// provider judges the selection, and last the tree is compared again, as it may have changed
// meanwhile. Without a module link the tree tests are skipped and the provider's word decides.
TList* TEntityInsightHost::ValidateSelection() {
  TKyxModuleLink* Link = Provider()->GetModuleLink();
  // Items that were not of the module's tree when they came may be gone: never handed on.
  if (FSelection.Count() > 0 && Link && !FSelectionTree) InvalidEntityInsightSelection();
  // The provider may find the items again in a tree a re-parse swapped in since they came.
  Provider()->ValidateSelection(&FSelection);
  if (FSelection.Count() > 0 && Link) {
    // Every item must now be of the module's current tree (those of the old one are still
    // held, so reading them is safe); else the selection is out of step.
    std::shared_ptr<TModuleItem> Current = Link->GetModulePtr();
    if (Current != FSelectionTree) {
      // The items are tested one by one, since a single one left over from the old tree is enough
      // to make the edit unsound.
      for (int i = 0; i < FSelection.Count(); ++i)
        if (!Current || TreeRoot(SelectionItem(&FSelection, i)) != Current.get()) InvalidEntityInsightSelection();
      // This releases the old tree, which is possible only now that no item in the selection
      // belongs to it any more.
      FSelectionTree = std::move(Current);
    }
  }
  return &FSelection;
}

void TEntityInsightHost::LanguageChanged() {
  for (int i = 0; i < Count(); ++i) Attributes(i)->LanguageChange();
}

bool TEntityInsightHost::eventFilter(QObject* Watched, QEvent* Event) {
  // The press is only observed: the base class gives the answer, so the bar still handles the
  // click itself.
  if (Watched == FToolbar.data() && Event->type() == QEvent::MouseButtonPress)
    GuardedCall([this] { ToolBarMouseDown(); });
  return QObject::eventFilter(Watched, Event);
}

void TEntityInsightHost::ToolBarMouseDown() {
  if (!FToolbar) return;
  QWidget* Active = QApplication::focusWidget();
  // Focus already inside the bar, for example in the name box, stays where it is. Otherwise the
  // bar takes it if it can accept focus at all.
  if (!Active || (Active != FToolbar.data() && !FToolbar->isAncestorOf(Active)))
    if (FToolbar->focusPolicy() != Qt::NoFocus && FToolbar->isEnabled() && FToolbar->isVisible()) FToolbar->setFocus();
  // The model is brought in step whether or not the focus moved, as a click on a button may start
  // an edit.
  BeforeEdit();
}

}  // namespace kyx
