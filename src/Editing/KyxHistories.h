// Where the user has been: code item bookmarks that find the same declaration again after the
// source was edited and re-parsed, the navigation history with its drop-down menu and its file,
// the navigation log, the history options and the favorites store with its file.
//
// A bookmark holds no code item (a re-parse frees items) but a description of one: container
// path, name, kind, parameter signature and line. History entries are re-located in the module
// cache under the cache's lock, holding the module's tree while the bookmark is located, since
// the cache's worker swaps trees in.
//
// Start-up creates the history options, the navigation logger, the history manager and the
// favorites store, in that order (InitializeKyxHistories); shutdown frees the manager, the
// favorites store, the logger and last the options, which the logger's closing line reads.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/TypInfo.h"
#include "World/Containr.h"
#include "World/DataTyp.h"
#include "Common/KvEngineDefs.h"

#include <QDateTime>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TCodeItem;
class TModuleItem;
class TSourceLanguage;
class TStringList;
class TKyxHistoryItem;

// The debug log category of histories and favorites (the IDE adapter sets it at start-up).
extern std::atomic<uint32_t> KyxHistoryTrace;

// --- bookmarks --------------------------------------------------------------------------------

// A re-locatable reference to a code item.
class TKyxCodeItemBookMark : public TObject {
public:
  TKyxCodeItemBookMark() = default;
  ~TKyxCodeItemBookMark() override;

  // Name and call parameters, preceded by the container path and "::" when there is one
  // ("TOuter:TInner::DoIt(...)").
  QString Caption() const;
  // Fills the bookmark from the item (asserted to be given), normalised to a bookmarkable
  // item; returns that item, or nil when nothing could be captured (the bookmark then stays
  // as it was).
  virtual TCodeItem* CaptureCodeItem(TCodeItem* Item);
  // The bookmarked item in Module, captured again so that line and signature follow the
  // source; nil when not found.
  TCodeItem* LocateCodeItem(TModuleItem* Module);
  // The container in Root named by Container; Root for an empty path; nil when a part is
  // not found.
  TCodeItem* LocateContainer(TCodeItem* Root) const;

  // The path of container names above the item, outermost first, joined with ":"; empty
  // for nil and for an item directly in the module.
  static QString GetContainerName(TCodeItem* Item);
  // The unqualified reference-type form of the item's name.
  static QString GetItemName(TCodeItem* Item);

  const QString& CallParams() const { return FCallParams; }
  void SetCallParams(const QString& Value) { FCallParams = Value; }
  const QString& Container() const { return FContainer; }
  void SetContainer(const QString& Value) { FContainer = Value; }
  bool IsProcDeclaration() const { return FIsProcDeclaration; }
  void SetIsProcDeclaration(bool Value) { FIsProcDeclaration = Value; }
  TCodeItemKind Kind() const { return FKind; }
  void SetKind(TCodeItemKind Value) { FKind = Value; }
  TSourceLanguageKind Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguageKind Value) { FLanguage = Value; }
  int LineNumber() const { return FLineNumber; }
  void SetLineNumber(int Value) { FLineNumber = Value; }
  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  const QString& ParamSignature() const { return FParamSignature; }
  void SetParamSignature(const QString& Value) { FParamSignature = Value; }

private:
  QString FCallParams;
  QString FContainer;
  bool FIsProcDeclaration = false;
  TCodeItemKind FKind = ckNone;
  TSourceLanguageKind FLanguage = lanPascal;
  int32_t FLineNumber = 0;
  QString FName;
  QString FParamSignature;
};

// The bookmark of one favorite member.
class TKyxFavoriteItem : public TKyxCodeItemBookMark {};

// Where the user is, as passed to the history.
struct TCurrentItemCaptureData {
  TCodeItem* CodeItem = nullptr;
  QString ModuleName;  // the file name
  int LineNumber = -1;
  int Column = 0;
};

// A record of the module and item with line -1 and column 0.
TCurrentItemCaptureData InitCurrentItemCaptureData(const QString& ModuleName, TCodeItem* CodeItem);
// Nil for a nil item; otherwise a new history item of that file that has captured the item
// (the module editor keeps it in its edit result, so that the explorer can select the
// changed item after re-parsing).
std::unique_ptr<TKyxHistoryItem> CreateEditResultBookmark(const QString& FileName, TCodeItem* Item);

