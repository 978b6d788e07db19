/*
 * Pins the values that the rest of the program relies on in the engine definitions: ordinals,
 * named sets, keyword texts, registry roots and the table of supported IDEs. Most tests walk a
 * table of cases and compare the result with values spelled out by hand, so a change to a
 * definition shows up here instead of moving both sides at once. The lookups work by ordinal, so
 * reordering or inserting a member affects texts, set bits and stored settings together. Values
 * outside an enumeration must raise EAssertionFailed.
 */
#include "Common/KvEngineDefs.h"
#include "Common/Kyx.DelphiVersions.h"
#include "Platform/Rtl/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kyx;

// Settings and the code model store members by ordinal: the last member of each enumeration
// pins the count and order.
TEST(EngineDefs, OrdinalsAreFixed) {
  EXPECT_EQ(int(ckMethodImpl), 31);
  EXPECT_EQ(int(ckClass), 18);
  EXPECT_EQ(int(ckField), 25);
  EXPECT_EQ(int(clModule), 8);
  EXPECT_EQ(int(scAutomated), 7);
  EXPECT_EQ(int(hdAlign), 4);
  EXPECT_EQ(int(mkMethod), 5);
  EXPECT_EQ(int(bkMessage), 5);
  EXPECT_EQ(int(ccVarArgs), 8);
  EXPECT_EQ(int(fkStaticThread), 4);
  EXPECT_EQ(int(cldForward), 8);
  EXPECT_EQ(int(pdEmpty), 18);
  EXPECT_EQ(int(prNotify), 15);
  EXPECT_EQ(int(csmbOverrideSealed), 7);
  EXPECT_EQ(int(irUnspecified), 2);
  // Both enumerations have to fit in one byte; a wider underlying type would change the size of
  // whatever holds them.
  EXPECT_EQ(sizeof(TCodeItemKind), 1u);
  EXPECT_EQ(sizeof(TDelphiIDEVersion), 1u);
  // Bit n of a set stands for the member of ordinal n.
  EXPECT_EQ(TCodeItems({ckNone, ckMethodImpl}).ToBits(), (uint64_t(1) << 31) | 1u);
}

// The expected members are listed one by one, so that a set built from other sets is checked
// against its final content. AllCSTypeKinds, for example, is AllTypeKinds without ckObject,
// ckDispInterface, ckHelper and ckRecordHelper, and NonContainerTypes holds the type kinds that
// ContainerKinds lacks. ckEnum counts as a container.
TEST(EngineDefs, NamedSetsHoldTheirMembers) {
  struct Case {
    const char* Name;
    TCodeItems Set;
    TCodeItems Expected;
  } cases[] = {
      {"MemberKinds", MemberKinds, {ckField, ckMethod, ckProperty, ckEvent, ckResClause}},
      {"ClassKinds", ClassKinds,
       {ckClass, ckInterface, ckRecord, ckObject, ckDispInterface, ckHelper, ckRecordHelper}},
      {"KvClassKinds", KvClassKinds, {ckClass, ckInterface, ckRecord}},
      {"AllTypeKinds", AllTypeKinds,
       {ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType, ckClass, ckInterface, ckRecord,
        ckObject, ckDispInterface, ckHelper, ckRecordHelper}},
      {"AllCSTypeKinds", AllCSTypeKinds,
       {ckDelegate, ckFunctionPointer, ckMethodReference, ckEnum, ckUnhandledType, ckClass, ckInterface, ckRecord}},
      {"ContainerKinds", ContainerKinds,
       {ckModule, ckNameSpace, ckEnum, ckClass, ckInterface, ckRecord, ckObject, ckDispInterface, ckHelper,
        ckRecordHelper}},
      {"NonContainerTypes", NonContainerTypes, {ckDelegate, ckFunctionPointer, ckMethodReference, ckUnhandledType}},
      {"SupportedKvEntities", SupportedKvEntities,
       {ckDelegate, ckUnhandledType, ckClass, ckInterface, ckRecord, ckField, ckMethod, ckProperty, ckEvent,
        ckResClause}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Set.ToBits(), c.Expected.ToBits());
  }
  // Ordinals 0 to 31 make 32 kinds, so a kind added after ckMethodImpl changes this count as well
  // as the bits of the full set.
  EXPECT_EQ(AllCodeItems.Size(), 32);
  // Both private levels are missing from this set, strict or not, while scDefault and scAutomated
  // belong to it.
  EXPECT_EQ(FamilyVisibilities, (TVisibilities{scDefault, scStrictProtected, scProtected, scPublic, scPublished,
                                               scAutomated}));
  EXPECT_EQ(AllKvClassifierKinds, (TClassKinds{clClass, clInterface, clRecord}));
  EXPECT_FALSE(AllClassifierKinds.Contains(clModule));
  EXPECT_FALSE(AllClassifierKinds.Contains(clUndefined));
  // Each size is the last ordinal plus one: pdEmpty is 18, which gives 19, and prNotify is 15,
  // which gives 16. The sets therefore include even pdEmpty.
  EXPECT_EQ(AllMethodDirectives.Size(), 19);
  EXPECT_EQ(AllPropertyDirectives.Size(), 16);
  EXPECT_EQ(AllClassFieldKinds, AllFieldKinds - fkResourceString);
}

