// The base of every dialog and window: the IDE's theme and font when the IDE style is active,
// images served to the children as an image provider, Ctrl+Enter for OK, and on showing the
// two user options "follow the IDE's monitor" and "put the mouse on the default button".
//
// Build forms through Create<T>(...): the constructor, then Init(), which runs InitImages and
// the theming of a new form (virtual calls cannot run in the constructor).
#pragma once

#include "Common/Kyx.ImageProvider.h"
#include "Common/Kyx.StyleSupport.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/Graphics.h"

#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <utility>

class QAbstractButton;
class QPushButton;

namespace kyx {

class TCustomImageList;

// The IDE font of a themed form when the IDE's registry key has none.
inline constexpr char KIDEFontName[] = "Segoe UI";
inline constexpr int KIDEFontSize = 9;

class TBaseForm : public QDialog, public IKyxImageProvider {
  Q_OBJECT
public:
  // A form of class T built with Args, then initialised (Init).
  template <typename T, typename... TArgs>
  static T* Create(TArgs&&... Args) {
    T* form = new T(std::forward<TArgs>(Args)...);
    form->Init();
    return form;
  }

  explicit TBaseForm(QWidget* AOwner = nullptr, Qt::WindowFlags Flags = {});
  ~TBaseForm() override;

  // The construction steps after the constructor: InitImages, then the theming of a new form
  // (InitializeForm; under the IDE style the form class is registered, the theme applied and
  // style changes subscribed to, then KyxStyleChanged). Create calls it once.
  void Init();

  // Under the IDE style, re-applies the theme now, as on a style change; nothing otherwise.
  void ApplyTheme();
  // Gives a child the IDE look (window colour) when the IDE style is active, else the parent's.
  void AdjustColor(QWidget* AWinControl);
  bool IsIDEStyle() const { return TKyxStyle::IsIDEStyle(); }
  bool IsKyxStyleActive() const { return TKyxStyle::IsIDEStyle(); }
  bool IsStyled() const { return TKyxStyle::IsStyled(); }
  TColor MapSystemColor(TColor AColor) const { return TKyxStyle::MapSystemColor(AColor); }
  // Whether the form holds a style-change subscription (only forms made under the IDE style).
  bool IsSubscribedToStyle() const { return bool(FStyleIntf); }

  // IKyxImageProvider. AOwner nullptr: the form. Sizes are device-independent pixels.
  // Without a provider CloneImageList copies ASource resized to ASize (nullptr for no source).
  TCustomImageList* CloneImageList(int ASize, TCustomImageList* ASource, QObject* AOwner = nullptr) override;
  // With AOwner the provider's list for that owner (nullptr without provider); without, the
  // form's own list, fetched once from the provider with the form as owner.
  TCustomImageList* GetImageList(int ASize, QObject* AOwner = nullptr) override;
  QString GetImageName(int AKyxImageIndex) override;
  int LoadImage(TCustomImageList* AImageList, const QString& AImageName) override;
  int LoadImage(TCustomImageList* AImageList, int AKyxImageIndex) override;

  // The first push button the form owns directly (not inside a frame or another window), in
  // creation order, that is the default button; nullptr when none is.
  QPushButton* FindDefaultButton() const;

  // The button Escape and the close box answer with: the one set here, else the first visible
  // and enabled kind button with the cancel role; nullptr when there is none.
  QAbstractButton* CancelButton() const;
  void SetCancelButton(QAbstractButton* Value);

  // Escape and the close box of a modal form: a click on the cancel button when there is one,
  // else the modal result mrCancel. A form that is not modal hides as any dialog.
  void reject() override;

  // The VCL modal result: a modal form closes with it (done), a non-modal one only keeps it.
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value);

  // The global image provider of forms (not owned; the images data module sets and clears it).
  static IKyxImageProvider* ImageProvider() { return FImageProvider; }
  static void SetImageProvider(IKyxImageProvider* Value) { FImageProvider = Value; }
  // The two user options copied from the general options by the host.
  static bool FormsFollowIDE() { return FFormsFollowIDE; }
  static void SetFormsFollowIDE(bool Value) { FFormsFollowIDE = Value; }
  static bool SnapToDefaultButton() { return FSnapToDefaultButton; }
  static void SetSnapToDefaultButton(bool Value) { FSnapToDefaultButton = Value; }

  // Where a form at FormPos moves to follow the main window: by the difference of the two
  // screens' origins when they differ; FormPos when they are the same screen.
  static QPoint FollowMainFormPos(QPoint FormPos, const QRect& FormScreen, const QRect& MainScreen);

  // The client geometry of a window whose client area is Client and whose frame adds Frame
  // around it, so that the frame lies inside Available: as large as it was, or smaller where
  // the frame would not fit (never below MinimumClient), moved in by as little as possible; a
  // frame larger than Available even at MinimumClient keeps its top left edge inside.
  static QRect FitIntoArea(const QRect& Client, const QMargins& Frame, const QRect& Available,
                           const QSize& MinimumClient = QSize());
  // Keeps the window inside the available geometry of its screen (the one that holds most of
  // it): sized and moved by FitIntoArea. Showing does it, and every later change of size. The
  // program's main window (Application().MainForm(), or a form holding a QMainWindow) is left
  // where it is.
  void KeepOnScreen();

protected:
  // Called after the IDE theme was applied. Empty.
  virtual void KyxStyleChanged() {}
  // Descendants load their images here. Empty; Init calls it first.
  virtual void InitImages() {}
  // Under the IDE style: the font becomes the IDE font ("Segoe UI" 9, then "FontName" and
  // "FontSize" of the IDE's "Theme" key when it opens). Nothing otherwise.
  virtual void InitializeForm();
  // Called after every rescale (a change of screen). Empty.
  virtual void RecalcToolbarSizes() {}

  // On showing: follow the main window's screen, snap the mouse to the default button of a
  // modal form.
  virtual void DoShow();
  // Ctrl+Enter (exactly Ctrl, Return or keypad Enter) gives mrOk.
  virtual void KeyDown(QKeyEvent* Event);

  void showEvent(QShowEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool event(QEvent* Event) override;

private:
  void AfterConstruction();
  void InternalStyleChanged();

  TStyleSubscription FStyleIntf;
  TCustomImageList* FImageList = nullptr;
  TModalResult FModalResult = mrNone;
  QPointer<QAbstractButton> FCancelButton;
  bool FRejecting = false;
  bool FKeepOnScreenQueued = false;

  static IKyxImageProvider* FImageProvider;
  static bool FFormsFollowIDE;
  static bool FSnapToDefaultButton;
};

// The IDE look of a child: with clNone the parent's background and colour; with any other
// colour the style's value of it as the child's own background.
void AdjustColor(QWidget* AWinControl, TColor AColor);

}  // namespace kyx
