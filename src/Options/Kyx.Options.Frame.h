// The base of every options page, and the class objects that describe a page class in the
// options dialog's tree: its caption, identifier, parent path and image.
#pragma once

#include "Controls/Kyx.Base.Frame.h"

#include <QString>
#include <utility>

class QWidget;

namespace kyx {

class TOptionsFrame;
class TStrings;

// The class object of an options page class. A page class derives its class object from its
// base's, so that a class function calling another (OptionsID from OptionsParent) sees the
// descendant's override.
class TOptionsFrameClassRef {
public:
  virtual ~TOptionsFrameClassRef() = default;
  // The page class's name (the help topic of the page).
  virtual QString ClassName() const = 0;
  // The page's caption.
  virtual QString Description() const = 0;
  // The page's identifier.
  virtual QString OptionsID() const = 0;
  // The parent path in the tree, identifiers separated by "\"; empty for a top-level page.
  virtual QString OptionsParent() const { return {}; }
  // The page's image; -1 for none.
  virtual int TabImageIndex() const { return -1; }
  // A new page of the class (constructed, then initialised as every frame).
  virtual TOptionsFrame* Create(QWidget* AOwner) const = 0;
};
using TOptionsFrameClass = const TOptionsFrameClassRef*;

class TOptionsFrame : public TBaseFrame {
  Q_OBJECT
public:
  explicit TOptionsFrame(QWidget* AParent = nullptr);
  ~TOptionsFrame() override;

  // One-time set-up, called right after the dialog created the page. Empty.
  virtual void Initialize() {}
  // Whether the page's values may be applied. True. A page that refuses may raise a
  // user-level error that the dialog shows.
  virtual bool Validate() { return true; }
  // Copies the controls into the option objects. Empty.
  virtual void ApplySettings() {}
  // Stores the controls as defaults. Empty.
  virtual void ApplySettingsAsDefault() {}
  // Fills the controls with default values. Empty.
  virtual void LoadDefaultSettings() {}
  // Copies the option objects into the controls. Empty.
  virtual void LoadSettings() {}

  int HelpContext() const { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }

private:
  int FHelpContext = 0;
};

// The class object of a page class T whose caption, identifier and class name are fixed texts,
// at the top of the tree.
template <typename T>
class TOptionsFrameClassOf : public TOptionsFrameClassRef {
public:
  TOptionsFrameClassOf(QString AClassName, QString ADescription, QString AOptionsID)
      : FClassName(std::move(AClassName)), FDescription(std::move(ADescription)), FOptionsID(std::move(AOptionsID)) {}
  QString ClassName() const override { return FClassName; }
  QString Description() const override { return FDescription; }
  QString OptionsID() const override { return FOptionsID; }
  TOptionsFrame* Create(QWidget* AOwner) const override { return TBaseFrame::Create<T>(AOwner); }

private:
  QString FClassName;
  QString FDescription;
  QString FOptionsID;
};

// The class object of a page class T below a parent page: its identifier is the parent's
// identifier followed directly by IDSuffix ("Pascal" + "Sorting").
template <typename T>
class TOptionsFrameChildClassOf : public TOptionsFrameClassOf<T> {
public:
  TOptionsFrameChildClassOf(QString AClassName, QString ADescription, QString AParent, QString AIDSuffix)
      : TOptionsFrameClassOf<T>(std::move(AClassName), std::move(ADescription), QString()),
        FParent(std::move(AParent)),
        FIDSuffix(std::move(AIDSuffix)) {}
  QString OptionsID() const override { return OptionsParent() + FIDSuffix; }
  QString OptionsParent() const override { return FParent; }

private:
  QString FParent;
  QString FIDSuffix;
};

// Replaces Target's lines with the names of the screen's fonts, in the screen's order,
// leaving out every name that begins with "@".
void LoadScreenFonts(TStrings* Target);

}  // namespace kyx
