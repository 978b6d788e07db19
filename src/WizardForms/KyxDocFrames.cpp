/*
 * Runs the documentation panel of an editor dialog: a memo and a one-liner edit whose text comes
 * from a code item and goes back into it. LoadDocumentation has to come first, because it sets the
 * item kind and the language that the template commands use and clears the modified flags that
 * SaveDocumentation tests. The template commands meet in RunTemplate, which hands the memo and the
 * frame's macro resolver to RunDocTemplate. Beside that, an event filter on the surrounding window
 * starts and stops a timer that ends live spell checking once the window is closing.
 */
#include "WizardForms/KyxDocFrames.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/Kyx.Base.Form.h"
#include "Controls/MemoEditorInterfaces.h"
#include "Controls/RichEditEx.h"
#include "Engine/CodeItems.h"
#include "OptionsModel/JarnexOpts.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Menus.h"
#include "WizardForms/KvSpellCheckers.h"
#include "WizardForms/KyxRefFrm.h"
#include "Wizards/DocTools.h"
#include "World/DataTyp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace kyx {

namespace {

const QStringView SOneLinerHint =
    u"One-liners are recognised by their own signature, which should differ from the documentation signature";

// The font of the documentation options on top of Base: the parent's font when DefaultFont is
// set, else the options' name (when given) and size (when positive).
QFont DocOptionsFont(const QWidget* Control, QFont Base) {
  const TKyxDocumentationOptions* options = KyxDocOptions();
  if (options->DefaultFont()) return Control->parentWidget() ? Control->parentWidget()->font() : QApplication::font();
  // Name and size are replaced separately: with an empty name and a size of 10, Base keeps its
  // family and becomes 10 points. Callers pass the control's current font as Base, so a part that
  // the options leave out stays as an earlier call set it.
  if (!options->FontName().isEmpty()) Base.setFamily(options->FontName());
  if (options->FontSize() > 0) Base.setPointSize(options->FontSize());
  return Base;
}

}  // namespace

