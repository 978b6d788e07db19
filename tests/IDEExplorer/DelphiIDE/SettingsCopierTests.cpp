/*
 * Checks how the settings of the machine reach a user at the start of the add-in: code template
 * registrations go from HKEY_LOCAL_MACHINE to HKEY_CURRENT_USER, and the common data folder is
 * copied to the user's folder. Each test starts from the empty registry and folders of the base
 * fixture, builds a starting state, runs the copier and reads the result back. The user's template
 * key tells a first run from a later one. On a first run templates are registered and the folder
 * is copied; on a later run only a missing folder is copied, and only when the machine has no
 * templates.
 */
#include "SettingsStoreTestSupport.h"

#include "Common/KvEngineDefs.h"
#include "IDEExplorer/DelphiIDE/KyxSettingsCopiers.h"
#include "Platform/Windows/Registry.h"
#include "World/KvPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace kyx::test {
namespace {

class SettingsCopierTest : public TSettingsFixture {
protected:
  QString Common() const { return KyxCommonAppDataFolderName(15); }
  QString User() const { return KyxAppDataFolderName(15); }
  QString TemplatesKey() const { return CodeTemplateRegPath(15); }

  void FillCommonFolder() {
    WriteFile(Common() + QStringLiteral("Templates/Singleton.pas"), "unit Singleton;");
    WriteFile(Common() + QStringLiteral("Data.xml"), "<data/>");
  }

  void WriteKey(TRegRootKey Root, const QStringList& NamesAndData) {
    TRegistry reg;
    reg.SetRootKey(Root);
    ASSERT_TRUE(reg.OpenKey(TemplatesKey(), true));
    // The list holds name and data in turn, and a last name without data is passed over.
    for (int i = 0; i + 1 < NamesAndData.size(); i += 2) reg.WriteString(NamesAndData[i], NamesAndData[i + 1]);
  }

  bool UserFolderCopied() const {
    // ReadFile answers "<missing>" for an absent file, so a file that was not copied makes this
    // false.
    return ReadFile(User() + QStringLiteral("Templates/Singleton.pas")) == "unit Singleton;" &&
           ReadFile(User() + QStringLiteral("Data.xml")) == "<data/>";
  }
};

TEST_F(SettingsCopierTest, FolderNamesAreComputedWithoutCreatingTheFolders) {
  EXPECT_TRUE(User().endsWith(QStringLiteral("/Torvel Software/Kyx Quillion/15.0/")));
  EXPECT_TRUE(Common().endsWith(QStringLiteral("/Torvel Software/Kyx Quillion/15.0/")));
  EXPECT_FALSE(QFileInfo::exists(User()));
  EXPECT_FALSE(QFileInfo::exists(Common()));
  // Has to follow the checks above, because this call creates the folder they expect to be absent.
  EXPECT_EQ(User(), KyxAppDataPath(15));  // the accessor names the same folder (and creates it)
  EXPECT_TRUE(QFileInfo::exists(User()));
}

TEST_F(SettingsCopierTest, FirstRunWithoutMachineTemplatesCopiesTheFolderAndRegistersTheBuiltIns) {
  FillCommonFolder();
  TKyxSettingsCopier::Execute();

  EXPECT_TRUE(UserFolderCopied());
  const QString folder = GetCorvaneTemplatesDir(15) + u'/';
  QStringList expected;
  for (const auto& [name, file] :
       {std::pair{"IUnknown Implementation", "IUnknown.pas"}, {"Array Property", "ArrayProp_List.pas"},
        {"Begin/EndUpdate", "BeginEndUpdate.pas"}, {"Singleton", "Singleton.pas"},
        {"Reference Count", "ReferenceCount.pas"}, {"Observer", "Observer.pas"}})
    expected.append(QString::fromUtf8(name) + QStringLiteral("=\"") + folder + QString::fromUtf8(file) +
                    QStringLiteral("\",Wizards"));
  EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, TemplatesKey()), expected);
  EXPECT_TRUE(HandledErrors.isEmpty()) << HandledErrors.join(u'\n').toStdString();
}

