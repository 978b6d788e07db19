// Line-oriented text streams: one abstract stream with concrete ends (a string list, a
// string, a growing line buffer, a text resource) and filters that transform each line on its
// way to another stream (word wrapping, leading white-space normalisation).
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"

#include <QString>
#include <bitset>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace kyx {

// Open modes of file-backed text streams.
enum TTextMode : uint8_t { tmOpenRead, tmOpenWrite, tmOpenReadWrite, tmCreate, tmAppend };

// The abstract line stream. Lines are numbered from 0.
class TTextStream : public TObject {
public:
  // Makes an output stream for printing (the text-destination dialog installs one).
  using TCreateStreamFunc =
      std::function<std::unique_ptr<TTextStream>(const QString& Header, const QString& Title)>;

  ~TTextStream() override;

  // The whole text: Reset, then every line read followed by CR LF.
  virtual QString GetAsString();
  virtual TTextEncoding GetEncoding() const;
  // The number of the line that the next read or write concerns.
  virtual int GetLineNr() const;
  // Reset, then the pieces of Value between CR LF pairs written as lines; a final CR LF adds
  // no empty line, and lone CR or LF stay inside the pieces.
  virtual void SetAsString(const QString& Value);
  virtual bool EndOfFile() = 0;
  virtual QString ReadLine() = 0;
  // Rewinds to the first line.
  virtual void Reset() = 0;
  // Appends S to the current line without ending it. Base: raises EInvalidOperation.
  virtual void Write(const QString& S);
  // Writes one whole line.
  virtual void WriteLine(const QString& Line) = 0;
  // Ends the output after its last line. A file made anew takes the text only here: freed
  // without Close, it keeps what it held before. Base: nothing (the other ends deliver as they
  // go or when freed).
  virtual void Close();

  QString AsString() { return GetAsString(); }
  TTextEncoding Encoding() const { return GetEncoding(); }
  int LineNr() const { return GetLineNr(); }

  // WriteLine of an empty line.
  void NewLine();
  // WriteLine of Fmt filled with Args (in one pass; text in Args is never read as directives).
  void WriteLnFmt(QStringView Fmt, std::initializer_list<TVarRec> Args);
  void WriteStrings(const TStrings& Strings);
  // Writes the pieces of AText between CR LF, lone CR and lone LF (up to a zero character);
  // the piece after the last break is always written, so a final break gives an empty line.
  void WriteTextLines(QStringView AText);

  // The factory that printing asks for an output stream; empty when none is installed.
  static const TCreateStreamFunc& CreateStreamFunc();
  static void SetCreateStreamFunc(TCreateStreamFunc Value);

protected:
  TTextEncoding FEncoding = encodeAnsi;
};

// A stream in front of another stream; by default every operation is passed on unchanged.
class TTextFilter : public TTextStream {
public:
  // AOwnsBase: the filter frees its base stream.
  TTextFilter(TTextStream* ATextStream, bool AOwnsBase);
  ~TTextFilter() override;

  bool EndOfFile() override;
  TTextEncoding GetEncoding() const override;
  int GetLineNr() const override;
  QString ReadLine() override;
  void Reset() override;
  void Write(const QString& S) override;
  void WriteLine(const QString& Line) override;
  // Closes the base when the filter owns it.
  void Close() override;

  TTextStream* TextStream() const { return FTextStream; }
  // Replaces the base; an owned old base is freed.
  void SetTextStream(TTextStream* Value);
  bool OwnsBase() const { return FOwnsBase; }

protected:
  TTextStream& Base() const;

private:
  bool FOwnsBase;
  TTextStream* FTextStream = nullptr;
};

// A stream over a string list it does not own. A writable stream keeps the list inside an
// update bracket while attached, so the list's observers see one change when it is detached.
class TStringsText : public TTextStream {
public:
  TStringsText(TStrings* AStrings, bool IsReadOnly);
  ~TStringsText() override;

  int GetLineNr() const override;
  bool EndOfFile() override;
  QString ReadLine() override;
  void Reset() override;
  // Appends S to the current line (or adds it as a new line); the line number stays.
  void Write(const QString& S) override;
  // Replaces the current line (or adds one); the line number advances.
  void WriteLine(const QString& Line) override;

  TStrings* Strings() const { return FStrings; }
  // Attaches another list (nullptr detaches) and resets. The constructor and the destructor
  // use this class's own implementation.
  virtual void SetStrings(TStrings* Value);
  bool ReadOnly() const { return FReadOnly; }

private:
  void AttachStrings(TStrings* Value);
  TStrings& List() const;
  void CheckWritable() const;

  int FLineNr = 0;
  bool FReadOnly;
  TStrings* FStrings = nullptr;
};

// The 8-bit characters after which a line may break.
using TDelimiters = std::bitset<256>;