void ApplyDocSettings(QTextEdit* Memo) {
  if (!Memo) return;
  // textCursor() returns a copy, so the cleared cursor must be set back. With a selection still in
  // place, setCurrentCharFormat below would reformat the selected text instead of setting the
  // format for new input.
  QTextCursor cursor = Memo->textCursor();
  cursor.clearSelection();
  Memo->setTextCursor(cursor);
  const QFont font = DocOptionsFont(Memo, Memo->font());
  Memo->setFont(font);
  Memo->document()->setDefaultFont(font);
  // The default and the selection attributes take the font; the colour stays.
  QTextCharFormat format = Memo->currentCharFormat();
  format.setFont(font);
  Memo->setCurrentCharFormat(format);
  // Wrapped lines end at the widget's edge and need no horizontal bar; unwrapped ones can run past
  // it, so the bar appears on demand.
  const bool wrap = KyxDocOptions()->WordWrap();
  Memo->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  Memo->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ApplyDocSettings(QLineEdit* Edit) {
  if (!Edit) return;
  Edit->setFont(DocOptionsFont(Edit, Edit->font()));
}

// --- the frame --------------------------------------------------------------------------------

TKyxDocFrame::TKyxDocFrame(QWidget* AParent)
    : TBaseFrame(AParent),
      FDocMemo(new TRichEditEx(this)),
      FOneLinerBar(new QWidget(this)),
      FOneLinerLabel(new QLabel(QStringLiteral("&One liner"), FOneLinerBar)),
      FOneLinerEdit(new QLineEdit(FOneLinerBar)),
      FToolBar(new TToolBar(this)),
      FPopupMenu(new QMenu(this)),
      FActionList(new TActionList(this)),
      FIdleTimer(new QTimer(this)),
      FMacroResolver(std::make_unique<TDocMacroResolver>(
          [this](TDocMacroResolver& Sender, QString& EntityName) { return SelectDocEntity(Sender, EntityName); })) {
  setObjectName(QStringLiteral("KyxDocFrame"));
  FDocMemo->setObjectName(QStringLiteral("DocMemo"));
  FDocMemo->SetPlainText(true);
  FDocMemo->setAcceptRichText(false);
  // Tab types a tab character into the documentation instead of moving the focus on.
  FDocMemo->setTabChangesFocus(false);
  // With this policy Qt emits customContextMenuRequested, connected below, in place of opening the
  // memo's built-in menu.
  FDocMemo->setContextMenuPolicy(Qt::CustomContextMenu);
  FDocMemo->installEventFilter(this);
  FOneLinerBar->setObjectName(QStringLiteral("OneLinerBar"));
  FOneLinerLabel->setObjectName(QStringLiteral("OneLinerLabel"));
  // The buddy makes the label's Alt+O move the focus to the edit.
  FOneLinerLabel->setBuddy(FOneLinerEdit);
  FOneLinerLabel->setToolTip(SOneLinerHint.toString());
  FOneLinerEdit->setObjectName(QStringLiteral("OneLinerEdit"));
  auto* barLayout = new QHBoxLayout(FOneLinerBar);
  barLayout->setContentsMargins(4, 3, 2, 3);
  barLayout->addWidget(FOneLinerLabel);
  barLayout->addWidget(FOneLinerEdit, 1);
  FToolBar->SetName(QStringLiteral("ToolBar"));
  FToolBar->SetAutoSize(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FOneLinerBar);
  layout->addWidget(FToolBar);
  layout->addWidget(FDocMemo, 1);

  FDefaultTemplateAction = NewAction("DefaultTemplateAction", QStringLiteral("Default template"));
  FDefaultTemplateAction->OnExecute = [this](TObject*) { ApplyDefaultTemplate(); };
  FParamListAction = NewAction("ParamListAction", QStringLiteral("Parameter List"));
  FParamListAction->OnExecute = [this](TObject*) { ApplyParameterList(); };
  FToolsAction = NewAction("ToolsAction", QStringLiteral("Surround with Template"));
  // The tool bar's action opens the template menu under its button, while the pop-up menu's own
  // Tools item passes false and so gives no button position.
  FToolsAction->OnExecute = [this](TObject*) { ShowTemplateMenu(true); };
  FSpellCheckAction = NewAction("SpellCheckAction", QStringLiteral("Check Spelling"));
  FSpellCheckAction->OnExecute = [this](TObject*) { CheckSpelling(); };
  FCutAction = NewAction("CutAction", QStringLiteral("Cut"));
  FCutAction->SetShortCut(ShortCut('X', TShiftState{ssCtrl}));
  FCutAction->OnExecute = [this](TObject*) { FDocMemo->cut(); };
  FCopyAction = NewAction("CopyAction", QStringLiteral("Copy"));
  FCopyAction->SetShortCut(ShortCut('C', TShiftState{ssCtrl}));
  FCopyAction->OnExecute = [this](TObject*) { FDocMemo->copy(); };
  FPasteAction = NewAction("PasteAction", QStringLiteral("Paste"));
  FPasteAction->SetShortCut(ShortCut('V', TShiftState{ssCtrl}));
  FPasteAction->OnExecute = [this](TObject*) { FDocMemo->paste(); };
  FSelectAllAction = NewAction("SelectAllAction", QStringLiteral("Select all"));
  FSelectAllAction->SetShortCut(ShortCut('A', TShiftState{ssCtrl}));
  FSelectAllAction->OnExecute = [this](TObject*) { FDocMemo->selectAll(); };
  FUndoAction = NewAction("UndoAction", QStringLiteral("Undo"));
  FUndoAction->SetShortCut(ShortCut('Z', TShiftState{ssCtrl}));
  FUndoAction->OnExecute = [this](TObject*) { FDocMemo->undo(); };
  FSpellingOptionsAction = NewAction("SpellingOptionsAction", QStringLiteral("Spelling Options..."));
  FSpellingOptionsAction->OnExecute = [](TObject*) { TKvCustomSpellChecker::ShowSpellingOptions(); };
  // The clipboard and undo actions follow the memo; the others are always there.
  for (TAction* action : {FCutAction, FCopyAction, FPasteAction, FUndoAction})
    action->OnUpdate = [this](TObject*) { UpdateActions(); };

  // The pop-up menu: templates, spelling, editing, spelling options.
  FPopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  FPopupMenu->addAction(FDefaultTemplateAction);
  FPopupMenu->addAction(FParamListAction);
  FToolsItem = FPopupMenu->addAction(QStringLiteral("Tools"));
  FToolsItem->setObjectName(QStringLiteral("ToolsItem"));
  FToolsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  FToolsItem->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  // A shortcut with this context works through the widgets its action belongs to. Adding the item
  // to the frame lets Ctrl+Shift+A work from the frame and its children, but not from the rest of
  // the dialog.
  addAction(FToolsItem);
  connect(FToolsItem, &QAction::triggered, this, [this] { ShowTemplateMenu(false); });
  FPopupMenu->addSeparator();
  FPopupMenu->addAction(FSpellCheckAction);
  FPopupMenu->addSeparator();
  for (TAction* action : {FCutAction, FCopyAction, FPasteAction, FSelectAllAction, FUndoAction})
    FPopupMenu->addAction(action);
  FPopupMenu->addSeparator();
  FPopupMenu->addAction(FSpellingOptionsAction);
  connect(FDocMemo, &QWidget::customContextMenuRequested, this, [this](const QPoint& Pos) {
    // Refreshes the states just before opening, so that the menu shows what is possible at this
    // moment.
    UpdateActions();
    // For scroll areas such as QTextEdit, Qt reports the position in viewport coordinates, so the
    // viewport has to do the mapping.
    FPopupMenu->popup(FDocMemo->viewport()->mapToGlobal(Pos));
  });

  // The tool bar: default template, parameter list, template menu, a separator, spelling.
  const auto addButton = [this](TAction* Action, const QString& Name) {
    auto* button = new TToolButton(FToolBar);
    button->SetName(Name);
    button->SetAction(Action);
    FToolBar->AppendItem(button);
    return button;
  };
  addButton(FDefaultTemplateAction, QStringLiteral("DefaultTemplateBtn"));
  addButton(FParamListAction, QStringLiteral("ParamListBtn"));
  FToolsBtn = addButton(FToolsAction, QStringLiteral("ToolsBtn"));
  FToolsBtn->SetHint(QStringLiteral("Surround with Template"));
  auto* separator = new TToolButton(FToolBar);
  separator->SetName(QStringLiteral("Separator1"));
  separator->SetStyle(tbsSeparator);
  separator->SetWidth(8);
  FToolBar->AppendItem(separator);
  auto* spellBtn = addButton(FSpellCheckAction, QStringLiteral("SpellCheckBtn"));
  // The button's texts end in dots that the action's caption lacks, so they are set after
  // addButton has assigned the action.
  spellBtn->SetCaption(QStringLiteral("Check Spelling..."));
  spellBtn->SetHint(QStringLiteral("Check Spelling..."));

  connect(FDocMemo, &QTextEdit::copyAvailable, this, [this](bool) { UpdateActions(); });
  connect(FDocMemo, &QTextEdit::undoAvailable, this, [this](bool) { UpdateActions(); });
  // The action states depend on the memo's focus, which neither signal above reports. This one
  // comes from the application for focus moves in any of its windows, which is why the destructor
  // has to disconnect it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { UpdateActions(); });

  FIdleTimer->setObjectName(QStringLiteral("IdleTimer"));
  // A zero interval fires each time the event loop has worked off its pending events. The timer is
  // not started here but in OwnerShown.
  FIdleTimer->setInterval(0);
  connect(FIdleTimer, &QTimer::timeout, this, [this] { IdleCheck(); });

  ApplyDocSettings(FDocMemo);
  ApplyDocSettings(FOneLinerEdit);
  TKvCustomSpellChecker::AddSpellCheckerControl(FDocMemo);
  UpdateActions();
}

TKyxDocFrame::~TKyxDocFrame() {
  // The children go after this destructor: their focus changes must not reach it.
  disconnect(qApp, nullptr, this, nullptr);
  FIdleTimer->stop();
  // FOwnerForm is a QPointer, so it is null here if the window was destroyed first.
  if (FOwnerForm) FOwnerForm->removeEventFilter(this);
  TKvCustomSpellChecker::RemoveSpellCheckerControl(FDocMemo);
}

// The caption doubles as the hint. The new action is handed to the action list, so the frame's
// pointers do not own it.
TAction* TKyxDocFrame::NewAction(const char* Name, const QString& Caption) {
  auto* action = new TAction(FActionList);
  action->setObjectName(QString::fromLatin1(Name));
  action->SetCaption(Caption);
  action->SetHint(Caption);
  return action;
}

void TKyxDocFrame::InitImages() {
  FImages = CloneImageList(16, KyxImages, this);
  FActionList->SetImages(FImages);
  FToolBar->SetImages(FImages);
  const std::pair<TAction*, int> images[] = {
      {FDefaultTemplateAction, KYXIMG_EDIT_NOTE}, {FParamListAction, KYXIMG_ADD_PARAMETER},
      {FToolsAction, KYXIMG_SURROUND_WITH},       {FSpellCheckAction, KYXIMG_SPELL_CHECK},
      {FCutAction, KYXIMG_CUT},                   {FCopyAction, KYXIMG_COPY},
      {FPasteAction, KYXIMG_PASTE},               {FSelectAllAction, KYXIMG_SELECT_ALL},
      {FUndoAction, KYXIMG_UNDO}};
  for (const auto& [action, index] : images) action->SetImageIndex(index);
  // ToolsItem is a plain QAction without an image index, so it gets its icon directly.
  if (FImages) FToolsItem->setIcon(FImages->Icon(KYXIMG_SURROUND_WITH));
  // Without pictures the buttons show their captions in full.
  FToolBar->SetShowCaptions(FImages == nullptr);
  FToolBar->SetList(FImages == nullptr);
}

void TKyxDocFrame::KyxStyleChanged() {
  // Works on a copy of the memo's palette, so the roles other than background and text keep their
  // colours.
  QPalette palette = FDocMemo->palette();
  palette.setColor(QPalette::Base, ColorToQColor(MapSystemColor(clWindow)));
  palette.setColor(QPalette::Text, ColorToQColor(MapSystemColor(clWindowText)));
  FDocMemo->setPalette(palette);
}

bool TKyxDocFrame::event(QEvent* Event) {
  const bool result = TBaseFrame::event(Event);
  // Once the frame sits in a window it follows that window's showing and hiding.
  if (Event->type() == QEvent::ParentChange || Event->type() == QEvent::Show) ChainOwnerForm();
  return result;
}

void TKyxDocFrame::ChainOwnerForm() {
  QWidget* form = window();
  // A frame without a parent is its own window and has nothing to follow. The second test keeps
  // repeated Show events from hooking in again.
  if (form == this || form == FOwnerForm) return;
  if (FOwnerForm) FOwnerForm->removeEventFilter(this);
  FIdleTimer->stop();
  FOwnerForm = form;
  FOwnerForm->installEventFilter(this);
  // A window that is already visible has had its Show event, so the start is made up for here.
  if (FOwnerForm->isVisible()) OwnerShown();
}

bool TKyxDocFrame::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FOwnerForm) {
    if (Event->type() == QEvent::Show)
      OwnerShown();
    else if (Event->type() == QEvent::Hide)
      OwnerHidden();
  } else if (Watched == FDocMemo && Event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(Event);
    // The modifiers must match exactly: Ctrl+Alt+Shift+1 passes through, and so does the keypad's
    // 1, which carries a keypad modifier. The key is swallowed even if the one-liner bar is hidden
    // and the focus stays put.
    if (key->key() == Qt::Key_1 && key->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
      FocusOneLiner();
      return true;
    }
  }
  return TBaseFrame::eventFilter(Watched, Event);
}