// --- history options ------------------------------------------------------------------------

// The options of the history, favorites and method sampler (published properties, loaded and
// saved by the settings store below "\NavigationHistory").
class TKyxHistoryOptions : public TPersistent, public IPublished {
public:
  TKyxHistoryOptions() = default;
  const char* ClassName() const override { return "TKyxHistoryOptions"; }
  const TPublishedClass& PublishedClass() const override { return PublishedTable(); }
  static const TPublishedClass& PublishedTable();

  bool AddSampledMethods() const { return FAddSampledMethods; }
  void SetAddSampledMethods(bool Value) { FAddSampledMethods = Value; }
  bool AutoValidate() const { return FAutoValidate; }
  void SetAutoValidate(bool Value) { FAutoValidate = Value; }
  // 1 .. 40.
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value);
  // 0 .. 180.
  int ExpirationDays() const { return FExpirationDays; }
  void SetExpirationDays(int Value);
  // The kinds the explorer adds by itself; ckMethod and ckMethodImpl go together.
  TCodeItems Filter() const { return FFilter; }
  void SetFilter(TCodeItems Value);
  // 10 .. 1000.
  int HistoryLimit() const { return FHistoryLimit; }
  void SetHistoryLimit(int Value);
  bool LogNavigation() const { return FLogNavigation; }
  void SetLogNavigation(bool Value) { FLogNavigation = Value; }
  // Seconds, 0 .. 180.
  int SamplingThreshold() const { return FSamplingThreshold; }
  void SetSamplingThreshold(int Value);

private:
  bool FAddSampledMethods = true;
  bool FAutoValidate = true;
  int32_t FDropDownCount = 16;
  int32_t FExpirationDays = 30;
  TCodeItems FFilter;
  int32_t FHistoryLimit = 200;
  bool FLogNavigation = false;
  int32_t FSamplingThreshold = 5;
};

// --- history ----------------------------------------------------------------------------------

// One entry of the navigation history.
class TKyxHistoryItem : public TKyxCodeItemBookMark {
public:
  TKyxHistoryItem() = default;
  // An item of that file that captures AItem at once (when given).
  TKyxHistoryItem(const QString& AFileName, TCodeItem* AItem);

  // The bookmark's capture; when something was captured the item is valid, and a cursor
  // line beyond the item's end is pulled back to the end line (column 0).
  TCodeItem* CaptureCodeItem(TCodeItem* Item) override;
  // The same declaration: file names without regard to case, kinds, and container, name and
  // parameter signature without regard to case.
  bool Equals(const TKyxHistoryItem* Item) const;
  // Re-locates the item in the module cache.
  virtual void Update();
  bool UpdateState();
  // Update, then the history manager shows the item.
  void Navigate();
  void BringToFront();

  int Column() const { return FColumn; }
  void SetColumn(int Value) { FColumn = Value; }
  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  int LineOffset() const { return FLineOffset; }
  void SetLineOffset(int Value) { FLineOffset = Value; }
  int TopLine() const { return FTopLine; }
  void SetTopLine(int Value) { FTopLine = Value; }
  bool Valid() const { return FValid; }
  void SetValid(bool Value) { FValid = Value; }

private:
  int32_t FColumn = 0;
  QString FFileName;
  int32_t FLineOffset = 0;
  int32_t FTopLine = -1;
  bool FValid = false;
};

// The last edit position: a file position that is never re-located.
class TKyxLastEditingPosition : public TKyxHistoryItem {
public:
  void Update() override {}
  // File, top line and line set; the item part emptied (kind ckNone).
  void CaptureFilePos(const QString& AFileName, int ATopLine, int ALineNumber);
  // A file name is set and the line is 0 or more.
  bool ValidFileRef() const;
};

// An entry of a menu the history is shown in: what a click handler reads.
class THistoryMenuEntry : public TObject {
public:
  explicit THistoryMenuEntry(int ATag = 0) : Tag(ATag) {}
  int Tag;
};

