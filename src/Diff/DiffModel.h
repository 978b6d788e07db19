// The structured difference model: the parts that pair two declarations of two versions of a
// module, the sorted part lists, the bookmark of one entity, and the analysis state that the
// concrete analyzer (DiffAnalyzers) fills.
//
// A part holds plain pointers into the two explorers' trees; they stay valid until the next
// analysis or Clear of the analyzer that made the part.
//
// Line numbers. Items read from an include file carry that file's line numbers, not the
// module text's: nothing is copied from or written to the module text at their lines. Every
// range of lines taken from the text is clamped to the text, so a half-edited unit (a routine
// left open at the end of the file) still gives a result.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Platform/Rtl/Classes.h"
#include "World/Containr.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kyx {

class TCodeItem;
class TDelphiModuleExplorer;
class TEnumInfo;
class TModuleItem;
class TSourceLanguage;

// --- statuses and kind sets ---------------------------------------------------------------

// The values are stored in the parts and used as state-image offsets.
enum TDiffStatus : uint8_t { dsIdentical, dsChanged, dsRightOnly, dsLeftOnly };

const TEnumInfo& DiffStatusTypeInfo();

// Structured types: ckClass to ckRecordHelper.
inline constexpr TCodeItems DiffClassKinds = ClassKinds;
// Procedural types.
inline constexpr TCodeItems DiffDelegateKinds = DelegateKinds;
// Members of two versions of a class that are paired by name (methods go to the method matcher).
inline constexpr TCodeItems DiffPairedMemberKinds =
    DelegateKinds + TCodeItems{ckEnum, ckUnhandledType, ckField, ckProperty, ckEvent, ckResClause};
// Members of a class present on one side only (methods included).
inline constexpr TCodeItems DiffOneSidedMemberKinds =
    DelegateKinds + TCodeItems{ckEnum, ckUnhandledType} + TCodeItems::Range(ckField, ckResClause);
// Types whose declarations the reduced module text leaves out.
inline constexpr TCodeItems DiffCleanedKinds = ClassKinds + ckDelegate;

// --- shared helpers -------------------------------------------------------------------------

// Whether the item was read from an include file (it lies below an include-file marker).
bool IsIncludedItem(const TCodeItem* Item);
// The line mark of a line of a text being reduced: 0 unmarked, 1 keep, -1 remove.
int LineMark(const TStrings& Text, int Index);
void SetLineMark(TStrings& Text, int Index, int Mark);
// The class name path for a class kind item, the plain name for any other.
QString DiffDisplayName(const TCodeItem* Item);

// --- parts ----------------------------------------------------------------------------------

class TDiffPartList;

// One pair of code items; either side may be missing.
class TDiffPart : public TObject {
public:
  TDiffPart(TCodeItem* ALeft, TCodeItem* ARight);
  ~TDiffPart() override;

  // A part of class T (a TDiffPart) with its status computed.
  template <class T>
  static std::unique_ptr<T> Make(TCodeItem* ALeft, TCodeItem* ARight) {
    auto part = std::make_unique<T>(ALeft, ARight);
    part->UpdateStatus();
    return part;
  }

  // The status from the two sides.
  virtual TDiffStatus GetStatus() const;
  virtual bool IsIdentical() const;
  // Append the text of one side.
  virtual void WriteLeft(TStrings& Lines) const;
  virtual void WriteRight(TStrings& Lines) const;

  // Computes the status again.
  void UpdateStatus() { FStatus = GetStatus(); }
  TDiffStatus Status() const { return FStatus; }
  TCodeItemKind Kind() const { return FKind; }
  TCodeItem* Left() const { return FLeft; }
  const QString& Caption() const { return FCaption; }
  TCodeItem* Right() const { return FRight; }
  // The language of the left item, else of the right item, else the Pascal language.
  TSourceLanguage* Language() const;

protected:
  // The declaration of one item as lines (visibility, attributes, declaration, constraints,
  // one-liner, documentation).
  static void WriteItem(const TCodeItem* Item, TStrings& Lines);
  // The identity of the two items themselves.
  bool ItemsIdentical() const;

private:
  TDiffStatus FStatus = dsIdentical;
  TCodeItemKind FKind = ckNone;
  TCodeItem* FLeft;
  QString FCaption;
  TCodeItem* FRight;
};

// The implementation lines of the two sides of a routine pair.
class TDiffImplLines {
public:
  // Copies the lines of each side's implementation item from Text (declaration line to end
  // line, clamped to the text); a side without one, with a negative line or read from an
  // include file gets no lines.
  static void CopyItemLines(const TStrings& Text, const TCodeItem* Item, TStrings& Lines);
  bool Same() const;

  TStringList FLeftImpl;
  TStringList FRightImpl;
};

