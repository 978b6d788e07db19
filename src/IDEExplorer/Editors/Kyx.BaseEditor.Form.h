// The entity editor dialogs: the tabbed dialog shell every dialog derives from, the cache that
// keeps one form per dialog class, and the generic editor through which the editor factory
// runs a dialog.
//
// A run: the factory creates the dialog's editor for an object (TBaseEditor: the object is
// cast to the dialog's item class and loaded into the cached form), runs Execute (the form is
// shown modally; OK asks the page's Validate, and a refusal keeps the dialog open as the user
// left it; after OK everything is written back into the object) and frees the editor. The
// form clears the object and stays for the next run, at the place it was closed, on its first
// tab.
//
// The tabs: the editor page, the documentation page and the creational wizard page. The last
// two are made by factories that their own units install; without one the page is not made
// and its tab is hidden.
//
// The cached forms live in a registry that the add-in's start-up makes
// (InitializeEntityEditors) and its shutdown frees with every form in it
// (FinalizeEntityEditors).
#pragma once

#include "Controls/Kyx.Base.Form.h"
#include "Controls/Kyx.Base.Frame.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Frame.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "World/Editable.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <typeindex>
#include <typeinfo>

class QScrollArea;
class QTabBar;
class QToolButton;
class QVBoxLayout;

namespace kyx {

class TKindButton;

// --- the pages other units bring --------------------------------------------------------------

// The documentation page of a dialog.
class TEditorDocFrame : public TBaseFrame {
  Q_OBJECT
public:
  using TBaseFrame::TBaseFrame;
  // Shows the object's documentation.
  virtual void LoadDocumentation(TEditable* Item) = 0;
  // Writes the edited documentation for the object (after OK).
  virtual void SaveDocumentation(TEditable* Item) = 0;
  // The control focused when the documentation tab is selected.
  virtual QWidget* DocMemo() = 0;
  // Asked first for every macro of a template; the page falls back to its own macros when it
  // answers false. The dialog points it at its editor page's ResolveDocMacro.
  std::function<bool(const QString& Macro, QString& Value)> OnResolveMacro;
};

// The creational wizard page of a dialog.
class TEditorCreationalFrame : public TBaseFrame {
  Q_OBJECT
public:
  using TBaseFrame::TBaseFrame;
  // Whether the wizard applies to the loaded object (its tab is shown only then).
  virtual bool Available() = 0;
  // Changed: the member's signature changed since the page last looked at it.
  virtual void SignatureChanged(bool Changed) = 0;
  // The control focused when the tab is selected.
  virtual QWidget* ConstructorCombo() = 0;
  // Writes the wizard's data (after OK).
  virtual void SaveWizardData() = 0;
};

// Factories of the two pages, each parented to the panel given; an empty function: none.
using TEditorDocFrameFactory = std::function<TEditorDocFrame*(QWidget* Parent)>;
using TEditorCreationalFrameFactory = std::function<TEditorCreationalFrame*(QWidget* Parent)>;
// Install a factory (empty: none) and return the one replaced.
TEditorDocFrameFactory SetEditorDocFrameFactory(TEditorDocFrameFactory Factory);
TEditorCreationalFrameFactory SetEditorCreationalFrameFactory(TEditorCreationalFrameFactory Factory);

// --- the dialog shell -------------------------------------------------------------------------

class TBaseEditorForm : public TBaseForm {
  Q_OBJECT
public:
  explicit TBaseEditorForm(QWidget* AOwner = nullptr);
  ~TBaseEditorForm() override;

  // The creation steps, once, after Init (the cache calls it): the stored bounds, the editor
  // page and its Initialize, tab 0, LoadState.
  void FormCreate();

  // The object being edited (not owned). Setting one loads it (LoadSettings, then the tabs'
  // captions); nullptr clears it (ClearSettings).
  TEditable* CodeItem() const { return FCodeItem; }
  void SetCodeItem(TEditable* Value);

