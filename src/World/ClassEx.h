// Reference-counted string and pointer lists, the object guard, routines over lines of text
// and the text-file reader and writer of the system.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>

class QIODevice;

namespace kyx {

// --- text encodings -----------------------------------------------------------------

// Encoding of a text file as told by its byte order mark.
enum TTextEncoding : uint8_t {
  encodeAnsi,              // no mark: the ANSI code page
  encodeUTF8,              // EF BB BF
  encodeUnicode,           // FF FE: UTF-16 little-endian
  encodeUniCodeBigEndian,  // FE FF
  encodeUCS4,              // FF FE 00 00: UTF-32 little-endian
  encodeUCS4BigEndian      // 00 00 FE FF
};

inline constexpr int cUtf8BomLength = 3;
inline constexpr int cUnicodeBomLength = 2;
inline constexpr int cUCS4BomLength = 4;
inline constexpr int MaxTextEncodingBomSize = 4;
inline constexpr std::array<uint8_t, cUtf8BomLength> Utf8TextEncodingBom = {0xEF, 0xBB, 0xBF};
// Bytes per character of each encoding, indexed by TTextEncoding.
inline constexpr std::array<int, 6> EncodingCharSizes = {1, 1, 2, 2, 4, 4};

// The first bytes of a file, as far as a byte order mark can reach.
using TTextEncodingBom = std::array<uint8_t, MaxTextEncodingBomSize>;

// --- interfaces ---------------------------------------------------------------------

// A string list handed around by shared reference; the list goes with the last reference.
class IStringList {
public:
  virtual ~IStringList() = default;

  virtual int Add(const QString& S) = 0;
  virtual int AddFmt(const QString& Fmt, std::initializer_list<TVarRec> Args) = 0;
  virtual int AddObject(const QString& S, TObject* AObject) = 0;
  virtual void Clear() = 0;
  virtual bool Contains(const QString& Value) const = 0;
  virtual void Delete(int Index) = 0;
  virtual bool Find(const QString& S, int& Index) const = 0;
  virtual bool GetCaseSensitive() const = 0;
  virtual QString GetCommaText() const = 0;
  virtual int GetCount() const = 0;
  virtual TDuplicates GetDuplicates() const = 0;
  virtual QString GetLast() const = 0;
  // The inner list itself; it stays owned by the interface object.
  virtual TStringList* GetList() const = 0;
  virtual QString GetNames(int Index) const = 0;
  virtual TObject* GetObjects(int Index) const = 0;
  virtual bool GetSorted() const = 0;
  virtual QString GetStrings(int Index) const = 0;
  virtual QString GetText() const = 0;
  virtual QString GetValueFromIndex(int Index) const = 0;
  virtual QString GetValues(const QString& Name) const = 0;
  virtual int IndexOf(const QString& S) const = 0;
  virtual int IndexOfName(const QString& Name) const = 0;
  virtual void Insert(int Index, const QString& S) = 0;
  virtual void InsertObject(int Index, const QString& S, TObject* AObject) = 0;
  virtual void LoadFromFile(const QString& FileName) = 0;
  virtual void LoadFromImplicitUtf8File(const QString& FileName) = 0;
  virtual void RemoveEmptyLines() = 0;
  virtual void SaveToFile(const QString& FileName) const = 0;
  virtual void SetCaseSensitive(bool Value) = 0;
  virtual void SetCommaText(const QString& Value) = 0;
  virtual void SetDuplicates(TDuplicates Value) = 0;
  virtual void SetLast(const QString& Value) = 0;
  virtual void SetObjects(int Index, TObject* Value) = 0;
  virtual void SetSorted(bool Value) = 0;
  virtual void SetStrings(int Index, const QString& Value) = 0;
  virtual void SetText(const QString& Value) = 0;
  virtual void SetValues(const QString& Name, const QString& Value) = 0;
  virtual void TrimEmptyLines() = 0;
  virtual void TrimRight() = 0;

  // Properties over the getters.
  bool CaseSensitive() const { return GetCaseSensitive(); }
  QString CommaText() const { return GetCommaText(); }
  int Count() const { return GetCount(); }
  TDuplicates Duplicates() const { return GetDuplicates(); }
  QString Last() const { return GetLast(); }
  TStringList* List() const { return GetList(); }
  QString Names(int Index) const { return GetNames(Index); }
  TObject* Objects(int Index) const { return GetObjects(Index); }
  bool Sorted() const { return GetSorted(); }
  QString Strings(int Index) const { return GetStrings(Index); }
  QString Text() const { return GetText(); }
  QString ValueFromIndex(int Index) const { return GetValueFromIndex(Index); }
  QString Values(const QString& Name) const { return GetValues(Name); }
};

// A pointer list handed around by shared reference; it never frees the pointers it holds.
class IList {
public:
  virtual ~IList() = default;

