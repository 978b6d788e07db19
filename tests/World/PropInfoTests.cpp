/*
 * Exercises object properties that are found by name and read, written, stored and copied, mostly
 * as text. The sample classes describe themselves in two ways, through Qt's meta-object or through
 * a table of their own, and TObjectAccess serves both: a name is turned into an index, and values,
 * kinds and stored rules are asked for by that index. Text that cannot be converted is reported
 * through the error dialog message, which the fixture collects in FErrors, so a test can tell a
 * silent refusal from a reported one. The enumeration and set types that Qt does not describe have
 * to be registered before their properties are used.
 */
#include "World/PropInfo.h"

#include "World/Kyx.Messaging.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QObject>
#include <QStringList>

#include <cmath>

namespace kyx::proptest {

// An enumeration and a set type that Qt's meta-object does not describe.
enum TScope : uint8_t { scPrivate, scProtected, scPublic, scPublished };
using TScopes = TSet<TScope, 32>;

// The static is built on the first call and lives until the program ends, so the pointers handed
// to the type registration and to the property tables stay valid. The names stand in the order of
// the enumerators: scPrivate is 0 and scPublished is 3.
const TEnumInfo& ScopeInfo() {
  static const TEnumInfo Info(QStringLiteral("TScope"), {QStringLiteral("scPrivate"), QStringLiteral("scProtected"),
                                                         QStringLiteral("scPublic"), QStringLiteral("scPublished")});
  return Info;
}

// The set type is registered with the description of its element type, since the text of a set is
// made of its members' names.
void RegisterTestTypes() {
  RegisterEnumType<TScope>(&ScopeInfo());
  RegisterSetType<TScope, 32>(&ScopeInfo());
}

// A settings object as the system declares them.
class TSampleSettings : public QObject, public IStoredProperties {
  Q_OBJECT
  Q_PROPERTY(int Count READ Count WRITE SetCount)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(TMode Mode READ Mode WRITE SetMode)
  Q_PROPERTY(TOptions Options READ Options WRITE SetOptions)
  Q_PROPERTY(kyx::proptest::TScope Scope READ Scope WRITE SetScope)
  Q_PROPERTY(kyx::proptest::TScopes Scopes READ Scopes WRITE SetScopes)
  Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QChar Separator READ Separator WRITE SetSeparator)
  Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
  Q_PROPERTY(QString Version READ Version)
  Q_PROPERTY(int Hidden READ Hidden WRITE SetHidden STORED false)
  Q_PROPERTY(QString Note READ Note WRITE SetNote)
  Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)

public:
  // Q_ENUM puts the names into the meta-object, so this type needs no registration of the kind
  // TScope needs.
  enum TMode { mdNone, mdFast, mdSafe };
  Q_ENUM(TMode)
  enum TOption { opFirst = 0x1, opSecond = 0x2, opThird = 0x4 };
  // Each option is a bit of its own, so opFirst with opThird is 0x5 and reads as
  // "[opFirst,opThird]".
  Q_DECLARE_FLAGS(TOptions, TOption)
  Q_FLAG(TOptions)

  int Count() const { return FCount; }
  void SetCount(int V) { FCount = V; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool V) { FEnabled = V; }
  TMode Mode() const { return FMode; }
  void SetMode(TMode V) { FMode = V; }
  TOptions Options() const { return FOptions; }
  void SetOptions(TOptions V) { FOptions = V; }
  TScope Scope() const { return FScope; }
  void SetScope(TScope V) { FScope = V; }
  TScopes Scopes() const { return FScopes; }
  void SetScopes(TScopes V) { FScopes = V; }
  double Ratio() const { return FRatio; }
  void SetRatio(double V) { FRatio = V; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& V) { FCaption = V; }
  QChar Separator() const { return FSeparator; }
  void SetSeparator(QChar V) { FSeparator = V; }
  qint64 Big() const { return FBig; }
  void SetBig(qint64 V) { FBig = V; }
  // There is no setter, and the value is fixed, so the tests can write both an equal and a
  // different text to a read-only property.
  QString Version() const { return QStringLiteral("1.0"); }
  int Hidden() const { return FHidden; }
  void SetHidden(int V) { FHidden = V; }
  QString Note() const { return FNote; }
  void SetNote(const QString& V) { FNote = V; }
  QStringList Lines() const { return FLines; }
  void SetLines(const QStringList& V) { FLines = V; }

  // Note is stored only when it holds text.
  bool IsStoredProperty(QStringView PropName) const override { return PropName != u"Note" || !FNote.isEmpty(); }

