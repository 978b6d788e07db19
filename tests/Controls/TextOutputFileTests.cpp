// The text output dialog's file target: a report takes the file only when it is finished.
// A report writer that stops half-way with an exception leaves the user's old file byte for
// byte, and the user is told which file was not saved.
#include "Controls/Txtdsfrm.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include "World/MessageRecorder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>

#include <stdexcept>

using namespace kyx;
using namespace kyx::test;

namespace {

TEST(TextOutputFileTest, AReportCutShortByAnExceptionLeavesTheOldFileAndTellsItsName) {
  TempDir Tmp;
  const QByteArray Old("old report\r\n");
  const QString Name = Tmp.Write(QStringLiteral("report.txt"), Old);
  TTextOutDialog D;
  D.Destination = tdFile;
  D.FileName = Name;
  D.Utf8Encoding = false;
  // A few lines stay in the stream's buffer; many more reach the file system before the throw.
  for (const int Lines : {3, 5000}) {
    SCOPED_TRACE(Lines);
    TMessageRecorder<TErrorDialogMessage> Errors;
    try {
      const std::unique_ptr<TTextStream> S = D.CreateTextStream();
      ASSERT_NE(S, nullptr);
      for (int I = 0; I < Lines; ++I) S->WriteLine(QStringLiteral("line %1 of the new report").arg(I));
      throw std::runtime_error("the report failed half-way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Tmp.Read(QStringLiteral("report.txt")), Old);
    EXPECT_EQ(QDir(Tmp.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.txt")});
    ASSERT_EQ(Errors.Texts().size(), 1);
    EXPECT_TRUE(Errors.Texts()[0].startsWith(QStringLiteral("Cannot save %1: ").arg(Name))) << Errors.Texts()[0].toStdString();
  }
  // Finished and closed, the report replaces the file, and nobody is told anything.
  TMessageRecorder<TErrorDialogMessage> Errors;
  const std::unique_ptr<TTextStream> S = D.CreateTextStream();
  S->WriteLine(QStringLiteral("new report"));
  S->Close();
  EXPECT_EQ(Tmp.Read(QStringLiteral("report.txt")), QByteArray("new report\r\n"));
  EXPECT_TRUE(Errors.Texts().isEmpty());
}

}  // namespace