  virtual int Add(void* Item) = 0;
  virtual void Clear() = 0;
  virtual void Delete(int Index) = 0;
  virtual int GetCount() const = 0;
  virtual void* GetItems(int Index) const = 0;
  virtual TList* GetList() const = 0;
  virtual int IndexOf(const void* Item) const = 0;
  virtual void Insert(int Index, void* Item) = 0;
  virtual void SetCount(int Value) = 0;
  virtual void SetItems(int Index, void* Value) = 0;

  int Count() const { return GetCount(); }
  void* Items(int Index) const { return GetItems(Index); }
  TList* List() const { return GetList(); }
};

// Frees the objects handed to it when the last reference to the guard goes.
class IObjectGuard {
public:
  virtual ~IObjectGuard() = default;
  // Takes ownership of Obj and returns it.
  virtual TObject* AddObject(TObject* Obj) = 0;

  // Typed form of AddObject: Guard->AddObject(new TFoo) yields a TFoo*.
  template <typename T>
  T* AddObject(T* Obj) {
    AddObject(static_cast<TObject*>(Obj));
    return Obj;
  }
};

// --- implementations ----------------------------------------------------------------

class TIStringList : public TObject, public IStringList {
public:
  // An empty list; a non-empty AText is split into its lines.
  explicit TIStringList(const QString& AText = {});
  ~TIStringList() override;

  int Add(const QString& S) override;
  int AddFmt(const QString& Fmt, std::initializer_list<TVarRec> Args) override;
  int AddObject(const QString& S, TObject* AObject) override;
  void Clear() override;
  bool Contains(const QString& Value) const override;
  void Delete(int Index) override;
  bool Find(const QString& S, int& Index) const override;
  bool GetCaseSensitive() const override;
  QString GetCommaText() const override;
  int GetCount() const override;
  TDuplicates GetDuplicates() const override;
  QString GetLast() const override;
  TStringList* GetList() const override;
  QString GetNames(int Index) const override;
  TObject* GetObjects(int Index) const override;
  bool GetSorted() const override;
  QString GetStrings(int Index) const override;
  QString GetText() const override;
  QString GetValueFromIndex(int Index) const override;
  QString GetValues(const QString& Name) const override;
  int IndexOf(const QString& S) const override;
  int IndexOfName(const QString& Name) const override;
  void Insert(int Index, const QString& S) override;
  void InsertObject(int Index, const QString& S, TObject* AObject) override;
  void LoadFromFile(const QString& FileName) override;
  void LoadFromImplicitUtf8File(const QString& FileName) override;
  void RemoveEmptyLines() override;
  void SaveToFile(const QString& FileName) const override;
  void SetCaseSensitive(bool Value) override;
  void SetCommaText(const QString& Value) override;
  void SetDuplicates(TDuplicates Value) override;
  void SetLast(const QString& Value) override;
  void SetObjects(int Index, TObject* Value) override;
  void SetSorted(bool Value) override;
  void SetStrings(int Index, const QString& Value) override;
  void SetText(const QString& Value) override;
  void SetValues(const QString& Name, const QString& Value) override;
  void TrimEmptyLines() override;
  void TrimRight() override;

private:
  std::unique_ptr<TStringList> FList;
};

class TIList : public TObject, public IList {
public:
  TIList();
  ~TIList() override;

  int Add(void* Item) override;
  void Clear() override;
  void Delete(int Index) override;
  int GetCount() const override;
  void* GetItems(int Index) const override;
  TList* GetList() const override;
  int IndexOf(const void* Item) const override;
  void Insert(int Index, void* Item) override;
  void SetCount(int Value) override;
  void SetItems(int Index, void* Value) override;

private:
  std::unique_ptr<TList> FList;
};

class TObjectGuard : public TObject, public IObjectGuard {
public:
  TObjectGuard();
  // Frees the objects it holds, the last added first.
  ~TObjectGuard() override;

