/*
 * Maps each named project setting to a section and key, and passes it to four virtual read and
 * write methods that an implementation overrides. The base versions store nothing, so a getter
 * returns the default it passes down. One shared object, made on first use or at registration,
 * serves all callers; a single mutex guards it and the registered factory.
 */
#include "Engine/Kyx.ProjectStorage.h"

#include <mutex>

namespace kyx {

namespace {

std::mutex& StorageMutex() {
  static std::mutex m;
  return m;
}

// A function-local static exists from its first use, so a registration during static
// initialization of another source file finds it ready.
std::unique_ptr<TProjectStorage>& StorageObject() {
  static std::unique_ptr<TProjectStorage> obj;
  return obj;
}

}  // namespace

TProjectStorageClass TProjectStorage::FCurrentClass = nullptr;

int TProjectStorage::ReadAttribute(const QString&, const QString&, int Default) { return Default; }

QString TProjectStorage::ReadString(const QString&, const QString&, const QString& Default) {
  return Default;
}

void TProjectStorage::WriteAttribute(const QString&, const QString&, int) {}
void TProjectStorage::WriteString(const QString&, const QString&, const QString&) {}
QString TProjectStorage::CurrentProjectName() { return QString(); }
void TProjectStorage::MarkModified() {}

QString TProjectStorage::GetConditionalDefines() { return ReadString(SParser, SDefines, QString()); }
void TProjectStorage::SetConditionalDefines(const QString& Value) { WriteString(SParser, SDefines, Value); }

QString TProjectStorage::GetConditionalExpressions() {
  return ReadString(SParser, SIfExpressions, QString());
}

void TProjectStorage::SetConditionalExpressions(const QString& Value) {
  WriteString(SParser, SIfExpressions, Value);
}

int TProjectStorage::GetAutoSortUsesClause() { return ReadAttribute(SUsesClauseFormatter, SAutoFormat, 0); }

void TProjectStorage::SetAutoSortUsesClause(int Value) {
  WriteAttribute(SUsesClauseFormatter, SAutoFormat, Value);
}

QString TProjectStorage::ReadUsesClauseGroupNames(const QString& ADefault) {
  return ReadString(SUsesClauseFormatter, SGroupNames, ADefault);
}

void TProjectStorage::WriteUsesClauseGroupNames(const QString& Value) {
  WriteString(SUsesClauseFormatter, SGroupNames, Value);
}

TProjectStorageClass TProjectStorage::CurrentClass() {
  std::lock_guard<std::mutex> lock(StorageMutex());
  return FCurrentClass;
}

void TProjectStorage::RegisterClass(TProjectStorageClass AClass) {
  std::lock_guard<std::mutex> lock(StorageMutex());
  FCurrentClass = AClass;
  // The factory runs with the mutex held, and std::mutex is not recursive, so it must not call
  // ProjectStorage() or CurrentClass(). A null result falls back to the base class.
  std::unique_ptr<TProjectStorage> made = AClass ? AClass() : TProjectStorage::Create();
  if (!made) made = TProjectStorage::Create();
  StorageObject() = std::move(made);
}

TProjectStorage* ProjectStorage() {
  std::lock_guard<std::mutex> lock(StorageMutex());
  auto& obj = StorageObject();
  if (!obj) {
    obj = TProjectStorage::FCurrentClass ? TProjectStorage::FCurrentClass() : nullptr;
    if (!obj) obj = TProjectStorage::Create();
  }
  return obj.get();
}

void FinalizeProjectStorage() {
  std::lock_guard<std::mutex> lock(StorageMutex());
  // Only the object goes; FCurrentClass stays, so the next ProjectStorage() call uses the same
  // factory.
  StorageObject().reset();
}

}  // namespace kyx
