// Live metrics: code metrics computed while the declaration parser reads a unit. The parser
// calls its metrics handler at fixed points of every parse (the start, each comment, the
// identifier, number and string tokens of routine bodies, the end of a complete parse); the
// handler turns what it sees into hint messages of the module, one category per metric: long
// methods, long parameter lists, many nested routines, long lines, magic numbers, hard-coded
// strings, TODO comments, declarations wrapped over several lines, empty class sections, with
// statements and anonymous methods.
//
// The thresholds and the enabled metrics live in one options object (KyxMetricsOptions) that
// the main thread edits while the module cache's worker may be parsing. Every write to it goes
// through BeginUpdate/EndUpdate (the parsing lock); each parse copies it, and the scan filter
// of the resource-string options, under the same lock when it starts, and works on its copies.
//
// Start-up: InitializeKyxMetrics makes the options and installs the Pascal metrics handler
// as the parser's handler class; FinalizeKyxMetrics puts the null handler back and frees the
// options. Programs that do not call it keep the parser's null handler.
#pragma once

#include "Engine/ModuleExplorers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"
#include "Platform/Rtl/TypInfo.h"

#include <QString>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kyx {

class TCodeItem;
class TMessageDetails;
class TRegistry;
class TPreprocessedPascalTokenizer;
class TStringScanFilter;

// --- the metrics --------------------------------------------------------------------------

enum TKyxMetric : uint8_t {
  mtLongMethods,
  mtLongParams,
  mtNestedProcs,
  mtLongLines,
  mtMagicNumbers,
  mtHardCodedStrings,
  mtTODOItems,
  mtWrappedDeclaration,
  mtClassInterface,
  mtUnwiredEventhandlers,  // evaluated by the explorer window, not by the handler
  mtWithStatements,
  mtAnonymousMethods
};
// Bit n for the metric of ordinal n.
using TKyxMetrics = TSet<TKyxMetric, 16>;
inline constexpr TKyxMetrics AllKyxMetrics = TKyxMetrics::Range(mtLongMethods, mtAnonymousMethods);

// The member names ("mtLongMethods" ...), the storage form of the metric sets.
const TEnumInfo& KyxMetricTypeInfo();
// The hint category of a metric ("Long methods" ...); empty for mtUnwiredEventhandlers, whose
// hints the handler never makes.
QString KyxMetricCategory(TKyxMetric Metric);

// --- the options ---------------------------------------------------------------------------

// Thresholds and the enabled metrics. Published properties (also the registry value names):
// DisabledMetrics, LongLine, LongMethod, LongParams, NestedProcs.
class TKyxMetricsOptions : public TPersistent, public IPublished {
public:
  TKyxMetricsOptions();
  ~TKyxMetricsOptions() override;
  const char* ClassName() const override { return "TKyxMetricsOptions"; }

  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // From another metrics options object: its published properties. Anything else goes to the
  // inherited Assign.
  void Assign(const TPersistent* Source) override;
  // Called by the integer setters when a value changes; nothing here.
  virtual void Change();

  TKyxMetrics EnabledMetrics() const { return FEnabledMetrics; }
  bool Enabled(TKyxMetric Metric) const { return FEnabledMetrics.Contains(Metric); }
  // The complement of the enabled metrics within the twelve.
  TKyxMetrics DisabledMetrics() const { return AllKyxMetrics - FEnabledMetrics; }
  void SetDisabledMetrics(TKyxMetrics Value) { FEnabledMetrics = AllKyxMetrics - Value; }
  // The integer setters raise values below 1 to 1.
  int LongLine() const { return FLongLine; }
  void SetLongLine(int Value) { SetThreshold(FLongLine, Value); }
  int LongMethod() const { return FLongMethod; }
  void SetLongMethod(int Value) { SetThreshold(FLongMethod, Value); }
  int LongParams() const { return FLongParams; }
  void SetLongParams(int Value) { SetThreshold(FLongParams, Value); }
  int NestedProcs() const { return FNestedProcs; }
  void SetNestedProcs(int Value) { SetThreshold(FNestedProcs, Value); }

private:
  void SetThreshold(int32_t& Field, int Value);

  TKyxMetrics FEnabledMetrics = AllKyxMetrics;
  int32_t FLongLine = 128;
  int32_t FLongMethod = 50;
  int32_t FLongParams = 6;
  int32_t FNestedProcs = 3;
};

// The options the user edits. Whoever changes them (loading, the option page) does so between
// BeginUpdate and EndUpdate, because a background parse copies them under the same lock.
// Published in addition: ForceVisible.
class TKyxLiveMetricsOptions : public TKyxMetricsOptions {
public:
  TKyxLiveMetricsOptions();
  ~TKyxLiveMetricsOptions() override;
  const char* ClassName() const override { return "TKyxLiveMetricsOptions"; }

  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // The base, and ForceVisible when Source is live options too.
  void Assign(const TPersistent* Source) override;

  // Enter and leave the process-wide parsing lock, counting the updates.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCnt.load(); }

  // The published properties from and to R's open key, one value each; loading runs between
  // BeginUpdate and EndUpdate. Saving reads them on the main thread, the only one that writes
  // them, so it needs no lock.
  void LoadFromRegistry(TRegistry& R);
  void SaveToRegistry(TRegistry& R);

  // Whether the explorer shows its metrics node also when a module has no hints.
  bool ForceVisible() const { return FForceVisible; }
  void SetForceVisible(bool Value) { FForceVisible = Value; }

private:
  bool FForceVisible = true;
  std::atomic<int32_t> FUpdateCnt{0};
};

// The one options object while the unit runs (between InitializeKyxMetrics and
// FinalizeKyxMetrics), else nullptr.
TKyxLiveMetricsOptions* KyxMetricsOptions();

