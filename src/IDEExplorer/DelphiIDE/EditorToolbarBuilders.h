// The editor toolbar built from the command action list, the drop-down of the class-template
// command, and the history menus filled from the navigation history.
//
// The toolbar builder fills a button pool: every command of category "Kyx" with an image gets a
// button; a command whose Tag names a menu group (Tag div 100) also gets an item in that group's
// drop-down root button ("TB<n>Root"), and its button is then named "TB_" + the action name.
// Tag mod 100 is the separator level: a higher level than the current one, or a new group, adds
// a separator. Only the default-visible commands' buttons (and the roots of groups 3 and 4)
// enter the pool's default order; the others wait in the pool for the toolbar configuration.
#pragma once

#include "Controls/Kyx.ToolbarBuilder.h"
#include "Editing/KyxHistories.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <functional>

namespace kyx {

class TActionList;
class TCodeItem;
class TCustomAction;
class TCustomImageList;
class TToolButton;
class TToolButtonList;

class TEditorToolbarBuilder : public TBaseToolbarBuilder {
public:
  // Builds on the pool's bar and keeps the pool (not owned).
  explicit TEditorToolbarBuilder(TToolButtonList* APool);
  ~TEditorToolbarBuilder() override;

  TToolButtonList* Pool() const { return FPool; }

  // Fills the pool from ActionList; the class-template drop-down shows TemplateImages. The menu
  // caption services must be registered with the tool services (an assertion failure else).
  void BuildTools(TActionList* ActionList, TCustomImageList* TemplateImages);
  // A button "DEBUGBtn" (caption "Debug", image 189) whose click calls Click, appended to the
  // default order; an empty Click is an assertion failure.
  TToolButton* InsertDebugItem(const TNotifyEvent& Click);
  // The member search bar: a resizing panel "SearchBar" on the bar holding the member search
  // edit, appended to the default order with a separator behind it. Returns the edit; nullptr
  // (and no bar) while no member search edit is installed (SetMemberSearchEditFactory).
  QWidget* InsertMemberSearchBar();

  // The image of a group's root button (groups 1 to 10); -1 outside.
  static int GroupRootImage(int Group);

protected:
  void InsertDefaultVisibleActions() override;

private:
  TToolButtonList* FPool;
};

// What the class-template repository offers the drop-down: it fills Root with the class
// templates of Language (apply mode); choosing one calls OnApply with the template's file.
using TApplyTemplateEvent = std::function<void(const QString& FileName)>;
using TClassTemplateMenuBuilder =
    std::function<void(QMenu* Root, TSourceLanguageKind Language, const TApplyTemplateEvent& OnApply)>;

// Serves the drop-down button of the class-template command.
class TClassTemplateHandler : public TObject {
public:
  // Brings the top module's model in step and takes the class at the cursor (the module
  // editor raises its classifier error when there is none); then the repository's choice
  // applies to that unit.
  void Prepare();
  // Prepare, then the repository fills Menu with the class templates of the tracker's language.
  // The menu is emptied first; on an error it stays empty and the error propagates.
  void FillMenu(QMenu* Menu);
  // Applies the template file at the cursor line of the top module.
  void ApplyTemplate(const QString& FileName);
  // Drops the button's menu down below it after filling it; an error goes to the application's
  // exception handler and no menu shows.
  void DropDown(TToolButton* Button);
};

// The handler, made on first use; freed by FinalizeEditorToolbarBuilders.
TClassTemplateHandler* ClassTemplateHandler();
void FinalizeEditorToolbarBuilders();

// The repository's menu builder; none installed: the menu stays empty. Returns the one replaced.
TClassTemplateMenuBuilder SetClassTemplateMenuBuilder(TClassTemplateMenuBuilder Builder);

// Makes the member search edit for the search bar (a child of Parent); installed by the
// analysis tools. Returns the factory replaced.
using TMemberSearchEditFactory = std::function<QWidget*(QWidget* Parent)>;
TMemberSearchEditFactory SetMemberSearchEditFactory(TMemberSearchEditFactory Factory);

// Where a dropped-down menu shows; tests replace it to see the menu and its position offscreen
// (the default pops the menu up at Pos). Returns the function replaced.
using TDropDownPopupProc = std::function<void(QMenu* Menu, const QPoint& Pos)>;
TDropDownPopupProc SetDropDownPopupProc(TDropDownPopupProc Proc);

// The entry of a history menu that clears the history of one container in one file.
class TClassHistoryItem : public QAction, public TObject {
  Q_OBJECT
public:
  explicit TClassHistoryItem(QObject* AOwner);
  ~TClassHistoryItem() override;

  QString Container;
  QString FileName;
  TSourceLanguage* Language = nullptr;

private:
  void Click();
};

// Fills a menu (a pop-up or a sub-menu) from the navigation history for one rebuild.
class TMenuHistoryBuilder : public THistoryBuilder {
public:
  // Root receives the entries; they are owned by the root's parent, else by the root.
  explicit TMenuHistoryBuilder(QMenu* ARoot);
  ~TMenuHistoryBuilder() override;

  QObject* Owner() const { return FOwner; }
  QMenu* Root() const { return FRoot; }

  void AddItem(const QString& Caption, int Tag, int ImageIndex, TNotifyEvent OnClick) override;
  void AddItem(const QString& Caption, const QString& ContainerName, TSourceLanguage* Language,
               const QString& FileName) override;
  void AddSeparator() override;
  void Clear() override;

private:
  QPointer<QObject> FOwner;
  QPointer<QMenu> FRoot;
};

// The explorer's history menus use the same builder under this name.
using TVCLHistoryBuilder = TMenuHistoryBuilder;

class TKyxHistoryManagerHelper {
public:
  TKyxHistoryManagerHelper() = delete;
  // Fills Root from the history manager through a TMenuHistoryBuilder.
  static void RebuildMenu(QMenu* Root, TCodeItem* Container, const QString& FileName, bool ContainerFilter);
};

}  // namespace kyx
