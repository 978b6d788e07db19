/*
 * Reads tips of the day from a text resource, adds those found in action hints, and steps through
 * them in a ring. TipsStore builds the shared store on first use; LoadFromResource opens the text
 * and LoadFromStream hands each trimmed line to AddTip. AppendActionTips extends the same list, so
 * a saved index too high for the resource tips waits in FSaveCurrent until enough tips exist.
 * FCurrent indexes FTips, and CurrentDetails checks its range before use.
 */
#include "Controls/KvTips.h"

#include "Common/Kyx.ImagesConst.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "World/AppExceptions.h"
#include "World/KvStrUtils.h"
#include "World/TextStrm.h"

#include <QtGlobal>

#include <algorithm>

// The unit's resources live in a static library, so they are registered explicitly; the
// registration must be made outside any namespace.
static void InitTipsResources() { Q_INIT_RESOURCE(KvTips); }

namespace kyx {

namespace {

// The value of the option Name in "name=value,name=value" (names without regard to case);
// Found tells whether it is there.
QString OptionValue(const QStringList& Options, QStringView Name, bool& Found) {
  // Entries without "=" are passed over, and of two entries with the same name the first wins.
  for (const QString& option : Options) {
    const qsizetype eq = option.indexOf(u'=');
    if (eq < 0) continue;
    if (SameText(Trim(QStringView(option).left(eq)), Name)) {
      Found = true;
      return Trim(QStringView(option).mid(eq + 1));
    }
  }
  Found = false;
  return {};
}

// Gives out the owning pointer itself, so TipsStore can fill it and FinalizeTipsStore can empty
// it; a TipsStore call after that builds and loads a new store.
std::unique_ptr<TTipsStore>& TheTipsStore() {
  static std::unique_ptr<TTipsStore> store;
  return store;
}

}  // namespace

// --- TTipDetails ----------------------------------------------------------------------------

TTipDetails::TTipDetails(const QString& ATip, int AImageIndex, TCustomImageList* AImages)
    : FImageIndex(AImageIndex), FTip(ATip), FImages(AImages) {}

TTipDetails::~TTipDetails() = default;

// --- TTipsStore -----------------------------------------------------------------------------

const QString TTipsStore::KTipsResource = QStringLiteral("KV_TIPS");

TTipsStore::TTipsStore() = default;

TTipsStore::~TTipsStore() = default;

void TTipsStore::LoadFromResource(const QString& ResourceName) {
  // Cleared before the stream is opened: if opening raises, LoadFromStream is never reached, yet
  // no old tips remain.
  FTips.clear();
  FCurrent = 0;
  InitTipsResources();
  TResourceTextStream stream(ResourceName);
  LoadFromStream(stream);
}

void TTipsStore::LoadFromStream(TTextStream& Stream) {
  FTips.clear();
  FCurrent = 0;
  Stream.Reset();
  while (!Stream.EndOfFile()) AddTip(Trim(Stream.ReadLine()));
}

void TTipsStore::AddTip(const QString& Line) {
  if (Line.startsWith(u';')) return;
  const qsizetype eq = Line.indexOf(u'=');
  if (eq < 0) return;
  QString tip = Trim(QStringView(Line).mid(eq + 1));
  if (tip.isEmpty()) return;
  int imageIndex = -1;
  TCustomImageList* images = nullptr;
  const qsizetype close = tip.indexOf(u']');
  // "7=[IMG=3,IMAGES=MODEL] Text" arrives here as "[IMG=3,IMAGES=MODEL] Text" and gives the tip
  // "Text" with picture 3 of KyxModelImages. Without a closing bracket the whole text is the tip.
  if (tip.startsWith(u'[') && close > 0) {
    const QStringList options = tip.mid(1, close - 1).split(u',');
    tip = Trim(QStringView(tip).mid(close + 1));
    bool found = false;
    const QString img = OptionValue(options, u"IMG", found);
    // A missing, unreadable or negative number means no picture, and the image list then stays
    // nullptr.
    if (!found || !TryStrToInt(img, imageIndex) || imageIndex < 0) imageIndex = -1;
    if (imageIndex >= 0) {
      const QString kind = OptionValue(options, u"IMAGES", found);
      images = found && SameText(kind, u"MODEL") ? KyxModelImages : KyxIDEActionImages;
    }
  }
  FTips.push_back(std::make_unique<TTipDetails>(RestoreLineBreaks(tip), imageIndex, images));
}

void TTipsStore::AppendActionTips(TActionList* ActionList) {
  if (!ActionList) return;
  for (int i = 0; i < ActionList->ActionCount(); ++i) {
    const TCustomAction* action = ActionList->Actions(i);
    const QString hint = action->Hint();
    if (!hint.startsWith(u'@')) continue;
    QString tip = QStringLiteral("Feature: ") + RestoreLineBreaks(QStringView(hint).mid(1));
    // "@Save|Writes the file" becomes "Feature: Save", a full stop, a line break and "Writes the
    // file". Only the first bar is replaced.
    const qsizetype bar = tip.indexOf(u'|');
    if (bar >= 0) tip.replace(bar, 1, QStringLiteral(".\r\n"));
    // A list appended again (a window made again) takes over its tips instead of adding them
    // twice: they then show the new list's images.
    auto same = std::find_if(FTips.begin(), FTips.end(), [&](const auto& t) { return t->Tip() == tip; });
    // Replacing in place keeps the count and the positions, so FCurrent still points at the same
    // text.
    if (same != FTips.end()) *same = std::make_unique<TTipDetails>(tip, action->ImageIndex(), ActionList->Images());
    else FTips.push_back(std::make_unique<TTipDetails>(tip, action->ImageIndex(), ActionList->Images()));
  }
  if (FCurrent < FSaveCurrent && FSaveCurrent >= 0 && FSaveCurrent < Count()) FCurrent = FSaveCurrent;
}

int TTipsStore::FindNext() const {
  if (FTips.empty()) return FCurrent;
  return (FCurrent + 1) % Count();
}

int TTipsStore::FindPrevious() const {
  if (FTips.empty()) return FCurrent;
  // Adding Count() - 1 instead of subtracting 1 keeps the left side from going negative: with 5
  // tips, index 0 gives 4 % 5 = 4.
  return (FCurrent + Count() - 1) % Count();
}

int TTipsStore::Next() {
  FCurrent = FindNext();
  return FCurrent;
}

int TTipsStore::Previous() {
  FCurrent = FindPrevious();
  return FCurrent;
}

const TTipDetails* TTipsStore::CurrentDetails() const {
  return FCurrent >= 0 && FCurrent < Count() ? FTips[size_t(FCurrent)].get() : nullptr;
}

QString TTipsStore::CurrentTip() const {
  const TTipDetails* tip = CurrentDetails();
  return tip ? tip->Tip() : QString();
}

void TTipsStore::SetCurrent(int Value) { FCurrent = std::max(0, std::min(Value, Count() - 1)); }

// --- the process-wide store -----------------------------------------------------------------

TTipsStore& TipsStore() {
  std::unique_ptr<TTipsStore>& store = TheTipsStore();
  if (!store) {
    // Stored before loading, so a failed load is not tried again by the next call.
    store = std::make_unique<TTipsStore>();
    try {
      store->LoadFromResource(TTipsStore::KTipsResource);
    } catch (const Exception& E) {
      // The store stays empty: the explorer starts without tips.
      qWarning("Tips of the day not loaded: %s", qUtf8Printable(ExceptionMessage(E)));
    }
  }
  return *store;
}

void FinalizeTipsStore() { TheTipsStore().reset(); }

}  // namespace kyx