void TKyxDocFrame::OwnerShown() {
  TKvCustomSpellChecker::StopSpellCheck();
  // Qt can send Show again, for instance when a minimised window is restored; a running timer is
  // then left alone.
  if (!FIdleTimer->isActive()) FIdleTimer->start();
}

void TKyxDocFrame::OwnerHidden() {
  TKvCustomSpellChecker::StopSpellCheck();
  FIdleTimer->stop();
}

bool TKyxDocFrame::IdleCheckRunning() const { return FIdleTimer->isActive(); }

void TKyxDocFrame::IdleCheck() {
  // The cast gives null for a window that is not a TBaseForm, and then just the application's
  // closing counts. A modal result is set while the dialog is still visible, so checking ends
  // before the Hide event arrives.
  const auto* form = qobject_cast<const TBaseForm*>(FOwnerForm.data());
  if (QCoreApplication::closingDown() || (form && form->ModalResult() != mrNone)) TKvCustomSpellChecker::StopSpellCheck();
}

// The resolver holds the language; the frame keeps no copy that could differ from it.
TSourceLanguageKind TKyxDocFrame::Language() const { return FMacroResolver->Language(); }

QString TKyxDocFrame::OneLiner() const { return FOneLinerEdit->text(); }

// QLineEdit::setText clears the modified flag, so SaveDocumentation does not write a text set here
// unless the user edits it afterwards.
void TKyxDocFrame::SetOneLiner(const QString& Value) { FOneLinerEdit->setText(Value); }