TEST(EngineDefs, KeywordTexts) {
  // The position in this array is the ordinal of the visibility, from scDefault at 0 to
  // scAutomated at 7, so its order must follow the enumeration.
  const char* visibilities[] = {"default",   "strict private", "private",   "strict protected",
                                "protected", "public",         "published", "automated"};
  for (int v = scDefault; v <= scAutomated; ++v) {
    EXPECT_EQ(VisibilityStr(TVisibility(v)), QLatin1String(visibilities[v]));
    EXPECT_EQ(VisibilityAsString(TVisibility(v)), QLatin1String(visibilities[v]));
  }
  // An abstract binding has no keyword of its own here but shares "virtual" with bkVirtual. The
  // way back is therefore not exact: StrToBindingKind turns "virtual" into bkVirtual and doesn't
  // know "abstract".
  EXPECT_EQ(BindingKindStr(bkAbstract), QStringLiteral("virtual"));
  EXPECT_EQ(BindingKindStr(bkMessage), QStringLiteral("message"));
  EXPECT_EQ(MethodKindStr(mkConstructor), QStringLiteral("constructor"));
  EXPECT_EQ(MethodKindStr(mkMethod), QStringLiteral("method"));
  EXPECT_EQ(CallConventionStr(ccCDecl), QStringLiteral("cdecl"));
  EXPECT_EQ(CallConventionStr(ccVarArgs), QStringLiteral("varargs"));
  EXPECT_EQ(HintDirectiveToString(hdExperimental), QStringLiteral("experimental"));
  EXPECT_EQ(InterfaceRootNames[irIUnknown], u"IUnknown");
  EXPECT_TRUE(InterfaceRootNames[irUnspecified].isEmpty());
  // A value beyond the enumeration is a broken invariant, not a read past the table.
  EXPECT_THROW(VisibilityStr(static_cast<TVisibility>(8)), EAssertionFailed);
  EXPECT_THROW(CallConventionStr(static_cast<TCallConvention>(200)), EAssertionFailed);
}

