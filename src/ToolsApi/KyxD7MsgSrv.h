// The message server of the IDE: messages go to the IDE's message view in the group "Kyx",
// each line with the prefix "Kyx". During the first minute after the server was made the view
// is shown only once an editor window exists; until then a retry timer asks again every 2.5 s.
#pragma once

#include "Platform/ToolsAPI/ToolsAPI.h"
#include "ToolsApi/KyxMsgSrv.h"

#include <QDateTime>

#include <functional>
#include <memory>

namespace kyx {

class TOneShotTimer;

// The add-in's message group and message prefix.
inline const QString KyxMessageGroupName = QStringLiteral("Kyx");
inline const QString KyxMessagePrefix = QStringLiteral("Kyx");
// The wait of the retry timer in milliseconds, and how long after its creation the server
// waits for an editor window before it shows the view regardless.
inline constexpr int KyxMsgWindowRetryMS = 2500;
inline constexpr qint64 KyxMsgWindowWaitMS = 60 * 1000;

// The clock of the servers: the current local date and time. Tests install their own; an empty
// function restores the system clock.
using TMessageServerClock = std::function<QDateTime()>;
void SetMessageServerClock(TMessageServerClock Clock);

class TKyxD7MessageServer : public TKyxMessageServer {
public:
  TKyxD7MessageServer();
  // Stops a waiting retry timer: no tick reaches the freed server.
  ~TKyxD7MessageServer() override;

  // One tool message per line of Text that holds more than blanks and control characters.
  void AddMessage(const QString& FileName, const QString& Text, std::int32_t LineNumber,
                  std::int32_t Column) override;
  using TKyxMessageServer::AddMessage;
  void ShowMessages() override;
  // "Simple message" without a file, "Line message" at line 500, column 1 of the active
  // editor's unit, then ShowMessages.
  void EmitTestMessages() override;

  // The first message group named "Kyx" (without regard to case); null when there is none or
  // the IDE offers no message services.
  static std::shared_ptr<ota::IOTAMessageGroup> GetMsgGroup();
  // GetMsgGroup, adding the group "Kyx" when it does not exist.
  static std::shared_ptr<ota::IOTAMessageGroup> AssureMsgGroup();
  // True after the first minute or while an editor window exists; else starts the retry timer
  // (when it is not waiting already) and answers False.
  bool CanShowMessages();
  // The retry timer's tick: the timer stops, then ShowMessages runs again.
  void CheckMsgWindowTimerTick();

  QDateTime StartTime() const { return FStartTime; }
  // The retry timer; null before the first retry. It waits while it is enabled.
  const TOneShotTimer* RetryTimer() const { return FRetryTimer.get(); }
  bool RetryWaiting() const;

private:
  QDateTime FStartTime;
  std::unique_ptr<TOneShotTimer> FRetryTimer;
};

// Start-up of the add-in's message server: a TKyxD7MessageServer becomes the installed
// server (KyxMessageServer()). KyxMsgSrvShutDown frees it.
void KyxD7MsgSrvStartUp();

}  // namespace kyx
