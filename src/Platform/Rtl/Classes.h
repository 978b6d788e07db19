// Object roots, pointer lists and string lists with the behaviour the system relies on.
#pragma once

#include "Platform/Rtl/SysUtils.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>
#include <vector>

namespace kyx {

// Polymorphic root of objects that lists may hold and own.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();
};

class TPersistent;
using TNotifyEvent = std::function<void(TObject* Sender)>;

// Base of objects that can copy their state from another object of a compatible kind.
class TPersistent : public TObject {
public:
  // Copies Source into this object. The default hands over to Source->AssignTo and raises
  // EConvertError "Cannot assign a <source> to a <dest>" when neither side knows the other.
  virtual void Assign(const TPersistent* Source);
  virtual const char* ClassName() const { return "TPersistent"; }

protected:
  virtual void AssignTo(TPersistent* Dest) const;
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};

// A list of untyped pointers; never frees what it holds.
class TList {
public:
  using TListSortCompare = int (*)(void* Item1, void* Item2);

  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  int Remove(void* Item);      // index removed, -1 when absent
  void* Extract(void* Item);   // removes the first occurrence, returns it or nullptr
  int IndexOf(const void* Item) const;
  void Clear();
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  void Sort(TListSortCompare Compare);
  // Sorts with a comparison object (a lambda with captures, a functor): the parameters of the
  // sort travel with it instead of in shared variables, so sorts may nest.
  template <typename F>
    requires(!std::is_convertible_v<F, TListSortCompare> && std::is_invocable_r_v<int, F&, void*, void*>)
  void Sort(F&& Compare) {
    SortWith([&Compare](void* Item1, void* Item2) { return static_cast<int>(Compare(Item1, Item2)); });
  }
  void* Get(int Index) const;
  void Put(int Index, void* Item);
  void* First() const { return Get(0); }
  void* Last() const { return Get(Count() - 1); }
  int Count() const { return static_cast<int>(FItems.size()); }
  void SetCount(int NewCount);
  int Capacity() const { return static_cast<int>(FItems.capacity()); }
  void SetCapacity(int NewCapacity);
  void** List() { return FItems.data(); }
  void* operator[](int Index) const { return Get(Index); }

  // Raises EListError "List index out of bounds (<n>)".
  [[noreturn]] static void IndexError(int Index);

private:
  void CheckIndex(int Index) const;
  // The stable sort of comparison objects.
  void SortWith(const std::function<int(void*, void*)>& Compare);
  std::vector<void*> FItems;
};

// A list of objects that frees them on delete, clear and destruction when OwnsObjects.
class TObjectList {
public:
  explicit TObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
  TObjectList(const TObjectList&) = delete;
  TObjectList& operator=(const TObjectList&) = delete;
  ~TObjectList();

  int Add(TObject* Item);
  void Insert(int Index, TObject* Item);
  void Delete(int Index);
  int Remove(TObject* Item);
  TObject* Extract(TObject* Item);
  int IndexOf(const TObject* Item) const;
  void Clear();
  TObject* Get(int Index) const { return static_cast<TObject*>(FList.Get(Index)); }
  TObject* operator[](int Index) const { return Get(Index); }
  int Count() const { return FList.Count(); }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

private:
  TList FList;
  bool FOwnsObjects;
};

enum class TDuplicates : uint8_t { dupIgnore, dupAccept, dupError };

// Abstract list of strings with an object per line; name=value access; text forms.
class TStrings : public TPersistent {
public:
  ~TStrings() override;
  const char* ClassName() const override { return "TStrings"; }

