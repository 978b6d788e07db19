/*
 * Keeps lists of icons, tells registered change links when a list changes, and draws placeholder
 * icons from names. Each change to the images updates the list first, then runs the ImageAdded,
 * ImageDeleted or ImagesCleared hook, and calls Change last, so listeners see a finished state.
 * The virtual list uses those hooks to keep its names in step with the images. List and link point
 * at each other, and whichever is destroyed first clears the other's pointer.
 */
#include "Platform/Vcl/ImgList.h"

#include "Platform/Rtl/SysUtils.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace kyx {

// --- change link ------------------------------------------------------------------------

TChangeLink::~TChangeLink() {
  if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
  if (OnChange) OnChange(FSender);
}

// --- image list -------------------------------------------------------------------------

namespace {

// A greyed copy of a pixmap, as a disabled image is drawn.
QPixmap Greyed(const QPixmap& Source) {
  // This format does not premultiply colour by alpha, so the two can be altered separately below.
  QImage image = Source.toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int grey = qGray(line[x]);
      // Maps 0..255 to 128..255: black becomes 128 and white stays 255.
      const int light = 128 + grey / 2;  // lighter and without colour
      // Opaque pixels drop from alpha 255 to 170; transparent ones stay at 0.
      line[x] = qRgba(light, light, light, qAlpha(line[x]) * 2 / 3);
    }
  }
  QPixmap result = QPixmap::fromImage(image);
  result.setDevicePixelRatio(Source.devicePixelRatio());
  return result;
}

}  // namespace

TCustomImageList::TCustomImageList(QObject* AOwner, int AWidth, int AHeight)
    : QObject(AOwner), FWidth(AWidth), FHeight(AHeight) {
  // -1 marks an overlay slot without an image.
  FOverlays.fill(-1);
}

TCustomImageList::~TCustomImageList() {
  // Links may outlive the list; with the sender cleared, their destructors do not call into a
  // destroyed list.
  for (TChangeLink* link : FLinks) link->SetSender(nullptr);
}

void TCustomImageList::SetSize(int AWidth, int AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  FWidth = AWidth;
  FHeight = AHeight;
  Change();
}

int TCustomImageList::Add(const QIcon& Image) {
  FImages.push_back(Image);
  const int index = Count() - 1;
  ImageAdded(index);
  Change();
  return index;
}

void TCustomImageList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  FImages.erase(FImages.begin() + Index);
  ImageDeleted(Index);
  Change();
}

void TCustomImageList::Clear() {
  FImages.clear();
  ImagesCleared();
  Change();
}

QIcon TCustomImageList::Icon(int Index) const {
  if (Index < 0 || Index >= Count()) return {};
  return FImages[size_t(Index)];
}

QPixmap TCustomImageList::Pixmap(int Index, bool Enabled, int Size) const {
  if (Index < 0 || Index >= Count()) return {};
  // A positive Size asks for a square; otherwise the list's own width and height apply.
  const QSize size = Size > 0 ? QSize(Size, Size) : QSize(FWidth, FHeight);
  const QPixmap normal = FImages[size_t(Index)].pixmap(size, QIcon::Normal);
  return Enabled ? normal : Greyed(normal);
}

void TCustomImageList::Draw(QPainter& Painter, int X, int Y, int Index, bool Enabled) const {
  const QPixmap pixmap = Pixmap(Index, Enabled);
  if (pixmap.isNull()) return;
  // An icon may yield a smaller pixmap than asked for; drawing into a rectangle stretches it to
  // the list's size.
  Painter.drawPixmap(QRect(X, Y, FWidth, FHeight), pixmap);
}

int TCustomImageList::IndexOfName(const QString&) const { return -1; }

QString TCustomImageList::GetName(int) const { return {}; }

// Sets the size fields directly, so that listeners hear one Change for images and size together.
// Links and overlays are not copied.
void TCustomImageList::Assign(const TCustomImageList& Source) {
  if (&Source == this) return;
  FImages = Source.FImages;
  FWidth = Source.FWidth;
  FHeight = Source.FHeight;
  Change();
}

void TCustomImageList::Overlay(int ImageIndex, int OverlayIndex) {
  if (OverlayIndex < 0 || OverlayIndex >= int(FOverlays.size())) return;
  FOverlays[size_t(OverlayIndex)] = ImageIndex;
}

int TCustomImageList::OverlayImage(int OverlayIndex) const {
  if (OverlayIndex < 0 || OverlayIndex >= int(FOverlays.size())) return -1;
  return FOverlays[size_t(OverlayIndex)];
}

