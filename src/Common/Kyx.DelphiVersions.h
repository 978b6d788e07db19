// The IDE versions the add-in supports, with their package numbers, display names, short
// names and the file name of the add-in library built for each.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace kyx {

enum TDelphiIDEVersion : uint8_t {
  ideBDS17,  // Delphi 10 Seattle
  ideBDS18,  // Delphi 10.1 Berlin
  ideBDS19,  // Delphi 10.2 Tokyo
  ideBDS20,  // Delphi 10.3 Rio
  ideBDS21,  // Delphi 10.4 Sydney
  ideBDS22,  // Delphi 11 Alexandria
  ideBDS23,  // Delphi 12 Athens
};

inline constexpr TDelphiIDEVersion LowBDSIDE = ideBDS17;
inline constexpr TDelphiIDEVersion HighBDSIDE = ideBDS23;

// Each function takes a value beyond HighBDSIDE as a broken invariant and raises an
// assertion failure.

// The package number: the ordinal + 17.
int DelphiIDEVersionNumber(TDelphiIDEVersion IDEVersion);
// "Delphi 12 Athens" and the like.
QString DelphiIDEName(TDelphiIDEVersion IDEVersion);
// "BDS 23" and the like.
QString DelphiIDEShortName(TDelphiIDEVersion IDEVersion);
// "Kyx_BDS23.so" and the like: the add-in library built for the IDE version.
QString JarnexIDEExpertName(TDelphiIDEVersion IDEVersion);

// The IDE the add-in runs in; unset until the add-in's start-up (or a test) calls
// SetLocalDelphiIDEVersion with the version the library was built for. Main thread only.
extern std::optional<TDelphiIDEVersion> LocalIDEVersion;
void SetLocalDelphiIDEVersion(TDelphiIDEVersion IDEVersion);
// The local IDE, HighBDSIDE while none is set.
TDelphiIDEVersion LocalDelphiIDEVersion();

}  // namespace kyx