private:
  int FCount = 0;
  bool FEnabled = false;
  TMode FMode = mdNone;
  TOptions FOptions;
  TScope FScope = scPrivate;
  TScopes FScopes;
  double FRatio = 0;
  QString FCaption;
  QChar FSeparator;
  qint64 FBig = 0;
  int FHidden = 0;
  QString FNote;
  QStringList FLines;
};
// Makes opFirst | opThird give a TOptions; without it the two plain enumerators would combine to
// an int.
Q_DECLARE_OPERATORS_FOR_FLAGS(TSampleSettings::TOptions)

// Another class with some like-named properties; records the order its setters run in.
class TOtherSettings : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int count READ Count WRITE SetCount)
  Q_PROPERTY(bool Enabled READ Enabled)
  Q_PROPERTY(QString Extra READ Extra WRITE SetExtra)
  Q_PROPERTY(QString Version READ Version WRITE SetVersion)

public:
  QString Caption() const { return FCaption; }
  // Like the other setters here, logs the name as the property declares it, so a test sees both
  // the order of the writes and which properties were passed over.
  void SetCaption(const QString& V) { FCaption = V; FLog.append(QStringLiteral("Caption")); }
  int Count() const { return FCount; }
  void SetCount(int V) { FCount = V; FLog.append(QStringLiteral("count")); }
  bool Enabled() const { return FEnabled; }
  QString Extra() const { return FExtra; }
  void SetExtra(const QString& V) { FExtra = V; FLog.append(QStringLiteral("Extra")); }
  QString Version() const { return FVersion; }
  void SetVersion(const QString& V) { FVersion = V; FLog.append(QStringLiteral("Version")); }

  QStringList FLog;
  // Starts with a value of its own, so that an unwanted write, even of an empty text, would show.
  QString FExtra = QStringLiteral("untouched");
  bool FEnabled = false;

private:
  QString FCaption;
  int FCount = 0;
  QString FVersion;
};

// An object with an object reference property (class kind).
class TNode : public QObject {
  Q_OBJECT
  Q_PROPERTY(kyx::proptest::TNode* Link READ Link WRITE SetLink)
  Q_PROPERTY(QString Name READ Name WRITE SetName)

public:
  TNode* Link() const { return FLink; }
  void SetLink(TNode* V) { FLink = V; }
  // The name is kept in QObject's objectName, so this property gives access to inherited state
  // under a name that the class itself declares.
  QString Name() const { return objectName(); }
  void SetName(const QString& V) { setObjectName(V); }

private:
  // Not owned: the class never deletes it, and the tests link objects that live on the stack.
  TNode* FLink = nullptr;
};

// An object that is not a QObject: its class lists its properties in a table.
class TTableItem : public IPublished {
public:
  const TPublishedClass& PublishedClass() const override { return Class(); }
  // Builds the table on the first call and returns the same one afterwards. It is static and not
  // virtual, so that a derived class can name exactly this table as its parent's.
  static const TPublishedClass& Class() {
    static const std::unique_ptr<TPublishedClass> Cls = [] {
      auto cls = std::make_unique<TPublishedClass>(QStringLiteral("TTableItem"), QStringLiteral("CodeItems"));
      cls->Add(PublishedProperty(QStringLiteral("Name"), &TTableItem::Name, &TTableItem::SetName));
      // The null pointer fills the place where the enumeration properties below pass their type
      // description; the last argument is the stored rule, asked of the object itself.
      cls->Add(PublishedProperty(QStringLiteral("LineNr"), &TTableItem::LineNr, &TTableItem::SetLineNr, nullptr,
                                 &TTableItem::IsLineStored));
      cls->Add(PublishedProperty(QStringLiteral("Visibility"), &TTableItem::Visibility, &TTableItem::SetVisibility,
                                 &ScopeInfo()));
      cls->Add(PublishedProperty(QStringLiteral("Directives"), &TTableItem::Directives, &TTableItem::SetDirectives,
                                 &ScopeInfo()));
      cls->Add(PublishedProperty(QStringLiteral("BadFormat"), &TTableItem::BadFormat, &TTableItem::SetBadFormat));
      // Given no setter, which makes the property read-only.
      cls->Add(PublishedProperty(QStringLiteral("ChildCount"), &TTableItem::ChildCount));
      return cls;
    }();
    return *Cls;
  }