TCustomImageList* TCustomImageList::NewInstance(QObject* AOwner) const { return new TCustomImageList(AOwner); }

// NewInstance and Assign are virtual, so a clone has the type of its source and a virtual list's
// clone gets the names too. Without an AOwner the caller must delete it.
TCustomImageList* TCustomImageList::Clone(int Size, QObject* AOwner) const {
  TCustomImageList* copy = NewInstance(AOwner);
  copy->Assign(*this);
  copy->SetSize(Size, Size);
  return copy;
}

// A link listens to one list at a time: registering it here takes it off its former list, and a
// second registration here is ignored, so it is told once per change.
void TCustomImageList::RegisterChanges(TChangeLink* Link) {
  if (!Link || std::find(FLinks.begin(), FLinks.end(), Link) != FLinks.end()) return;
  if (Link->Sender() && Link->Sender() != this) Link->Sender()->UnRegisterChanges(Link);
  Link->SetSender(this);
  FLinks.push_back(Link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Link) {
  const auto it = std::find(FLinks.begin(), FLinks.end(), Link);
  if (it == FLinks.end()) return;
  FLinks.erase(it);
  Link->SetSender(nullptr);
}

// The result tells the caller whether anything changed. The old list has to release the link
// before Current is overwritten, while it can still be reached.
bool ReplaceImageList(QPointer<TCustomImageList>& Current, TCustomImageList* Value, TChangeLink& Link) {
  if (Current == Value) return false;
  if (Current) Current->UnRegisterChanges(&Link);
  Current = Value;
  if (Value) Value->RegisterChanges(&Link);
  return true;
}

void TCustomImageList::Change() {
  // A link's handler may unregister links: tell the ones registered now that still are.
  const std::vector<TChangeLink*> links = FLinks;
  // The search compares pointers only, so a link destroyed by an earlier handler is not
  // dereferenced. Links added during the round wait for the next change.
  for (TChangeLink* link : links)
    if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end()) link->Change();
}

void TCustomImageList::ImageAdded(int) {}
void TCustomImageList::ImageDeleted(int) {}
void TCustomImageList::ImagesCleared() {}

TCustomImageList* TImageList::NewInstance(QObject* AOwner) const { return new TImageList(AOwner); }

// --- virtual image list -----------------------------------------------------------------

int TVirtualImageList::IndexOfName(const QString& Name) const {
  // Images added without a name hold an empty one, which an empty Name would otherwise match.
  if (Name.isEmpty()) return -1;
  for (int i = 0; i < FNames.size(); ++i)
    if (SameText(FNames[i], Name)) return i;
  return -1;
}

QString TVirtualImageList::GetName(int Index) const {
  return Index >= 0 && Index < FNames.size() ? FNames[Index] : QString();
}

int TVirtualImageList::AddNamed(const QString& Name, const QIcon& Image) {
  // Add has no name parameter, so the name waits in this field until ImageAdded takes it, before
  // Change tells the listeners. It is empty outside this call, so a plain Add stores an empty
  // name.
  FPendingName = Name;
  const int index = Add(Image);
  FPendingName.clear();
  return index;
}

void TVirtualImageList::ImageAdded(int Index) { FNames.insert(Index, FPendingName); }

void TVirtualImageList::ImageDeleted(int Index) { FNames.removeAt(Index); }

void TVirtualImageList::ImagesCleared() { FNames.clear(); }

// The names are filled first because the base Assign ends with Change, when they must already
// match the images. A source without names gives empty strings, which keeps both lists equally
// long. The self test is needed here too, or clearing would lose the names.
void TVirtualImageList::Assign(const TCustomImageList& Source) {
  if (&Source == this) return;
  FNames.clear();
  for (int i = 0; i < Source.Count(); ++i) FNames.append(Source.GetName(i));
  TCustomImageList::Assign(Source);
}

TCustomImageList* TVirtualImageList::NewInstance(QObject* AOwner) const { return new TVirtualImageList(AOwner); }

// --- placeholder images -----------------------------------------------------------------

QPixmap PaintedPixmap(QIconEngine& Engine, const QSize& Size, QIcon::Mode Mode, QIcon::State State) {
  QPixmap result(Size);
  // A new pixmap has undefined contents, and an engine need not cover all of it.
  result.fill(Qt::transparent);
  QPainter painter(&result);
  Engine.paint(&painter, QRect(QPoint(0, 0), Size), Mode, State);
  return result;
}

