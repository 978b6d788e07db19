// The tips panel at the bottom of the explorer window: the current tip of the day with its
// picture, in a panel the user collapses with a click on its header (which hides the frame),
// and a tool bar to the previous and next tip and to the tips' options.
#pragma once

#include "Controls/Kyx.Base.Frame.h"
#include "Platform/Vcl/ImgList.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;

namespace kyx {

class TAction;
class TActionList;
class TImageListImage;
class TToolBar;

// A panel of a category panel group: a header with a picture and a caption, which collapses
// and expands the panel on a click, and the body below it.
class TCategoryPanel : public QWidget {
  Q_OBJECT
public:
  TCategoryPanel(const QString& ACaption, QWidget* AParent = nullptr);
  ~TCategoryPanel() override;

  QString Caption() const { return FCaption; }
  // The widget that holds the panel's contents.
  QWidget* Body() const { return FBody; }
  QWidget* Header() const { return FHeader; }

  bool Collapsed() const { return FCollapsed; }
  // Shows (False) or hides the body; OnExpand or OnCollapse runs on a change.
  void SetCollapsed(bool Value);
  void Expand() { SetCollapsed(false); }
  void Collapse() { SetCollapsed(true); }

  // The header's pictures: from Images, CollapsedImageIndex while collapsed, else
  // ExpandedImageIndex.
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  int CollapsedImageIndex() const { return FCollapsedImageIndex; }
  void SetCollapsedImageIndex(int Value);
  int ExpandedImageIndex() const { return FExpandedImageIndex; }
  void SetExpandedImageIndex(int Value);
  // The picture the header shows now.
  int HeaderImageIndex() const { return FCollapsed ? FCollapsedImageIndex : FExpandedImageIndex; }

  // The header's gradient (top to bottom), the body's colour and the header's text colour;
  // an invalid colour takes the palette's.
  QColor GradientBaseColor() const { return FGradientBaseColor; }
  QColor GradientColor() const { return FGradientColor; }
  QColor Color() const { return FColor; }
  QColor HeaderFontColor() const { return FHeaderFontColor; }
  void SetGradientBaseColor(const QColor& Value);
  void SetGradientColor(const QColor& Value);
  void SetColor(const QColor& Value);
  void SetHeaderFontColor(const QColor& Value);

  std::function<void()> OnCollapse;
  std::function<void()> OnExpand;

  static constexpr int KHeaderHeight = 22;

private:
  friend class TCategoryPanelHeader;
  void PaintHeader(QWidget* Header);
  void Restyle();

  QString FCaption;
  QWidget* FHeader;
  QWidget* FBody;
  bool FCollapsed = false;
  QPointer<TCustomImageList> FImages;
  int FCollapsedImageIndex = -1;
  int FExpandedImageIndex = -1;
  QColor FGradientBaseColor;
  QColor FGradientColor;
  QColor FColor;
  QColor FHeaderFontColor;
};

class TTipsWindowFrame : public TBaseFrame {
  Q_OBJECT
public:
  // The header's pictures of the add-in's images.
  static constexpr int KCollapsedImage = 190;
  static constexpr int KExpandedImage = 168;

  explicit TTipsWindowFrame(QWidget* AParent = nullptr);
  ~TTipsWindowFrame() override;

  // Expands the panel and shows the frame.
  void Show();
  // Shows the current tip of the tips store: its text and its picture.
  void UpdateTip();

  TCategoryPanel* CategoryPanel() const { return FCategoryPanel; }
  TToolBar* ToolBar() const { return FToolBar; }
  TAction* PreviousAction() const { return FPreviousAction; }
  TAction* NextAction() const { return FNextAction; }
  TAction* OptionsAction() const { return FOptionsAction; }
  TImageListImage* TipsImage() const { return FTipsImage; }
  QLabel* TipsLabel() const { return FTipsLabel; }

protected:
  // The panel, the tool bar and the picture take the frame's images.
  void InitImages() override;
  void KyxStyleChanged() override;
  // The tool bar's buttons take the size of the images again.
  void AfterChangeScale() override;
  // A new width of the label wraps the tip anew: the frame's least height follows it.
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  // The frame's least height: the whole tip, wrapped at the label's width, with the header and
  // the tool bar (at most two thirds of the parent), so that a splitter never cuts the tip.
  void FitTip();
  void NextClick();
  void PreviousClick();
  void OptionsClick();
  // The frame's images; the add-in's images while the frame has none of its own.
  TCustomImageList* FrameImages() const;

  TActionList* FActionList;
  TAction* FPreviousAction;
  TAction* FNextAction;
  TAction* FOptionsAction;
  TCategoryPanel* FCategoryPanel;
  TToolBar* FToolBar;
  TImageListImage* FTipsImage;
  QLabel* FTipsLabel;
};

}  // namespace kyx
