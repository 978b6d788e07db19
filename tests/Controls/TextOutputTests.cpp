/*
 * Drives the report destination dialog, its print options form and the streams it creates, through
 * real widgets. A dialog under test blocks its caller, so RunModal gets two functions: one that
 * opens the dialog and one that works on the window that appears, and these calls nest where one
 * dialog opens another. Results are carried out of the handlers in captured locals and checked
 * once the modal call has returned. The later tests skip the dialog, set the fields of
 * TTextOutDialog directly and check which stream CreateTextStream gives. Form state, the stream
 * factory and the clipboard service outlive a single form, so the tests that install them rely on
 * a later reset.
 */
#include "Controls/Kyx.Spin.h"
#include "Controls/TxtPrnFm.h"
#include "Controls/Txtdsfrm.h"
#include "World/BufTextF.h"
#include "World/ClipBrdText.h"
#include "World/FormStates.h"
#include "World/Kyx.Exceptions.h"
#include "World/LinePrn.h"
#include "World/QtClipbrd.h"
#include "World/Txprvfrm.h"

#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kyx;
using namespace kyx::test;

namespace {

class TextOutputTest : public ::testing::Test {
protected:
  // Accepted forms leave their state in a store shared by later forms, and InitTextOutput installs
  // a process-wide stream factory. Both are dropped here, otherwise a test that expects default
  // values would depend on which test ran before it.
  void TearDown() override {
    FinalizeFormStateStore();
    TTextStream::SetCreateStreamFunc({});
  }
};

// --- print options ---------------------------------------------------------------------------

TEST_F(TextOutputTest, PrintSettingsPropertiesReadAndWriteTheControls) {
  TPrintSettingsForm F;
  EXPECT_EQ(F.windowTitle(), "Print options");
  EXPECT_EQ(F.FontSizeEdit()->count(), 19);
  EXPECT_EQ(F.FontSize(), 10);
  EXPECT_TRUE(F.PageNumbers());
  EXPECT_TRUE(F.PrintHeaders());
  EXPECT_EQ(F.HeaderEdit()->maxLength(), 255);
  EXPECT_EQ(F.MarginEdit()->MaxValue(), 40);
  EXPECT_EQ(F.PrinterBtn()->text(), "&Printer...");
  F.SetFontSize(14);
  EXPECT_EQ(F.FontSize(), 14);
  // The sample text has to follow the size at once, without a separate refresh call.
  EXPECT_EQ(F.SamplePanel()->font().pointSize(), 14);
  F.SetFontSize(99);  // not in the list: nothing selected, which reads as 10
  EXPECT_EQ(F.FontSizeEdit()->currentIndex(), -1);
  EXPECT_EQ(F.FontSize(), 10);
  F.SetFontName("No Such Font Family");
  EXPECT_EQ(F.FontNameEdit()->currentIndex(), -1);
  // The next line takes the first family from the list, so an empty list must stop the test here.
  ASSERT_GT(F.FontNameEdit()->count(), 0);
  const QString Family = F.FontNameEdit()->itemText(0);
  F.SetFontName(Family);
  EXPECT_EQ(F.FontName(), Family);
  F.SetHeader(QString::fromUtf8("Überschrift"));
  F.SetMargin(12);
  F.SetPageNumbers(false);
  F.SetPrintHeaders(false);
  EXPECT_EQ(F.Header(), QString::fromUtf8("Überschrift"));
  EXPECT_EQ(F.Margin(), 12);
  EXPECT_FALSE(F.PageNumbersBox()->isChecked());
  EXPECT_FALSE(F.PrintHeadersBox()->isChecked());
}

TEST_F(TextOutputTest, PrintSettingsScreenshot) {
  TPrintSettingsForm F;
  // The name of the system's fixed font is looked up at run time, so that the picture shows a
  // selected family on whatever machine runs the test. The check on the current index below
  // confirms that the list holds it.
  F.SetFontName(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  F.SetFontSize(12);
  EXPECT_NE(F.FontNameEdit()->currentIndex(), -1);
  F.SetHeader("Unit dependencies");
  F.SetMargin(10);
  ASSERT_FALSE(SaveScreenshot(&F, "TPrintSettingsForm-default").isEmpty());
}

// QFont holds what was asked for, QFontInfo what the system actually matched. Pitch and family are
// therefore read through QFontInfo, which gives an answer even where the named family is not
// installed, while size and style hint are read from the request itself.
TEST(PrinterFontTest, MissingFamiliesFallBackByStyle) {
  EXPECT_TRUE(QFontInfo(PrinterFont("Courier New", 10)).fixedPitch());
  EXPECT_EQ(PrinterFont("Tahoma", 12).pointSize(), 12);
  EXPECT_EQ(PrinterFont("Tahoma", 12).styleHint(), QFont::SansSerif);
  EXPECT_FALSE(QFontInfo(PrinterFont("Tahoma", 12)).family().isEmpty());
  EXPECT_FALSE(QFontInfo(PrinterFont("No Such Sans", 12)).fixedPitch());
}

// --- destination dialog ----------------------------------------------------------------------

TEST_F(TextOutputTest, DestinationFormDefaults) {
  TTextDestinationForm F;
  EXPECT_EQ(F.windowTitle(), "Report destination");
  EXPECT_EQ(F.Destination(), tdPrinter);
  EXPECT_TRUE(F.Utf8Encoding());
  // The encoding matters for the file destination alone: the combo box is disabled while the
  // printer is selected and becomes enabled as soon as the file button is checked.
  EXPECT_FALSE(F.EncodingCombo()->isEnabled());
  F.FileRadio()->setChecked(true);
  EXPECT_TRUE(F.EncodingCombo()->isEnabled());
  EXPECT_EQ(F.FontName(), "Tahoma");
  EXPECT_EQ(F.FontSize(), 10);
  EXPECT_TRUE(F.EditPrintOptions());
}

TEST_F(TextOutputTest, EnablingDestinations) {
  // Checked is selected first, then the set is narrowed to Enabled. A selection that is still
  // enabled stays, as in the last row. Otherwise the last enabled destination in the order
  // printer, file, clipboard, window is taken: with printer and file enabled and window checked,
  // the result is file.
  struct Case {
    TTextDestinations Enabled;
    TTextDestination Checked;
    TTextDestination Expected;
  };
  const Case Cases[] = {
      {{tdPrinter, tdFile}, tdWindow, tdFile},
      {{tdPrinter, tdClipboard}, tdFile, tdClipboard},
      {{tdPrinter}, tdWindow, tdPrinter},
      {{tdFile, tdClipboard, tdWindow}, tdPrinter, tdWindow},
      {{tdPrinter, tdWindow}, tdPrinter, tdPrinter},
  };
  for (const Case& C : Cases) {
    TTextDestinationForm F;
    F.SetDestination(C.Checked);
    // Must come after SetDestination, because the fallback is only exercised when the button
    // already checked gets disabled.
    F.SetEnabledDestinations(C.Enabled);
    EXPECT_EQ(F.Destination(), C.Expected) << int(C.Checked);
    for (int I = 0; I < 4; ++I) {
      // The buttons stand in the order of the TTextDestination values, since the index is cast to
      // that type below. A change in the enum's order needs the same change here.
      QRadioButton* R[] = {F.PrinterRadio(), F.FileRadio(), F.ClipboardRadio(), F.PreviewRadio()};
      EXPECT_EQ(R[I]->isEnabled(), C.Enabled.Contains(TTextDestination(I)));
    }
  }
  TTextDestinationForm F;
  try {
    F.SetEnabledDestinations({});
    // Reached only if the empty set was accepted. A try block is used instead of EXPECT_THROW
    // because the message text is checked as well.
    ADD_FAILURE();
  } catch (const EKyxException& E) {
    EXPECT_EQ(E.Message(), "No destination left to select from");
  }
}

TEST_F(TextOutputTest, DialogStartsOnTheLastEnabledDestination) {
  TTextOutDialog D;
  D.EnabledDestinations = {tdPrinter, tdClipboard};
  D.Destination = tdWindow;
  D.Title = "Save report";
  // These locals start with values other than the expected ones, so the checks after the modal
  // call cannot pass if the handler never ran or gave up early.
  TTextDestination Shown = tdWindow;
  QString Caption;
  bool Ok = true;
  ASSERT_TRUE(RunModal([&] { Ok = D.Execute(); },
                       [&](QWidget* W) {
                         auto* F = qobject_cast<TTextDestinationForm*>(W);
                         // An ASSERT inside a lambda returns from the lambda only, not from the
                         // test. The checks after RunModal still run and then see the starting
                         // values.
                         ASSERT_NE(F, nullptr);
                         Shown = F->Destination();
                         Caption = F->windowTitle();
                         F->CancelBtn()->click();
                       }));
  EXPECT_EQ(Shown, tdClipboard);
  EXPECT_EQ(Caption, "Save report");
  EXPECT_FALSE(Ok);
  D.EnabledDestinations = {};
  EXPECT_THROW(D.Execute(), EKyxException);
}

TEST_F(TextOutputTest, FileInAVanishedFolderAsksForAFileAndClosesOnlyOncePicked) {
  TempDir Tmp;
  TTextOutDialog D;
  D.Destination = tdFile;
  // The folder "gone" is never created, so the preset name cannot be used as it stands.
  D.FileName = Tmp.Path() + "/gone/report.txt";
  bool Ok = false;
  bool StayedOpen = false;
  // A non-empty start value, so that an empty result proves the name was really read from the save
  // dialog.
  QString AskedName = "unset";
  const QString Picked = Tmp.Path() + "/picked.txt";
  ASSERT_TRUE(RunModal([&] { Ok = D.Execute(); }, [&](QWidget* W) {
    auto* F = qobject_cast<TTextDestinationForm*>(W);
    ASSERT_NE(F, nullptr);
    // First the save dialog is cancelled: the destination dialog stays open.
    RunModal([&] { F->OKBtn()->click(); }, [&](QWidget* Save) {
      auto* FD = qobject_cast<QFileDialog*>(Save);
      ASSERT_NE(FD, nullptr);
      EXPECT_EQ(FD->windowTitle(), "Select output file");
      // This is the object name Qt gives the name field in its own file dialog. A native system
      // dialog has no such child widget, so the test depends on Qt's dialog being used.
      auto* Name = FD->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(Name, nullptr);
      AskedName = Name->text();
      FD->reject();
    });
    // Read between the two clicks: cancelling the save dialog must have left the destination
    // dialog on the screen.
    StayedOpen = F->isVisible();
    // Then a file is picked: the dialog closes with it.
    RunModal([&] { F->OKBtn()->click(); }, [&](QWidget* Save) {
      auto* FD = qobject_cast<QFileDialog*>(Save);
      ASSERT_NE(FD, nullptr);
      FD->setDirectory(Tmp.Path());
      auto* Name = FD->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(Name, nullptr);
      Name->setText(QFileInfo(Picked).fileName());
      // QFileDialog makes accept() protected, while it is public in QDialog, hence the cast. The
      // call is virtual and still runs the file dialog's own handling of the typed name.
      static_cast<QDialog*>(FD)->accept();
    });
  }));
  // The save dialog starts with an empty name rather than offering the one in the missing folder.
  EXPECT_TRUE(AskedName.isEmpty()) << AskedName.toStdString();
  EXPECT_TRUE(StayedOpen);
  EXPECT_TRUE(Ok);
  EXPECT_EQ(D.Destination, tdFile);
  EXPECT_EQ(D.FileName, Picked);
}

TEST_F(TextOutputTest, PrinterOpensPrintOptionsAndCancelKeepsTheDialogOpen) {
  TTextOutDialog D;
  D.Destination = tdPrinter;
  D.Header = "Old header";
  bool Ok = false;
  bool StayedOpen = false;
  QString SeenHeader;
  ASSERT_TRUE(RunModal([&] { Ok = D.Execute(); }, [&](QWidget* W) {
    auto* F = qobject_cast<TTextDestinationForm*>(W);
    ASSERT_NE(F, nullptr);
    SaveScreenshot(F, "TTextDestinationForm-printer");
    RunModal([&] { F->OKBtn()->click(); }, [&](QWidget* P) {
      auto* S = dynamic_cast<TPrintSettingsForm*>(P);
      ASSERT_NE(S, nullptr);
      SeenHeader = S->Header();
      S->CancelBtn()->click();
    });
    // Cancelling the print options only returns to the destination dialog. The second OK click
    // below therefore works on the same form.
    StayedOpen = F->isVisible();
    RunModal([&] { F->OKBtn()->click(); }, [&](QWidget* P) {
      auto* S = dynamic_cast<TPrintSettingsForm*>(P);
      ASSERT_NE(S, nullptr);
      S->SetHeader("New header");
      S->SetMargin(5);
      S->SetPageNumbers(false);
      S->OKBtn()->click();
    });
  }));
  // The header travels both ways: from the dialog object into the print options form, and after OK
  // from there back into the object, together with the margin and the page number switch.
  EXPECT_EQ(SeenHeader, "Old header");
  EXPECT_TRUE(StayedOpen);
  EXPECT_TRUE(Ok);
  EXPECT_EQ(D.Header, "New header");
  EXPECT_EQ(D.Margin, 5);
  EXPECT_FALSE(D.PageNumbers);
}

TEST_F(TextOutputTest, PrinterWithoutPrintOptionsClosesAtOnce) {
  TTextOutDialog D;
  D.Destination = tdPrinter;
  // With print options switched off, a single OK click has to finish the dialog. No handler for a
  // second window is supplied.
  D.EditPrintOptions = false;
  bool Ok = false;
  ASSERT_TRUE(RunModal([&] { Ok = D.Execute(); },
                       [&](QWidget* W) { qobject_cast<TTextDestinationForm*>(W)->OKBtn()->click(); }));
  EXPECT_TRUE(Ok);
}

TEST_F(TextOutputTest, EncodingSurvivesBetweenRuns) {
  {
    TTextDestinationForm F;
    F.SetUtf8Encoding(false);
    EXPECT_EQ(F.CustomFormState(), "Utf8Encoding=False");
    // The clipboard needs neither print options nor a file name, so accepting the form does not
    // depend on a further dialog.
    F.SetDestination(tdClipboard);
    F.show();
    F.accept();
  }
  {
    TTextDestinationForm F;
    // A newly built form starts with UTF-8 on, as DestinationFormDefaults checks, so False can
    // only have come from the first form's stored state.
    EXPECT_FALSE(F.Utf8Encoding());
    // A bad value, a foreign key and an empty text must leave the setting as it is. It is False at
    // this point, so falling back to the default True would be noticed.
    for (const char* Stored : {"Utf8Encoding=maybe", "Other=1", ""}) {
      F.SetCustomFormState(Stored);
      EXPECT_FALSE(F.Utf8Encoding()) << Stored;
    }
    F.SetCustomFormState("Utf8Encoding=True");
    EXPECT_TRUE(F.Utf8Encoding());
  }
}

TEST_F(TextOutputTest, CancelledDialogGivesNoStream) {
  // Starts with a real stream, so that the null pointer at the end must come from the cancelled
  // call.
  std::unique_ptr<TTextStream> S = std::make_unique<TTextString>();
  ASSERT_TRUE(RunModal([&] { S = CreateUnivTextOutStrm("H", "T"); },
                       [](QWidget* W) { qobject_cast<TTextDestinationForm*>(W)->CancelBtn()->click(); }));
  EXPECT_EQ(S, nullptr);
}

// --- the streams of the destinations -----------------------------------------------------------

TEST_F(TextOutputTest, StreamForEachDestination) {
  TempDir Tmp;
  TTextOutDialog D;
  D.Header = "Head";
  D.PrinterTitle = "Job";
  D.FontName = "Courier New";
  D.FontSize = 9;
  D.Margin = 3;
  D.PageNumbers = false;
  D.PrintHeaders = false;

  D.Destination = tdPrinter;
  {
    auto S = D.CreateTextStream();
    auto* P = dynamic_cast<TLinePrinter*>(S.get());
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Title(), "Job");
    EXPECT_EQ(P->FontName(), "Courier New");
    EXPECT_EQ(P->FontSize(), 9);
    // The stream gets an empty header although the dialog has "Head", because PrintHeaders is off.
    // Switching it on below passes the text through.
    EXPECT_EQ(P->Header(), "");
    EXPECT_FALSE(P->WritePage());
    EXPECT_EQ(P->Margin(), 3);
  }
  D.PrintHeaders = true;
  // The cast to a reference throws std::bad_cast for any other stream type, so no null check is
  // needed.
  EXPECT_EQ(dynamic_cast<TLinePrinter&>(*D.CreateTextStream()).Header(), "Head");

  D.Destination = tdFile;
  D.FileName = Tmp.Path() + "/out.txt";
  for (bool Utf8 : {true, false}) {
    D.Utf8Encoding = Utf8;
    {
      auto S = D.CreateTextStream();
      auto* F = dynamic_cast<TBufTextFile*>(S.get());
      ASSERT_NE(F, nullptr);
      EXPECT_EQ(F->OpenMode(), tmCreate);
      S->WriteLine(QString::fromUtf8("Größe ✓"));
      // Closed before the file is read back, since the report takes its place under that name only
      // when it is finished.
      S->Close();
    }
    QFile File(D.FileName);
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    // EF BB BF is the UTF-8 byte order mark. For this text the option decides only whether the
    // mark is written: the line itself is expected as UTF-8 bytes in both runs.
    EXPECT_EQ(Bytes.startsWith("\xEF\xBB\xBF"), Utf8);
    EXPECT_TRUE(Bytes.contains(QString::fromUtf8("Größe ✓").toUtf8()));
  }

  D.Destination = tdClipboard;
  {
    auto S = D.CreateTextStream();
    auto* C = dynamic_cast<TClipbrdTextStream*>(S.get());
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->Mode(), tmCreate);
  }

