/*
 * Checks how a form's position, size and custom settings travel from the form into a
 * TFormStateStore, on to the registry and back. SaveFormState and the custom-state methods fill a
 * named state, by default named after the form's class; SaveToRegPath writes each state to a
 * subkey, LoadFromRegPath reads it, and GetFormState applies it to a form. Many tests write the
 * registry values by hand to see how odd, old or unusable data is treated. A last test, apart from
 * the store, opens the Hungarian lookup file through the desktop and reloads it.
 */
#include "World/FormStates.h"

#include "Platform/Windows/ShellApi.h"
#include "World/DataTyp.h"
#include "World/Kyx.Messaging.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace kyx::formtest {

// A form with a custom state text and a few settings of its own.
class TTestForm : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString CustomFormState READ CustomFormState WRITE SetCustomFormState)
  Q_PROPERTY(int Splitter READ Splitter WRITE SetSplitter)
  Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)

public:
  // The store reaches these settings by their property names, which are also the names of the
  // registry values, so renaming a property cuts it off from its stored value.
  QString CustomFormState() const { return FCustom; }
  void SetCustomFormState(const QString& V) { FCustom = V; }
  int Splitter() const { return FSplitter; }
  void SetSplitter(int V) { FSplitter = V; }
  QString Filter() const { return FFilter; }
  void SetFilter(const QString& V) { FFilter = V; }

private:
  QString FCustom;
  int FSplitter = 50;
  QString FFilter;
};

// A form whose custom state is a dictionary.
class TDictForm : public QWidget, public IFormStateSupport {
  Q_OBJECT

public:
  void GetCustomFormStateAsDictionary(TDictionary& Dictionary) override {
    // The order of these calls is the order of the lines in the saved text.
    Dictionary.AddNameValue(QStringLiteral("Sort"), FSort);
    Dictionary.AddInteger(QStringLiteral("Width"), FColumn);
  }
  void SetCustomFormStateAsDictionary(TDictionary& Dictionary) override {
    FSort = Dictionary.Values(QStringLiteral("Sort"));
    // The default of -1 differs from both the initial 80 and the 120 used in the test, so a value
    // that got lost would show.
    FColumn = Dictionary.AsIntegerDef(QStringLiteral("Width"), -1);
  }
  QString FSort = QStringLiteral("Name");
  int FColumn = 80;
};

// Receives the files the desktop is asked to open.
class TUrlCatcher : public QObject {
  Q_OBJECT

public Q_SLOTS:
  // The desktop service calls this by its name as text, so it must remain a slot named Open that
  // takes a QUrl.
  void Open(const QUrl& Url) { FUrls.append(Url); }

public:
  QList<QUrl> FUrls;
};

namespace {

class FormStatesTest : public ::testing::Test {
protected:
  // The key carries the test's name, so tests do not see each other's values, and it is deleted
  // first in case an interrupted run left some. The screen is measured here because the expected
  // positions depend on the machine.
  void SetUp() override {
    FKey = QStringLiteral("Software\\KyxTests\\FormStore\\") +
           QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    TRegistry().DeleteKey(u'\\' + FKey);
    FScreen = QGuiApplication::primaryScreen()->geometry();
    FAvail = QGuiApplication::primaryScreen()->availableGeometry();
  }
  void TearDown() override { TRegistry().DeleteKey(u'\\' + FKey); }

  // Opens the subkey of a state for writing values by hand.
  TRegistry& StateKey(const QString& State = QStringLiteral("TTestForm")) {
    FReg.CloseKey();
    EXPECT_TRUE(FReg.OpenKey(u'\\' + FKey + u'\\' + State, true));
    return FReg;
  }
  void StoreF(double Left, double Top, double Width, double Height) {
    TRegistry& r = StateKey();
    // Seventeen significant digits bring a double back exactly.
    r.WriteString(QStringLiteral("LeftF"), QString::number(Left, 'g', 17));
    r.WriteString(QStringLiteral("TopF"), QString::number(Top, 'g', 17));
    r.WriteString(QStringLiteral("WidthF"), QString::number(Width, 'g', 17));
    r.WriteString(QStringLiteral("HeightF"), QString::number(Height, 'g', 17));
    r.CloseKey();
  }
  // A fresh store loaded from the test's key.
  std::unique_ptr<TFormStateStore> Loaded() {
    auto store = std::make_unique<TFormStateStore>();
    store->LoadFromRegPath(FKey);
    return store;
  }

