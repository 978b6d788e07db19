// The language-neutral frame of a module explorer: the explorer that reads one module's text
// into a code-model tree with its parse messages, the options of a source language (shared
// with the background parser), the live-metrics and design-info hooks, the bad-format error,
// and the registry that maps a file to its language and creates explorers and options.
#pragma once

#include "Engine/ClassItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/ParseMessages.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/DataTyp.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace kyx {

enum TCommentAssociationMode : int32_t { camEnabled, camDisabled, camSignOnly, camSignUnassociate };
using TCommentAssociationModes = TSet<TCommentAssociationMode, 4>;
inline constexpr TCommentAssociationModes SignatureCommentModes{camSignOnly, camSignUnassociate};

// The enumerator's name ("camSignOnly").
QString ToString(TCommentAssociationMode Mode);
const TEnumInfo& CommentAssociationModeTypeInfo();

// Raised when a declaration cannot be parsed; the grammar catches it per declaration.
KYX_EXCEPTION_CLASS(EBadFormat, ETokenError)

class TModuleExplorer;
class TModuleExplorerOptions;

// Class references: what a registry needs of a class to create its objects.
struct TModuleExplorerOptionsClassRef {
  TSourceLanguageKind (*LanguageKind)();
  std::unique_ptr<TModuleExplorerOptions> (*Create)();
};
using TModuleExplorerOptionsClass = const TModuleExplorerOptionsClassRef*;

struct TModuleExplorerClassRef {
  TSourceLanguageKind (*LanguageKind)();
  std::unique_ptr<TModuleExplorer> (*Create)();
};
using TModuleExplorerClass = const TModuleExplorerClassRef*;

// The class reference of T (T has a static LanguageKind() and a static Create()).
template <class T>
TModuleExplorerOptionsClass OptionsClassOf() {
  static const TModuleExplorerOptionsClassRef ref{&T::LanguageKind,
                                                  []() -> std::unique_ptr<TModuleExplorerOptions> { return T::Create(); }};
  return &ref;
}
template <class T>
TModuleExplorerClass ExplorerClassOf() {
  static const TModuleExplorerClassRef ref{&T::LanguageKind,
                                           []() -> std::unique_ptr<TModuleExplorer> { return T::Create(); }};
  return &ref;
}

// The options of one source language. The main thread edits them while the background
// parser reads them: strings and the extension list only under the parsing lock, the 32-bit
// Boolean and enumeration options by one atomic store each.
class TModuleExplorerOptions : public TPersistent, public IPublished {
public:
  TModuleExplorerOptions();
  ~TModuleExplorerOptions() override;
  const char* ClassName() const override { return "TModuleExplorerOptions"; }

  static std::unique_ptr<TModuleExplorerOptions> Create() { return std::make_unique<TModuleExplorerOptions>(); }
  static TSourceLanguageKind LanguageKind() { return lanUndefined; }

  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  // Removes one leading "*" and then one leading ".".
  static void CleanFileExt(QString& Ext);
  bool IsAssociatedFileExt(const QString& Ext) const;

