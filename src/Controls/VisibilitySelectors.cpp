/*
 * Offers the visibilities of a source language for choice in the control that owns the enhancer: a
 * combo box, a radio group, a group box or a control that is an item target itself. The
 * constructor picks the target, and UpdateItems fills it with what the language supports and the
 * caller enabled. Each item carries its visibility as Value, because rows shift when some are left
 * out; reading and setting a visibility go through that value, not the row. A change of language
 * or enabled set reads the current visibility first, refills the target and selects the nearest
 * one still available.
 */
#include "Controls/VisibilitySelectors.h"

#include "Controls/Kyx.RadioGroup.h"
#include "Engine/SourceLanguages.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>

namespace kyx {

namespace {

const QStringView SVisibility = u"Visibility";
const QStringView SUnsupportedControlType = u"unsupported control type: %s";

// The room around the group box's buttons: left, top, right; and each button's margin.
constexpr int GroupPadLeft = 5;
constexpr int GroupPadTop = 28;
constexpr int ButtonMargin = 3;

// Keeps the group box's buttons in place when it is resized.
class TGroupBoxLayoutFilter : public QObject {
public:
  TGroupBoxLayoutFilter(QObject* Parent, std::function<void()> Arrange) : QObject(Parent), FArrange(std::move(Arrange)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Resize) GuardedCall(FArrange);
    return QObject::eventFilter(Watched, Event);
  }

private:
  std::function<void()> FArrange;
};

// Cuts the namespace off for the message: in "kyx::TRadioGroup" the last "::" is at 3, so the name
// starts at 5.
QString ControlClassName(const QObject* Object) {
  QString name = QString::fromLatin1(Object->metaObject()->className());
  const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
  return colons >= 0 ? name.mid(colons + 2) : name;
}

}  // namespace

// --- combo box -----------------------------------------------------------------------------

int TVisibilityEnhancerComboBox::GetItemIndex() const { return Target() ? Target()->currentIndex() : -1; }

TPickerItems TVisibilityEnhancerComboBox::GetItems() const {
  TPickerItems items;
  if (QComboBox* combo = Target())
    for (int i = 0; i < combo->count(); ++i) items.append({combo->itemText(i), combo->itemData(i).toInt()});
  return items;
}

void TVisibilityEnhancerComboBox::SetItems(const TPickerItems& Items) {
  QComboBox* combo = Target();
  if (!combo) return;
  // Refilling is silent: clear and the first addItem can both move the current index, and
  // listeners would take that for a choice.
  const QSignalBlocker blocker(combo);
  combo->clear();
  for (const TPickerItem& item : Items) combo->addItem(item.Text, item.Value);
  // A combo box makes its first added item current by itself; this brings back the state without a
  // choice.
  combo->setCurrentIndex(-1);
}

void TVisibilityEnhancerComboBox::SetItemIndex(int Index) {
  if (QComboBox* combo = Target()) combo->setCurrentIndex(Index < combo->count() ? Index : -1);
}

void TVisibilityEnhancerComboBox::LinkTarget() { Target()->setEditable(false); }

// --- radio group ---------------------------------------------------------------------------

int TVisibilityEnhancerRadioGroup::GetItemIndex() const { return Target() ? Target()->ItemIndex() : -1; }

TPickerItems TVisibilityEnhancerRadioGroup::GetItems() const {
  TPickerItems items;
  if (TRadioGroup* group = Target()) {
    const QVariantList values = group->property("kyxItemValues").toList();
    for (int i = 0; i < group->Items().size(); ++i) items.append({group->Items()[i], values.value(i).toInt()});
  }
  return items;
}

void TVisibilityEnhancerRadioGroup::SetItems(const TPickerItems& Items) {
  TRadioGroup* group = Target();
  if (!group) return;
  QStringList texts;
  QVariantList values;
  for (const TPickerItem& item : Items) {
    texts << item.Text;
    values << item.Value;
  }
  // The radio group keeps texts only: the values ride along as a property of the group.
  group->setProperty("kyxItemValues", values);
  // The selection is dropped before the texts change, so an old index does not meet the new texts.
  group->SetItemIndex(-1);
  group->SetItems(texts);
}

void TVisibilityEnhancerRadioGroup::SetItemIndex(int Index) {
  if (TRadioGroup* group = Target()) group->SetItemIndex(Index);
}

void TVisibilityEnhancerRadioGroup::LinkTarget() {
  Target()->SetColumns(2);
  Target()->SetCaption(SVisibility.toString());
}

// --- group box -----------------------------------------------------------------------------

TVisibilityEnhancerGroupBox::~TVisibilityEnhancerGroupBox() { SetTarget(nullptr); }

