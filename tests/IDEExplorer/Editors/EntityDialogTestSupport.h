// What the tests of the real entity dialogs share: the editing engine over parsed fixture
// units (the code model, the class member editor, the scripted answerer), the entity editor
// registry, the type names and histories, and the modal run of one dialog.
#pragma once

#include "Controls/KindBtns.h"
#include "Controls/ParamSearchFrm.h"
#include "Editing/JarnexEditors.h"
#include "Editing/JarnexTestSupport.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TypePresets.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"
#include "World/DataTyp.h"
#include "World/FormStates.h"
#include "World/Kyx.HistoryManager.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>

#include <functional>

namespace kyx::test {

class EntityDialogTest : public JarnexMemberEditorTest {
protected:
  void SetUp() override {
    JarnexMemberEditorTest::SetUp();
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeEntityEditors();
    InitHungarianLooksups();
    InitializeTypePresets();
    ClearHistories();
  }
  void TearDown() override {
    FinalizeEntityEditors();
    ClearHistories();
    FinalizeTypePresets();
    FreeHungarianLooksups();
    FinalizeFormStateStore();
    DelphiLanguageMode.store(dlmDelphi12Win32);
    JarnexMemberEditorTest::TearDown();
  }

  static void ClearHistories() {
    LocalVarLookUp(lanPascal).Clear();
    TypeNameHistory(lanPascal).Clear();
    ParamsHistory(lanPascal).Clear();
    for (const char* name : {"Parameters", "InterfaceSupport", "ExternalSpec"})
      HistoryManager().GetHistory(QString::fromLatin1(name)).Clear();
  }

  // Runs Show (which opens the dialog modally) and hands the dialog, as a TForm, to Drive,
  // which works it and closes it.
  template <typename TForm>
  bool RunDialog(const std::function<void()>& Show, const std::function<void(TForm*)>& Drive,
                 const QString& Screenshot = {}) {
    return RunModal(
        Show,
        [&](QWidget* Dialog) {
          auto* form = qobject_cast<TForm*>(Dialog);
          ASSERT_NE(form, nullptr) << "another window opened: " << Dialog->metaObject()->className();
          QApplication::processEvents();
          Drive(form);
        },
        Screenshot);
  }

  // The error messages the dialogs reported ("Error: " lines of the answerer).
  QStringList Errors() {
    QStringList errors;
    for (const QString& m : Answerer().Messages())
      if (m.startsWith(QStringLiteral("Error: "))) errors << m.mid(7);
    return errors;
  }
  QStringList Infos() {
    QStringList infos;
    for (const QString& m : Answerer().Messages())
      if (m.startsWith(QStringLiteral("Info: "))) infos << m.mid(6);
    return infos;
  }
};

// Presses OK on a dialog of the entity editor shell.
inline void PressOk(TBaseEditorForm* Form) {
  Form->OKBtn()->click();
  QApplication::processEvents();
}

}  // namespace kyx::test
