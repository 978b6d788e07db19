// The "Hint Directives" dialog: the four hint directives a declaration may carry (deprecated,
// with its message, platform, library, experimental), edited with check boxes, and
// EditHintDirectives, which runs it under a reference control.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/FormEx.h"

#include <QPoint>
#include <QRect>
#include <QSize>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kyx {

class TKindButton;

class TKvHintDirsForm : public TFormEx {
  Q_OBJECT
public:
  explicit TKvHintDirsForm(QWidget* AOwner = nullptr);
  ~TKvHintDirsForm() override;

  // The check boxes from the four directives the dialog shows, the message edit from
  // DeprecatedInfo (enabled only while "&deprecated" is checked).
  void LoadDirectives(THintDirectives Dirs, const QString& DeprecatedInfo);
  // Dirs with its four shown directives taken from the check boxes; the others (align) stay
  // as they are in Dirs.
  THintDirectives StoreDirectives(THintDirectives Dirs) const;
  QString DeprecatedInfo() const;

  QLabel* Label1() const { return FLabel1; }
  QCheckBox* DeprecatedBox() const { return FDeprecatedBox; }
  QLineEdit* DeprecatedInfoEdit() const { return FDeprecatedInfoEdit; }
  QCheckBox* PlatformBox() const { return FPlatformBox; }
  QCheckBox* LibraryBox() const { return FLibraryBox; }
  QCheckBox* ExperimentalBox() const { return FExperimentalBox; }
  TKindButton* OKBtn() const { return FOKBtn; }
  TKindButton* CancelBtn() const { return FCancelBtn; }

private:
  QLabel* FLabel1;
  QCheckBox* FDeprecatedBox;
  QLineEdit* FDeprecatedInfoEdit;
  QCheckBox* FPlatformBox;
  QCheckBox* FLibraryBox;
  QCheckBox* FExperimentalBox;
  TKindButton* FOKBtn;
  TKindButton* FCancelBtn;
};

// The directives the dialog shows.
inline constexpr THintDirectives EditableHintDirectives{hdDeprecated, hdPlatform, hdLibrary, hdExperimental};

// Where a dialog of DialogSize goes under a reference point P (the reference control's
// bottom-left corner on the screen), kept inside WorkArea.
QPoint HintDirsFormPosition(QPoint P, QSize DialogSize, const QRect& WorkArea);

// Shows the dialog modally, placed under Ref (inside the work area of Ref's monitor) when Ref
// is given. True when closed with OK, and only then are Dirs (its four shown directives; the
// others stay) and DeprecatedInfo replaced.
bool EditHintDirectives(THintDirectives& Dirs, QString& DeprecatedInfo, QWidget* Ref);

}  // namespace kyx
