/*
 * Shows the documentation comment of the entity at the editor's caret and lets the user edit it
 * and write it back to the source. The entity tracker reports an entity, UpdateItemDocumentation
 * loads its comment through the parser into the memo and the one-line edit, and the first typed
 * key or command turns that view into an edit session. StartEditing keeps a bookmark of the entity
 * and the raw comment text; Commit uses both to find the entity again and notice changes.
 * InitSettings must follow construction, since it makes the parser, the macro resolver and the
 * observers.
 */
#include "IDEExplorer/Doc/Kyx.LiveDoc.Frame.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ComCtrlsEx.Buttons.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Controls/MemoEditorInterfaces.h"
#include "Controls/RichEditEx.h"
#include "Editing/EditingHooks.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/ModuleEditors.h"
#include "Engine/CodeItems.h"
#include "Engine/MemberItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ProcItems.h"
#include "Engine/SourceLanguages.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "OptionsModel/JarnexOpts.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "Storage/Kyx.Toolbar.Storage.h"
#include "WizardForms/KvSpellCheckers.h"
#include "WizardForms/KyxDocFrames.h"
#include "WizardForms/KyxRefFrm.h"
#include "Wizards/DocTools.h"
#include "Wizards/SurroundHandler.h"
#include "Wizards/KyxDocHandlers.h"
#include "World/ClassEx.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextCursor>
#include <QVBoxLayout>

