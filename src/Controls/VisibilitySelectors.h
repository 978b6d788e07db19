// Visibility pickers: a combo box, a radio group or a group box of radio buttons that offers
// the visibilities the source language supports and the dialog allows, in the visibilities'
// order, each item carrying its visibility's ordinal.
#pragma once

#include "Common/KvEngineDefs.h"
#include "Controls/ComponentProxies.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class QComboBox;
class QGroupBox;
class QRadioButton;

namespace kyx {

class TRadioGroup;
class TSourceLanguage;

// One item of a picker: its text and the value it stands for.
struct TPickerItem {
  QString Text;
  int Value = 0;
  bool operator==(const TPickerItem&) const = default;
};
using TPickerItems = QList<TPickerItem>;

// What a picker reads and writes: the items and the selected index. A control that implements
// it is driven directly; the standard controls get a proxy.
class IItemsTarget {
public:
  virtual int GetItemIndex() const = 0;
  virtual TPickerItems GetItems() const = 0;
  // Replaces every item at once; the selection is cleared.
  virtual void SetItems(const TPickerItems& Items) = 0;
  // -1 selects none.
  virtual void SetItemIndex(int Index) = 0;

protected:
  ~IItemsTarget() = default;
};

// The proxy of a combo box: its items and index; the combo becomes a drop-down list.
class TVisibilityEnhancerComboBox : public TComponentProxy<QComboBox>, public IItemsTarget {
public:
  using TComponentProxy::TComponentProxy;
  int GetItemIndex() const override;
  TPickerItems GetItems() const override;
  void SetItems(const TPickerItems& Items) override;
  void SetItemIndex(int Index) override;

protected:
  void LinkTarget() override;
};

// The proxy of a radio group: its items and index; the group gets 2 columns and the caption
// "Visibility".
class TVisibilityEnhancerRadioGroup : public TComponentProxy<TRadioGroup>, public IItemsTarget {
public:
  using TComponentProxy::TComponentProxy;
  int GetItemIndex() const override;
  TPickerItems GetItems() const override;
  void SetItems(const TPickerItems& Items) override;
  void SetItemIndex(int Index) override;

protected:
  void LinkTarget() override;
};

// The proxy of a group box: its own items and index, shown as eight radio buttons in two
// columns of four, one per visibility whatever the items hold; those not offered are
// disabled. A click selects the button's item and runs OnItemIndexChanged.
class TVisibilityEnhancerGroupBox : public TComponentProxy<QGroupBox>, public IItemsTarget {
public:
  using TComponentProxy::TComponentProxy;
  ~TVisibilityEnhancerGroupBox() override;
  int GetItemIndex() const override { return FItemIndex; }
  TPickerItems GetItems() const override { return FItems; }
  void SetItems(const TPickerItems& Items) override;
  void SetItemIndex(int Index) override;

  // The radio button of a visibility (nullptr before linking).
  QRadioButton* Button(TVisibility Visibility) const;
  std::function<void()> OnItemIndexChanged;

protected:
  void LinkTarget() override;
  void UnlinkTarget() override;

private:
  void RebuildButtons();
  void UpdateChecks();
  void ButtonClicked(int Index);

  TPickerItems FItems;
  int FItemIndex = -1;
  QList<QRadioButton*> FButtons;
};

class TVisibilityEnhancer : public QObject {
public:
  // AOwner is the control to drive, which owns the enhancer: an IItemsTarget, a QComboBox, a
  // TRadioGroup or a QGroupBox; any other class raises ENotSupportedException
  // "unsupported control type: <class>". Then the items are built.
  explicit TVisibilityEnhancer(QWidget* AOwner);
  ~TVisibilityEnhancer() override;

  // The language whose visibilities are offered (DefaultLanguage at first; none offers all
  // eight). A change rebuilds the items keeping the current visibility.
  TSourceLanguage* Language() const { return FLanguage; }
  void SetLanguage(TSourceLanguage* Value);
  // The visibilities the dialog allows (all at first). A change rebuilds the items keeping
  // the current visibility.
  TVisibilities EnabledVisibilities() const { return FEnabledVisibilities; }
  void SetEnabledVisibilities(TVisibilities Value);
  // What is offered: the language's visibilities that are enabled.
  TVisibilities Available() const { return FAvailable; }

  // The selected item's visibility; scDefault when none is selected.
  TVisibility Visibility() const;
  // Selects V, or the language's nearest offered visibility when V is not offered; with no
  // item of that value the selection stays.
  void SetVisibility(TVisibility V);

  int ItemIndex() const { return FTarget->GetItemIndex(); }
  void SetItemIndex(int Index) { FTarget->SetItemIndex(Index); }
  TPickerItems Items() const { return FTarget->GetItems(); }
  // The value of an item; 0 outside the items.
  int ItemValue(int Index) const;
  IItemsTarget* Target() const { return FTarget; }

  // Runs when the user picks a radio button of a group box picker (the other controls' own
  // change signals serve their dialogs).
  std::function<void()> OnItemIndexChanged;

private:
  TVisibility Nearest(TVisibility V) const;
  void UpdateItems(TVisibility Keep);

  IItemsTarget* FTarget = nullptr;
  TSourceLanguage* FLanguage;
  TVisibilities FEnabledVisibilities = AllVisibilities;
  TVisibilities FAvailable;
};

}  // namespace kyx