  D.Destination = tdWindow;
  {
    auto S = D.CreateTextStream();
    auto* P = dynamic_cast<TPreviewStream*>(S.get());
    ASSERT_NE(P, nullptr);
    // The form is not owned by the stream. It is still read after S.reset() and has to be deleted
    // by the test.
    TTextPreviewForm* Form = P->Form();
    ASSERT_NE(Form, nullptr);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->PrnHeader(), "Head");
    EXPECT_EQ(Form->PrnTitle(), "Job");
    S->WriteLine("line");
    S.reset();
    // The text is complete only once the stream is gone, and the last line carries no trailing
    // line break.
    EXPECT_EQ(Form->Memo()->toPlainText(), "line");
    delete Form;
  }
}

TEST_F(TextOutputTest, ClipboardDestinationKeepsNonAsciiLines) {
  InstallQtClipboard();
  TTextOutDialog D;
  D.Destination = tdClipboard;
  {
    auto S = D.CreateTextStream();
    S->WriteLine(QString::fromUtf8("Ünïcödé ✓ 日本"));
    S->WriteLine("second");
  }
  // Checked after the inner block because the stream hands over its text when it is destroyed.
  // Here each line ends with CR LF, the last one included.
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Ünïcödé ✓ 日本\r\nsecond\r\n"));
  // The fixture's TearDown does not reset the clipboard service, so the test that installed it
  // removes it.
  SetClipboardService(nullptr);
}