void TKyxDocFrame::LoadDocumentation(TCodeItem* Item) {
  TKvCustomSpellChecker::StopSpellCheck();
  ApplyDocSettings(FDocMemo);
  ApplyDocSettings(FOneLinerEdit);
  FCodeItemKind = Item ? Item->Kind() : ckNone;
  // Without an item the language falls back to Pascal, which then also selects the profile for the
  // one-liner bar below.
  const TSourceLanguageKind language = Item ? Item->LanguageKind() : lanPascal;
  FMacroResolver->SetLanguage(language);
  TDocItem* doc = Item ? Item->DocRefs(dkDocumentation) : nullptr;
  FDocMemo->setPlainText(doc ? doc->Documentation().ToStringList().join(u'\n') : QString());
  // Several lines become one, joined by single blanks: "Adds" and "two values " give "Adds two
  // values".
  if (TDocItem* oneLiner = Item ? Item->DocRefs(dkOneLiner) : nullptr)
    FOneLinerEdit->setText(TrimRight(oneLiner->Documentation().ToStringList().join(u' ')));
  FDocMemo->document()->setModified(false);
  // Otherwise undo could reach back to before this load.
  FDocMemo->document()->clearUndoRedoStacks();
  // Needed for the case without a one-liner block: setText was not called then, and earlier typing
  // would still count as a change.
  FOneLinerEdit->setModified(false);
  FOneLinerBar->setVisible(KyxDocOptions()->Profiles(language).UseOneLiner());
  UpdateActions();
}

