// Test support of the settings store and the settings copier: a clean product registry (both
// roots) and clean product data folders for each test, and a recorder of what reaches the
// application's exception handler.
#pragma once

#include "IDEExplorer/DelphiIDE/KyxSettingsCopiers.h"
#include "Platform/Windows/Registry.h"
#include "World/AppExceptions.h"
#include "World/KvPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace kyx::test {

// The folders of version 15 and the registry of the run start empty; what reaches the
// application's exception handler is kept in HandledErrors.
class TSettingsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    for (const TRegRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      TRegistry reg;
      reg.SetRootKey(root);
      reg.DeleteKey(QStringLiteral("\\Software"));
    }
    for (const QString& folder : {KyxAppDataFolderName(15), KyxCommonAppDataFolderName(15),
                                  KyxLocalAppDataFolderName(15)})
      QDir(folder).removeRecursively();
    InitializeKvPaths();
    FPreviousHandler = SetApplicationExceptionHandler(
        [this](const std::exception& E) { HandledErrors.append(QString::fromUtf8(E.what())); });
  }

  void TearDown() override {
    SetApplicationExceptionHandler(FPreviousHandler);
    FinalizeKvPaths();
  }

  static void WriteFile(const QString& FileName, const QByteArray& Bytes) {
    QDir().mkpath(QFileInfo(FileName).path());
    QFile f(FileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << FileName.toStdString();
    f.write(Bytes);
  }

  static QByteArray ReadFile(const QString& FileName) {
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
  }

  // "name=data" of every string value of Key, in the store's order; empty when the key is
  // missing.
  static QStringList KeyValues(TRegRootKey Root, const QString& Key) {
    TRegistry reg;
    reg.SetRootKey(Root);
    QStringList result;
    if (!reg.OpenKeyReadOnly(Key)) return result;
    TStringList names;
    reg.GetValueNames(&names);
    for (int i = 0; i < names.Count(); ++i) result.append(names[i] + u'=' + reg.ReadString(names[i]));
    return result;
  }

  static bool KeyExists(TRegRootKey Root, const QString& Key) {
    TRegistry reg;
    reg.SetRootKey(Root);
    return reg.KeyExists(Key);
  }

  QStringList HandledErrors;

private:
  TExceptionEvent FPreviousHandler;
};

}  // namespace kyx::test