  QString FKey;
  QRect FScreen, FAvail;
  TRegistry FReg;
};

TEST_F(FormStatesTest, PositionAndSizeRoundTripThroughTheRegistry) {
  {
    // Store and form end with this block, so what the second store applies can have come only
    // through the registry.
    TFormStateStore store;
    TTestForm form;
    form.move(100, 150);
    form.resize(300, 200);
    store.SaveFormState(&form);
    ASSERT_NE(store.FindState(QStringLiteral("TTestForm")), nullptr);  // the class name, no namespace
    store.SaveToRegPath(FKey);
  }
  TRegistry& r = StateKey();
  EXPECT_EQ(r.GetDataType(QStringLiteral("LeftF")), rdString);
  EXPECT_EQ(r.ReadString(QStringLiteral("LeftF")), "100");
  EXPECT_EQ(r.ReadString(QStringLiteral("HeightF")), "200");
  // The integer values are not created for a new state; they are kept where they already exist.
  EXPECT_FALSE(r.ValueExists(QStringLiteral("Left")));
  r.CloseKey();

  auto store = Loaded();
  TTestForm form;
  // Starts away from the saved position, so that an unapplied state would show.
  form.move(5, 5);
  EXPECT_TRUE(store->GetFormState(&form));
  EXPECT_EQ(form.pos(), QPoint(100, 150));
  EXPECT_EQ(form.size(), QSize(300, 200));
  TTestForm other;
  EXPECT_FALSE(store->GetFormState(&other, QStringLiteral("NoSuchState")));
}

TEST_F(FormStatesTest, ShownWindowComesBackWhereItWas) {
  TFormStateStore store;
  {
    TTestForm form;
    form.resize(240, 180);
    form.show();
    form.move(120, 130);
    store.SaveFormState(&form);
  }
  // A second form of the same class finds the state, since no name is given and the class name is
  // used.
  TTestForm form;
  form.show();
  EXPECT_TRUE(store.GetFormState(&form));
  EXPECT_EQ(form.pos(), QPoint(120, 130));
  EXPECT_EQ(form.size(), QSize(240, 180));
}

TEST_F(FormStatesTest, OverlapMustExceed32PixelsInWidthAndHeight) {
  // QRect::right() is the last column inside, so right() + 1 is the first one outside. On a screen
  // 1920 wide starting at 0, the second case puts Left at 1887 and leaves columns 1887 to 1919,
  // which is 33. The fourth case does the same at the left edge with the last 33 columns of a form
  // 300 wide.
  struct TCase {
    int Left, Top;
    bool Applied;
  } cases[] = {
      {FScreen.right() + 1 - 32, 100, false},  // 32 pixels wide on the screen
      {FScreen.right() + 1 - 33, 100, true},   // 33
      {100, FScreen.bottom() + 1 - 32, false},
      {FScreen.left() - 300 + 33, 100, true},
      {-5000, -5000, false},  // off every screen
  };
  for (const TCase& c : cases) {
    StoreF(c.Left, c.Top, 300, 200);
    auto store = Loaded();
    TTestForm form;
    form.move(10, 20);
    form.resize(100, 100);
    EXPECT_EQ(store->GetFormState(&form), c.Applied) << c.Left << "," << c.Top;
    if (c.Applied) {
      // Passing the overlap test is not the end: the form is then moved into the available area,
      // which can be smaller than the screen.
      EXPECT_TRUE(FAvail.contains(form.geometry())) << c.Left;  // moved to be fully visible
      EXPECT_EQ(form.size(), QSize(300, 200));
    } else {
      // A rejected position also drops the stored size, so the form is left entirely as it was.
      EXPECT_EQ(form.pos(), QPoint(10, 20));
      EXPECT_EQ(form.size(), QSize(100, 100));
    }
  }
}

TEST_F(FormStatesTest, UnusableStoredValuesAreNeverApplied) {
  // Text that is no number, is not finite, or is far outside the range of an int must not reach
  // the window's coordinates.
  const char* badPositions[] = {"nan", "inf", "1e300", "-1e12", "garbage"};
  for (const char* bad : badPositions) {
    TRegistry& r = StateKey();
    r.WriteString(QStringLiteral("LeftF"), QString::fromLatin1(bad));
    r.WriteString(QStringLiteral("TopF"), QString::fromLatin1(bad));
    r.CloseKey();
    auto store = Loaded();
    TTestForm form;
    form.move(10, 20);
    form.resize(150, 120);
    // The result is not checked, since what counts is where the form ends up. No size is stored
    // here, so it keeps its own.
    store->GetFormState(&form);
    EXPECT_TRUE(FAvail.contains(form.geometry())) << bad;
    EXPECT_EQ(form.size(), QSize(150, 120)) << bad;
  }
  // sizes that no monitor can show, or too small to use: the window keeps its own size
  const QSize badSizes[] = {{100000, 300}, {300, 100000}, {10, 10}, {32, 200}};
  for (const QSize& size : badSizes) {
    StoreF(40, 50, size.width(), size.height());
    auto store = Loaded();
    TTestForm form;
    form.resize(150, 120);
    // A refused size does not spoil the position, which is applied and makes the call succeed.
    EXPECT_TRUE(store->GetFormState(&form));
    EXPECT_EQ(form.pos(), QPoint(40, 50));
    EXPECT_EQ(form.size(), QSize(150, 120)) << size.width() << "x" << size.height();
  }
  // a minimum size of the window's own counts too
  StoreF(40, 50, 200, 200);
  auto store = Loaded();
  TTestForm form;
  // The stored width of 200 is below the minimum of 250. The size is dropped as a whole, so the
  // height stays at 120 although 200 would have been allowed.
  form.setMinimumSize(250, 100);
  form.resize(260, 120);
  EXPECT_TRUE(store->GetFormState(&form));
  EXPECT_EQ(form.size(), QSize(260, 120));
}

TEST_F(FormStatesTest, FixedBorderKeepsItsDesignedSizeAndForgetsTheStoredOne) {
  StoreF(60, 70, 400, 300);
  auto store = Loaded();
  TTestForm form;
  form.setFixedSize(200, 100);
  EXPECT_TRUE(store->GetFormState(&form));
  EXPECT_EQ(form.pos(), QPoint(60, 70));
  EXPECT_EQ(form.size(), QSize(200, 100));
  // Saving a form of fixed size clears the stored width and height, and writing the store then has
  // to delete the old values, or 400 and 300 would remain in the registry.
  store->SaveFormState(&form);
  store->SaveToRegPath(FKey);
  TRegistry& r = StateKey();
  EXPECT_TRUE(r.ValueExists(QStringLiteral("LeftF")));
  EXPECT_FALSE(r.ValueExists(QStringLiteral("WidthF")));
  EXPECT_FALSE(r.ValueExists(QStringLiteral("HeightF")));
}

TEST_F(FormStatesTest, MaximizedFormIsNotSaved) {
  TFormStateStore store;
  TTestForm form;
  form.move(10, 20);
  store.SaveFormState(&form);
  form.move(300, 300);
  form.setWindowState(Qt::WindowMaximized);
  store.SaveFormState(&form);
  // Still the 10 from the first save; the move to 300 was made before maximizing and is not
  // recorded.
  EXPECT_EQ(store.FindState(QStringLiteral("TTestForm"))->LeftF(), 10);
  TTestForm minimized;
  minimized.setWindowState(Qt::WindowMinimized);
  store.SaveFormState(&minimized, QStringLiteral("Other"));
  // Skipping the save also means that no empty state is created under the name.
  EXPECT_EQ(store.FindState(QStringLiteral("Other")), nullptr);
}

TEST_F(FormStatesTest, ZeroPositionKeepsTheDesignedPlaceButRestoresTheSize) {
  // A stored position of 0, 0 counts as no position at all, while the size beside it is still
  // used.
  StoreF(0, 0, 320, 240);
  auto store = Loaded();
  TTestForm form;
  form.move(55, 66);
  EXPECT_TRUE(store->GetFormState(&form));
  EXPECT_EQ(form.pos(), QPoint(55, 66));
  EXPECT_EQ(form.size(), QSize(320, 240));
}

TEST_F(FormStatesTest, OtherValueKindsAreReadAndKept) {
  TRegistry& r = StateKey();
  // The integer values differ from the F values on purpose: both are loaded, but the geometry
  // further down comes from the F values.
  r.WriteInteger(QStringLiteral("Left"), 5);
  r.WriteInteger(QStringLiteral("Top"), 6);
  r.WriteInteger(QStringLiteral("Width"), 7);
  r.WriteInteger(QStringLiteral("Height"), 8);
  // Each F value is stored in a different form: a DWORD, the eight raw bytes of a double, text
  // with a decimal comma, and plain text. All have to be read as numbers.
  r.WriteInteger(QStringLiteral("LeftF"), 90);  // a DWORD
  double top = 80.5;
  r.WriteBinaryData(QStringLiteral("TopF"), QByteArray(reinterpret_cast<const char*>(&top), sizeof top));
  r.WriteString(QStringLiteral("WidthF"), QStringLiteral("250,5"));  // a decimal comma
  r.WriteString(QStringLiteral("HeightF"), QStringLiteral("150"));
  r.CloseKey();
  auto store = Loaded();
  const TFormState* state = store->FindState(QStringLiteral("TTestForm"));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->Left(), 5);
  EXPECT_EQ(state->Height(), 8);
  EXPECT_EQ(state->LeftF(), 90);
  EXPECT_EQ(state->TopF(), 80.5);
  EXPECT_EQ(state->WidthF(), 250.5);
  TTestForm form;
  EXPECT_TRUE(store->GetFormState(&form));
  // Rounding halves up would give 81 and 251 instead.
  EXPECT_EQ(form.geometry(), QRect(90, 80, 250, 150));  // 80.5 and 250.5 round to even

