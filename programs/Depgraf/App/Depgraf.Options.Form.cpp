/*
 * Gives the options dialog its drawn icons and keeps its two group headers bold. The constructor
 * draws both icons in code, puts one shared hint picture into every hint image of the base form,
 * and sets the headers' font through ScaleChanged. The event handler calls ScaleChanged again when
 * the window changes screen.
 */
#include "Depgraf.Options.Form.h"

#include "Controls/KvHintImages.h"
#include "Platform/Vcl/ImgList.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace kyx {

namespace {

QIcon DrawnIcon(const QColor& Fill, const QString& Letter) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Fill);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(2, 2, 28, 28);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setBold(true);
  font.setPixelSize(20);
  painter.setFont(font);
  painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, Letter);
  return QIcon(pixmap);
}

}  // namespace

TUnitDependencyOptionsForm::TUnitDependencyOptionsForm(QWidget* AOwner)
    : TDependencyOptionsForm(AOwner), FHintImages(new TVirtualImageList(this, 16, 16)) {
  setWindowIcon(DrawnIcon(QColor(0x2B, 0x4C, 0x7E), QStringLiteral("D")));
  // AddNamed returns the picture's index, which the loop below hands to each hint image together
  // with the list.
  const int hint = FHintImages->AddNamed(QStringLiteral("Hint"), DrawnIcon(QColor(0x1E, 0x88, 0xE5), QStringLiteral("?")));
  for (TKvHintImage* image : HintImages()) {
    image->SetImages(FHintImages);
    image->SetImageIndex(hint);
  }
  ScaleChanged();
}

TUnitDependencyOptionsForm::~TUnitDependencyOptionsForm() = default;

void TUnitDependencyOptionsForm::Register() {
  RegisterFormClass(DependencyOptionsFormClassOf<TUnitDependencyOptionsForm>());
}

void TUnitDependencyOptionsForm::ScaleChanged() {
  for (QLabel* header : {ProjectHeader(), ConditionalHeader()}) {
    // Either header may be null and is then skipped.
    if (!header) continue;
    QFont font = this->font();
    font.setBold(true);
    header->setFont(font);
  }
}

bool TUnitDependencyOptionsForm::event(QEvent* Event) {
  // The base class handles the event first, so ScaleChanged copies the form's font as that
  // handling left it.
  const bool result = TDependencyOptionsForm::event(Event);
  if (Event->type() == QEvent::ScreenChangeInternal)
    ScaleChanged();
  return result;
}

}  // namespace kyx