namespace kyx {

namespace {

// The first four texts are thrown by Commit and end the save; %1 takes the module's file name or
// the bookmark's caption.
const QStringView SUnableUndefined = u"Unable to save documentation: undefined original entity";
const QStringView SUnableModuleChanged = u"Unable to save documentation: Original module %1 changed.";
const QStringView SUnableNotFound = u"Unable to save documentation: Original entity %1 not found.";
const QStringView SUnableLocate = u"Unable to save documentation: Could not locate original entity %1.";
// Posted as a message, not thrown: the save goes on and the new text is added next to the existing
// comment.
const QStringView SCommentChanged =
    u"WARNING: Entity comment was changed while editing documentation. Existing comments left in code";
const QStringView SToolbarSignature = u"LiveDocEditor.Toolbar";

// A selection of a text edit: restored when the same text is still selected at the same place,
// else the caret goes to the old start.
struct TTextSelection {
  // Character offsets with Start <= End; both are equal when nothing is selected, and then only
  // the caret position counts.
  int Start = 0;
  int End = 0;
  // For a text edit this is QTextCursor's form, in which paragraph breaks are U+2029 and not line
  // feeds, so compare it only with another selectedText().
  QString Text;
};

// The two ends come ordered, so the side the caret was on is not kept.
TTextSelection SelectionOf(const QTextEdit* Edit) {
  const QTextCursor cursor = Edit->textCursor();
  return {cursor.selectionStart(), cursor.selectionEnd(), cursor.selectedText()};
}

// The new text may be shorter or different. With an old selection 10..14, a text of 8 characters
// puts the caret at 8, and a text of 20 with other words at 10..14 puts it at 10 with nothing
// selected.
void RestoreSelection(QTextEdit* Edit, const TTextSelection& Selection) {
  QTextCursor cursor(Edit->document());
  const int length = int(Edit->toPlainText().size());
  cursor.setPosition(std::min(Selection.Start, length));
  // The length is tested before the probe moves, because QTextCursor refuses a position beyond the
  // document and would stay where it was.
  if (Selection.End > Selection.Start && Selection.End <= length) {
    QTextCursor probe(Edit->document());
    probe.setPosition(Selection.Start);
    probe.setPosition(Selection.End, QTextCursor::KeepAnchor);
    if (probe.selectedText() == Selection.Text) cursor = probe;
  }
  Edit->setTextCursor(cursor);
  Edit->ensureCursorVisible();
}

// Without a selection QLineEdit answers -1 for the selection's start and end, so the caret
// position stands in for both.
TTextSelection SelectionOf(const QLineEdit* Edit) {
  const int start = Edit->hasSelectedText() ? Edit->selectionStart() : Edit->cursorPosition();
  return {start, Edit->hasSelectedText() ? Edit->selectionEnd() : start, Edit->selectedText()};
}

// Same rule as for the memo: the old range is selected only if it still holds the old text,
// otherwise the caret goes to the old start, at most to the end of the text.
void RestoreSelection(QLineEdit* Edit, const TTextSelection& Selection) {
  const int length = int(Edit->text().size());
  if (Selection.End > Selection.Start && Selection.End <= length &&
      Edit->text().mid(Selection.Start, Selection.End - Selection.Start) == Selection.Text)
    Edit->setSelection(Selection.Start, Selection.End - Selection.Start);
  else
    Edit->setCursorPosition(std::min(Selection.Start, length));
}

// Text of a block, the lines joined as the memo shows them.
QString BlockText(const TDocItem* Ref) { return Ref ? Ref->Documentation().ToStringList().join(u'\n') : QString(); }

}  // namespace

// --- the bookmark -----------------------------------------------------------------------------

TCodeItem* TDocEditorBookmark::CaptureCodeItem(TCodeItem* Item) {
  // When the base class captures nothing, the fields below keep their former values.
  TCodeItem* captured = TKyxHistoryItem::CaptureCodeItem(Item);
  if (!captured) return nullptr;
  // A bookmark can be captured more than once and not every kind of item sets both texts, so
  // leftovers of the previous item must go first.
  FParameters.clear();
  FTypeName.clear();
  if (auto* routine = dynamic_cast<TProcItem*>(captured)) {
    // An Object Pascal implementation heading may leave out the parameter list, so the declaration
    // is read when there is one.
    const TProcItem* decl = routine->Decl() ? routine->Decl() : routine;
    FParameters = decl->Parameters();
  } else if (auto* property = dynamic_cast<TPropertyItem*>(captured)) {
    // An array property's index parameters take the place of a parameter list.
    FParameters = property->ArrayStr();
  } else if (auto* delegate = dynamic_cast<TDelegateItem*>(captured)) {
    FParameters = delegate->Parameters();
  }
  FVisibility = captured->Visibility();
  // A message method leaves the type name empty; other members record their DataName. The typename
  // macro and the choice of the default template both read this value.
  if (auto* member = dynamic_cast<TMemberItem*>(captured)) {
    const auto* method = dynamic_cast<TMethodItem*>(captured);
    if (!method || method->BindingKind() != bkMessage) FTypeName = member->DataName();
  }
  return captured;
}

// --- the frame --------------------------------------------------------------------------------

std::function<void()>& TLiveDocFrame::DocTemplatesEditor() {
  // The template editor on the documentation templates, once the editor dialog has registered
  // itself at start-up.
  static std::function<void()> editor = [] {
    // The hook is tested when the command runs, not when this function object is made, so an
    // editor registered later is still found.
    if (ExecuteSnippetEditorProc) ExecuteSnippetEditorProc(sskDocTools);
  };
  // One function object is shared by all frames and handed out by reference, so a caller can
  // replace or empty it; that is why its users test it before the call.
  return editor;
}

// Builds the widgets, actions, menus and tool bar only. The parser and the observers do not exist
// yet, so the methods called from here must cope with their absence. Qt parents own all the
// children.
TLiveDocFrame::TLiveDocFrame(QWidget* AParent)
    : TBaseFrame(AParent),
      FEntityLbl(new QLabel(this)),
      FToolBar(new TToolBar(this)),
      FOneLinerBar(new QWidget(this)),
      FOneLinerEdit(new QLineEdit(FOneLinerBar)),
      FDocMemo(new TRichEditEx(this)),
      FPopupMenu(new QMenu(this)),
      FToolsMenu(new QMenu(this)),
      FActionList(new TActionList(this)) {
  setObjectName(QStringLiteral("LiveDocFrame"));
  // The theme's panel colour is the pane's background.
  setAutoFillBackground(true);
  FEntityLbl->setObjectName(QStringLiteral("EntityLbl"));
  FEntityLbl->setContentsMargins(4, 2, 4, 2);
  FEntityLbl->setTextFormat(Qt::PlainText);
  FToolBar->SetName(QStringLiteral("ToolBar"));
  FToolBar->SetAutoSize(true);
  FToolBar->installEventFilter(this);
  FOneLinerBar->setObjectName(QStringLiteral("OneLinerBar"));
  FOneLinerEdit->setObjectName(QStringLiteral("OneLinerEdit"));
  auto* barLayout = new QHBoxLayout(FOneLinerBar);
  barLayout->setContentsMargins(2, 2, 2, 2);
  barLayout->addWidget(FOneLinerEdit);
  FDocMemo->setObjectName(QStringLiteral("DocMemo"));
  FDocMemo->SetPlainText(true);
  FDocMemo->setAcceptRichText(false);
  // Both edits start locked; SetCanStartEditing unlocks them once there is an entity to document.
  FDocMemo->setReadOnly(true);
  FDocMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  FOneLinerEdit->setReadOnly(true);
  FOneLinerEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter sees a key before the edit does, which lets eventFilter open the edit session first
  // and then let the same key through as input.
  for (QWidget* edit : {static_cast<QWidget*>(FDocMemo), static_cast<QWidget*>(FOneLinerEdit)}) edit->installEventFilter(this);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(FEntityLbl, 1);
  top->addWidget(FToolBar);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(top);
  layout->addWidget(FOneLinerBar);
  layout->addWidget(FDocMemo, 1);

  FEditAction = NewAction("EditAction", QStringLiteral("Edit"));
  FEditAction->OnExecute = [this](TObject*) { StartEditing(); };
  FCommitAction = NewAction("CommitAction", QStringLiteral("Save Changes"));
  FCommitAction->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
  FCommitAction->OnExecute = [this](TObject*) { Commit(); };
  FCancelAction = NewAction("CancelAction", QStringLiteral("Cancel"));
  FCancelAction->SetShortCut(ShortCut(VK_ESCAPE, TShiftState{}));
  FCancelAction->OnExecute = [this](TObject*) { Cancel(); };
  FDefaultTemplateAction = NewAction("DefaultTemplateAction", QStringLiteral("Default template"));
  FDefaultTemplateAction->SetShortCut(ShortCut('D', TShiftState{ssCtrl}));
  FDefaultTemplateAction->OnExecute = [this](TObject*) { ApplyDefaultTemplate(); };
  FParamListAction = NewAction("ParamListAction", QStringLiteral("Parameter List"));
  FParamListAction->SetShortCut(ShortCut('P', TShiftState{ssCtrl}));
  FParamListAction->OnExecute = [this](TObject*) { ApplyParameterList(); };
  FMenuToolsAction = NewAction("MenuToolsAction", QStringLiteral("Tools"));
  FMenuToolsAction->SetShortCut(ShortCut('A', TShiftState{ssCtrl, ssShift}));
  // The two Tools actions differ in where the menu opens: this one passes false and names no
  // button, while ToolsAction passes true and uses the tool button as anchor.
  FMenuToolsAction->OnExecute = [this](TObject*) { ShowTemplateMenu(false); };
  FToolsAction = NewAction("ToolsAction", QStringLiteral("Tools"));
  FToolsAction->SetHint(QStringLiteral("Surround with Template"));
  FToolsAction->OnExecute = [this](TObject*) { ShowTemplateMenu(true); };
  FSpellCheckAction = NewAction("SpellCheckAction", QStringLiteral("Check Spelling"));
  FSpellCheckAction->OnExecute = [this](TObject*) { CheckSpelling(); };
  FCutAction = NewAction("CutAction", QStringLiteral("Cut"));
  FCutAction->SetShortCut(ShortCut('X', TShiftState{ssCtrl}));
  FCutAction->OnExecute = [this](TObject*) {
    // Starting the session reloads the text from the source, but the selection is restored when
    // the text is unchanged, so there is still something to cut.
    AssureEditing();
    if (QWidget* edit = FocusedEdit(); edit == FOneLinerEdit) FOneLinerEdit->cut();
    else FDocMemo->cut();
  };
  FCopyAction = NewAction("CopyAction", QStringLiteral("Copy"));
  FCopyAction->SetShortCut(ShortCut('C', TShiftState{ssCtrl}));
  // Copying changes nothing, so it does not open an edit session as the commands around it do.
  FCopyAction->OnExecute = [this](TObject*) {
    if (FocusedEdit() == FOneLinerEdit) FOneLinerEdit->copy();
    else FDocMemo->copy();
  };
  FPasteAction = NewAction("PasteAction", QStringLiteral("Paste"));
  FPasteAction->SetShortCut(ShortCut('V', TShiftState{ssCtrl}));
  FPasteAction->OnExecute = [this](TObject*) {
    AssureEditing();
    if (FocusedEdit() == FOneLinerEdit) FOneLinerEdit->paste();
    else FDocMemo->paste();
  };
  FSelectAllAction = NewAction("SelectAllAction", QStringLiteral("Select All"));
  FSelectAllAction->SetShortCut(ShortCut('A', TShiftState{ssCtrl}));
  FSelectAllAction->OnExecute = [this](TObject*) {
    AssureEditing();
    if (FocusedEdit() == FOneLinerEdit) FOneLinerEdit->selectAll();
    else FDocMemo->selectAll();
  };
  FUnwrapAction = NewAction("UnwrapAction", QStringLiteral("Fully unwrap"));
  FUnwrapAction->OnExecute = [this](TObject*) { Unwrap(); };
  FUndoAction = NewAction("UndoAction", QStringLiteral("U&ndo"));
  // NewAction copies the caption into the hint, which would show the ampersand of "U&ndo"; the
  // hint is therefore set again.
  FUndoAction->SetHint(QStringLiteral("Undo"));
  FUndoAction->SetShortCut(ShortCut('Z', TShiftState{ssCtrl}));
  FUndoAction->OnExecute = [this](TObject*) {
    AssureEditing();
    if (FocusedEdit() == FOneLinerEdit) FOneLinerEdit->undo();
    else FDocMemo->undo();
  };
  FSpellingOptionsAction = NewAction("SpellingOptionsAction", QStringLiteral("Spelling Options..."));
  FSpellingOptionsAction->OnExecute = [](TObject*) { TKvCustomSpellChecker::ShowSpellingOptions(); };
  FDocTemplatesAction = NewAction("DocTemplatesAction", QStringLiteral("Edit Documentation Templates"));
  FDocTemplatesAction->OnExecute = [](TObject*) {
    if (DocTemplatesEditor()) DocTemplatesEditor()();
  };
  FPropertiesAction = NewAction("PropertiesAction", QStringLiteral("Properties"));
  FPropertiesAction->OnExecute = [](TObject*) { EnvOptionsRegistry().Execute(QStringLiteral("Documentation")); };
  // The loop reaches only the actions made so far, so a new action must be created above it. One
  // update recomputes the state of all of them.
  for (int i = 0; i < FActionList->ActionCount(); ++i)
    static_cast<TAction*>(FActionList->Actions(i))->OnUpdate = [this](TObject*) { UpdateActions(); };

  // The pop-up menu.
  FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  const std::initializer_list<TAction*> groups[] = {
      {FEditAction, FCommitAction, FCancelAction},
      {FDefaultTemplateAction, FParamListAction, FMenuToolsAction},
      {FSpellCheckAction},
      {FCutAction, FCopyAction, FPasteAction, FSelectAllAction, FUnwrapAction},
      {FUndoAction},
      {FSpellingOptionsAction, FDocTemplatesAction, FPropertiesAction}};
  // A separator goes before each group except the first, so the menu neither starts nor ends with
  // one.
  bool first = true;
  for (const auto& group : groups) {
    if (!first) FPopupMenu->addSeparator();
    first = false;
    for (TAction* action : group) FPopupMenu->addAction(action);
  }
  for (QWidget* edit : {static_cast<QWidget*>(FDocMemo), static_cast<QWidget*>(FOneLinerEdit)})
    connect(edit, &QWidget::customContextMenuRequested, this, [this, edit](const QPoint& Pos) {
      // The states are recomputed just before the menu shows, as the selection or the focus may
      // have changed.
      UpdateActions();
      // A text edit reports the position relative to its viewport, a line edit relative to itself;
      // mapping from the wrong widget would shift the menu.
      QWidget* at = edit == FDocMemo ? FDocMemo->viewport() : edit;
      FPopupMenu->popup(at->mapToGlobal(Pos));
    });

  // The designed tool bar: edit (hidden), save, cancel, |, default template, parameter list
  // (hidden), template menu (drop-down, hidden), |, check spelling.
  const auto addButton = [this](TAction* Action, const QString& Name, bool Visible) {
    // The bar's customisation decides which buttons show: the designed hidden ones start hidden.
    auto* button = new TKyxToolButton(FToolBar);
    button->SetName(Name);
    if (Action) button->SetAction(Action);
    FToolBar->AppendItem(button);
    if (!Visible) TToolButtonHelper::SetCustomVisible(button, false);
    return static_cast<TToolButton*>(button);
  };
  const auto addSeparator = [this](const QString& Name) {
    auto* separator = new TToolButton(FToolBar);
    separator->SetName(Name);
    separator->SetStyle(tbsSeparator);
    separator->SetWidth(8);
    FToolBar->AppendItem(separator);
  };
  addButton(FEditAction, QStringLiteral("EditBtn"), false);
  addButton(FCommitAction, QStringLiteral("CommitBtn"), true);
  addButton(FCancelAction, QStringLiteral("CancelBtn"), true);
  addSeparator(QStringLiteral("Separator1"));
  addButton(FDefaultTemplateAction, QStringLiteral("DefaultTemplateBtn"), true);
  addButton(FParamListAction, QStringLiteral("ParamListBtn"), false);
  // Kept in a field because RunTemplate needs the button as the place where the template menu
  // drops down.
  FToolsBtn = addButton(FToolsAction, QStringLiteral("ToolsBtn"), false);
  FToolsBtn->SetStyle(tbsDropDown);
  FToolsBtn->SetDropdownMenu(FToolsMenu);
  addSeparator(QStringLiteral("Separator2"));
  addButton(FSpellCheckAction, QStringLiteral("SpellCheckBtn"), true);

  connect(FDocMemo, &QTextEdit::copyAvailable, this, [this](bool) { UpdateActions(); });
  connect(FDocMemo, &QTextEdit::undoAvailable, this, [this](bool) { UpdateActions(); });
  connect(FDocMemo, &QTextEdit::textChanged, this, [this] { UpdateActions(); });
  connect(FOneLinerEdit, &QLineEdit::textChanged, this, [this](const QString&) { UpdateActions(); });
  // Several states depend on which edit has the focus. The signal comes from the application
  // object, which outlives the frame, so the destructor cuts this connection by hand.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { UpdateActions(); });
}

TLiveDocFrame::~TLiveDocFrame() {
  // The children go after this destructor: their focus changes must not reach it.
  disconnect(qApp, nullptr, this, nullptr);
  // The observers' handlers capture this frame, so they go while its members are still intact.
  FEntityObserver.reset();
  FOptionsObserver.reset();
  // Pairs with AddSpellCheckerControl in InitSettings; the checker must not keep a control that is
  // about to be destroyed.
  TKvCustomSpellChecker::RemoveSpellCheckerControl(FDocMemo);
}

// The action belongs to the action list, which also brings it into the loop that sets OnUpdate.
// The caption doubles as the hint unless the caller sets another.
TAction* TLiveDocFrame::NewAction(const char* Name, const QString& Caption) {
  auto* action = new TAction(FActionList);
  action->setObjectName(QString::fromLatin1(Name));
  action->SetCaption(Caption);
  action->SetHint(Caption);
  return action;
}

// Runs once; later calls return at the flag. StopEditing is used here to bring the pane to its
// empty, locked state before any entity arrives.
void TLiveDocFrame::InitSettings() {
  if (FSettingsInitialized) return;
  FSettingsInitialized = true;
  FDocParser = std::make_unique<TKyxDocParser>();
  FCommitAction->SetEnabled(false);
  FCancelAction->SetEnabled(false);
  StopEditing();
  TKvCustomSpellChecker::AddSpellCheckerControl(FDocMemo);
  // The callback stores whatever SelectDocEntity returns and reports success in every case.
  FMacroResolver = std::make_unique<TDocMacroResolver>(
      [](TDocMacroResolver& Sender, QString& EntityName) {
        EntityName = SelectDocEntity(Sender);
        return true;
      });
  // The resolver asks the frame for the macros that describe the entity being edited;
  // LocalResolveDocMacro answers them from the bookmark.
  FMacroResolver->SetOnResolveMacro([this](const QString& Macro, QString& Value) { return LocalResolveDocMacro(Macro, Value); });
  FMacroResolver->SetLanguage(lanPascal);
  ToolbarStorage().InitializeToolbar(FToolBar, 1, SToolbarSignature.toString());
  FOptionsObserver = std::make_unique<TJarnexOptionsObserver>();
  FOptionsObserver->OnChange = [this](TJarnexOptChanges Changes) {
    if (Changes.Contains(mcDocPane)) ApplyDocPaneOptions();
  };
  FSpellCheckObserver = new TSpellCheckerObserver(this);
  // Both events share one handler: before the checker alters a text, the pane must be in an edit
  // session and marked as modified.
  FSpellCheckObserver->OnBeforeChange = [this](QWidget* Control) { SpellCheckerBeforeChange(Control); };
  FSpellCheckObserver->OnBeginEdit = [this](QWidget* Control) { SpellCheckerBeforeChange(Control); };
  // The entity tracker must exist by now. Without it there is no observer, TrackingEntity stays
  // false and SetTrackingEntity does nothing.
  if (CurrentEntityTracker()) {
    FEntityObserver = std::make_unique<TCurrentEntityObserver>();
    // Nothing is followed until SetTrackingEntity turns the observer on, normally when the pane is
    // first shown.
    FEntityObserver->SetEnabled(false);
    FEntityObserver->OnChange = [this](TObject*, const TCurrentEntityInfo& Info) { CurrentEntityChange(Info); };
  }
  ApplyDocPaneOptions();
  UpdateActions();
}

bool TLiveDocFrame::TrackingEntity() const { return FEntityObserver && FEntityObserver->Enabled(); }

// Turning tracking off ends an edit session and drops its unsaved text. Setting the current value
// again, or calling this without an observer, changes nothing.
void TLiveDocFrame::SetTrackingEntity(bool Value) {
  if (!FEntityObserver || Value == FEntityObserver->Enabled()) return;
  FEntityObserver->SetEnabled(Value);
  OutputDebugStr(QStringLiteral("DocEditor.TrackingEntity = %1").arg(Value ? u"True" : u"False"), 0);
  if (Value) {
    // The observer was enabled first so that this forced update can reach it; the caret may have
    // moved to another entity while tracking was off.
    if (CurrentEntityTracker()) CurrentEntityTracker()->ForceUpdateEntity();
  } else {
    StopEditing();
  }
}

// Passing true brings tracking in line with the present visibility at once. Passing false only
// stops reacting to show and hide, and leaves tracking as it is.
void TLiveDocFrame::SetTrackWhileShown(bool Value) {
  FTrackWhileShown = Value;
  if (Value) SetTrackingEntity(isVisible());
}

// The base class handles the event first, so tracking changes only after the widget has processed
// its own show or hide.
bool TLiveDocFrame::event(QEvent* Event) {
  const bool result = TBaseFrame::event(Event);
  if (FTrackWhileShown && (Event->type() == QEvent::Show || Event->type() == QEvent::Hide))
    SetTrackingEntity(Event->type() == QEvent::Show);
  return result;
}

TLiveDocFrame* CreateLiveDocPane(QWidget* Parent) {
  auto* frame = TBaseFrame::Create<TLiveDocFrame>(Parent);
  // Must come before SetTrackWhileShown, which needs the entity observer that this call makes.
  frame->InitSettings();
  frame->SetTrackWhileShown(true);
  return frame;
}

void TLiveDocFrame::InitImages() {
  FImages = CloneImageList(16, KyxImages, this);
  FActionList->SetImages(FImages);
  FToolBar->SetImages(FImages);
  // Spelling Options, Edit Documentation Templates and Properties are left out and so get no image
  // from this table.
  const std::pair<TAction*, int> images[] = {
      {FEditAction, KYXIMG_EDIT},          {FCommitAction, KYXIMG_COMMIT},          {FCancelAction, KYXIMG_CANCEL},
      {FDefaultTemplateAction, KYXIMG_EDIT_NOTE}, {FParamListAction, KYXIMG_ADD_PARAMETER},
      {FToolsAction, KYXIMG_SURROUND_WITH}, {FMenuToolsAction, KYXIMG_SURROUND_WITH},
      {FSpellCheckAction, KYXIMG_SPELL_CHECK}, {FCutAction, KYXIMG_CUT},      {FCopyAction, KYXIMG_COPY},
      {FPasteAction, KYXIMG_PASTE},        {FSelectAllAction, KYXIMG_SELECT_ALL}, {FUnwrapAction, KYXIMG_UNWRAP_LINES},
      {FUndoAction, KYXIMG_UNDO}};
  for (const auto& [action, index] : images) action->SetImageIndex(index);
  // Without an image list the buttons would be blank, so they show their captions instead.
  FToolBar->SetShowCaptions(FImages == nullptr);
  FToolBar->SetList(FImages == nullptr);
}

// The Window colour takes effect because the constructor turned on autoFillBackground; the edits
// take their own background and text colours.
void TLiveDocFrame::KyxStyleChanged() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ColorToQColor(GetStyleColor(scPanel)));
  setPalette(palette);
  for (QWidget* edit : {static_cast<QWidget*>(FDocMemo), static_cast<QWidget*>(FOneLinerEdit)}) {
    QPalette editPalette = edit->palette();
    editPalette.setColor(QPalette::Base, ColorToQColor(GetStyleColor(scEdit)));
    editPalette.setColor(QPalette::Text, ColorToQColor(GetStyleFontColor(sfEditBoxTextNormal)));
    edit->setPalette(editPalette);
  }
}

