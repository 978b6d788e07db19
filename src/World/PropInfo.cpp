/*
 * Turns the published properties of an object into text and back, and builds registry storage,
 * copying and access by name on that. TObjectAccess lists the properties that pass its filter,
 * sorted by name; Values formats one according to its kind, and SetValues parses text according to
 * the kind and hands failures to DoError. The set and float helpers supply the text forms used in
 * both directions. The free functions work through short-lived TObjectAccess objects, so a value
 * refused by SetValues is reported and the remaining properties still get their turn.
 */
#include "World/PropInfo.h"

#include "World/Kyx.Messaging.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kyx {

// --- floats ----------------------------------------------------------------------------

namespace {

// Works from the scientific form with 15 digits and places the decimal point by hand, so no locale
// but the given DecimalPoint affects the result. 1234.5 becomes "1.23450000000000e+03", hence
// digits "12345" and exponent 3, and comes out as "1234.5".
QString FloatToText(double Value, QChar DecimalPoint) {
  if (std::isnan(Value)) return QStringLiteral("NAN");
  if (std::isinf(Value)) return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  // Negative zero compares equal to 0 as well and so loses its sign.
  if (Value == 0) return QStringLiteral("0");
  // 15 significant digits: "d.ddddddddddddddde[+-]x"
  const QString sci = QString::number(std::fabs(Value), 'e', 14);
  const qsizetype e = sci.indexOf(u'e');
  // Index 1 of sci is the point and is left out. The sign was removed by fabs and comes back
  // through out.
  QString digits = sci.left(1) + sci.mid(2, e - 2);
  const int exponent = sci.mid(e + 1).toInt();
  while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);
  QString out = Value < 0 ? QStringLiteral("-") : QString();
  // scientific beyond 15 integer digits and below 0.0001 (a decimal exponent below -4)
  if (exponent >= 15 || exponent < -4) {
    // 1E20 has a single digit left after the zeros are stripped, so it gets no decimal point;
    // 1.5E-7 has two and does.
    out += digits.left(1);
    if (digits.size() > 1) out += DecimalPoint + digits.mid(1);
    out += u'E';
    if (exponent < 0) out += u'-';
    out += QString::number(std::abs(exponent));
  } else if (exponent >= 0) {
    // The integer part takes exponent + 1 digits. For 100 the stripping left "1" with exponent 2,
    // so two zeros must be put back.
    QString intPart = digits.left(exponent + 1);
    while (intPart.size() < exponent + 1) intPart += u'0';
    out += intPart;
    if (digits.size() > exponent + 1) out += DecimalPoint + digits.mid(exponent + 1);
  } else {
    out += u'0';
    out += DecimalPoint;
    // 0.00015 has digits "15" and exponent -4, so three zeros stand between the point and the
    // digits.
    out += QString(-exponent - 1, u'0') + digits;
  }
  return out;
}

// Value is written only on success, so a failed try leaves it as it was.
bool ParseFloat(const QLocale& Locale, QStringView Text, double& Value) {
  QLocale loc(Locale);
  // Without this, "1,234" would be read as 1234 under a locale whose comma groups thousands.
  loc.setNumberOptions(loc.numberOptions() | QLocale::RejectGroupSeparator);
  bool ok = false;
  const double v = loc.toDouble(Text, &ok);
  if (!ok) return false;
  Value = v;
  return true;
}

// Reads the words that FloatToText writes for NaN and the infinities, in any letter case and
// before a locale is consulted.
bool ParseSpecialFloat(QStringView Text, double& Value) {
  if (SameText(Text, u"NAN")) Value = std::nan("");
  else if (SameText(Text, u"INF") || SameText(Text, u"+INF")) Value = HUGE_VAL;
  else if (SameText(Text, u"-INF")) Value = -HUGE_VAL;
  else return false;
  return true;
}

}  // namespace

// Takes the default locale at each call, so a later QLocale::setDefault changes the separator
// written.
QString FloatToSettingsText(double Value) { return FloatToText(Value, QLocale().decimalPoint().front()); }

QString FloatToInvariantText(double Value) { return FloatToText(Value, u'.'); }

