/*
 * Shows the usage log as a sortable table and lets the user reset the counters or mail them.
 * Loading rebuilds the rows from the log, sorts them and fits the first column; a header click
 * changes the sort state and sorts the existing rows again. Resetting changes the log first and
 * then loads the page anew, so the table always comes from the log and is not edited directly.
 * Sending takes its text from the log as well, not from the rows, and goes ahead only after a
 * confirmation.
 */
#include "IDEExplorer/Options/UsageReportFrm.h"

#include "Common/ProductInfo.h"
#include "Controls/ComCtrlsEx.h"
#include "Controls/KvHintImages.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ComCtrls.h"
#include "Platform/Vcl/Dialogs.h"
#include "ToolsApi/UsageLogger.h"
#include "World/AppExceptions.h"
#include "World/Email.h"
#include "World/Kyx.Messaging.h"
#include "World/VersRes.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kyx {

namespace {

const QString SLastReset = QStringLiteral("Last reset on ");
const QString SSendFailed = QStringLiteral("Sending failed with error %d");
const QString SConfirmSend = QStringLiteral("Send the usage data by e-mail to %s?");
// Starts with a blank because it is appended straight to the version text or the fallback name.
const QString SUsageData = QStringLiteral(" usage data");
const QString SHintTitle = QStringLiteral("Send Usage Report");
const QString SHintText = QStringLiteral(
    "Sending in your usage data helps optimizing \\N\\LCorvane Quillion\\N\\L\\N\\LClicking the Send button creates "
    "an email containing the \\N\\Ldetails shown below. The email will be displayed before \\N\\Lsending and contains "
    "no information other than visible here.\\N\\L\\N\\LThe data will be processed anonymously: the sender email "
    "\\N\\Laddress will not be stored nor associated with the data.");
// The caption is column 0 and the three counts are columns 1 to 3, held in sub-items 0 to 2. A new
// column needs a change here, in the constructor and in LoadSettings.
constexpr int ColumnCount = 4;

class TUsageReportClass : public TOptionsFrameClassOf<TKyxUsageReportForm> {
public:
  TUsageReportClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxUsageReportForm"), QStringLiteral("Usage report"),
                             QStringLiteral("UsageReport")) {}
};

// The number column Column (1 to 3) of the row holds; 0 when it is not a number.
int ColumnNumber(const TListItem* Item, int Column) { return StrToIntDef(Item->SubItems().Strings(Column - 1), 0); }

}  // namespace

QString UsageReportSubject() {
  try {
    TVersionRes version;
    // The explicit load is needed only when AutoLoadModuleVersResource is off. An Exception from
    // reading the record ends in the fallback subject, so the mail still gets one.
    if (!AutoLoadModuleVersResource) version.LoadModuleInfo();
    return version.FileDescription() + QChar(u' ') + version.VersionAsStr() + SUsageData;
  } catch (const Exception&) {
    return QStringLiteral("Kyx") + SUsageData;
  }
}

QString UsageReportConfirmation() {
  const QString address = KyxSupportMailAddress.toString();
  // Keeps what follows the at sign: in "name@host" it is at index 4, so mid(5) gives "host".
  // Without an at sign indexOf returns -1 and mid(0) keeps the whole text.
  return Format(SConfirmSend, {address.mid(address.indexOf(u'@') + 1)});
}

