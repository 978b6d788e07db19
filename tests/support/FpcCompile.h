// Compiles a Pascal unit's text with Free Pascal in a temporary folder: the judge of whether an
// editing command left a unit that still compiles.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace kyx::test {

struct TFpcResult {
  bool Compiled = false;
  QString Output;  // what the compiler wrote (its messages)
};

// Whether a Free Pascal compiler is on the path.
bool FpcAvailable();

// Compiles the unit Lines under the file name UnitFile (for example "inl.pas"), in Delphi mode
// unless ExtraArgs names another ("-Mobjfpc") or the text sets its own, with the files of
// Companions (file name -> text, such as include files) beside it, and the compiler options ExtraArgs (such as "-dSYMBOL"). The units
// are written to a scratch output folder (-FU).
TFpcResult FpcCompile(const QStringList& Lines, const QString& UnitFile, const QMap<QString, QString>& Companions = {},
                      const QStringList& ExtraArgs = {});

// The unit UnitName alone, in its file "unitname.pas".
inline TFpcResult CompileWithFpc(const QString& UnitName, const QStringList& Lines, const QStringList& ExtraArgs = {}) {
  return FpcCompile(Lines, UnitName.toLower() + QStringLiteral(".pas"), {}, ExtraArgs);
}

}  // namespace kyx::test