  // The pages, made on first use. The documentation and creational pages are nullptr while
  // no factory is installed.
  TBaseEditorFrame* EditorFrame();
  TEditorDocFrame* DocFrame();
  TEditorCreationalFrame* CreationalWizardFrame();
  // The pages as they are now, without making them.
  TBaseEditorFrame* ExistingEditorFrame() const { return FEditorFrame; }
  TEditorDocFrame* ExistingDocFrame() const { return FDocFrame; }
  TEditorCreationalFrame* ExistingCreationalWizardFrame() const { return FCreationalWizardFrame; }

  // 0 editor page, 1 documentation, 2 creational wizard. Selecting the current one does
  // nothing.
  int SelectedTabIndex() const { return FSelectedTabIndex; }
  void SetSelectedTabIndex(int Value);
  int LastTabIndex() const;
  // The tab's text without its blanks; empty beyond the last tab.
  QString TabCaption(int Index) const;
  // " Value "; nothing beyond the last tab.
  void SetTabCaption(int Index, const QString& Value);
  void SetEditorCaption(const QString& Value);
  // Empty: the tabs from the third on are removed.
  void SetCreationalWizardCaption(const QString& Value);
  // The next and previous visible tab, wrapping round; nothing when CanChangeTab says no.
  void SelectNextTab();
  void SelectPrevTab();

  // The form follows the page's size both ways (else it only grows, and the page then fills
  // it). No dialog of the add-in sets it.
  bool AlwaysAdjustToEditorFrame() const { return FAlwaysAdjustToEditorFrame; }
  void SetAlwaysAdjustToEditorFrame(bool Value) { FAlwaysAdjustToEditorFrame = Value; }

  // Without an object: false, nothing shown. Otherwise BeginExecute, the modal run, and
  // EndExecute.
  bool Execute();
  // The steps around the modal run: whether there is an object to show; after the run, with
  // OK everything is written back; in every case the object is cleared and the modal result
  // reset. Returns whether Result was OK.
  bool BeginExecute();
  bool EndExecute(int Result);
  // OK closes only when the page's Validate returns; a refusal is handed to the
  // application's exception handler (an abort is silent) and the dialog stays open. Every
  // close stores the window's bounds and the dialog's own state.
  void done(int Result) override;

  // The name of the dialog's window state: its class name (without namespaces).
  QString StateName() const;

  QWidget* PnlBottom() const { return FPnlBottom; }
  TKindButton* OKBtn() const { return FOKBtn; }
  TKindButton* CancelBtn() const { return FCancelBtn; }
  QWidget* PnlMain() const { return FPnlMain; }
  QTabBar* TabMain() const { return FTabMain; }
  QWidget* PnlContainer() const { return FPnlContainer; }
  QWidget* PnlEditor() const { return FPnlEditor; }
  QWidget* PnlDoc() const { return FPnlDoc; }
  QWidget* PnlCreate() const { return FPnlCreate; }

protected:
  // Whether the user may change tabs now; true here.
  virtual bool CanChangeTab() { return true; }
  // A new editor page (the dialog's page class), parented to Parent.
  virtual TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) = 0;
  // Places the new page at the top left of its panel (with AlwaysAdjustToEditorFrame a resize
  // of the page fits the form again) and re-applies the theme.
  virtual void InitEditorFrameLayout();
  // Shows the panel of the selected tab and focuses its control.
  virtual void TabIndexChanged();
  // Fits the form to the editor page (see AlwaysAdjustToEditorFrame).
  virtual void AdjustFormSize();
  // The page's ApplySettings, then the documentation's and the creational wizard's data.
  virtual void ApplySettings();
  // Forget the object after a run; nothing here.
  virtual void ClearSettings() {}
  // Load the object into the pages; nothing here. Dialogs load their page, then
  // LoadDocumentation.
  virtual void LoadSettings() {}
  // The dialog's own remembered state, restored at creation and stored at every close;
  // nothing here.
  virtual void LoadState() {}
  virtual void SaveState() {}

  // For LoadSettings: the object into the documentation page (when there is one).
  void LoadDocumentation();
  // The window caption and the tabs' captions from the page; the creational tab by its
  // page's Available.
  void UpdateTabs();

