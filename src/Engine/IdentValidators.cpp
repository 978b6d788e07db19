/*
 * Checks and splits identifiers, with general rules in a base class and the Pascal rules in a
 * derived one. The base methods call each other through virtual methods, so an override of the
 * simple or qualified identifier test also changes the type name, type reference and Check
 * operations built on it. Splitting at dots and commas goes through one word scanner helper. The
 * Pascal class reads the global language mode on each identifier test, but keeps its visibility
 * words in a locked list that UpdateVisibilityIdents must bring up to date after a mode change.
 */
#include "Engine/IdentValidators.h"

#include "Engine/CodeItems.h"
#include "Engine/SourceLanguages.h"
#include "Engine/WordScanners.h"
#include "World/Kyx.Exceptions.h"

namespace kyx {

namespace {

// The parts of Value between separator characters, empty parts kept, no string delimiter.
QStringList SplitAtSeparators(const QString& Value, QStringView Separators) {
  TWordScanner scanner;
  scanner.SetSeparators(CharSetOf(Separators));
  scanner.SetStrDelimiter(QChar(u'\0'));
  // Empty parts have to survive, because the dotted name tests rely on them to refuse "A..B",
  // which splits into "A", "" and "B".
  scanner.SetAllowEmptyWords(true);
  scanner.AnalyzeLine(Value);
  QStringList parts;
  for (int i = 0; i < scanner.Count(); ++i) parts.append(scanner.Words(i));
  return parts;
}

bool IsDelphi7Mode() { return DelphiLanguageMode.load() == dlmDelphi7Win32; }

}  // namespace

// --- base rules -----------------------------------------------------------------------------

QString TIdentifierValidator::ExtractRefTypeName(const QString& TypeName, bool) {
  if (TypeName.isEmpty()) return QString();
  QString name;
  QString qualifier;
  SplitQualifierAndName(TypeName, false, name, qualifier);
  return name;
}

bool TIdentifierValidator::IsValidMemberName(TCodeItemKind, const QString& Name) { return IsValidSimpleIdent(Name); }

// Passes through the virtual member test as a method, so under the Pascal rules an operator name
// may not be a reserved word or a visibility word either.
bool TIdentifierValidator::IsValidOperatorName(const QString& Value) { return IsValidMemberName(ckMethod, Value); }

bool TIdentifierValidator::IsValidSimpleQualifiedIdent(const QString& Value) {
  const QStringList parts = SplitAtSeparators(Value, u".");
  if (parts.isEmpty()) return false;
  for (const QString& part : parts)
    if (!IsValidSimpleIdent(part)) return false;
  return true;
}

bool TIdentifierValidator::IsValidTypeName(TCodeItemKind, const QString& Name) { return IsValidSimpleIdent(Name); }

bool TIdentifierValidator::IsValidTypeRefName(const QString& Name) { return IsValidSimpleQualifiedIdent(Name); }

void TIdentifierValidator::SplitGenericTypeParams(const QString& Value, QString& BaseName, int& ParamCount,
                                                  QString& TypeParams) {
  // The test counts every character up to the space as white space, control characters included.
  // The ">" is looked for only in the last position, so trailing blanks would hide the parameter
  // part.
  KYX_ASSERT(Value.isEmpty() || Value.back() > u' ', "A generic type name must not end in white space");
  BaseName = Value;
  TypeParams.clear();
  ParamCount = 0;
  if (Value.isEmpty() || Value.back() != u'>') return;
  ParamCount = 1;
  // The search starts just before the closing ">". In "TList<T>" that is position 6, and it finds
  // "<" at 5, which cuts the text into "TList" and "<T>".
  const qsizetype open = Value.lastIndexOf(u'<', Value.size() - 2);
  if (open >= 0) {
    TypeParams = Value.mid(open);
    BaseName = Value.left(open);
  }
}

// "System.Classes.TList" gives Name "TList" and Qualifier "System.Classes". A False result still
// leaves both outputs set: ".Foo" gives Name "Foo" and an empty Qualifier. Name must not be the
// same string object as Value, because Value is read again after Name is written.
bool TIdentifierValidator::SplitQualifierAndName(const QString& Value, bool, QString& Name, QString& Qualifier) {
  const qsizetype dot = Value.lastIndexOf(u'.');
  if (dot < 0) {
    Name = Trim(Value);
    Qualifier.clear();
    return false;
  }
  Name = Trim(QStringView(Value).mid(dot + 1));
  Qualifier = Trim(QStringView(Value).left(dot));
  return !Name.isEmpty() && !Qualifier.isEmpty();
}

bool TIdentifierValidator::SplitTypeNameList(const QString& Value, TStrings& TypeNames) {
  // Goes through the virtual method, so overriding SplitTypeRefNameList changes both list
  // operations.
  return SplitTypeRefNameList(Value, TypeNames);
}

bool TIdentifierValidator::SplitTypeRefNameList(const QString& Value, TStrings& TypeNames) {
  SplitCommaSeparatedSimpleList(Value, TypeNames);
  return true;
}

void TIdentifierValidator::CheckValidMemberName(TCodeItemKind MemberKind, const QString& Name) {
  if (!IsValidMemberName(MemberKind, Name)) InvalidIdent(Name);
}

void TIdentifierValidator::CheckValidSimpleIdent(const QString& Ident) {
  if (!IsValidSimpleIdent(Ident)) InvalidIdent(Ident);
}

void TIdentifierValidator::CheckValidTypeName(TCodeItemKind TypeKind, const QString& Name) {
  if (!IsValidTypeName(TypeKind, Name)) InvalidIdent(Name);
}

void TIdentifierValidator::CheckValidTypeRefName(const QString& Name) {
  if (!IsValidTypeRefName(Name)) InvalidIdent(Name);
}

void TIdentifierValidator::InvalidIdent(const QString& Ident) {
  throw EKvToolsException(Format(u"\"%s\" is not a valid identifier", {Ident}));
}

bool TIdentifierValidator::IsSimpleQualifiedName(const QString& Value) { return Value.contains(u'.'); }

void TIdentifierValidator::SplitCommaSeparatedSimpleList(const QString& Value, TStrings& TypeNames) {
  // "IFoo, ,IBar" adds "IFoo", an empty string and "IBar"; names already in TypeNames stay.
  for (const QString& part : SplitAtSeparators(Value, u",")) TypeNames.Add(Trim(part));
}

QString TIdentifierValidator::StripGenericTypeParams(const QString& Value) {
  QString base;
  QString params;
  int count = 0;
  // The rule of SplitGenericTypeParams against trailing white space applies to callers of this
  // method too.
  SplitGenericTypeParams(Value, base, count, params);
  return base;
}

QString TIdentifierValidator::StripNameSpaceQualifiers(const QString& Value, bool IsTypeRef) {
  QString name;
  QString qualifier;
  // The result can be ignored, since Name is filled with or without a dot.
  SplitQualifierAndName(Value, IsTypeRef, name, qualifier);
  return name;
}

// --- Pascal rules ---------------------------------------------------------------------------

TPascalIdentValidator::TPascalIdentValidator() : FVisibilityIdents(std::make_unique<TStringList>()) {
  // Lookups in this list must ignore case, as Pascal identifiers do; IsVisibilityIdent depends on
  // it.
  FVisibilityIdents->SetCaseSensitive(false);
  for (TVisibility v : {scPrivate, scProtected, scPublic, scPublished, scAutomated})
    FVisibilityIdents->Add(VisibilityStr(v));
  UpdateVisibilityIdents();
}

TPascalIdentValidator::~TPascalIdentValidator() = default;

void TPascalIdentValidator::UpdateVisibilityIdents() {
  static const QString strictWord = QStringLiteral("strict");
  std::lock_guard<std::mutex> guard(FVisibilityLock);
  // Looking the word up first makes repeated calls harmless: "strict" is added once at most, and
  // deleted only if present.
  const int index = FVisibilityIdents->IndexOf(strictWord);
  if (IsDelphi7Mode()) {
    if (index >= 0) FVisibilityIdents->Delete(index);
  } else if (index < 0) {
    FVisibilityIdents->Add(strictWord);
  }
}

QStringList TPascalIdentValidator::VisibilityIdents() const {
  std::lock_guard<std::mutex> guard(FVisibilityLock);
  return FVisibilityIdents->ToStringList();
}

bool TPascalIdentValidator::IsVisibilityIdent(const QString& Name) const {
  // The mutex is not recursive, so this must not be called while FVisibilityLock is already held.
  std::lock_guard<std::mutex> guard(FVisibilityLock);
  return FVisibilityIdents->IndexOf(Name) >= 0;
}

bool TPascalIdentValidator::InternalIsValidSingleIdent(const QString& Ident, bool AllowReservedWord) {
  if (Ident.isEmpty()) return false;
  if (IsDelphi7Mode()) {
    if (!IsValidBasicIdent(Ident)) return false;
  } else {
    QStringView name(Ident);
    // Takes off one "&" at most, and only outside Delphi 7 mode; there the basic rule sees the
    // name with its "&".
    if (name.startsWith(u'&')) name = name.mid(1);
    if (!IsValidExtendedIdent(name)) return false;
  }
  // The lookup gets Ident with its "&" still on, so "&begin" is looked up as written and not as
  // "begin". While PascalLanguage is null, reserved words are not tested at all.
  if (!AllowReservedWord && PascalLanguage && PascalLanguage->IsReservedWord(Ident)) return false;
  return true;
}

bool TPascalIdentValidator::IsValidSimpleIdent(const QString& Ident) { return InternalIsValidSingleIdent(Ident, false); }

bool TPascalIdentValidator::IsValidSimpleQualifiedIdent(const QString& Ident) {
  const QStringList parts = SplitAtSeparators(Ident, u".");
  if (parts.isEmpty()) return false;
  if (!InternalIsValidSingleIdent(parts.front(), false)) return false;
  // After Delphi 7 "Unit1.End" passes, although "End.Unit1" does not, because the first part was
  // tested strictly above.
  const bool allowReserved = !IsDelphi7Mode();
  for (qsizetype i = 1; i < parts.size(); ++i)
    if (!InternalIsValidSingleIdent(parts[i], allowReserved)) return false;
  return true;
}

bool TPascalIdentValidator::IsValidMemberName(TCodeItemKind MemberKind, const QString& Name) {
  // The dot test is needed because the qualified test also accepts a single part. Visibility words
  // are not checked in this branch, only for the other kinds below.
  if (MemberKind == ckResClause) return Name.contains(u'.') && IsValidSimpleQualifiedIdent(Name);
  return IsValidSimpleIdent(Name) && !IsVisibilityIdent(Name);
}

}  // namespace kyx
