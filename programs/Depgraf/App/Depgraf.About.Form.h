// The about box of the Depgraf program.
#pragma once

#include "Controls/Kyx.Base.Form.h"

class QLabel;

namespace kyx {

class TVornAboutForm : public TBaseForm {
  Q_OBJECT
public:
  // The product's web site.
  static QString WebAddress();

  explicit TVornAboutForm(QWidget* AOwner = nullptr);
  ~TVornAboutForm() override;

  QLabel* lblVersion = nullptr;
  QLabel* lblCopyright = nullptr;
  QLabel* lblWebLink = nullptr;

  // Opens the web site with the system's browser; raises EKvToolsException when that fails.
  void OpenWebLink();
};

}  // namespace kyx
