// The option page "About": the product's name and version, its web site, the support mail and
// the three documents that lie beside the add-in library.
#pragma once

#include "Options/Kyx.Options.Frame.h"

#include <QString>

class QLabel;

namespace kyx {

// "Kyx <major>.<minor>.<release> build <build>" of the module's file version; "Kyx - no version
// info" when the version record cannot be read.
QString JarnexVersionStr();
// The support mail link with its body: two empty lines, a separator line, the version, a
// separator line.
QString SupportMailLink();

class TKyxAboutForm : public TOptionsFrame {
  Q_OBJECT
public:
  explicit TKyxAboutForm(QWidget* AParent = nullptr);
  ~TKyxAboutForm() override;

  // The class object of the page ("About", "About", no parent).
  static TOptionsFrameClass Class();

  // The version and the links.
  void Initialize() override;

  // The module's version text in dspVersion.
  void UpdateVersion();
  // Label shows Title as a link to Link, with the hint "Go to: " and the link.
  void UpdateLinkLabel(QLabel* Label, const QString& Title, const QString& Link);

  // What a click on each link does. A document that cannot be opened raises EKvToolsException
  // naming it after "Unable to open"; so does the web site or the mail link.
  void OpenUserManual();
  void OpenFeatureJumpStart();
  void OpenJumpStart();
  void OpenWebSite();
  void OpenSupportMail();

  QLabel* lblWebSite() const { return FWebSite; }
  QLabel* lblSupport() const { return FSupport; }
  QLabel* lblUserManual() const { return FUserManual; }
  QLabel* lblFeatureJumpStart() const { return FFeatureJumpStart; }
  QLabel* lblJumpStart() const { return FJumpStart; }
  QLabel* dspAppName() const { return FAppName; }
  QLabel* dspVersion() const { return FVersion; }

private:
  QLabel* FAppIcon;
  QLabel* FAppName;
  QLabel* FVersion;
  QLabel* FWebSite;
  QLabel* FSupport;
  QLabel* FUserManual;
  QLabel* FFeatureJumpStart;
  QLabel* FJumpStart;
};

}  // namespace kyx