  QString Name() const { return FName; }
  void SetName(const QString& V) { FName = V; }
  int LineNr() const { return FLineNr; }
  void SetLineNr(int V) { FLineNr = V; }
  bool IsLineStored() const { return FLineNr >= 0; }
  TScope Visibility() const { return FVisibility; }
  void SetVisibility(TScope V) { FVisibility = V; }
  TScopes Directives() const { return FDirectives; }
  void SetDirectives(TScopes V) { FDirectives = V; }
  bool BadFormat() const { return FBadFormat; }
  void SetBadFormat(bool V) { FBadFormat = V; }
  int ChildCount() const { return 3; }

private:
  QString FName;
  int FLineNr = -1;
  TScope FVisibility = scPrivate;
  TScopes FDirectives;
  bool FBadFormat = false;
};

// A class derived from a table class adds its own properties after its parent's.
class TDerivedTableItem : public TTableItem {
public:
  // Building this table calls TTableItem::Class() first, so the parent's table is complete before
  // this one and, as statics are destroyed in reverse order, also outlives it.
  const TPublishedClass& PublishedClass() const override {
    static const std::unique_ptr<TPublishedClass> Cls = [] {
      auto cls = std::make_unique<TPublishedClass>(QStringLiteral("TDerivedTableItem"), QStringLiteral("CodeItems"),
                                                   &TTableItem::Class());
      cls->Add(PublishedProperty(QStringLiteral("Stub"), &TDerivedTableItem::Stub, &TDerivedTableItem::SetStub));
      return cls;
    }();
    return *Cls;
  }
  bool Stub() const { return FStub; }
  void SetStub(bool V) { FStub = V; }

private:
  bool FStub = false;
};

namespace {

// Collects what the default error report shows, and restores the locale.
class PropInfoTest : public ::testing::Test {
protected:
  // GoogleTest runs this once for each test suite. The registry fixture inherits it, so in a full
  // run the types are registered twice, and registering them again has to be harmless.
  static void SetUpTestSuite() { RegisterTestTypes(); }
  void SetUp() override {
    // Fixes the decimal point, so that texts such as "2.5" do not depend on the machine's
    // settings.
    QLocale::setDefault(QLocale::c());
    // The handler captures this fixture, so the subscription must end in TearDown, before the
    // fixture is destroyed.
    FSubscription = TErrorDialogMessage::Subscribe([this](TObject*, TMessageBase& M) {
      FErrors.append(static_cast<TErrorDialogMessage&>(M).MessageText());
    });
  }
  void TearDown() override {
    TErrorDialogMessage::Unsubscribe(FSubscription, true);
    // Also undoes the locale that a test set itself, which would otherwise reach the tests that
    // run later.
    QLocale::setDefault(QLocale::system());
  }
  static QString Value(TObjectAccess& A, const char* Name) {
    int i;
    EXPECT_TRUE(A.FindProperty(QString::fromLatin1(Name), i)) << Name;
    return A.Values(i);
  }
  static void Set(TObjectAccess& A, const char* Name, const QString& Text) {
    int i;
    // A failed assertion returns from this helper only; the calling test goes on with the property
    // unchanged.
    ASSERT_TRUE(A.FindProperty(QString::fromLatin1(Name), i)) << Name;
    A.SetValues(i, Text);
  }

