// Run-time basics: the exception root, one-pass Format, string and number helpers.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <vector>

namespace kyx {

// Root of every exception the system raises. Carries a message only.
class Exception : public std::exception {
public:
  explicit Exception(QString Msg = {});
  ~Exception() override;
  const QString& Message() const noexcept { return FMessage; }
  void SetMessage(const QString& Value) { FMessage = Value; FWhat.clear(); }
  const char* what() const noexcept override;
  // Class name as shown to users and in logs.
  virtual const char* ClassName() const noexcept { return "Exception"; }

private:
  QString FMessage;
  mutable QByteArray FWhat;
};

#define KYX_EXCEPTION_CLASS(Name, Base)                                      \
  class Name : public Base {                                                 \
  public:                                                                    \
    using Base::Base;                                                        \
    const char* ClassName() const noexcept override { return #Name; }       \
  };

// The silent abort: unwinds an operation without any message to the user.
class EAbort : public Exception {
public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
  using Exception::Exception;
  const char* ClassName() const noexcept override { return "EAbort"; }
};

KYX_EXCEPTION_CLASS(EConvertError, Exception)
KYX_EXCEPTION_CLASS(EListError, Exception)
// An interface cast of an object that does not support the interface.
KYX_EXCEPTION_CLASS(EIntfCastError, Exception)
KYX_EXCEPTION_CLASS(EStringListError, Exception)
KYX_EXCEPTION_CLASS(EInOutError, Exception)
KYX_EXCEPTION_CLASS(EFileStreamError, EInOutError)

// A broken internal invariant. Message reads "<msg> (<file>, line <n>)".
class EAssertionFailed : public Exception {
public:
  EAssertionFailed(const QString& Msg, const char* File, int Line);
  const char* ClassName() const noexcept override { return "EAssertionFailed"; }
  const QString& AssertMessage() const { return FAssertMessage; }
  const QString& File() const { return FFile; }
  int Line() const { return FLine; }

private:
  QString FAssertMessage;
  QString FFile;
  int FLine;
};

[[noreturn]] void AssertFailed(const QString& Msg, const char* File, int Line);

// Called by AssertFailed before it raises, for example to send failed assertions to a log
// destination. It must not throw (anything it throws is dropped). nullptr removes it.
using TAssertErrorProc = void (*)(const QString& Msg, const QString& File, int Line);
void SetAssertErrorProc(TAssertErrorProc Proc);
TAssertErrorProc AssertErrorProc();
[[noreturn]] void Abort();

// Raises EAssertionFailed carrying message, file and line when Cond is false.
#define KYX_ASSERT(Cond, Msg)                                                     \
  do {                                                                            \
    if (!(Cond)) ::kyx::AssertFailed(QStringLiteral(Msg), __FILE__, __LINE__);    \
  } while (0)
#define KYX_ASSERT_MSG(Cond, QMsg)                                                \
  do {                                                                            \
    if (!(Cond)) ::kyx::AssertFailed((QMsg), __FILE__, __LINE__);                 \
  } while (0)

// One argument of Format.
class TVarRec {
public:
  enum Kind : uint8_t { vtInteger, vtUnsigned, vtFloat, vtString, vtPointer };
  TVarRec(int V) : FKind(vtInteger), FInt(V) {}
  TVarRec(long V) : FKind(vtInteger), FInt(V) {}
  TVarRec(long long V) : FKind(vtInteger), FInt(V) {}
  TVarRec(unsigned V) : FKind(vtUnsigned), FUInt(V) {}
  TVarRec(unsigned long V) : FKind(vtUnsigned), FUInt(V) {}
  TVarRec(unsigned long long V) : FKind(vtUnsigned), FUInt(V) {}
  TVarRec(double V) : FKind(vtFloat), FFloat(V) {}
  TVarRec(float V) : FKind(vtFloat), FFloat(V) {}
  TVarRec(const QString& V) : FKind(vtString), FStr(V) {}
  TVarRec(QStringView V) : FKind(vtString), FStr(V.toString()) {}
  TVarRec(const char16_t* V) : FKind(vtString), FStr(QString::fromUtf16(V)) {}
  TVarRec(const char* V) : FKind(vtString), FStr(QString::fromUtf8(V)) {}
  TVarRec(QChar V) : FKind(vtString), FStr(V) {}
  TVarRec(const void* V) : FKind(vtPointer), FPtr(V) {}
  TVarRec(bool) = delete;  // a Boolean is not a Format argument

