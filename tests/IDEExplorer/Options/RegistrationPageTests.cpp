// The "IDE Integration" option page over a temporary installation folder and the registry
// stand-in: the rows for the libraries found, their pictures and check boxes, and what
// "Update IDE Integration" writes and removes.
#include "Common/KvEngineDefs.h"
#include "Common/RegUtils.h"
#include "Controls/ImgButtons.h"
#include "IDEExplorer/DelphiIDE/IDEImages.h"
#include "IDEExplorer/Options/DelphiRegFrm.h"
#include "IDEExplorer/Options/OptionsDialogTestSupport.h"
#include "Options/Kyx.Options.Form.h"
#include "Platform/Vcl/Dialogs.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Windows/Registry.h"
#include "World/FileUtil.h"
#include "World/Kyx.Exceptions.h"
#include "support/TempDir.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <optional>

namespace kyx {
namespace {

// A foreign value name, stored in the same key as the page's own value, lets a test tell the
// removal of one value from the removal of the whole key.
const QString SOtherExpert = QStringLiteral("OtherExpert");

// The page draws on three inputs: the library files in a temporary folder, the IDE keys under
// HKEY_LOCAL_MACHINE, and the expert values in either hive. A test arranges these first and calls
// CreatePage last, because the rows and check marks are expected to be right as soon as it
// returns.
class RegistrationPage : public ::testing::Test {
protected:
  // Also called by hand inside a test's loop, so it has to work on a registry that an earlier case
  // has already filled.
  void SetUp() override {
    // Each test starts without IDEs, registrations or an installation folder.
    for (TRegRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
      TRegistry reg;
      reg.SetRootKey(root);
      reg.DeleteKey(QStringLiteral("Software\\Embarcadero"));
      reg.DeleteKey(KyxProductRegistryKey());
    }
  }
  // Page is cleared before its owner goes, so it does not dangle. A second call is harmless, since
  // resetting an empty Host does nothing; the test that calls this by hand relies on that.
  void TearDown() override {
    Page = nullptr;
    Host.reset();
  }

  // An ASSERT in a helper leaves only the helper, not the calling test, so a failed write here is
  // reported and the test still runs on. No root is set, so TRegistry's default one applies; SetUp
  // clears the product key under both roots.
  void SetInstallDir(const QString& Dir) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(KyxProductRegistryKey(), true));
    reg.WriteString(QStringLiteral("InstallDir"), Dir);
  }
  // The bare key under HKEY_LOCAL_MACHINE is enough for an IDE to count as installed; no value is
  // written to it.
  static void InstallIDE(TDelphiIDEVersion Version) {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.CreateKey(DelphiIDEKey(Version)));
  }
  // Two bytes under the right file name are enough for a row, so the page goes by the file's
  // presence and not by whether the library could be loaded.
  void PutLibrary(TDelphiIDEVersion Version) { Install.Write(JarnexIDEExpertName(Version), "MZ"); }
  // Opening with creation allowed means the expert key need not exist yet. The value name is a
  // parameter so that another expert's entry can be written to the same key.
  static void WriteExpertValue(TRegRootKey Root, TDelphiIDEVersion Version, const QString& Name, const QString& Value) {
    TRegistry reg;
    reg.SetRootKey(Root);
    ASSERT_TRUE(reg.OpenKey(DelphiExpertKey(Version), true));
    reg.WriteString(Name, Value);
  }
  // Gives nullopt for a missing key as well as for a missing value, while a value that exists but
  // is empty comes back as an empty string. Tests of removal can therefore not mistake a blanked
  // value for a deleted one.
  static std::optional<QString> ExpertValue(TRegRootKey Root, TDelphiIDEVersion Version, const QString& Name) {
    TRegistry reg;
    reg.SetRootKey(Root);
    // The order matters: ValueExists looks in the key that OpenKeyReadOnly has just opened, and is
    // skipped when that fails.
    if (!reg.OpenKeyReadOnly(DelphiExpertKey(Version)) || !reg.ValueExists(Name)) return std::nullopt;
    return reg.ReadString(Name);
  }

  // The page as the options dialog makes it: on a parent, then initialised.
  void CreatePage() {
    Host = std::make_unique<QWidget>();
    Page = TBaseFrame::Create<TKyxDelphiRegistrationForm>(Host.get());
    Page->Initialize();
  }
  // Searches the group recursively and counts check boxes, so a row built twice shows up as a
  // larger size.
  QList<QCheckBox*> Rows() const { return Page->DelphiGroup()->findChildren<QCheckBox*>(); }
  QString PictureName(TImageListImage* Picture) const {
    return Picture ? Page->MatrixImages()->GetName(Picture->ImageIndex()) : QStringLiteral("<none>");
  }
  // Presses "Update IDE Integration" and answers the information box.
  void PressUpdate(const QString& ScreenshotName = {}) {
    QString message;
    // The click does not return while the information box is open, so the box has to be answered
    // from the second function, which RunModal hands the dialog.
    EXPECT_TRUE(test::RunModal([this] { Page->ApplyBtn()->click(); },
                               [&message](QWidget* Dialog) {
                                 // A message box can hold more than one label, such as one for its
                                 // icon, so labels without text are passed over and the last one
                                 // with text is kept.
                                 for (QLabel* label : Dialog->findChildren<QLabel*>())
                                   if (!label->text().isEmpty()) message = label->text();
                                 MessageDialogButton(qobject_cast<QDialog*>(Dialog), mbOK)->click();
                               },
                               ScreenshotName));
    // If the box never appeared, message is still empty and this fails too.
    EXPECT_EQ(message, "Changes are effective after restarting Delphi IDEs");
  }

  // Declared before Host and so destroyed after it: the images outlive the page that shows them,
  // even if Host is only released by the fixture's destructor.
  TJarnexImagesDM Images;
  test::TempDir Install;
  std::unique_ptr<QWidget> Host;
  TKyxDelphiRegistrationForm* Page = nullptr;  // owned by Host
};

