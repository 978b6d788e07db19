// The tool bar and its buttons.
//
// A TToolBar holds its items (tool buttons and any other controls) in an explicit order and
// lays them out from left to right, starting at Indent: tool buttons get ButtonWidth x
// ButtonHeight (a drop-down button is wider by its arrow, a separator keeps its own width, a
// button that shows its caption takes the room the caption needs),
// other controls keep their size and are centred vertically. Hidden items take no room. With
// AutoSize the bar's height follows its tallest item.
//
// A control is placed on the bar with InsertControl (at a horizontal position, as dropping it
// there would) and taken off with RemoveControl: the control then no longer shows, but keeps
// its QObject parent, so whoever owns it still frees it.
//
// A TToolButton keeps its own Visible state, as the VCL's button does: a button whose parent
// is a bar shows only while it is Visible and placed on that bar, so a button that is taken
// off a bar (or not yet placed) never shows, whatever its action says. A button elsewhere
// (in a panel) shows while it is Visible, as any widget. Separators are buttons of style tbsSeparator (or
// tbsDivider), 8 pixels wide by default and drawn as a thin line.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <vector>

namespace kyx {

class TToolBar;
class TToolButton;

enum TToolButtonStyle : uint8_t { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider, tbsTextButton };

// A pop-up menu whose items may take images from an image list (the drop-down menu of a tool
// button).
class TPopupActionBar : public QMenu, public TObject {
  Q_OBJECT
public:
  explicit TPopupActionBar(QWidget* Parent = nullptr);
  ~TPopupActionBar() override;
  // Not owned; nullptr: none.
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value) { FImages = Value; }

private:
  QPointer<TCustomImageList> FImages;
};

// Binds a tool button to its action: caption, hint, image, enabled and checked state come
// from the action (through the button's default action), and so does the visibility while
// IsVisibleLinked holds.
class TToolButtonActionLink {
public:
  TToolButtonActionLink(TToolButton* AClient, TCustomAction* AAction);
  virtual ~TToolButtonActionLink();
  TToolButtonActionLink(const TToolButtonActionLink&) = delete;
  TToolButtonActionLink& operator=(const TToolButtonActionLink&) = delete;
  virtual bool IsVisibleLinked() const { return true; }
  // The action's visibility changed to Value (and once when the link is made).
  virtual void SetVisible(bool Value);
  TCustomAction* Action() const { return FAction; }
  TToolButton* Client() const { return FClient; }

private:
  TToolButton* FClient;
  QPointer<TCustomAction> FAction;
  QMetaObject::Connection FConnection;
};

class TToolButton : public QToolButton, public TObject {
  Q_OBJECT
public:
  // A button whose QObject parent (and owner) is Parent; it is not placed on a bar, even
  // when Parent is one (SetToolBar or TToolBar::InsertControl place it), and then stays
  // hidden until placed.
  explicit TToolButton(QWidget* Parent = nullptr);
  ~TToolButton() override;

  QString Name() const { return objectName(); }
  void SetName(const QString& Value) { setObjectName(Value); }
  // The component that owns the button (what it creates for the button, such as menu items,
  // it owns too); the QObject parent given at creation unless set.
  QObject* Owner() const { return FOwner; }
  void SetOwner(QObject* Value) { FOwner = Value; }
  QString Caption() const { return text(); }
  void SetCaption(const QString& Value) { setText(Value); }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& Value) { setToolTip(Value); }

  TToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TToolButtonStyle Value);
  // tbsSeparator or tbsDivider.
  bool IsSeparatorStyle() const { return FStyle == tbsSeparator || FStyle == tbsDivider; }
  // The width a separator takes on the bar (other buttons take the bar's ButtonWidth).
  int Width() const { return FWidth; }
  void SetWidth(int Value);
  // Pressed (a check button, or a button shown pressed).
  bool Down() const { return isChecked(); }
  void SetDown(bool Value);
  // The image of the bar's image list; -1: none. An action's image takes precedence.
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  // The menu a drop-down button opens (not owned); nullptr: none.
  QMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(QMenu* Value);

  // The VCL's Visible: the button's own state, whether or not it is placed on a bar.
  bool Visible() const { return FVisible; }
  void setVisible(bool Value) override;

  // The bar the button is placed on; nullptr: none.
  TToolBar* ToolBar() const { return FToolBar; }
  // Takes the button off its bar and appends it to Value (nullptr: only takes it off).
  void SetToolBar(TToolBar* Value);

  // The button's action (not owned): it shows, checks and executes it; nullptr: none.
  TCustomAction* Action() const;
  void SetAction(TCustomAction* Value);
  TToolButtonActionLink* ActionLink() const { return FActionLink.get(); }

  // The width the bar gives the button for a bar button width of ButtonWidth.
  int BarWidth(int ButtonWidth) const;