TKyxUsageReportForm::TKyxUsageReportForm(QWidget* AParent)
    : TOptionsFrame(AParent),
      FResetLbl(new QLabel(this)),
      FResetBtn(new QPushButton(QStringLiteral("Reset"), this)),
      FSendBtn(new QPushButton(QStringLiteral("Send..."), this)),
      FHintImage(new TKvHintImage(this)),
      FListView(new TListViewEx(this)) {
  setObjectName(QStringLiteral("KyxUsageReportForm"));
  FResetLbl->setObjectName(QStringLiteral("ResetLbl"));
  FResetBtn->setObjectName(QStringLiteral("ResetBtn"));
  FSendBtn->setObjectName(QStringLiteral("SendBtn"));
  FHintImage->setObjectName(QStringLiteral("KvHintImage1"));
  FHintImage->setToolTip(QStringLiteral("@") + SHintTitle + QStringLiteral("|") + SHintText);
  // In a dialog, push buttons are auto-default unless told otherwise, and Enter could then press
  // Reset or Send by accident.
  for (QPushButton* button : {FResetBtn, FSendBtn}) button->setAutoDefault(false);

  FListView->setObjectName(QStringLiteral("ListView"));
  FListView->SetViewStyle(vsReport);
  FListView->SetReadOnly(true);
  FListView->SetRowSelect(true);
  TListColumn* operation = FListView->Columns().Add();
  operation->SetCaption(QStringLiteral("Operation"));
  operation->SetWidth(250);
  // The order of these captions must match the order in which LoadSettings adds the sub-items, as
  // the two are linked by position alone.
  for (const char* caption : {"Total", "Generic", "Pascal"}) {
    TListColumn* column = FListView->Columns().Add();
    column->SetCaption(QString::fromLatin1(caption));
    column->SetWidth(60);
    column->SetAlignment(Qt::AlignRight);
  }

  auto* top = new QHBoxLayout;
  top->setObjectName(QStringLiteral("TopPanel"));
  top->addWidget(FResetLbl, 1);
  top->addWidget(FResetBtn);
  top->addWidget(FSendBtn);
  top->addWidget(FHintImage);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(FListView, 1);

  FListView->OnColumnClick = [this](TObject*, int Column) { SortOnColumn(Column); };
  connect(FResetBtn, &QPushButton::clicked, this, GuardedSlot([this] { ResetUsage(); }));
  connect(FSendBtn, &QPushButton::clicked, this, GuardedSlot([this] { SendUsage(); }));
}

TKyxUsageReportForm::~TKyxUsageReportForm() = default;

TOptionsFrameClass TKyxUsageReportForm::Class() {
  // One object made on first use and kept until the program ends, so the returned pointer stays
  // valid and is the same on each call.
  static const TUsageReportClass instance;
  return &instance;
}

void TKyxUsageReportForm::Initialize() {
  TOptionsFrame::Initialize();
  KYX_ASSERT(FListView->Columns().Count() == ColumnCount, "the usage list has four columns");
  // Set directly and not through SortOnColumn, which would reverse the direction if column 1 were
  // already current. The rows are sorted later, by LoadSettings.
  FSortColumn = 1;
  FDescending = false;
}

// A null log gives an empty list. The catch block exists to pair BeginUpdate with EndUpdate when
// filling or sorting raises; the exception then goes on to the caller.
void TKyxUsageReportForm::LoadSettings() {
  const TUsageLogger* log = UsageLogger();
  FListView->BeginUpdate();
  try {
    FListView->Items().Clear();
    if (log) {
      for (int i = 0; i < log->Count(); ++i) {
        const TUsageLogEntry* entry = log->Entries(i);
        TListItem* item = FListView->Items().Add();
        item->SetCaption(Format(u"%s::%s", {entry->Group, entry->Description}));
        // Sub-item 0 is column 1, "Total"; the two counters that follow fill "Generic" and
        // "Pascal".
        item->SubItems().Add(QString::number(entry->Total()));
        item->SubItems().Add(QString::number(entry->Count[0]));
        item->SubItems().Add(QString::number(entry->Count[1]));
      }
    }
    Sort();
  } catch (...) {
    FListView->EndUpdate();
    throw;
  }
  FListView->EndUpdate();
  FitOperationColumn();
  // Without a log the date is invalid and formats as an empty text, which leaves just the fixed
  // words in the label.
  const QDateTime reset = log ? log->ResetTime() : QDateTime();
  FResetLbl->setText(SLastReset + QLocale().toString(reset.date(), QLocale::ShortFormat));
}