  store->SaveFormState(&form);
  store->SaveToRegPath(FKey);
  TRegistry& again = StateKey();
  EXPECT_EQ(again.ReadInteger(QStringLiteral("Left")), 5);  // the integer kind stays in place
  EXPECT_EQ(again.ReadInteger(QStringLiteral("Width")), 7);
  // Saving turns the DWORD into text, and the value is now the window's own whole number, so 80.5
  // has become 80.
  EXPECT_EQ(again.GetDataType(QStringLiteral("LeftF")), rdString);
  EXPECT_EQ(again.ReadString(QStringLiteral("TopF")), "80");
}

TEST_F(FormStatesTest, StateOnlyLoadedIsWrittenBackAsItWas) {
  TRegistry& r = StateKey();
  r.WriteString(QStringLiteral("LeftF"), QStringLiteral("12.5"));
  r.WriteString(QStringLiteral("TopF"), QStringLiteral("7"));
  r.WriteString(QStringLiteral("WidthF"), QStringLiteral("640"));
  r.WriteString(QStringLiteral("HeightF"), QStringLiteral("480"));
  r.CloseKey();
  auto store = Loaded();
  TTestForm fixed;
  // Had this form been saved, its fixed size would have removed the stored width and height.
  // Applying a state must leave the state alone, down to the fraction in 12.5.
  fixed.setFixedSize(100, 100);
  store->GetFormState(&fixed);  // applied, not saved
  store->SaveToRegPath(FKey);
  TRegistry& again = StateKey();
  EXPECT_EQ(again.ReadString(QStringLiteral("LeftF")), "12.5");
  EXPECT_EQ(again.ReadString(QStringLiteral("WidthF")), "640");
  EXPECT_EQ(again.ReadString(QStringLiteral("HeightF")), "480");
}