// Works without a box too: the items are kept, RebuildButtons returns at once, and a later
// LinkTarget shows them.
void TVisibilityEnhancerGroupBox::SetItems(const TPickerItems& Items) {
  FItems = Items;
  FItemIndex = -1;
  RebuildButtons();
}

void TVisibilityEnhancerGroupBox::SetItemIndex(int Index) {
  FItemIndex = (Index >= 0 && Index < FItems.size()) ? Index : -1;
  UpdateChecks();
}

// The buttons lie in the order of the enumeration, so the ordinal is the index; without a linked
// box the list is empty and the result is nullptr.
QRadioButton* TVisibilityEnhancerGroupBox::Button(TVisibility Visibility) const {
  return FButtons.value(static_cast<int>(Visibility));
}

void TVisibilityEnhancerGroupBox::LinkTarget() {
  new TGroupBoxLayoutFilter(this, [this] { RebuildButtons(); });
  Target()->installEventFilter(findChild<TGroupBoxLayoutFilter*>(QString(), Qt::FindDirectChildrenOnly));
  RebuildButtons();
}

void TVisibilityEnhancerGroupBox::UnlinkTarget() {
  qDeleteAll(FButtons);
  FButtons.clear();
  delete findChild<TGroupBoxLayoutFilter*>(QString(), Qt::FindDirectChildrenOnly);
}

void TVisibilityEnhancerGroupBox::RebuildButtons() {
  QGroupBox* box = Target();
  if (!box) return;
  // The buttons are made once and then only re-captioned, re-enabled and placed anew, so that
  // a resize of the box does not recreate them.
  if (FButtons.isEmpty()) {
    for (int v = scDefault; v <= scAutomated; ++v) {
      auto* button = new QRadioButton(box);
      // Auto-exclusive buttons would not let the checked one be unchecked, but no choice at all is
      // a valid state here; UpdateChecks does the exclusion instead.
      button->setAutoExclusive(false);
      QObject::connect(button, &QRadioButton::clicked, this, GuardedSlot([this, button] {
                         // Read at click time, since a later SetItems can give the button another
                         // index.
                         ButtonClicked(button->property("kyxItemIndex").toInt());
                       }));
      FButtons << button;
    }
  }
  QStringList texts;
  for (const TPickerItem& item : FItems) texts << item.Text;
  const int left = GroupPadLeft;
  const int top = GroupPadTop;
  // Half of what the pads leave, and not below 0 in a narrow box. A box 200 wide gives (200 - 16)
  // / 2 = 92, with the columns starting at 8 and 106.
  const int width = qMax(0, (box->width() - left - GroupPadLeft - 2 * ButtonMargin) / 2);
  for (int v = scDefault; v <= scAutomated; ++v) {
    QRadioButton* button = FButtons[v];
    const QString caption = VisibilityStr(static_cast<TVisibility>(v));
    // Button and item meet by caption: a visibility whose text is not among the items gets -1 and
    // is disabled, but keeps its place.
    const int index = int(texts.indexOf(caption));
    button->setText(caption);
    button->setProperty("kyxItemIndex", index);
    button->setEnabled(index >= 0);
    const int height = button->sizeHint().height();
    const int column = v / 4;
    const int row = v % 4;
    button->setGeometry(left + ButtonMargin + column * (width + 2 * ButtonMargin),
                        top + ButtonMargin + row * (height + 2 * ButtonMargin), width, height);
    button->show();
  }
  const int height = FButtons.first()->sizeHint().height();
  box->setMinimumHeight(top + 4 * (height + 2 * ButtonMargin) + ButtonMargin);
  // Both columns as wide as their widest caption ("strict protected"), so that none is cut.
  int widest = 0;
  for (QRadioButton* button : FButtons) widest = qMax(widest, button->sizeHint().width());
  // Raising the minimum can resize the box and enter this method again through the event filter;
  // the second pass finds the same minimum, so it ends there.
  box->setMinimumWidth(qMax(box->minimumWidth(), left + GroupPadLeft + 2 * ButtonMargin + 2 * widest));
  UpdateChecks();
}

void TVisibilityEnhancerGroupBox::UpdateChecks() {
  for (QRadioButton* button : FButtons) {
    const QSignalBlocker blocker(button);
    // Disabled buttons hold -1, the same as an empty choice, so without the test for 0 or more
    // they would all be checked.
    button->setChecked(FItemIndex >= 0 && button->property("kyxItemIndex").toInt() == FItemIndex);
  }
}

void TVisibilityEnhancerGroupBox::ButtonClicked(int Index) {
  if (Index != FItemIndex) FItemIndex = Index;
  // A click on the checked button unchecks it: it stays checked, as in an exclusive group.
  UpdateChecks();
  // Fires after a click, also one on the button already checked; SetItemIndex does not fire it.
  if (OnItemIndexChanged) OnItemIndexChanged();
}

