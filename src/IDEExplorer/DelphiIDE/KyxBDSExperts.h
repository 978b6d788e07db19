// The wizard of the IDE versions the add-in is built for: the splash-screen and About-box
// entries, the application icon, and the debugger's list of ignored exception classes.
#pragma once

#include "IDEExplorer/DelphiIDE/JarnexExpert.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

namespace kyx {

class TdmImages;

// The texts the splash screen shows while the wizard starts, and after.
inline constexpr QStringView SKyxLoading = u"Kyx loading...";
inline constexpr QStringView SKyxLoaded = u"Kyx successfully loaded (%d ms)";

class TKyxBDSExpert : public TJarnexExpert {
public:
  ~TKyxBDSExpert() override;

  // The wizard the entry registers: constructed, then started (splash "Kyx loading...", the
  // start-up steps, VerifyIgnoredExceptions, splash "Kyx successfully loaded (<n> ms)").
  // When a step raises, everything done is undone and the exception goes on.
  static std::shared_ptr<TKyxBDSExpert> Create();

  TKyxIDEServicesClass IDEServicesClass() const override;

  // "Kyx Quillion for " and the display name of the IDE the add-in runs in.
  static QString GetSKUName();
  // Adds "EKvToolsException" to the value "Ignore Exception Classes" of the IDE's
  // "\Quality Insight" key (current user) unless a word of it already names that class.
  // Never raises once the key is open; nothing when it cannot be opened.
  static void VerifyIgnoredExceptions();
  // The splash screen's entry: "Kyx Quillion", the application icon, the version.
  void InsertSplashBitmap();
  // The About box's entry, when the IDE has an About box: "Kyx Quillion", the application
  // icon, GetSKUName and the version.
  void InsertAboutInfo();

  // The application icon's module, made on first use.
  TdmImages* GetdmImages();

protected:
  friend class TJarnexExpert;
  TKyxBDSExpert();
  void Init() override;
  // InsertSplashBitmap, then InsertAboutInfo.
  void InitExpert() override;

private:
  std::unique_ptr<TdmImages> FdmImages;
};

}  // namespace kyx
