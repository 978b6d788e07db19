// The option page "Documentation": the explorer's documentation pane, the documentation
// editors' font and wrapping, and the Pascal documentation comment profile. Its published
// properties carry the names of the documentation options and are copied by name.
#pragma once

#include "OptionsModel/JarnexOpts.h"
#include "Options/Kyx.Options.Frame.h"

#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kyx {

class TKyxDocProfileFrame;
class TOptionFontControls;

class TKyxDocOptionsForm : public TOptionsFrame {
  Q_OBJECT
  Q_PROPERTY(bool ApplyWrapped READ ApplyWrapped WRITE SetApplyWrapped)
  Q_PROPERTY(int CustomFormState READ CustomFormState WRITE SetCustomFormState)
  Q_PROPERTY(bool DefaultFont READ DefaultFont WRITE SetDefaultFont)
  Q_PROPERTY(kyx::TDocPaneOneLinerMode DocPaneOneLinerMode READ DocPaneOneLinerMode WRITE SetDocPaneOneLinerMode)
  Q_PROPERTY(bool ShowDocPane READ ShowDocPane WRITE SetShowDocPane)
  Q_PROPERTY(bool Unwrap READ Unwrap WRITE SetUnwrap)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_PROPERTY(int WrapWidth READ WrapWidth WRITE SetWrapWidth)

public:
  explicit TKyxDocOptionsForm(QWidget* AParent = nullptr);
  ~TKyxDocOptionsForm() override;

  // The class object of the page ("Documentation", "Documentation" below "General").
  static TOptionsFrameClass Class();

  void Initialize() override;
  // The documentation options and the Pascal profile.
  void LoadSettings() override;
  // The custom font size, then the profile's signatures.
  bool Validate() override;
  // Into the documentation options and the Pascal profile under one lock.
  void ApplySettings() override;

  bool ApplyWrapped() const;
  void SetApplyWrapped(bool Value);
  // Always 0; writes are ignored.
  int CustomFormState() const { return 0; }
  void SetCustomFormState(int) {}
  bool DefaultFont() const;
  void SetDefaultFont(bool Value);
  TDocPaneOneLinerMode DocPaneOneLinerMode() const;
  void SetDocPaneOneLinerMode(TDocPaneOneLinerMode Value);
  bool ShowDocPane() const;
  void SetShowDocPane(bool Value);
  bool Unwrap() const;
  void SetUnwrap(bool Value);
  bool WordWrap() const;
  void SetWordWrap(bool Value);
  int WrapWidth() const;
  void SetWrapWidth(int Value);

  TKyxDocProfileFrame* PascalProfile() const { return FPascalProfile; }
  QCheckBox* CustomFontBox() const;
  QComboBox* FontSizeCombo() const;

private:
  void CustomFontRule();

  std::unique_ptr<TOptionFontControls> FFont;
  QCheckBox* FApplyWrapped = nullptr;
  QComboBox* FDocPaneOneLinerMode = nullptr;
  QCheckBox* FShowDocPane = nullptr;
  QCheckBox* FUnwrap = nullptr;
  QCheckBox* FWordWrap = nullptr;
  QSpinBox* FWrapWidth = nullptr;
  TKyxDocProfileFrame* FPascalProfile = nullptr;
};

}  // namespace kyx
