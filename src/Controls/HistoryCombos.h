// Binds a combo box to a named most-recently-used history of the history manager.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QComboBox;

namespace kyx {

// The key that switches the history off: nothing is loaded or recorded.
inline constexpr QStringView NoHistoryKey = u"{-}";

class TComboHistory : public QObject {
  Q_OBJECT
public:
  TComboHistory(QObject* AOwner, QComboBox* AControl);
  ~TComboHistory() override;

  QComboBox* Control() const;
  // A new combo box gets 16 visible rows; a freed one is dropped.
  void SetControl(QComboBox* Value);
  QString HistoryKey() const { return FHistoryKey; }
  // Stored without leading and trailing blanks.
  void SetHistoryKey(const QString& Value);
  int MaxEntries() const { return FMaxEntries; }
  void SetMaxEntries(int Value) { FMaxEntries = Value; }

  // The combo box (existing and enabled) gets the history's entries.
  void LoadHistory();
  // The combo box's text, when not empty, goes to the top of the history.
  void CommitText();
  // Sets the text; the box completes typed text only when AText is empty or blank.
  void AdjustAutoComplete(const QString& AText);

private:
  bool HasHistory() const;

  QPointer<QComboBox> FControl;
  QString FHistoryKey;
  int FMaxEntries = -1;
};

}  // namespace kyx
