/*
 * Shows the shared snippet frame as an options page, filling its whole area: initializing points
 * the frame at the Pascal store, and applying asks it to save.
 */
#include "IDEExplorer/Options/PascalSnippetsFrm.h"

#include "WizardForms/CodeSnippetTypeFrm.h"
#include "World/DataTyp.h"

#include <QVBoxLayout>

namespace kyx {

TPascalCodeSnippetsForm::TPascalCodeSnippetsForm(QWidget* AParent)
    : TOptionsFrame(AParent), FCodeSnippetsFrame(TBaseFrame::Create<TKvCodeSnippetsFrame>(this)) {
  FCodeSnippetsFrame->setObjectName(QStringLiteral("CodeSnippetsFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FCodeSnippetsFrame);
}

TPascalCodeSnippetsForm::~TPascalCodeSnippetsForm() = default;

TOptionsFrameClass TPascalCodeSnippetsForm::Class() {
  // Built once on the first call and kept until the program ends, so callers may hold the returned
  // pointer and compare by it.
  static const TOptionsFrameChildClassOf<TPascalCodeSnippetsForm> instance(
      QStringLiteral("TPascalCodeSnippetsForm"), QStringLiteral("Code Snippets"), QStringLiteral("Pascal"),
      QStringLiteral("Code Snippets"));
  return &instance;
}

void TPascalCodeSnippetsForm::Initialize() { FCodeSnippetsFrame->SetStoreLanguage(lanPascal); }

void TPascalCodeSnippetsForm::ApplySettings() { FCodeSnippetsFrame->Save(); }

}  // namespace kyx
