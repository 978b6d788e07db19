// The documentation page of the entity editor dialogs: a plain-text memo for the documentation
// of the edited code item and, when the language's documentation profile uses one-liners, an
// edit for its one-liner; a tool bar and a pop-up menu apply documentation templates, check
// spelling and edit the memo's text.
//
// The dialog makes the frame, points its macro resolver's OnResolveMacro at its own entity
// data, calls LoadDocumentation when it loads the item and SaveDocumentation when it applies
// its settings; the prolog editor writes the comments into the source afterwards.
//
// While the window that holds the frame is shown, live spell checking stops whenever that
// window is shown or hidden, gets a modal result, or the application closes down.
//
// ApplyDocSettings gives a memo or an edit the documentation options' font and wrapping; the
// live documentation frame uses them too.
#pragma once

#include "Common/KvEngineDefs.h"
#include "World/DataTyp.h"
#include "Controls/Kyx.Base.Frame.h"

#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QTextEdit;
class QTimer;

namespace kyx {

class TAction;
class TActionList;
class TCodeItem;
class TCustomImageList;
class TDocMacroResolver;
class TRichEditEx;
class TToolBar;
class TToolButton;

// The documentation options' font and word wrapping for a memo (the selection is cleared
// first; the font colour stays) and the font for an edit.
void ApplyDocSettings(QTextEdit* Memo);
void ApplyDocSettings(QLineEdit* Edit);

// Runs the documentation template Name (the template menu when empty) on Memo with Resolver's
// macros; the menu opens below Below when that is given and shown. A cancelled template or
// link choice leaves the memo as it was; the memo gets the focus.
void RunDocTemplate(TRichEditEx* Memo, TSourceLanguageKind Language, TDocMacroResolver& Resolver, const QString& Name,
                    QWidget* Below);
// Whether a routine of Kind with the type TypeName returns nothing (the default template's
// ".void" variant).
bool IsVoidDocRoutine(TCodeItemKind Kind, const QString& TypeName, TSourceLanguageKind Language);

class TKyxDocFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TKyxDocFrame(QWidget* AParent = nullptr);
  ~TKyxDocFrame() override;

  // Stops live spell checking, applies the documentation options, takes the item's kind and
  // language; the memo gets the item's documentation block (empty without one), the one-liner
  // edit its one-liner block with trailing blanks removed (left as it is without a block).
  // Both count as unmodified and the memo's undo is cleared; the one-liner bar shows when the
  // language's profile uses one-liners. Item nullptr clears the memo.
  void LoadDocumentation(TCodeItem* Item);
  // A modified memo goes into the item's documentation block, a modified one-liner edit (only
  // while its bar is shown) into its one-liner block; each block written is marked modified.
  void SaveDocumentation(TCodeItem* Item);

  // --- commands (the actions run them) ---
  // The default documentation template of the item's kind; for routines the void variant when
  // the resolver's "typename" is the language's void type.
  void ApplyDefaultTemplate();
  // "system.Parameter_List".
  void ApplyParameterList();
  // The documentation template menu: below the tool bar's template button (BelowButton) or
  // at the caret.
  void ShowTemplateMenu(bool BelowButton);
  // Stops live checking, then checks the one-liner (when its bar shows) and the memo in one
  // sequence; the sequence ends also when a check fails.
  void CheckSpelling();
  // Ctrl+Alt+1: the focus to the one-liner edit when its bar shows.
  void FocusOneLiner();
  // The action states: cut and copy need the focused memo with a selection, paste the
  // focused memo, undo the focused memo with something to undo.
  void UpdateActions();

  QString OneLiner() const;
  void SetOneLiner(const QString& Value);
  TCodeItemKind CodeItemKind() const { return FCodeItemKind; }
  TDocMacroResolver* MacroResolver() const { return FMacroResolver.get(); }
  TSourceLanguageKind Language() const;

  TRichEditEx* DocMemo() const { return FDocMemo; }
  QWidget* OneLinerBar() const { return FOneLinerBar; }
  QLabel* OneLinerLabel() const { return FOneLinerLabel; }
  QLineEdit* OneLinerEdit() const { return FOneLinerEdit; }
  TToolBar* ToolBar() const { return FToolBar; }
  TToolButton* ToolsBtn() const { return FToolsBtn; }
  QMenu* PopupMenu() const { return FPopupMenu; }
  TActionList* ActionList() const { return FActionList; }
  TAction* DefaultTemplateAction() const { return FDefaultTemplateAction; }
  TAction* ParamListAction() const { return FParamListAction; }
  QAction* ToolsItem() const { return FToolsItem; }
  TAction* SpellCheckAction() const { return FSpellCheckAction; }
  TAction* CutAction() const { return FCutAction; }
  TAction* CopyAction() const { return FCopyAction; }
  TAction* PasteAction() const { return FPasteAction; }
  TAction* SelectAllAction() const { return FSelectAllAction; }
  TAction* UndoAction() const { return FUndoAction; }
  TAction* SpellingOptionsAction() const { return FSpellingOptionsAction; }
  // The window whose showing and hiding the frame follows; nullptr before it has one.
  QWidget* OwnerForm() const { return FOwnerForm; }
  // Whether the idle check runs (while the owner window is shown).
  bool IdleCheckRunning() const;

protected:
  void InitImages() override;
  void KyxStyleChanged() override;
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  TAction* NewAction(const char* Name, const QString& Caption);
  // Hooks into the window the frame now sits in (once per window).
  void ChainOwnerForm();
  void OwnerShown();
  void OwnerHidden();
  void IdleCheck();
  // Runs a template through the documentation template editor over the memo; a cancelled
  // template changes nothing.
  void RunTemplate(const QString& Name, bool BelowButton);
  bool MemoFocused() const;
  // The resolver's callback: the link dialog for the entity at "modulename" and "location".
  bool SelectDocEntity(TDocMacroResolver& Sender, QString& EntityName);

  TRichEditEx* FDocMemo;
  QWidget* FOneLinerBar;
  QLabel* FOneLinerLabel;
  QLineEdit* FOneLinerEdit;
  TToolBar* FToolBar;
  TToolButton* FToolsBtn = nullptr;
  QMenu* FPopupMenu;
  TActionList* FActionList;
  TAction* FDefaultTemplateAction = nullptr;
  TAction* FParamListAction = nullptr;
  QAction* FToolsItem = nullptr;
  TAction* FToolsAction = nullptr;
  TAction* FSpellCheckAction = nullptr;
  TAction* FCutAction = nullptr;
  TAction* FCopyAction = nullptr;
  TAction* FPasteAction = nullptr;
  TAction* FSelectAllAction = nullptr;
  TAction* FUndoAction = nullptr;
  TAction* FSpellingOptionsAction = nullptr;
  TCustomImageList* FImages = nullptr;

  QPointer<QWidget> FOwnerForm;
  // The application-idle check while the owner window is shown (a zero-interval timer).
  QTimer* FIdleTimer;
  TCodeItemKind FCodeItemKind = ckNone;
  std::unique_ptr<TDocMacroResolver> FMacroResolver;
};

}  // namespace kyx