TEST_F(FormStatesTest, CustomValuesBecomeLinesAndGoBackAsStrings) {
  TRegistry& r = StateKey();
  r.WriteString(QStringLiteral("Splitter"), QStringLiteral("120"));
  r.WriteInteger(QStringLiteral("Filter"), 3);  // a DWORD named like a custom property
  r.CloseKey();
  auto store = Loaded();
  // Text values that are not part of the geometry become Name=Value lines. The DWORD is left out
  // of them, so the Filter property below has nothing to read and keeps its text.
  EXPECT_EQ(store->FindState(QStringLiteral("TTestForm"))->CustomState(), "Splitter=120\r\n");
  TTestForm form;
  form.SetFilter(QStringLiteral("kept"));
  // A name without a property is skipped and does not make the call fail.
  EXPECT_TRUE(store->ReadCustomProperties(&form, {"Splitter", "Filter", "NotAProperty"}));
  EXPECT_EQ(form.Splitter(), 120);
  EXPECT_EQ(form.Filter(), "kept");
  store->SaveToRegPath(FKey);
  TRegistry& again = StateKey();
  EXPECT_EQ(again.GetDataType(QStringLiteral("Splitter")), rdString);
  EXPECT_EQ(again.ReadString(QStringLiteral("Splitter")), "120");
  // The store never took this value over, and saving must not delete or convert it.
  EXPECT_EQ(again.GetDataType(QStringLiteral("Filter")), rdInteger);
}

