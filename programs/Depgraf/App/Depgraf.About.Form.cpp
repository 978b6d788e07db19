#include "Depgraf.About.Form.h"

#include "Platform/Windows/ShellApi.h"
#include "World/Kyx.Exceptions.h"
#include "World/VersRes.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace kyx {

namespace {

// The picture at the left: a small dependency graph.
QPixmap AboutPicture() {
  QPixmap picture(96, 120);
  picture.fill(QColor(0x2B, 0x4C, 0x7E));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF nodes[] = {{48, 24}, {24, 60}, {72, 60}, {48, 96}};
  painter.setPen(QPen(QColor(0xE0, 0xE8, 0xF0), 2));
  // Nodes 0, 1, 2 and 3 form a diamond, and the last pair {3, 0} closes a cycle such as 0, 1, 3,
  // 0. The lines run from centre to centre and are drawn before the nodes, so the filled circles
  // cover their ends.
  for (const auto& [from, to] : {std::pair{0, 1}, {0, 2}, {1, 3}, {2, 3}, {3, 0}}) painter.drawLine(nodes[from], nodes[to]);
  painter.setBrush(QColor(0xF2, 0xA9, 0x00));
  for (const QPointF& node : nodes) painter.drawEllipse(node, 8, 8);
  return picture;
}

}  // namespace

QString TVornAboutForm::WebAddress() { return QStringLiteral("https://www.torvelsoftware.com/kyx"); }

TVornAboutForm::TVornAboutForm(QWidget* AOwner) : TBaseForm(AOwner) {
  setObjectName(QStringLiteral("VornAboutForm"));
  setWindowTitle(QStringLiteral("About Dependency Analyzer"));
  auto* layout = new QHBoxLayout(this);
  auto* picture = new QLabel(this);
  picture->setPixmap(AboutPicture());
  picture->setAlignment(Qt::AlignTop);
  layout->addWidget(picture);
  auto* texts = new QVBoxLayout();
  layout->addLayout(texts, 1);
  auto* title = new QLabel(QStringLiteral("Kyx"), this);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
  titleFont.setBold(true);
  title->setFont(titleFont);
  texts->addWidget(title);
  auto* subtitle = new QLabel(QStringLiteral("Unit Dependency Analyzer"), this);
  QFont bold = subtitle->font();
  bold.setBold(true);
  subtitle->setFont(bold);
  texts->addWidget(subtitle);
  TVersionRes& version = VersionResource();
  lblVersion = new QLabel(version.VersionAsStr(), this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  texts->addWidget(lblVersion);
  lblCopyright = new QLabel(QStringLiteral("Copyright: ") + version.VersionInfo(QStringLiteral("LegalCopyright")), this);
  lblCopyright->setObjectName(QStringLiteral("lblCopyright"));
  texts->addWidget(lblCopyright);
  lblWebLink = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(WebAddress()), this);
  lblWebLink->setObjectName(QStringLiteral("lblWebLink"));
  // The label is not told to open external links itself, so a click only emits linkActivated, and
  // the connection below decides what happens.
  lblWebLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(lblWebLink, &QLabel::linkActivated, this, [this] { OpenWebLink(); });
  texts->addWidget(lblWebLink);
  // Takes up the spare height, which keeps the button at the bottom.
  texts->addStretch(1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  texts->addWidget(buttons);
}

TVornAboutForm::~TVornAboutForm() = default;

void TVornAboutForm::OpenWebLink() {
  // A result of 32 or less counts as failure, as with ShellExecute; the message then shows the
  // address so the user can still reach it by hand.
  if (ShellOpen(WebAddress()) <= 32)
    throw EKvToolsException(QStringLiteral("Unable to reach web.\r\nUse your web-browser to reach:\r\n") + WebAddress());
}

}  // namespace kyx
