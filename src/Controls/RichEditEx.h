// Controls of the documentation panes and option pages: a rich edit with clickable links, the
// pale note panel, a page control with tabs at the side and a status bar with panel clicks.
#pragma once

#include "Platform/Vcl/Controls.h"
#include "Platform/Vcl/Graphics.h"

#include <QPoint>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace kyx {

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TVerticalAlignment : uint8_t { taAlignTop, taAlignBottom, taVerticalCenter };
// The cut of a panel's bevel.
enum TBevelCut : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// --- rich edit ------------------------------------------------------------------------------

class TRichEditEx;
using TUrlClickedEvent = std::function<void(TRichEditEx* Sender, const QString& Url)>;

// A text edit whose web and mail addresses (with AutoUrlDetect) show as links; a left click on
// one calls DoUrlClicked. Links are texts that begin with "http://", "https://", "ftp://",
// "mailto:" or "www."; a file name is never one, so a source text cannot start a program.
class TRichEditEx : public QTextEdit {
  Q_OBJECT
public:
  explicit TRichEditEx(QWidget* Parent = nullptr);
  ~TRichEditEx() override;

  // A plain-text edit keeps no formatting: a paste or drop inserts only the characters.
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value);
  // Whether addresses show as links and answer clicks (False).
  bool AutoUrlDetect() const { return FAutoUrlDetect; }
  void SetAutoUrlDetect(bool Value);
  // Whether a link click without OnUrlClicked opens the address with the desktop (False).
  bool UseDefaultUrlHandler() const { return FUseDefaultUrlHandler; }
  void SetUseDefaultUrlHandler(bool Value) { FUseDefaultUrlHandler = Value; }
  TUrlClickedEvent OnUrlClicked;

  // OnUrlClicked when assigned, else DefaultUrlHandler.
  virtual void DoUrlClicked(const QString& Url);
  // With UseDefaultUrlHandler only: opens Url with the shell service ("www." addresses as
  // "http://www."). Raises EKvToolsException with the shell's message when it cannot.
  void DefaultUrlHandler(const QString& Url);

  // The link at a point of the viewport; "" when the point is not over a link's characters.
  QString UrlAt(QPoint Pos) const;
  // The links of a text: start (0-based), length and text of each.
  struct TUrlRange {
    int Start;
    int Length;
    QString Url;
  };
  static std::vector<TUrlRange> FindUrls(const QString& Text);

protected:
  void insertFromMimeData(const QMimeData* Source) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void changeEvent(QEvent* Event) override;

private:
  class TUrlHighlighter;
  void UpdateAutoUrlDetect();

  bool FPlainText = false;
  bool FAutoUrlDetect = false;
  bool FUseDefaultUrlHandler = false;
  TUrlHighlighter* FHighlighter = nullptr;  // child of the document while AutoUrlDetect holds
};

// --- hint panel -----------------------------------------------------------------------------

// The pale note panel of option pages and dialogs: a lowered bevel around its caption, which is
// centred as a word-wrapped block and cut at the bottom when it is too long.
class THintPanel : public QWidget {
  Q_OBJECT
public:
  explicit THintPanel(QWidget* Parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  // The colour of the caption (clWindowText).
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TVerticalAlignment VerticalAlignment() const { return FVerticalAlignment; }
  void SetVerticalAlignment(TVerticalAlignment Value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  bool ParentBackground() const { return FParentBackground; }
  void SetParentBackground(bool Value);
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);

  // Where the caption is drawn in a panel of the current size: its word-wrapped block,
  // centred or aligned as set, clipped to the area inside the bevels and border.
  QRect CaptionRect() const;

  // In a layout the panel asks for the height its caption needs at a width.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int Width) const override;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  int Inset() const;
  QRect TextArea() const;
  int TextFlags() const;

  QString FCaption;
  TColor FColor = clInfoBk;
  TColor FFontColor = clWindowText;
  TAlignment FAlignment = taCenter;
  TVerticalAlignment FVerticalAlignment = taVerticalCenter;
  TBevelCut FBevelOuter = bvLowered;
  TBevelCut FBevelInner = bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  bool FParentBackground = false;
  bool FShowCaption = true;
};

// --- page control ---------------------------------------------------------------------------

enum TTabPosition : uint8_t { tpTop, tpBottom, tpLeft, tpRight };

// A page control whose tabs may stand at the left or right side.
class TPageControlEx : public QTabWidget {
  Q_OBJECT
public:
  explicit TPageControlEx(QWidget* Parent = nullptr);
  TTabPosition TabPosition() const;
  void SetTabPosition(TTabPosition Value);
};

// --- status bar -----------------------------------------------------------------------------

struct TStatusPanel {
  QString Text;
  int Width = 50;
  TAlignment Alignment = taLeftJustify;
};

class TStatusBarEx;
using TStatusPanelEvent = std::function<void(TStatusBarEx* Sender, int PanelIndex)>;

// A status bar of panels laid out left to right at their widths; clicks and double clicks
// report the panel under the point where the mouse went down.
class TStatusBarEx : public QWidget {
  Q_OBJECT
public:
  explicit TStatusBarEx(QWidget* Parent = nullptr);

  int PanelCount() const { return int(FPanels.size()); }
  TStatusPanel& Panel(int Index) { return FPanels.at(size_t(Index)); }
  const TStatusPanel& Panel(int Index) const { return FPanels.at(size_t(Index)); }
  // Appends a panel; its index.
  int AddPanel(const QString& Text, int Width, TAlignment Alignment = taLeftJustify);
  void SetPanelText(int Index, const QString& Text);
  void ClearPanels();

  // The index of the first panel whose rectangle holds P; False when none does.
  bool GetPanelAt(QPoint P, int& Index) const;
  // The rectangle of a panel; for the panel count (with panels) the area right of the last
  // panel; else an empty rectangle.
  QRect GetPanelRect(int Index) const;
  // Where the last mouse button went down (client coordinates).
  QPoint MouseDownPos() const { return FMouseDownPos; }

  TStatusPanelEvent OnPanelClick;
  TStatusPanelEvent OnPanelDblClick;
  // Asked before the bar's tool tip shows; clearing CanShow keeps it hidden.
  TShowHintEvent OnShowHint;

  QSize sizeHint() const override;

protected:
  // After a click (button released over the bar) and a double click.
  virtual void Click();
  virtual void DblClick();
  bool event(QEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

private:
  std::vector<TStatusPanel> FPanels;
  QPoint FMouseDownPos;
};

}  // namespace kyx
