// The "Win32 Eventhandlers" page: the options of the add-in's editor of event properties in
// the form designer (whether it replaces the IDE's own editor, how new handler names join the
// component and event names, where new handlers go, the to-do item, the rename propagation and
// the component classes left to the IDE's editor). Its published properties carry the names of
// the method property options and are copied by name.
#pragma once

#include "Options/Kyx.Options.Frame.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace kyx {

class TKyxMethodPropertyOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool AddToDoItem READ AddToDoItem WRITE SetAddToDoItem)
  Q_PROPERTY(QString ConcatStr READ ConcatStr WRITE SetConcatStr)
  Q_PROPERTY(QString ExcludedClasses READ ExcludedClasses WRITE SetExcludedClasses)
  Q_PROPERTY(bool ImplementationSorted READ ImplementationSorted WRITE SetImplementationSorted)
  Q_PROPERTY(bool RedivedErivivo READ RedivedErivivo WRITE SetRedivedErivivo)
  Q_PROPERTY(bool InterfaceSorted READ InterfaceSorted WRITE SetInterfaceSorted)
  Q_PROPERTY(bool OnCreateAsCtor READ OnCreateAsCtor WRITE SetOnCreateAsCtor)
  Q_PROPERTY(bool ReplaceEnabled READ ReplaceEnabled WRITE SetReplaceEnabled)

public:
  explicit TKyxMethodPropertyOptionsForm(QWidget* AParent = nullptr);
  ~TKyxMethodPropertyOptionsForm() override;

  // The class object of the page ("Win32 Eventhandlers", "MethodProperty" below "Pascal").
  static TOptionsFrameClass Class();

  // The method property options into the page (nothing while the designer's editor is not
  // started), then the enabling rule and the sample.
  void LoadSettings() override;
  // While the editor is enabled, "A" followed by the concatenation string must be a simple
  // Pascal identifier, else EKvToolsException "Invalid event handler concatenation string
  // \"%s\"".
  bool Validate() override;
  // The page into the method property options.
  void ApplySettings() override;

  bool AddToDoItem() const;
  void SetAddToDoItem(bool Value);
  QString ConcatStr() const;
  void SetConcatStr(const QString& Value);
  // The memo's class names (one a line, blank lines left out) as one comma text.
  QString ExcludedClasses() const;
  void SetExcludedClasses(const QString& Value);
  bool ImplementationSorted() const;
  void SetImplementationSorted(bool Value);
  bool RedivedErivivo() const;
  void SetRedivedErivivo(bool Value);
  bool InterfaceSorted() const;
  void SetInterfaceSorted(bool Value);
  bool OnCreateAsCtor() const;
  void SetOnCreateAsCtor(bool Value);
  bool ReplaceEnabled() const;
  void SetReplaceEnabled(bool Value);

  QCheckBox* ReplaceEnabledBox() const { return FReplaceEnabled; }
  QLineEdit* ConcatEdit() const { return FConcatStr; }
  QLineEdit* SampleEdit() const { return FSample; }
  QPlainTextEdit* ExcludedClassesMemo() const { return FExcludedClasses; }
  // The check boxes that follow the enable box.
  QList<QCheckBox*> DependentBoxes() const;

private:
  void BuildLayout();
  // Every other box of the group and the concatenation edit follow the enable box.
  void EnablingRule();
  // "Button", the concatenation string and "Click".
  void UpdateSample();

  QCheckBox* FAddToDoItem = nullptr;
  QLineEdit* FConcatStr = nullptr;
  QPlainTextEdit* FExcludedClasses = nullptr;
  QCheckBox* FImplementationSorted = nullptr;
  QCheckBox* FRedivedErivivo = nullptr;
  QCheckBox* FInterfaceSorted = nullptr;
  QCheckBox* FOnCreateAsCtor = nullptr;
  QCheckBox* FReplaceEnabled = nullptr;
  QLineEdit* FExampleEvent = nullptr;
  QLineEdit* FSample = nullptr;
};

}  // namespace kyx