// Looked up on each call and not cached, since the tracker can be freed while the pane lives. The
// result is null without a tracker.
TKyxModuleLink* TLiveDocFrame::Link() const { return TopModuleTracker() ? TopModuleTracker()->ModuleLink() : nullptr; }

// Asks for a parsed module as well as a link, so a null result means there is no source to read
// from.
TEditorInterface* TLiveDocFrame::EditorInterface() const {
  TKyxModuleLink* link = Link();
  return link && link->GetModule() ? link->EditorInterface() : nullptr;
}

TModuleEditor* TLiveDocFrame::ModuleEditor() const {
  TKyxModuleLink* link = Link();
  return link ? link->ModuleEditor() : nullptr;
}

// Falls back to 2 columns when there is no module editor or it has no options.
int TLiveDocFrame::TabWidth() const {
  TModuleEditor* editor = ModuleEditor();
  return editor && editor->Options() ? editor->Options()->TabWidth() : 2;
}

// Items carry line numbers of the last parse. Callers run this before they look up an item or read
// its lines, so that both refer to the same text.
void TLiveDocFrame::SynchronizeParse() const {
  if (TKyxModuleLink* link = Link()) link->ForceSynchronization();
}

// The memo is also the answer when neither edit has the focus; callers that need real focus must
// test hasFocus() themselves.
QWidget* TLiveDocFrame::FocusedEdit() const {
  return FOneLinerEdit->hasFocus() ? static_cast<QWidget*>(FOneLinerEdit) : static_cast<QWidget*>(FDocMemo);
}

