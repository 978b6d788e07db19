// The two read-only text panes of the difference viewer and the appearance settings they share.
//
// A pane shows one output of the line difference engine: every line carries its display index
// as its object (the engine's kinds mapped through [0, 1, 3, 2, 4] by the main window), and the
// pane colours the whole line by it: background and foreground when the line is painted, font
// style and foreground through a highlighter whose every token takes the attribute of the
// line's display index. Display indexes outside 0..4 keep the pane's normal colours and style.
//
// All panes observe one settings object (DiffViewerProperties): a change repaints every pane.
// Colours are kept as $00BBGGRR TColor numbers, in memory and in the config store; they are
// converted where they reach Qt (system colours through the current style services).
#pragma once

#include "Platform/Rtl/Sets.h"
#include "Platform/Vcl/Graphics.h"

#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TConfigStore;
class TDifferencePropertiesObserver;
class TKvDifferenceViewer;
class TStrings;

// The display indexes of the five line attributes.
enum TDiffDisplayIndex : uint8_t { ddiIdentical, ddiChanged, ddiInserted, ddiDeleted, ddiEmpty };

// Colours and style of one kind of text, with a change event (the part of an editor
// highlighter attribute that the panes use). Published: Background, Foreground, Style.
class TSynHighlighterAttributes : public QObject {
  Q_OBJECT
  Q_CLASSINFO("Unit", "KvDiffViewers")
  Q_PROPERTY(int Background READ Background WRITE SetBackground)
  Q_PROPERTY(int Foreground READ Foreground WRITE SetForeground)
  Q_PROPERTY(kyx::TFontStyles Style READ Style WRITE SetStyle)

public:
  // Name: the attribute's name, which is also its config section's last part.
  explicit TSynHighlighterAttributes(const QString& Name, QObject* Parent = nullptr);

  const QString& Name() const { return FName; }
  TColor Background() const { return FBackground; }
  void SetBackground(TColor Value);
  TColor Foreground() const { return FForeground; }
  void SetForeground(TColor Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  // Sets all three, with one change event when anything differs.
  void SetColors(TColor ABackground, TColor AForeground, TFontStyles AStyle);

  // Called after every change of a value.
  std::function<void(TSynHighlighterAttributes* Sender)> OnChange;

private:
  void DoChange();

  QString FName;
  TColor FBackground = clNone;
  TColor FForeground = clNone;
  TFontStyles FStyle;
};

// The one settings object of all panes (DiffViewerProperties). Every setter of a published
// property stores a different value and calls Changed; an equal value does nothing.
class TDifferenceViewerProperties : public QObject {
  Q_OBJECT
  Q_CLASSINFO("Unit", "KvDiffViewers")
  Q_PROPERTY(int FontCharSet READ FontCharSet WRITE SetFontCharSet)
  Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
  Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize)
  Q_PROPERTY(bool ShowSpaces READ ShowSpaces WRITE SetShowSpaces)
  Q_PROPERTY(bool ShowTabs READ ShowTabs WRITE SetShowTabs)

public:
  TDifferenceViewerProperties();
  ~TDifferenceViewerProperties() override;

  // Changes inside BeginUpdate/EndUpdate notify once, when the outermost EndUpdate runs.
  void BeginUpdate();
  void EndUpdate();
  // Notifies every observer in registration order (only notes the change while updates are
  // locked).
  void Changed();

  static constexpr int AttributeCount() { return 5; }
  // The attribute of a display index, taken modulo 128; an index that is then outside 0..4
  // is an internal assertion.
  TSynHighlighterAttributes* Attributes(int Index) const;
  // Sets Attribute to the preset colours and style of display index Index (0..4).
  static void SetDefaultAttribute(TSynHighlighterAttributes& Attribute, int Index);

  // Registering an observer twice is an internal assertion; removing one that is not
  // registered does nothing.
  void AddObserver(TDifferencePropertiesObserver* Observer);
  void RemoveObserver(TDifferencePropertiesObserver* Observer);

  // The published properties from Section, and each attribute's from Section + "\" + its
  // name; one notification at the end. A missing value keeps the current one.
  void ReadFromConfig(TConfigStore& Store, const QString& Section);
  // The same values to the same places.
  void WriteToConfig(TConfigStore& Store, const QString& Section) const;

  int FontCharSet() const { return FFontCharSet; }
  void SetFontCharSet(int Value);
  const QString& FontName() const { return FFontName; }
  void SetFontName(const QString& Value);
  int FontSize() const { return FFontSize; }
  void SetFontSize(int Value);
  bool ShowSpaces() const { return FShowSpaces; }
  void SetShowSpaces(bool Value);
  bool ShowTabs() const { return FShowTabs; }
  void SetShowTabs(bool Value);
  // Always 2 (in spaces).
  int TabWidth() const { return FTabWidth; }

private:
  std::array<std::unique_ptr<TSynHighlighterAttributes>, 5> FAttributes;
  int FFontCharSet = 0;
  QString FFontName;
  int FFontSize = 10;
  std::vector<TDifferencePropertiesObserver*> FObservers;
  bool FShowSpaces = false;
  bool FShowTabs = true;
  int FTabWidth = 2;
  int FUpdateCount = 0;
  bool FChangedWhileLocked = false;
};

// The settings object, made on first call.
TDifferenceViewerProperties* DiffViewerProperties();
// The viewer's shutdown: frees the settings object (panes that still exist keep their look).
void FinalizeKvDiffViewers();

