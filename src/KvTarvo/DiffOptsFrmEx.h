// The viewer's own settings (TDiffOptions, one global object) and the "Difference" page the
// options dialog shows: the basic page plus the language mode, what the tree shows and the
// two fonts. The page works on copies; Apply hands them over with one notification each.
#pragma once

#include "KvTarvo/DiffOpFrm.h"
#include "Platform/Rtl/Classes.h"

#include <QObject>
#include <QString>
#include <cstdint>

class QComboBox;
class QFontDialog;
class QRadioButton;

namespace kyx {

class THintPanel;
// The Delphi dialect (Engine/CodeItems.h).
enum TDelphiLanguageMode : uint8_t;

class TDiffOptions : public QObject, public TObject {
  Q_OBJECT
  Q_PROPERTY(QString MainFontName READ MainFontName WRITE SetMainFontName)
  Q_PROPERTY(int MainFontSize READ MainFontSize WRITE SetMainFontSize)
  Q_PROPERTY(kyx::TDelphiLanguageMode LanguageMode READ LanguageMode WRITE SetLanguageMode)
  Q_PROPERTY(bool ShowIdenticalMembers READ ShowIdenticalMembers WRITE SetShowIdenticalMembers)
  Q_PROPERTY(bool ShowIdenticalClasses READ ShowIdenticalClasses WRITE SetShowIdenticalClasses)
  Q_PROPERTY(bool SortMembersOnType READ SortMembersOnType WRITE SetSortMembersOnType)

public:
  TDiffOptions();
  ~TDiffOptions() override;

  // Changes inside an update notify once the outermost update ends; ending it notifies even
  // when nothing changed.
  void BeginUpdate();
  void EndUpdate();
  // Fires OnChange when no update is open.
  void Changed();
  int UpdateCount() const { return FUpdateCount; }

  const QString& MainFontName() const { return FMainFontName; }
  void SetMainFontName(const QString& Value);
  int MainFontSize() const { return FMainFontSize; }
  void SetMainFontSize(int Value);
  // The Pascal language's mode; setting it always notifies.
  TDelphiLanguageMode LanguageMode() const;
  void SetLanguageMode(TDelphiLanguageMode Value);
  bool ShowIdenticalMembers() const { return FShowIdenticalMembers; }
  void SetShowIdenticalMembers(bool Value);
  bool ShowIdenticalClasses() const { return FShowIdenticalClasses; }
  void SetShowIdenticalClasses(bool Value);
  bool SortMembersOnType() const { return FSortMembersOnType; }
  void SetSortMembersOnType(bool Value);

  // The main window's options handler.
  TNotifyEvent OnChange;

private:
  QString FMainFontName;
  int FMainFontSize = 0;
  bool FShowIdenticalMembers = false;
  bool FShowIdenticalClasses = true;
  bool FSortMembersOnType = true;
  int FUpdateCount = 0;
};

// The global options object while the viewer's options are registered; nullptr otherwise.
TDiffOptions* DiffOptions();

class TDiffOptionsFormEx : public TDiffOptionsForm {
  Q_OBJECT
  Q_PROPERTY(kyx::TDelphiLanguageMode LanguageMode READ LanguageMode WRITE SetLanguageMode)
  Q_PROPERTY(QString MainFontName READ MainFontName WRITE SetMainFontName)
  Q_PROPERTY(int MainFontSize READ MainFontSize WRITE SetMainFontSize)
  Q_PROPERTY(bool ShowIdenticalClasses READ ShowIdenticalClasses WRITE SetShowIdenticalClasses)
  Q_PROPERTY(bool ShowIdenticalMembers READ ShowIdenticalMembers WRITE SetShowIdenticalMembers)
  Q_PROPERTY(bool ShowSpaces READ ShowSpaces WRITE SetShowSpaces)
  Q_PROPERTY(bool ShowTabs READ ShowTabs WRITE SetShowTabs)
  Q_PROPERTY(bool SortMembersOnType READ SortMembersOnType WRITE SetSortMembersOnType)

public:
  explicit TDiffOptionsFormEx(QWidget* AOwner = nullptr);
  ~TDiffOptionsFormEx() override;

