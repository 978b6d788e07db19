// The hint directives button: a split button whose tool tip lists the current hint directives
// and all available ones, and whose click (on the button or on its drop-down part) edits them
// in the "Hint Directives" dialog.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/ComponentProxies.h"

#include <QString>

class QToolButton;

namespace kyx {

class THintDirs : public TComponentProxy<QToolButton> {
public:
  // Owned by AOwner (the dialog page); attach the button with SetTarget.
  explicit THintDirs(QObject* AOwner = nullptr);
  ~THintDirs() override;

  THintDirectives HintDirectives() const { return FHintDirectives; }
  // Stores the directives and refreshes the button's hint.
  void SetHintDirectives(THintDirectives Value);
  const QString& DeprecatedInfo() const { return FDeprecatedInfo; }
  // Stores the message and refreshes the button's hint.
  void SetDeprecatedInfo(const QString& Value);

  // "Current: [...]" and "Available: [...]" on two lines.
  QString HintText() const;
  // What a click on the button or its drop-down part does: edits the directives in the
  // dialog under the button; with OK the values and the hint are refreshed.
  void Click();

protected:
  // The button becomes a split button with hints on; the directives become the empty set.
  void LinkTarget() override;
  // The button's click and drop-down no longer reach the dialog.
  void UnlinkTarget() override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void UpdateHint();

  THintDirectives FHintDirectives;
  QString FDeprecatedInfo;
  QMetaObject::Connection FClicked;
};

// "[" + the keywords of Dirs in order, joined by ", ", + "]"; "deprecated" followed by a blank
// and DeprecatedInfo when that is not empty.
QString HintDirectivesList(THintDirectives Dirs, const QString& DeprecatedInfo);

}  // namespace kyx