// The menu the history is shown in; the explorer and the editor toolbar implement it over
// their drop-down menus.
class THistoryBuilder : public TObject {
public:
  // The entry that clears the history of one class: a click calls ClearClassHistory with
  // these values.
  virtual void AddItem(const QString& Caption, const QString& ContainerName, TSourceLanguage* Language,
                       const QString& FileName) = 0;
  // An entry: a click calls OnClick with the entry (a THistoryMenuEntry holding Tag) as Sender.
  virtual void AddItem(const QString& Caption, int Tag, int ImageIndex, TNotifyEvent OnClick) = 0;
  virtual void AddSeparator() = 0;
  virtual void Clear() = 0;
};

using TCaptureCurrentItemEvent = std::function<void(TCurrentItemCaptureData& CaptureData)>;
using THistoryNavigateEvent = std::function<void(TKyxHistoryItem* Item)>;

class TKyxHistoryManager : public TObject {
public:
  TKyxHistoryManager();
  ~TKyxHistoryManager() override;

  // The item normalised; when its kind is in the filter, added as a manual item.
  void AddAutoItem(TCodeItem* Item, const QString& ModuleName);
  // Captures and adds; whether an item was added.
  bool AddManualItem(const TCurrentItemCaptureData& CaptureData);
  void AddSampledItem(const TCurrentItemCaptureData& CaptureData) { AddManualItem(CaptureData); }
  // Asks OnCaptureCurrentItem for the item at the cursor and adds it; False without handler.
  bool AddCurrentItem();
  // Appends (taking ownership), removes older equal items, limits the size.
  void AddHistoryItem(std::unique_ptr<TKyxHistoryItem> Item);
  // A new item for the record's module; nil when the normalised item is nil.
  std::unique_ptr<TKyxHistoryItem> CaptureHistoryItem(const TCurrentItemCaptureData& CaptureData) const;
  // Deletes every item before the last one that equals Item.
  void RemoveDuplicates(const TKyxHistoryItem* Item);
  // Deletes the oldest items while there are more than HistoryLimit.
  void LimitHistorySize();
  // Moves a listed item to the end, then removes older equal items.
  void BringToFront(TKyxHistoryItem* Item);
  bool CanNavigate() const { return bool(OnNavigate); }
  void Navigate(int Index);
  // Records where the user comes from (with AddSampledMethods), then OnNavigate.
  void DoNavigate(TKyxHistoryItem* Item);
  void GotoPreviousItem();
  void GotoLastEditPosition();
  void ClearClassHistory(const QString& ContainerName, const QString& FileName, TSourceLanguage* Language);
  void ClearHistoryClick(TObject* Sender);
  // Navigate to the Tag of the THistoryMenuEntry Sender.
  void HistoryItemClick(TObject* Sender);
  // Re-locates every item, dropping the invalid ones, then keeps the newest of equal items.
  void ValidateHistory(TObject* Sender = nullptr);
  void RebuildMenu(THistoryBuilder& Builder, TCodeItem* Container, const QString& FileName, bool ContainerFilter);
  // Deletes all items.
  void Clear();

  static QString HistoryFileName();
  // Reads the history file when it exists; errors go to the application's exception handler
  // (the entries read so far stay).
  void LoadHistory();
  // Writes the history file, or deletes it when the history is empty.
  void SaveHistory();

  int Count() const { return static_cast<int>(FItems.size()); }
  TKyxHistoryItem* Items(int Index) const;
  int IndexOf(const TKyxHistoryItem* Item) const;
  void Delete(int Index);
  TKyxLastEditingPosition* LastEditPosition() const { return FLastEditPosition.get(); }

  TCaptureCurrentItemEvent OnCaptureCurrentItem;
  THistoryNavigateEvent OnNavigate;

private:
  std::vector<std::unique_ptr<TKyxHistoryItem>> FItems;
  std::unique_ptr<TKyxLastEditingPosition> FLastEditPosition;
};

// --- favorites -------------------------------------------------------------------------------

// The favorites of one module (owns them).
class TModuleFavorites : public TObject {
public:
  explicit TModuleFavorites(const QString& AFileName = QString());
  ~TModuleFavorites() override;