bool TryTextToFloat(QStringView Text, bool LocaleFirst, double& Value) {
  const QString text = Trim(Text);
  if (text.isEmpty()) return false;
  if (ParseSpecialFloat(text, Value)) return true;
  const QLocale user;
  const QLocale invariant = QLocale::c();
  if (ParseFloat(LocaleFirst ? user : invariant, text, Value)) return true;
  if (ParseFloat(LocaleFirst ? invariant : user, text, Value)) return true;
  // Written under a locale with the other decimal separator: its one separator is the
  // decimal point.
  const qsizetype commas = text.count(u',');
  const qsizetype points = text.count(u'.');
  // "1,5" under a locale with a decimal point fails both tries above and is read here as 1.5.
  // "1,234.5" has two separators, so neither can be assumed to be the decimal one and the text is
  // refused.
  if (commas + points == 1) {
    QString swapped = text;
    swapped.replace(u',', u'.');
    return ParseFloat(invariant, swapped, Value);
  }
  return false;
}

// --- sets -------------------------------------------------------------------------------

QString GetSetAsString(uint32_t Value, const TEnumInfo& EnumInfo) {
  QString out = QStringLiteral("[");
  bool first = true;
  for (int i = 0; i < EnumInfo.Count(); ++i) {
    const int ordinal = EnumInfo.MemberOrdinal(i);
    // Ordinals outside 0..31 have no bit in Value, and a shift by them would be undefined. With
    // members a, b and c at ordinals 0 to 2, the value 5 gives "[a,c]".
    if (ordinal < 0 || ordinal > 31 || !(Value & (uint32_t(1) << ordinal))) continue;
    if (!first) out += u',';
    out += EnumInfo.MemberName(i);
    first = false;
  }
  out += u']';
  return out;
}

// The inverse of GetSetAsString: with a, b and c at ordinals 0 to 2, "[a, c]" yields the words "a"
// and "c" and the result 1 | 4 = 5.
uint32_t GetStringAsSet(const TEnumInfo& EnumInfo, QStringView Value) {
  // Control characters count as blanks too, so line breaks and tabs separate words.
  auto isBlank = [](QChar C) { return C.unicode() < 33; };
  uint32_t result = 0;
  qsizetype p = 0;
  const qsizetype n = Value.size();
  while (p < n && (isBlank(Value[p]) || Value[p] == u'[')) ++p;
  while (p < n) {
    const qsizetype start = p;
    while (p < n && !isBlank(Value[p]) && Value[p] != u',' && Value[p] != u']') ++p;
    // The word is empty when p already stands on a "," or "]", as in "[]". The loop still moves
    // on, because the characters that end a word are those skipped next.
    const QStringView word = Value.mid(start, p - start);
    while (p < n && (isBlank(Value[p]) || Value[p] == u',' || Value[p] == u']')) ++p;
    int ordinal;
    if (!word.isEmpty() && EnumInfo.FindOrdinal(word, ordinal) && ordinal >= 0 && ordinal <= 31)
      result |= uint32_t(1) << ordinal;
  }
  return result;
}

// --- TObjectAccess -------------------------------------------------------------------------

TObjectAccess::TObjectAccess() = default;

// FFilter has to be set before SetObj, whose Rebuild reads it.
TObjectAccess::TObjectAccess(TPublishedRef AObj, TTypeKinds AFilter) : FFilter(AFilter) { SetObj(AObj); }

TObjectAccess::~TObjectAccess() = default;

void TObjectAccess::SetObj(TPublishedRef Value) {
  FObj = Value;
  Rebuild();
}

void TObjectAccess::SetFilter(TTypeKinds Value) {
  if (Value == FFilter) return;
  FFilter = Value;
  Rebuild();
}

// Must run after each change of FObj or FFilter, since FItems, FCount and FModuleName are derived
// from them. Indexes obtained before a rebuild may then mean other properties.
void TObjectAccess::Rebuild() {
  FItems.clear();
  FModuleName.clear();
  if (const TPublishedClass* cls = FObj.Class()) {
    FModuleName = cls->UnitName();
    for (const TPropInfo* p : cls->Properties())
      if (FFilter.Contains(p->Kind())) FItems.push_back(p);
    // The stable sort keeps names that differ only in case in the order the class lists them, so
    // FindProperty returns the first of those.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TPropInfo* A, const TPropInfo* B) { return CompareText(A->Name(), B->Name()) < 0; });
  }
  FCount = static_cast<int>(FItems.size());
}

