/*
 * Shows the tip of the day in a frame: a collapsible category panel whose body holds the tip text
 * above a tool bar with the navigation buttons and the tip's picture. The position in the tips is
 * kept in TipsStore(); the buttons move it there and UpdateTip reads the current tip back into the
 * label and picture. New text or a new label width leads to FitTip, which sets the frame's minimum
 * height. Collapsing the panel hides the whole frame, so Show expands the panel before showing the
 * frame. Colours come from the current style and pictures from the frame's image list or the
 * shared one.
 */
#include "IDEExplorer/Kyx.TipsWindow.Frame.h"

#include "Common/Kyx.ImagesConst.h"
#include "Controls/ImgButtons.h"
#include "Controls/KvTips.h"
#include "Controls/Kyx.ToolbarHelper.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "Platform/Vcl/ImgList.h"
#include "World/AppExceptions.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kyx {

namespace {

const QString SImageHint = QStringLiteral("Image associated with operation in Tip.");

// The colour of the current style for Which of the category panel group, when the style
// defines one.
void TakeElementColor(TElementColor Which, const std::function<void(const QColor&)>& Apply) {
  // Apply is not called when the style lacks the element, so the panel keeps the colour it had.
  TColor color = clNone;
  if (TKyxStyle::GetCurrentStyle()->GetElementColor(teCategoryPanelGroup, Which, color)) Apply(ColorToQColor(color));
}

}  // namespace

// --- TCategoryPanel -------------------------------------------------------------------------

// The header of a category panel: it draws through its panel and toggles it on a click.
class TCategoryPanelHeader : public QWidget {
public:
  explicit TCategoryPanelHeader(TCategoryPanel* APanel) : QWidget(APanel), FPanel(APanel) {
    setFixedHeight(TCategoryPanel::KHeaderHeight);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent*) override { FPanel->PaintHeader(this); }
  void mouseReleaseEvent(QMouseEvent* Event) override {
    QWidget::mouseReleaseEvent(Event);
    // A release outside the header does nothing, so a press can be abandoned by dragging off
    // before letting go.
    if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
      CallGuarded([this] { FPanel->SetCollapsed(!FPanel->Collapsed()); });
  }

private:
  TCategoryPanel* FPanel;
};

TCategoryPanel::TCategoryPanel(const QString& ACaption, QWidget* AParent)
    : QWidget(AParent), FCaption(ACaption), FHeader(new TCategoryPanelHeader(this)), FBody(new QWidget(this)) {
  FHeader->setObjectName(QStringLiteral("Header"));
  FBody->setObjectName(QStringLiteral("Body"));
  // Without this the body would not paint the Window colour that Restyle puts into its palette.
  FBody->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(FHeader);
  layout->addWidget(FBody, 1);
}

TCategoryPanel::~TCategoryPanel() = default;

void TCategoryPanel::SetCollapsed(bool Value) {
  if (Value == FCollapsed) return;
  // The state and the body's visibility change before the callbacks run, so a handler already sees
  // the new state. Setting the same value again returns above and fires neither callback.
  FCollapsed = Value;
  FBody->setVisible(!Value);
  FHeader->update();
  if (Value && OnCollapse) OnCollapse();
  if (!Value && OnExpand) OnExpand();
}

// A null list is allowed: PaintHeader then draws no picture and the caption moves to the left
// edge.
void TCategoryPanel::SetImages(TCustomImageList* Value) {
  FImages = Value;
  FHeader->update();
}

void TCategoryPanel::SetCollapsedImageIndex(int Value) {
  FCollapsedImageIndex = Value;
  FHeader->update();
}

void TCategoryPanel::SetExpandedImageIndex(int Value) {
  FExpandedImageIndex = Value;
  FHeader->update();
}

void TCategoryPanel::SetGradientBaseColor(const QColor& Value) {
  FGradientBaseColor = Value;
  FHeader->update();
}

void TCategoryPanel::SetGradientColor(const QColor& Value) {
  FGradientColor = Value;
  FHeader->update();
}

// Unlike the other colours, this one belongs to the body, so it goes through the palette and not
// through a header repaint.
void TCategoryPanel::SetColor(const QColor& Value) {
  FColor = Value;
  Restyle();
}

void TCategoryPanel::SetHeaderFontColor(const QColor& Value) {
  FHeaderFontColor = Value;
  FHeader->update();
}