// Two IDEs are installed but only one library exists, which shows that it is the library file and
// not the IDE key that brings a row.
TEST_F(RegistrationPage, OnlyTheDelphi12LibraryGivesOneRowBuiltOnce) {
  SetInstallDir(Install.Path());
  InstallIDE(ideBDS23);
  InstallIDE(ideBDS22);  // installed, but without its library: no row
  PutLibrary(ideBDS23);
  CreatePage();

  EXPECT_EQ(Page->KyxDirLbl()->text(), "Corvane Quillion 15 Installation Directory");
  // The folder was stored just as Install.Path() gives it; the page adds the trailing delimiter
  // itself, and the edit shows that completed form.
  EXPECT_EQ(Page->ExpertDir(), IncludeTrailingPathDelimiter(Install.Path()));
  EXPECT_EQ(Page->InstallDirEdit()->text(), Page->ExpertDir());
  EXPECT_TRUE(Page->InstallDirEdit()->isReadOnly());
  ASSERT_EQ(Rows().size(), 1);
  QCheckBox* box = Page->IDECheckBox(ideBDS23);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->objectName(), "BDS23Box");
  EXPECT_EQ(box->text(), "Integrate with Delphi 12 Athens");
  EXPECT_TRUE(box->isEnabled());
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(Page->KyxImage(ideBDS23)->objectName(), "BDS23KyxImage");
  EXPECT_EQ(Page->IDEImage(ideBDS23)->objectName(), "BDS23IDEImage");
  EXPECT_EQ(PictureName(Page->KyxImage(ideBDS23)), "Available");
  EXPECT_EQ(PictureName(Page->IDEImage(ideBDS23)), "Available");
  // A version without a row yields a null box, whether only its library is missing, as for
  // ideBDS22, or its IDE as well, as for the other two.
  for (TDelphiIDEVersion other : {ideBDS17, ideBDS21, ideBDS22}) EXPECT_EQ(Page->IDECheckBox(other), nullptr);

  // New images (a new parent, as after a style or scale change) and a second build add no row.
  QWidget otherHost;
  Page->setParent(&otherHost);
  // Reparenting alone covers the new images; this explicit call covers the second build. A build
  // that did not check for existing rows would leave two boxes here.
  Page->BuildMatrix();
  EXPECT_EQ(Rows().size(), 1);
  EXPECT_EQ(PictureName(Page->IDEImage(ideBDS23)), "Available");
  // Has to come before the end of the test: otherHost would otherwise delete the page as its
  // child, and Page would point at a destroyed widget.
  Page->setParent(Host.get());
}