// An edit session keeps the edits writable even when Value is false. StopEditing must therefore
// clear the bookmark before it calls this, or the edits would stay unlocked.
void TLiveDocFrame::SetCanStartEditing(bool Value) {
  FCanStartEditing = Value;
  const bool readOnly = !Value && !IsEditing();
  FDocMemo->setReadOnly(readOnly);
  FOneLinerEdit->setReadOnly(readOnly);
  UpdateActions();
}

void TLiveDocFrame::SetCaption(const QString& Text, bool Bold) {
  FEntityLbl->setText(Text);
  FEntityLbl->setToolTip(Text);
  QFont font = FEntityLbl->font();
  font.setBold(Bold);
  FEntityLbl->setFont(font);
}

// Clearing the modified flags and the undo steps as well keeps the empty pane from counting as a
// change, or undo from bringing back the previous entity's text.
void TLiveDocFrame::ClearEdits() {
  FDocMemo->clear();
  FDocMemo->document()->setModified(false);
  FDocMemo->document()->clearUndoRedoStacks();
  FOneLinerEdit->clear();
  FOneLinerEdit->setModified(false);
}

void TLiveDocFrame::ApplyDocPaneOptions() {
  ApplyDocSettings(FDocMemo);
  ApplyDocSettings(FOneLinerEdit);
  UpdateOneLinerBar();
}

