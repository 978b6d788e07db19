/*
 * Keeps a list of named operations with two counters apiece and carries the counts between
 * sessions in a text file. Operations are defined first, from plain names or from actions;
 * LogOperation then finds an entry by name and adds 1 to a counter. SaveToFile writes the counters
 * as lines, and LoadFromFile zeroes them and feeds the lines back through ApplyLine, so counts
 * made before a successful load are replaced. UsageLoggerStartUp has to run before UsageLogger
 * gives a logger, and UsageLoggerShutDown frees it without saving.
 */
#include "ToolsApi/UsageLogger.h"

#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace kyx {

namespace {

const QString SClipboardCopy = QStringLiteral("KyxSelectCopyAction");
const QString SClipboardCut = QStringLiteral("KyxSelectCutAction");

// The caption without its hot-key markers: each "&" goes, "&&" leaves one "&".
QString StripHotkey(const QString& Text) {
  QString Result;
  Result.reserve(Text.size());
  for (qsizetype I = 0; I < Text.size(); ++I) {
    // Steps onto the character after the marker, which is then copied unseen: "Save && &Close"
    // gives "Save & Close". An "&" that ends the text has no such character and is dropped below.
    if (Text[I] == u'&' && I + 1 < Text.size()) ++I;
    else if (Text[I] == u'&') continue;
    Result += Text[I];
  }
  return Result;
}

// A failed check that does not stop the caller: the message goes to the debug log.
void LogAssertion(const QString& Message) { OutputDebugStr(QStringLiteral("Assertion failed: ") + Message, 0); }

// The counter value of a word: its number, 0 for a word that is not one.
std::int32_t CountOfWord(const QString& Word) {
  bool Ok = false;
  // An empty word, other text or a number beyond 32 bits clears Ok, so a damaged count loads as 0
  // and the rest of the file still counts.
  const std::int32_t Value = Word.toInt(&Ok);
  return Ok ? Value : 0;
}

// The static starts empty on the first call, so UsageLogger returns null until UsageLoggerStartUp
// fills it.
std::unique_ptr<TUsageLogger>& LoggerSlot() {
  static std::unique_ptr<TUsageLogger> Logger;
  return Logger;
}

}  // namespace

TUsageLogger::TUsageLogger() = default;
TUsageLogger::~TUsageLogger() = default;

QDateTime TUsageLogger::Now() { return QDateTime::currentDateTime(); }

void TUsageLogger::DefineOperation(const QString& Group, const QString& Operation, const QString& Description) {
  // Names are the keys for logging and loading, so they stay unique without regard to case: after
  // "EditFind", "editfind" is refused.
  if (FindOperation(Operation) >= 0) {
    LogAssertion(QStringLiteral("duplicate operation defined: ") + Operation);
    return;
  }
  auto Entry = std::make_unique<TUsageLogEntry>();
  Entry->Group = Group;
  Entry->Operation = Operation;
  Entry->Description = Description.isEmpty() ? Operation : Description;
  FLog.push_back(std::move(Entry));
}

void TUsageLogger::DefineAction(const QString& Group, const TCustomAction* Action) {
  if (Action == nullptr) return;
  // LogAction looks up the same objectName, so the name must not change between defining and
  // logging, nor between sessions if saved counts are to be found again.
  DefineOperation(Group, Action->objectName(), StripHotkey(Action->Caption()));
}

void TUsageLogger::DefineActions(const QString& Group, const TActionList* ActionList) {
  if (ActionList == nullptr) return;
  for (int I = 0; I < ActionList->ActionCount(); ++I) DefineAction(Group, ActionList->Actions(I));
}

// Entries are only appended, never moved or removed, so an index found here stays valid as long as
// the logger lives.
std::int32_t TUsageLogger::FindOperation(const QString& Name) const {
  for (std::size_t I = 0; I < FLog.size(); ++I)
    if (FLog[I]->Operation.compare(Name, Qt::CaseInsensitive) == 0) return std::int32_t(I);
  return -1;
}

void TUsageLogger::LogOperation(const QString& Operation, std::int32_t LanguageIndex) {
  const std::int32_t Index = FindOperation(Operation);
  if (Index < 0) {
    LogAssertion(QStringLiteral("undefined operation logged: ") + Operation);
    return;
  }
  if (LanguageIndex < 0 || LanguageIndex > 1) {
    LogAssertion(QStringLiteral("language index out of range: %1").arg(LanguageIndex));
    return;
  }
  ++FLog[std::size_t(Index)]->Count[std::size_t(LanguageIndex)];
}

void TUsageLogger::LogAction(const TCustomAction* Action, std::int32_t LanguageIndex) {
  if (Action != nullptr) LogOperation(Action->objectName(), LanguageIndex);
}

