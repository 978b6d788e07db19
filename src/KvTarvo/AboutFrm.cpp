#include "KvTarvo/AboutFrm.h"

#include "KvTarvo/Tarvo.Images.DM.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/ShellApi.h"
#include "World/AppExceptions.h"
#include "World/Kyx.Exceptions.h"
#include "World/VersRes.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kyx {

namespace {

// The colour of the texts over the logo: $F0F0F0.
constexpr TColor KLogoTextColor = ColorOf(0x00F0F0F0);


// The label is a child of the logo and is drawn on top of it. The size is relative to the default
// font: with 9 points, a delta of 1 gives 10.
QLabel* MakeLogoText(const QString& Name, QWidget* Logo, int PointSizeDelta, bool Bold) {
  auto* label = new QLabel(Logo);
  label->setObjectName(Name);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPointSize(font.pointSize() + PointSizeDelta);
  font.setBold(Bold);
  label->setFont(font);
  // A copy of the label's palette is changed and set back, so only the text colour differs from
  // the surroundings.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ColorToQColor(KLogoTextColor));
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

// The year is read when the page is built and is not refreshed while it exists.
QString MemoText() {
  return QStringLiteral(
             "The Structured Difference Viewer compares two files, or two versions of a Pascal unit "
             "class by class and member by member, and shows their lines side by side.\n\n"
             "Copyright \u00A9 %1 Torvel Software. All rights reserved.")
      .arg(QDate::currentDate().year());
}

}  // namespace

// File version 3.2.1 with build 45 gives "Version 3.2.1 build 45". A failure that arrives as an
// Exception becomes a fixed text, so missing version data does not keep the page from opening.
QString TarvoVersionText() {
  try {
    TVersionRes version;
    if (!AutoLoadModuleVersResource) version.LoadModuleInfo();
    return Format(u"%s %d.%d.%d %s %d",
                  {QStringLiteral("Version"), int(version.FileVersionMaj()), int(version.FileVersionMin()),
                   int(version.FileVersionRel()), QStringLiteral("build"), int(version.FileVersionBld())});
  } catch (const Exception&) {
    return QStringLiteral("No version information available");
  }
}

void OpenWebPage(const QString& Address) {
  // ShellExecute's convention: values above 32 mean success. So 33 passes, while 2 (file not
  // found) throws.
  if (ShellOpen(Address) <= 32)
    throw EKvToolsException(
        Format(u"Unable to reach web page.\nUse your web-browser to reach\n%s", {Address}));
}

TAboutForm::TAboutForm(QWidget* AOwner) : TOptionsFrame(AOwner) {
  setObjectName(QStringLiteral("AboutForm"));
  FImages = new TVirtualImageList(this, 16, 16);
  FImages->setObjectName(QStringLiteral("ImageList"));

  FLogo = new QLabel(this);
  FLogo->setObjectName(QStringLiteral("Logo"));
  FLogo->setFixedSize(LogoSize, LogoSize);
  FProductLabel = MakeLogoText(QStringLiteral("ProductLabel"), FLogo, 1, true);
  FProductLabel->setWordWrap(true);
  FProductLabel->setText(QStringLiteral("Structured Difference Viewer"));
  FVersionLabel = MakeLogoText(QStringLiteral("VersionLabel"), FLogo, 0, false);
  auto* logoLayout = new QVBoxLayout(FLogo);
  // The stretch takes the free height above the texts and pushes them to the bottom of the logo,
  // 12 pixels from its edge.
  logoLayout->addStretch(1);
  logoLayout->addWidget(FProductLabel);
  logoLayout->addWidget(FVersionLabel);
  logoLayout->addSpacing(12);

  FMemo = new QPlainTextEdit(this);
  FMemo->setObjectName(QStringLiteral("Memo"));
  FMemo->setReadOnly(true);
  FMemo->setPlainText(MemoText());
  FHomePageLink = new QLabel(this);
  FHomePageLink->setObjectName(QStringLiteral("HomePageLink"));
  const QString address = QString::fromUtf16(KvTarvoHomePage);
  // The one argument fills both places, target and visible text. It is escaped because an
  // ampersand in an address would otherwise be read as the start of an HTML entity.
  FHomePageLink->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
  FHomePageLink->setTextFormat(Qt::RichText);
  FHomePageLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // With this on, QLabel would open the link itself and not emit linkActivated, bypassing
  // OpenWebPage and its error message.
  FHomePageLink->setOpenExternalLinks(false);
  FHomePageBtn = new QPushButton(QStringLiteral("&Home Page"), this);
  FHomePageBtn->setObjectName(QStringLiteral("HomePageBtn"));
  // Otherwise Enter in a surrounding dialog could press this button.
  FHomePageBtn->setAutoDefault(false);

  auto* linkRow = new QHBoxLayout;
  linkRow->addWidget(FHomePageLink, 1);
  linkRow->addWidget(FHomePageBtn);
  auto* rightColumn = new QVBoxLayout;
  rightColumn->addWidget(FMemo, 1);
  rightColumn->addLayout(linkRow);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FLogo, 0, Qt::AlignTop);
  layout->addLayout(rightColumn, 1);

  // OpenWebPage can throw, and Qt does not support exceptions leaving a slot, so both handlers are
  // wrapped in GuardedSlot.
  connect(FHomePageLink, &QLabel::linkActivated, this, GuardedSlot([](const QString& Link) { OpenWebPage(Link); }));
  // The address is captured by value, as the local ends with the constructor while the slot lives
  // on.
  connect(FHomePageBtn, &QPushButton::clicked, this, GuardedSlot([address] { OpenWebPage(address); }));
}

TAboutForm::~TAboutForm() = default;

TOptionsFrameClass TAboutForm::ClassRef() {
  // Static, because callers get its address, which has to stay valid after the call.
  static const TOptionsFrameClassOf<TAboutForm> classRef(QStringLiteral("TAboutForm"), QStringLiteral("About"),
                                                         QStringLiteral("About"));
  return &classRef;
}

void TAboutForm::Initialize() {
  TOptionsFrame::Initialize();
  FVersionLabel->setText(TarvoVersionText());
  SetupImages();
}

void TAboutForm::KyxStyleChanged() {
  TOptionsFrame::KyxStyleChanged();
  SetupImages();
}

// Runs at Initialize and at every style change, so the list is emptied first or the images would
// pile up. They are then found by name, which keeps this independent of the order they were added
// in.
void TAboutForm::SetupImages() {
  FImages->Clear();
  AddTarvoImages(*FImages, {int(tiHome), int(tiKyx)});
  // Asked for at LogoSize instead of the list's own 16 by 16, to fill the fixed-size label.
  FLogo->setPixmap(FImages->Pixmap(FImages->IndexOfName(QStringLiteral("Kyx")), true, LogoSize));
  // The button shows its image-list image in place of a glyph of its own.
  FHomePageBtn->setIcon(FImages->Icon(FImages->IndexOfName(QStringLiteral("Home"))));
}

void RegisterAboutFrm() { EnvOptionsRegistry().RegisterFrame(TAboutForm::ClassRef()); }

}  // namespace kyx