// --- the enhancer --------------------------------------------------------------------------

TVisibilityEnhancer::TVisibilityEnhancer(QWidget* AOwner) : QObject(AOwner), FLanguage(DefaultLanguage) {
  // The first test that fits wins, so a control that is an item target itself gets no proxy. The
  // proxies are children of the enhancer and are freed with it.
  if (auto* target = dynamic_cast<IItemsTarget*>(AOwner)) {
    FTarget = target;
  } else if (auto* combo = qobject_cast<QComboBox*>(AOwner)) {
    auto* proxy = new TVisibilityEnhancerComboBox(this);
    proxy->SetTarget(combo);
    FTarget = proxy;
  } else if (auto* group = qobject_cast<TRadioGroup*>(AOwner)) {
    auto* proxy = new TVisibilityEnhancerRadioGroup(this);
    proxy->SetTarget(group);
    FTarget = proxy;
  } else if (auto* box = qobject_cast<QGroupBox*>(AOwner)) {
    auto* proxy = new TVisibilityEnhancerGroupBox(this);
    proxy->OnItemIndexChanged = [this] {
      if (OnItemIndexChanged) OnItemIndexChanged();
    };
    proxy->SetTarget(box);
    FTarget = proxy;
  } else {
    // Not a child yet: a half-made enhancer must not stay with the control.
    setParent(nullptr);
    throw ENotSupportedException(
        Format(SUnsupportedControlType, {AOwner ? ControlClassName(AOwner) : QStringLiteral("nil")}));
  }
  UpdateItems(scDefault);
}

TVisibilityEnhancer::~TVisibilityEnhancer() = default;

void TVisibilityEnhancer::SetLanguage(TSourceLanguage* Value) {
  if (Value == FLanguage) return;
  const TVisibility keep = Visibility();
  FLanguage = Value;
  UpdateItems(keep);
}

void TVisibilityEnhancer::SetEnabledVisibilities(TVisibilities Value) {
  if (Value == FEnabledVisibilities) return;
  const TVisibility keep = Visibility();
  FEnabledVisibilities = Value;
  UpdateItems(keep);
}

int TVisibilityEnhancer::ItemValue(int Index) const {
  const TPickerItems items = Items();
  return (Index >= 0 && Index < items.size()) ? items[Index].Value : 0;
}

TVisibility TVisibilityEnhancer::Visibility() const {
  const int value = ItemValue(ItemIndex());
  // ItemValue gives 0 for no selection, which could pass for a real value, so the index is tested
  // as well. Callers cannot tell no choice from scDefault.
  if (ItemIndex() < 0 || value < scDefault || value > scAutomated) return scDefault;
  return static_cast<TVisibility>(value);
}

void TVisibilityEnhancer::SetVisibility(TVisibility V) {
  const TPickerItems items = Items();
  if (items.isEmpty()) {
    UpdateItems(V);
    return;
  }
  // A visibility that is not offered is replaced first; if the replacement has no item either, the
  // selection stays as it was.
  if (!FAvailable.Contains(V)) V = Nearest(V);
  for (int i = 0; i < items.size(); ++i)
    if (items[i].Value == V) {
      SetItemIndex(i);
      return;
    }
}

TVisibility TVisibilityEnhancer::Nearest(TVisibility V) const {
  if (FLanguage) return FLanguage->NearestVisibility(V, FAvailable);
  // Without a language the answer may be scDefault even when that is not available, so UpdateItems
  // tests the result again.
  return FAvailable.Contains(V) ? V : scDefault;
}

void TVisibilityEnhancer::UpdateItems(TVisibility Keep) {
  const TVisibilities supported = FLanguage ? FLanguage->SupportedVisibilities() : AllVisibilities;
  FAvailable = supported * FEnabledVisibilities;
  TPickerItems items;
  for (int v = scDefault; v <= scAutomated; ++v) {
    const auto visibility = static_cast<TVisibility>(v);
    if (!FAvailable.Contains(visibility)) continue;
    // With ordinals 1 and 3 available, rows 0 and 1 get the values 1 and 3.
    items.append({FLanguage ? FLanguage->VisibilityStr(visibility) : VisibilityStr(visibility), v});
  }
  FTarget->SetItems(items);
  const TVisibility nearest = Nearest(Keep);
  if (!FAvailable.Contains(nearest)) return;
  for (int i = 0; i < items.size(); ++i)
    if (items[i].Value == nearest) {
      SetItemIndex(i);
      return;
    }
}

}  // namespace kyx