protected:
  // The link SetAction makes; a descendant's link may treat the visibility differently.
  virtual std::unique_ptr<TToolButtonActionLink> CreateActionLink(TCustomAction* AAction);
  void paintEvent(QPaintEvent* Event) override;
  QSize sizeHint() const override;
  // A click toggles Down only on a check button (or through a checkable action).
  void nextCheckState() override;

private:
  friend class TToolBar;
  // Shows the button when it is Visible and placed, else hides it.
  void UpdateShown();
  void UpdateImage();

  TToolButtonStyle FStyle = tbsButton;
  int FWidth = 23;
  int FImageIndex = -1;
  bool FVisible = true;
  QPointer<QObject> FOwner;
  QPointer<QMenu> FDropdownMenu;
  QPointer<TToolBar> FToolBar;
  std::unique_ptr<TToolButtonActionLink> FActionLink;
};

class TToolBar : public QWidget, public TObject {
  Q_OBJECT
public:
  explicit TToolBar(QWidget* Parent = nullptr);
  ~TToolBar() override;

  QString Name() const { return objectName(); }
  void SetName(const QString& Value) { setObjectName(Value); }
  // The bar's owner: its QObject parent (nullptr: none).
  QObject* Owner() const { return parent(); }

  // The items in their order: tool buttons and other controls.
  int ButtonCount() const { return int(FItems.size()); }
  QWidget* Buttons(int Index) const;
  // The index of Control among the items; -1 when it is not placed on the bar.
  int IndexOf(const QWidget* Control) const;

  // Places Control on the bar before the first item whose middle lies right of Left (at the
  // end when there is none); the bar becomes its parent. A control already on the bar moves.
  void InsertControl(QWidget* Control, int Left);
  // Appends Control behind the last item.
  void AppendItem(QWidget* Control);
  // Takes Control off the bar: it no longer shows and keeps its QObject parent.
  void RemoveControl(QWidget* Control);

  int Indent() const { return FIndent; }
  void SetIndent(int Value);
  int ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(int Value);
  int ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(int Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  // The images of the buttons (not owned); nullptr: none.
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // Whether the buttons show their captions: beside their images with List, else below them.
  // A button that shows its caption is as wide and as high as it needs to be, at least
  // ButtonWidth x ButtonHeight.
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool Value);
  bool List() const { return FList; }
  void SetList(bool Value);

  // The item's left edge and right edge (left plus width; a hidden item has no width).
  int ItemLeft(int Index) const;
  int ItemRight(int Index) const;
  // Lays the items out again (called after every change the bar sees).
  void Realign();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  bool event(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  bool ItemShown(const QWidget* Item) const;
  int ItemWidth(const QWidget* Item) const;
  int ItemHeight(const QWidget* Item) const;
  // How a button draws its caption and image on this bar.
  Qt::ToolButtonStyle ButtonTextStyle() const;
  void Adopt(QWidget* Control);
  void ImagesChanged();

  std::vector<QPointer<QWidget>> FItems;
  int FIndent = 0;
  int FButtonWidth = 23;
  int FButtonHeight = 22;
  bool FAutoSize = false;
  bool FShowCaptions = false;
  bool FList = false;
  bool FRealigning = false;
  QPointer<TCustomImageList> FImages;
  std::unique_ptr<TChangeLink> FImageChangeLink;
};

}  // namespace kyx