// In automatic mode the answer depends on FLanguage, so this runs again when the options change
// and when an entity of another language is loaded.
void TLiveDocFrame::UpdateOneLinerBar() {
  bool visible = false;
  switch (KyxDocOptions()->DocPaneOneLinerMode()) {
    case dolAuto:
      visible = KyxDocOptions()->Profiles(FLanguage).UseOneLiner();
      break;
    case dolDisabled:
      visible = false;
      break;
    case dolEnabled:
      visible = true;
      break;
  }
  FOneLinerBar->setVisible(visible);
}

// --- following the entity ---------------------------------------------------------------------

TCodeItem* TLiveDocFrame::NormalizeItem(TCodeItem* Item) {
  // Maps an item to the one that carries its documentation, or to null. With the caret in a
  // method's body, the result is its declaration, provided that has a line in the source (LineNr
  // >= 0). Nested routines, and what they contain, are not documented here.
  if (!Item) return nullptr;
  if (auto* routine = dynamic_cast<TProcItem*>(Item)) {
    if (routine->Decl() && routine->Decl()->LineNr() >= 0) return routine->Decl();
    if (auto* proc = dynamic_cast<TProcData*>(Item); proc && proc->IsNested()) return nullptr;
  }
  // An item inside a nested routine stands for nothing either.
  for (TCodeItem* parent = Item->Parent(); parent; parent = parent->Parent())
    if (auto* proc = dynamic_cast<TProcData*>(parent); proc && proc->IsNested()) return nullptr;
  return NormalizeBookmarkableItem(Item);
}

void TLiveDocFrame::CurrentEntityChange(const TCurrentEntityInfo& Info) {
  // While the user edits, the pane stays on its entity although the caret moves; otherwise the
  // typed text would be overwritten.
  if (IsEditing()) return;
  // The state is not known yet: the caption goes and the edits are locked, but the text shown last
  // stays.
  if (!EditorInterface() || Info.State == cesUndetermined) {
    SetCaption(QString(), false);
    SetCanStartEditing(false);
    return;
  }
  // In the remaining states the null item makes UpdateItemDocumentation empty the pane.
  TCodeItem* item = Info.State == cesEntity ? Info.Item : nullptr;
  // This bookmark is only asked whether there is something to edit and is then dropped; FBookmark
  // is set by StartEditing alone.
  std::unique_ptr<TDocEditorBookmark> bookmark;
  UpdateItemDocumentation(item, bookmark);
  SetCanStartEditing(bookmark != nullptr);
}

