// The message server: the one object through which engine and command code reports notes for
// the user as lines of the IDE's message view. This base does nothing, so that code outside
// the IDE can report through it; the IDE's server (KyxD7MsgSrv.h) writes into the message view.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace kyx {

class TKyxMessageServer : public TObject {
public:
  TKyxMessageServer() = default;
  ~TKyxMessageServer() override = default;

  // Adds the lines of Text as messages of FileName at LineNumber and Column.
  virtual void AddMessage(const QString& FileName, const QString& Text, std::int32_t LineNumber, std::int32_t Column);
  // Shows the message view on the add-in's messages.
  virtual void ShowMessages();
  // Adds two sample messages and shows them.
  virtual void EmitTestMessages();

  // AddMessage with no file name, line 0 and column 0.
  void AddMessage(const QString& Text);
  // AddMessage(Text) with Format filled with Args (one pass: text in Args is never read as
  // directives).
  void AddMessageFmt(QStringView Format, std::initializer_list<TVarRec> Args);
  // The virtual AddMessage with the filled format.
  void AddMessageFmt(QStringView Format, std::initializer_list<TVarRec> Args, std::int32_t LineNumber,
                     std::int32_t Column, const QString& FileName);
};

// The server the add-in reports through: the one installed, else a server that does nothing.
TKyxMessageServer* KyxMessageServer();
// Installs Server (null: none) and frees the one it replaces.
void SetKyxMessageServer(std::unique_ptr<TKyxMessageServer> Server);

// Shut-down of the unit: frees the installed server.
void KyxMsgSrvShutDown();

}  // namespace kyx