// An invalid FColor means none was set; the body then takes the panel's own window colour.
void TCategoryPanel::Restyle() {
  QPalette palette = FBody->palette();
  palette.setColor(QPalette::Window, FColor.isValid() ? FColor : this->palette().color(QPalette::Window));
  FBody->setPalette(palette);
}

// Fills from the base colour at the top to the gradient colour at the bottom. Each colour that is
// still invalid falls back to the header's palette, so the header can be painted before a style
// has supplied any.
void TCategoryPanel::PaintHeader(QWidget* Header) {
  QPainter painter(Header);
  const QRect area = Header->rect();
  const QPalette& palette = Header->palette();
  QLinearGradient gradient(area.topLeft(), area.bottomLeft());
  gradient.setColorAt(0, FGradientBaseColor.isValid() ? FGradientBaseColor : palette.color(QPalette::Light));
  gradient.setColorAt(1, FGradientColor.isValid() ? FGradientColor : palette.color(QPalette::Button));
  painter.fillRect(area, gradient);
  int x = 4;
  // The picture is centred vertically and pushes the caption right: with a 16 pixel wide image the
  // text starts at 4 + 16 + 4 = 24, without one at 4.
  if (FImages && HeaderImageIndex() >= 0) {
    FImages->Draw(painter, x, (area.height() - FImages->Height()) / 2, HeaderImageIndex());
    x += FImages->Width() + 4;
  }
  QFont font = Header->font();
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(FHeaderFontColor.isValid() ? FHeaderFontColor : palette.color(QPalette::ButtonText));
  painter.drawText(area.adjusted(x, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, FCaption);
}

// --- TTipsWindowFrame -----------------------------------------------------------------------

TTipsWindowFrame::TTipsWindowFrame(QWidget* AParent)
    : TBaseFrame(AParent),
      FActionList(new TActionList(this)),
      FPreviousAction(new TAction(FActionList)),
      FNextAction(new TAction(FActionList)),
      FOptionsAction(new TAction(FActionList)),
      FCategoryPanel(new TCategoryPanel(QStringLiteral("Tip of the day"), this)),
      FToolBar(new TToolBar(FCategoryPanel->Body())),
      FTipsImage(new TImageListImage(FToolBar)),
      FTipsLabel(new QLabel(FCategoryPanel->Body())) {
  // The initialisers build on one another: the actions need FActionList, the tool bar and label
  // need the panel's body, and the picture needs the tool bar. The fields must be declared in that
  // order, because C++ initialises members in declaration order.
  setObjectName(QStringLiteral("TipsWindowFrame"));
  FPreviousAction->SetCaption(QStringLiteral("Previous"));
  FPreviousAction->SetHint(QStringLiteral("Previous Tip"));
  FPreviousAction->OnExecute = [this](TObject*) { PreviousClick(); };
  FNextAction->SetCaption(QStringLiteral("Next"));
  FNextAction->SetHint(QStringLiteral("Next Tip"));
  FNextAction->OnExecute = [this](TObject*) { NextClick(); };
  FOptionsAction->SetCaption(QStringLiteral("Options"));
  FOptionsAction->SetHint(QStringLiteral("Tip of the day options"));
  FOptionsAction->OnExecute = [this](TObject*) { OptionsClick(); };

  FCategoryPanel->SetCollapsedImageIndex(KCollapsedImage);
  FCategoryPanel->SetExpandedImageIndex(KExpandedImage);
  // Collapsing does not leave a bare header behind; it takes the whole frame off the screen.
  FCategoryPanel->OnCollapse = [this] { hide(); };

  FTipsLabel->setObjectName(QStringLiteral("TipsLabel"));
  FTipsLabel->setWordWrap(true);
  FTipsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Tips are shown literally, so characters such as < and & are not read as markup.
  FTipsLabel->setTextFormat(Qt::PlainText);
  FTipsLabel->setContentsMargins(4, 4, 4, 4);
  // The wrapped text's height depends on the label's width, so eventFilter watches its resizes.
  FTipsLabel->installEventFilter(this);

  FToolBar->SetName(QStringLiteral("ToolBar"));
  FToolBar->SetShowCaptions(true);
  FToolBar->SetList(true);
  FToolBar->SetAutoSize(true);
  for (TAction* action : {FPreviousAction, FNextAction, FOptionsAction}) {
    auto* button = new TToolButton(FToolBar);
    // The name is built from the caption, for example PreviousButton, so the captions must be set
    // before this loop.
    button->SetName(action->Caption() + QStringLiteral("Button"));
    button->SetAction(action);
    FToolBar->AppendItem(button);
  }
  FTipsImage->setObjectName(QStringLiteral("TipsImage"));
  FTipsImage->setFixedSize(16, 16);
  FToolBar->AppendItem(FTipsImage);

  auto* body = new QVBoxLayout(FCategoryPanel->Body());
  body->setContentsMargins(0, 0, 0, 0);
  body->setSpacing(0);
  // The stretch gives spare height to the text; the tool bar stays below it.
  body->addWidget(FTipsLabel, 1);
  body->addWidget(FToolBar);

  // The panel fills the frame but for a pixel on each side.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(FCategoryPanel);
}

TTipsWindowFrame::~TTipsWindowFrame() = default;

// Collapsing hid the body as well as the frame, so showing the frame alone would bring back only
// the header.
void TTipsWindowFrame::Show() {
  FCategoryPanel->Expand();
  show();
}

TCustomImageList* TTipsWindowFrame::FrameImages() const { return ImageList() ? ImageList() : KyxImages; }

void TTipsWindowFrame::UpdateTip() {
  const TTipsStore& store = TipsStore();
  FTipsLabel->setText(store.CurrentTip());
  // The details can be null; the index is then -1, the picture falls back to the frame's list and
  // the hint is cleared.
  const TTipDetails* tip = store.CurrentDetails();
  const int index = tip ? tip->ImageIndex() : -1;
  // The picture comes from the tip's own list (model or command pictures).
  FTipsImage->SetImages(tip && tip->Images() ? tip->Images() : FrameImages());
  FTipsImage->SetImageIndex(index);
  FTipsImage->setToolTip(index != -1 ? SImageHint : QString());
  FitTip();
}

void TTipsWindowFrame::FitTip() {
  // The event filter is installed before the frame's layout exists, so a resize can arrive too
  // early to measure.
  if (!layout() || FTipsLabel->width() <= 0) return;
  const QMargins frame = layout()->contentsMargins();
  int needed = frame.top() + frame.bottom() + TCategoryPanel::KHeaderHeight +
               FTipsLabel->heightForWidth(FTipsLabel->width()) + FToolBar->sizeHint().height();
  // The tip may claim at most two thirds of the parent's height, but that limit never drops below
  // 60: a parent 300 high allows 200, one 60 high allows 60 and not 40.
  if (const QWidget* parent = parentWidget()) needed = std::min(needed, std::max(60, parent->height() * 2 / 3));
  // Changing the minimum can lay out the frame again and resize the label, which calls back here;
  // an unchanged height ends that round.
  if (needed != minimumHeight()) setMinimumHeight(std::max(needed, 0));
}

bool TTipsWindowFrame::eventFilter(QObject* Watched, QEvent* Event) {
  // The event is only observed; it still goes on to the base class.
  if (Watched == FTipsLabel && Event->type() == QEvent::Resize) GuardedCall([this] { FitTip(); });
  return TBaseFrame::eventFilter(Watched, Event);
}

void TTipsWindowFrame::NextClick() {
  TipsStore().Next();
  UpdateTip();
}

void TTipsWindowFrame::PreviousClick() {
  TipsStore().Previous();
  UpdateTip();
}

void TTipsWindowFrame::OptionsClick() { EnvOptionsRegistry().Execute(QStringLiteral("General")); }

void TTipsWindowFrame::InitImages() {
  TBaseFrame::InitImages();
  FCategoryPanel->SetImages(FrameImages());
  FToolBar->SetImages(FrameImages());
  // Comes last because a tip without its own list draws from FrameImages; it also puts the first
  // text into the label, which the constructor leaves empty.
  UpdateTip();
}

void TTipsWindowFrame::KyxStyleChanged() {
  TBaseFrame::KyxStyleChanged();
  TakeElementColor(ecGradientColor1, [this](const QColor& C) { FCategoryPanel->SetGradientBaseColor(C); });
  TakeElementColor(ecGradientColor2, [this](const QColor& C) { FCategoryPanel->SetGradientColor(C); });
  TakeElementColor(ecFillColor, [this](const QColor& C) { FCategoryPanel->SetColor(C); });
  TakeElementColor(ecTextColor, [this](const QColor& C) { FCategoryPanel->SetHeaderFontColor(C); });
}

void TTipsWindowFrame::AfterChangeScale() {
  TBaseFrame::AfterChangeScale();
  // The base class scales first, so the tool bar is measured at the new scale.
  TToolBarHelper::RecalcSize(FToolBar);
}

}  // namespace kyx