QString TLiveDocFrame::GetItemProlog(TCodeItem* Item, TStrings& Prolog) const {
  Prolog.Clear();
  TEditorInterface* editor = EditorInterface();
  if (!Item || !editor || !Item->HasProlog()) return QString();
  const QString text = editor->GetCodeLines(Item->StartLine(), Item->LineNr() - 1);
  Prolog.SetText(text);
  return text;
}

// Item comes back normalised, possibly null, and Bookmark stays empty when nothing can be shown.
// Callers use the returned pair, not the item they passed in.
void TLiveDocFrame::UpdateItemDocumentation(TCodeItem*& Item, std::unique_ptr<TDocEditorBookmark>& Bookmark) {
  Bookmark.reset();
  if (FDocParser) FDocParser->ClearDocs();
  Item = NormalizeItem(Item);
  SetCaption(QString(), IsEditing());
  // Taken before the texts are replaced, so that a refresh of the same entity does not make the
  // caret jump.
  const TTextSelection memoSelection = SelectionOf(FDocMemo);
  const TTextSelection editSelection = SelectionOf(FOneLinerEdit);
  TKyxModuleLink* link = Link();
  if (Item && Item->LineNr() >= 0 && link && FDocParser) {
    const TSourceLanguageKind language = Item->LanguageKind();
    // The language decides the one-liner bar's automatic mode, so the bar is updated only on a
    // change.
    if (language != FLanguage) {
      FLanguage = language;
      UpdateOneLinerBar();
    }
    if (FMacroResolver) FMacroResolver->SetLanguage(language);
    Bookmark = std::make_unique<TDocEditorBookmark>();
    Bookmark->SetFileName(link->GetModuleID());
    // The capture's result is not tested here; StartEditing asks the bookmark for Valid() before
    // it relies on it.
    Bookmark->CaptureCodeItem(Item);
    SetCaption(Bookmark->Caption(), IsEditing());
    TStringList prolog;
    // The source text as loaded is kept, because Commit compares it with the source at that time
    // to see whether someone changed the comment meanwhile.
    FProlog = GetItemProlog(Item, prolog);
    FDocParser->ExtractRelativeDocs(Item, &prolog, false, TabWidth());
    // The memo loses only trailing white space, so indentation of its first line survives; the
    // one-liner is trimmed on both sides.
    FDocMemo->setPlainText(TrimRight(BlockText(FDocParser->DocumentationRef())));
    FOneLinerEdit->setText(BlockText(FDocParser->OneLinerRef()).trimmed());
    RestoreSelection(FDocMemo, memoSelection);
    RestoreSelection(FOneLinerEdit, editSelection);
  } else {
    FProlog.clear();
    FDocMemo->clear();
    FOneLinerEdit->clear();
    SetCaption(QString(), IsEditing());
  }
  FEntityLbl->setToolTip(FEntityLbl->text());
  // Loading is not a user change. Commit and the Save action go by these flags, and undo must not
  // lead back to the previous entity.
  FDocMemo->document()->setModified(false);
  FDocMemo->document()->clearUndoRedoStacks();
  FOneLinerEdit->setModified(false);
}

// --- edit mode --------------------------------------------------------------------------------

void TLiveDocFrame::StartEditing() {
  // Starting again drops the running session and its text without saving.
  if (IsEditing()) StopEditing();
  TEditorInterface* editor = EditorInterface();
  TModuleEditor* moduleEditor = ModuleEditor();
  if (!editor || !moduleEditor || !FDocParser) return;
  // Parse first: the item at the cursor is looked up in the parsed module, and the code may have
  // changed since.
  SynchronizeParse();
  // The entity comes from the caret's present position, not from what the pane happened to show;
  // the load below brings the pane in line with it.
  TCodeItem* item = moduleEditor->GetItemAtCursor(false);
  std::unique_ptr<TDocEditorBookmark> bookmark;
  UpdateItemDocumentation(item, bookmark);
  // No session starts without a usable bookmark. Callers find this out by testing IsEditing or
  // FBookmark afterwards.
  if (!bookmark || !bookmark->Valid() || !item) {
    SetCanStartEditing(bookmark != nullptr && bookmark->Valid());
    return;
  }
  // From here on the frame owns the bookmark, which names the entity that Commit will look for.
  FBookmark = std::move(bookmark);
  const QString line = editor->GetCodeLines(item->LineNr(), item->LineNr());
  // The comment is to be indented like the entity's own line, so that line is read and its indent
  // measured with the editor's tab width.
  FDocParser->SetIndention(GetTextIndentLevel(line, TabWidth()));
  SetCaption(FBookmark->Caption(), true);
  FDocMemo->setReadOnly(false);
  FOneLinerEdit->setReadOnly(false);
  TKvCustomSpellChecker::StopSpellCheck();
  UpdateActions();
}

// This may fail when there is no editor or no entity at the caret, so commands that need the
// bookmark check again after it.
void TLiveDocFrame::AssureEditing() {
  if (!IsEditing()) StartEditing();
}

// Leaves the pane empty and locked, with the old caption in normal type. It does not reload the
// entity; Cancel and Commit ask the tracker for that.
void TLiveDocFrame::StopEditing() {
  ClearEdits();
  if (FDocParser) FDocParser->ClearDocs();
  // Must precede SetCanStartEditing, which would otherwise still see a session and leave the edits
  // writable.
  FBookmark.reset();
  FProlog.clear();
  SetCaption(FEntityLbl->text(), false);
  SetCanStartEditing(false);
  TKvCustomSpellChecker::StopSpellCheck();
}

void TLiveDocFrame::Cancel() {
  StopEditing();
  // The update comes after StopEditing because CurrentEntityChange ignores everything during a
  // session. It reloads the source's text and unlocks the pane.
  if (CurrentEntityTracker()) CurrentEntityTracker()->ForceUpdateEntity();
}