namespace {

// A hash of the name that is the same in every run (qHash is seeded per process).
uint32_t StableHash(const QString& Name) {
  uint32_t h = 2166136261u;
  for (const QChar c : Name) {
    // Lower case makes names that differ only in case share a colour.
    h ^= c.toLower().unicode();
    h *= 16777619u;
  }
  return h;
}

class TPlaceholderEngine final : public QIconEngine {
public:
  // FName is declared before FInitials and so is set first; Initials reads the member, as the
  // parameter has been moved from.
  explicit TPlaceholderEngine(QString Name) : FName(std::move(Name)), FInitials(TPlaceholderImages::Initials(FName)) {
    const uint32_t h = StableHash(FName);
    // An even lightness for every hue, so that the white initials always read; yellows and
    // greens look lighter at the same lightness and get a darker one.
    const int hue = int(h % 360);
    // Gives 92..115, or 74..97 for hues 35 to 150. Shifting before the cast to int keeps the value
    // from being negative.
    const int lightness = 92 + int(h >> 17) % 24 - (hue >= 35 && hue <= 150 ? 18 : 0);
    FColor = QColor::fromHsl(hue, 130 + int(h >> 9) % 50, lightness);
  }
  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State) override {
    const qreal side = std::min(Rect.width(), Rect.height());
    // The largest square, centred: in a 40 by 16 rectangle the side is 16 and the tile starts 12
    // from the left.
    const QRectF tile(Rect.x() + (Rect.width() - side) / 2.0, Rect.y() + (Rect.height() - side) / 2.0, side, side);
    QColor fill = FColor;
    QColor text = Qt::white;
    const bool disabled = Mode == QIcon::Disabled;
    if (disabled) {
      const int grey = 128 + qGray(fill.rgb()) / 2;
      fill = QColor(grey, grey, grey);
      text = QColor(245, 245, 245);
    }
    Painter->save();
    // Greyed and faded, as the theme images are: a grey tile alone can look like an enabled one.
    if (disabled) Painter->setOpacity(0.4);
    Painter->setRenderHint(QPainter::Antialiasing);
    Painter->setPen(QPen(fill.darker(150), std::max<qreal>(1.0, side / 24.0)));
    Painter->setBrush(fill);
    // The pen straddles the outline, so the inset must be at least half its width: at side 48 the
    // pen is 2 wide and the inset 1.5.
    const qreal inset = std::max<qreal>(0.5, side / 32.0);
    Painter->drawRoundedRect(tile.adjusted(inset, inset, -inset, -inset), side / 6.0, side / 6.0);
    // Two letters in a narrow face, as large as the tile allows, so that they read at 16 px.
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setBold(true);
    // At side 16 two letters get 8 pixels and a single one gets 10; tiny tiles stop at 5.
    font.setPixelSize(std::max(5, int(side * (FInitials.size() > 1 ? 0.52 : 0.62) + 0.5)));
    font.setStyleStrategy(QFont::PreferAntialias);
    Painter->setFont(font);
    Painter->setPen(text);
    Painter->drawText(tile, Qt::AlignCenter, FInitials);
    Painter->restore();
  }
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return PaintedPixmap(*this, Size, Mode, State);
  }
  // The name is enough, since the same name gives the same colour and initials.
  QIconEngine* clone() const override { return new TPlaceholderEngine(FName); }
  QString key() const override { return QStringLiteral("KyxPlaceholder"); }
  QString iconName() override { return FName; }

private:
  QString FName;
  QString FInitials;
  QColor FColor;
};

}  // namespace

// QIcon takes ownership of the engine.
QIcon TPlaceholderImages::Icon(const QString& Name) { return QIcon(new TPlaceholderEngine(Name)); }

// Splits at anything but letters and digits and uses the first two words: "file-save" gives "FS",
// "open" gives "Op", "x" gives "X" and "--" gives "?".
QString TPlaceholderImages::Initials(const QString& Name) {
  QStringList words;
  QString word;
  for (const QChar c : Name) {
    if (c.isLetterOrNumber()) {
      word += c;
    } else if (!word.isEmpty()) {
      words.append(word);
      word.clear();
    }
  }
  // The last word has no separator after it to store it in the loop.
  if (!word.isEmpty()) words.append(word);
  if (words.isEmpty()) return QStringLiteral("?");
  if (words.size() == 1) {
    const QString& w = words.first();
    return w.size() == 1 ? w.toUpper() : w.left(1).toUpper() + w.mid(1, 1).toLower();
  }
  return words[0].left(1).toUpper() + words[1].left(1).toUpper();
}

}  // namespace kyx