// A pair of class members that are not methods.
class TDiffMember : public TDiffPart {
public:
  using TDiffPart::TDiffPart;
};

// A pair of methods, with their implementations.
class TDiffMethod : public TDiffMember {
public:
  using TDiffMember::TDiffMember;
  bool IsIdentical() const override;
  void WriteLeft(TStrings& Lines) const override;
  void WriteRight(TStrings& Lines) const override;
  // Loads the implementation lines from the two working texts and computes the status again.
  void LoadImplementations(const TStrings& LeftText, const TStrings& RightText);
  const TStrings& LeftImpl() const { return FImpl.FLeftImpl; }
  const TStrings& RightImpl() const { return FImpl.FRightImpl; }

private:
  void WriteImpl(const TStrings& Impl, TStrings& Lines) const;
  TDiffImplLines FImpl;
};

// A pair of procedural types.
class TDiffDelegate : public TDiffPart {
public:
  using TDiffPart::TDiffPart;
};

// A pair of module routines, with their implementations (the routine itself when it has no
// separate implementation).
class TDiffProc : public TDiffPart {
public:
  using TDiffPart::TDiffPart;
  bool IsIdentical() const override;
  void WriteLeft(TStrings& Lines) const override;
  void WriteRight(TStrings& Lines) const override;
  void LoadImplementations(const TStrings& LeftText, const TStrings& RightText);
  const TStrings& LeftImpl() const { return FImpl.FLeftImpl; }
  const TStrings& RightImpl() const { return FImpl.FRightImpl; }

private:
  void WriteImpl(const TCodeItem* Item, const TStrings& Impl, TStrings& Lines) const;
  TDiffImplLines FImpl;
};

// An owning, sorted list of parts: by caption in the language's order, optionally kind first.
class TDiffPartList : public TKyxCollection {
public:
  TDiffPartList();
  ~TDiffPartList() override;
  const char* ClassName() const override { return "TDiffPartList"; }
  int Compare(void* Key1, void* Key2) const override;

  // Takes the part over; its position.
  int AddPart(std::unique_ptr<TDiffPart> Part);
  TDiffPart* Parts(int Index) const { return static_cast<TDiffPart*>(Items(Index)); }
  bool SortOnKind() const { return FSortOnKind; }
  // A different value re-sorts the list.
  void SetSortOnKind(bool Value);

private:
  bool FSortOnKind = false;
};

// A pair of structured types, with the parts of their members.
class TDiffClass : public TDiffPart {
public:
  TDiffClass(TCodeItem* ALeft, TCodeItem* ARight);
  ~TDiffClass() override;
  void AddMember(std::unique_ptr<TDiffPart> Part);
  TDiffPartList& Members() const { return *FMembers; }

private:
  std::unique_ptr<TDiffPartList> FMembers;
};

// --- bookmarks ------------------------------------------------------------------------------

// A reference to one entity of a module by texts, resolved again against each new tree.
class TDiffBookMark : public TObject {
public:
  explicit TDiffBookMark(TCodeItem* Item = nullptr);

  void SetItem(TCodeItem* Item);
  void Assign(const TDiffBookMark& Source);
  void Clear();
  // Name, or class path + "." + name, followed by the suffix.
  QString DisplayName() const;
  // Both kinds equal and not ckNone.
  bool SameKind(const TDiffBookMark& Other) const;
  // The entity in Module; nil when it is not there (or Module is nil).
  TCodeItem* Find(TModuleItem* Module) const;
  // The first class kind item of Module (not nil: consistency assertion) whose class name path
  // is Path and that is not a record with a variant part.
  TCodeItem* FindType(TModuleItem* Module, const QString& Path) const;

  TCodeItemKind Kind() const { return FKind; }
  const QString& Suffix() const { return FSuffix; }
  const QString& Name() const { return FName; }
  const QString& Params() const { return FParams; }
  const QString& ClassPath() const { return FClassPath; }
  TSourceLanguage* Language() const { return FLanguage; }

private:
  QString FSuffix;
  TCodeItemKind FKind = ckNone;
  TSourceLanguage* FLanguage = nullptr;
  QString FName;
  QString FParams;
  QString FClassPath;
};

// --- the analyzer ---------------------------------------------------------------------------

// The analysis state for one pair of modules. Sources are set through LeftSource and
// RightSource; Analyze compares the two modules, AnalyzeEntities two entities of them.
class TCustomDiffAnalyzer : public TObject {
public:
  TCustomDiffAnalyzer();
  ~TCustomDiffAnalyzer() override;
  TCustomDiffAnalyzer(const TCustomDiffAnalyzer&) = delete;
  TCustomDiffAnalyzer& operator=(const TCustomDiffAnalyzer&) = delete;