void TUsageLogger::Reset() {
  // The definitions and FResetTime stay; a caller that wants the reset time moved as well calls
  // ResetFileTime.
  for (const auto& Entry : FLog) Entry->Count = {0, 0};
}

QString TUsageLogger::LogFileName() {
  return KvProductLocalAppDataPath() + QFileInfo(GetModuleFileNameStr()).fileName() + QStringLiteral(".usage");
}

QString TUsageLogger::ResetTimeFileName(const QString& UsageFileName) { return UsageFileName + QStringLiteral(".reset"); }

void TUsageLogger::ResetFileTime() {
  const QString FileName = LogFileName();
  if (!QFileInfo(FileName).isFile()) return;
  // One moment serves both places, so the file and FResetTime agree. FResetTime is set after the
  // write, so a write that throws leaves the old time.
  const QDateTime Moment = Now();
  GuardedCall([&] {
    ReplaceFileBytes(ResetTimeFileName(FileName), Moment.toString(Qt::ISODateWithMs).toUtf8());
    FResetTime = Moment;
  });
}

void TUsageLogger::Load() { LoadFromFile(LogFileName()); }

void TUsageLogger::Save() { SaveToFile(LogFileName()); }

// Adds one saved line to the counters: "EditFind=12;3" adds 12 for language 0 and 3 for language
// 1. Counts are added, not assigned, so lines that repeat a name sum up.
void TUsageLogger::ApplyLine(const QString& Line) {
  const qsizetype Equals = Line.indexOf(u'=');
  if (Equals <= 0) return;  // no "=", or the line starts with it
  const QString Name = Line.left(Equals);
  if (ExcludeClipboardCommands && (Name == SClipboardCopy || Name == SClipboardCut)) return;
  std::int32_t Index = FindOperation(Name);
  if (Index < 0) {
    if (!AutoCreateOperations) return;
    DefineOperation(QString(), Name, Name);
    // The failed search rules out a refusal as duplicate, so the new entry is the last one.
    Index = Count() - 1;
  }
  const QStringList Words = Line.mid(Equals + 1).split(u';');
  TUsageLogEntry& Entry = *FLog[std::size_t(Index)];
  // A missing word leaves its counter alone and words after the second are ignored: "EditFind=5"
  // changes language 0 only.
  for (qsizetype I = 0; I < Words.size() && I < 2; ++I) Entry.Count[std::size_t(I)] += CountOfWord(Words[I]);
}

void TUsageLogger::LoadFromFile(const QString& FileName) {
  if (!QFileInfo(FileName).isFile()) return;
  GuardedCall([&] {
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
      throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, File.errorString()));
    // CR LF stands first so that the pair counts as one break. Saved text ends with a break, and
    // ApplyLine drops the empty last line this yields.
    static const QRegularExpression LineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList Lines = QString::fromUtf8(File.readAll()).split(LineBreak);
    // Cleared only after the file has been opened and read, so a file that cannot be opened leaves
    // the counters as they were.
    Reset();
    for (const QString& Line : Lines) ApplyLine(Line);
  });
  // The reset time: the moment in the companion file; now when it cannot be read.
  QDateTime Moment;
  QFile Companion(ResetTimeFileName(FileName));
  if (QFileInfo(Companion.fileName()).isFile() && Companion.open(QIODevice::ReadOnly))
    Moment = QDateTime::fromString(QString::fromUtf8(Companion.readAll()).trimmed(), Qt::ISODateWithMs);
  FResetTime = Moment.isValid() ? Moment : Now();
}

void TUsageLogger::SaveToFile(const QString& FileName) {
  GuardedCall([&] {
    // Asked before the write, because afterwards the file exists in either case.
    const bool Creating = !QFileInfo::exists(FileName);
    ReplaceFileBytes(FileName, GetUsageData().toUtf8());
    if (Creating) {
      // The file's creation is the moment its counts start.
      const QDateTime Moment = Now();
      ReplaceFileBytes(ResetTimeFileName(FileName), Moment.toString(Qt::ISODateWithMs).toUtf8());
      FResetTime = Moment;
    }
  });
}

void TUsageLogger::BuildUsageData(QStringList& Lines) const {
  for (const auto& Entry : FLog)
    Lines.append(Entry->Operation + u'=' + QString::number(Entry->Count[0]) + u';' + QString::number(Entry->Count[1]));
}

QString TUsageLogger::GetUsageData() const {
  QStringList Lines;
  BuildUsageData(Lines);
  QString Result;
  for (const QString& Line : Lines) Result += Line + QStringLiteral("\r\n");
  return Result;
}

TUsageLogger* UsageLogger() { return LoggerSlot().get(); }

void UsageLoggerStartUp() { LoggerSlot() = std::make_unique<TUsageLogger>(); }

void UsageLoggerShutDown() { LoggerSlot().reset(); }

}  // namespace kyx
