// The main window of the Depgraf program: the analyzer frame filling it, the main menu over the
// frame's actions, the close question and the window state.
#pragma once

#include <QMainWindow>

class QAction;

namespace kyx {

class TDepgrafFrame;
class TVirtualImageList;

class TDepgrafForm : public QMainWindow {
  Q_OBJECT
public:
  explicit TDepgrafForm(QWidget* AParent = nullptr);
  ~TDepgrafForm() override;

  // "Software\Torvel Software\DependencyAnalyzer\1.0\Forms" (below HKEY_CURRENT_USER).
  static QString FormsRegistryKey();

  TDepgrafFrame* Frame() const { return FFrame; }
  QAction* actExit = nullptr;
  QAction* actAbout = nullptr;
  // The frame's named images over the program's image collection (the frame's image list).
  TVirtualImageList* imgMain = nullptr;

  // Shows the about box modally.
  void ShowAbout();

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void CreateMenus();

  TDepgrafFrame* FFrame;
  bool FSettingsLoaded = false;
};

}  // namespace kyx
