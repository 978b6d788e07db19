// A command data module over the stand-in IDE: the top-module tracker, the usage log and the
// current-entity tracker started, the later subsystems and the source indexer null, and a
// module of the test's class made and initialised; the fixture unit opened, parsed and linked.
#pragma once

#include "TopModuleTrackerTestSupport.h"

#include "IDEExplorer/DelphiIDE/AddinSubsystems.h"
#include "IDEExplorer/DelphiIDE/CurrentEntityTrackers.h"
#include "IDEExplorer/DelphiIDE/KyxModLinks.h"
#include "IDEExplorer/DelphiIDE/TopModuleTrackers.h"
#include "ToolsApi/SourceIndexerServices.h"
#include "ToolsApi/UsageLogger.h"
#include "support/TempDir.h"

#include <QFile>

#include <memory>

namespace kyx::test {

// A module of class TBase whose frame answer the test sets.
template <class TBase>
class TFramedCommandModule : public TBase {
public:
  bool Executable = true;

protected:
  bool IsCommandExecutable(TObject*) override { return Executable; }
};

template <class TModule>
class CommandModuleTestBase : public TopModuleTrackerTestBase {
 protected:
  void SetUp() override {
    TopModuleTrackerTestBase::SetUp();
    ResetAddinSubsystems();
    SetSourceIndexerInterface(nullptr);
    UsageLoggerStartUp();
    CurrentEntityTrackerStartUp();
    BeforeModule();
    Module = std::make_unique<TModule>();
    Module->Init();
    Link = TopModuleTracker()->ModuleLink();
  }
  void TearDown() override {
    Module.reset();
    AfterModule();
    CurrentEntityTrackerShutDown();
    UsageLoggerShutDown();
    SetSourceIndexerInterface(nullptr);
    ResetAddinSubsystems();
    TopModuleTrackerTestBase::TearDown();
  }
  // What a fixture sets up before the module is made / undoes after it is freed.
  virtual void BeforeModule() {}
  virtual void AfterModule() {}

  // tests/data/delphiide/EntitySignatures.pas in a buffer, parsed, linked and the top one.
  std::shared_ptr<ota::IOTAEditBuffer> OpenSettled() {
    QFile File(TestDataDir() + QStringLiteral("/delphiide/EntitySignatures.pas"));
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    const auto Buffer =
        Host.OpenBuffer(Dir.File(QStringLiteral("EntitySignatures.pas")), File.readAll().toStdString());
    TModuleInfo* Info = Cache()->ReferToModuleInfo(Buffer->FileName());
    EXPECT_TRUE(Info && Info->ForceSynchronization());
    Host.SwitchTo(Buffer);
    Advance(1000);
    EXPECT_TRUE(Link->IsSynchronized());
    return Buffer;
  }
  // Puts the cursor on a line and lets the current-entity tracker see it.
  static void MoveCursor(const std::shared_ptr<ota::IOTAEditBuffer>& Buffer, int Line, int Col = 5) {
    ota::TOTAEditPos Pos;
    Pos.Line = Line;
    Pos.Col = Col;
    Buffer->TopView()->SetCursorPos(Pos);
    CurrentEntityTracker()->UpdateCurrentEntity();
  }
  // The uses counted for the command Name; -1 when the usage log has no such operation.
  int UsesOf(const QString& Name) const {
    const int Index = UsageLogger()->FindOperation(Name);
    if (Index < 0) return -1;
    const TUsageLogEntry* Entry = UsageLogger()->Entries(Index);
    return int(Entry->Total());
  }

  std::unique_ptr<TModule> Module;
  TKyxModuleLink* Link = nullptr;
};

}  // namespace kyx::test
