// Printing text line by line: the process-wide printer, the page canvas it draws on, and the
// line printer stream that puts a report on paper with a header, page numbers and a left
// margin.
#pragma once

#include "Platform/Rtl/SysUtils.h"
#include "World/TextStrm.h"

#include <QSize>
#include <QString>
#include <memory>

class QFont;
class QPrinter;

namespace kyx {

KYX_EXCEPTION_CLASS(EPrinter, Exception)

// What a printed document is drawn on. Coordinates are device units with 0, 0 at the top left
// of the printable area; Y is the top of the text.
class TPageCanvas {
public:
  virtual ~TPageCanvas();
  // Begins a document named Title; raises EPrinter when the device cannot print.
  virtual void Begin(const QString& Title) = 0;
  virtual void NewPage() = 0;
  virtual void End() = 0;
  virtual void SetFont(const QString& Name, int Size) = 0;
  virtual void TextOut(int X, int Y, const QString& Text) = 0;
  // Text whose right edge is the right edge of the page.
  virtual void TextOutRight(int Y, const QString& Text) = 0;
  virtual int TextHeight(const QString& Text) = 0;
  virtual int SpaceWidth() = 0;
  virtual QSize PageSize() = 0;
};

// The font used for printing and its samples. A family missing on this machine falls back by
// style: "Courier New" (and other fixed-pitch names) to a monospace font, others to sans serif.
QFont PrinterFont(const QString& Name, int Size);

// The printer of the process: the printer the user chose (through the printer dialog) and the
// state of the document open on it.
class TPrinter {
public:
  TPrinter();
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // A document has begun and not yet ended.
  bool Printing() const { return FPrinting; }
  // The number of the current page, from 1; 0 when not printing.
  int PageNumber() const { return FPageNumber; }
  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& Value) { FTitle = Value; }

  // Raises EPrinter "Printing in progress" when a document is open.
  void BeginDoc();
  void NewPage();
  // Ends the open document (nothing when none is open).
  void EndDoc();

  TPageCanvas& Canvas();
  // The Qt printer that the printer dialog configures and the default canvas prints on.
  QPrinter& QtPrinter();
  // Replaces the canvas (nullptr: back to the Qt printer's) and returns the old one. Raises
  // EPrinter "Printing in progress" while a document is open.
  std::unique_ptr<TPageCanvas> SetCanvas(std::unique_ptr<TPageCanvas> Value);

private:
  std::unique_ptr<QPrinter> FQtPrinter;
  std::unique_ptr<TPageCanvas> FCanvas;
  QString FTitle;
  int FPageNumber = 0;
  bool FPrinting = false;
};

// The process-wide printer.
TPrinter& Printer();

// A write-only stream that prints each line on the process-wide printer. The document begins
// with the first line and ends when the stream is freed.
class TLinePrinter : public TTextStream {
public:
  // Raises EPrinter "Printing in progress" when the printer is busy.
  TLinePrinter();
  // Ends the document when one was begun; never throws.
  ~TLinePrinter() override;

  // Always True.
  bool EndOfFile() override;
  // Raise EPrinter: a printer cannot be read or rewound.
  QString ReadLine() override;
  void Reset() override;
  void WriteLine(const QString& Line) override;

  const QString& FontName() const { return FFontName; }
  void SetFontName(const QString& Value);
  int FontSize() const { return FFontSize; }
  void SetFontSize(int Value);
  // The page header; empty: none.
  const QString& Header() const { return FHeader; }
  void SetHeader(const QString& Value) { FHeader = Value; }
  // Left margin in widths of a space.
  int Margin() const { return FMargin; }
  void SetMargin(int Value) { FMargin = Value; }
  // The print job title; empty: the application's title.
  const QString& Title() const { return FTitle; }
  void SetTitle(const QString& Value) { FTitle = Value; }
  bool WritePage() const { return FWritePage; }
  void SetWritePage(bool Value) { FWritePage = Value; }

private:
  void Initialize();
  void StartPage();
  void PrintLine(const QString& Line);
  int LineHeight();

  int FCurHeight = 0;
  QString FFontName;
  int FFontSize = 8;
  QString FHeader;
  bool FInitialized = false;
  bool FInHeader = false;
  int FMargin = 10;
  QString FTitle;
  bool FWritePage = true;
};

}  // namespace kyx
