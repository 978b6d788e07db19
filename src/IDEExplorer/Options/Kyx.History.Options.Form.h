// The history page: which code items selected in the explorer the navigation history records,
// the sampling of the method at the cursor, the sizes of the history and its drop-down, how
// long unused favorites are kept, and the editor bookmarks that editing commands drop. Its
// published properties carry the names of the history options and of the general options'
// bookmarks and are copied to both by name.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Options/Kyx.Options.Frame.h"

class QCheckBox;
class QComboBox;

namespace kyx {

class TCodeItemFilter;
class TKyxSpinEdit;

class TKyxHistoryOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool AutoValidate READ AutoValidate WRITE SetAutoValidate)
  Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
  Q_PROPERTY(int ExpirationDays READ ExpirationDays WRITE SetExpirationDays)
  Q_PROPERTY(kyx::TCodeItems Filter READ Filter WRITE SetFilter)
  Q_PROPERTY(int HistoryLimit READ HistoryLimit WRITE SetHistoryLimit)
  Q_PROPERTY(int OriginalPositionBookmark READ OriginalPositionBookmark WRITE SetOriginalPositionBookmark)
  Q_PROPERTY(int ResultPositionBookmark READ ResultPositionBookmark WRITE SetResultPositionBookmark)
  Q_PROPERTY(int ExtractMethodBookmark READ ExtractMethodBookmark WRITE SetExtractMethodBookmark)
  Q_PROPERTY(int AddMethodBookmark READ AddMethodBookmark WRITE SetAddMethodBookmark)
  Q_PROPERTY(bool AddSampledMethods READ AddSampledMethods WRITE SetAddSampledMethods)
  Q_PROPERTY(int SamplingThreshold READ SamplingThreshold WRITE SetSamplingThreshold)

public:
  // The kinds each filter panel offers.
  static const TCodeItems& ClassFilterKinds();
  static const TCodeItems& MemberFilterKinds();
  // The kinds that stand for delegates: one button, all three stored.
  static const TCodeItems& DelegateKinds();

  explicit TKyxHistoryOptionsForm(QWidget* AParent = nullptr);
  ~TKyxHistoryOptionsForm() override;

  // The class object of the page ("History", "History").
  static TOptionsFrameClass Class();

  // The filter panels' hints lose a leading "Show ".
  void Initialize() override;
  // The history options, then the general options.
  void LoadSettings() override;
  // Into the history options, then into the general options.
  void ApplySettings() override;

  bool AutoValidate() const;
  void SetAutoValidate(bool Value);
  int DropDownCount() const;
  void SetDropDownCount(int Value);
  int ExpirationDays() const;
  void SetExpirationDays(int Value);
  // The kinds checked in both panels; a delegate brings the other two delegate kinds.
  TCodeItems Filter() const;
  void SetFilter(TCodeItems Value);
  int HistoryLimit() const;
  void SetHistoryLimit(int Value);
  int OriginalPositionBookmark() const;
  void SetOriginalPositionBookmark(int Value);
  int ResultPositionBookmark() const;
  void SetResultPositionBookmark(int Value);
  int ExtractMethodBookmark() const;
  void SetExtractMethodBookmark(int Value);
  int AddMethodBookmark() const;
  void SetAddMethodBookmark(int Value);
  bool AddSampledMethods() const;
  void SetAddSampledMethods(bool Value);
  // A negative value shows 5.
  int SamplingThreshold() const;
  void SetSamplingThreshold(int Value);

  TCodeItemFilter* ClassFilter() const { return FClassFilter; }
  TCodeItemFilter* MemberFilter() const { return FMemberFilter; }
  QCheckBox* AddSampledMethodsBox() const { return FAddSampledMethods; }
  TKyxSpinEdit* SamplingThresholdEdit() const { return FSamplingThreshold; }
  QComboBox* AddMethodBookmarkCombo() const { return FAddMethodBookmark; }

private:
  void BuildLayout();
  void SamplingRule();

  TCodeItemFilter* FClassFilter = nullptr;
  TCodeItemFilter* FMemberFilter = nullptr;
  QCheckBox* FAutoValidate = nullptr;
  TKyxSpinEdit* FDropDownCount = nullptr;
  TKyxSpinEdit* FExpirationDays = nullptr;
  TKyxSpinEdit* FHistoryLimit = nullptr;
  QComboBox* FOriginalPositionBookmark = nullptr;
  QComboBox* FResultPositionBookmark = nullptr;
  QComboBox* FExtractMethodBookmark = nullptr;
  QComboBox* FAddMethodBookmark = nullptr;
  QCheckBox* FAddSampledMethods = nullptr;
  TKyxSpinEdit* FSamplingThreshold = nullptr;
};

}  // namespace kyx