void TKyxDocFrame::SaveDocumentation(TCodeItem* Item) {
  if (!Item) return;
  // The flag is not cleared after writing, so a second save without a load in between writes the
  // text again.
  if (FDocMemo->document()->isModified()) {
    if (TDocItem* doc = Item->DocRefs(dkDocumentation)) {
      doc->Documentation().SetText(FDocMemo->toPlainText());
      doc->SetModified(true);
    }
  }
  // A hidden bar's edit is not the user's text: the block stays as it is.
  if (!FOneLinerBar->isHidden() && FOneLinerEdit->isModified()) {
    if (TDocItem* oneLiner = Item->DocRefs(dkOneLiner)) {
      oneLiner->Documentation().SetText(FOneLinerEdit->text());
      oneLiner->SetModified(true);
    }
  }
}

bool TKyxDocFrame::MemoFocused() const { return FDocMemo->hasFocus(); }

void TKyxDocFrame::UpdateActions() {
  // Cut, copy, paste and undo act on the memo, so they are off while the focus is elsewhere, for
  // instance in the one-liner edit.
  const bool focused = MemoFocused();
  const bool selected = focused && FDocMemo->textCursor().hasSelection();
  FCutAction->SetEnabled(selected && !FDocMemo->isReadOnly());
  FCopyAction->SetEnabled(selected);
  FPasteAction->SetEnabled(focused && !FDocMemo->isReadOnly());
  FUndoAction->SetEnabled(focused && FDocMemo->document()->isUndoAvailable());
}