TEST_F(FormStatesTest, CustomPropertiesAreWrittenAndAnEmptyTextRemovesTheirValue) {
  TRegistry& r = StateKey();
  r.WriteString(QStringLiteral("Filter"), QStringLiteral("*.pas"));
  r.WriteString(QStringLiteral("Other"), QStringLiteral("stays"));
  r.CloseKey();
  auto store = Loaded();
  TTestForm form;
  form.SetSplitter(77);
  // An empty text takes the line for Filter out of the custom state, and saving then deletes the
  // registry value.
  form.SetFilter(QString());
  store->WriteCustomProperties(&form, {"Splitter", "Filter", "NotAProperty"});
  // Lines that no listed property claims are kept; Splitter had no line yet and is added at the
  // end.
  EXPECT_EQ(store->FindState(QStringLiteral("TTestForm"))->CustomState(), "Other=stays\r\nSplitter=77\r\n");
  store->SaveToRegPath(FKey);
  TRegistry& again = StateKey();
  EXPECT_FALSE(again.ValueExists(QStringLiteral("Filter")));  // no stale value comes back next time
  EXPECT_EQ(again.ReadString(QStringLiteral("Splitter")), "77");
  EXPECT_EQ(again.ReadString(QStringLiteral("Other")), "stays");
  TTestForm fresh;
  // A new store has no state for the class, so there is nothing to read.
  EXPECT_FALSE(TFormStateStore().ReadCustomProperties(&fresh, {"Splitter"}));
}

TEST_F(FormStatesTest, CustomFormStateProperty) {
  TFormStateStore store;
  TTestForm form;
  EXPECT_FALSE(store.GetCustomFormState(&form));
  form.SetCustomFormState(QStringLiteral("A=1\r\nB=2\r\n"));
  store.SaveCustomFormState(&form, QStringLiteral("Named"));
  TTestForm other;
  // Without a name the class name is looked up, and the text was saved under "Named".
  EXPECT_FALSE(store.GetCustomFormState(&other));  // another name
  EXPECT_TRUE(store.GetCustomFormState(&other, QStringLiteral("Named")));
  EXPECT_EQ(other.CustomFormState(), "A=1\r\nB=2\r\n");
  QWidget plain;  // no such property
  store.SaveCustomFormState(&plain, QStringLiteral("Plain"));
  EXPECT_EQ(store.FindState(QStringLiteral("Plain")), nullptr);
  // The state exists, but a widget without the property cannot receive it.
  EXPECT_FALSE(store.GetCustomFormState(&plain, QStringLiteral("Named")));
}

