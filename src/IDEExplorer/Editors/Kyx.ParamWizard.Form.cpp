/*
 * Puts the parameter wizard page into a modal dialog and makes that dialog the editor of
 * TParamWizardData. The editor's Execute hands its data to ExecuteEx, which builds a dialog, loads
 * the data, runs it and, on OK, stores the result. Two free functions register the editor with the
 * editor factory and take it out again.
 */
#include "IDEExplorer/Editors/Kyx.ParamWizard.Form.h"

#include "Controls/KindBtns.h"
#include "Editing/ModuleEditors.h"
#include "Engine/ParamLists.h"
#include "IDEExplorer/Editors/Kyx.ParamWizard.Frame.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Vcl/Dialogs.h"
#include "World/Kyx.Messaging.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <memory>

namespace kyx {

TKvParamWizardForm::TKvParamWizardForm(QWidget* AOwner) : TWizardDialog(AOwner) {
  setObjectName(QStringLiteral("KvParamWizardForm"));
  setWindowTitle(QStringLiteral("Parameter Wizard"));
  auto* layout = new QVBoxLayout(this);
  FParamWizard = TBaseFrame::Create<TKvParamWizardFrame>(this);
  FParamWizard->setObjectName(QStringLiteral("ParamWizard"));
  FParamWizard->RenameBox()->setText(QStringLiteral("Propagate &Renamed parameters"));
  layout->addWidget(FParamWizard, 1);
  auto* pnlBottom = new QWidget(this);
  pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
  auto* bottom = new QVBoxLayout(pnlBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  AddButtonRow(bottom);
  layout->addWidget(pnlBottom);
  OKBtn()->setDefault(true);
  RestorePlacement(549, 219);
}

TKvParamWizardForm::~TKvParamWizardForm() = default;

bool TKvParamWizardForm::LoadData(TParamWizardData& Data) {
  // The language goes in first, because SetParameters parses the list with it.
  FParamWizard->SetLanguage(Data.Language);
  FParamWizard->BeforeShowing();
  try {
    FParamWizard->SetParameters(Data.Params);
  } catch (const EParamListError&) {
    TMessageDlg::Error(nullptr,
                       QStringLiteral("Cannot run wizard: Unsupported syntax in parameter list.\r\n") + Data.Params);
    return false;
  }
  // The rows must be loaded by now: renaming searches them for Data.NewParam, and a new row gets a
  // name that none of them has.
  switch (Data.Operation) {
    case pwoAddParam:
      AddParameter(Data);
      break;
    case pwoRenameParam:
      FParamWizard->RenameParameter(Data.NewParam);
      break;
    case pwoInvoke:
      break;
  }
  if (!Data.EnableRename) FParamWizard->SetParamRenameEnabled(false);
  return true;
}

void TKvParamWizardForm::AddParameter(TParamWizardData& Data) { FParamWizard->AddNewParam(Data.NewParam, Data.NewParamType); }

void TKvParamWizardForm::StoreData(TParamWizardData& Data) {
  // The dialog has closed, but the page still holds its rows and the original list, from which the
  // renames are worked out.
  Data.Params = FParamWizard->Parameters();
  FParamWizard->GetRenamedParams(Data.Renamed());
  FParamWizard->SaveState();
}

bool TKvParamWizardForm::ExecuteEx(TParamWizardData& Data) {
  std::unique_ptr<TKvParamWizardForm> form(TBaseForm::Create<TKvParamWizardForm>());
  if (!form->LoadData(Data)) return false;
  if (form->exec() != mrOk) return false;
  form->StoreData(Data);
  return true;
}

void TKvParamWizardForm::CheckClose() { FParamWizard->CloseQuery(); }

// --- the editor --------------------------------------------------------------------------------

namespace {

// A null Part and a part of another type both give a null cast and end in the exception.
TParamWizardData* ParamWizardDataOf(TEditable* Part) {
  auto* data = dynamic_cast<TParamWizardData*>(Part);
  if (!data) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return data;
}

}  // namespace

// FData points to Part itself and is not deleted here, so Part must outlive the editor.
TParameterWizardEditor::TParameterWizardEditor(TEditable* Part) : TKvEditor(Part), FData(ParamWizardDataOf(Part)) {}

uint16_t TParameterWizardEditor::EditorType() { return etParameterWizard; }

bool TParameterWizardEditor::Execute() { return TKvParamWizardForm::ExecuteEx(*FData); }

void InitializeParamWizardForm() {
  // Without a factory there is nothing to register with, and the call does nothing.
  if (EditorFactory) EditorFactory->RegisterEditors({EditorClassOf<TParameterWizardEditor>()});
}

void FinalizeParamWizardForm() {
  if (EditorFactory) EditorFactory->UnregisterEditors({EditorClassOf<TParameterWizardEditor>()});
}

}  // namespace kyx