void TKyxDocFrame::FocusOneLiner() {
  // The shortcut focus reason makes QLineEdit select its text, so typing replaces it.
  if (FOneLinerBar->isVisible() && FOneLinerEdit->isEnabled()) FOneLinerEdit->setFocus(Qt::ShortcutFocusReason);
}

void RunDocTemplate(TRichEditEx* Memo, TSourceLanguageKind Language, TDocMacroResolver& Resolver, const QString& Name,
                    QWidget* Below) {
  auto view = std::make_unique<TRichEditEditorInterface>(Memo);
  // Fetched in a statement of its own: the next line moves view away, and the order in which call
  // arguments are evaluated is unspecified. The editor object then owns the view.
  TStrings* lines = view->GetLines();
  TDocToolsEditor editor(lines, std::move(view), Language, Resolver.ResolveMacroEvent());
  if (Below && Below->isVisible()) {
    // The button's lower left corner on the screen: a button at (200, 100) that is 22 high gives
    // (200, 122).
    const QPoint below = Below->mapToGlobal(QPoint(0, Below->height()));
    editor.SetToolsPopupPosition(TPoint{below.x(), below.y()});
    editor.SetUseToolsPopupPosition(true);
  }
  try {
    editor.SurroundWith(nullptr, Name);
  } catch (const EAbort&) {
    // A cancelled template (or link choice) leaves the memo as it was.
  }
  // Reached after success and after a cancel; exceptions other than EAbort leave the function
  // before it.
  Memo->setFocus(Qt::OtherFocusReason);
}

bool IsVoidDocRoutine(TCodeItemKind Kind, const QString& TypeName, TSourceLanguageKind Language) {
  // Other kinds give false whatever their type. Blanks around the name and its case do not matter:
  // if the language's type is "void", " Void " matches.
  return (Kind == ckProcedure || Kind == ckMethod || Kind == ckMethodImpl) &&
         SameText(TypeName.trimmed(), DataTypeStrL(Language, dtVoid));
}

void TKyxDocFrame::RunTemplate(const QString& Name, bool BelowButton) {
  RunDocTemplate(FDocMemo, Language(), *FMacroResolver, Name, BelowButton ? FToolsBtn : nullptr);
}

void TKyxDocFrame::ApplyDefaultTemplate() {
  // Stays empty for kinds other than these three, which IsVoidDocRoutine turns down anyway. The
  // type comes from the resolver, not from the loaded item.
  QString typeName;
  if (FCodeItemKind == ckProcedure || FCodeItemKind == ckMethod || FCodeItemKind == ckMethodImpl)
    FMacroResolver->ResolveMacro(QStringLiteral("typename"), typeName);
  RunTemplate(TDocToolsEditor::DefaultTemplateName(FCodeItemKind, Language(),
                                                   IsVoidDocRoutine(FCodeItemKind, typeName, Language())),
              false);
}

void TKyxDocFrame::ApplyParameterList() { RunTemplate(QStringLiteral("system.Parameter_List"), false); }

void TKyxDocFrame::ShowTemplateMenu(bool BelowButton) { RunTemplate(QString(), BelowButton); }

void TKyxDocFrame::CheckSpelling() {
  TKvCustomSpellChecker::StopSpellCheck();
  TKvCustomSpellChecker* checker = TKvCustomSpellChecker::Instance();
  if (!checker) return;
  checker->StartSequenceCheck();
  try {
    // The one-liner is checked first, as it stands above the memo; a bar that is not showing is
    // left out.
    if (FOneLinerBar->isVisible()) checker->CheckWinControl(FOneLinerEdit);
    checker->CheckRichEdit(FDocMemo);
  } catch (...) {
    // Ends the sequence before the exception goes on, so that each start has its stop on both ways
    // out.
    checker->StopSequenceCheck();
    throw;
  }
  checker->StopSequenceCheck();
}

bool TKyxDocFrame::SelectDocEntity(TDocMacroResolver& Sender, QString& EntityName) {
  // The qualification is needed: inside the class the plain name finds this method and hides the
  // free function.
  EntityName = kyx::SelectDocEntity(Sender);
  return true;
}

}  // namespace kyx