// ideBDS23 has both its library and its IDE and is there for contrast, so the disabled box can be
// put down to the missing IDE of ideBDS21.
TEST_F(RegistrationPage, ALibraryWithoutItsIDEGivesADisabledBoxAndNotAvailable) {
  SetInstallDir(Install.Path());
  PutLibrary(ideBDS21);
  PutLibrary(ideBDS23);
  InstallIDE(ideBDS23);
  CreatePage();
  ASSERT_EQ(Rows().size(), 2);
  QCheckBox* box = Page->IDECheckBox(ideBDS21);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "Integrate with Delphi 10.4 Sydney");
  EXPECT_FALSE(box->isEnabled());
  EXPECT_EQ(PictureName(Page->KyxImage(ideBDS21)), "Available");
  // Each row has two pictures with separate meanings: the first follows the library, which is
  // present, and this one follows the IDE, which is not.
  EXPECT_EQ(PictureName(Page->IDEImage(ideBDS21)), "Not Available");
}

TEST_F(RegistrationPage, TheBoxShowsTheRegistrationOfEitherHive) {
  // Name serves only to identify the case in a failure message.
  struct TCase {
    const char* Name;
    TRegRootKey Root;
    const char* Value;
    bool Checked;
  };
  // The paths lie outside the temporary folder, so a box is checked for any value that is not
  // blank, whether or not it names the library found. Three spaces count as no registration.
  const TCase cases[] = {
      {"current user", HKEY_CURRENT_USER, "/opt/kyx/Kyx_BDS23.so", true},
      {"local machine only", HKEY_LOCAL_MACHINE, "/opt/kyx/Kyx_BDS23.so", true},
      {"blank value", HKEY_CURRENT_USER, "   ", false},
  };
  for (const TCase& c : cases) {
    // Clears what the case before has written. Without it the "local machine only" value would
    // survive into the "blank value" case and check the box there, although false is expected.
    SetUp();
    SetInstallDir(Install.Path());
    InstallIDE(ideBDS23);
    PutLibrary(ideBDS23);
    WriteExpertValue(c.Root, ideBDS23, JarnexExpertValueName.toString(), QString::fromLatin1(c.Value));
    CreatePage();
    ASSERT_NE(Page->IDECheckBox(ideBDS23), nullptr) << c.Name;
    EXPECT_EQ(Page->IDECheckBox(ideBDS23)->isChecked(), c.Checked) << c.Name;
    // Destroys this case's page before the next one is made. If an assertion leaves the loop
    // early, the framework's own TearDown call does this instead.
    TearDown();
  }
}