// Every exception below leaves before StopEditing, so the session and the typed text survive a
// failed save and the user can try again or copy the text out.
void TLiveDocFrame::Commit() {
  if (!IsEditing()) return;
  // With nothing changed the source is left alone and the session stays open.
  if (!FDocMemo->document()->isModified() && !FOneLinerEdit->isModified()) return;
  SynchronizeParse();
  TKyxModuleLink* link = Link();
  TModuleItem* module = link ? link->GetModule() : nullptr;
  TModuleEditor* moduleEditor = ModuleEditor();
  if (!FBookmark) throw EKvToolsException(SUnableUndefined.toString());
  // The active editor may have moved to another unit during the session. File names are compared
  // without regard to case.
  if (!link || !module || !moduleEditor || !SameText(link->GetModuleID(), FBookmark->FileName()))
    throw EKvToolsException(SUnableModuleChanged.arg(FBookmark->FileName()));
  // Re-locating follows the source as the history does: an item that took the edited one's
  // place (another member at its line, the member renamed) is not the entity being edited.
  TKyxHistoryItem original;
  // UpdateState may move the bookmark to whatever now stands in the old place, so the entity's
  // identity is copied first for the comparison.
  original.SetFileName(FBookmark->FileName());
  original.SetKind(FBookmark->Kind());
  original.SetContainer(FBookmark->Container());
  original.SetName(FBookmark->Name());
  original.SetParamSignature(FBookmark->ParamSignature());
  original.SetCallParams(FBookmark->CallParams());
  original.SetLineNumber(FBookmark->LineNumber());
  if (!FBookmark->UpdateState() || !FBookmark->Equals(&original)) {
    // The old identity is put back before the exception, so that another attempt still looks for
    // the entity that was edited and not for its replacement.
    FBookmark->SetKind(original.Kind());
    FBookmark->SetContainer(original.Container());
    FBookmark->SetName(original.Name());
    FBookmark->SetParamSignature(original.ParamSignature());
    FBookmark->SetCallParams(original.CallParams());
    FBookmark->SetLineNumber(original.LineNumber());
    throw EKvToolsException(SUnableNotFound.arg(FBookmark->Caption()));
  }
  // A second check from the other side: the item found at the bookmark's line is captured afresh
  // and must equal the bookmark.
  TCodeItem* item = NormalizeItem(module->LineNrToItem(FBookmark->LineNumber()));
  TDocEditorBookmark check;
  check.SetFileName(FBookmark->FileName());
  if (!item || !check.CaptureCodeItem(item) || !check.Equals(FBookmark.get()))
    throw EKvToolsException(SUnableLocate.arg(FBookmark->Caption()));

  // The documentation as it stands in the source now.
  TStringList prolog;
  const QString current = GetItemProlog(item, prolog);
  // An exact text comparison, so a change in spacing alone counts as a change too.
  const bool changed = current != FProlog;
  // Fills the parser with what the source holds now; the pane's texts are laid over it further
  // down, so this order must stay.
  FDocParser->ExtractRelativeDocs(item, &prolog, false, TabWidth());
  TKyxDocItem* doc = FDocParser->DocumentationRef();
  TKyxDocItem* oneLiner = FDocParser->OneLinerRef();
  // CreateNew false means that the block already exists in the source and would be replaced. Only
  // then is a warning due.
  if (changed && ((doc && !doc->CreateNew()) || (oneLiner && !oneLiner->CreateNew()))) {
    if (EditingHooks().AddMessage)
      EditingHooks().AddMessage(FBookmark->FileName(), SCommentChanged.toString(), 0, item->LineNr() + 1);
    if (EditingHooks().ShowMessages) EditingHooks().ShowMessages();
    // Whatever the source holds now stays; the pane's text is added beside it.
    if (doc) doc->SetCreateNew(true);
    if (oneLiner) oneLiner->SetCreateNew(true);
  }
  // Either block may be missing. Each has its own modified flag, so if only the one-liner was
  // edited, the main text is passed on as unmodified.
  if (doc) {
    doc->Documentation().SetText(FDocMemo->toPlainText());
    doc->SetModified(FDocMemo->document()->isModified());
  }
  if (oneLiner) {
    oneLiner->Documentation().SetText(FOneLinerEdit->text());
    oneLiner->SetModified(FOneLinerEdit->isModified());
  }
  // Measured again, since the entity's line may have been reindented since StartEditing.
  const QString line = EditorInterface() ? EditorInterface()->GetCodeLines(item->LineNr(), item->LineNr()) : QString();
  FDocParser->SetIndention(GetTextIndentLevel(line, TabWidth()));
  // The parser works on the prolog list and tells whether there is something to write; only then
  // is the source touched.
  if (FDocParser->CommitDocumentation(item, &prolog, TabWidth())) moduleEditor->ReplaceProlog(item, prolog);
  // End the session before the forced update, which CurrentEntityChange would ignore during
  // editing.
  StopEditing();
  if (CurrentEntityTracker()) CurrentEntityTracker()->ForceUpdateEntity();
}

// Tells whether a key opens an edit session. Keys that only scroll, modify or cancel do not, so a
// user can read and copy without one; all keys not listed do.
bool TLiveDocFrame::KeyStartsEditing(int Key, Qt::KeyboardModifiers Modifiers) {
  switch (Key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_Escape:
      return false;
    default:
      break;
  }
  if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24) return false;
  // The keypad flag is masked out so that Ctrl with a keypad key counts as plain Ctrl. The list
  // holds for Ctrl alone: Ctrl+C starts nothing, while Ctrl+V reaches the end and opens a session.
  if ((Modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    switch (Key) {
      case Qt::Key_Clear:
      case Qt::Key_Left:
      case Qt::Key_Right:
      case Qt::Key_Insert:
      case Qt::Key_A:
      case Qt::Key_C:
      case Qt::Key_S:
        return false;
      default:
        break;
    }
  }
  return true;
}

// The filter swallows no key itself: StartEditing reloads the text and unlocks the edits, then the
// same key goes on and lands in the refreshed text.
bool TLiveDocFrame::eventFilter(QObject* Watched, QEvent* Event) {
  const bool isEdit = Watched == FDocMemo || Watched == FOneLinerEdit;
  if (isEdit && Event->type() == QEvent::KeyPress && !IsEditing() && FCanStartEditing) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (KeyStartsEditing(key->key(), key->modifiers())) StartEditing();
  } else if (isEdit && Event->type() == QEvent::FocusIn && !IsEditing()) {
    // Brings the parse up to date as the user enters the pane, before any editing starts.
    SynchronizeParse();
  } else if (Watched == FToolBar && Event->type() == QEvent::MouseButtonPress) {
    SynchronizeParse();
  }
  return TBaseFrame::eventFilter(Watched, Event);
}

// --- templates and commands -------------------------------------------------------------------

