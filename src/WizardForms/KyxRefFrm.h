// The "Select link" dialog: picks a code entity (a type or a member of any parsed unit) as the
// target of a documentation link. The tree shows one bold root per source of files (the
// module cache's "parsed source modules" among them), the files of a source below it and the
// entities of a file below that, filled on first expansion and filtered by kind and
// visibility. The documentation macro resolver reaches it through SelectDocEntity.
#pragma once

#include "Common/KvEngineDefs.h"
#include "World/DataTyp.h"
#include "WizardForms/WizardDialogs.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kyx {

class TCodeItem;
class TCodeItemFilter;
class TDocMacroResolver;
class TModuleItem;
class TScopeFilter;
class TStrings;

// A source of files for the link dialog. Made, it joins FileProviders(); destroyed, it leaves.
class TSourceFileProvider {
public:
  TSourceFileProvider();
  virtual ~TSourceFileProvider();
  TSourceFileProvider(const TSourceFileProvider&) = delete;
  TSourceFileProvider& operator=(const TSourceFileProvider&) = delete;

  // The text of the provider's root node.
  virtual QString GetCaption() = 0;
  // The provider's files: one line a file name, the line's object its ID.
  virtual void AssignFileData(TStrings& Files) = 0;
  // The full file name of an ID; empty when there is none.
  virtual QString GetFilePath(intptr_t ID) = 0;
};

// The module cache's files: "parsed source modules", each cached module by its file name
// without folder with the module's ID.
class TModuleCacheProvider : public TSourceFileProvider {
public:
  QString GetCaption() override;
  // Under the cache's list lock.
  void AssignFileData(TStrings& Files) override;
  // The module's name looked up under the cache lock; empty when the module is gone.
  QString GetFilePath(intptr_t ID) override;
};

// The providers in the order they were made (the unit's start-up makes the module cache's).
const std::vector<TSourceFileProvider*>& FileProviders();
// The module cache's provider; nullptr before start-up and after shutdown.
TModuleCacheProvider* CacheProvider();
// Start-up: the provider list with the module cache's provider. Shutdown: frees it.
void InitializeKyxRefFrm();
void FinalizeKyxRefFrm();

class TKvReferenceForm : public TWizardDialog {
  Q_OBJECT
public:
  // The kinds of a node (TCodeItemKind) stand in RoleKind; a file node's path, a provider
  // root's provider.
  enum TNodeRole : int { RoleKind = Qt::UserRole + 1, RoleID, RoleProvider, RoleFilled, RoleNodeType };
  enum TNodeType : int { ntRoot = 1, ntFile, ntEntity };

  explicit TKvReferenceForm(QWidget* AOwner = nullptr);
  ~TKvReferenceForm() override;

  // Runs the dialog for Language with FileName and EntityPath ("TFoo::Bar") selected; on OK
  // True with the selected file's full name and entity path.
  static bool Execute(TSourceLanguageKind Language, QString& FileName, QString& EntityPath);

  // Prepares the dialog as Execute does: the filters for Language, the tree, the selection.
  void Prepare(TSourceLanguageKind Language, const QString& FileName, const QString& EntityPath);
  // One bold root per provider; a single root is expanded; the current file and path are
  // selected again.
  void BuildTree();
  // Expands the module cache's root and selects the file's node (added when missing); the
  // file is parsed into the cache now. nullptr when the cache does not take it.
  QTreeWidgetItem* SelectFile(const QString& FileName);
  // Walks the path's parts ("::") down from the file node, expanding every node but the last,
  // and selects the deepest node found.
  void SelectEntityPath(QTreeWidgetItem* FileNode, const QString& EntityPath);
  // The selection: its path below the file node ("TFoo::Bar"), its kind (a file node is a
  // module, a root none) and its file's full name.
  QString SelectedPath() const;
  TCodeItemKind SelectedKind() const;
  QString SelectedFileName() const;
  // Parses FileName into the module cache and selects it (what "Import..." does with the
  // chosen file).
  void ImportFile(const QString& FileName);
  // The filter of the open dialog for a language: "%s source files|%s|" and "All Files|*.*".
  static QString OpenDialogFilter(TSourceLanguageKind Language);
  // The remembered filter index of the open dialog (while the add-in runs).
  static int LastFilterIndex();
  static void SetLastFilterIndex(int Value);
  // Sets up the open dialog of "Import..." (filters, the remembered one selected).
  void PrepareOpenDialog(QFileDialog& Dialog) const;

  QTreeWidget* TreeView() const { return FTreeView; }
  TCodeItemFilter* ClassifierFilter() const { return FClassifierFilter; }
  TCodeItemFilter* MembersFilter() const { return FMembersFilter; }
  TScopeFilter* VisFilter() const { return FVisFilter; }
  QLabel* FiltersLabel() const { return FFiltersLabel; }
  QPushButton* ImportBtn() const { return FImportBtn; }
  QLabel* AliasLabel() const { return FAliasLabel; }
  QComboBox* AliasCombo() const { return FAliasCombo; }
  TSourceLanguageKind Language() const { return FLanguage; }

protected:
  // "No entity selected" while nothing but a root (or nothing) is selected.
  void CheckClose() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;

private:
  void FilterChange();
  void LockFilters() { ++FFilterLock; }
  void UnlockFilters() { --FFilterLock; }
  void PlaceFilters();
  void FillNode(QTreeWidgetItem* Node);
  void FillFileNode(QTreeWidgetItem* Node);
  void AddItems(QTreeWidgetItem* Parent, const TCodeItem* Container);
  bool ItemPasses(const TCodeItem* Item) const;
  QTreeWidgetItem* CacheRoot() const;
  QTreeWidgetItem* FileNodeOf(QTreeWidgetItem* Node) const;
  void ImportClick();

  QTreeWidget* FTreeView;
  QWidget* FFilterPanel;
  QLabel* FFiltersLabel;
  QPushButton* FImportBtn;
  QLabel* FAliasLabel;
  QComboBox* FAliasCombo;
  TCodeItemFilter* FClassifierFilter;
  TCodeItemFilter* FMembersFilter;
  TScopeFilter* FVisFilter;
  int32_t FFilterLock = 0;
  TSourceLanguageKind FLanguage = lanPascal;
  // What the tree selects again after a rebuild.
  QString FFileName;
  QString FEntityPath;
};

// The resolver's entity selection: the dialog for the entity at the macros "modulename" and
// "location" (dots become "::"); the chosen path with dots again. A cancel is the silent abort.
QString SelectDocEntity(TDocMacroResolver& Resolver);

}  // namespace kyx