// Registers with the settings object when made (making it when needed) and unregisters when
// destroyed, when the settings object still exists. Owned by its pane (its QObject parent).
class TDifferencePropertiesObserver : public QObject {
  Q_OBJECT

public:
  explicit TDifferencePropertiesObserver(QObject* AOwner);
  ~TDifferencePropertiesObserver() override;

  // Called for every change notification of the settings object.
  std::function<void(QObject* Sender)> OnChange;
};

// Character classes of a highlighter, aware of characters beyond ASCII.
class TKvUnicodeCustomHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

  // ASCII letters, digits and "_", or a character above 127 that is a letter or digit.
  static bool IsIdentChar(QChar C);
  // A character up to #32, or one above 127 that is white space.
  static bool IsWhiteChar(QChar C);
  // Everything but "_" and letters or digits.
  static bool IsWordBreakChar(QChar C);
};

// The kinds of the difference highlighter's tokens.
enum TDiffTokenKind : uint8_t { dtkText, dtkBlank, dtkEndOfLine };

struct TDiffToken {
  TDiffTokenKind Kind = dtkEndOfLine;
  qsizetype Length = 0;  // 0 only for the end of the line
  bool operator==(const TDiffToken&) const = default;
};

// Gives every token of a line the style and foreground of the line's display attribute.
class TKvDifferenceHighlighter : public TKvUnicodeCustomHighlighter {
  Q_OBJECT

public:
  // Highlights the document of AViewer, owned by it; nullptr: not linked yet.
  explicit TKvDifferenceHighlighter(TKvDifferenceViewer* AViewer);

  // The token at Pos of Line: the end of the text gives the end of line; a run of #1..#32
  // other than LF and CR one blank token; LF alone and CR (with a following LF) a blank
  // token; a run of characters above #32 one text token. A #0 before the end of the text is
  // a blank of its own, so that the rest of the line is still scanned.
  static TDiffToken ScanToken(QStringView Line, qsizetype Pos);

  static QString LanguageName() { return QStringLiteral("Difference"); }
  TKvDifferenceViewer* Viewer() const { return FViewer; }
  void SetViewer(TKvDifferenceViewer* AViewer);
  // The display index of the line being highlighted.
  int LineKind() const { return FLineKind; }
  // Rebuilds the character formats from the settings object (when it exists).
  void UpdateFormats();

protected:
  void highlightBlock(const QString& Text) override;

private:
  int FLineKind = 0;
  QPointer<TKvDifferenceViewer> FViewer;
  std::array<QTextCharFormat, 5> FFormats;
};

// What a status change of a pane includes.
enum TSynStatusChange : uint8_t { scCaretY, scLeftChar, scTopLine };
using TSynStatusChanges = TSet<TSynStatusChange, 8>;

// A read-only pane: no line wrap, no gutter, no margin line, no current-line colour, tabs not
// taken as input. Line numbers and columns of its interface are 1-based.
class TKvDifferenceViewer : public QPlainTextEdit {
  Q_OBJECT

public:
  explicit TKvDifferenceViewer(QWidget* AOwner = nullptr);
  ~TKvDifferenceViewer() override;

  // Makes the highlighter (once) and links it to the pane.
  void InstallHighlighter();
  TKvDifferenceHighlighter* Highlighter() const { return FHighlighter; }
  // Font, tab width and visible special characters from the settings object (when it
  // exists); repaints all lines.
  void ApplyProperties();

  // Replaces the text by Lines, each line's object as its display index; top line and caret
  // go to line 1, column 1. Line breaks inside a line are shown as blanks, so that pane line
  // n is always line n of Lines.
  void LoadLines(const TStrings& Lines);
  // The display index of a line (1-based); -1 when the line has none or does not exist.
  int LineObject(int Line) const;
  // The display index of a line of the pane's document (also while LoadLines puts it in).
  int BlockObject(const QTextBlock& Block) const;

  // Status changes are held back while updates are locked and reported together at the end.
  void BeginUpdate();
  void EndUpdate();

  int CaretX() const;
  int CaretY() const;
  // Moves the caret (clamped to the text) and makes it visible.
  void SetCaretXY(int X, int Y);
  int TopLine() const;
  void SetTopLine(int Value);
  int LeftChar() const;
  void SetLeftChar(int Value);
  // Width of one character cell of the pane's font in pixels (at least 1).
  int CharWidth() const;

  bool ShowTabs() const { return FShowTabs; }
  bool ShowSpaces() const { return FShowSpaces; }

  // Caret line, top line or left column changed.
  std::function<void(QObject* Sender, TSynStatusChanges Changes)> OnStatusChange;

protected:
  void paintEvent(QPaintEvent* Event) override;

private:
  void CheckStatus();
  void PaintLineBackgrounds(const QRect& Area);
  void PaintSpecialCharacters(const QRect& Area);
  // The attribute of a line's display index, nullptr for none (or without settings).
  TSynHighlighterAttributes* LineAttribute(int DisplayIndex) const;

  TDifferencePropertiesObserver* FObserver = nullptr;
  TKvDifferenceHighlighter* FHighlighter = nullptr;
  bool FShowTabs = false;
  bool FShowSpaces = false;
  int FUpdateCount = 0;
  // The objects of the lines LoadLines is putting in, until they are the lines' own.
  std::vector<int> FLoadingObjects;
  int FLastCaretY = 1;
  int FLastTopLine = 1;
  int FLastLeftChar = 1;
};

}  // namespace kyx