  Kind VKind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  uint64_t AsUInt() const { return FUInt; }
  double AsFloat() const { return FFloat; }
  const QString& AsString() const { return FStr; }
  const void* AsPointer() const { return FPtr; }

private:
  Kind FKind;
  union {
    int64_t FInt;
    uint64_t FUInt;
    double FFloat;
    const void* FPtr;
  };
  QString FStr;
};

// Delphi-style Format in one pass over Fmt; the output is never re-read, so text in the
// arguments is never taken for directives. Supports %d %u %x %e %f %g %n %p %s, index
// ("%0:s", "%*d"), left justification ("-"), width and precision, and "%%".
// Raises EConvertError "Format '<fmt>' invalid or incompatible with argument" on a bad
// directive, a missing argument or an argument of the wrong kind.
QString Format(QStringView Fmt, std::initializer_list<TVarRec> Args);
QString Format(QStringView Fmt, const TVarRec* Args, int ArgCount);

// --- strings ------------------------------------------------------------------------

// The one comparison "without regard to case" of the system: Unicode simple case folding,
// ordinal order, no locale. Returns <0, 0 or >0.
int CompareText(QStringView S1, QStringView S2);
bool SameText(QStringView S1, QStringView S2);
// Ordinal, case-sensitive comparison.
int CompareStr(QStringView S1, QStringView S2);
// Folds ASCII letters only (A-Z -> a-z); other characters compare ordinally.
int CompareTextAscii(QStringView S1, QStringView S2);
bool SameTextAscii(QStringView S1, QStringView S2);
// The order in which a stable sort by CompareText puts Texts: the index of each text, first to
// last; equal texts keep their order. Each text's first 16 ASCII units are folded into a key
// once, so most comparisons read two small keys instead of two strings.
std::vector<int> CompareTextOrder(const std::vector<QStringView>& Texts);
// The same; SameAsPrevious gets one flag per place of the order: whether the text there equals
// the one before it (CompareText 0), mostly told by the keys alone.
std::vector<int> CompareTextOrder(const std::vector<QStringView>& Texts, std::vector<char>* SameAsPrevious);

// Trimming removes every character below 33 ("blank" characters), as Delphi does.
QString Trim(QStringView S);
QString TrimLeft(QStringView S);
QString TrimRight(QStringView S);
QString UpperCase(QStringView S);  // ASCII letters only
QString LowerCase(QStringView S);  // ASCII letters only
QString StringOfChar(QChar C, int Count);
// 1-based position of Sub in S, 0 when absent.
int Pos(QStringView Sub, QStringView S, int Offset = 1);
// Text in memory of its own (a null string stays null). A copy of a QString shares its data, and
// a literal's data lies in the library that holds it: what must outlive that library, or pass to
// another thread while the giver keeps changing its own string, takes this copy.
QString UnsharedCopy(const QString& Text);
QString Copy(QStringView S, int Index, int Count);  // 1-based, clamped like Delphi's Copy

// --- numbers ------------------------------------------------------------------------

QString IntToStr(int64_t Value);
QString IntToHex(uint64_t Value, int Digits);
// Accepts leading blanks, a sign, decimal digits or "$"/"0x" hexadecimal; 32-bit range.
bool TryStrToInt(QStringView S, int& Value);
bool TryStrToInt64(QStringView S, int64_t& Value);
int StrToInt(QStringView S);  // EConvertError "'<S>' is not a valid integer value"
int StrToIntDef(QStringView S, int Default);
int64_t StrToInt64(QStringView S);

// --- text bytes -------------------------------------------------------------------

// Decodes bytes of "the ANSI code page": valid UTF-8 is taken as UTF-8, anything else as
// Windows-1252 (text that came from Windows).
QString AnsiBytesToString(const char* Data, qsizetype Size);
QString AnsiBytesToString(const QByteArray& Data);
// Decodes Windows-1252 bytes.
QString Windows1252ToString(const char* Data, qsizetype Size);

// --- file names -------------------------------------------------------------------

// Path delimiter of this platform.
inline constexpr QChar PathDelim = QChar(u'/');
// Accepts "\" and "/" as separators in names that came from Windows.
inline bool IsPathDelimiter(QChar C) { return C == u'/' || C == u'\\'; }
QString IncludeTrailingPathDelimiter(const QString& S);
QString ExcludeTrailingPathDelimiter(const QString& S);
QString ExtractFileName(const QString& FileName);
QString ExtractFilePath(const QString& FileName);  // with trailing delimiter
QString ExtractFileDir(const QString& FileName);   // without trailing delimiter
QString ExtractFileExt(const QString& FileName);   // with the dot, "" when none
QString ChangeFileExt(const QString& FileName, const QString& Extension);
bool FileExists(const QString& FileName);
bool DirectoryExists(const QString& Dir);

// The file date of a modification time in DOS form (local time, two-second steps): the
// 32-bit file age; 0 outside the years 1980 to 2107.
int32_t DateTimeToFileDate(int64_t SecsSinceEpoch);

}  // namespace kyx
