// Identifier validators: the rules by which a language checks and splits the names that users
// type and editors generate (member names, type names, qualified type references, lists of
// implemented interfaces).
//
// The language owns its current validator and hands it out as a shared reference
// (TSourceLanguage::IdentValidator), so a validator that a language mode change replaces stays
// alive while someone still uses it. The test operations never raise; the Check operations
// raise EKvToolsException "\"<name>\" is not a valid identifier".
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace kyx {

// The splitting rules that suit any Pascal-like language; the identifier rule itself is left
// to the language's validator.
class TIdentifierValidator : public TObject {
public:
  // Empty for an empty TypeName, else the name after the last ".".
  virtual QString ExtractRefTypeName(const QString& TypeName, bool IsTypeRef);
  virtual bool IsValidMemberName(TCodeItemKind MemberKind, const QString& Name);
  virtual bool IsValidOperatorName(const QString& Value);
  virtual bool IsValidSimpleIdent(const QString& Ident) = 0;
  // Every part between dots is a valid simple identifier (an empty part is not).
  virtual bool IsValidSimpleQualifiedIdent(const QString& Value);
  virtual bool IsValidTypeName(TCodeItemKind TypeKind, const QString& Name);
  virtual bool IsValidTypeRefName(const QString& Name);
  // Splits a generic parameter part "<...>" off the end of Value (which must not end in white
  // space): Value "TList<T>" gives BaseName "TList", TypeParams "<T>", ParamCount 1.
  virtual void SplitGenericTypeParams(const QString& Value, QString& BaseName, int& ParamCount,
                                      QString& TypeParams);
  // Name: the trimmed text after the last ".", Qualifier: the trimmed text before it; True
  // when both are not empty. Without a dot Name is the trimmed Value and the result False.
  virtual bool SplitQualifierAndName(const QString& Value, bool IsTypeRef, QString& Name, QString& Qualifier);
  virtual bool SplitTypeNameList(const QString& Value, TStrings& TypeNames);
  // Appends the comma-separated names of Value to TypeNames; True.
  virtual bool SplitTypeRefNameList(const QString& Value, TStrings& TypeNames);

  void CheckValidMemberName(TCodeItemKind MemberKind, const QString& Name);
  void CheckValidSimpleIdent(const QString& Ident);
  void CheckValidTypeName(TCodeItemKind TypeKind, const QString& Name);
  void CheckValidTypeRefName(const QString& Name);
  // Raises EKvToolsException "\"<Ident>\" is not a valid identifier".
  [[noreturn]] static void InvalidIdent(const QString& Ident);
  // Value contains a ".".
  static bool IsSimpleQualifiedName(const QString& Value);
  // Appends every comma-separated part of Value, trimmed, to TypeNames (empty parts too).
  static void SplitCommaSeparatedSimpleList(const QString& Value, TStrings& TypeNames);
  QString StripGenericTypeParams(const QString& Value);
  QString StripNameSpaceQualifiers(const QString& Value, bool IsTypeRef);
};

// The Pascal identifier rules, which depend on the language mode: extended identifiers and the
// "&" escape after Delphi 7, reserved words, and the visibility words that may not name a
// member.
class TPascalIdentValidator : public TIdentifierValidator {
public:
  TPascalIdentValidator();
  ~TPascalIdentValidator() override;

  // A resolution clause needs a dotted name (Interface.Method); any other member a simple
  // identifier that is not a visibility word.
  bool IsValidMemberName(TCodeItemKind MemberKind, const QString& Name) override;
  bool IsValidSimpleIdent(const QString& Ident) override;
  // The first part a simple identifier; later parts may be reserved words after Delphi 7.
  bool IsValidSimpleQualifiedIdent(const QString& Ident) override;

  bool InternalIsValidSingleIdent(const QString& Ident, bool AllowReservedWord);
  // "strict" is a visibility word after Delphi 7, not in Delphi 7 mode. The language calls it
  // when its mode changes.
  void UpdateVisibilityIdents();
  // A copy of the visibility words.
  QStringList VisibilityIdents() const;

private:
  bool IsVisibilityIdent(const QString& Name) const;

  // The words change when the mode changes, while a background parse may read them.
  mutable std::mutex FVisibilityLock;
  std::unique_ptr<TStringList> FVisibilityIdents;
};

}  // namespace kyx
