/*
 * Shows the program's name, icon and version on an "About" page with links to the web site,
 * support mail and documents, and builds the support mail link with the version in its body. The
 * constructor sets up the fixed texts and connects the links; Initialize then fills in the version
 * and the document links. A click runs an Open method, which asks for its target afresh instead of
 * using the one in the label. Version read failures become a fixed text, while a document that
 * cannot be opened raises an exception with a message for the user.
 */
#include "IDEExplorer/Options/KyxAboutFrm.h"

#include "Common/ProductInfo.h"
#include "IDEExplorer/Options/OptionPageControls.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/ShellApi.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "World/VersRes.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

namespace {

const QString SProductName = QStringLiteral("Kyx Quillion");
const QString SUserManual = QStringLiteral("User Manual");
const QString SFeaturesJumpstart = QStringLiteral("Features Jumpstart");
const QString SJumpstart = QStringLiteral("Jumpstart");
// The %s is filled with the file name by OpenDocument. This text is kept apart from the page
// message because the manual needs a PDF reader, whereas the jumpstart pages do not.
const QString SManualOpenFailed = QStringLiteral(
    "Unable to open \"%s\".\nThe file may be missing, or no application is installed that opens the document.\n"
    "Do you have a PDF reader (like Acrobat Reader) installed?");
const QString SPageOpenFailed = QStringLiteral(
    "Unable to open \"%s\".\nThe file may be missing, an unavailable internet connection may keep it from "
    "loading, or no application is installed that opens the document.");
// The body of the support mail, around the version: two empty lines and a separator line
// before it, a separator line after it.
const QString SMailBodyHead = QStringLiteral("%0D%0A%0D%0A======================%0D%0A");
// %0D%0A is a line break in the percent encoding that a mailto link requires. These parts are
// joined with + and not passed through Format, which would read their percent signs as the start
// of placeholders.
const QString SMailBodyTail = QStringLiteral("%0D%0A======================%0D%0A");

class TAboutClass : public TOptionsFrameClassOf<TKyxAboutForm> {
public:
  TAboutClass()
      : TOptionsFrameClassOf(QStringLiteral("TKyxAboutForm"), QStringLiteral("About"), QStringLiteral("About")) {}
};

// Opens a document with the desktop's handler; a refusal raises Message naming it.
void OpenDocument(const QString& FileName, const QString& Message) {
  // ShellOpen follows the convention of ShellExecute: results up to 32 are error codes and larger
  // ones mean success, so 32 raises and 33 does not.
  if (ShellOpen(FileName) <= 32) throw EKvToolsException(Format(Message, {FileName}));
}

// The record of the module's file; raises when it cannot be read.
std::unique_ptr<TVersionRes> ModuleVersion() {
  auto version = std::make_unique<TVersionRes>();
  // Loads by hand only when the global switch for automatic loading is off. A failure leaves as an
  // exception, which both callers turn into their fallback text.
  if (!AutoLoadModuleVersResource) version->LoadModuleInfo();
  return version;
}

}  // namespace

// Version parts 7, 2, 1 and 345 give "Kyx 7.2.1 build 345". As the catch supplies a text too, a
// support mail can still be written when the version record cannot be read.
QString JarnexVersionStr() {
  try {
    const std::unique_ptr<TVersionRes> version = ModuleVersion();
    return Format(u"Kyx %d.%d.%d build %d", {int(version->FileVersionMaj()), int(version->FileVersionMin()),
                                             int(version->FileVersionRel()), int(version->FileVersionBld())});
  } catch (const Exception&) {
    return QStringLiteral("Kyx - no version info");
  }
}

QString SupportMailLink() {
  return QStringLiteral("mailto:") + KyxSupportMailAddress.toString() + QStringLiteral("?body=") + SMailBodyHead +
         JarnexVersionStr() + SMailBodyTail;
}

