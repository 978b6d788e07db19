// The option page "Usage report": how often each command was used, per source language, as the
// usage log counts it. The user can reset the counters, or send the counts by mail: only after
// a confirmation, and only through the desktop's mail program, which shows the message first.
// The page changes nothing but the counters, and only through Reset.
#pragma once

#include "Options/Kyx.Options.Frame.h"

#include <QString>

class QLabel;
class QPushButton;

namespace kyx {

class TKvHintImage;
class TListItem;
class TListViewEx;

// The subject of the usage mail: the add-in's file description from its version record, a
// blank, its version text and " usage data"; "Kyx usage data" when the record cannot be read.
QString UsageReportSubject();
// The question asked before the mail is made, naming the domain of the support address.
QString UsageReportConfirmation();

class TKyxUsageReportForm : public TOptionsFrame {
  Q_OBJECT
public:
  explicit TKyxUsageReportForm(QWidget* AParent = nullptr);
  ~TKyxUsageReportForm() override;

  // The class object of the page ("Usage report", "UsageReport", no parent).
  static TOptionsFrameClass Class();

  // The list must have its four columns; sorts by "Total" (most used first).
  void Initialize() override;
  // One row per operation of the usage log, sorted; the reset date in ResetLbl.
  void LoadSettings() override;

  // A click on column Column's header: the same column again reverses the direction, another
  // one sorts by it without reversal.
  void SortOnColumn(int Column);
  // Every counter becomes 0, the log is written with the reset time now, and the list is
  // filled again.
  void ResetUsage();
  // Asks, then hands the usage data to the mail program; a failure shows its error number.
  void SendUsage();

  int SortColumn() const { return FSortColumn; }
  bool Descending() const { return FDescending; }
  TListViewEx* ListView() const { return FListView; }
  QLabel* ResetLbl() const { return FResetLbl; }
  QPushButton* ResetBtn() const { return FResetBtn; }
  QPushButton* SendBtn() const { return FSendBtn; }
  TKvHintImage* HintImage() const { return FHintImage; }

private:
  int ListViewCompare(const TListItem* Item1, const TListItem* Item2) const;
  void Sort();
  // The operation column as wide as its longest entry (never narrower than it is).
  void FitOperationColumn();

  QLabel* FResetLbl;
  QPushButton* FResetBtn;
  QPushButton* FSendBtn;
  TKvHintImage* FHintImage;
  TListViewEx* FListView;
  bool FDescending = false;
  int FSortColumn = 0;
};

}  // namespace kyx
