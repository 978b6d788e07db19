// A radio group: a group box of exclusive radio buttons, one per item, laid out in columns
// (top to bottom, then the next column), with the index of the checked item.
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace kyx {

class TRadioGroup : public QGroupBox {
  Q_OBJECT
public:
  explicit TRadioGroup(QWidget* Parent = nullptr);
  ~TRadioGroup() override;

  // The captions, one radio button each; setting them rebuilds the buttons and clears the
  // index when it lies outside the new items.
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& Value);
  // The checked item, -1 for none. A value outside the items checks none.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int Value);
  // At least 1.
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  // The group's caption.
  QString Caption() const { return title(); }
  void SetCaption(const QString& Value) { setTitle(Value); }
  QRadioButton* Button(int Index) const { return FButtons.value(Index); }

Q_SIGNALS:
  // A radio button was clicked and checked another item (not when set from code).
  void itemClicked(int Index);

private:
  void RebuildButtons();
  void ArrangeButtons();

  QStringList FItems;
  QList<QRadioButton*> FButtons;
  QButtonGroup* FGroup;
  QGridLayout* FLayout;
  int FItemIndex = -1;
  int FColumns = 1;
};

}  // namespace kyx
