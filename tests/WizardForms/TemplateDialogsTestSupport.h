// Support of the template and snippet dialog tests: waiting for queued calls, user folders of
// a test's own, and a recorder of the questions and notes sent on the message bus.
#pragma once

#include "Engine/Surrounds.h"
#include "World/Kyx.HistoryManager.h"
#include "World/Kyx.Messaging.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QtTest/QTest>

#include <deque>
#include <functional>
#include <optional>

namespace kyx::test {

// Processes events until Condition holds or TimeoutMs pass; whether it holds.
inline bool WaitFor(const std::function<bool()>& Condition, int TimeoutMs = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!Condition()) {
    if (clock.elapsed() > TimeoutMs) return false;
    QTest::qWait(5);
  }
  return true;
}

// The per-user data folder of one test: the template and snippet files start missing; the
// histories start empty.
class TemplateFoldersTest : public ::testing::Test {
protected:
  TemplateFoldersTest()
      : FHome("HOME", FDir.Path().toUtf8()), FData("XDG_DATA_HOME", FDir.File(QStringLiteral("data")).toUtf8()) {}
  void SetUp() override {
    ResetEmbraceSnippetsFolder();
    FinalizeHistoryManager();
  }
  void TearDown() override {
    FinalizeHistoryManager();
    ResetEmbraceSnippetsFolder();
  }
  static QString TemplateFile(TSurroundStoreKind Kind) {
    return EmbraceSnippetsFolder() + SurroundStoreFileNames[Kind].toString();
  }
  // Replaces the store's file by Body (the elements inside "snippets").
  static void WriteTemplates(TSurroundStoreKind Kind, const QString& Body) {
    QDir().mkpath(EmbraceSnippetsFolder());
    QFile file(TemplateFile(Kind));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(("<?xml version=\"1.0\"?>\n<!DOCTYPE embrace_snippets>\n<snippets>\n" + Body + "\n</snippets>\n").toUtf8());
  }
  static QByteArray ReadBytes(const QString& File) {
    QFile file(File);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  TempDir FDir;
  ScopedEnv FHome;
  ScopedEnv FData;
};

// While it lives, records the questions and information notes of the message bus; each
// question takes the next of Answers (OK when none is left).
class TBusRecorder {
public:
  TBusRecorder() {
    FQuestionId = TQuestionDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
      auto& question = static_cast<TQuestionDialogMessage&>(M);
      Questions << question.MessageText();
      TModalResult answer = mrOk;
      if (!Answers.empty()) {
        answer = Answers.front();
        Answers.pop_front();
      }
      question.SetAnswer(TQuestionAnswer{answer, false});
    });
    FInfoId = TInfoDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
      Notes << static_cast<TInfoDialogMessage&>(M).MessageText();
    });
  }
  ~TBusRecorder() {
    TInfoDialogMessage::Unsubscribe(FInfoId, true);
    TQuestionDialogMessage::Unsubscribe(FQuestionId, true);
  }
  TBusRecorder(const TBusRecorder&) = delete;
  TBusRecorder& operator=(const TBusRecorder&) = delete;

  QStringList Questions;
  QStringList Notes;
  std::deque<TModalResult> Answers;

private:
  int FQuestionId = 0;
  int FInfoId = 0;
};

}  // namespace kyx::test
