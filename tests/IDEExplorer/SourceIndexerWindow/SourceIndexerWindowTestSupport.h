// What the source indexer window tests share: a host that records what the window asks
// of it, and a frame over an index of a fixture folder.
#pragma once

#include "../SourceIndexer/IndexerTestSupport.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerDM.h"
#include "IDEExplorer/SourceIndexer/Window/SourceIndexerFrm.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QStringList>
#include <memory>

namespace kyx::test {

// Records the calls that show files, focus the editor and keep the window visible.
class TRecordingIndexerServices : public TScriptedIndexerServices {
public:
  QStringList Calls;
  bool EditorTakesFocus = true;
  QString Word;
  bool IsAvailable = true;

  bool Available() override { return IsAvailable; }
  bool FocusEditor() override {
    Calls << QStringLiteral("FocusEditor");
    return EditorTakesFocus;
  }
  void ForceVisible() override { Calls << QStringLiteral("ForceVisible"); }
  void ShowFile(const QString& FileName) override { Calls << QStringLiteral("ShowFile ") + Name(FileName); }
  void ShowFilePos(const QString& FileName, int Line, int Column) override {
    Calls << QStringLiteral("ShowFilePos %1 %2 %3").arg(Name(FileName)).arg(Line).arg(Column);
  }
  QString WordAtCursor() override { return Word; }
  static QString Name(const QString& FileName) { return FileName.section(u'/', -1); }
};

class IndexerWindowFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Host = std::make_shared<TRecordingIndexerServices>();
    Install = std::make_unique<TInstalledServices>(Host);
    DataModule = std::make_unique<TdmSourceIndexer>();
  }
  void TearDown() override {
    Frame.reset();
    Window.reset();
    DataModule.reset();
    Install.reset();
  }
  // The frame in a host window, over the fixture folder (not scanned yet).
  void MakeFrame() {
    Window = std::make_unique<QMainWindow>();
    Frame.reset(TBaseFrame::Create<TSourceIndexerFrame>(Window.get(), DataModule.get()));
    Window->setCentralWidget(Frame.get());
    Window->resize(640, 360);
    Frame->Engine().ScanOptions().SetSearchPath(Dir.Path());
    Frame->Engine().ScanOptions().SetFileType(QStringLiteral("*.pas"));
    Frame->AskReportDestination = false;
  }
  // The window shown and active, so that the focus moves as the user sees it.
  void Show() {
    Window->show();
    QApplication::setActiveWindow(Window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
  }
  // The frame with its index built.
  void MakeScanned() {
    MakeFrame();
    Frame->RefreshIndex();
    ASSERT_TRUE(WaitForScanEnd(Frame->Engine()));
    ASSERT_EQ(Frame->ScanStatus(), ssReady);
  }

  TempDir Dir;
  std::shared_ptr<TRecordingIndexerServices> Host;
  std::unique_ptr<TInstalledServices> Install;
  std::unique_ptr<TdmSourceIndexer> DataModule;
  std::unique_ptr<QMainWindow> Window;
  std::unique_ptr<TSourceIndexerFrame> Frame;
};

}  // namespace kyx::test