  // Storage, implemented by descendants.
  virtual int Count() const = 0;
  virtual QString Get(int Index) const = 0;
  virtual TObject* GetObject(int Index) const;
  virtual void Put(int Index, const QString& S);
  virtual void PutObject(int Index, TObject* AObject);
  virtual void Insert(int Index, const QString& S) = 0;
  virtual void InsertObject(int Index, const QString& S, TObject* AObject);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const QString& S);
  virtual int AddObject(const QString& S, TObject* AObject);
  virtual int IndexOf(const QString& S) const;
  virtual int IndexOfName(const QString& Name) const;
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);
  virtual void Assign(const TPersistent* Source) override;

  QString operator[](int Index) const { return Get(Index); }
  QString Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const QString& S) { Put(Index, S); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }
  int IndexOfObject(const TObject* AObject) const;
  void AddStrings(const TStrings& Strings);
  void AddStrings(const QStringList& Strings);
  int AddPair(const QString& Name, const QString& Value);
  bool Equals(const TStrings& Strings) const;

  // Name=value access.
  QString Names(int Index) const;
  QString Values(const QString& Name) const;
  void SetValues(const QString& Name, const QString& Value);
  QString ValueFromIndex(int Index) const;
  void SetValueFromIndex(int Index, const QString& Value);
  QChar NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(QChar C) { FNameValueSeparator = C; }

  // Text: every line followed by LineBreak (CR LF); setting splits at CR LF, CR or LF.
  virtual QString Text() const;
  virtual void SetText(QStringView Value);
  QString LineBreak() const { return FLineBreak; }
  void SetLineBreak(const QString& Value) { FLineBreak = Value; }

  // CommaText: DelimitedText with "," and '"' and non-strict delimiting.
  QString CommaText() const;
  void SetCommaText(QStringView Value);
  QString DelimitedText() const;
  void SetDelimitedText(QStringView Value);
  QChar Delimiter() const { return FDelimiter; }
  void SetDelimiter(QChar C) { FDelimiter = C; }
  QChar QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(QChar C) { FQuoteChar = C; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }

  QStringList ToStringList() const;
  void SetStringList(const QStringList& Lines);

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Compares two strings with this list's rules (case-insensitive unless overridden).
  virtual int CompareStrings(const QString& S1, const QString& S2) const;

protected:
  virtual void SetUpdateState(bool Updating);
  [[noreturn]] void Error(const QString& Msg, int Data) const;
  [[noreturn]] void IndexError(int Index) const;

private:
  QString GetDelimited(QChar Delim, QChar Quote, bool Strict) const;
  void SetDelimited(QStringView Value, QChar Delim, QChar Quote, bool Strict);

  int FUpdateCount = 0;
  QChar FNameValueSeparator = QChar(u'=');
  QChar FDelimiter = QChar(u',');
  QChar FQuoteChar = QChar(u'"');
  bool FStrictDelimiter = false;
  QString FLineBreak = QStringLiteral("\r\n");
};

// One BeginUpdate/EndUpdate bracket of a string list that ends also when an exception leaves it.
class TStringsUpdate {
public:
  explicit TStringsUpdate(TStrings& Strings) : FStrings(Strings) { FStrings.BeginUpdate(); }
  ~TStringsUpdate() { FStrings.EndUpdate(); }
  TStringsUpdate(const TStringsUpdate&) = delete;
  TStringsUpdate& operator=(const TStringsUpdate&) = delete;

private:
  TStrings& FStrings;
};

// The concrete string list: optional sorting with a duplicates policy, case sensitivity,
// objects per line (optionally owned), change events.
class TStringList : public TStrings {
public:
  TStringList() = default;
  explicit TStringList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
  ~TStringList() override;
  const char* ClassName() const override { return "TStringList"; }

  int Count() const override { return static_cast<int>(FList.size()); }
  QString Get(int Index) const override;
  TObject* GetObject(int Index) const override;
  void Put(int Index, const QString& S) override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const QString& S) override;
  void InsertObject(int Index, const QString& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;
  int Add(const QString& S) override;
  int AddObject(const QString& S, TObject* AObject) override;
  int IndexOf(const QString& S) const override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  int CompareStrings(const QString& S1, const QString& S2) const override;

  // Binary search of a sorted list: True with the index of the (first) match, else False
  // with the insertion point.
  virtual bool Find(const QString& S, int& Index) const;
  // Adds Strings (without objects) after the items, in one change. A sorted list takes them
  // only when they follow its last item and each other in its order (equal neighbours only
  // when it accepts duplicates); else it raises EStringListError and keeps its items.
  void AddInOrder(std::vector<QString> Strings);
  virtual void Sort();
  using TStringListSortCompare = std::function<int(const TStringList& List, int Index1, int Index2)>;
  virtual void CustomSort(const TStringListSortCompare& Compare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
  int Capacity() const { return static_cast<int>(FList.capacity()); }
  void SetCapacity(int Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  void SetUpdateState(bool Updating) override;
  virtual void Changed();
  virtual void Changing();
  // Inserts without the sorted check; used by Add and by descendants.
  virtual void InsertItem(int Index, const QString& S, TObject* AObject);

private:
  struct TStringItem {
    QString FString;
    TObject* FObject = nullptr;
  };
  void CheckIndex(int Index) const;
  void SortRange(const std::function<bool(const TStringItem&, const TStringItem&)>& Less);

  std::vector<TStringItem> FList;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
};

}  // namespace kyx