TEST_F(TextOutputTest, PreviewPrintsThroughTheInstalledFactory) {
  InitTextOutput();
  ASSERT_TRUE(TTextStream::CreateStreamFunc());
  TTextPreviewForm Form;
  Form.SetPrnHeader("Preview head");
  Form.SetPrnTitle("Preview job");
  TPreviewStream* S = Form.PreviewStream();
  S->WriteLine("a");
  S->WriteLine(QString::fromUtf8("ö"));
  // Ending the stream completes the text of Form, which the print button then sends on.
  delete S;
  // Printing opens the destination dialog again; Preview there makes a second preview.
  ASSERT_TRUE(RunModal([&] { Form.PrintBtn()->click(); }, [&](QWidget* W) {
    auto* F = qobject_cast<TTextDestinationForm*>(W);
    ASSERT_NE(F, nullptr);
    F->PreviewRadio()->setChecked(true);
    F->OKBtn()->click();
  }));
  ASSERT_FALSE(PreviewForms().empty());
  TTextPreviewForm* Second = PreviewForms().back();
  // Guards the delete below: Form lives on the stack and must not be the one that is deleted.
  ASSERT_NE(Second, &Form);
  EXPECT_EQ(Second->PrnHeader(), "Preview head");
  EXPECT_EQ(Second->PrnTitle(), "Preview job");
  EXPECT_EQ(Second->Memo()->toPlainText(), QString::fromUtf8("a\nö"));
  delete Second;
  // Cancelled: no stream, nothing more.
  const size_t Count = PreviewForms().size();
  ASSERT_TRUE(RunModal([&] { Form.PrintBtn()->click(); },
                       [&](QWidget* W) { qobject_cast<TTextDestinationForm*>(W)->CancelBtn()->click(); }));
  EXPECT_EQ(PreviewForms().size(), Count);
}

}  // namespace