// With a widest caption of 300 pixels and a style margin of 2, wanted is 300 + 2 * (2 + 1) + 4 =
// 310, so a column of 250 grows to 310. With a widest caption of 200 it is 210, and the column
// stays at 250.
void TKyxUsageReportForm::FitOperationColumn() {
  QTreeView* view = FListView->ReportView();
  if (!view) return;
  const QFontMetrics metrics(view->font());
  int widest = 0;
  for (int i = 0; i < FListView->Items().Count(); ++i)
    widest = std::max(widest, metrics.horizontalAdvance(FListView->Items()[i]->Caption()));
  // The item's text margins on both sides and the column's separator.
  const int wanted = widest + 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
  TListColumn* column = FListView->Columns()[0];
  if (column->Width() < wanted) column->SetWidth(wanted);
}

// A negative result puts Item1 first. For counts 100 and 9 it returns -1, so 100 leads, and 1 once
// FDescending is set; compared as text, "9" would come after "100". FDescending therefore means
// "reversed": unreversed numbers run from large to small, unreversed captions from A to Z.
int TKyxUsageReportForm::ListViewCompare(const TListItem* Item1, const TListItem* Item2) const {
  const int byCaption = CompareText(Item1->Caption(), Item2->Caption());
  // Column 0, like an index outside the number columns, compares captions only, and here the
  // direction does apply to them.
  if (FSortColumn < 1 || FSortColumn >= ColumnCount) return FDescending ? -byCaption : byCaption;
  // The larger number first; equal numbers stay in the order of their captions whichever
  // direction the numbers have.
  const int number1 = ColumnNumber(Item1, FSortColumn), number2 = ColumnNumber(Item2, FSortColumn);
  if (number1 == number2) return byCaption;
  const int byNumber = number1 > number2 ? -1 : 1;
  return FDescending ? -byNumber : byNumber;
}

void TKyxUsageReportForm::Sort() {
  FListView->Items().CustomSort([this](TListItem* A, TListItem* B) { return ListViewCompare(A, B); });
  FListView->SetSortColumn(FSortColumn, FDescending);
}

// From column 1 unreversed, a click on 1 reverses it, a click on 2 then sorts by 2 unreversed, and
// a further click on 1 starts unreversed again, since the direction is not remembered per column.
void TKyxUsageReportForm::SortOnColumn(int Column) {
  if (Column < 0 || Column >= ColumnCount) return;
  if (Column == FSortColumn) {
    FDescending = !FDescending;
  } else {
    FSortColumn = Column;
    FDescending = false;
  }
  FListView->BeginUpdate();
  Sort();
  FListView->EndUpdate();
}

void TKyxUsageReportForm::ResetUsage() {
  TUsageLogger* log = UsageLogger();
  if (!log) return;
  log->Reset();
  // The reset time lives beside the usage file, so the file is written first: a log that was
  // never saved gets its file, and every log gets the zero counts on disk at once.
  log->Save();
  log->ResetFileTime();
  // Fills the rows and the reset label from the log, so it has to come after the counters and the
  // reset time are changed.
  LoadSettings();
}

void TKyxUsageReportForm::SendUsage() {
  // Nothing leaves without an explicit OK: Cancel is the answer when nobody is there to ask.
  TQuestion question;
  question.DlgType = mtConfirmation;
  question.Buttons = TMsgDlgButtons{mbOK, mbCancel};
  question.DefaultButton = mbCancel;
  // Any answer but OK leaves before a mail object exists.
  if (TQuestionDialogMessage::Execute(nullptr, UsageReportConfirmation(), question).ModalResult != mrOk) return;

  const TUsageLogger* log = UsageLogger();
  auto mail = std::make_unique<TEmail>();
  // The handler and ShowDialog must be in place before SendMail, which is the call that uses them.
  // The mail object is freed when this method returns.
  mail->OnMapiError = [](TEmail*, int ErrorCode) { TMessageDlg::Error(nullptr, Format(SSendFailed, {ErrorCode})); };
  mail->SetSubject(UsageReportSubject());
  mail->Recipient().Add(KyxSupportMailAddress.toString());
  mail->SetText(log ? log->GetUsageData() : QString());
  mail->ShowDialog = true;
  mail->SendMail();
}

}  // namespace kyx
