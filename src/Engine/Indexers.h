// Implementation templates for indexed (array) properties: how the getter, the setter, the
// constructor and the destructor of a class that gets such a property are written.
//
// The templates are Pascal files "*.pas" directly in the folder "Indexers" of the shared data
// folder. Only the line comments at the very start of a file count, each of the form
//   //Kv#:key=value
// with the tag and the key compared without regard to case: "description" (the value as it
// stands), "getter", "setter", "ctor" and "dtor" (the value with \N as a line break, \L
// dropped and \x giving x). Other comments in the header are skipped; the first token that is
// not a comment ends the header. Other keys and lines without "=" are ignored; a key given
// twice keeps its last value.
#pragma once

#include "Platform/Rtl/Classes.h"

#include <QString>
#include <memory>
#include <vector>

namespace kyx {

class TSourceLanguage;

// One template.
class TIndexerImplementation : public TPersistent {
public:
  TIndexerImplementation();
  ~TIndexerImplementation() override;
  const char* ClassName() const override { return "TIndexerImplementation"; }

  // nullptr makes this object unassigned; another template is copied property by property;
  // any other source goes to TPersistent::Assign.
  void Assign(const TPersistent* Source) override;

  const QString& CtorCode() const { return FCtorCode; }
  void SetCtorCode(const QString& Value) { FCtorCode = Value; }
  const QString& Description() const { return FDescription; }
  void SetDescription(const QString& Value) { FDescription = Value; }
  const QString& DtorCode() const { return FDtorCode; }
  void SetDtorCode(const QString& Value) { FDtorCode = Value; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  const QString& GetterCode() const { return FGetterCode; }
  void SetGetterCode(const QString& Value) { FGetterCode = Value; }
  const QString& SetterCode() const { return FSetterCode; }
  void SetSetterCode(const QString& Value) { FSetterCode = Value; }
  // True when the object stands for no template. Setting it empties all six texts.
  bool Unassigned() const { return FUnassigned; }
  void SetUnassigned(bool Value);

  bool HasCtorCode() const { return !FCtorCode.isEmpty(); }
  bool HasDtorCode() const { return !FDtorCode.isEmpty(); }
  bool HasGetter() const { return !FGetterCode.isEmpty(); }
  bool HasSetter() const { return !FSetterCode.isEmpty(); }

private:
  QString FCtorCode;
  QString FDescription;
  QString FDtorCode;
  QString FFileName;
  QString FGetterCode;
  QString FSetterCode;
  bool FUnassigned = false;
};

// Reads a template file's header into a new template whose FileName is FileName. Raises when
// the file cannot be read or its header cannot be tokenized.
std::unique_ptr<TIndexerImplementation> LoadIndexerImplementation(const QString& FileName);

// All templates of the templates folder, read at construction.
class TIndexerStore : public TObject {
public:
  // Language is kept, not owned.
  explicit TIndexerStore(const TSourceLanguage* Language);
  ~TIndexerStore() override;

  // The shared data folder of settings version 15 followed by "Indexers"; empty when the
  // shared data folder cannot be determined.
  static QString IndexersDirectory();

  // Empties the list and reads every "*.pas" file of IndexersDirectory (extension compared
  // without regard to case, no sub-folders) in name order. A file that cannot be read or
  // tokenized is left out without a message.
  void LoadImplementations();

  int Count() const { return static_cast<int>(FImplementations.size()); }
  // Raises EListError for an index out of range.
  TIndexerImplementation* Implementations(int Index) const;
  const TSourceLanguage* Language() const { return FLanguage; }

private:
  std::vector<std::unique_ptr<TIndexerImplementation>> FImplementations;
  const TSourceLanguage* FLanguage;
};

}  // namespace kyx