  // --- published properties
  TCommentAssociationMode CommentAssociationMode() const {
    return static_cast<TCommentAssociationMode>(FCommentAssociationMode.load(std::memory_order_relaxed));
  }
  void SetCommentAssociationMode(TCommentAssociationMode Value) { FCommentAssociationMode.exchange(Value); }
  QString CommentSignature() const;
  void SetCommentSignature(const QString& Value);
  bool CompressParams() const { return FCompressParams.load(std::memory_order_relaxed) != 0; }
  void SetCompressParams(bool Value) { FCompressParams.exchange(Value ? 1 : 0); }
  bool DetailedMetaDataHints() const { return FDetailedMetaDataHints.load(std::memory_order_relaxed) != 0; }
  void SetDetailedMetaDataHints(bool Value) { FDetailedMetaDataHints.exchange(Value ? 1 : 0); }
  bool EmptyLineUnassociatesComment() const {
    return FEmptyLineUnassociatesComment.load(std::memory_order_relaxed) != 0;
  }
  void SetEmptyLineUnassociatesComment(bool Value) { FEmptyLineUnassociatesComment.exchange(Value ? 1 : 0); }
  QString FileExtensions() const;
  void SetFileExtensions(const QString& Value);
  bool ParserEvaluatesConditions() const { return FParserEvaluatesConditions.load(std::memory_order_relaxed) != 0; }
  void SetParserEvaluatesConditions(bool Value) { FParserEvaluatesConditions.exchange(Value ? 1 : 0); }

private:
  std::atomic<int32_t> FCommentAssociationMode{camEnabled};
  QString FCommentSignature;
  std::atomic<int32_t> FCompressParams{1};
  std::atomic<int32_t> FDetailedMetaDataHints{1};
  std::atomic<int32_t> FEmptyLineUnassociatesComment{0};
  std::unique_ptr<TStringList> FFileExtensions;
  std::atomic<int32_t> FParserEvaluatesConditions{1};
};

// The hook through which the parser reports the tokens of routine bodies to live metrics.
// The base does nothing and answers IsNull with True.
class TExplorerMetricsHandler : public TObject {
public:
  explicit TExplorerMetricsHandler(TModuleExplorer* AExplorer);
  ~TExplorerMetricsHandler() override;

  virtual void Clear();
  virtual void CommentToken(TKvBaseTokenizer* Tokenizer);
  virtual bool IsNull();
  virtual void MethodIdentToken(TCodeItem* Method, TKvBaseTokenizer* Tokenizer);
  virtual void MethodNumberToken(TCodeItem* Method, TKvBaseTokenizer* Tokenizer);
  virtual void MethodStringToken(TCodeItem* Method, TKvBaseTokenizer* Tokenizer);
  virtual void ModuleReparsed(TKvBaseTokenizer* Tokenizer);
  virtual void PrepareReparse(TKvBaseTokenizer* Tokenizer);

  TModuleExplorer* Explorer() const { return FExplorer; }
  TMessagesItem* MetricsHints() const { return FMetricsHints.get(); }

protected:
  TModuleExplorer* FExplorer;
  std::unique_ptr<TMessagesItem> FMetricsHints;
};
// The class of a metrics handler: makes one for an explorer.
using TExplorerMetricsHandlerClass = std::unique_ptr<TExplorerMetricsHandler> (*)(TModuleExplorer* AExplorer);

// Reads form-designer information of a module after a parse.
class TDesignInfoExtractorBase : public TObject {
public:
  virtual void ExtractDesignInfo(TModuleItem* Module) = 0;
};
using TDesignInfoExtractorClass = std::unique_ptr<TDesignInfoExtractorBase> (*)();

// Called by the grammar after each step of its main loop; setting Stop ends the parse.
using TExplorerProgressEvent = std::function<void(TModuleExplorer* Sender, int LineNr, bool& Stop)>;

inline constexpr TClassItemWarnings DefaultClassWarnings{cwDirective, cwIrregularMetaData};

// Reads one module's text into a tree. Built in two steps (constructor, then Init, which
// the Create functions of the concrete classes call), so that the most derived
// CreateMetricsHandler makes the metrics handler.
class TModuleExplorer : public TObject {
public:
  ~TModuleExplorer() override;
  TModuleExplorer(const TModuleExplorer&) = delete;
  TModuleExplorer& operator=(const TModuleExplorer&) = delete;

  virtual TSourceLanguageKind GetLanguageKind() const = 0;
  // The registry's options of this explorer's language.
  TModuleExplorerOptions* ExplorerOptions() const;

  void Refresh(TStrings* Code) { DoRefresh(Code, false); }
  void Refresh(const QString& Code) { DoRefresh(Code, false); }
  // The text as lines (a TStringList); an explorer that can read the text directly overrides it.
  virtual void DoRefresh(const QString& Code, bool AsMethodDecl);
  void Clear();
  void Change();
  void LockChange() { ++FLockChangeCnt; }
  void UnLockChange();
  bool ChangeLocked() const { return FLockChangeCnt != 0; }
  // White-space runs shortened to their first character (when compressing is on).
  QString CompressParams(const QString& Value) const;

