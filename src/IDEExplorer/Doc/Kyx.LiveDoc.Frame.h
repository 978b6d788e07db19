// The live documentation pane: the documentation and one-liner of the code entity at the IDE
// editor's cursor, read from the source while the pane follows the cursor. Typing into the pane
// (or Edit) switches it into edit mode, which locks it on that entity while the cursor moves
// elsewhere; saving writes the documentation comment into the source through the module
// editor as one undoable edit.
//
// Saving makes sure the text lands in the entity the user was editing: it refuses when the
// editor shows another module or the entity cannot be found again, keeping the edit mode and
// the text; when the entity's comment changed in the source meanwhile, the existing comments
// stay and the pane's text is added beside them, with a warning in the message view.
//
// The dockable live documentation window and the explorer's documentation pane host the
// frame: both call InitSettings once and switch following on and off with TrackingEntity.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/Kyx.Base.Frame.h"
#include "Editing/KyxHistories.h"
#include "World/DataTyp.h"

#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;

namespace kyx {

class TAction;
class TActionList;
class TCodeItem;
class TCustomIniFile;
class TCustomImageList;
class TCurrentEntityObserver;
class TDocMacroResolver;
class TEditorInterface;
class TJarnexOptionsObserver;
class TKyxDocParser;
class TKyxModuleLink;
class TModuleEditor;
class TRichEditEx;
class TSpellCheckerObserver;
class TStrings;
class TToolBar;
class TToolButton;
struct TCurrentEntityInfo;

// The entity being edited: the history's re-locatable reference plus what the documentation
// templates ask of it.
class TDocEditorBookmark : public TKyxHistoryItem {
public:
  // The history item's capture, then: for a routine (its declaration when one is linked) its
  // parameter text, for an array property its index parameters, for a delegate its
  // parameters; the visibility; for a member its data type name (none for a message method).
  TCodeItem* CaptureCodeItem(TCodeItem* Item) override;

  const QString& Parameters() const { return FParameters; }
  const QString& TypeName() const { return FTypeName; }
  TVisibility Visibility() const { return FVisibility; }

private:
  QString FParameters;
  QString FTypeName;
  TVisibility FVisibility = scDefault;
};

class TLiveDocFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TLiveDocFrame(QWidget* AParent = nullptr);
  ~TLiveDocFrame() override;

  // Once, by the host: the parser, the tool bar's layout ("LiveDocEditor.Toolbar", version 1),
  // the spell checker and the observers (the entity observer disabled), the options applied.
  void InitSettings();
  // Following the current entity; switching on asks the tracker for the entity again,
  // switching off stops editing and live spell checking.
  bool TrackingEntity() const;
  void SetTrackingEntity(bool Value);
  // Hosts whose pane shows only while it should follow (the explorer's documentation pane,
  // hidden with the explorer, its pane option or its shutter) let the frame track while shown.
  bool TrackWhileShown() const { return FTrackWhileShown; }
  void SetTrackWhileShown(bool Value);
  // The desktop values: none.
  void LoadWindowState(TCustomIniFile* /*Desktop*/, const QString& /*Section*/) {}
  void SaveWindowState(TCustomIniFile* /*Desktop*/, const QString& /*Section*/) {}

  // --- edit mode ---
  bool IsEditing() const { return FBookmark != nullptr; }
  bool CanStartEditing() const { return FCanStartEditing; }
  // Edits the entity at the editor's cursor (the parse brought up to date first); nothing
  // without an editor or a valid entity.
  void StartEditing();
  void AssureEditing();
  // Leaves edit mode: memo and one-liner emptied, the parser cleared, no start until the next
  // entity report.
  void StopEditing();
  // "Save Changes": the four checks ("Unable to save documentation: ..."; each keeps the edit
  // mode), the comment check, then the comments into the source and the current entity shown.
  void Commit();
  // "Cancel": stops editing and shows the current entity again.
  void Cancel();

  // --- the entity report and the documentation ---
  // What the entity observer does with a report.
  void CurrentEntityChange(const TCurrentEntityInfo& Info);
  // The item the pane stands for: a routine implementation's declaration, none for a nested
  // routine, else the bookmarkable item.
  static TCodeItem* NormalizeItem(TCodeItem* Item);
  // Reads the documentation of Item (normalised in place) into memo and one-liner, keeping
  // their selections; Bookmark gets the entity's reference (nullptr without one).
  void UpdateItemDocumentation(TCodeItem*& Item, std::unique_ptr<TDocEditorBookmark>& Bookmark);
  // The editor's lines above the item down to its declaration (none without a prolog).
  QString GetItemProlog(TCodeItem* Item, TStrings& Prolog) const;
  // The entity macros while editing ("modulename", "visibility", "classname", "membername",
  // "parameters", "typename"); False for any other macro or when not editing.
  bool LocalResolveDocMacro(const QString& Macro, QString& Value) const;

  // --- commands ---
  void ApplyDefaultTemplate();
  void ApplyParameterList();
  void ShowTemplateMenu(bool BelowButton);
  void CheckSpelling();
  void Unwrap();
  // The action states: save needs edit mode with a change, cancel edit mode, edit an entity to
  // start on; copy a selection in the focused edit; the editing, spelling and template actions
  // edit mode or an entity to start on; paste and the template menu the focused edit.
  void UpdateActions();

