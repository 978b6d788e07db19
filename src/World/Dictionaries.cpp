/*
 * Keeps name=value lines in the inherited string list and converts values to and from text,
 * Boolean and integer. The typed adders build a line through AddNameValue and append it without a
 * search, so a name can occur twice. The typed readers go through Values, while deleting and
 * replacing first locate the entry with IndexOfName.
 */
#include "World/Dictionaries.h"

#include "World/KvStrUtils.h"

#include <QLocale>

namespace kyx {

namespace {

// The run-time's standard text-to-Boolean conversion: a number (non-zero is True) or
// "True" / "False" without regard to case.
bool TryStrToBool(const QString& S, bool& Value) {
  const QString t = Trim(S);
  bool ok = false;
  // The C locale keeps the result independent of the user's settings: "0.0" gives False and "2"
  // gives True.
  const double d = QLocale::c().toDouble(t, &ok);
  if (ok) {
    Value = d != 0;
    return true;
  }
  if (SameText(t, u"True")) {
    Value = true;
    return true;
  }
  if (SameText(t, u"False")) {
    Value = false;
    return true;
  }
  return false;
}

}  // namespace

int TDictionary::AddNameValue(const QString& AName, const QString& AValue) {
  return Add(AName + NameValueSeparator() + AValue);
}

int TDictionary::AddValue(const QString& AName, const QString& AValue) {
  if (AValue.isEmpty()) return -1;
  return AddNameValue(AName, AValue);
}

int TDictionary::AddBoolean(const QString& AName, bool Value) {
  return AddNameValue(AName, BoolToStr(Value));
}

int TDictionary::AddInteger(const QString& AName, int Value) {
  return AddNameValue(AName, IntToStr(Value));
}

bool TDictionary::AsBooleanDef(const QString& AName, bool Default) const {
  const QString v = Values(AName);
  bool result;
  if (v.isEmpty() || !TryStrToBool(v, result)) return Default;
  return result;
}

int TDictionary::AsIntegerDef(const QString& AName, int Default) const {
  const QString v = Values(AName);
  if (v.isEmpty()) return Default;
  return StrToIntDef(v, Default);
}

int TDictionary::GetAsInteger(const QString& AName) const {
  return StrToInt(Values(AName));
}

bool TDictionary::ContainsName(const QString& AName) const {
  return IndexOfName(AName) >= 0;
}

void TDictionary::DeleteValue(const QString& AName) {
  const int i = IndexOfName(AName);
  if (i >= 0) Delete(i);
}

int TDictionary::ForceValue(const QString& AName, const QString& AValue) {
  const int i = IndexOfName(AName);
  // An absent name is appended even when AValue is empty, unlike in AddValue, so the result is
  // then a real index.
  if (i < 0) return AddNameValue(AName, AValue);
  // Handled here and not left to ForceValueAtIndex, because after the deletion i no longer denotes
  // this entry and -1 must be returned.
  if (AValue.isEmpty()) {
    Delete(i);
    return -1;
  }
  ForceValueAtIndex(i, AValue);
  return i;
}

void TDictionary::ForceValueAtIndex(int Index, const QString& AValue) {
  if (AValue.isEmpty())
    Delete(Index);
  else
    SetValueFromIndex(Index, AValue);
}

}  // namespace kyx