  void KyxStyleChanged() override;
  void DoShow() override;
  void hideEvent(QHideEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void EnsureTabs(int Count);
  void RemoveTabsFrom(int Index);
  void UpdateTabIndex();
  void TabBarChanged(int Index);
  bool HandleTabKey(QKeyEvent* Event);
  // The page's area at least as wide as the page beside a vertical scroll bar that shows.
  void FitScrollWidth();

  bool FAlwaysAdjustToEditorFrame = false;
  TEditable* FCodeItem = nullptr;
  TEditorDocFrame* FDocFrame = nullptr;
  TEditorCreationalFrame* FCreationalWizardFrame = nullptr;
  TBaseEditorFrame* FEditorFrame = nullptr;
  int FSelectedTabIndex = 0;
  bool FInternalTabChange = false;
  bool FKeyFilterInstalled = false;

  QWidget* FPnlBottom;
  TKindButton* FOKBtn;
  TKindButton* FCancelBtn;
  QWidget* FPnlMain;
  QTabBar* FTabMain;
  QWidget* FPnlContainer;
  QWidget* FPnlEditor;
  QScrollArea* FEditorScroll = nullptr;
  QWidget* FPnlDoc;
  QWidget* FPnlCreate;
  QVBoxLayout* FEditorLayout;
};

// --- the cached forms -------------------------------------------------------------------------

// The one form of each dialog class. A form freed from outside is forgotten.
class TEditorFormRegistry {
public:
  TEditorFormRegistry();
  // Frees every form.
  ~TEditorFormRegistry();
  TEditorFormRegistry(const TEditorFormRegistry&) = delete;
  TEditorFormRegistry& operator=(const TEditorFormRegistry&) = delete;

  // The living form of the class, or nullptr.
  TBaseEditorForm* Find(const std::type_info& FormClass) const;
  void Add(const std::type_info& FormClass, TBaseEditorForm* Form);
  // The living forms.
  int Count() const;
  // Frees every form.
  void FreeForms();

private:
  std::map<std::type_index, QPointer<TBaseEditorForm>> FForms;
};

// The registry; raises EInvalidOperation "The entity editors are not started" before the
// start-up and after the shutdown.
TEditorFormRegistry& EditorFormRegistry();
bool EditorFormRegistryStarted();
// Start-up: makes the registry. Shutdown: frees every cached form and the registry.
// Makes Button a split button whose click and whose drop-down arrow both run OnClick (the
// presets buttons: the arrow opens the same menu the click does). Button gets the
// MenuButtonPopup mode and no menu of its own.
void MakeSplitButton(QToolButton* Button, std::function<void()> OnClick);

void InitializeEntityEditors();
void FinalizeEntityEditors();

template <typename TForm>
class TEditorInstance {
public:
  // The cached form of TForm, made (Create, then FormCreate) on first use or when the last
  // one was freed.
  static TForm* GetInstance() {
    TEditorFormRegistry& registry = EditorFormRegistry();
    if (TBaseEditorForm* form = registry.Find(typeid(TForm))) return static_cast<TForm*>(form);
    TForm* form = TBaseForm::Create<TForm>();
    try {
      form->FormCreate();
    } catch (...) {
      delete form;
      throw;
    }
    registry.Add(typeid(TForm), form);
    return form;
  }
};

// The editor of a dialog: a descendant casts the part in its constructor (PartAs) and hands
// it to the cached form (Instance()->SetCodeItem); Execute runs the form.
template <typename TForm>
class TBaseEditor : public TKvEditor {
public:
  explicit TBaseEditor(TEditable* Part) : TKvEditor(Part) {}
  static TForm* Instance() { return TEditorInstance<TForm>::GetInstance(); }
  bool Execute() override { return Instance()->Execute(); }

protected:
  // Part as a TItem; any other class raises EInvalidCast before any form exists.
  template <typename TItem>
  static TItem* PartAs(TEditable* Part) {
    auto* item = dynamic_cast<TItem*>(Part);
    if (!item) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return item;
  }
};

}  // namespace kyx