TKyxAboutForm::TKyxAboutForm(QWidget* AParent)
    : TOptionsFrame(AParent),
      FAppIcon(new QLabel(this)),
      FAppName(new QLabel(SProductName, this)),
      FVersion(new QLabel(this)),
      FWebSite(NewLinkLabel(this, "lblWebSite")),
      FSupport(NewLinkLabel(this, "lblSupport")),
      FUserManual(NewLinkLabel(this, "lblUserManual")),
      FFeatureJumpStart(NewLinkLabel(this, "lblFeatureJumpStart")),
      FJumpStart(NewLinkLabel(this, "lblJumpStart")) {
  setObjectName(QStringLiteral("KyxAboutForm"));
  FAppIcon->setObjectName(QStringLiteral("AppIcon"));
  // An application without a window icon gets a placeholder made from the product name, so the
  // label does not stay empty.
  const QIcon appIcon =
      QApplication::windowIcon().isNull() ? TPlaceholderImages::Icon(SProductName) : QApplication::windowIcon();
  FAppIcon->setPixmap(appIcon.pixmap(48, 48));
  FAppName->setObjectName(QStringLiteral("dspAppName"));
  QFont nameFont = FAppName->font();
  nameFont.setBold(true);
  // Scales the label's own font, so the heading follows the desktop's font size: 10 points become
  // 15.
  nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
  FAppName->setFont(nameFont);
  FVersion->setObjectName(QStringLiteral("dspVersion"));

  const QString site = KyxWebSiteURL.toString();
  FWebSite->setText(LinkCaption(site, site));
  FWebSite->setToolTip(QStringLiteral("Go to: ") + site);
  const QString mail = KyxSupportMailAddress.toString();
  FSupport->setText(LinkCaption(QStringLiteral("mailto:") + mail, mail));
  FSupport->setToolTip(QStringLiteral("Write to: ") + mail);

  auto* heading = new QVBoxLayout;
  heading->addWidget(FAppName);
  heading->addWidget(FVersion);
  auto* top = new QHBoxLayout;
  top->addWidget(FAppIcon, 0, Qt::AlignTop);
  top->addLayout(heading, 1);
  auto* links = new QGridLayout;
  int row = 0;
  // Puts caption and link in one row and moves row on only after the link. The three calls fill
  // rows 0 to 2; the two jumpstart links then take rows 3 and 4 without a caption, so they read as
  // part of "Documents:".
  const auto addRow = [&](const QString& Caption, QLabel* Link) {
    links->addWidget(new QLabel(Caption, this), row, 0);
    links->addWidget(Link, row++, 1);
  };
  addRow(QStringLiteral("Web site:"), FWebSite);
  addRow(QStringLiteral("Support:"), FSupport);
  addRow(QStringLiteral("Documents:"), FUserManual);
  links->addWidget(FFeatureJumpStart, row++, 1);
  links->addWidget(FJumpStart, row++, 1);
  links->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addSpacing(12);
  layout->addLayout(links);
  layout->addStretch(1);

  // The handlers can raise, and Qt does not support exceptions that leave a slot, so each is
  // wrapped in GuardedSlot. They ignore the address that linkActivated delivers.
  connect(FWebSite, &QLabel::linkActivated, this, GuardedSlot([this] { OpenWebSite(); }));
  connect(FSupport, &QLabel::linkActivated, this, GuardedSlot([this] { OpenSupportMail(); }));
  connect(FUserManual, &QLabel::linkActivated, this, GuardedSlot([this] { OpenUserManual(); }));
  connect(FFeatureJumpStart, &QLabel::linkActivated, this, GuardedSlot([this] { OpenFeatureJumpStart(); }));
  connect(FJumpStart, &QLabel::linkActivated, this, GuardedSlot([this] { OpenJumpStart(); }));
}

TKyxAboutForm::~TKyxAboutForm() = default;

TOptionsFrameClass TKyxAboutForm::Class() {
  static const TAboutClass instance;
  return &instance;
}

// Runs the inherited step first, then sets the texts that depend on the installation. The file
// names are not checked here; a missing document is reported when its link is clicked.
void TKyxAboutForm::Initialize() {
  TOptionsFrame::Initialize();
  UpdateVersion();
  UpdateLinkLabel(FUserManual, SUserManual, UserManualFileName());
  UpdateLinkLabel(FFeatureJumpStart, SFeaturesJumpstart, FeatureJumpStartFileName());
  UpdateLinkLabel(FJumpStart, SJumpstart, JumpStartFileName());
}

void TKyxAboutForm::UpdateVersion() {
  try {
    // Uses the record's own text form, not the wording of JarnexVersionStr, so label and mail can
    // show the version differently.
    FVersion->setText(ModuleVersion()->VersionAsStr());
  } catch (const Exception&) {
    FVersion->setText(QStringLiteral("Kyx - no version info"));
  }
}

void TKyxAboutForm::UpdateLinkLabel(QLabel* Label, const QString& Title, const QString& Link) {
  // The target goes first and the visible title second. The tool tip shows the full target, which
  // the title hides.
  Label->setText(LinkCaption(Link, Title));
  Label->setToolTip(QStringLiteral("Go to: ") + Link);
}

void TKyxAboutForm::OpenUserManual() { OpenDocument(UserManualFileName(), SManualOpenFailed); }
void TKyxAboutForm::OpenFeatureJumpStart() { OpenDocument(FeatureJumpStartFileName(), SPageOpenFailed); }
void TKyxAboutForm::OpenJumpStart() { OpenDocument(JumpStartFileName(), SPageOpenFailed); }
void TKyxAboutForm::OpenWebSite() { OpenLinkTarget(KyxWebSiteURL.toString()); }
// Builds the link at the click, so the version is read then, and passes the bare address along as
// a second argument.
void TKyxAboutForm::OpenSupportMail() { OpenLinkTarget(SupportMailLink(), KyxSupportMailAddress.toString()); }

}  // namespace kyx