  // Deletes the favorites that were never captured (kind ckNone).
  void Compact();
  int Count() const { return static_cast<int>(FItems.size()); }
  TKyxFavoriteItem* Items(int Index) const;
  void Add(std::unique_ptr<TKyxFavoriteItem> Item);
  void Delete(int Index);
  void Clear() { FItems.clear(); }

  const QString& FileName() const { return FFileName; }
  void SetFileName(const QString& Value) { FFileName = Value; }
  const QDateTime& TimeStamp() const { return FTimeStamp; }
  void SetTimeStamp(const QDateTime& Value) { FTimeStamp = Value; }

private:
  std::vector<std::unique_ptr<TKyxFavoriteItem>> FItems;
  QString FFileName;
  QDateTime FTimeStamp;
};

// The module entries, sorted by file name without regard to case; owns them.
class TModuleFavoritesList : public TKyxCollection {
public:
  TModuleFavoritesList();
  const char* ClassName() const override { return "TModuleFavoritesList"; }
  int Compare(void* Key1, void* Key2) const override;
  void* KeyOf(void* Item) const override;
  TModuleFavorites* Entries(int Index) const { return static_cast<TModuleFavorites*>(Get(Index)); }
};

class TKyxFavoritesStore : public TObject {
public:
  TKyxFavoritesStore();
  ~TKyxFavoritesStore() override;

  // The file's entry, made when missing; its time stamp becomes now.
  TModuleFavorites* AssureModuleFavorites(const QString& FileName);
  // Records the favorite-marked items of a module.
  void CaptureModuleFavorites(const QString& FileName, TModuleItem* Module);
  // Puts the recorded marks on a parsed module; favorites not found are forgotten.
  void RestoreModuleFavorites(const QString& FileName, TModuleItem* Module);
  // Sets the item's favorite flag; False for nil.
  static bool MakeItemFavorite(TCodeItem* Item, bool Favorite);
  void ClearModuleFavorites(const QString& FileName);
  void ClearAllFavorites();
  // Drops never-captured favorites, then entries whose file is gone or that hold none.
  void Compact();

  static QString FavoritesFileName();
  void LoadFavorites();
  void SaveFavorites();

  int Count() const { return FModuleFavorites->Count(); }
  TModuleFavorites* ModuleFavorites(int Index) const { return FModuleFavorites->Entries(Index); }

private:
  std::unique_ptr<TModuleFavoritesList> FModuleFavorites;
};

// "dd:mm:yyyy" as that date at midnight; anything else (another number of parts, a part that
// is no number, an impossible date) gives now.
QDateTime StrToTimeStamp(const QString& Value);

// --- navigation log --------------------------------------------------------------------------

// An optional text log of navigation events, in the local data folder; repeated lines are
// folded into a count.
class TNavigationLogger : public TKyxFavoritesStore {
public:
  // Logs the start line.
  TNavigationLogger();
  // Logs the stop line and flushes.
  ~TNavigationLogger() override;

  // Only while LogNavigation is on.
  void LogLine(const QString& Line);
  // Args fill Line in one pass.
  void LogLineFmt(const QString& Line, std::initializer_list<TVarRec> Args);
  // Appends the buffered text to the log file (while LogNavigation is on) and empties it.
  void FlushBuffer();

  const QString& LogFileName() const { return FLogFileName; }
  void SetLogFileName(const QString& Value) { FLogFileName = Value; }
  int BufferedLineCount() const;

private:
  std::unique_ptr<TStringList> FBuffer;
  QString FLastLine;
  QString FLogFileName;
  int32_t FRepeatCount = 0;
};

// --- singletons -----------------------------------------------------------------------------

TKyxHistoryOptions& KyxHistoryOptions();
TNavigationLogger& NavigationLogger();
TKyxHistoryManager& KyxHistoryManager();
TKyxFavoritesStore& KyxFavoritesStore();
// Whether the history manager exists (between start-up and shutdown).
bool KyxHistoryManagerExists();

// Start-up: options, logger, history manager, favorites store, in that order (again after a
// finalisation).
void InitializeKyxHistories();
// Shutdown: history manager, favorites store, logger, options.
void FinalizeKyxHistories();
// Fresh objects with built-in defaults (tests call it before each case).
void ResetKyxHistories();

}  // namespace kyx
