// The Depgraf program's project options dialog: the analyzer's dialog with the program's window
// icon and hint image, and its group headers bold again after a change of screen.
#pragma once

#include "UnitDepsWidgets/DependencyOptsFrm.h"

namespace kyx {

class TVirtualImageList;

class TUnitDependencyOptionsForm : public TDependencyOptionsForm {
  Q_OBJECT
public:
  explicit TUnitDependencyOptionsForm(QWidget* AOwner = nullptr);
  ~TUnitDependencyOptionsForm() override;

  // Makes this class the options dialog's effective class (start-up).
  static void Register();

  // After a change of dots per inch: the group headers take the form's font, in bold.
  void ScaleChanged();

protected:
  bool event(QEvent* Event) override;

private:
  TVirtualImageList* FHintImages;
};

}  // namespace kyx
