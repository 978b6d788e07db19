// What the parameter wizard's tests share: the source model, the type names and the histories
// started for each test and emptied afterwards, and reading the wizard's rows.
#pragma once

#include "Controls/ComCtrlsEx.h"
#include "Controls/ParamSearchFrm.h"
#include "Engine/CodePreferences.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TypePresets.h"
#include "IDEExplorer/Editors/Kyx.ParamWizard.Frame.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Clipbrd.h"
#include "World/DataTyp.h"
#include "World/Kyx.HistoryManager.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace kyx::test {

inline void ClearParamWizardHistories() {
  LocalVarLookUp(lanPascal).Clear();
  TypeNameHistory(lanPascal).Clear();
  ParamsHistory(lanPascal).Clear();
  HistoryManager().GetHistory(QStringLiteral("Parameters")).Clear();
}

class ParamWizardEnvironment : public ::testing::Test {
protected:
  void SetUp() override {
    DelphiLanguageMode.store(dlmDelphi12Win32);
    InitializeSourceLanguages();
    InitHungarianLooksups();
    InitializeTypePresets();
    ClearParamWizardHistories();
    Clipboard().Clear();
  }
  void TearDown() override {
    ClearParamWizardHistories();
    Clipboard().Clear();
    FinalizeTypePresets();
    FreeHungarianLooksups();
    FinalizeSourceLanguages();
    FreePreferences();
  }
};

inline QStringList Rows(const TKvParamWizardFrame& Frame) {
  QStringList rows;
  TListViewEx* list = Frame.ParameterList();
  for (int i = 0; i < list->Items().Count(); ++i) rows << list->Items().Item(i)->Caption();
  return rows;
}

// The data of each row: the index in the list as loaded, -1 for a row made in the wizard.
inline QList<int> RowIndexes(const TKvParamWizardFrame& Frame) {
  QList<int> indexes;
  TListViewEx* list = Frame.ParameterList();
  for (int i = 0; i < list->Items().Count(); ++i)
    indexes << int(reinterpret_cast<intptr_t>(list->Items().Item(i)->Data()));
  return indexes;
}

// Selects the rows given (by index), the last one focused.
inline void SelectRows(TKvParamWizardFrame& Frame, std::initializer_list<int> Indexes) {
  TListViewEx* list = Frame.ParameterList();
  list->ClearSelection();
  for (int i : Indexes) list->Items().Item(i)->SetSelected(true);
  if (Indexes.size() > 0) list->Items().Item(*(Indexes.end() - 1))->SetFocused(true);
}

}  // namespace kyx::test
