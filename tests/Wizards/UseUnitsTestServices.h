// A use-units service over folders of the test: the files of the active project and of the
// group, the folders of each search path, the current module, and the files it was asked to
// open.
#pragma once

#include "Common/Kyx.Common.Types.h"
#include "Platform/Rtl/Classes.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace kyx::test {

class TTestUseUnitsServices : public IKyxUseUnitsServices {
public:
  QString CurrentModuleName;
  QStringList ActiveProjectFiles;
  // The files of the group's other projects.
  QStringList GroupFiles;
  // The folders of the search paths, listed in this order.
  std::vector<std::pair<TUseUnitSearchPath, QString>> Folders;
  QStringList Opened;
  // The choices the dialog asked with.
  TUseUnitProjectFiles AskedProjectFiles = uupfNone;
  int SearchPathQuestions = 0;

  QString GetCurrentModuleName() override { return CurrentModuleName; }
  QString GetPlatform() override { return QStringLiteral("Win32"); }
  void GetProjectFiles(TStrings* List, TUseUnitProjectFiles ProjectFiles) override {
    AskedProjectFiles = ProjectFiles;
    if (ProjectFiles == uupfNone) return;
    List->AddStrings(ActiveProjectFiles);
    if (ProjectFiles == uupfProjectGroup) List->AddStrings(GroupFiles);
  }
  void GetProjectSearchPaths(TStrings* Directories, TUseUnitSearchPaths SearchPaths) override {
    ++SearchPathQuestions;
    if (SearchPaths.IsEmpty()) return;
    Directories->Clear();
    for (const auto& [path, folder] : Folders)
      if (SearchPaths.Contains(path)) Directories->Add(folder);
  }
  void OpenFile(const QString& FileName) override { Opened << FileName; }
};

}  // namespace kyx::test
