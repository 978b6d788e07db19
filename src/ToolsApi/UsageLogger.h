// The usage log: how often each command of the add-in was used, per source language, kept
// across sessions in a text file of the product's local data folder. Each line is the
// operation's name, "=", the count of language 0, ";" and the count of language 1.
//
// Linux cannot set a file's creation time, which on Windows marks when the counts were last
// reset: the moment lives in a companion file, the usage file's name plus ".reset", holding
// the local date and time in ISO form.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kyx {

class TActionList;
class TCustomAction;

// The counts of one operation.
class TUsageLogEntry : public TObject {
public:
  // Language index 0 (undefined) and 1 (Pascal).
  std::array<std::int32_t, 2> Count{0, 0};
  QString Description;
  // The group ("Editor", "Explorer Main", ...); empty for an operation made while loading.
  QString Group;
  QString Operation;

  std::int64_t Total() const { return std::int64_t(Count[0]) + Count[1]; }
};

class TUsageLogger : public TObject {
public:
  TUsageLogger();
  ~TUsageLogger() override;

  // Loading defines the operations it does not know (with an empty group).
  bool AutoCreateOperations = false;
  // Loading skips the lines of "KyxSelectCopyAction" and "KyxSelectCutAction".
  bool ExcludeClipboardCommands = false;

  std::int32_t Count() const { return std::int32_t(FLog.size()); }
  TUsageLogEntry* Entries(std::int32_t Index) const { return FLog.at(std::size_t(Index)).get(); }
  // The moment since which the counts run.
  QDateTime ResetTime() const { return FResetTime; }

  // Appends an operation; an empty description becomes the name. A name defined before
  // (compared without regard to case) is a logged assertion and the first entry stays.
  void DefineOperation(const QString& Group, const QString& Operation, const QString& Description);
  // The operation named like the action, described by its caption without hot-key markers.
  void DefineAction(const QString& Group, const TCustomAction* Action);
  void DefineActions(const QString& Group, const TActionList* ActionList);
  // The index of the operation (names compared without regard to case); -1 when undefined.
  std::int32_t FindOperation(const QString& Name) const;
  // Adds 1 to the operation's counter of the language (0 or 1). An undefined operation is a
  // logged assertion and counts nothing; so is a language index out of range.
  void LogOperation(const QString& Operation, std::int32_t LanguageIndex);
  void LogAction(const TCustomAction* Action, std::int32_t LanguageIndex);
  // Every counter becomes 0.
  void Reset();
  // When the usage file exists: the reset time becomes now, on disk and here.
  void ResetFileTime();

  // LoadFromFile / SaveToFile with LogFileName().
  void Load();
  void Save();
  // Only when FileName exists: every counter becomes 0, then each line adds its counts; the
  // reset time is read from the companion file (now when it is missing or unreadable). Errors
  // go to the application's exception handler; what was read so far stays.
  void LoadFromFile(const QString& FileName);
  // Writes the lines of BuildUsageData as the whole file (atomically); the save that creates
  // the file also writes the reset time. Errors go to the application's exception handler.
  void SaveToFile(const QString& FileName);

  // The product's local data folder, the add-in library's file name and ".usage".
  static QString LogFileName();
  // The companion file of a usage file: its name plus ".reset".
  static QString ResetTimeFileName(const QString& UsageFileName);

  // One line per entry, in definition order.
  void BuildUsageData(QStringList& Lines) const;
  // The same lines as one text, each line ended by CR LF.
  QString GetUsageData() const;

private:
  void ApplyLine(const QString& Line);
  static QDateTime Now();

  std::vector<std::unique_ptr<TUsageLogEntry>> FLog;
  QDateTime FResetTime;
};

// The usage logger of the add-in; null outside its start-up and shut-down.
TUsageLogger* UsageLogger();
// Start-up and shut-down of the unit: make and free the logger.
void UsageLoggerStartUp();
void UsageLoggerShutDown();

}  // namespace kyx
