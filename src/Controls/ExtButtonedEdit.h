// A line edit with two image buttons, both at its right end, that follows the IDE theme. The
// left button moves one image width further left while the right one shows; the text keeps
// clear of every visible button.
#pragma once

#include "Common/Kyx.StyleSupport.h"
#include "Platform/Rtl/Classes.h"

#include <QLineEdit>
#include <QRect>
#include <memory>

class QToolButton;

namespace kyx {

class TCustomImageList;
class TExtButtonedEdit;

// Where a button's glyph goes in an edit EditWidth wide: IW x IH the image size, FrameWidth
// the edit's frame, IsLeft the left button, RightVisible whether the right one shows.
QRect ExtEditButtonBounds(int EditWidth, int EditHeight, int FrameWidth, int IW, int IH, bool IsLeft,
                          bool RightVisible, bool StylesEnabled);

// One of the two buttons.
class TExtEditButton {
public:
  TExtEditButton(TExtButtonedEdit* AEditControl, bool IsLeft);
  virtual ~TExtEditButton();
  TExtEditButton(const TExtEditButton&) = delete;
  TExtEditButton& operator=(const TExtEditButton&) = delete;

  TExtButtonedEdit* EditControl() const { return FEditControl; }
  QToolButton* Glyph() const { return FGlyph; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool Enabled() const;
  void SetEnabled(bool Value);
  QString Hint() const;
  void SetHint(const QString& Value);
  // The glyph's own hint on or off (ShowHint; ParentShowHint is the same switch here).
  void SetShowHint(bool Value);
  void SetParentShowHint(bool Value) { if (!Value) SetShowHint(ShowHint()); }
  bool ShowHint() const { return FShowHint; }

  // Places the glyph at the edit's right end.
  virtual void UpdateBounds();
  // Shows the image of ImageIndex from the edit's image list.
  void UpdateImage();

private:
  TExtButtonedEdit* FEditControl;
  QToolButton* FGlyph;
  bool FIsLeft;
  bool FVisible = false;
  bool FShowHint = true;
  int FImageIndex = -1;
  QString FHint;
};

class TExtButtonedEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TExtButtonedEdit(QWidget* Parent = nullptr);
  ~TExtButtonedEdit() override;

  TExtEditButton& LeftButton() { return *FLeftButton; }
  TExtEditButton& RightButton() { return *FRightButton; }
  const TExtEditButton& LeftButton() const { return *FLeftButton; }
  const TExtEditButton& RightButton() const { return *FRightButton; }

  TCustomImageList* Images() const { return FImages; }
  // The image list of both buttons (not owned); nullptr: no images.
  void SetImages(TCustomImageList* Value);

  // The text margins: image width + 2 for each visible button, on the right.
  void UpdateEditMargins();
  // The style-changed step: the edit's colour and both glyphs.
  void StyleChanged();

  TNotifyEvent OnLeftButtonClick;
  TNotifyEvent OnRightButtonClick;

protected:
  void resizeEvent(QResizeEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  friend class TExtEditButton;
  void UpdateButtons();

  std::unique_ptr<TExtEditButton> FLeftButton;
  std::unique_ptr<TExtEditButton> FRightButton;
  TCustomImageList* FImages = nullptr;
  TStyleSubscription FStyleIntf;
};

}  // namespace kyx