// Letter case is ignored, but the whole text has to match: "VIRTUAL" is found, while "virtual "
// with a trailing blank and the empty text are not.
TEST(EngineDefs, StrToBindingKindFindsTheFirstMatchingKeyword) {
  struct Case {
    const char* Text;
    bool Found;
    TBindingKind Expected;
  } cases[] = {
      {"VIRTUAL", true, bkVirtual},   {"static", true, bkStatic},    {"Message", true, bkMessage},
      {"abstract", false, bkDynamic}, {"", false, bkDynamic},        {"virtual ", false, bkDynamic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // The start value is one that no successful row expects, so a hit that forgot to set the
    // result would be noticed.
    TBindingKind kind = bkDynamic;  // left as it is when nothing matches
    EXPECT_EQ(StrToBindingKind(QString::fromLatin1(c.Text), kind), c.Found);
    EXPECT_EQ(kind, c.Expected);
  }
}

// Directives are joined in ordinal order, whatever order the set was written in. The info text
// goes behind "deprecated" alone, after one blank and with its quotes as given: the first row
// builds "deprecated 'use X'", adds "; " and then "library". With an empty info text the extra
// blank is dropped, and without hdDeprecated the info is ignored.
TEST(EngineDefs, HintDirectivesToString) {
  struct Case {
    THintDirectives Set;
    const char* Info;
    const char* Separator;
    const char* Expected;
  } cases[] = {
      {{hdDeprecated, hdLibrary}, "'use X'", "; ", "deprecated 'use X'; library"},
      {{hdDeprecated, hdLibrary}, "", "; ", "deprecated; library"},
      {{hdLibrary, hdDeprecated}, "", ", ", "deprecated, library"},  // ordinal order
      {{hdPlatform}, "'ignored'", "; ", "platform"},
      {AllHintDirectives, "", ", ", "deprecated, platform, library, experimental, align"},
      {{}, "'x'", "; ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(HintDirectivesToString(c.Set, QString::fromLatin1(c.Info), QString::fromLatin1(c.Separator)),
              QLatin1String(c.Expected));
  }
  // An empty separator is refused even for a single directive, where no separator would be used,
  // so callers can't pass one and rely on the set being small.
  EXPECT_THROW(HintDirectivesToString({hdPlatform}, QString(), QString()), EAssertionFailed);
}

// Each half of a pair brings in the other, in both directions: scPrivate adds scStrictPrivate, and
// scStrictProtected adds scProtected. Visibilities without a strict partner, such as scPublic or
// scDefault, pass through, and an empty set stays empty.
TEST(EngineDefs, ExpandStrictVisibilitiesCompletesThePairs) {
  struct Case {
    TVisibilities In, Out;
  } cases[] = {
      {{scPrivate}, {scStrictPrivate, scPrivate}},
      {{scStrictPrivate}, {scStrictPrivate, scPrivate}},
      {{scStrictProtected, scPublic}, {scStrictProtected, scProtected, scPublic}},
      {{scProtected, scPrivate}, {scStrictPrivate, scPrivate, scStrictProtected, scProtected}},
      {{scDefault, scPublished}, {scDefault, scPublished}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandStrictVisibilities(c.In).ToBits(), c.Out.ToBits());
}

// The three roots change at different versions, so none can be derived from another. The base key
// moves to another product folder between 12 and 13. The shared key is a folder of its own up to
// 14 and equals the base key at 15. Templates lie under the shared folder for 12 and 13, under an
// unversioned product key for 14, and under the versioned key for 15.
TEST(EngineDefs, RegistryRootsOfEachSettingsVersion) {
  struct Case {
    int Version;
    const char* Base;
    const char* Shared;
    const char* Templates;
  } cases[] = {
      {12, "Software\\Corvane\\Jarnex\\12.0", "Software\\Corvane\\Shared", "Software\\Torvel Software\\Shared\\Templates"},
      {13, "Software\\Torvel Software\\Kyx\\13.0", "Software\\Torvel Software\\Shared",
       "Software\\Torvel Software\\Shared\\Templates"},
      {14, "Software\\Torvel Software\\Kyx\\14.0", "Software\\Torvel Software\\Shared",
       "Software\\Torvel Software\\Kyx\\Templates"},
      {15, "Software\\Torvel Software\\Kyx\\15.0", "Software\\Torvel Software\\Kyx\\15.0",
       "Software\\Torvel Software\\Kyx\\15.0\\Templates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Version);
    EXPECT_EQ(JarnexBaseRegistryKey(c.Version), QLatin1String(c.Base));
    EXPECT_EQ(KyxRegSharedKey(c.Version), QLatin1String(c.Shared));
    EXPECT_EQ(CodeTemplateRegPath(c.Version), QLatin1String(c.Templates));
  }
  // The current settings version is the last row above, which is why product keys elsewhere in the
  // tests end in 15.0.
  EXPECT_EQ(JarnexVersion, 15);
}

TEST(DelphiVersions, TableOfSupportedIDEs) {
  struct Case {
    TDelphiIDEVersion Version;
    int Number;
    const char* Name;
  } cases[] = {
      {ideBDS17, 17, "Delphi 10 Seattle"},  {ideBDS18, 18, "Delphi 10.1 Berlin"},
      {ideBDS19, 19, "Delphi 10.2 Tokyo"},  {ideBDS20, 20, "Delphi 10.3 Rio"},
      {ideBDS21, 21, "Delphi 10.4 Sydney"}, {ideBDS22, 22, "Delphi 11 Alexandria"},
      {ideBDS23, 23, "Delphi 12 Athens"},
  };
  // One number feeds the short name and the library name too: ideBDS23 gives 23, "BDS 23" and
  // "Kyx_BDS23.so".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DelphiIDEVersionNumber(c.Version), c.Number);
    EXPECT_EQ(DelphiIDEName(c.Version), QLatin1String(c.Name));
    EXPECT_EQ(DelphiIDEShortName(c.Version), QStringLiteral("BDS %1").arg(c.Number));
    EXPECT_EQ(JarnexIDEExpertName(c.Version), QStringLiteral("Kyx_BDS%1.so").arg(c.Number));
  }
  // The bounds are the first and last rows of the table. Supporting a newer IDE moves HighBDSIDE,
  // and with it the value that the next test treats as out of range.
  EXPECT_EQ(LowBDSIDE, ideBDS17);
  EXPECT_EQ(HighBDSIDE, ideBDS23);
}

TEST(DelphiVersions, AVersionBeyondTheLastIsABrokenInvariant) {
  const auto beyond = static_cast<TDelphiIDEVersion>(HighBDSIDE + 1);
  // The calls are wrapped as functions without a result, so that those returning a number and
  // those returning text fit in one array, and each is checked for its own exception.
  const std::function<void()> calls[] = {
      [&] { DelphiIDEVersionNumber(beyond); }, [&] { DelphiIDEName(beyond); },
      [&] { DelphiIDEShortName(beyond); },     [&] { JarnexIDEExpertName(beyond); },
  };
  for (const auto& call : calls) EXPECT_THROW(call(), EAssertionFailed);
}
