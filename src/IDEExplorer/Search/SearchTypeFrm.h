// The locate-type dialog "Open Module containing Type": every class-like type the known-modules
// cache knows for a language, filtered by a part of the name as the user types; OK opens the
// declaring unit in the IDE and scrolls to the type.
//
// The list is a model over the loaded type references and a delegate that draws each row (the
// name, then the module's file in grey): a keystroke re-filters an index list, it never refills
// item widgets. The references are sorted once when loaded, so the filtered rows come out
// sorted; a text that extends the previous one filters only the previous matches.
#pragma once

#include "Controls/FormEx.h"
#include "Platform/Vcl/Graphics.h"
#include "World/DataTyp.h"

#include <QAbstractListModel>
#include <QColor>
#include <QString>
#include <QStyledItemDelegate>
#include <cstdint>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace kyx {

class TModuleTypeRef;
class TModuleTypeRefs;

// The grey of the module file names: RGB 160, 160, 164.
inline constexpr TColor SearchTypeModuleColor = ColorOf(0x00A4A0A0);

// The filter behind the dialog, without widgets: the type references sorted by name ignoring
// case (duplicates kept, in load order), and the rows that match the text.
class TSearchTypeMatcher {
public:
  TSearchTypeMatcher();
  ~TSearchTypeMatcher();

  // Takes the references over and sorts them; every one is a match afterwards.
  void SetTypeRefs(std::unique_ptr<TModuleTypeRefs> Refs);
  TModuleTypeRefs& TypeRefs() const { return *FRefs; }
  // Lower-cases Text; an empty text or one of only characters up to the blank lists every
  // type, any other every type whose lower-cased name contains it.
  void Update(const QString& Text);

  int MatchCount() const { return static_cast<int>(FMatches.size()); }
  TModuleTypeRef* Match(int Index) const;
  QString MatchName(int Index) const;

private:
  std::unique_ptr<TModuleTypeRefs> FRefs;
  // Reference indexes in name order, and the lower-cased names by reference index.
  std::vector<int> FSorted;
  std::vector<QString> FLowerNames;
  // The characters each lower-cased name holds (a quick refusal before the search).
  std::vector<uint64_t> FMasks;
  // The rows: reference indexes in name order.
  std::vector<int> FMatches;
  QString FFilter;
  bool FAll = true;
};

// The rows of the dialog's list: name (display) and module file (ModuleRole).
class TSearchTypeModel : public QAbstractListModel {
  Q_OBJECT
public:
  static constexpr int ModuleRole = Qt::UserRole + 1;
  explicit TSearchTypeModel(const TSearchTypeMatcher& Matcher, QObject* Parent = nullptr);
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role) const override;
  // The matcher's rows changed.
  void Reset();

private:
  const TSearchTypeMatcher& FMatcher;
};

// Draws a row: the name 2 pixels from the left, the module file 8 pixels after it in grey.
class TSearchTypeDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  // The font's height plus 2.
  static int RowHeight(const QFont& Font);
};

class TSearchTypeForm : public TFormEx {
  Q_OBJECT
public:
  explicit TSearchTypeForm(QWidget* AOwner = nullptr);
  ~TSearchTypeForm() override;

  // Makes the dialog, sets the language, shows it modally and on OK opens the chosen type's
  // unit; whether OK closed it.
  static bool Execute(TSourceLanguageKind Language);

  // Loads the class-like types of the language's known modules and refreshes the list.
  void SetLanguage(TSourceLanguageKind Language);
  TSourceLanguageKind Language() const { return FLanguage; }
  // Filters the list by the edit's text (every change of the edit).
  void UpdateMatches();

  QLineEdit* TypeEdit() const { return FTypeEdit; }
  QListView* ListBox() const { return FListBox; }
  QPushButton* OkButton() const { return FOkButton; }
  QPushButton* CancelButton() const { return FCancelButton; }
  const TSearchTypeMatcher& Matches() const { return FMatcher; }
  // The chosen row's reference; nullptr without a selection.
  TModuleTypeRef* SelectedTypeRef() const;

  // Opens the chosen type's unit (when its file exists) and scrolls the editor so that the
  // type's line is at the top with the cursor on it.
  void OpenSelectedModule();
  // Closing with OK needs a chosen row: EKvToolsException "No module selected to open".
  void CheckCanClose();

  void done(int Result) override;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  bool EditKeyDown(int Key, Qt::KeyboardModifiers Shift);
  void SelectRow(int Row);

  QLabel* FTypeLabel = nullptr;
  QLineEdit* FTypeEdit = nullptr;
  QListView* FListBox = nullptr;
  QPushButton* FOkButton = nullptr;
  QPushButton* FCancelButton = nullptr;
  TSearchTypeMatcher FMatcher;
  TSearchTypeModel* FModel = nullptr;
  TSourceLanguageKind FLanguage = lanPascal;
};

}  // namespace kyx