TEST_F(SettingsCopierTest, MachineTemplatesAreRedirectedToTheUserFolderWithoutBuiltIns) {
  FillCommonFolder();
  QString upperCommon = Common();
  // The machine's entry spells the folder in capitals, so the redirection has to find it without
  // regard to case.
  upperCommon.replace(QStringLiteral("Kyx Quillion"), QStringLiteral("KYX QUILLION"));
  // "Mine" lies in the common folder and is redirected, "Elsewhere" lies outside and keeps its
  // path, and "Twice" holds the folder two times, of which only the first is replaced.
  WriteKey(HKEY_LOCAL_MACHINE,
           {QStringLiteral("Mine"), u'"' + upperCommon + QStringLiteral("Templates/Mine.pas\",Wizards"),
            QStringLiteral("Elsewhere"), QStringLiteral("\"/opt/templates/Other.pas\",Wizards"),
            QStringLiteral("Twice"), QStringLiteral(" \"") + Common() + QStringLiteral("a/") + Common() +
                                         QStringLiteral("b.pas\",Wizards")});
  TKyxSettingsCopier::Execute();

  EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, TemplatesKey()),
            (QStringList{QStringLiteral("Mine=\"") + User() + QStringLiteral("Templates/Mine.pas\",Wizards"),
                         // re-joined as comma text: a path without blanks loses its quotes
                         QStringLiteral("Elsewhere=/opt/templates/Other.pas,Wizards"),
                         QStringLiteral("Twice=\"") + User() + QStringLiteral("a/") + Common() +
                             QStringLiteral("b.pas\",Wizards")}));
  EXPECT_TRUE(UserFolderCopied());  // the folder copy still runs after the registrations
}

TEST_F(SettingsCopierTest, LaterRunWithMachineTemplatesChangesNothingEvenWithoutTheUserFolder) {
  FillCommonFolder();
  WriteKey(HKEY_LOCAL_MACHINE, {QStringLiteral("Mine"), QStringLiteral("\"/x/Mine.pas\",Wizards")});
  WriteKey(HKEY_CURRENT_USER, {QStringLiteral("Own"), QStringLiteral("\"/y/Own.pas\",Wizards")});
  // The user's key already exists, so the machine's "Mine" is not taken over, and with machine
  // templates present the missing folder is not copied either.
  TKyxSettingsCopier::Execute();

  EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, TemplatesKey()), QStringList{QStringLiteral("Own=\"/y/Own.pas\",Wizards")});
  EXPECT_FALSE(QFileInfo::exists(User() + QStringLiteral("Data.xml")));
}

TEST_F(SettingsCopierTest, LaterRunWithoutMachineTemplatesCopiesAMissingUserFolderAgain) {
  FillCommonFolder();
  WriteKey(HKEY_CURRENT_USER, {QStringLiteral("Own"), QStringLiteral("\"/y/Own.pas\",Wizards")});
  TKyxSettingsCopier::Execute();

  EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, TemplatesKey()), QStringList{QStringLiteral("Own=\"/y/Own.pas\",Wizards")});
  EXPECT_TRUE(UserFolderCopied());
}

TEST_F(SettingsCopierTest, AnExistingUserFolderIsNeverOverwrittenAndAMissingCommonFolderCopiesNothing) {
  FillCommonFolder();
  WriteFile(User() + QStringLiteral("Data.xml"), "mine");
  TKyxSettingsCopier copier;
  // An existing target stops the copy as a whole: the files are not merged, so Templates does not
  // appear beside the user's own Data.xml.
  copier.CopyDirectory(Common(), User());
  EXPECT_EQ(ReadFile(User() + QStringLiteral("Data.xml")), "mine");
  EXPECT_FALSE(QFileInfo::exists(User() + QStringLiteral("Templates")));

  // With the target gone, the missing source is the only reason left for nothing being created.
  QDir(User()).removeRecursively();
  copier.CopyDirectory(Common() + QStringLiteral("Missing/"), User());
  EXPECT_FALSE(QFileInfo::exists(User()));
  EXPECT_TRUE(HandledErrors.isEmpty());
}

TEST_F(SettingsCopierTest, AFailedFolderCopyIsReportedAndTheStartContinues) {
  FillCommonFolder();
  // The user's folder cannot be made: its parent is a file.
  const QString parent = QDir::cleanPath(User() + QStringLiteral(".."));
  // The path ends in "Kyx Quillion/15.0/..", which is cleaned to the "Kyx Quillion" folder. It
  // must be removed before a file can take its name.
  QDir(parent).removeRecursively();
  WriteFile(parent, "not a folder");
  TKyxSettingsCopier::Execute();

  ASSERT_EQ(HandledErrors.size(), 1) << HandledErrors.join(u'\n').toStdString();
  EXPECT_TRUE(HandledErrors[0].contains(QStringLiteral("15.0"))) << HandledErrors[0].toStdString();
  EXPECT_EQ(KeyValues(HKEY_CURRENT_USER, TemplatesKey()).size(), 6);  // the templates still follow
  // SetUp clears only the version folder below this path, so the file would stay and block the
  // folders of later tests.
  QFile::remove(parent);
}

}  // namespace
}  // namespace kyx::test