// Breaks lines longer than the wrap width after a delimiter outside string literals and
// before a line comment; continuation lines get the line's own indentation plus Indention.
class TWrapFilter : public TTextFilter {
public:
  static constexpr int MIN_WRAP_WIDTH = 20;

  TWrapFilter(TTextStream* aTextStream, int aIndention, int aWrapWidth, bool aOwnsBase);

  void Write(const QString& S) override;
  void WriteLine(const QString& Line) override;

  const TDelimiters& Delimiters() const { return FDelimiters; }
  void SetDelimiters(const TDelimiters& Value) { FDelimiters = Value; }
  int Indention() const { return FIndention; }
  // 0 or less gives 0; more than half the wrap width gives half the wrap width.
  void SetIndention(int Value);
  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  bool Wrapping() const { return FWrapping; }
  void SetWrapping(bool Value) { FWrapping = Value; }
  int WrapWidth() const { return FWrapWidth; }
  // Below MIN_WRAP_WIDTH gives MIN_WRAP_WIDTH.
  void SetWrapWidth(int Value);

private:
  int FindBreakPos(const QString& NextLine, int IndentLen) const;

  TDelimiters FDelimiters;
  int FIndention = 0;
  bool FPlainText = false;
  bool FWrapping = true;
  int FWrapWidth = MIN_WRAP_WIDTH;
};

// A stream over one string, read line by line and written at its end.
class TTextString : public TTextStream {
public:
  explicit TTextString(const QString& AText = {});
  // Loads a text file decoded by its byte order mark; an unreadable encoding raises
  // EUnsupportedTextEncoding.
  static std::unique_ptr<TTextString> CreateFromFile(const QString& FileName);

  QString GetAsString() override;
  TTextEncoding GetEncoding() const override;
  int GetLineNr() const override;
  void SetAsString(const QString& Value) override;
  bool EndOfFile() override;
  // The characters up to the next CR, LF or the end; CR LF is one break, a lone CR or LF is
  // one break too and sets BadLineFeeds. Raises EReadError at the end of the text.
  QString ReadLine() override;
  void Reset() override;
  void Write(const QString& S) override;
  void WriteLine(const QString& Line) override;

  bool BadLineFeeds() const { return FBadLineFeeds; }
  // 1-based index of the next character to read.
  int Position() const { return FPosition; }
  const QString& Text() const { return FText; }
  void SetText(const QString& Value);

private:
  bool FBadLineFeeds = false;
  int FLineNr = 0;
  int FPosition = 1;
  QString FText;
};

// A write-only stream for building large texts fast: lines are kept in a doubling array and
// joined once.
class TBufListText : public TTextStream {
public:
  TBufListText();

  QString GetAsString() override;
  int GetLineNr() const override;
  bool EndOfFile() override;
  QString ReadLine() override;
  void Reset() override;
  // Appends S to the last line written; starts the first line when there is none.
  void Write(const QString& S) override;
  void WriteLine(const QString& S) override;

  int Capacity() const { return static_cast<int>(FStrings.size()); }

private:
  void Grow();

  int FCount = 0;
  std::vector<QString> FStrings;
};

// Normalises the leading white space of each line: tabs expanded, then (UseTabs) re-filled
// with as many tabs as fit. The base stream is not owned.
class TOptimalFillFilter : public TTextFilter {
public:
  TOptimalFillFilter(TTextStream* ATextStream, int ATabWidth, bool AUseTabs);

  QString ReadLine() override;
  void Write(const QString& S) override;
  void WriteLine(const QString& Line) override;

  int TabWidth() const { return FTabWidth; }
  // Below 1 gives 1.
  void SetTabWidth(int Value);
  bool UseTabs() const { return FUseTabs; }
  void SetUseTabs(bool Value) { FUseTabs = Value; }

private:
  QString Fill(const QString& Line) const;

  int FTabWidth = 1;
  bool FUseTabs;
};

// A read-only stream over a text resource of the program: the Qt resource
// ":/rcdata/<ResourceName>", decoded by its byte order mark.
class TResourceTextStream : public TTextStream {
public:
  // Raises EResNotFound when there is no such resource, EUnsupportedTextEncoding when its
  // encoding cannot be read.
  explicit TResourceTextStream(const QString& ResourceName);
  ~TResourceTextStream() override;

  QString GetAsString() override;
  int GetLineNr() const override;
  void SetAsString(const QString& Value) override;
  bool EndOfFile() override;
  QString ReadLine() override;
  void Reset() override;
  void Write(const QString& S) override;
  void WriteLine(const QString& Line) override;

  // The Qt resource path of a resource name.
  static QString ResourcePath(const QString& ResourceName);

private:
  std::unique_ptr<TTextString> FTextString;
};

}  // namespace kyx