  static TOptionsFrameClass ClassRef();

  void Initialize() override;
  void LoadSettings() override;
  void ApplySettings() override;

  // dlmDelphiXE9Win32 plus the box's index. While the box shows no entry (a mode before
  // dlmDelphiXE9Win32 was set), the mode last set, so that Apply keeps it.
  TDelphiLanguageMode LanguageMode() const;
  void SetLanguageMode(TDelphiLanguageMode Value);
  const QString& MainFontName() const { return FMainFontName; }
  void SetMainFontName(const QString& Value);
  int MainFontSize() const { return FMainFontSize; }
  void SetMainFontSize(int Value);
  bool ShowIdenticalClasses() const;
  void SetShowIdenticalClasses(bool Value);
  bool ShowIdenticalMembers() const;
  void SetShowIdenticalMembers(bool Value);
  bool ShowSpaces() const;
  void SetShowSpaces(bool Value);
  bool ShowTabs() const;
  void SetShowTabs(bool Value);
  bool SortMembersOnType() const;
  void SetSortMembersOnType(bool Value);

  const QString& DiffFontName() const { return FDiffFontName; }
  void SetDiffFontName(const QString& Value);
  int DiffFontSize() const { return FDiffFontSize; }
  void SetDiffFontSize(int Value);
  uint8_t DiffFontCharSet() const { return FDiffFontCharSet; }
  void SetDiffFontCharSet(uint8_t Value);

  // The two font buttons: the dialog opens modally; on OK the page takes name and size.
  void DiffFontBtnClick();
  void FontBtnClick();

  QComboBox* PascalLanguageModeCombo() const { return FPascalLanguageModeCombo; }
  QRadioButton* SortOnTypeRadio() const { return FSortOnTypeRadio; }
  QRadioButton* SortOnNameRadio() const { return FSortOnNameRadio; }
  QCheckBox* ShowIdenticalClassesBox() const { return FShowIdenticalClasses; }
  QCheckBox* ShowIdenticalMembersBox() const { return FShowIdenticalMembers; }
  QCheckBox* ShowTabsBox() const { return FShowTabs; }
  QCheckBox* ShowSpacesBox() const { return FShowSpaces; }
  THintPanel* DiffFontPanel() const { return FDiffFontPanel; }
  THintPanel* MainFontPanel() const { return FMainFontPanel; }
  QPushButton* DiffFontBtn() const { return FDiffFontBtn; }
  QPushButton* FontBtn() const { return FFontBtn; }
  TKvHintImage* KvHintImage5() const { return FKvHintImage5; }

protected:
  void SetupImages() override;
  void AfterChangeScale() override;

private:
  void DiffFontChanged();
  void MainFontChanged();

  QString FDiffFontName;
  int FDiffFontSize = 0;
  uint8_t FDiffFontCharSet = 0;
  QString FMainFontName;
  int FMainFontSize = 0;
  TDelphiLanguageMode FLanguageMode;  // the mode last set

  QComboBox* FPascalLanguageModeCombo = nullptr;
  QRadioButton* FSortOnTypeRadio = nullptr;
  QRadioButton* FSortOnNameRadio = nullptr;
  QCheckBox* FShowIdenticalClasses = nullptr;
  QCheckBox* FShowIdenticalMembers = nullptr;
  QCheckBox* FShowTabs = nullptr;
  QCheckBox* FShowSpaces = nullptr;
  THintPanel* FDiffFontPanel = nullptr;
  THintPanel* FMainFontPanel = nullptr;
  QPushButton* FDiffFontBtn = nullptr;
  QPushButton* FFontBtn = nullptr;
  TKvHintImage* FKvHintImage5 = nullptr;
};

// The viewer's start-up of its option pages, in unit order: the About page registered, the
// basic page registered, the global TDiffOptions made, the extended page registered and the
// basic one removed again, so that the dialog offers "About" and "Difference". Shutdown
// frees the options object and removes the pages.
void InitializeDiffOptionPages();
void FinalizeDiffOptionPages();

}  // namespace kyx