// Both hives are filled because a value left in either one would show the box as checked again the
// next time the page is built.
TEST_F(RegistrationPage, UncheckingAndUpdatingRemovesTheRegistrationFromBothHives) {
  SetInstallDir(Install.Path());
  InstallIDE(ideBDS23);
  PutLibrary(ideBDS23);
  const QString library = IncludeTrailingPathDelimiter(Install.Path()) + JarnexIDEExpertName(ideBDS23);
  for (TRegRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    WriteExpertValue(root, ideBDS23, JarnexExpertValueName.toString(), library);
    WriteExpertValue(root, ideBDS23, SOtherExpert, QStringLiteral("/opt/other/other.dll"));
  }
  CreatePage();
  // Without this precondition the unchecking below could be no change at all, and the removal
  // would prove nothing.
  ASSERT_TRUE(Page->IDECheckBox(ideBDS23)->isChecked());
  Page->IDECheckBox(ideBDS23)->setChecked(false);
  PressUpdate(QStringLiteral("TKyxDelphiRegistrationForm-UpdateInformation"));
  for (TRegRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    EXPECT_EQ(ExpertValue(root, ideBDS23, JarnexExpertValueName.toString()), std::nullopt);
    // The neighbouring value must survive, so the update may delete its own value but not the
    // expert key.
    EXPECT_EQ(ExpertValue(root, ideBDS23, SOtherExpert), QStringLiteral("/opt/other/other.dll"));
  }

  // Checking it again writes the library's full path to both hives.
  Page->IDECheckBox(ideBDS23)->setChecked(true);
  PressUpdate();
  for (TRegRootKey root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    EXPECT_EQ(ExpertValue(root, ideBDS23, JarnexExpertValueName.toString()), library);
}

TEST_F(RegistrationPage, AHiddenRowIsLeftAlone) {
  SetInstallDir(Install.Path());
  InstallIDE(ideBDS23);
  PutLibrary(ideBDS23);
  WriteExpertValue(HKEY_CURRENT_USER, ideBDS23, JarnexExpertValueName.toString(), QStringLiteral("/x/Kyx_BDS23.so"));
  CreatePage();
  // On a visible row this would remove the registration at the next update, so the value can
  // survive only because the row is hidden.
  Page->IDECheckBox(ideBDS23)->setChecked(false);
  // The fixture never shows Host, so isVisible() is false for the boxes in the other tests too,
  // where writes are expected. Only the explicit hidden state that hide() sets can tell this row
  // apart.
  Page->IDECheckBox(ideBDS23)->hide();
  // Called directly, not through PressUpdate, so there is no information box to answer.
  Page->DoApplySettings();
  EXPECT_EQ(ExpertValue(HKEY_CURRENT_USER, ideBDS23, JarnexExpertValueName.toString()),
            QStringLiteral("/x/Kyx_BDS23.so"));
}

TEST_F(RegistrationPage, WithoutAnInstallationFolderUpdateFails) {
  InstallIDE(ideBDS23);
  CreatePage();
  EXPECT_TRUE(Page->ExpertDir().isEmpty());
  EXPECT_TRUE(Page->InstallDirEdit()->text().isEmpty());
  EXPECT_TRUE(Rows().isEmpty());
  try {
    // The handler is called directly, not through click(), so the exception reaches the catch
    // below without passing through Qt's signal delivery, which is not made to carry exceptions.
    Page->ApplyBtnClick();
    // Reached only when nothing was thrown; without it a silent success would pass the test.
    ADD_FAILURE() << "no error without an installation folder";
  } catch (const EKvToolsException& E) {
    EXPECT_EQ(E.Message(), "Kyx Quillion Installation Directory not found.");
  }
}

// The options dialog creates its own page here, so the fixture's Page stays null and Rows() cannot
// be used; the test searches the dialog's page instead.
TEST_F(RegistrationPage, TheDialogsOKLeavesTheRegistrationAlone) {
  SetInstallDir(Install.Path());
  InstallIDE(ideBDS23);
  InstallIDE(ideBDS21);
  PutLibrary(ideBDS21);
  PutLibrary(ideBDS22);
  PutLibrary(ideBDS23);
  const QString library = IncludeTrailingPathDelimiter(Install.Path()) + JarnexIDEExpertName(ideBDS23);
  WriteExpertValue(HKEY_CURRENT_USER, ideBDS23, JarnexExpertValueName.toString(), library);

  test::TShownOptionsDialog shown(TKyxDelphiRegistrationForm::Class(), QStringLiteral("IDEIntegration"),
                                  QSize(900, 600));
  auto* page = shown.Page<TKyxDelphiRegistrationForm>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(shown.Dialog()->PageCaption(shown.Dialog()->PageIndex()), "IDE Integration");
  // Three libraries give three rows although only two IDEs are installed; the row for ideBDS22 has
  // no IDE behind it.
  ASSERT_EQ(page->DelphiGroup()->findChildren<QCheckBox*>().size(), 3);
  EXPECT_TRUE(page->IDECheckBox(ideBDS23)->isChecked());
  test::SaveScreenshot(shown.Dialog(), QStringLiteral("TKyxDelphiRegistrationForm-threeLibraries"));

  // The two changes go in opposite directions, so an OK that applied the page would be caught
  // either by the lost value of ideBDS23 or by a new one for ideBDS21.
  page->IDECheckBox(ideBDS23)->setChecked(false);
  page->IDECheckBox(ideBDS21)->setChecked(true);
  shown.Close(mrOk);
  EXPECT_EQ(ExpertValue(HKEY_CURRENT_USER, ideBDS23, JarnexExpertValueName.toString()), library);
  EXPECT_EQ(ExpertValue(HKEY_CURRENT_USER, ideBDS21, JarnexExpertValueName.toString()), std::nullopt);
}

}  // namespace
}  // namespace kyx