bool TLiveDocFrame::LocalResolveDocMacro(const QString& Macro, QString& Value) const {
  // Outside a session there is no entity to describe, so the macro is reported as not handled.
  if (!FBookmark) return false;
  // Macro names match in any case.
  const QString name = Macro.toLower();
  if (name == u"modulename") {
    Value = FBookmark->FileName();
  } else if (name == u"visibility") {
    TSourceLanguage* language = TSourceLanguage::Instance(FLanguage);
    Value = language ? language->VisibilityStr(FBookmark->Visibility()) : QString();
  } else if (name == u"classname") {
    // For a class this is its own name, for a member the container's: a class TFoo gives TFoo, and
    // its method Bar gives TFoo here and Bar for membername.
    Value = ClassKinds.Contains(FBookmark->Kind()) ? FBookmark->Name() : FBookmark->Container();
  } else if (name == u"membername") {
    Value = FBookmark->Name();
  } else if (name == u"parameters") {
    Value = FBookmark->Parameters();
  } else if (name == u"typename") {
    Value = FBookmark->TypeName();
  } else {
    // False says that the macro is not one of the frame's, as opposed to a known macro with an
    // empty value.
    return false;
  }
  return true;
}

void TLiveDocFrame::RunTemplate(const QString& Name, bool BelowButton) {
  AssureEditing();
  // The session may have been refused, and the resolver exists only after InitSettings.
  if (!IsEditing() || !FMacroResolver) return;
  // Templates go to the memo even when the one-liner has the focus. A button is passed only if the
  // menu should drop from it.
  RunDocTemplate(FDocMemo, FLanguage, *FMacroResolver, Name, BelowButton ? FToolsBtn : nullptr);
}

void TLiveDocFrame::ApplyDefaultTemplate() {
  // Needed before the bookmark is read, since it supplies the kind and type name that select the
  // template. RunTemplate's own call then finds the session open.
  AssureEditing();
  if (!FBookmark) return;
  const TCodeItemKind kind = FBookmark->Kind();
  RunTemplate(TDocToolsEditor::DefaultTemplateName(kind, FLanguage, IsVoidDocRoutine(kind, FBookmark->TypeName(), FLanguage)),
              false);
}

void TLiveDocFrame::ApplyParameterList() { RunTemplate(QStringLiteral("system.Parameter_List"), false); }

void TLiveDocFrame::ShowTemplateMenu(bool BelowButton) { RunTemplate(QString(), BelowButton); }

void TLiveDocFrame::CheckSpelling() {
  AssureEditing();
  // A check that is still running is ended before a new sequence begins.
  TKvCustomSpellChecker::StopSpellCheck();
  TKvCustomSpellChecker* checker = TKvCustomSpellChecker::Instance();
  if (!checker) return;
  checker->StartSequenceCheck();
  try {
    // The hidden one-liner is skipped; when visible it is checked first, in the same sequence as
    // the memo.
    if (FOneLinerBar->isVisible()) checker->CheckWinControl(FOneLinerEdit);
    checker->CheckRichEdit(FDocMemo);
  } catch (...) {
    // The sequence is closed on the error path too, so the checker is not left in sequence mode.
    checker->StopSequenceCheck();
    throw;
  }
  checker->StopSequenceCheck();
}

void TLiveDocFrame::Unwrap() {
  AssureEditing();
  if (!IsEditing()) return;
  TStringList lines;
  lines.SetText(FDocMemo->toPlainText());
  TKyxDocParser::UnwrapStrings(lines);
  // The text is replaced through a cursor because setPlainText would discard the undo history;
  // this way the change also marks the document as modified.
  QTextCursor cursor(FDocMemo->document());
  cursor.select(QTextCursor::Document);
  // One undo step in the memo.
  cursor.insertText(lines.ToStringList().join(u'\n'));
}

void TLiveDocFrame::SpellCheckerBeforeChange(QWidget* Control) {
  // The observer may report controls other than this frame's two edits.
  if (Control != FDocMemo && Control != FOneLinerEdit) return;
  // Open the session before setting the flag: StartEditing reloads the text and resets both
  // modified flags, so the reverse order would lose the mark.
  AssureEditing();
  if (Control == FDocMemo) FDocMemo->document()->setModified(true);
  else FOneLinerEdit->setModified(true);
}

// Recomputes all states from the edits, the focus and the session. It runs on many signals and
// from the actions' own update event, so it must stay cheap and must not change any text.
void TLiveDocFrame::UpdateActions() {
  const bool editing = IsEditing();
  const bool modified = FDocMemo->document()->isModified() || FOneLinerEdit->isModified();
  // Commands that open a session themselves are available before one exists, as long as there is
  // an entity to edit.
  const bool mayEdit = editing || FCanStartEditing;
  // Without any focus this is the memo, so selection and undo are then judged by the memo; Paste
  // and the menu's Tools action ask for real focus as well.
  QWidget* focused = FocusedEdit();
  const bool focusedHasFocus = focused->hasFocus();
  const bool hasSelection =
      focused == FOneLinerEdit ? FOneLinerEdit->hasSelectedText() : FDocMemo->textCursor().hasSelection();
  const bool canUndo = focused == FOneLinerEdit ? FOneLinerEdit->isUndoAvailable() : FDocMemo->document()->isUndoAvailable();
  // The same condition that Commit tests, so Save is offered only when it would do something.
  FCommitAction->SetEnabled(editing && modified);
  FCancelAction->SetEnabled(editing);
  FEditAction->SetEnabled(!editing && FCanStartEditing);
  FCopyAction->SetEnabled(hasSelection);
  FCutAction->SetEnabled(mayEdit && hasSelection);
  FPasteAction->SetEnabled(mayEdit && focusedHasFocus);
  FSelectAllAction->SetEnabled(mayEdit);
  FUndoAction->SetEnabled(mayEdit && canUndo);
  for (TAction* action : {FSpellCheckAction, FDefaultTemplateAction, FParamListAction, FToolsAction, FUnwrapAction})
    action->SetEnabled(mayEdit);
  FMenuToolsAction->SetEnabled(mayEdit && focusedHasFocus);
  // Needs the function object and the registered editor behind it, since the default function does
  // nothing without the latter.
  FDocTemplatesAction->SetEnabled(bool(DocTemplatesEditor()) && bool(ExecuteSnippetEditorProc));
}

}  // namespace kyx
