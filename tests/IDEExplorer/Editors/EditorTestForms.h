// The test dialog of the entity editor tests: an editable entity, its page (a name edit, a
// group-box visibility picker, the hint directives button), a documentation page and a
// creational wizard page, the dialog and its editor.
#pragma once

#include "Controls/HintDirBtns.h"
#include "Controls/VisibilitySelectors.h"
#include "IDEExplorer/Editors/Kyx.BaseEditor.Form.h"
#include "World/Kyx.Exceptions.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kyx::test {

// Gives the editor shell a complete but small dialog whose every step can be observed.
// TTestEntityEditor checks the part and hands it to the dialog; LoadSettings copies it into the
// page, the documentation frame and, if there is one, the wizard. On the way back, Validate cleans
// the page's input and ApplySettings writes it to the same entity. Public counters and switches
// let a test see which hooks ran or make one refuse. The static members outlive a single dialog,
// so their values carry over from one test to the next.
inline constexpr uint16_t etTestEntity = 7001;
// Converted with fromLatin1 when thrown, so the text has to stay within Latin-1.
inline constexpr char STestNameRequired[] = "The entity needs a name";

class TTestEntity : public TEditable {
public:
  uint16_t EditorType() const override { return etTestEntity; }
  QString Name;
  TVisibility Visibility = scPublic;
  THintDirectives HintDirectives;
  QString Documentation;
  // Whether its creational wizard applies.
  bool WizardAvailable = false;
  // Counted on the entity and not on the frame, so the number can still be read when the dialog is
  // gone.
  int WizardSaves = 0;
};

// Another class with the same number: the editor refuses it.
class TOtherEntity : public TEditable {
public:
  uint16_t EditorType() const override { return etTestEntity; }
};