  QStringList FErrors;
  int FSubscription = 0;
};

// Gives the names in index order, which lets a test check the sorting along with the selection.
QStringList ListedNames(const TObjectAccess& A) {
  QStringList names;
  for (int i = 0; i < A.Count(); ++i) names.append(A.Names(i));
  return names;
}

TEST_F(PropInfoTest, ListsTheClassesOwnPropertiesOfTheStandardKindsSortedByName) {
  TSampleSettings s;
  TObjectAccess a(&s);
  // objectName (QObject's) and Lines (a string list) are not listed
  EXPECT_EQ(ListedNames(a), (QStringList{"Big", "Caption", "Count", "Enabled", "Hidden", "Mode", "Note", "Options",
                                        "Ratio", "Scope", "Scopes", "Separator", "Version"}));
  // With a range of kinds in place of the default filter Lines appears, but objectName still does
  // not: it is left out because QObject declares it, not because of its kind.
  TObjectAccess all(&s, TTypeKinds::Range(TTypeKind::tkUnknown, TTypeKind::tkMRecord));
  EXPECT_TRUE(ListedNames(all).contains(QStringLiteral("Lines")));
  EXPECT_FALSE(ListedNames(all).contains(QStringLiteral("objectName")));
}

TEST_F(PropInfoTest, KindsOfQtPropertyTypes) {
  TSampleSettings s;
  TObjectAccess a(&s);
  // A bool counts as an enumeration, which is why its text is "True" or "False". Both Qt flags and
  // the registered set type come out as sets, and the 64-bit integer has a kind apart from int.
  const std::pair<const char*, TTypeKind> cases[] = {
      {"Count", TTypeKind::tkInteger}, {"Enabled", TTypeKind::tkEnumeration}, {"Mode", TTypeKind::tkEnumeration}, {"Options", TTypeKind::tkSet},
      {"Scope", TTypeKind::tkEnumeration}, {"Scopes", TTypeKind::tkSet}, {"Ratio", TTypeKind::tkFloat}, {"Caption", TTypeKind::tkUString},
      {"Separator", TTypeKind::tkWChar}, {"Big", TTypeKind::tkInt64}};
  for (const auto& [name, kind] : cases) {
    int i;
    ASSERT_TRUE(a.FindProperty(QString::fromLatin1(name), i)) << name;
    EXPECT_EQ(a.TypeKinds(i), kind) << name;
  }
}

TEST_F(PropInfoTest, TextFormsOfEveryKind) {
  TSampleSettings s;
  s.SetCount(-42);
  s.SetEnabled(true);
  s.SetMode(TSampleSettings::mdSafe);
  s.SetOptions(TSampleSettings::opFirst | TSampleSettings::opThird);
  s.SetScope(scPublished);
  s.SetScopes(TScopes{scPublic, scPublished});
  s.SetRatio(2.5);
  // The backslashes and the line break must come out as they are, with no escaping.
  s.SetCaption(QStringLiteral("C:\\dir\\file\r\nsecond line"));
  s.SetSeparator(QChar(u';'));
  // Lies below the 32-bit minimum of -2147483648, so a conversion by way of int would change it.
  s.SetBig(-9000000000LL);
  TObjectAccess a(&s);
  EXPECT_EQ(Value(a, "Count"), "-42");
  EXPECT_EQ(Value(a, "Enabled"), "True");
  EXPECT_EQ(Value(a, "Mode"), "mdSafe");
  EXPECT_EQ(Value(a, "Options"), "[opFirst,opThird]");
  EXPECT_EQ(Value(a, "Scope"), "scPublished");
  EXPECT_EQ(Value(a, "Scopes"), "[scPublic,scPublished]");
  EXPECT_EQ(Value(a, "Ratio"), "2.5");
  EXPECT_EQ(Value(a, "Caption"), "C:\\dir\\file\r\nsecond line");
  EXPECT_EQ(Value(a, "Separator"), ";");
  EXPECT_EQ(Value(a, "Big"), "-9000000000");
  EXPECT_EQ(Value(a, "Version"), "1.0");
  // Changed behind the accessor's back: the next read has to ask the object again and not return a
  // text kept from before.
  s.SetScopes(TScopes{});
  s.SetEnabled(false);
  EXPECT_EQ(Value(a, "Scopes"), "[]");
  EXPECT_EQ(Value(a, "Enabled"), "False");
}

TEST_F(PropInfoTest, ParsesTextIntoEveryKind) {
  TSampleSettings s;
  TObjectAccess a(&s);
  // The dollar sign marks hexadecimal: 1 * 16 + 15 = 31.
  Set(a, "Count", QStringLiteral("$1F"));
  EXPECT_EQ(s.Count(), 31);
  Set(a, "Enabled", QStringLiteral("true"));
  EXPECT_TRUE(s.Enabled());
  Set(a, "Mode", QStringLiteral("mdFast"));
  EXPECT_EQ(s.Mode(), TSampleSettings::mdFast);
  Set(a, "Options", QStringLiteral("[opSecond,opThird]"));
  EXPECT_EQ(s.Options(), TSampleSettings::opSecond | TSampleSettings::opThird);
  Set(a, "Scope", QStringLiteral("scProtected"));
  EXPECT_EQ(s.Scope(), scProtected);
  // Blanks around the text and its items are ignored, and so are the empty item and the unknown
  // name. Only the two known members remain, and the check at the end shows that nothing was
  // reported.
  Set(a, "Scopes", QStringLiteral(" [scPublic, NoSuchMember ,,scPublished]"));
  EXPECT_EQ(s.Scopes(), (TScopes{scPublic, scPublished}));
  // Only the first character counts, and an empty text gives the null character.
  Set(a, "Separator", QStringLiteral("xyz"));
  EXPECT_EQ(s.Separator(), QChar(u'x'));
  Set(a, "Separator", QString());
  EXPECT_EQ(s.Separator(), QChar(0));
  Set(a, "Big", QStringLiteral("123456789012"));
  EXPECT_EQ(s.Big(), 123456789012LL);
  Set(a, "Ratio", QStringLiteral("1.5E-7"));
  EXPECT_DOUBLE_EQ(s.Ratio(), 1.5e-7);
  EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join(u'|').toStdString();
}

TEST_F(PropInfoTest, EmptySetTextsGiveTheEmptySet) {
  TSampleSettings s;
  TObjectAccess a(&s);
  for (const QString& text : {QStringLiteral("[]"), QString(), QStringLiteral("  [ ] ")}) {
    // Filled again before each text, so that an empty set afterwards proves that the text was
    // really applied.
    s.SetScopes(TScopes{scPrivate});
    Set(a, "Scopes", text);
    EXPECT_TRUE(s.Scopes().IsEmpty()) << text.toStdString();
  }
}

TEST_F(PropInfoTest, UnknownEnumerationNameLeavesThePropertySilently) {
  TSampleSettings s;
  s.SetEnabled(true);
  s.SetMode(TSampleSettings::mdFast);
  TObjectAccess a(&s);
  Set(a, "Enabled", QStringLiteral("Maybe"));
  // A stored name that the enumeration does not have keeps the current value without a report,
  // unlike a number that cannot be read.
  Set(a, "Mode", QStringLiteral("mdRemovedInThisVersion"));
  EXPECT_TRUE(s.Enabled());
  EXPECT_EQ(s.Mode(), TSampleSettings::mdFast);
  EXPECT_TRUE(FErrors.isEmpty());
}

TEST_F(PropInfoTest, ConversionErrorIsReportedAndKeepsTheValue) {
  TSampleSettings s;
  s.SetCount(7);
  s.SetRatio(2);
  TObjectAccess a(&s);
  // Digits are expected here, so these texts fail to convert; the setter is not reached, and 7 and
  // 2 stay.
  Set(a, "Count", QStringLiteral("seven"));
  Set(a, "Ratio", QStringLiteral("two"));
  EXPECT_EQ(s.Count(), 7);
  EXPECT_EQ(s.Ratio(), 2);
  ASSERT_EQ(FErrors.size(), 2);
  // Only the end of the report is compared, the part after the carriage return, which names the
  // value and the property.
  EXPECT_TRUE(FErrors[0].endsWith(QStringLiteral("\rseven is not a valid value for Count"))) << FErrors[0].toStdString();
  EXPECT_TRUE(FErrors[1].endsWith(QStringLiteral("\rtwo is not a valid value for Ratio"))) << FErrors[1].toStdString();
}

TEST_F(PropInfoTest, OnErrorReplacesTheReport) {
  TSampleSettings s;
  TObjectAccess a(&s);
  QString seen;
  // Once a handler is set, it gets the failure in place of the dialog message, and the exception
  // still does not leave the assignment.
  a.OnError = [&](TObjectAccess*, Exception&, const QString& PropName, const QString& PropValue) {
    seen = PropName + u':' + PropValue;
  };
  Set(a, "Count", QStringLiteral("x"));
  EXPECT_EQ(seen, "Count:x");
  EXPECT_TRUE(FErrors.isEmpty());
}

TEST_F(PropInfoTest, ReadOnlyPropertyTakesItsOwnValueSilentlyAndRefusesAnother) {
  TSampleSettings s;
  TObjectAccess a(&s);
  // The text equals the current value, so there is nothing to change and the lack of a setter does
  // not matter. Only the different text after it is reported.
  Set(a, "Version", QStringLiteral("1.0"));
  EXPECT_TRUE(FErrors.isEmpty());
  Set(a, "Version", QStringLiteral("2.0"));
  EXPECT_EQ(FErrors.size(), 1);
  EXPECT_EQ(s.Version(), "1.0");
}

TEST_F(PropInfoTest, FloatsFollowTheUserLocaleAndReadInEitherForm) {
  TSampleSettings s;
  TObjectAccess a(&s);
  // Changed after the accessor was made: the locale is looked up at each conversion.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  s.SetRatio(1234.5);
  EXPECT_EQ(Value(a, "Ratio"), "1234,5");  // no group separator
  Set(a, "Ratio", QStringLiteral("0,25"));
  EXPECT_EQ(s.Ratio(), 0.25);
  Set(a, "Ratio", QStringLiteral("0.75"));  // written invariantly
  EXPECT_EQ(s.Ratio(), 0.75);
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(Value(a, "Ratio"), "0.75");
  // The comma is taken as a decimal sign even though this locale uses it to group digits, so the
  // result is 1.5 and not 15.
  Set(a, "Ratio", QStringLiteral("1,5"));  // written under a decimal-comma locale
  EXPECT_EQ(s.Ratio(), 1.5);
  EXPECT_TRUE(FErrors.isEmpty()) << FErrors.join(u'|').toStdString();
  // With both signs in the text neither form fits, so it is reported and the 1.5 from before
  // stays.
  Set(a, "Ratio", QStringLiteral("1,234.5"));  // group separators are never written
  EXPECT_EQ(FErrors.size(), 1);
  EXPECT_EQ(s.Ratio(), 1.5);
}

TEST(FloatTextTest, GeneralFormat) {
  // At most 15 significant digits are written. 123456789012345 has exactly 15 and stays plain,
  // while 1234567890123456 has 16, is rounded and takes an exponent. On the small side 0.0001 is
  // still plain and 0.00001 becomes "1E-5".
  const std::pair<double, const char*> cases[] = {
      {0, "0"},         {1, "1"},          {-0.5, "-0.5"},     {2.5, "2.5"},
      {0.1, "0.1"},     {1e20, "1E20"},    {1.5e-7, "1.5E-7"}, {0.0001, "0.0001"},
      {0.00001, "1E-5"}, {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E15"}, {1.0 / 3, "0.333333333333333"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(FloatToInvariantText(value), QString::fromLatin1(text)) << text;
  EXPECT_EQ(FloatToInvariantText(std::nan("")), "NAN");
  double v = 0;
  for (const auto& [value, text] : cases) {
    ASSERT_TRUE(TryTextToFloat(QString::fromLatin1(text), false, v)) << text;
    EXPECT_EQ(v, QString::fromLatin1(text).toDouble()) << text;  // 15 digits: not always the value itself
  }
  EXPECT_FALSE(TryTextToFloat(u"", false, v));
  // The whole text has to be a number; a leading part such as 12 is not enough.
  EXPECT_FALSE(TryTextToFloat(u"12abc", false, v));
}

TEST_F(PropInfoTest, SetTextHandlesOnlyTheLow32Members) {
  QStringList names;
  QList<int> ordinals;
  for (int i = 0; i < 40; ++i) {
    names.append(u'm' + QString::number(i));
    ordinals.append(i);
  }
  // The ordinals are given explicitly and pair with the names by position, so m31 is bit 31, and
  // m32 has no place in a 32-bit mask.
  const TEnumInfo info(QStringLiteral("TWide"), ordinals, names);
  // m0 and m31 give 0x80000001; m32 and m39 are dropped without wrapping round to bits 0 and 7.
  EXPECT_EQ(GetStringAsSet(info, u"[m0,m31,m32,m39]"), (uint32_t(1) | (uint32_t(1) << 31)));
  // The shift binds tighter than the bitwise or, so the mask holds bits 31 and 1, and the text
  // lists them from the lowest up.
  EXPECT_EQ(GetSetAsString(uint32_t(1) << 31 | 2, info), "[m1,m31]");
}

TEST_F(PropInfoTest, StoredRulesOfTheDeclarationAndOfTheHook) {
  TSampleSettings s;
  TObjectAccess a(&s);
  int hidden, note;
  ASSERT_TRUE(a.FindProperty(QStringLiteral("Hidden"), hidden));
  ASSERT_TRUE(a.FindProperty(QStringLiteral("Note"), note));
  // The class's own hook accepts every name but Note, so this refusal comes from STORED false in
  // the declaration. Both rules have to agree before a property is stored.
  EXPECT_FALSE(a.IsStoredProp(hidden));
  EXPECT_FALSE(a.IsStoredProp(note));
  s.SetNote(QStringLiteral("kept"));
  // The same index is asked again after the text changed, so the hook is consulted on every call.
  EXPECT_TRUE(a.IsStoredProp(note));
}

// --- registry ---------------------------------------------------------------------------------

class PropInfoRegistryTest : public PropInfoTest {
protected:
  // The key carries the test's name, so tests do not share values, and what an interrupted run
  // left behind is deleted before the key is created anew. The leading backslash makes the path
  // start at the root key.
  void SetUp() override {
    PropInfoTest::SetUp();
    FKey = QStringLiteral("Software\\KyxTests\\PropInfo\\") +
           QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    TRegistry r;
    r.DeleteKey(u'\\' + FKey);
    ASSERT_TRUE(FReg.OpenKey(u'\\' + FKey, true));
  }
  // The key is closed before it is deleted, and the base fixture goes last, the reverse of SetUp.
  void TearDown() override {
    FReg.CloseKey();
    FReg.DeleteKey(u'\\' + FKey);
    PropInfoTest::TearDown();
  }
  QStringList ValueNames() {
    TStringList names;
    FReg.GetValueNames(&names);
    return names.ToStringList();
  }
  QString FKey;
  TRegistry FReg;
};

TEST_F(PropInfoRegistryTest, SaveWritesStoredReadWritePropertiesAsStrings) {
  TSampleSettings s;
  s.SetCount(5);
  s.SetScopes(TScopes{scPublic, scPublished});
  SaveInstanceToRegistry(&s, FReg);
  // not Version (read-only), Hidden (STORED false), Note (empty: the hook says not stored)
  EXPECT_EQ(ValueNames(), (QStringList{"Big", "Caption", "Count", "Enabled", "Mode", "Options", "Ratio", "Scope",
                                      "Scopes", "Separator"}));
  // Numbers and booleans are stored as text too. Loading relies on this, as it passes over values
  // of another type.
  for (const QString& name : ValueNames()) EXPECT_EQ(FReg.GetDataType(name), rdString) << name.toStdString();
  EXPECT_EQ(FReg.ReadString(QStringLiteral("Scopes")), "[scPublic,scPublished]");
  EXPECT_EQ(FReg.ReadString(QStringLiteral("Count")), "5");
}

TEST_F(PropInfoRegistryTest, LoadRoundTripsAndSkipsMissingAndForeignValues) {
  TSampleSettings saved;
  saved.SetCount(9);
  saved.SetEnabled(true);
  saved.SetMode(TSampleSettings::mdSafe);
  saved.SetCaption(QStringLiteral("line 1\nline 2"));
  saved.SetRatio(0.125);
  SaveInstanceToRegistry(&saved, FReg);
  FReg.DeleteValue(QStringLiteral("Mode"));
  FReg.DeleteValue(QStringLiteral("Count"));
  // Its type is not the string that saving writes, so loading has to ignore it although the name
  // matches.
  FReg.WriteInteger(QStringLiteral("Count"), 77);  // a DWORD named like a property

  TSampleSettings loaded;
  // Neither the saved values (9 and mdSafe) nor the initial ones, so finding them again after the
  // load proves that these properties were not written.
  loaded.SetCount(3);
  loaded.SetMode(TSampleSettings::mdFast);
  LoadInstanceFromRegistry(&loaded, FReg);
  EXPECT_EQ(loaded.Count(), 3);
  EXPECT_EQ(loaded.Mode(), TSampleSettings::mdFast);
  EXPECT_TRUE(loaded.Enabled());
  EXPECT_EQ(loaded.Caption(), saved.Caption());
  EXPECT_EQ(loaded.Ratio(), 0.125);
  EXPECT_TRUE(FErrors.isEmpty());
}

TEST_F(PropInfoRegistryTest, LoadReportsEachBadValueAndGoesOn) {
  // The two numbers fail one by one, each with a report, and neither may stop Caption from being
  // loaded.
  FReg.WriteString(QStringLiteral("Count"), QStringLiteral("lots"));
  FReg.WriteString(QStringLiteral("Big"), QStringLiteral("huge"));
  FReg.WriteString(QStringLiteral("Caption"), QStringLiteral("fine"));
  TSampleSettings s;
  LoadInstanceFromRegistry(&s, FReg);
  EXPECT_EQ(FErrors.size(), 2);
  EXPECT_EQ(s.Caption(), "fine");
}

// --- copying ------------------------------------------------------------------------------------

TEST_F(PropInfoTest, CopyPropertiesCopiesExactlyTheLikeNamedOnes) {
  TSampleSettings src;
  src.SetCaption(QStringLiteral("title"));
  src.SetCount(4);
  src.SetEnabled(true);
  TOtherSettings dst;
  CopyProperties(&src, &dst, StandardPropFilter);
  EXPECT_EQ(dst.Caption(), "title");
  EXPECT_EQ(dst.Count(), 4);            // "count" matches "Count" without regard to case
  EXPECT_FALSE(dst.Enabled());          // no writer on the target
  EXPECT_EQ(dst.FExtra, "untouched");   // no such property on the source
  EXPECT_EQ(dst.Version(), "1.0");      // read-only on the source, writable on the target
  EXPECT_EQ(dst.FLog, (QStringList{"Caption", "count", "Version"}));  // target's declaration order
  dst.FLog.clear();
  // The narrower filter lets only the int property through. The log was cleared before, so it
  // shows the writes of this copy alone.
  CopyProperties(&src, &dst, TTypeKinds{TTypeKind::tkInteger});
  EXPECT_EQ(dst.FLog, QStringList{"count"});
}

TEST_F(PropInfoTest, ObjectReferencesAreCopiedButNeverTakenFromText) {
  TNode target, source, other;
  source.SetLink(&other);
  // The standard filter does not include object references, so the kind is added by hand. The
  // pointer itself is copied, and both nodes then link to the same object.
  CopyProperties(&source, &target, StandardPropFilter + TTypeKind::tkClass);
  EXPECT_EQ(target.Link(), &other);
  TObjectAccess a(&target, StandardPropFilter + TTypeKind::tkClass);
  const QString text = Value(a, "Link");
  // A reference reads as the object's address in decimal.
  EXPECT_EQ(text, QString::number(reinterpret_cast<quintptr>(&other)));
  // Refused even though the address belongs to a living object, since text alone cannot show that.
  // The link stays and one error is reported.
  Set(a, "Link", QString::number(reinterpret_cast<quintptr>(&source)));
  EXPECT_EQ(target.Link(), &other);
  EXPECT_EQ(FErrors.size(), 1);
}

TEST_F(PropInfoTest, GetAndSetPropValueByName) {
  TSampleSettings s;
  QString value;
  EXPECT_TRUE(SetPropValue(&s, QStringLiteral("caption"), QStringLiteral("x")));
  EXPECT_TRUE(GetPropValue(&s, QStringLiteral("CAPTION"), value));
  EXPECT_EQ(value, "x");
  EXPECT_FALSE(GetPropValue(&s, QStringLiteral("NoSuch"), value));
  // A property outside the filter is treated like a missing one: the result is false and nothing
  // is raised.
  EXPECT_FALSE(SetPropValue(&s, QStringLiteral("Lines"), QStringLiteral("a")));  // not in the standard filter
}

// --- table classes -----------------------------------------------------------------------------

TEST_F(PropInfoTest, TableClassesServeTheSameOperations) {
  TDerivedTableItem item;
  item.SetName(QStringLiteral("Foo"));
  item.SetDirectives(TScopes{scProtected});
  TObjectAccess a(&item);
  // Inherited and own properties form one sorted list, so Stub, added by the derived class, comes
  // between Name and Visibility.
  EXPECT_EQ(ListedNames(a),
            (QStringList{"BadFormat", "ChildCount", "Directives", "LineNr", "Name", "Stub", "Visibility"}));
  EXPECT_EQ(a.ModuleName(), "CodeItems");
  EXPECT_EQ(Value(a, "Directives"), "[scProtected]");
  EXPECT_EQ(Value(a, "BadFormat"), "False");
  EXPECT_EQ(Value(a, "ChildCount"), "3");
  Set(a, "Visibility", QStringLiteral("scPublic"));
  Set(a, "Stub", QStringLiteral("True"));
  Set(a, "LineNr", QStringLiteral("12"));
  EXPECT_EQ(item.Visibility(), scPublic);
  EXPECT_TRUE(item.Stub());
  EXPECT_EQ(item.LineNr(), 12);
  int childCount, line;
  ASSERT_TRUE(a.FindProperty(QStringLiteral("ChildCount"), childCount));
  EXPECT_FALSE(a.IsWriteProp(childCount));
  ASSERT_TRUE(a.FindProperty(QStringLiteral("LineNr"), line));
  EXPECT_TRUE(a.IsStoredProp(line));
  // The stored rule follows the current value: 12 was stored, and -1 is not.
  item.SetLineNr(-1);
  EXPECT_FALSE(a.IsStoredProp(line));

  TTableItem plain;
  // The target is of the parent class, so Stub finds no partner and is passed over. ChildCount has
  // a partner without a setter and is skipped as well, with no report for either.
  CopyProperties(&item, &plain, StandardPropFilter);
  EXPECT_EQ(plain.Name(), "Foo");
  EXPECT_EQ(plain.Visibility(), scPublic);
  EXPECT_TRUE(FErrors.isEmpty());
}

}  // namespace
}  // namespace kyx::proptest

#include "PropInfoTests.moc"