  // The one-liner bar by the documentation options' pane mode and the language's profile.
  void UpdateOneLinerBar();
  // The documentation pane options: fonts, wrapping, the bar.
  void ApplyDocPaneOptions();

  TSourceLanguageKind Language() const { return FLanguage; }
  TDocMacroResolver* MacroResolver() const { return FMacroResolver.get(); }
  TDocEditorBookmark* Bookmark() const { return FBookmark.get(); }
  // The one-liner edit while it has the focus, else the memo.
  QWidget* FocusedEdit() const;

  QLabel* EntityLbl() const { return FEntityLbl; }
  TToolBar* ToolBar() const { return FToolBar; }
  QWidget* OneLinerBar() const { return FOneLinerBar; }
  QLineEdit* OneLinerEdit() const { return FOneLinerEdit; }
  TRichEditEx* DocMemo() const { return FDocMemo; }
  QMenu* PopupMenu() const { return FPopupMenu; }
  TActionList* ActionList() const { return FActionList; }
  TAction* EditAction() const { return FEditAction; }
  TAction* CommitAction() const { return FCommitAction; }
  TAction* CancelAction() const { return FCancelAction; }
  TAction* DefaultTemplateAction() const { return FDefaultTemplateAction; }
  TAction* ParamListAction() const { return FParamListAction; }
  TAction* MenuToolsAction() const { return FMenuToolsAction; }
  TAction* ToolsAction() const { return FToolsAction; }
  TAction* SpellCheckAction() const { return FSpellCheckAction; }
  TAction* CutAction() const { return FCutAction; }
  TAction* CopyAction() const { return FCopyAction; }
  TAction* PasteAction() const { return FPasteAction; }
  TAction* SelectAllAction() const { return FSelectAllAction; }
  TAction* UnwrapAction() const { return FUnwrapAction; }
  TAction* UndoAction() const { return FUndoAction; }
  TAction* SpellingOptionsAction() const { return FSpellingOptionsAction; }
  TAction* DocTemplatesAction() const { return FDocTemplatesAction; }
  TAction* PropertiesAction() const { return FPropertiesAction; }

  // What "Edit Documentation Templates" runs: the template editor on the documentation
  // templates; the action is disabled while no template editor is registered.
  static std::function<void()>& DocTemplatesEditor();

protected:
  void InitImages() override;
  void KyxStyleChanged() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  TAction* NewAction(const char* Name, const QString& Caption);
  TKyxModuleLink* Link() const;
  TEditorInterface* EditorInterface() const;
  TModuleEditor* ModuleEditor() const;
  int TabWidth() const;
  void SynchronizeParse() const;
  // Whether a key pressed in memo or one-liner starts editing.
  static bool KeyStartsEditing(int Key, Qt::KeyboardModifiers Modifiers);
  void SetCanStartEditing(bool Value);
  void SetCaption(const QString& Text, bool Bold);
  void ClearEdits();
  void RunTemplate(const QString& Name, bool BelowButton);
  void SpellCheckerBeforeChange(QWidget* Control);

  // First: events reach the frame while its children are made.
  bool FTrackWhileShown = false;
  QLabel* FEntityLbl;
  TToolBar* FToolBar;
  QWidget* FOneLinerBar;
  QLineEdit* FOneLinerEdit;
  TRichEditEx* FDocMemo;
  QMenu* FPopupMenu;
  QMenu* FToolsMenu;
  TActionList* FActionList;
  TToolButton* FToolsBtn = nullptr;
  TAction* FEditAction = nullptr;
  TAction* FCommitAction = nullptr;
  TAction* FCancelAction = nullptr;
  TAction* FDefaultTemplateAction = nullptr;
  TAction* FParamListAction = nullptr;
  TAction* FMenuToolsAction = nullptr;
  TAction* FToolsAction = nullptr;
  TAction* FSpellCheckAction = nullptr;
  TAction* FCutAction = nullptr;
  TAction* FCopyAction = nullptr;
  TAction* FPasteAction = nullptr;
  TAction* FSelectAllAction = nullptr;
  TAction* FUnwrapAction = nullptr;
  TAction* FUndoAction = nullptr;
  TAction* FSpellingOptionsAction = nullptr;
  TAction* FDocTemplatesAction = nullptr;
  TAction* FPropertiesAction = nullptr;
  TCustomImageList* FImages = nullptr;

  std::unique_ptr<TDocEditorBookmark> FBookmark;
  bool FCanStartEditing = false;
  std::unique_ptr<TKyxDocParser> FDocParser;
  std::unique_ptr<TCurrentEntityObserver> FEntityObserver;
  std::unique_ptr<TDocMacroResolver> FMacroResolver;
  std::unique_ptr<TJarnexOptionsObserver> FOptionsObserver;
  // The entity's prolog as it was read when its documentation was last shown: saving compares
  // the source with it to notice a comment changed meanwhile (the text itself, so that a change
  // in any character counts).
  QString FProlog;
  TSpellCheckerObserver* FSpellCheckObserver = nullptr;
  TSourceLanguageKind FLanguage = lanPascal;
  bool FSettingsInitialized = false;
};

// The explorer's documentation pane: a live documentation frame in Parent, set up and following
// the current entity while it is shown.
TLiveDocFrame* CreateLiveDocPane(QWidget* Parent);

}  // namespace kyx