// The constructor makes only the plain widgets. Visibility and HintDirs stay null until
// Initialize, and Load and ApplySettings use both without a check, so Initialize has to run first.
class TTestEditorPage : public TBaseEditorFrame {
  Q_OBJECT
public:
  explicit TTestEditorPage(QWidget* Parent = nullptr) : TBaseEditorFrame(Parent) {
    NameLabel = new QLabel(QStringLiteral("&Name:"), this);
    NameEdit = new QLineEdit(this);
    // With the buddy set, the mnemonic in "&Name:" moves the focus to the edit.
    NameLabel->setBuddy(NameEdit);
    VisibilityBox = new QGroupBox(QStringLiteral("Visibility"), this);
    VisibilityBox->setMinimumWidth(260);
    HintDirsButton = new QToolButton(this);
    HintDirsButton->setText(QStringLiteral("Hint Directives..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NameLabel);
    layout->addWidget(NameEdit);
    layout->addWidget(VisibilityBox);
    layout->addWidget(HintDirsButton, 0, Qt::AlignLeft);
    layout->addStretch(1);
    resize(DesignSize);
  }

  void Initialize() override {
    ++Initializations;
    FCaption = QStringLiteral("Entity");
    FTitle = QStringLiteral("Test Entity");
    Visibility = new TVisibilityEnhancer(VisibilityBox);
    HintDirs = new THintDirs(this);
    HintDirs->SetTarget(HintDirsButton);
  }
  QWidget* GetActiveControl() override { return NameEdit; }
  void Validate() override {
    // The trimmed text is put back into the edit because ApplySettings stores the edit's text as
    // it is. " Foo " is saved as "Foo", while a name of blanks becomes empty and is refused below.
    NameEdit->setText(NameEdit->text().trimmed());
    // "?" stands for a question the user declined: a refusal without message.
    if (NameEdit->text() == QStringLiteral("?")) throw EAbort();
    if (NameEdit->text().isEmpty()) throw EKvToolsException(QString::fromLatin1(STestNameRequired));
  }
  // Needs an earlier Load, which sets FEntity, and an earlier Validate, as nothing is checked
  // here.
  void ApplySettings() override {
    FEntity->Name = NameEdit->text();
    FEntity->Visibility = Visibility->Visibility();
    FEntity->HintDirectives = HintDirs->HintDirectives();
  }
  // Answers from the edit, so a name that is typed but not yet applied is already used. For other
  // macros it returns false and leaves Value alone.
  bool ResolveDocMacro(const QString& Macro, QString& Value) override {
    if (Macro.compare(QStringLiteral("membername"), Qt::CaseInsensitive) != 0) return false;
    Value = NameEdit->text();
    return true;
  }
  void Load(TTestEntity* Entity) {
    // Declared first so that it lives until the method returns and covers the setters below, which
    // change the controls just as user input would.
    const TLoadingScope loading(*this);
    // Kept as a plain pointer for ApplySettings; the page does not own the entity, which has to
    // outlive it.
    FEntity = Entity;
    NameEdit->setText(Entity->Name);
    Visibility->SetVisibility(Entity->Visibility);
    HintDirs->SetHintDirectives(Entity->HintDirectives);
  }

  // The page's design size, for the next page made (the size tests change it).
  static inline QSize DesignSize{420, 260};
  int Initializations = 0;
  QLabel* NameLabel;
  QLineEdit* NameEdit;
  QGroupBox* VisibilityBox;
  QToolButton* HintDirsButton;
  TVisibilityEnhancer* Visibility = nullptr;
  THintDirs* HintDirs = nullptr;

private:
  TTestEntity* FEntity = nullptr;
};

class TTestDocFrame : public TEditorDocFrame {
  Q_OBJECT
public:
  explicit TTestDocFrame(QWidget* Parent) : TEditorDocFrame(Parent), Memo(new QPlainTextEdit(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo);
  }
  void LoadDocumentation(TEditable* Item) override {
    ++Loads;
    // The cast is unchecked, so Item has to be a TTestEntity.
    Memo->setPlainText(static_cast<TTestEntity*>(Item)->Documentation);
  }
  void SaveDocumentation(TEditable* Item) override { static_cast<TTestEntity*>(Item)->Documentation = Memo->toPlainText(); }
  QWidget* DocMemo() override { return Memo; }

  QPlainTextEdit* Memo;
  int Loads = 0;
};

class TTestCreationalFrame : public TEditorCreationalFrame {
  Q_OBJECT
public:
  explicit TTestCreationalFrame(QWidget* Parent) : TEditorCreationalFrame(Parent), Combo(new QComboBox(this)) {
    Combo->addItems({QStringLiteral("Create"), QStringLiteral("CreateNew")});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Constructor:"), this));
    layout->addWidget(Combo);
    layout->addStretch(1);
  }
  // Entity is null until the dialog's LoadSettings sets it, and the wizard counts as not available
  // until then.
  bool Available() override { return Entity && Entity->WizardAvailable; }
  // Keeps each argument in call order, so both the number of calls and their values can be
  // checked.
  void SignatureChanged(bool Changed) override { SignatureCalls << Changed; }
  QWidget* ConstructorCombo() override { return Combo; }
  void SaveWizardData() override {
    if (Entity) ++Entity->WizardSaves;
  }

  QComboBox* Combo;
  TTestEntity* Entity = nullptr;
  QList<bool> SignatureCalls;
};

class TTestEditorForm : public TBaseEditorForm {
  Q_OBJECT
public:
  // Counts over all instances, so a test compares the values before and after instead of expecting
  // a fixed number.
  explicit TTestEditorForm(QWidget* AOwner = nullptr) : TBaseEditorForm(AOwner) { ++Constructions; }

  TTestEditorPage* Page() { return static_cast<TTestEditorPage*>(EditorFrame()); }
  TTestEntity* Entity() const { return static_cast<TTestEntity*>(CodeItem()); }
  using TBaseEditorForm::AdjustFormSize;

  static inline int Constructions = 0;
  // Set to false to make the dialog refuse a change of tab.
  bool AllowTabChange = true;
  int LoadStates = 0;
  int SaveStates = 0;
  int Clears = 0;

protected:
  TBaseEditorFrame* CreateEditorFrame(QWidget* Parent) override { return TBaseFrame::Create<TTestEditorPage>(Parent); }
  bool CanChangeTab() override { return AllowTabChange; }
  void LoadSettings() override {
    Page()->Load(Entity());
    LoadDocumentation();
    // Without a creational frame the pointer is null and the step is skipped.
    if (auto* wizard = static_cast<TTestCreationalFrame*>(CreationalWizardFrame())) wizard->Entity = Entity();
  }
  void ClearSettings() override { ++Clears; }
  void LoadState() override { ++LoadStates; }
  void SaveState() override { ++SaveStates; }
};

class TTestEntityEditor : public TBaseEditor<TTestEditorForm> {
public:
  explicit TTestEntityEditor(TEditable* Part) : TBaseEditor(Part) {
    // The type is checked here because the number cannot tell: TOtherEntity reports the same one.
    // The dialog gets the entity only after this check has passed.
    TTestEntity* entity = PartAs<TTestEntity>(Part);
    Instance()->SetCodeItem(entity);
  }
  // Has to equal the number TTestEntity reports, as that number links a part to its editor.
  static uint16_t EditorType() { return etTestEntity; }
};

}  // namespace kyx::test
