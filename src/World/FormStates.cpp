/*
 * Remembers the position, size and custom text of windows and puts them back later. One
 * TFormStateStore in memory holds a TFormState per name; the methods that take a form fill or
 * apply these states and do not touch the registry. LoadFromRegPath and SaveToRegPath move the
 * whole store from and to one registry key with a subkey per state. Loading therefore comes before
 * the first window is restored, and saving after the last one has stored its state.
 */
#include "World/FormStates.h"

#include "World/PropInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <limits>

namespace kyx {

namespace {

const QString SLeft = QStringLiteral("Left");
const QString STop = QStringLiteral("Top");
const QString SWidth = QStringLiteral("Width");
const QString SHeight = QStringLiteral("Height");
const QString SLeftF = QStringLiteral("LeftF");
const QString STopF = QStringLiteral("TopF");
const QString SWidthF = QStringLiteral("WidthF");
const QString SHeightF = QStringLiteral("HeightF");

// These names are reserved: a custom line with one of them is neither loaded nor written, so
// custom text cannot overwrite the position.
bool IsPositionValueName(const QString& Name) {
  for (const QString* n : {&SLeft, &STop, &SWidth, &SHeight, &SLeftF, &STopF, &SWidthF, &SHeightF})
    if (SameText(Name, *n)) return true;
  return false;
}

// A name that can be one subkey: not empty, no "\" and no control character.
bool IsSubKeyName(const QString& Name) {
  if (Name.isEmpty()) return false;
  for (QChar c : Name)
    if (c == u'\\' || c.unicode() < 32 || c.unicode() == 0x7F) return false;
  return true;
}

int ReadDWord(TRegistry& R, const QString& Name) {
  try {
    if (R.GetDataType(Name) == rdInteger) return R.ReadInteger(Name);
  } catch (Exception&) {
  }
  return 0;
}

// Accepts a number as text, as an integer or as the raw bytes of a double. Anything else gives 0,
// which ApplyState takes as no stored size or, when both coordinates are 0, as no stored position.
double ReadFloatValue(TRegistry& R, const QString& Name) {
  try {
    switch (R.GetDataType(Name)) {
      case rdString:
      case rdExpandString: {
        double v;
        return TryTextToFloat(R.ReadString(Name), false, v) ? v : 0;
      }
      case rdInteger: return R.ReadInteger(Name);
      case rdBinary: {
        const QByteArray data = R.ReadBinaryData(Name);
        if (data.size() != sizeof(double)) return 0;
        double v;
        std::memcpy(&v, data.constData(), sizeof v);
        return v;
      }
      default: break;
    }
  } catch (Exception&) {
  }
  return 0;
}

// A namespace is cut off: "kyx::TMainForm" gives "TMainForm". A class without Q_OBJECT reports its
// nearest base class that has it, so such forms can share one name unless the caller passes its
// own.
QString FormClassName(const QWidget* Form) {
  const QString name = QString::fromLatin1(Form->metaObject()->className());
  const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
  return colons < 0 ? name : name.mid(colons + 2);
}

QString StateName(const QWidget* Form, const QString& Name) { return Name.isEmpty() ? FormClassName(Form) : Name; }

bool IsSizeable(const QWidget* Form) {
  if (Form->windowFlags() & Qt::MSWindowsFixedSizeDialogHint) return false;
  return Form->minimumSize() != Form->maximumSize();
}

// Rounds to the nearest integer (ties to even) when the result is a usable window coordinate.
bool RoundCoordinate(double Value, int& Result) {
  if (!std::isfinite(Value)) return false;
  const double r = std::nearbyint(Value);
  constexpr double Limit = 1 << 24;  // far beyond any desktop, well inside int
  if (r < -Limit || r > Limit) return false;
  Result = static_cast<int>(r);
  return true;
}

// The monitor nearest to Rect: the one it overlaps most, else the closest.
QScreen* NearestScreen(const QRect& Rect) {
  QScreen* best = nullptr;
  qint64 bestArea = 0;
  const QList<QScreen*> screens = QGuiApplication::screens();
  for (QScreen* s : screens) {
    const QRect inter = Rect.intersected(s->geometry());
    const qint64 area = inter.isEmpty() ? 0 : qint64(inter.width()) * inter.height();
    if (area > bestArea) {
      bestArea = area;
      best = s;
    }
  }
  if (best) return best;
  // No screen is overlapped, so the squared gap decides. With a screen spanning x 0 to 1919 and a
  // rectangle at the same height starting at x 2000, dx is 81, dy is 0 and d is 6561. On equal
  // distances the earlier screen stays; the result is null only without screens.
  qint64 bestDistance = std::numeric_limits<qint64>::max();
  for (QScreen* s : screens) {
    const QRect g = s->geometry();
    const qint64 dx = std::max<qint64>({0, qint64(g.left()) - Rect.right(), qint64(Rect.left()) - g.right()});
    const qint64 dy = std::max<qint64>({0, qint64(g.top()) - Rect.bottom(), qint64(Rect.top()) - g.bottom()});
    const qint64 d = dx * dx + dy * dy;
    if (d < bestDistance) {
      bestDistance = d;
      best = s;
    }
  }
  return best;
}

bool UsableSize(const QWidget* Form, int W, int H, const QScreen* Screen) {
  if (W <= cMinBorderDistance || H <= cMinBorderDistance) return false;
  if (W < Form->minimumWidth() || H < Form->minimumHeight()) return false;
  const QRect avail = Screen->availableGeometry();
  return W <= avail.width() && H <= avail.height();
}

}  // namespace

// --- TFormState ---------------------------------------------------------------------------------

TFormState::TFormState(QString Name) : FName(std::move(Name)) {}

void TFormState::LoadFromRegistry(TRegistry& R) {
  FLeft = ReadDWord(R, SLeft);
  FTop = ReadDWord(R, STop);
  FWidth = ReadDWord(R, SWidth);
  FHeight = ReadDWord(R, SHeight);
  FLeftF = ReadFloatValue(R, SLeftF);
  FTopF = ReadFloatValue(R, STopF);
  FWidthF = ReadFloatValue(R, SWidthF);
  FHeightF = ReadFloatValue(R, SHeightF);
  // These values come from the registry and not from a form, so FTaken is cleared; SaveToRegistry
  // then leaves the stored position alone.
  FTaken = false;
  FCustomComplete = false;
  TStringList lines;
  try {
    TStringList names;
    R.GetValueNames(&names);
    for (int i = 0; i < names.Count(); ++i) {
      const QString name = names[i];
      if (IsPositionValueName(name)) continue;
      const TRegDataType kind = R.GetDataType(name);
      if (kind != rdString && kind != rdExpandString) continue;
      lines.Add(name + u'=' + R.ReadString(name));
    }
    // Set only after every value has been read. After a failure part-way it stays false, so that a
    // later save does not delete values it never saw.
    FCustomComplete = true;
  } catch (Exception&) {
    // what was read so far stays
  }
  FCustomState = lines.Count() ? lines.Text() : QString();
}

void TFormState::SaveToRegistry(TRegistry& R) {
  if (FTaken) {
    R.WriteString(SLeftF, FloatToInvariantText(FLeftF));
    R.WriteString(STopF, FloatToInvariantText(FTopF));
    if (FSaveSize) {
      R.WriteString(SWidthF, FloatToInvariantText(FWidthF));
      R.WriteString(SHeightF, FloatToInvariantText(FHeightF));
    } else {
      R.DeleteValue(SWidthF);
      R.DeleteValue(SHeightF);
    }
  }
  TStringList lines;
  lines.SetText(FCustomState);
  QStringList written;
  for (int i = 0; i < lines.Count(); ++i) {
    const QString name = lines.Names(i);
    if (name.isEmpty() || IsPositionValueName(name)) continue;
    R.WriteString(name, lines.ValueFromIndex(i));
    written.append(name);
  }
  if (!FCustomComplete) return;
  // custom lines removed since the state was loaded
  TStringList names;
  // The list is read after the writes, so it contains the new values too; written tells them
  // apart, ignoring case as registry names do. Only text values are deleted, since other types are
  // never loaded into the custom text.
  R.GetValueNames(&names);
  for (int i = 0; i < names.Count(); ++i) {
    const QString name = names[i];
    if (IsPositionValueName(name) || written.contains(name, Qt::CaseInsensitive)) continue;
    const TRegDataType kind = R.GetDataType(name);
    if (kind == rdString || kind == rdExpandString) R.DeleteValue(name);
  }
}

void TFormState::SaveState(QWidget* Form) {
  // Qt's coordinates are device-independent (96 dpi) already: the F values take them as
  // they are.
  FIsHighDPI = true;
  FSaveSize = IsSizeable(Form);
  FTaken = true;
  FLeftF = Form->pos().x();
  FTopF = Form->pos().y();
  FWidthF = Form->size().width();
  FHeightF = Form->size().height();
}

bool TFormState::ApplyState(QWidget* Form) {
  FIsHighDPI = true;
  FSaveSize = IsSizeable(Form);
  const double left = FLeftF;
  const double top = FTopF;
  const double width = FWidthF;
  const double height = FHeightF;

  int l, t;
  if (!RoundCoordinate(left, l) || !RoundCoordinate(top, t)) return false;
  // Both zero stands for nothing stored, so the form keeps its present position. The test follows
  // the rounding, so 0.4 counts as 0 as well; a window stored at 0 and 100 is not affected.
  if (l == 0 && t == 0) {
    l = Form->x();
    t = Form->y();
  }
  int w = Form->width(), h = Form->height();
  bool storedSize = false;
  if (FSaveSize && width > 0 && height > 0) {
    int sw, sh;
    if (RoundCoordinate(width, sw) && RoundCoordinate(height, sh)) {
      w = sw;
      h = sh;
      storedSize = true;
    }
  }
  QRect rect(l, t, w, h);
  QScreen* screen = NearestScreen(rect);
  if (!screen) return false;
  // A stored size that is too small or does not fit the work area is replaced by the form's
  // present size, while the position is kept. The rectangle has changed, so the nearest screen is
  // looked up again.
  if (storedSize && !UsableSize(Form, w, h, screen)) {
    rect.setSize(Form->size());
    screen = NearestScreen(rect);
    if (!screen) return false;
  }
  // Qt's coordinates are at 96 dpi: the minimum overlap needs no scaling.
  const QRect overlap = rect.intersected(screen->geometry());
  // Where only a sliver of the window would show, false is returned before the form is moved or
  // resized.
  if (overlap.isEmpty() || overlap.width() <= cMinBorderDistance || overlap.height() <= cMinBorderDistance)
    return false;

  // fully visible on the monitor's work area
  const QRect avail = screen->availableGeometry();
  // Right and bottom are corrected before left and top, so a window larger than the work area
  // keeps its top left corner visible. On a work area from x 0 to 1919, a window 400 wide at 1800
  // has its right edge at 2199; moveRight puts that edge at 1919 and left becomes 1520.
  if (rect.right() > avail.right()) rect.moveRight(avail.right());
  if (rect.left() < avail.left()) rect.moveLeft(avail.left());
  if (rect.bottom() > avail.bottom()) rect.moveBottom(avail.bottom());
  if (rect.top() < avail.top()) rect.moveTop(avail.top());
  Form->move(rect.topLeft());
  Form->resize(rect.size());
  return true;
}

// --- TFormStateStore -------------------------------------------------------------------------

TFormStateStore::TFormStateStore() = default;
TFormStateStore::~TFormStateStore() = default;

TFormState* TFormStateStore::FindState(const QString& Name) const {
  auto it = FFormList.find(Name);
  return it == FFormList.end() ? nullptr : it->second.get();
}

// The map owns each state through a pointer, so the returned reference stays valid while other
// states are added, until LoadFromRegistry clears the list.
TFormState& TFormStateStore::FindOrCreate(const QString& Name) {
  std::unique_ptr<TFormState>& state = FFormList[Name];
  if (!state) state = std::make_unique<TFormState>(Name);
  return *state;
}

bool TFormStateStore::GetFormState(QWidget* Form, const QString& Name) {
  TFormState* state = FindState(StateName(Form, Name));
  return state && state->ApplyState(Form);
}

void TFormStateStore::SaveFormState(QWidget* Form, const QString& Name) {
  // The bounds of a minimized, maximized or full-screen window would overwrite the normal ones, so
  // the earlier state is kept.
  if (Form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  FindOrCreate(StateName(Form, Name)).SaveState(Form);
}

bool TFormStateStore::GetCustomFormState(QWidget* Form, const QString& Name) {
  TFormState* state = FindState(StateName(Form, Name));
  if (!state || state->CustomState().isEmpty()) return false;
  return SetPropValue(Form, SPropCustomFormState.toString(), state->CustomState());
}

void TFormStateStore::SaveCustomFormState(QWidget* Form, const QString& Name) {
  QString text;
  if (!GetPropValue(Form, SPropCustomFormState.toString(), text)) return;
  FindOrCreate(StateName(Form, Name)).SetCustomState(text);
}

bool TFormStateStore::GetCustomFormStateAsDictionary(QWidget* Form, const QString& Name) {
  auto* support = dynamic_cast<IFormStateSupport*>(Form);
  KYX_ASSERT_MSG(support != nullptr, FormClassName(Form));
  TFormState* state = FindState(StateName(Form, Name));
  // Unlike in GetCustomFormState, a state with an empty text still counts: the form receives a
  // dictionary built from it and the result is true.
  if (!state) return false;
  TDictionary dictionary;
  dictionary.SetText(state->CustomState());
  support->SetCustomFormStateAsDictionary(dictionary);
  return true;
}

void TFormStateStore::SaveCustomStateAsDictionary(QWidget* Form, const QString& Name) {
  auto* support = dynamic_cast<IFormStateSupport*>(Form);
  KYX_ASSERT_MSG(support != nullptr, FormClassName(Form));
  TDictionary dictionary;
  support->GetCustomFormStateAsDictionary(dictionary);
  FindOrCreate(StateName(Form, Name)).SetCustomState(dictionary.Count() ? dictionary.Text() : QString());
}

// Merges the properties into the existing text and leaves other lines alone. With "Tab=2" stored,
// Tab at "3" and Filter at "x" give "Tab=3" and "Filter=x"; when Filter is empty at a later call,
// its line is removed.
void TFormStateStore::WriteCustomProperties(QWidget* Form, const QStringList& PropNames, const QString& Name) {
  TFormState& state = FindOrCreate(StateName(Form, Name));
  TStringList lines;
  lines.SetText(state.CustomState());
  for (const QString& prop : PropNames) {
    QString text;
    if (!GetPropValue(Form, prop, text)) continue;
    const int index = lines.IndexOfName(prop);
    if (text.isEmpty()) {
      if (index >= 0) lines.Delete(index);
    } else if (index >= 0) {
      lines.SetValueFromIndex(index, text);
    } else {
      lines.Add(prop + u'=' + text);
    }
  }
  state.SetCustomState(lines.Count() ? lines.Text() : QString());
}

bool TFormStateStore::ReadCustomProperties(QWidget* Form, const QStringList& PropNames, const QString& Name) {
  TFormState* state = FindState(StateName(Form, Name));
  if (!state) return false;
  TStringList lines;
  lines.SetText(state->CustomState());
  for (const QString& prop : PropNames) {
    const int index = lines.IndexOfName(prop);
    // A property without a line keeps the value the form already has. The result true means that a
    // state was found, not that a property was set.
    if (index >= 0) SetPropValue(Form, prop, lines.ValueFromIndex(index));
  }
  return true;
}

void TFormStateStore::LoadFromRegPath(const QString& Path) {
  TRegistry r;
  r.SetRootKey(HKEY_CURRENT_USER);
  // When the key cannot be opened the store keeps what it holds; otherwise LoadFromRegistry
  // replaces everything.
  if (r.OpenKeyReadOnly(Path)) LoadFromRegistry(r);
}

void TFormStateStore::SaveToRegPath(const QString& Path) {
  TRegistry r;
  r.SetRootKey(HKEY_CURRENT_USER);
  if (!r.OpenKey(Path, true)) throw ERegistryException(Format(u"Failed to create key %s", {Path}));
  SaveToRegistry(r);
}

void TFormStateStore::LoadFromRegistry(TRegistry& R) {
  FFormList.clear();
  if (!R.HasCurrentKey()) return;
  // Opening a subkey moves the current key, so each one is addressed by its full path from the
  // root, such as "\Software\Forms\TMainForm", and the parent is reopened at the end for the
  // caller.
  const QString parent = u'\\' + R.CurrentPath();
  TStringList names;
  R.GetKeyNames(&names);
  for (int i = 0; i < names.Count(); ++i) {
    const QString name = names[i];
    if (!IsSubKeyName(name)) continue;
    if (!R.OpenKeyReadOnly(parent + u'\\' + name)) continue;
    FindOrCreate(name).LoadFromRegistry(R);
  }
  R.OpenKeyReadOnly(parent);
}

void TFormStateStore::SaveToRegistry(TRegistry& R) {
  if (!R.HasCurrentKey()) return;
  const QString parent = u'\\' + R.CurrentPath();
  // Only states in the list are written; subkeys with other names stay as they are.
  for (auto& [name, state] : FFormList) {
    if (!IsSubKeyName(name)) continue;
    if (!R.OpenKey(parent + u'\\' + name, true)) continue;
    state->SaveToRegistry(R);
  }
  R.OpenKey(parent, false);
}

// --- the one store ---------------------------------------------------------------------------

namespace {
std::unique_ptr<TFormStateStore> GFormStateStore;
}

// Created on first use. After FinalizeFormStateStore a further call makes a new, empty store, and
// references taken before are no longer valid.
TFormStateStore& FormStateStore() {
  if (!GFormStateStore) GFormStateStore = std::make_unique<TFormStateStore>();
  return *GFormStateStore;
}

// Drops the states without saving them, so SaveToRegPath has to run first if they are to be kept.
void FinalizeFormStateStore() { GFormStateStore.reset(); }

}  // namespace kyx