// Index checks for Values, SetValues and the inline accessors are all made here.
const TPropInfo* TObjectAccess::Items(int Index) const {
  if (Index < 0 || Index >= FCount) TList::IndexError(Index);
  return FItems[Index];
}

QString TObjectAccess::Values(int Index) const {
  const TPropInfo* p = Items(Index);
  switch (p->Kind()) {
    case TTypeKind::tkMethod: return QString();
    case TTypeKind::tkInteger: return IntToStr(p->GetValue(FObj).toInt());
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar: return QString(p->GetValue(FObj).value<QChar>());
    case TTypeKind::tkEnumeration: {
      const int ordinal = p->GetValue(FObj).toInt();
      // An ordinal without a name, or an enumeration without type information, is shown as its
      // number.
      const QString name = p->EnumType() ? p->EnumType()->NameOf(ordinal) : QString();
      return name.isEmpty() ? IntToStr(ordinal) : name;
    }
    case TTypeKind::tkFloat: return FloatToSettingsText(p->GetValue(FObj).toDouble());
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: return p->GetValue(FObj).toString();
    case TTypeKind::tkSet: {
      const auto bits = static_cast<uint32_t>(p->GetValue(FObj).toULongLong());
      return p->EnumType() ? GetSetAsString(bits, *p->EnumType()) : QStringLiteral("[]");
    }
    case TTypeKind::tkInt64: return IntToStr(p->GetValue(FObj).toLongLong());
    case TTypeKind::tkClass: return QString::number(p->GetValue(FObj).value<quintptr>());
    default: break;
  }
  // Reached by kinds that have no text form here, which a filter given by the caller can let
  // through.
  AssertFailed(Format(u"Cannot read property %s of kind %s", {p->Name(), TypeKindName(p->Kind())}), __FILE__,
               __LINE__);
}

// Converts the text to a variant first and writes the property once at the end, so a failed
// conversion never touches it.
void TObjectAccess::SetValues(int Index, const QString& Value) {
  // Outside the try block, so a bad index is not turned into a DoError report about a value.
  const TPropInfo* p = Items(Index);
  try {
    // Lets text that was read from a property without a writer be assigned back. Methods are left
    // out because Values gives an empty text for them, and an empty Value would then pass instead
    // of raising below.
    if (!p->HasWriter() && p->HasReader() && p->Kind() != TTypeKind::tkMethod && Values(Index) == Value) return;
    QVariant v;
    switch (p->Kind()) {
      case TTypeKind::tkInteger: v = StrToInt(Value); break;
      case TTypeKind::tkChar:
      case TTypeKind::tkWChar: v = QVariant::fromValue(Value.isEmpty() ? QChar(0) : Value[0]); break;
      case TTypeKind::tkEnumeration: {
        int ordinal;
        if (!p->EnumType() || !p->EnumType()->FindOrdinal(Trim(Value), ordinal)) return;
        v = ordinal;
        break;
      }
      case TTypeKind::tkFloat: {
        double d;
        // The user's locale comes first because Values writes floats with FloatToSettingsText.
        if (!TryTextToFloat(Value, true, d))
          throw EConvertError(Format(u"'%s' is not a valid floating point value", {Value}));
        v = d;
        break;
      }
      case TTypeKind::tkString:
      case TTypeKind::tkLString:
      case TTypeKind::tkWString:
      case TTypeKind::tkUString: v = Value; break;
      case TTypeKind::tkSet:
        // Widened to 64 bits, matching the toULongLong with which Values reads a set.
        v = QVariant::fromValue(
            static_cast<quint64>(p->EnumType() ? GetStringAsSet(*p->EnumType(), Value) : 0));
        break;
      case TTypeKind::tkInt64: v = QVariant::fromValue(static_cast<qint64>(StrToInt64(Value))); break;
      case TTypeKind::tkClass: throw EObjectAccessError(QStringLiteral("An object reference cannot be set from text"));
      case TTypeKind::tkMethod: throw EObjectAccessError(QStringLiteral("Set TTypeKind::tkMethod"));
      case TTypeKind::tkUnknown: throw EObjectAccessError(QStringLiteral("tkUnknown"));
      default: throw EObjectAccessError(QStringLiteral("Unsupported type kind"));
    }
    p->SetValue(FObj, v);
  } catch (Exception& E) {
    DoError(E, p->Name(), Value);
  } catch (std::exception& E) {
    // DoError takes an Exception, so a standard exception is wrapped together with its text.
    Exception wrapped(QString::fromLocal8Bit(E.what()));
    DoError(wrapped, p->Name(), Value);
  }
}

