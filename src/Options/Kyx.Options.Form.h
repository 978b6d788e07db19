// The options dialog: a tree of pages on the left, the current page on the right. Pages are
// created when first shown (or by the default buttons); on OK every created page validates,
// then applies its settings. The registry holds the page classes and builds a dialog per
// Execute.
#pragma once

#include "Controls/FormEx.h"
#include "Options/Kyx.Options.Frame.h"
#include "Platform/Rtl/Classes.h"

#include <QList>
#include <QString>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QSplitter;

namespace kyx {

class TTreeNode;
class TTreeViewEx;

struct TOptionsShellFormData {
  QString Caption;
  int HelpContext = 0;
  bool EnableDefaults = true;
};

// One registered page class in a dialog.
struct TOptionsPage {
  QString Caption;
  TOptionsFrame* Frame = nullptr;  // nil until created; owned by the dialog
  TOptionsFrameClass FrameClass = nullptr;
  int HelpContext = 0;
  int ImageIndex = -1;
  QString OptionsID;
  QString OptionsParent;
};

class TOptionsShellForm : public TFormEx, public TObject {
  Q_OBJECT
public:
  explicit TOptionsShellForm(QWidget* AOwner = nullptr);
  ~TOptionsShellForm() override;

  // One page record per class, in the given order; no page is created.
  void LoadPages(const QList<TOptionsFrameClass>& Classes);
  // The first page whose identifier equals OptionsID, both without characters of code 32 or
  // below and without regard to case, becomes the page index; none: EAssertionFailed
  // carrying OptionsID.
  void PresetPage(const QString& OptionsID);
  // Builds the tree from the page records and selects the node of the page index.
  virtual void BeforeShowing();

  // Loads the settings of the created pages, shows the dialog modally and finishes
  // (EndExecute); true when closed with OK.
  bool Execute();
  // The steps of Execute around the modal run: the created pages load their settings; after
  // the run, with mrOk every created page applies its settings in page order, then
  // OnAfterApply runs. Returns whether Result is mrOk.
  void BeginExecute();
  bool EndExecute(int Result);

  // Closes with Result; with mrOk only when every created page agrees (close query).
  void done(int Result) override;

  int PageIndex() const { return FPageIndex; }
  // Makes Value the current page: the page is created when needed and shown, the help
  // context follows it. -1: no page (a grouping node).
  void SetPageIndex(int Value);
  // Before the dialog is built: the page index the tree selects, no page created.
  void PresetPageIndex(int Value) { FPageIndex = Value; }
  int PageCount() const { return int(FOptionsPages.size()); }
  QString PageCaption(int Index) const;
  QString OptionIDs(int Index) const;
  // The page, created on first access.
  TOptionsFrame* OptionsForms(int Index);
  int PageHelpContext(int Index) const;
  // The page as created so far (nullptr when not yet).
  TOptionsFrame* CreatedPage(int Index) const;
  TOptionsFrame* CurrentOptionsForm() const { return FCurrentOptionsForm; }
  // Shows or hides the two default buttons.
  void SetEnableDefaults(bool Value);
  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }

  // The buttons' actions.
  void ApplyClick();
  void LoadDefaultsClick();
  void MakeDefaultClick();

  TTreeViewEx* TreeView() const { return FTreeView; }
  QFrame* TreePanel() const { return FTreePanel; }
  QFrame* PageControl() const { return FPageControl; }
  // The note the page area shows for a grouping node: the group and the pages under it.
  QLabel* GroupNote() const { return FGroupNote; }
  QSplitter* Splitter() const { return FSplitter; }
  QPushButton* OkBtn() const { return FOkBtn; }
  QPushButton* CancelBtn() const { return FCancelBtn; }
  QPushButton* ApplyBtn() const { return FApplyBtn; }
  QPushButton* LoadDefBtn() const { return FLoadDefBtn; }
  QPushButton* MakeDefBtn() const { return FMakeDefBtn; }

  TNotifyEvent OnAfterApply;
  TNotifyEvent OnAfterApplyDefault;

protected:
  void KyxStyleChanged() override;
  void DoShow() override;

private:
  TTreeNode* AssurePage(TTreeNode* Root, const QString& ID);
  void TreeChange(TTreeNode* Node);
  void SetCurrentOptionsForm(TOptionsFrame* Value);
  // Every created page's Validate in page order, stopping at the first False.
  bool ValidatePages();
  void ApplyPages();
  // Gives the tree panel the width the tree's column needs, growing the dialog, within the
  // screen.
  void WidenTree();
  int IndexOfID(const QString& ID) const;

  TTreeViewEx* FTreeView = nullptr;
  QFrame* FTreePanel = nullptr;
  QSplitter* FSplitter = nullptr;
  QFrame* FPageControl = nullptr;
  QLabel* FGroupNote = nullptr;
  QFrame* FPnlButtons = nullptr;
  QPushButton* FOkBtn = nullptr;
  QPushButton* FCancelBtn = nullptr;
  QPushButton* FApplyBtn = nullptr;
  QPushButton* FLoadDefBtn = nullptr;
  QPushButton* FMakeDefBtn = nullptr;

  TOptionsFrame* FCurrentOptionsForm = nullptr;
  int FLockCnt = 0;
  QList<TOptionsPage> FOptionsPages;
  int FPageIndex = -1;
  int FHelpContext = 0;
};

class TOptionsRegistry : public TObject {
public:
  TOptionsRegistry();
  ~TOptionsRegistry() override;

  // Appends a page class once; a class already registered is ignored.
  void RegisterFrame(TOptionsFrameClass FormClass);
  // Removes a registered page class; a class not registered is ignored.
  void UnregisterFrame(TOptionsFrameClass FormClass);
  int Count() const { return int(FForms.size()); }
  TOptionsFrameClass Forms(int Index) const { return FForms.at(Index); }

  // Shows the dialog modally on the page OptionsID names (empty: the page current at the
  // last OK when it still exists, else the first node); true when closed with OK. An
  // unknown identifier raises EAssertionFailed carrying it, and no dialog is shown.
  bool Execute(const QString& OptionsID);
  // The steps of Execute around the dialog's own: the dialog built and ready to show (the
  // hourglass shows meanwhile); after its run, with OK the page index is remembered.
  std::unique_ptr<TOptionsShellForm> BuildDialog(const QString& OptionsID);
  void FinishExecute(const TOptionsShellForm& Dialog, bool Ok);

  TOptionsShellFormData& FormData() { return FFormData; }
  int LastPage() const { return FLastPage; }

  TNotifyEvent OnAfterApply;
  TNotifyEvent OnAfterApplyDefault;

private:
  TOptionsShellFormData FFormData;
  QList<TOptionsFrameClass> FForms;
  int FLastPage = -1;
};

// The one registry of the add-in's options, created on first use: caption "Environment
// options", the help context of "TEnvOptionsShellForm", no default buttons.
TOptionsRegistry& EnvOptionsRegistry();
// Shutdown: frees the registry.
void FinalizeEnvOptionsRegistry();

}  // namespace kyx
