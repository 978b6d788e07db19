// Settings that belong to the project being edited: the parser's conditional defines and
// $IF expressions, and how its uses clauses are formatted. The engine reads and writes them
// through ProjectStorage() without knowing where a project keeps them; outside an IDE host
// every read gives its default and every write is ignored.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QString>
#include <memory>

namespace kyx {

inline const QString SParser = QStringLiteral("Parser");
inline const QString SDefines = QStringLiteral("Defines");
inline const QString SIfExpressions = QStringLiteral("IfExpressions");
inline const QString SUsesClauseFormatter = QStringLiteral("UsesClauseFormatter");
inline const QString SAutoFormat = QStringLiteral("AutoFormat");
inline const QString SGroupNames = QStringLiteral("GroupNames");

class TProjectStorage;
// The class of the storage: a factory that makes an object of it.
using TProjectStorageClass = std::unique_ptr<TProjectStorage> (*)();

class TProjectStorage : public TObject {
public:
  TProjectStorage() = default;
  ~TProjectStorage() override = default;

  static std::unique_ptr<TProjectStorage> Create() { return std::make_unique<TProjectStorage>(); }

  virtual int ReadAttribute(const QString& Section, const QString& Ident, int Default);
  virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default);
  virtual void WriteAttribute(const QString& Section, const QString& Ident, int Value);
  virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value);
  virtual QString CurrentProjectName();
  virtual void MarkModified();

  QString GetConditionalDefines();
  void SetConditionalDefines(const QString& Value);
  QString GetConditionalExpressions();
  void SetConditionalExpressions(const QString& Value);
  int GetAutoSortUsesClause();
  void SetAutoSortUsesClause(int Value);
  QString ReadUsesClauseGroupNames(const QString& ADefault);
  void WriteUsesClauseGroupNames(const QString& Value);

  // The properties of the same names.
  QString ConditionalDefines() { return GetConditionalDefines(); }
  QString ConditionalExpressions() { return GetConditionalExpressions(); }
  int AutoSortUsesClause() { return GetAutoSortUsesClause(); }

  // The registered implementation; nullptr until one registers.
  static TProjectStorageClass CurrentClass();
  // Makes AClass the class of the shared object (the previous object is freed). Called by
  // an implementation while the program starts, before any parse or edit; the last wins.
  // nullptr goes back to the base class.
  static void RegisterClass(TProjectStorageClass AClass);

private:
  friend TProjectStorage* ProjectStorage();
  static TProjectStorageClass FCurrentClass;
};

// The shared storage object of the registered class (of TProjectStorage when none is
// registered). Callers use it and never free it.
TProjectStorage* ProjectStorage();

// Frees the shared object (program shutdown); the next ProjectStorage() makes it anew.
void FinalizeProjectStorage();

}  // namespace kyx
