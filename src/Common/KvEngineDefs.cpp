/*
 * Turns the enumerations of the code model into keyword text, and settings versions into registry
 * paths. Each text function indexes a table by the member's ordinal through TextOf, which checks
 * the range, so a table must list its texts in the order of its enumeration. StrToBindingKind
 * searches one of these tables the other way. The registry functions only build key names and
 * choose the root by version thresholds.
 */
#include "Common/KvEngineDefs.h"

#include "Platform/Rtl/SysUtils.h"

#include <iterator>

namespace kyx {

namespace {

constexpr QStringView VisibilityTexts[] = {u"default",   u"strict private", u"private",   u"strict protected",
                                           u"protected", u"public",         u"published", u"automated"};
constexpr QStringView HintDirectiveTexts[] = {u"deprecated", u"platform", u"library", u"experimental", u"align"};
constexpr QStringView MethodKindTexts[] = {u"constructor", u"destructor", u"procedure",
                                           u"function",    u"operator",   u"method"};
// The second "virtual" stands at the ordinal of bkAbstract.
constexpr QStringView BindingKindTexts[] = {u"static", u"virtual", u"virtual", u"override", u"dynamic", u"message"};
constexpr QStringView CallConventionTexts[] = {u"default", u"register", u"pascal", u"cdecl",  u"stdcall",
                                               u"export",  u"safecall", u"far",    u"varargs"};

// These checks compare sizes, not order: swapped texts still compile. Each names the last member,
// so a member appended to an enumeration needs its text here and its name in the check.
static_assert(std::size(VisibilityTexts) == scAutomated + 1);
static_assert(std::size(HintDirectiveTexts) == hdAlign + 1);
static_assert(std::size(MethodKindTexts) == mkMethod + 1);
static_assert(std::size(BindingKindTexts) == bkMessage + 1);
static_assert(std::size(CallConventionTexts) == ccVarArgs + 1);
static_assert(std::size(InterfaceRootNames) == irUnspecified + 1);

// The text of Value in Table; a value beyond the table is a broken invariant. The string has
// its own copy of the characters: one that referred to the table would refer into the add-in's
// library, and a copy of it kept by the host (a line of the editor's text, say) would be left
// pointing at nothing once the add-in is unloaded.
template <size_t N>
QString TextOf(const QStringView (&Table)[N], int Value) {
  KYX_ASSERT(Value >= 0 && Value < int(N), "Enumeration value out of range");
  return Table[Value].toString();
}

}  // namespace

QString VisibilityStr(TVisibility Visibility) { return TextOf(VisibilityTexts, Visibility); }

QString MethodKindStr(TMethodKind MethodKind) { return TextOf(MethodKindTexts, MethodKind); }

QString BindingKindStr(TBindingKind BindingKind) { return TextOf(BindingKindTexts, BindingKind); }

QString CallConventionStr(TCallConvention CallConv) { return TextOf(CallConventionTexts, CallConv); }

QString HintDirectiveToString(THintDirective Directive) { return TextOf(HintDirectiveTexts, Directive); }

bool StrToBindingKind(QStringView S, TBindingKind& BindingKind) {
  // Ascending order decides the duplicate text: "virtual" stops at 1, bkVirtual, before 2 is
  // tried.
  for (int i = bkStatic; i <= bkMessage; ++i) {
    if (SameText(S, BindingKindTexts[i])) {
      BindingKind = static_cast<TBindingKind>(i);
      return true;
    }
  }
  return false;
}

QString HintDirectivesToString(THintDirectives Directives, const QString& DeprecatedInfo, const QString& Separator) {
  KYX_ASSERT(!Separator.isEmpty(), "Separator must not be empty");
  QString result;
  Directives.ForEach([&](THintDirective D) {
    // An empty result means no keyword has been written yet, so the separator goes only between
    // entries. With deprecated and platform present, info "'old'" and separator "; ", the text is
    // "deprecated 'old'; platform".
    if (!result.isEmpty()) result += Separator;
    result += HintDirectiveToString(D);
    if (D == hdDeprecated && !DeprecatedInfo.isEmpty()) {
      result += u' ';
      result += DeprecatedInfo;
    }
  });
  return result;
}

TVisibilities ExpandStrictVisibilities(TVisibilities Value) {
  // Value is a copy, so the caller's set stays as it was. A set of only scProtected comes back
  // with scStrictProtected added; the two pairs don't affect each other.
  if (Value.Contains(scPrivate)) Value.Include(scStrictPrivate);
  if (Value.Contains(scStrictPrivate)) Value.Include(scPrivate);
  if (Value.Contains(scProtected)) Value.Include(scStrictProtected);
  if (Value.Contains(scStrictProtected)) Value.Include(scProtected);
  return Value;
}

QString JarnexBaseRegistryKey(int Version) {
  const QString root =
      Version < 13 ? QStringLiteral("Software\\Corvane\\Jarnex") : QStringLiteral("Software\\Torvel Software\\Kyx");
  // Version 15 gives a key ending in "\15.0".
  return Format(u"%s\\%d.0", {root, Version});
}

QString KyxRegSharedKey(int Version) {
  if (Version < 13) return QStringLiteral("Software\\Corvane\\Shared");
  if (Version < 15) return QStringLiteral("Software\\Torvel Software\\Shared");
  // From 15 on the shared key is the versioned product root itself, so it changes with each
  // version.
  return JarnexBaseRegistryKey(Version);
}

QString CodeTemplateRegPath(int Version) {
  if (Version < 14) return QStringLiteral("Software\\Torvel Software\\Shared\\Templates");
  // Version 14 alone uses a product key without a version number; from 15 on the templates lie
  // below the versioned root.
  if (Version == 14) return QStringLiteral("Software\\Torvel Software\\Kyx\\Templates");
  return JarnexBaseRegistryKey(Version) + QStringLiteral("\\Templates");
}

}  // namespace kyx
