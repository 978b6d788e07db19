/*
 * Places two image buttons inside a line edit and keeps its text clear of them. The edit owns both
 * button objects and their shared settings: the image list, the frame and the theme. A change to
 * visibility, images or style runs UpdateButtons, which places both glyphs and then recomputes the
 * text margin. A click goes from the glyph through its button to the edit's matching event.
 */
#include "Controls/ExtButtonedEdit.h"

#include "Platform/Vcl/Graphics.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/Themes.h"
#include "World/AppExceptions.h"

#include <QEvent>
#include <QStyle>
#include <QToolButton>

namespace kyx {

// For an edit 200 by 24 with frame 2 and 16 by 16 images, styled, the right button gets x 182 and
// y 4, and the left one x 166 while the right one shows. Without styles both sit one pixel further
// left.
QRect ExtEditButtonBounds(int EditWidth, int EditHeight, int FrameWidth, int IW, int IH, bool IsLeft,
                          bool RightVisible, bool StylesEnabled) {
  int x = EditWidth - IW - FrameWidth;
  if (!StylesEnabled) x -= 1;
  if (IsLeft && RightVisible) x -= IW;
  // The glyph is centred in the edit's height (the frame counts here, as it is part of the
  // widget).
  const int y = qMax(0, (EditHeight - IH) / 2);
  return QRect(x, y, IW, IH);
}

// --- TExtEditButton ----------------------------------------------------------------------------

TExtEditButton::TExtEditButton(TExtButtonedEdit* AEditControl, bool IsLeft)
    : FEditControl(AEditControl), FGlyph(new QToolButton(AEditControl)), FIsLeft(IsLeft) {
  FGlyph->setObjectName(IsLeft ? QStringLiteral("LeftButton") : QStringLiteral("RightButton"));
  FGlyph->setAutoRaise(true);
  // A click must not take the keyboard focus from the edit.
  FGlyph->setFocusPolicy(Qt::NoFocus);
  // Without its own cursor the glyph would inherit the edit's text cursor.
  FGlyph->setCursor(Qt::ArrowCursor);
  FGlyph->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0px; }"));
  FGlyph->hide();
  QObject::connect(FGlyph, &QToolButton::clicked, AEditControl, [this] {
    GuardedCall([this] {
      // The event is read at the click, so a handler assigned or replaced later is the one called.
      // It receives a null sender.
      TNotifyEvent& handler = FIsLeft ? FEditControl->OnLeftButtonClick : FEditControl->OnRightButtonClick;
      if (handler) handler(nullptr);
    });
  });
}

TExtEditButton::~TExtEditButton() = default;

void TExtEditButton::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // Both buttons are placed again, as the left one's position depends on whether the right one
  // shows.
  FEditControl->UpdateButtons();
}

void TExtEditButton::SetImageIndex(int Value) {
  FImageIndex = Value;
  UpdateImage();
}

bool TExtEditButton::Enabled() const { return FGlyph->isEnabled(); }
void TExtEditButton::SetEnabled(bool Value) { FGlyph->setEnabled(Value); }
QString TExtEditButton::Hint() const { return FHint; }

void TExtEditButton::SetHint(const QString& Value) {
  FHint = Value;
  // The text stays in FHint while hints are off, so switching them on again brings it back.
  FGlyph->setToolTip(FShowHint ? FHint : QString());
}

void TExtEditButton::SetShowHint(bool Value) {
  FShowHint = Value;
  FGlyph->setToolTip(FShowHint ? FHint : QString());
}

void TExtEditButton::UpdateBounds() {
  TCustomImageList* images = FEditControl->Images();
  const int iw = images ? images->Width() : 0;
  const int ih = images ? images->Height() : 0;
  const int frame = FEditControl->hasFrame() ? FEditControl->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
  FGlyph->setGeometry(ExtEditButtonBounds(FEditControl->width(), FEditControl->height(), frame, iw, ih, FIsLeft,
                                          FEditControl->RightButton().Visible(), TKyxStyle::IsStyled()));
  FGlyph->setIconSize(QSize(iw, ih));
  FGlyph->setVisible(FVisible);
}

void TExtEditButton::UpdateImage() {
  TCustomImageList* images = FEditControl->Images();
  // An index outside the list, such as the initial -1, clears the icon.
  if (images && FImageIndex >= 0 && FImageIndex < images->Count()) FGlyph->setIcon(images->Icon(FImageIndex));
  else FGlyph->setIcon(QIcon());
  FGlyph->update();
}

// --- TExtButtonedEdit --------------------------------------------------------------------------

TExtButtonedEdit::TExtButtonedEdit(QWidget* Parent)
    : QLineEdit(Parent),
      FLeftButton(std::make_unique<TExtEditButton>(this, true)),
      FRightButton(std::make_unique<TExtEditButton>(this, false)) {
  TKyxStyle::ApplyTheme(this);
  // The callback uses both buttons, so it is registered only once they exist.
  FStyleIntf = TKyxStyle::Subscribe([this] {
    TKyxStyle::ApplyTheme(this);
    StyleChanged();
    update();
  });
  StyleChanged();
}

// Ends the theme subscription before the buttons it uses are destroyed.
TExtButtonedEdit::~TExtButtonedEdit() { FStyleIntf.reset(); }

void TExtButtonedEdit::SetImages(TCustomImageList* Value) {
  FImages = Value;
  FLeftButton->UpdateImage();
  FRightButton->UpdateImage();
  // The new list may have another image size, which changes the bounds and the margin.
  UpdateButtons();
}

// With images 16 wide, one visible button reserves 18 pixels and two reserve 36.
void TExtButtonedEdit::UpdateEditMargins() {
  const int iw = FImages ? FImages->Width() : 0;
  int m = 0;
  if (FLeftButton->Visible()) m += iw + 2;
  if (FRightButton->Visible()) m += iw + 2;
  setTextMargins(0, 0, m, 0);
  update();
}

void TExtButtonedEdit::StyleChanged() {
  QPalette palette = this->palette();
  if (TKyxStyle::IsStyled()) {
    palette.setColor(QPalette::Base, ColorToQColor(TKyxStyle::GetStyleColor(scEdit)));
    setPalette(palette);
  }
  FLeftButton->Glyph()->update();
  FRightButton->Glyph()->update();
}

void TExtButtonedEdit::UpdateButtons() {
  FLeftButton->UpdateBounds();
  FRightButton->UpdateBounds();
  UpdateEditMargins();
}

void TExtButtonedEdit::resizeEvent(QResizeEvent* Event) {
  QLineEdit::resizeEvent(Event);
  FLeftButton->UpdateBounds();
  // The margin is left alone here, since it depends on image width and visibility, not on the
  // edit's size.
  FRightButton->UpdateBounds();
}

void TExtButtonedEdit::changeEvent(QEvent* Event) {
  QLineEdit::changeEvent(Event);
  // A new style can have another frame width, which moves the buttons.
  if (Event->type() == QEvent::StyleChange) UpdateButtons();
}

}  // namespace kyx
