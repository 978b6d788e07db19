// The "About" page of the viewer's options dialog: the logo with the product name and version,
// a few lines about the program and the way to its home page.
#pragma once

#include "Options/Kyx.Options.Frame.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kyx {

class TVirtualImageList;

// The viewer's home page.
inline constexpr char16_t KvTarvoHomePage[] = u"https://www.torvelsoftware.example/kvtarvo";

// "Version <major>.<minor>.<release> build <build>" from the program's version record, or
// "No version information available" when it cannot be read.
QString TarvoVersionText();
// Opens Address with the desktop's handler; a refusal (32 or less) raises EKvToolsException
// "Unable to reach web page." / "Use your web-browser to reach" / Address, one per line.
void OpenWebPage(const QString& Address);

class TAboutForm : public TOptionsFrame {
  Q_OBJECT
public:
  // The size of the logo.
  static constexpr int LogoSize = 240;

  explicit TAboutForm(QWidget* AOwner = nullptr);
  ~TAboutForm() override;

  static TOptionsFrameClass ClassRef();

  // The version label, the logo and the home page button's image.
  void Initialize() override;

  QLabel* Logo() const { return FLogo; }
  QLabel* ProductLabel() const { return FProductLabel; }
  QLabel* VersionLabel() const { return FVersionLabel; }
  QPlainTextEdit* Memo() const { return FMemo; }
  QLabel* HomePageLink() const { return FHomePageLink; }
  QPushButton* HomePageBtn() const { return FHomePageBtn; }
  TVirtualImageList* Images() const { return FImages; }

protected:
  void KyxStyleChanged() override;

private:
  void SetupImages();

  QLabel* FLogo = nullptr;
  QLabel* FProductLabel = nullptr;
  QLabel* FVersionLabel = nullptr;
  QPlainTextEdit* FMemo = nullptr;
  QLabel* FHomePageLink = nullptr;
  QPushButton* FHomePageBtn = nullptr;
  TVirtualImageList* FImages = nullptr;
};

// Registers the page class with the options dialog's registry.
void RegisterAboutFrm();

}  // namespace kyx
