// The option page "Display": how the explorer orders and shows contents and members, which
// tool bars it shows and its font. Its published properties carry the names of the general
// options they edit and are copied to and from them by name.
#pragma once

#include "OptionsModel/JarnexOpts.h"
#include "Options/Kyx.Options.Frame.h"

#include <QString>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;

namespace kyx {

class TOptionFontControls;
template <typename E>
struct TSetMemberBox;

class TKyxDisplayOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(kyx::TContentsDisplayMode ContentsDisplayMode READ ContentsDisplayMode WRITE SetContentsDisplayMode)
  Q_PROPERTY(kyx::TContentsDisplayOptions ClassesDisplayOptions READ ClassesDisplayOptions WRITE SetClassesDisplayOptions)
  Q_PROPERTY(bool DefaultFont READ DefaultFont WRITE SetDefaultFont)
  Q_PROPERTY(kyx::TDetailsDisplayOptions DetailsDisplayOptions READ DetailsDisplayOptions WRITE SetDetailsDisplayOptions)
  Q_PROPERTY(kyx::TMemberOrder DetailsSortMode READ DetailsSortMode WRITE SetDetailsSortMode)
  Q_PROPERTY(kyx::TDetailsSortOptions MemberSortOptions READ MemberSortOptions WRITE SetMemberSortOptions)
  Q_PROPERTY(bool ExclusiveAccessFilter READ ExclusiveAccessFilter WRITE SetExclusiveAccessFilter)
  Q_PROPERTY(bool FavoritesToTop READ FavoritesToTop WRITE SetFavoritesToTop)
  Q_PROPERTY(int Layout READ Layout WRITE SetLayout)
  Q_PROPERTY(kyx::TCodeItems ModuleSubItems READ ModuleSubItems WRITE SetModuleSubItems)
  Q_PROPERTY(bool SplitControls READ SplitControls WRITE SetSplitControls)
  Q_PROPERTY(bool SplitEventhandlers READ SplitEventhandlers WRITE SetSplitEventhandlers)
  Q_PROPERTY(bool SplitOnCreateHandler READ SplitOnCreateHandler WRITE SetSplitOnCreateHandler)
  Q_PROPERTY(kyx::TKyxToolbars HiddenToolBars READ HiddenToolBars WRITE SetHiddenToolBars)
  Q_PROPERTY(bool ShowNestingLevel READ ShowNestingLevel WRITE SetShowNestingLevel)

public:
  explicit TKyxDisplayOptionsForm(QWidget* AParent = nullptr);
  ~TKyxDisplayOptionsForm() override;

  // The class object of the page ("Display", "Display" below "General").
  static TOptionsFrameClass Class();

  // Fills the font name list with the screen fonts.
  void Initialize() override;
  void LoadSettings() override;
  // With the custom font on, the size text must be a whole number of at least 1.
  bool Validate() override;
  // Into the general options under one lock, with the font name and size of the combos.
  void ApplySettings() override;

  TContentsDisplayMode ContentsDisplayMode() const;
  void SetContentsDisplayMode(TContentsDisplayMode Value);
  TContentsDisplayOptions ClassesDisplayOptions() const;
  void SetClassesDisplayOptions(TContentsDisplayOptions Value);
  bool DefaultFont() const;
  void SetDefaultFont(bool Value);
  TDetailsDisplayOptions DetailsDisplayOptions() const;
  void SetDetailsDisplayOptions(TDetailsDisplayOptions Value);
  TMemberOrder DetailsSortMode() const;
  void SetDetailsSortMode(TMemberOrder Value);
  TDetailsSortOptions MemberSortOptions() const;
  void SetMemberSortOptions(TDetailsSortOptions Value);
  bool ExclusiveAccessFilter() const;
  void SetExclusiveAccessFilter(bool Value);
  bool FavoritesToTop() const;
  void SetFavoritesToTop(bool Value);
  int Layout() const;
  void SetLayout(int Value);
  TCodeItems ModuleSubItems() const;
  void SetModuleSubItems(TCodeItems Value);
  bool SplitControls() const;
  void SetSplitControls(bool Value);
  bool SplitEventhandlers() const;
  void SetSplitEventhandlers(bool Value);
  bool SplitOnCreateHandler() const;
  void SetSplitOnCreateHandler(bool Value);
  TKyxToolbars HiddenToolBars() const;
  void SetHiddenToolBars(TKyxToolbars Value);
  bool ShowNestingLevel() const;
  void SetShowNestingLevel(bool Value);

  // The controls, for the dialog's tests.
  QCheckBox* CustomFontBox() const;
  QComboBox* FontNameCombo() const;
  QComboBox* FontSizeCombo() const;
  QCheckBox* GroupAccessBox() const { return FGroupAccess; }
  QCheckBox* AccessLastBox() const { return FAccessLast; }
  QCheckBox* SplitEventhandlersBox() const { return FSplitEventhandlers; }
  QCheckBox* SplitOnCreateBox() const { return FSplitOnCreate; }

private:
  void BuildLayout();
  // The font combos show the options' font exactly when the custom font is on.
  void CustomFontRule();
  void AccessRule();
  std::vector<TSetMemberBox<TContentsDisplayOption>> ClassesBoxes() const;
  std::vector<TSetMemberBox<TDetailsDisplayOption>> DetailsBoxes() const;
  std::vector<TSetMemberBox<TDetailsSortOption>> MemberSortBoxes() const;
  std::vector<TSetMemberBox<TCodeItemKind>> ModuleSubItemBoxes() const;
  std::vector<TSetMemberBox<TKyxToolbar>> ToolbarBoxes() const;

  QComboBox* FContentsMode = nullptr;
  QCheckBox* FShowModuleName = nullptr;
  QCheckBox* FShowLocation = nullptr;
  QCheckBox* FBoldFont = nullptr;
  QCheckBox* FQualifyNested = nullptr;
  std::unique_ptr<TOptionFontControls> FFont;
  QCheckBox* FShowType = nullptr;
  QCheckBox* FShowVisibility = nullptr;
  QCheckBox* FShowInfo = nullptr;
  QCheckBox* FShowProcVisibility = nullptr;
  QCheckBox* FShowParams = nullptr;
  QComboBox* FDetailsMode = nullptr;
  QCheckBox* FGroupAccess = nullptr;
  QCheckBox* FAccessLast = nullptr;
  QCheckBox* FMsgHandlersLast = nullptr;
  QCheckBox* FGroupDispatch = nullptr;
  QComboBox* FAccessFilter = nullptr;
  QCheckBox* FFavoritesToTop = nullptr;
  QComboBox* FLayout = nullptr;
  QCheckBox* FShowSections = nullptr;
  QCheckBox* FShowUses = nullptr;
  QCheckBox* FSplitControls = nullptr;
  QCheckBox* FSplitEventhandlers = nullptr;
  QCheckBox* FSplitOnCreate = nullptr;
  QCheckBox* FContentsTools = nullptr;
  QCheckBox* FMemberTools = nullptr;
  QCheckBox* FMemberFilters = nullptr;
  QCheckBox* FEntityInsight = nullptr;
  QCheckBox* FShowNestingLevel = nullptr;
};

}  // namespace kyx
