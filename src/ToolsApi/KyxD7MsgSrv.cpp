/*
 * Writes messages to the IDE's message view and puts off showing the view while the IDE may still
 * be starting. AddMessage only adds lines; ShowMessages brings the view up after asking
 * CanShowMessages. A refusal there starts a timer whose tick calls ShowMessages again, so one
 * request repeats itself until it is granted.
 */
#include "ToolsApi/KyxD7MsgSrv.h"

#include "Platform/ToolsAPI/KeyboardServices.h"
#include "ToolsApi/Kyx.ToolsApiHelper.h"
#include "ToolsApi/OTAUtils.h"
#include "World/AppExceptions.h"
#include "World/Timers.h"

#include <QRegularExpression>
#include <QWidget>

namespace kyx {

using namespace ota;

namespace {

TMessageServerClock& ClockSlot() {
  static TMessageServerClock Clock;
  return Clock;
}

QDateTime Now() {
  // An empty function is not callable, so it is tested first and stands for the system clock.
  const TMessageServerClock& Clock = ClockSlot();
  return Clock ? Clock() : QDateTime::currentDateTime();
}

// A line that holds only characters at or below the blank.
bool IsBlankLine(const QString& Line) {
  for (const QChar C : Line)
    if (C.unicode() > u' ') return false;
  return true;
}

// Whether the current edit view is shown in an edit window that has a form.
bool EditorWindowExists() {
  const auto View = ToolsAPIUtils().GetCurView();
  if (!View) return false;
  const auto Windows = IDEService<INTAEditWindowServices>();
  QWidget* Window = Windows ? Windows->EditWindowOf(View) : nullptr;
  return Window != nullptr && Window->window() != nullptr;
}

}  // namespace

void SetMessageServerClock(TMessageServerClock Clock) { ClockSlot() = std::move(Clock); }

TKyxD7MessageServer::TKyxD7MessageServer() : FStartTime(Now()) {}

TKyxD7MessageServer::~TKyxD7MessageServer() {
  if (FRetryTimer) {
    // The handler holds a bare pointer to this server, so it is detached before the timer is
    // stopped.
    FRetryTimer->OnTimer = nullptr;
    FRetryTimer->SetEnabled(false);
  }
}

void TKyxD7MessageServer::AddMessage(const QString& FileName, const QString& Text, std::int32_t LineNumber,
                                     std::int32_t Column) {
  // The pair is tried first, so that a Windows line end counts as one break.
  static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
  const auto Services = IDEService<IOTAMessageServices>();
  if (!Services) return;
  for (const QString& Line : Text.split(LineBreak)) {
    if (IsBlankLine(Line)) continue;
    // Asked for inside the loop, after the blank test, so a text of blank lines alone does not
    // create the group.
    const auto Group = AssureMsgGroup();
    Services->AddToolMessage(FileName, Line, KyxMessagePrefix, LineNumber, Column, 0, Group);
  }
}

void TKyxD7MessageServer::ShowMessages() {
  if (!CanShowMessages()) return;
  // The group is looked up, not made: when no message has created it, there is nothing to show.
  const auto Group = GetMsgGroup();
  if (!Group) return;
  if (const auto Services = IDEService<IOTAMessageServices>()) Services->ShowMessageView(Group);
}

void TKyxD7MessageServer::EmitTestMessages() {
  AddMessage(QStringLiteral("Simple message"));
  AddMessage(ToolsAPIUtils().GetCurUnitName(), QStringLiteral("Line message"), 500, 1);
  ShowMessages();
}

std::shared_ptr<IOTAMessageGroup> TKyxD7MessageServer::GetMsgGroup() {
  const auto Services = IDEService<IOTAMessageServices>();
  if (!Services) return nullptr;
  const std::int32_t Count = Services->GroupCount();
  for (std::int32_t I = 0; I < Count; ++I) {
    const auto Group = Services->GetGroup(I);
    if (Group && Group->Name().compare(KyxMessageGroupName, Qt::CaseInsensitive) == 0) return Group;
  }
  return nullptr;
}

std::shared_ptr<IOTAMessageGroup> TKyxD7MessageServer::AssureMsgGroup() {
  if (auto Group = GetMsgGroup()) return Group;
  const auto Services = IDEService<IOTAMessageServices>();
  return Services ? Services->AddMessageGroup(KyxMessageGroupName) : nullptr;
}

bool TKyxD7MessageServer::RetryWaiting() const { return FRetryTimer && FRetryTimer->Enabled(); }

bool TKyxD7MessageServer::CanShowMessages() {
  // Exactly 60000 ms still counts as waiting. If the first call comes 5 s after the start and no
  // editor window appears, ticks follow at about 7.5 s, 10 s and so on; the one at 60 s may still
  // be refused and the next one shows the view.
  if (FStartTime.msecsTo(Now()) > KyxMsgWindowWaitMS) return true;
  if (EditorWindowExists()) return true;
  // One retry timer at most: a call while it waits starts no other.
  if (!RetryWaiting()) {
    // The timer is made once and then reused; later waits only enable it again.
    if (!FRetryTimer) {
      FRetryTimer = std::make_unique<TOneShotTimer>();
      FRetryTimer->SetInterval(KyxMsgWindowRetryMS);
      FRetryTimer->OnTimer = [this](TTimerPoolComponent*) { GuardedCall([this] { CheckMsgWindowTimerTick(); }); };
    }
    FRetryTimer->SetEnabled(true);
  }
  return false;
}

void TKyxD7MessageServer::CheckMsgWindowTimerTick() {
  // Must come before ShowMessages: while the timer is enabled RetryWaiting is True, and
  // CanShowMessages would not start the next wait.
  if (FRetryTimer) FRetryTimer->SetEnabled(false);
  ShowMessages();
}

void KyxD7MsgSrvStartUp() { SetKyxMessageServer(std::make_unique<TKyxD7MessageServer>()); }

}  // namespace kyx