  using IObjectGuard::AddObject;
  TObject* AddObject(TObject* Obj) override;

private:
  std::unique_ptr<TObjectList> FObjects;
};

// A new, empty object guard.
std::shared_ptr<IObjectGuard> CreateObjectGuard();

// The object of this system behind an interface reference, or nullptr when the reference
// is empty or its implementation is no TObject. Never raises.
template <typename I>
TObject* GetImplementingObject(const I* Intf) noexcept {
  if constexpr (std::is_polymorphic_v<I>)
    return Intf ? dynamic_cast<TObject*>(const_cast<I*>(Intf)) : nullptr;
  else
    return nullptr;
}
template <typename I>
TObject* GetImplementingObject(const std::shared_ptr<I>& Intf) noexcept {
  return GetImplementingObject<I>(Intf.get());
}

// --- routines over lines ------------------------------------------------------------
// Lines are numbered from 0; TabWidth is the tab width in columns.

// Prefixes IndentCnt spaces to every non-empty line from FirstLine to min(LastLine, Count-1).
void IndentStrings(TStrings& Lines, int FirstLine, int LastLine, int IndentCnt);
void IndentStrings(TStrings& Lines, int IndentCnt);
// Removes up to IndentCnt columns of leading white space (tabs expanded) from each line.
void UnIndentStrings(TStrings& Lines, int FirstLine, int LastLine, int IndentCnt, int TabWidth);
void UnIndentStrings(TStrings& Lines, int IndentCnt, int TabWidth);
// The smallest leading white-space width over the non-blank lines of the range; 0 when all
// are blank.
int GetIndentLevel(const TStrings& Strings, int StartLine, int EndLine, int TabWidth);
int GetIndentLevel(const TStrings& Strings, int TabWidth);
// Moves the block left as far as its least indented line allows.
void MaxUnindentStrings(TStrings& Strings, int TabWidth);
QString MaxUnindentText(const QString& Text, int TabWidth);
int GetTextIndentLevel(const QString& S, int TabWidth);
// Leading white space as tabs and spaces (UseTabs) or spaces only.
QString OptimalFillString(const QString& Value, int TabWidth, bool UseTabs);
void OptimalFillStrings(TStrings& Strings, int TabWidth, bool UseTabs);
// A negative indentation: fails an assertion "Indention Error", which unwinds the operation.
[[noreturn]] void IndentError();

// Deletes blank lines at the start and at the end; inner blank lines stay.
void TrimEmptyLines(TStrings& Strings);
// Every line loses its trailing white space.
void TrimRightStrings(TStrings& Strings);
// Trims every line on both sides and deletes the lines that become empty.
void TrimAndRemoveEmptyLines(TStrings& Strings);

// Deletes later lines equal to an earlier one without regard to case.
void RemoveDuplicates(TStrings& Strings);
// Deletes later occurrences of a pointer.
void RemoveDuplicates(TList& List);
// Dst becomes a copy of Src's pointers.
void CopyAssignList(const TList& Src, TList& Dst);
// The lines joined by Delimiter, each trimmed first when TrimWords.
QString StringsToDelimitedText(const TStrings& Strings, const QString& Delimiter, bool TrimWords);

// --- text files ---------------------------------------------------------------------

int TextEncodingCharSize(TTextEncoding Encoding);
int TextEncodingBomLength(TTextEncoding Encoding);
// The encoding told by the first Count (at most 4) bytes of data.
void ExtractTextEncoding(const TTextEncodingBom& Bom, int Count, TTextEncoding& Encoding);

// Reads the rest of Stream and decodes it by its byte order mark. False for an encoding that
// cannot be read (big-endian UTF-16, UCS-4): Data then holds the raw bytes.
bool LoadStringFromStream(QIODevice& Stream, QString& Data, TTextEncoding& Encoding);
// As above; an unreadable encoding raises EUnsupportedTextEncoding and leaves Data as it was.
void LoadStringFromStream(QIODevice& Stream, QString& Data);

// Reads a text file decoded by its byte order mark (no mark: UTF-8 when valid, else
// Windows-1252). A file that cannot be opened raises EFileStreamError naming the file.
bool LoadStringFromFile(const QString& FileName, QString& Data, TTextEncoding& Encoding);
// The raising forms: an unreadable encoding raises EUnsupportedTextEncoding.
QString LoadStringFromFile(const QString& FileName, TTextEncoding& Encoding);
QString LoadStringFromFile(const QString& FileName);
void LoadStringFromFile(const QString& FileName, QString& Data);
void LoadStringsFromFile(TStrings& Strings, const QString& FileName);
void LoadStringsFromFile(TStrings& Strings, const QString& FileName, TTextEncoding& Encoding);
// The file's bytes taken as UTF-8, without a leading UTF-8 byte order mark; not validated.
QByteArray LoadImplicitUtf8StringFromFile(const QString& FileName);

// Writes the UTF-8 byte order mark and Data as UTF-8. The file is replaced as a whole: a
// failed write leaves the old file untouched. Raises EFileStreamError when it cannot write.
void SaveStringToFile(const QString& FileName, const QString& Data);
void SaveStringsToFile(const TStrings& Strings, const QString& FileName);

// Raises EUnsupportedTextEncoding with its default message.
[[noreturn]] void RaiseEncodingError();
// The same for a file: "Cannot read file "<file>". Unsupported text encoding".
[[noreturn]] void RaiseEncodingError(const QString& FileName);

}  // namespace kyx
