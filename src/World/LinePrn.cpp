/*
 * Prints text line by line through one process-wide TPrinter, which draws on a TPageCanvas, by
 * default one that paints on a Qt printer. The first WriteLine opens the document, each line moves
 * FCurHeight down, and PrintLine starts a new page when the current one is full. The TLinePrinter
 * destructor ends the document. FPrinting is shared by all users of the printer, so a second
 * document or a change of canvas is refused while one is open.
 */
#include "World/LinePrn.h"

#include "Platform/Vcl/Graphics.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>

namespace kyx {

TPageCanvas::~TPageCanvas() = default;

QFont PrinterFont(const QString& Name, int Size) {
  // A size of 0 or less becomes 10 points.
  QFont Font(Name, Size > 0 ? Size : 10);
  const bool Fixed = Name.contains(QLatin1String("Courier"), Qt::CaseInsensitive) ||
                     Name.contains(QLatin1String("Mono"), Qt::CaseInsensitive);
  Font.setStyleHint(Fixed ? QFont::TypeWriter : QFont::SansSerif);
  if (Name.isEmpty() || !QFontDatabase::hasFamily(Name))
    Font.setFamily(Fixed ? FixedPitchFamily() : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  return Font;
}

namespace {

// Draws on a Qt printer through one painter per document.
class TQtPrinterCanvas : public TPageCanvas {
public:
  explicit TQtPrinterCanvas(QPrinter& APrinter) : FPrinter(APrinter) {}

  void Begin(const QString& Title) override {
    FPrinter.setDocName(Title);
    if (!FPainter.begin(&FPrinter))
      throw EPrinter(QStringLiteral("Printer is not ready"));
  }
  void NewPage() override {
    if (FPainter.isActive())
      FPrinter.newPage();
  }
  void End() override {
    if (FPainter.isActive())
      FPainter.end();
  }
  void SetFont(const QString& Name, int Size) override {
    // Tying the font to the painter's device makes its point size count at the printer's
    // resolution.
    if (FPainter.isActive())
      FPainter.setFont(QFont(PrinterFont(Name, Size), FPainter.device()));
  }
  void TextOut(int X, int Y, const QString& Text) override {
    // drawText expects the baseline while Y is the top of the text, so the ascent is added: Y 0
    // with an ascent of 30 draws at 30.
    FPainter.drawText(X, Y + FPainter.fontMetrics().ascent(), Text);
  }
  void TextOutRight(int Y, const QString& Text) override {
    const int X = PageSize().width() - FPainter.fontMetrics().horizontalAdvance(Text);
    TextOut(X, Y, Text);
  }
  int TextHeight(const QString& Text) override {
    return qMax(FPainter.fontMetrics().height(), FPainter.fontMetrics().boundingRect(Text).height());
  }
  int SpaceWidth() override { return FPainter.fontMetrics().horizontalAdvance(QLatin1Char(' ')); }
  QSize PageSize() override { return FPrinter.pageLayout().paintRectPixels(FPrinter.resolution()).size(); }

private:
  QPrinter& FPrinter;
  QPainter FPainter;
};

}  // namespace

// --- TPrinter -----------------------------------------------------------------------------

TPrinter::TPrinter() = default;
TPrinter::~TPrinter() {
  // The canvas holds a reference to the Qt printer and must go before it.
  FCanvas.reset();
}

void TPrinter::BeginDoc() {
  if (FPrinting)
    throw EPrinter(QStringLiteral("Printing in progress"));
  // Begin may throw; the state is set only afterwards, so a failed start leaves the printer free
  // for another try.
  Canvas().Begin(FTitle);
  FPrinting = true;
  FPageNumber = 1;
}

void TPrinter::NewPage() {
  if (!FPrinting)
    return;
  Canvas().NewPage();
  ++FPageNumber;
}

void TPrinter::EndDoc() {
  if (!FPrinting)
    return;
  // The state is cleared first, so an exception from End does not leave the printer marked as
  // busy.
  FPrinting = false;
  FPageNumber = 0;
  Canvas().End();
}

TPageCanvas& TPrinter::Canvas() {
  // Created on first use, and again after SetCanvas(nullptr).
  if (!FCanvas)
    FCanvas = std::make_unique<TQtPrinterCanvas>(QtPrinter());
  return *FCanvas;
}

QPrinter& TPrinter::QtPrinter() {
  if (!FQtPrinter)
    FQtPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *FQtPrinter;
}

std::unique_ptr<TPageCanvas> TPrinter::SetCanvas(std::unique_ptr<TPageCanvas> Value) {
  if (FPrinting)
    throw EPrinter(QStringLiteral("Printing in progress"));
  // After the swap Value holds the previous canvas, which is null if none had been created yet.
  std::swap(FCanvas, Value);
  return Value;
}

TPrinter& Printer() {
  static TPrinter Instance;
  return Instance;
}

// --- TLinePrinter -------------------------------------------------------------------------

TLinePrinter::TLinePrinter() : FFontName(QStringLiteral("Courier New")) {
  if (Printer().Printing())
    throw EPrinter(QStringLiteral("Printing in progress"));
}

TLinePrinter::~TLinePrinter() {
  if (!FInitialized)
    return;
  // An exception leaving a destructor would terminate the program, so a failure to end the
  // document is dropped here.
  try {
    Printer().EndDoc();
  } catch (...) {
  }
}

bool TLinePrinter::EndOfFile() {
  return true;
}

QString TLinePrinter::ReadLine() {
  throw EPrinter(QStringLiteral("How do you expect me to read a piece of paper"));
}

void TLinePrinter::Reset() {
  throw EPrinter(QStringLiteral("How should I reset a line printer?"));
}

void TLinePrinter::SetFontName(const QString& Value) {
  // Before the first line the name is only stored; Initialize applies it.
  FFontName = Value;
  if (FInitialized)
    Printer().Canvas().SetFont(FFontName, FFontSize);
}

void TLinePrinter::SetFontSize(int Value) {
  FFontSize = Value;
  if (FInitialized)
    Printer().Canvas().SetFont(FFontName, FFontSize);
}

int TLinePrinter::LineHeight() {
  return Printer().Canvas().TextHeight(QStringLiteral("X"));
}

void TLinePrinter::Initialize() {
  TPrinter& P = Printer();
  P.SetTitle(FTitle.isEmpty() ? QGuiApplication::applicationDisplayName() : FTitle);
  P.BeginDoc();
  // Set directly after BeginDoc, so the destructor ends the document even if a later step here
  // throws.
  FInitialized = true;
  FCurHeight = 0;
  // The font comes before StartPage, which measures and draws with it.
  P.Canvas().SetFont(FFontName, FFontSize);
  StartPage();
}

// The page number and the header at the top of a page.
void TLinePrinter::StartPage() {
  TPageCanvas& Canvas = Printer().Canvas();
  // The page number does not advance FCurHeight, so it shares its line with the header, or with
  // the first text line when there is no header.
  if (FWritePage)
    Canvas.TextOutRight(FCurHeight, QString::number(Printer().PageNumber()));
  if (!FHeader.isEmpty()) {
    // The header lines never start a page of their own, so a page too small for them cannot
    // recurse.
    FInHeader = true;
    PrintLine(FHeader);
    PrintLine(QString());
    FInHeader = false;
  }
}

void TLinePrinter::PrintLine(const QString& Line) {
  TPageCanvas& Canvas = Printer().Canvas();
  Canvas.TextOut(Canvas.SpaceWidth() * FMargin, FCurHeight, Line);
  const int Height = LineHeight();
  FCurHeight += Height;
  // Breaks unless two more lines would fit, which keeps a line's height free at the bottom. With
  // page height 1000 and line height 100, 800 + 200 still fits after the eighth line, but 900 +
  // 200 after the ninth starts a new page.
  if (!FInHeader && Canvas.PageSize().height() < FCurHeight + 2 * Height) {
    Printer().NewPage();
    FCurHeight = 0;
    StartPage();
  }
}

void TLinePrinter::WriteLine(const QString& Line) {
  if (!FInitialized)
    Initialize();
  PrintLine(Line);
}

}  // namespace kyx
