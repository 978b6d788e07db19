// A stand-in IDE with the add-in's module cache registered: the parser, timers, known modules
// and type presets started; the cache made on demand and freed before the IDE goes.
#pragma once

#include "IDEExplorer/DelphiIDE/KyxModuleCaches.h"

#include "Caches/KnownModules.h"
#include "Common/JarnexLog.h"
#include "Engine/CodeItems.h"
#include "Engine/TypePresets.h"
#include "Parser/ParserStartup.h"
#include "Platform/ToolsAPI/Host/HostIDEServices.h"
#include "Platform/ToolsAPI/Host/HostKeyboard.h"
#include "Platform/ToolsAPI/Host/HostUi.h"
#include "ToolsApi/OTANotifiers.h"
#include "ToolsApi/OTAUtilsTestSupport.h"
#include "World/Timers.h"
#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace kyx::test {

class KyxModuleCacheTest : public OTAUtilsTest {
 protected:
  void SetUp() override {
    OTAUtilsTest::SetUp();
    InitializeParser();
    InitializeTimers();
    InitializeKnownModules();
    InitializeTypePresets();
    OTANotifiersStartUp();
    FSavedDelay = ModCacheReparseDelay.load();
    ModCacheReparseDelay = 60000;  // typed changes wait; the tests fetch at once
    DebugOptions().SetCreateThread(false);
    DebugOptions().SetAppEvents(false);
    DebugOptions().SetCheckTimeStamps(true);
    Host.Ui().Keyboard().SetExecutableFolder(IDEFolder());
    InitializeKyxModuleCaches();
  }
  void TearDown() override {
    FinalizeModuleCaches();
    DebugOptions().SetCreateThread(true);
    DebugOptions().SetAppEvents(true);
    ModCacheReparseDelay = FSavedDelay;
    FinalizeTypePresets();
    FinalizeKnownModules();
    FinalizeTimers();
    FinalizeParser();
    OTAUtilsTest::TearDown();
  }

  // The cache, made through ModuleCache() as the add-in does.
  TKyxModuleCache* Cache() {
    TKyxModuleCache* Result = KyxModuleCache();
    if (!Result) {
      ModuleCache();
      Result = KyxModuleCache();
    }
    return Result;
  }

  static QString IDEFolder() { return QStringLiteral("/ide/bin"); }

  // A unit declaring the classes named.
  static QByteArray UnitText(const QString& Name, const QStringList& Classes) {
    QString Text = QStringLiteral("unit %1;\r\n\r\ninterface\r\n\r\ntype\r\n").arg(Name);
    for (const QString& C : Classes) Text += QStringLiteral("  %1 = class\r\n  end;\r\n\r\n").arg(C);
    Text += QStringLiteral("implementation\r\n\r\nend.\r\n");
    return Text.toUtf8();
  }
  // Opens a buffer on the unit's text (no file behind it unless one was written).
  std::shared_ptr<ota::IOTAEditBuffer> OpenUnit(const QString& Name, const QStringList& Classes) {
    return Host.OpenBuffer(Dir.File(Name + QStringLiteral(".pas")), UnitText(Name, Classes).toStdString());
  }
  QString WriteUnit(const QString& Name, const QStringList& Classes) {
    return Dir.Write(Name + QStringLiteral(".pas"), UnitText(Name, Classes));
  }

  // The names of the classes in the tree, in order.
  static QStringList ClassNames(TModuleItem* Module) {
    QStringList Result;
    if (!Module) return Result;
    TCodeItemList List;
    Module->GetItemsOnKind(List, TCodeItems{ckClass}, true);
    for (TCodeItem* Item : List) Result << Item->Name();
    return Result;
  }
  // The bare file names of the entries, front first.
  QStringList EntryNames() {
    QStringList Result;
    TKyxModuleCache* C = Cache();
    TModuleCacheLock Lock(C);
    for (int i = 0; i < C->Count(); ++i) Result << QFileInfo(C->Modules(i)->ModuleName()).fileName();
    return Result;
  }

  static ota::host::THostPackage Package(const QString& FileName, const QString& Symbol, int Components,
                                         QList<ota::TOTAPackageType> Types, bool IDEPackage = false) {
    ota::host::THostPackage P;
    P.FileName = FileName;
    P.SymbolFileName = Symbol;
    P.ComponentCount = Components;
    P.Types = std::move(Types);
    P.IDEPackage = IDEPackage;
    return P;
  }

  TempDir Dir;

 private:
  int32_t FSavedDelay = 5000;
};

}  // namespace kyx::test