bool TObjectAccess::FindProperty(const QString& Name, int& Index) const {
  for (int i = 0; i < FCount; ++i)
    if (SameText(FItems[i]->Name(), Name)) {
      Index = i;
      return true;
    }
  return false;
}

// Does not rethrow: after the report, or after OnError has returned, SetValues returns normally
// and loops over the properties go on.
void TObjectAccess::DoError(Exception& E, const QString& PropName, const QString& PropValue) {
  if (OnError) {
    OnError(this, E, PropName, PropValue);
    return;
  }
  E.SetMessage(Format(u"%s\r%s is not a valid value for %s", {E.Message(), PropValue, PropName}));
  TErrorDialogMessage::Execute(nullptr, E.Message());
}

// --- free functions ----------------------------------------------------------------------

void SaveInstanceToRegistry(TPublishedRef Instance, TRegistry& R) {
  // The default filter leaves out class and method properties, so object references are not saved.
  TObjectAccess access(Instance);
  for (int i = 0; i < access.Count(); ++i)
    if (access.IsReadWriteProp(i) && access.IsStoredProp(i)) R.WriteString(access.Names(i), access.Values(i));
}

void LoadInstanceFromRegistry(TPublishedRef Instance, TRegistry& R) {
  TObjectAccess access(Instance);
  for (int i = 0; i < access.Count(); ++i) {
    QString text;
    // Covers both registry calls, so a failure in either skips only this property; SetValues stays
    // outside and reports its own failures.
    try {
      const TRegDataType kind = R.GetDataType(access.Names(i));
      if (kind != rdString && kind != rdExpandString) continue;
      text = R.ReadString(access.Names(i));
    } catch (Exception&) {
      continue;  // unreadable: as if missing
    }
    access.SetValues(i, text);
  }
}

void CopyProperties(TPublishedRef Source, TPublishedRef Target, TTypeKinds Filter) {
  const TPublishedClass* targetClass = Target.Class();
  if (!targetClass || Source.IsNull()) return;
  TObjectAccess src(Source, Filter);
  TObjectAccess dst(Target, Filter);
  // Walks the class's own list instead of dst, which is sorted by name, so that setters run in
  // declaration order.
  for (const TPropInfo* p : targetClass->Properties()) {
    if (!Filter.Contains(p->Kind()) || !p->HasWriter()) continue;
    int d, s;
    if (!dst.FindProperty(p->Name(), d) || !src.FindProperty(p->Name(), s) || !src.IsReadProp(s)) continue;
    // References bypass the text form, because SetValues refuses text for a class property.
    if (p->Kind() == TTypeKind::tkClass && src.TypeKinds(s) == TTypeKind::tkClass) {
      try {
        p->SetValue(Target, src.Items(s)->GetValue(Source));
      } catch (Exception& E) {
        dst.DoError(E, p->Name(), src.Values(s));
      }
      continue;
    }
    // Going through text lets the two kinds differ: an integer 5 arrives in a string property as
    // "5".
    dst.SetValues(d, src.Values(s));
  }
}

// PropValue is left untouched when the name is not found.
bool GetPropValue(TPublishedRef Instance, const QString& PropName, QString& PropValue) {
  TObjectAccess access(Instance);
  int i;
  if (!access.FindProperty(PropName, i)) return false;
  PropValue = access.Values(i);
  return true;
}

// True means that the property was found, not that the value was accepted: SetValues reports a
// conversion failure through DoError and returns normally.
bool SetPropValue(TPublishedRef Instance, const QString& PropName, const QString& PropValue) {
  TObjectAccess access(Instance);
  int i;
  if (!access.FindProperty(PropName, i)) return false;
  access.SetValues(i, PropValue);
  return true;
}

}  // namespace kyx
