// A stand-in IDE with the command action list published, the keymap unit started and the
// keymap's registry keys empty.
#pragma once

#include "KyxCommandNames.h"
#include "PlatformToolsAPI/HostIdeSupport.h"
#include "PlatformToolsAPI/HostTestSupport.h"

#include "Common/KvEngineDefs.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/Registry.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"

#include <QObject>
#include <memory>

namespace kyx::test {

// The product key of the settings ("\Software\...\15.0").
inline QString ProductKey(const QString& Sub = {}) {
  // The separator goes in only when Sub is not empty, so ProductKey() yields the bare key with no
  // trailing backslash, while ProductKey("KeyBindings") ends in "\KeyBindings".
  return QStringLiteral("\\") + JarnexBaseRegistryKey(JarnexVersion) + (Sub.isEmpty() ? QString() : QStringLiteral("\\") + Sub);
}

// The IDE's "Known Editor Enhancements" key.
inline QString EnhancementsKey(const QString& Sub = {}) {
  return TKeyBindingsRegistry::BaseKey() + (Sub.isEmpty() ? QString() : QStringLiteral("\\") + Sub);
}

// SetUp deletes the registry keys before KeyBindingsStartUp runs, so settings left by an earlier
// test cannot reach the keymap unit. TearDown undoes the steps in the opposite order.
class KeymapTest : public THostTest {
 protected:
  void SetUp() override {
    THostTest::SetUp();
    BorlandIDEServices = Host.Services();
    TRegistry Registry;
    Registry.DeleteKey(ProductKey(QStringLiteral("KeyBindingsEx")));
    Registry.DeleteKey(ProductKey(QStringLiteral("KeyBindings")));
    Registry.DeleteKey(EnhancementsKey());
    KeyBindingsStartUp();
    FOwner = std::make_unique<QObject>();
    // FOwner owns the list and the list is passed as owner to its actions, so resetting FOwner
    // frees them together.
    List = new TActionList(FOwner.get());
    for (const auto& [Name, Caption] : KyxCommandNames()) {
      auto* Action = new TAction(List);
      Action->setObjectName(QString::fromLatin1(Name));
      Action->SetCaption(QString::fromUtf8(Caption));
      Action->SetCategory(QStringLiteral("Kyx"));
    }
    SetKyxActionList(List);
  }
  void TearDown() override {
    KeyBindingsShutDown();
    // The published pointer is cleared before FOwner deletes the list, otherwise the keymap code
    // would keep a dangling list.
    SetKyxActionList(nullptr);
    FOwner.reset();
    BorlandIDEServices.reset();
    THostTest::TearDown();
  }

  TCustomAction* ActionNamed(const QString& Name) const { return GetActionByName(List, Name); }
  static int IndexOf(const QString& Name) { return KyxKeyBindings()->FindAction(Name); }

  // Borrowed from FOwner and valid only between SetUp and TearDown.
  TActionList* List = nullptr;

 private:
  std::unique_ptr<QObject> FOwner;
};

}  // namespace kyx::test