  TClassItemWarnings ClassWarningFilter() const { return FClassWarningFilter; }
  void SetClassWarningFilter(TClassItemWarnings Value) { FClassWarningFilter = Value; }
  TMessagesItem* Errors() const { return FErrors.get(); }
  bool ExtDocControl() const { return FExtDocControl; }
  void SetExtDocControl(bool Value) { FExtDocControl = Value; }
  int ItemCount() const { return FModule ? FModule->ChildCount() : 0; }
  TCodeItem* Items(int Index) const;
  TExplorerMetricsHandler* MetricsHandler() const { return FMetricsHandler.get(); }
  TModuleItem* Module() const { return FModule; }
  // Takes Value; the previous module is freed when owned. Whether Value is owned is what
  // OwnsModule says, which the caller sets.
  void SetModule(TModuleItem* Value);
  TModuleType ModuleType() const { return FModule ? FModule->ModuleType() : TModuleType{}; }
  bool OwnsModule() const { return FOwnsModule; }
  void SetOwnsModule(bool Value) { FOwnsModule = Value; }
  bool CompressParamsEnabled() const { return FCompressParams; }

  TNotifyEvent OnChange;
  TExplorerProgressEvent OnProgress;

protected:
  TModuleExplorer();
  // Second step of construction: makes the metrics handler and copies the options.
  virtual void Init();
  virtual std::unique_ptr<TExplorerMetricsHandler> CreateMetricsHandler();
  // The parse itself.
  virtual void DoRefresh(TStrings* Code, bool AsMethodDecl) = 0;

  template <class T>
  static std::unique_ptr<T> CreateExplorer(std::unique_ptr<T> Obj) {
    static_cast<TModuleExplorer*>(Obj.get())->Init();
    return Obj;
  }

  TClassItemWarnings FClassWarningFilter;
  bool FCompressParams = true;
  bool FExtDocControl = false;
  int FLockChangeCnt = 0;
  std::unique_ptr<TExplorerMetricsHandler> FMetricsHandler;
  bool FOwnsModule = true;
  std::unique_ptr<TMessagesItem> FErrors;
  TModuleItem* FModule = nullptr;
};

class TModuleExplorerRegistry : public TObject {
public:
  TModuleExplorerRegistry();
  ~TModuleExplorerRegistry() override;

  void RegisterExplorer(TModuleExplorerClass ExplorerClass);
  void UnregisterExplorer(TModuleExplorerClass ExplorerClass);
  void RegisterExplorerOptions(TModuleExplorerOptionsClass OptionsClass);
  void UnregisterExplorerOptions(TModuleExplorerOptionsClass OptionsClass);

  TModuleExplorerOptions* Options(TSourceLanguageKind L);
  TSourceLanguageKind ModuleLanguage(const QString& FileName);
  bool IsSourceModule(const QString& FileName) { return ModuleLanguage(FileName) != lanUndefined; }
  // Raises the silent abort when no explorer class is registered for the language.
  std::unique_ptr<TModuleExplorer> CreateExplorer(TSourceLanguageKind L);
  std::unique_ptr<TModuleExplorer> CreateExplorer(const QString& FileName);

private:
  static constexpr int LanguageCount = lanPascal + 1;
  std::array<TModuleExplorerClass, LanguageCount> FExplorerClasses{};
  std::array<std::unique_ptr<TModuleExplorerOptions>, LanguageCount> FOptions;
  std::array<TModuleExplorerOptionsClass, LanguageCount> FOptionsClasses{};
  std::mutex FOptionsMutex;  // options objects are created on first use, from any thread
};

// The one registry; nullptr before InitializeModuleExplorers and after
// FinalizeModuleExplorers.
extern TModuleExplorerRegistry* ExplorerRegistry;
void InitializeModuleExplorers();
void FinalizeModuleExplorers();

}  // namespace kyx
