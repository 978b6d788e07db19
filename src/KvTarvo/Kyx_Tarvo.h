// The structured difference viewer program: its start-up and shutdown, the language mode it
// starts in, its main window with the settings it keeps under its own registry root, the
// command line and the files dropped on the window.
#pragma once

#include "Engine/CodeItems.h"
#include "KvTarvo/DiffFrm.h"
#include "World/FormStates.h"
#include "World/StartupUnits.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kyx {

class TImagesDM;

// The program's texts of its version record.
inline constexpr char16_t SKvTarvoDescription[] = u"Kyx Structured Difference Viewer";
inline constexpr char16_t SKvTarvoProduct[] = u"Kyx Structured Difference Viewer";
inline constexpr char16_t SKvTarvoCopyright[] = u"Copyright (c) Torvel Software. All rights reserved.";

// "Software\Torvel Software\KvTarvo\1.0", below HKEY_CURRENT_USER.
QString ViewerRegistryRoot();

// The index k of a version name of the command line (language mode dlmDelphiXE9Win32 + k):
// "Seattle" to "Sydney", then "10" to "10.5", then "17" to "22", without regard to case;
// -1 for any other text.
int ViewerVersionIndex(const QString& Version);

// The newest IDE installed from Delphi 12 Athens down to Delphi 10 Seattle (its key under
// HKEY_LOCAL_MACHINE), as a language mode; Delphi 12 Athens when none is.
TDelphiLanguageMode DefaultViewerLanguageMode();

// What the command line asks for.
struct TViewerCommandLine {
  int Mode = vmStructured;
  // The version index of a D switch (ViewerVersionIndex), -1 for none or an unknown version.
  int LanguageIndex = -1;
  QString LeftFile;
  QString RightFile;
};

// [-S | -F] [-D<version> | -D <version>] [left [right]]: switches begin with "-" (a "/"
// begins a path on this platform) and are matched without regard to case; S wins over F; the
// version follows D (an optional ":" between) or is the next parameter when that is no switch;
// every other parameter that FileExists accepts is a file, the first two are taken and the
// parameters after the second are not looked at.
TViewerCommandLine ParseViewerCommandLine(const QStringList& Arguments,
                                          const std::function<bool(const QString&)>& FileExists);

// The viewer's main window as the program makes it: its settings loaded and saved, its window
// state, its caption, the command line processed once it is shown and files taken by drops.
class TKvTarvoForm : public TDifferenceForm, public IFormStateSupport {
  Q_OBJECT

public:
  // Arguments: the command line without the program name.
  explicit TKvTarvoForm(const QStringList& Arguments = {}, QWidget* AOwner = nullptr);
  ~TKvTarvoForm() override;

  void LoadSettings();
  void SaveSettings();
  // Processes the command line now (the window does so once after it is shown).
  void ProcessCommandLine(const QStringList& Arguments);
  // Files dropped at Pos (form coordinates): over a pane that side, elsewhere the first two.
  void DropFiles(const QStringList& Files, const QPoint& Pos);

  void GetCustomFormStateAsDictionary(TDictionary& Dictionary) override;
  void SetCustomFormStateAsDictionary(TDictionary& Dictionary) override;

protected:
  void DoShow() override;
  void closeEvent(QCloseEvent* Event) override;
  void FilesDropped(TStrings* Files, int X, int Y, bool& Handled) override;

private:
  QStringList FArguments;
  bool FCommandLineDone = false;
};

// The viewer's units in start-up order: the version record, the stores made on first use, the
// forms' key filter (made by the first form), the two-part hints, the parser, the default
// language mode (before any settings are read), the code item model, the option pages, the GUI
// answers to the message bus, the system clipboard, the shutter cursors and the help system.
const std::vector<TStartupUnit>& KvTarvoStartupUnits();

// The program: the units started, then the images and the main window; at the end the window
// and the images go, and the units shut down in reverse.
class TKvTarvoApplication {
public:
  explicit TKvTarvoApplication(const QStringList& Arguments);
  ~TKvTarvoApplication();
  TKvTarvoApplication(const TKvTarvoApplication&) = delete;
  TKvTarvoApplication& operator=(const TKvTarvoApplication&) = delete;

  TKvTarvoForm* MainForm() const { return FMainForm.get(); }

private:
  TStartupSequence FUnits{KvTarvoStartupUnits()};
  std::unique_ptr<TImagesDM> FImages;
  std::unique_ptr<TKvTarvoForm> FMainForm;
};

}  // namespace kyx
