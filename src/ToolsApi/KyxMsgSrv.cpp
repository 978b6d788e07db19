/*
 * Supplies a message server that discards everything and holds the one installed in its place. The
 * short forms of AddMessage all end in the virtual one with four parameters, so a descendant
 * overrides just that one to receive them.
 */
#include "ToolsApi/KyxMsgSrv.h"

namespace kyx {

void TKyxMessageServer::AddMessage(const QString& /*FileName*/, const QString& /*Text*/, std::int32_t /*LineNumber*/,
                                   std::int32_t /*Column*/) {}

void TKyxMessageServer::ShowMessages() {}

void TKyxMessageServer::EmitTestMessages() {}

void TKyxMessageServer::AddMessage(const QString& Text) { AddMessage(QString(), Text, 0, 0); }

void TKyxMessageServer::AddMessageFmt(QStringView Format, std::initializer_list<TVarRec> Args) {
  // The parameter Format hides the function of that name, hence the qualified call.
  AddMessage(kyx::Format(Format, Args));
}

void TKyxMessageServer::AddMessageFmt(QStringView Format, std::initializer_list<TVarRec> Args,
                                      std::int32_t LineNumber, std::int32_t Column, const QString& FileName) {
  AddMessage(FileName, kyx::Format(Format, Args), LineNumber, Column);
}

namespace {

std::unique_ptr<TKyxMessageServer>& InstalledServer() {
  static std::unique_ptr<TKyxMessageServer> Server;
  return Server;
}

}  // namespace

TKyxMessageServer* KyxMessageServer() {
  // The fallback when none is installed, so callers get a usable server and need no null test.
  static TKyxMessageServer Silent;
  TKyxMessageServer* Server = InstalledServer().get();
  return Server != nullptr ? Server : &Silent;
}

void SetKyxMessageServer(std::unique_ptr<TKyxMessageServer> Server) {
  // The old server goes after the new one is in place: its destructor may report nothing.
  std::unique_ptr<TKyxMessageServer> Old = std::move(InstalledServer());
  InstalledServer() = std::move(Server);
  Old.reset();
}

// Frees the installed server; later messages go to the silent one.
void KyxMsgSrvShutDown() { SetKyxMessageServer(nullptr); }

}  // namespace kyx
