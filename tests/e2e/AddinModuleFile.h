// The add-in's module of one IDE version, as the end-to-end tests load it: from the folder in
// KYX_ADDIN_DIR, else from the build's own.
#pragma once

#include "support/BuildPaths.h"

#include <QString>

namespace kyx::test {

inline QString AddinModuleFile(int Version = 23) {
  QString Dir = qEnvironmentVariable("KYX_ADDIN_DIR");
  if (Dir.isEmpty()) Dir = QString::fromUtf8(paths::AddinDefaultDir);
  return Dir + QStringLiteral("/Kyx_BDS%1.so").arg(Version);
}

}  // namespace kyx::test
