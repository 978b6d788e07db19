// Support of the spell checker's tests: the main dictionary is the fixture of
// tests/data/wizards/spelling (never the machine's), the custom dictionary, the learned
// suggestions and the stored configuration start empty, and a check that waits in its dialog is
// driven step by step.
#pragma once

#include "Platform/Windows/Registry.h"
#include "WizardForms/KvSpellCheckers.h"
#include "WizardForms/KvSpellDialogs.h"
#include "WizardForms/KvSpellEngines.h"
#include "WizardForms/SpellCheckDM.h"
#include "World/KvPaths.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace kyx::test {

inline QString SpellingData(const QString& Name = {}) {
  return QDir(TestDataDir() + QStringLiteral("/wizards/spelling")).filePath(Name);
}

// The words of a Hunspell ".dic" file (its first line is the count; flags after "/" dropped).
inline QStringList DicWords(const QString& DicFile) {
  QFile file(DicFile);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  if (!lines.isEmpty()) lines.removeFirst();
  for (QString& line : lines) line = line.section(u'/', 0, 0).trimmed();
  return lines;
}

enum TSpellEngineKind { ekHunspell, ekWordList };

inline const char* SpellEngineKindName(TSpellEngineKind Kind) { return Kind == ekHunspell ? "Hunspell" : "WordList"; }

class SpellCheckerTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetSpellDictionaryFolders(QStringList{SpellingData()});
    ClearUserFiles();
  }
  void TearDown() override {
    Checker.reset();
    ClearUserFiles();
    SetSpellDictionaryFolders(std::nullopt);
    SetSpellEngineFactory({});
  }
  // The word-list engine over the fixture's words in place of Hunspell.
  static void UseWordListEngine() {
    SetSpellEngineFactory([](const QString&, const QString& DicFile) -> TKvSpellEnginePtr {
      return std::make_shared<TWordListSpellEngine>(DicWords(DicFile));
    });
  }
  static void UseEngine(TSpellEngineKind Kind) {
    if (Kind == ekWordList) UseWordListEngine();
  }
  static QString CustomFile() { return QDir(KvProductAppDataPath()).filePath(QStringLiteral("custom_sp.adu")); }
  static QString LearnedFile() { return QDir(KvProductAppDataPath()).filePath(QStringLiteral("learning_sp.adl")); }
  static QByteArray ReadAll(const QString& FileName) {
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static void ClearUserFiles() {
    QFile::remove(CustomFile());
    QFile::remove(LearnedFile());
    TRegistry reg;
    reg.DeleteKey(QStringLiteral("\\") + TKyxSpellChecker::ConfigurationKey());
  }
  TKvLiveSpell& Spell() { return *Checker->SpellChecker(); }

  // Runs Check, which checks and returns when the check is over; each time the check waits for
  // the user, the next step drives the dialog. A check that waits once more than there are
  // steps, or not at all within 5 s, is cancelled and fails the test.
  using TDialogStep = std::function<void(TKvSpellCheckDialog* Dialog)>;
  void DriveCheck(const std::function<void()>& Check, const std::vector<TDialogStep>& Steps) {
    size_t step = 0;
    bool extra = false;
    QString extraWord;
    bool hung = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TKvLiveSpell& spell = Spell();
      if (!spell.IsWaitingForUser() || !spell.CheckDialog() || !spell.CheckDialog()->isVisible()) return;
      if (step >= Steps.size()) {
        extra = true;
        extraWord = spell.CheckDialog()->Word();
        spell.Cancel();
        return;
      }
      Steps[step++](spell.CheckDialog());
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      hung = true;
      Spell().Cancel();
    });
    poll.start();
    guard.start(5000);
    Check();
    poll.stop();
    guard.stop();
    EXPECT_FALSE(extra) << "the check stopped more often than expected, at " << extraWord.toStdString();
    EXPECT_FALSE(hung) << "the check did not end";
    EXPECT_EQ(step, Steps.size()) << "the check stopped less often than expected";
  }

  std::unique_ptr<TKvCustomSpellChecker> Checker;
};

}  // namespace kyx::test
