// The add-in's own services that the library's start-up brings up before the command data
// module starts (and takes down after it): the menu captions, the tool services, the keymap's
// multicaster, the editor hook manager and the IDE's message server. A test that creates the
// data module (directly or through the wizard) holds one of these while the module lives.
#pragma once

#include "IDEExplorer/DelphiIDE/KyxEditorHooks.h"
#include "IDEExplorer/DelphiIDE/KyxKeyBindings.h"
#include "ToolsApi/KyxD7MsgSrv.h"
#include "ToolsApi/KyxMenuServices.h"
#include "ToolsApi/KyxMsgSrv.h"
#include "ToolsApi/KyxServices.h"
#include "ToolsApi/KyxToolsAPI.h"

#include <memory>

namespace kyx::test {

class TAddinServicesScope {
public:
  TAddinServicesScope() {
    KyxMenuServicesStartUp();
    KyxServicesStartUp();
    KeyBindingsStartUp();
    EditorHooksStartUp();
    SetKyxMessageServer(std::make_unique<TKyxD7MessageServer>());
  }
  ~TAddinServicesScope() {
    SetKyxMessageServer(nullptr);
    EditorHooksShutDown();
    KeyBindingsShutDown();
    KyxServicesShutDown();
    KyxToolsAPIShutDown();
    KyxMenuServicesShutDown();
  }
  TAddinServicesScope(const TAddinServicesScope&) = delete;
  TAddinServicesScope& operator=(const TAddinServicesScope&) = delete;
};

}  // namespace kyx::test
