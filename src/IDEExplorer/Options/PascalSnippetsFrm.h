// The "Code Snippets" page below "Pascal": the snippet tree of the Pascal snippet store in the
// options dialog. Every change goes to the store as it is made, so loading and applying have
// nothing to copy.
#pragma once

#include "Options/Kyx.Options.Frame.h"

namespace kyx {

class TKvCodeSnippetsFrame;

class TPascalCodeSnippetsForm : public TOptionsFrame {
  Q_OBJECT
public:
  explicit TPascalCodeSnippetsForm(QWidget* AParent = nullptr);
  ~TPascalCodeSnippetsForm() override;

  // The class object of the page ("Code Snippets", "PascalCode Snippets" below "Pascal").
  static TOptionsFrameClass Class();

  // Loads the Pascal snippet store into the tree.
  void Initialize() override;
  void ApplySettings() override;

  TKvCodeSnippetsFrame* CodeSnippetsFrame() const { return FCodeSnippetsFrame; }

private:
  TKvCodeSnippetsFrame* FCodeSnippetsFrame;
};

}  // namespace kyx