  // Text takes a copy of Source's lines; the explorer parses Source; documentation is
  // assigned for a Pascal module.
  virtual void ParseModule(TDelphiModuleExplorer& Explorer, const TStrings& Source, TStrings& Text);
  // The marker line of a class declaration.
  virtual QString ClassInterfaceMarker(const TCodeItem* Item) const;
  // The comment block above each declaration of the tree becomes its documentation.
  virtual void AssignDocumentation(TCodeItem* Item, const TStrings& Source);
  // Reduces Text to the module text without the compared declarations.
  virtual void CleanModuleText(TStrings& Text, TDelphiModuleExplorer& Explorer) = 0;

  void Analyze();
  // Exceptions of the analysis go to the application's exception handler; the analysis ends
  // with the parts made so far.
  void AnalyzeEntities(const TDiffBookMark& LeftMark, const TDiffBookMark& RightMark);
  void Clear();

  int ClassCount() const { return FClasses->Count(); }
  TDiffClass* Classes(int Index) const { return static_cast<TDiffClass*>(FClasses->Parts(Index)); }
  int DelegateCount() const { return FDelegates->Count(); }
  TDiffPart* Delegates(int Index) const { return FDelegates->Parts(Index); }
  int ProcCount() const { return FProcs->Count(); }
  TDiffProc* Procs(int Index) const { return static_cast<TDiffProc*>(FProcs->Parts(Index)); }
  TModuleItem* LeftModule() const;
  TModuleItem* RightModule() const;
  TStringList& LeftText() const { return *FLeftText; }
  TStringList& RightText() const { return *FRightText; }
  TStringList& LeftMessages() const { return *FLeftMessages; }
  TStringList& RightMessages() const { return *FRightMessages; }
  TStringList& LeftSource() const { return *FLeftSource; }
  TStringList& RightSource() const { return *FRightSource; }
  bool RestIdentical() const { return FRestIdentical; }
  uint8_t MessageLevel() const { return FMessageLevel; }
  uint8_t CompareKind() const { return FCompareKind; }
  uint8_t Mode() const { return FMode; }
  const TDiffBookMark& LeftMark() const { return *FLeftMark; }
  const TDiffBookMark& RightMark() const { return *FRightMark; }
  TCodeItems ClassKindSet() const { return FClassKinds; }
  const QString& MarkerPrefix() const { return FMarkerPrefix; }

protected:
  void SetMarkerPrefix(const QString& Value) { FMarkerPrefix = Value; }

private:
  void Prepare();
  // The message lines of one side; its level.
  uint8_t CollectMessages(TDelphiModuleExplorer& Explorer, TStrings& Messages);
  void PairClasses();
  void PairMembers(TDiffClass& Part);
  void PairMethods(TDiffClass& Part);
  void AddMemberPart(TDiffClass& Part, TCodeItem* Left, TCodeItem* Right);
  void PairDelegates();
  void PairProcs();
  void AddProcPart(TCodeItem* Left, TCodeItem* Right);
  void MarkDelegates();
  void MarkClasses();
  // Writes a marker line at a line of Text when the line is in the text.
  static void SetMarkerLine(TStrings& Text, int Line, const QString& Marker);
  void CompareRest();
  void RunEntityAnalysis();
  void MethodMatchError(const QString& Msg, const QString& Name);
  void ProcMatchError(const QString& Msg, const QString& Name);

  std::unique_ptr<TDiffBookMark> FLeftMark;
  std::unique_ptr<TDiffBookMark> FRightMark;
  uint8_t FCompareKind = 0;
  std::unique_ptr<TDiffPartList> FClasses;
  uint8_t FMode = 0;
  std::unique_ptr<TDiffPartList> FDelegates;
  bool FRestIdentical = true;
  uint8_t FMessageLevel = 2;
  std::unique_ptr<TStringList> FLeftMessages;
  std::unique_ptr<TStringList> FRightMessages;
  std::unique_ptr<TDelphiModuleExplorer> FLeftExplorer;
  std::unique_ptr<TDelphiModuleExplorer> FRightExplorer;
  std::unique_ptr<TStringList> FLeftText;
  std::unique_ptr<TStringList> FRightText;
  std::unique_ptr<TDiffPartList> FProcs;
  std::unique_ptr<TStringList> FLeftSource;
  std::unique_ptr<TStringList> FRightSource;
  QString FCurClassName;
  TCodeItems FClassKinds = DiffClassKinds;
  QString FMarkerPrefix;
};

// Visits every part of the last analysis: each class part followed by its members, then the
// procedural types, then the routines.
void ForEachDiffPart(const TCustomDiffAnalyzer& Analyzer, const std::function<void(const TDiffPart* Part)>& Visit);

}  // namespace kyx