// Holds BeginUpdate of the options for the lifetime of the object.
class TKyxMetricsOptionsUpdate {
public:
  explicit TKyxMetricsOptionsUpdate(TKyxLiveMetricsOptions& AOptions) : FOptions(AOptions) { FOptions.BeginUpdate(); }
  ~TKyxMetricsOptionsUpdate() { FOptions.EndUpdate(); }
  TKyxMetricsOptionsUpdate(const TKyxMetricsOptionsUpdate&) = delete;
  TKyxMetricsOptionsUpdate& operator=(const TKyxMetricsOptionsUpdate&) = delete;

private:
  TKyxLiveMetricsOptions& FOptions;
};

// --- the handlers ----------------------------------------------------------------------------

// The language-neutral checks: TODO comments, and at the end of a complete parse the routine
// checks, wrapped declarations, long lines and the entity names of TODO and long-line hints.
class TKyxMetricsHandler : public TExplorerMetricsHandler {
public:
  explicit TKyxMetricsHandler(TModuleExplorer* AExplorer);
  ~TKyxMetricsHandler() override;

  void CommentToken(TKvBaseTokenizer* Tokenizer) override;
  bool IsNull() override { return false; }
  void ModuleReparsed(TKvBaseTokenizer* Tokenizer) override;
  // Copies KyxMetricsOptions under the parsing lock; with TODO items enabled the tokenizer
  // copies comment texts.
  void PrepareReparse(TKvBaseTokenizer* Tokenizer) override;

  // The copy in force for the current parse.
  const TKyxMetricsOptions& Options() const { return *FOptions; }

  // The item's name behind the names of its enclosing items, joined by "."; the walk stops
  // below the module or a namespace, and an implementation linked to its declaration is
  // named by the declaration's place.
  static QString ItemName(const TCodeItem* Item);
  // The number of parameters of a parameter declaration text: 1 plus the "," and ";" that
  // separate parameters (outside parentheses, brackets, generic arguments and string
  // literals); 0 for a blank text.
  static int ParamCount(QStringView Parameters);

protected:
  // Appends an information hint of the metric's category. LineNr counts from 1.
  TMessageDetails* AddHint(TKyxMetric Metric, const QString& Text, int LineNr, int Column);
  // True while the tokenizer reads an included file: positions there are not the module's.
  bool InIncludedFile(const TKvBaseTokenizer* Tokenizer);
  // True when Item lies below the marker of an included file (it carries that file's lines).
  static bool InIncludedItem(const TCodeItem* Item);
  // The start of the checks at the end of a parse: the module's lines, and whether any file
  // was included.
  void StartModuleChecks(const TKvBaseTokenizer* Tokenizer);
  // Declarations read from an included file carry that file's lines, and the grammar does not
  // hang all of them below the file's marker. So in a module that includes files, a hint at
  // an item's line is given only where that line of the module's text shows the item (its
  // name's first identifier, or its section keyword); LineShows is the test for one word at a
  // 0-based line. Without included files both answer True.
  bool DeclaredOnItsLine(const TCodeItem* Item) const;
  bool LineShows(int LineIndex, QStringView Word) const;

  std::unique_ptr<TKyxMetricsOptions> FOptions;

private:
  static bool ContainsIncludedFile(const TCodeItem* Item);
  void CheckRoutines(const TCodeItem* Item);
  void CheckRoutine(const TCodeItem* Item);
  void CheckWrapped(const TCodeItem* Item);
  void CheckLongLines(const TKvBaseTokenizer* Tokenizer);
  void AddEntityLocations();

  const TStrings* FModuleLines = nullptr;  // while the checks at the end of a parse run
  bool FIncludedFiles = false;
  const TKvBaseTokenizer* FTokenizer = nullptr;  // the last tokenizer asked about
  const TPreprocessedPascalTokenizer* FPreprocessed = nullptr;  // the same, when it preprocesses
};

// The Pascal checks on top: with statements, magic numbers and hard-coded strings in routine
// bodies, and at the end of a complete parse the empty class sections and anonymous methods.
class TKyxPascalMetricsHandler : public TKyxMetricsHandler {
public:
  explicit TKyxPascalMetricsHandler(TModuleExplorer* AExplorer);
  ~TKyxPascalMetricsHandler() override;

  void MethodIdentToken(TCodeItem* Method, TKvBaseTokenizer* Tokenizer) override;
  void MethodNumberToken(TCodeItem* Method, TKvBaseTokenizer* Tokenizer) override;
  void MethodStringToken(TCodeItem* Method, TKvBaseTokenizer* Tokenizer) override;
  void ModuleReparsed(TKvBaseTokenizer* Tokenizer) override;
  // The inherited copy; with hard-coded strings enabled also a copy of the resource-string
  // options' scan filter (kept as it is when those options do not run).
  void PrepareReparse(TKvBaseTokenizer* Tokenizer) override;

  // The filter copy of the current parse; nullptr until hard-coded strings were enabled once.
  const TStringScanFilter* StringFilter() const { return FStringFilter.get(); }

private:
  void CheckClassSections();
  void CheckAnonymousMethods();

  std::unique_ptr<TStringScanFilter> FStringFilter;
};

// The handler class that InitializeKyxMetrics installs: a Pascal metrics handler.
std::unique_ptr<TExplorerMetricsHandler> CreateKyxPascalMetricsHandler(TModuleExplorer* AExplorer);

// Makes KyxMetricsOptions and sets the parser's handler class to the Pascal metrics handler.
void InitializeKyxMetrics();
// Sets the parser's null handler back and frees the options (under the parsing lock, so a
// parse that starts meanwhile keeps its defaults).
void FinalizeKyxMetrics();

}  // namespace kyx
