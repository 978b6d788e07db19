// The base of every frame: the IDE's theme when the IDE style is active (again on every new
// parent), a hook after every rescale, and images served to the children as an image
// provider. The frame-side twin of TBaseForm.
//
// Build frames through Create<T>(...): the constructor, then Init().
#pragma once

#include "Common/Kyx.ImageProvider.h"
#include "Common/Kyx.StyleSupport.h"
#include "Platform/Vcl/Graphics.h"

#include <QFrame>
#include <utility>

namespace kyx {

class TCustomImageList;

class TBaseFrame : public QFrame, public IKyxImageProvider {
  Q_OBJECT
public:
  // A frame of class T built with Args, then initialised (Init).
  template <typename T, typename... TArgs>
  static T* Create(TArgs&&... Args) {
    T* frame = new T(std::forward<TArgs>(Args)...);
    frame->Init();
    return frame;
  }

  explicit TBaseFrame(QWidget* AParent = nullptr);
  ~TBaseFrame() override;

  // The construction steps after the constructor: under the IDE style the theme is applied,
  // style changes subscribed to and KyxStyleChanged called; then, when the frame already has
  // a parent, what a new parent brings (ApplyTheme, InitImages). Create calls it once.
  void Init();

  // Under the IDE style: the apply-theme message for the frame, KyxStyleChanged, a repaint.
  // Nothing otherwise.
  void ApplyTheme();
  bool IsIDEStyle() const { return TKyxStyle::IsIDEStyle(); }
  bool IsStyled() const { return TKyxStyle::IsStyled(); }
  TColor GetStyleColor(TStyleColor Color) const { return TKyxStyle::GetStyleColor(Color); }
  TColor GetStyleFontColor(TStyleFont Font) const { return TKyxStyle::GetStyleFontColor(Font); }
  TColor MapSystemColor(TColor AColor) const { return TKyxStyle::MapSystemColor(AColor); }
  // Whether the frame holds a style-change subscription (only frames made under the IDE style).
  bool IsSubscribedToStyle() const { return bool(FStyleIntf); }
  // Whether Init ran.
  bool Initialized() const { return FInitialized; }

  // The frame's own image list; setting another one calls InitImages.
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value);

  // IKyxImageProvider. AOwner nullptr: the frame. Without a provider CloneImageList copies
  // ASource at its own size (nullptr for no source).
  TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner = nullptr) override;
  TCustomImageList* GetImageList(int ASize, QObject* AOwner = nullptr) override;
  QString GetImageName(int AKyxImageIndex) override;
  // The name's index in the list when the list holds it; else the provider's LoadImage; -1
  // when neither gives one.
  int LoadImage(TCustomImageList* AImageList, const QString& AImageName) override;
  int LoadImage(TCustomImageList* AImageList, int AKyxImageIndex) override;

  // The global image provider of frames (not owned; the images data module sets and clears it).
  static IKyxImageProvider* ImageProvider() { return FImageProvider; }
  static void SetImageProvider(IKyxImageProvider* Value) { FImageProvider = Value; }

protected:
  // Descendants load their images here. Empty.
  virtual void InitImages() {}
  // Called after the IDE theme was applied. Empty.
  virtual void KyxStyleChanged() {}
  // Called after every rescale (a change of screen). Empty.
  virtual void AfterChangeScale() {}

  bool event(QEvent* Event) override;

private:
  void AfterConstruction();
  void ParentChanged();

  TStyleSubscription FStyleIntf;
  TCustomImageList* FImageList = nullptr;
  bool FInitialized = false;

  static IKyxImageProvider* FImageProvider;
};

}  // namespace kyx