TEST_F(FormStatesTest, DictionaryForms) {
  TFormStateStore store;
  TDictForm form;
  form.FSort = QStringLiteral("Line");
  form.FColumn = 120;
  store.SaveCustomStateAsDictionary(&form);
  EXPECT_EQ(store.FindState(QStringLiteral("TDictForm"))->CustomState(), "Sort=Line\r\nWidth=120\r\n");
  TDictForm other;
  EXPECT_TRUE(store.GetCustomFormStateAsDictionary(&other));
  EXPECT_EQ(other.FSort, "Line");
  EXPECT_EQ(other.FColumn, 120);
  // With no such state the form's dictionary method has nothing to read, and the result is false.
  EXPECT_FALSE(store.GetCustomFormStateAsDictionary(&other, QStringLiteral("Missing")));
  TTestForm noInterface;
  try {
    // The interface is required, not optional: the call raises, with the form's class name as the
    // message.
    store.SaveCustomStateAsDictionary(&noInterface);
    FAIL() << "a form without IFormStateSupport";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.AssertMessage(), "TTestForm");
  }
}

TEST_F(FormStatesTest, StateNamesThatAreNoSingleSubkeyAreNotSaved) {
  TFormStateStore store;
  TTestForm form;
  form.move(10, 10);
  // A backslash separates registry keys, so this name would make a key inside another one, which
  // could not be read back as a single state.
  store.SaveFormState(&form, QStringLiteral("Outer\\Inner"));
  store.SaveFormState(&form, QStringLiteral("Good"));
  store.SaveToRegPath(FKey);
  TRegistry r;
  ASSERT_TRUE(r.OpenKeyReadOnly(u'\\' + FKey));
  TStringList keys;
  r.GetKeyNames(&keys);
  EXPECT_EQ(keys.ToStringList(), QStringList{"Good"});
  r.CloseKey();
  auto loaded = Loaded();
  // The count after loading confirms that no partial "Outer" state was left behind.
  EXPECT_EQ(loaded->Count(), 1);
}

TEST_F(FormStatesTest, TheOneStore) {
  TFormStateStore& store = FormStateStore();
  EXPECT_EQ(&FormStateStore(), &store);
  TTestForm form;
  store.SaveFormState(&form);
  // The reference above is not used after this call; the next FormStateStore() hands out an empty
  // store.
  FinalizeFormStateStore();
  EXPECT_EQ(FormStateStore().Count(), 0);
  FinalizeFormStateStore();
}

// --- the Hungarian lookup file is opened on the desktop --------------------------------------------

TEST(HungarianEditTest, OpensTheFileOnTheDesktopAndReloadsWhenConfirmed) {
  // The table is loaded before the file is rewritten below, so the entry found at the end comes
  // from the reload.
  InitHungarianLooksups();
  // The desktop's own path: the default shell service hands the file to QDesktopServices.
  const TShellOpenProc testShell = SetShellOpenProc({});
  TUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  {
    // The block closes the file, which puts its contents on disk before it is opened and read
    // again.
    QFile f(HungarianTypesFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Object Pascal]\r\nn=Integer\r\n");
  }
  EditHungarianTypeLookup();  // nobody answers: reloads
  // The handler points to the local catcher and must be removed before that object goes away.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  SetShellOpenProc(testShell);
  ASSERT_EQ(catcher.FUrls.size(), 1);
  EXPECT_EQ(catcher.FUrls[0], QUrl::fromLocalFile(HungarianTypesFileName()));
  QString type;
  // The lower-case start of nCount, n, is the entry written to the file.
  EXPECT_TRUE(HungarianTypeLookup(lanPascal, QStringLiteral("nCount"), type));
  EXPECT_EQ(type, "Integer");
  FreeHungarianLooksups();
}

}  // namespace
}  // namespace kyx::formtest

#include "FormStatesTests.moc"
