// A name=value dictionary over a string list.
#pragma once

#include "Platform/Rtl/Classes.h"

namespace kyx {

// Each entry is one line Name + NameValueSeparator + Value; names compare without regard to
// case unless the list is made case-sensitive.
class TDictionary : public TStringList {
public:
  using TStringList::TStringList;
  const char* ClassName() const override { return "TDictionary"; }

  // Appends Name=Value without looking for an existing entry; returns its index.
  int AddNameValue(const QString& AName, const QString& AValue);
  // As AddNameValue, but an empty AValue adds nothing and returns -1.
  int AddValue(const QString& AName, const QString& AValue);
  int AddBoolean(const QString& AName, bool Value);
  int AddInteger(const QString& AName, int Value);

  // Default when the name is absent or its value is empty or no Boolean.
  bool AsBooleanDef(const QString& AName, bool Default) const;
  // Default when the name is absent or its value is empty or no number.
  int AsIntegerDef(const QString& AName, int Default) const;
  // Raises EConvertError when the value is absent, empty or not a number.
  int GetAsInteger(const QString& AName) const;
  int AsInteger(const QString& AName) const { return GetAsInteger(AName); }

  bool ContainsName(const QString& AName) const;
  // Deletes the first entry of that name; nothing when absent.
  void DeleteValue(const QString& AName);
  // Sets the value of the first entry of that name or appends a new entry, and returns its
  // index. An empty value deletes an existing entry; the result is then -1.
  int ForceValue(const QString& AName, const QString& AValue);
  // Sets the value of the entry at Index; an empty value deletes the entry.
  void ForceValueAtIndex(int Index, const QString& AValue);
};

}  // namespace kyx
