// The registry stand-in of a test run as text, to compare before and after a step that must
// write nothing.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Windows/Registry.h"

#include <QString>
#include <QStringList>

namespace kyx::test {

// Every value below Key of Root, one line each ("key\name=value"), keys in order.
inline void DumpRegistryKey(TRegRootKey Root, const QString& Key, QStringList& Lines) {
  TRegistry Reg;
  Reg.SetRootKey(Root);
  if (!Reg.OpenKeyReadOnly(Key)) return;
  TStringList Names;
  Reg.GetValueNames(&Names);
  for (int I = 0; I < Names.Count(); ++I) {
    const QString Name = Names[I];
    QString Value;
    switch (Reg.GetDataType(Name)) {
      case rdString:
      case rdExpandString: Value = Reg.ReadString(Name); break;
      case rdInteger: Value = QString::number(Reg.ReadInteger(Name)); break;
      default: Value = QString::fromLatin1(Reg.ReadBinaryData(Name).toHex()); break;
    }
    Lines << Key + u'\\' + Name + u'=' + Value;
  }
  TStringList Keys;
  Reg.GetKeyNames(&Keys);
  for (int I = 0; I < Keys.Count(); ++I) DumpRegistryKey(Root, Key + u'\\' + Keys[I], Lines);
}

// The whole registry stand-in of the run (below "\Software" of both roots).
inline QStringList RegistryDump() {
  QStringList Lines;
  for (const TRegRootKey Root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    DumpRegistryKey(Root, QStringLiteral("\\Software"), Lines);
  return Lines;
}

}  // namespace kyx::test
