/*
 * Starts, runs and ends the structured difference viewer. TKvTarvoApplication starts the units in
 * list order, then makes the images and the window; its destructor lets them go the other way
 * round. The window fills itself from the registry while it is constructed, and its first showing
 * queues the command line, which picks a language mode, a view mode and up to two files. Dropped
 * files later replace one or both names. Loading and saving share the keys below
 * ViewerRegistryRoot, and a save happens when the window closes and once more when it is
 * destroyed.
 */
#include "KvTarvo/Kyx_Tarvo.h"

#include "Common/Kyx.DelphiVersions.h"
#include "Common/RegUtils.h"
#include "Controls/ComCtrlsEx.TreeView.h"
#include "Controls/FormEx.h"
#include "Controls/FormsDialogs.h"
#include "Controls/KvHelpSystems.h"
#include "Controls/KvShutters.h"
#include "Controls/KvSuperHints.h"
#include "Engine/CodeItemModels.h"
#include "Engine/SourceLanguages.h"
#include "KvTarvo/DiffOptsFrmEx.h"
#include "KvTarvo/KvDiffViewers.h"
#include "KvTarvo/Tarvo.Images.DM.h"
#include "Options/Kyx.Options.Form.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/RegularFiles.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/Clipbrd.h"
#include "Platform/Vcl/ThemeImages.h"
#include "Platform/Vcl/Themes.h"
#include "Platform/Windows/Registry.h"
#include "World/AppExceptions.h"
#include "World/ConfigStore.h"
#include "World/Dictionaries.h"
#include "World/FileUtil.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.HistoryManager.h"
#include "World/PropInfo.h"
#include "World/QtClipbrd.h"
#include "World/VersRes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>

namespace kyx {

namespace {

// The first two are appended to the registry root, hence their leading backslash; Viewer and
// History name parts of a store opened at the root; the last two are keys in the form state
// dictionary. Load and save use the same constants, so a changed text loses what was stored under
// the old one.
const QString SForms = QStringLiteral("\\Forms");
const QString SOptions = QStringLiteral("\\Options");
const QString SViewer = QStringLiteral("Viewer");
const QString SHistory = QStringLiteral("History");
const QString SSplit = QStringLiteral("Split");
const QString SShutterClosed = QStringLiteral("ShutterClosed");

// The version names of the command line, column by column (names, numbers, package numbers);
// the position in a column is the index, a column ends at its first null.
constexpr const char16_t* VersionColumns[3][6] = {
    {u"Seattle", u"Berlin", u"Tokyo", u"Rio", u"Sydney", nullptr},
    {u"10", u"10.1", u"10.2", u"10.3", u"10.4", u"10.5"},
    {u"17", u"18", u"19", u"20", u"21", u"22"},
};

bool IsSwitch(const QString& Arg) { return Arg.startsWith(u'-'); }

// The switch letter matched alone ("-S", "-f").
bool IsSwitchOf(const QString& Arg, QChar Letter) {
  // The size test comes first, so Arg[1] exists when it is read. It also means "-Sx" or "-F1" is
  // no S or F switch; D takes a value and is matched apart from this.
  return Arg.size() == 2 && IsSwitch(Arg) && Arg[1].toUpper() == Letter;
}

}  // namespace

QString ViewerRegistryRoot() {
  return Format(u"%s\\%d.0", {QStringLiteral("Software\\Torvel Software\\KvTarvo"), 1});
}

// The index restarts in each column, so "Tokyo", "10.2" and "19" all give 2. The names column ends
// after "Sydney" (4), so index 5 is reached only by "10.5" or "22". The whole text is compared:
// "10" does not match "10.1".
int ViewerVersionIndex(const QString& Version) {
  for (const auto& column : VersionColumns)
    for (int k = 0; k < int(std::size(column)) && column[k]; ++k)
      if (Version.compare(QString::fromUtf16(column[k]), Qt::CaseInsensitive) == 0) return k;
  return -1;
}

// The offset n is counted from LowBDSIDE and then added to dlmDelphiXE9Win32, so the IDE versions
// and the language modes must run in the same order without gaps.
TDelphiLanguageMode DefaultViewerLanguageMode() {
  int n = HighBDSIDE - LowBDSIDE;
  for (; n >= 0; --n)
    if (IsDelphiIDEInstalled(TDelphiIDEVersion(LowBDSIDE + n))) break;
  // A search without a hit leaves n at -1, which would name a mode below dlmDelphiXE9Win32; the
  // top offset is used instead.
  if (n < 0) n = HighBDSIDE - LowBDSIDE;
  return TDelphiLanguageMode(dlmDelphiXE9Win32 + n);
}

// Works in two passes: the first reads the switches and marks the parameter used up as a version,
// the second picks the files. With "-d 10.3 a.pas b.pas" parameter 1 is marked and LanguageIndex
// becomes 3; the second pass skips parameters 0 and 1 and takes a.pas as left and b.pas as right,
// if both exist. When D is repeated, the last one decides.
TViewerCommandLine ParseViewerCommandLine(const QStringList& Arguments,
                                          const std::function<bool(const QString&)>& FileExists) {
  TViewerCommandLine result;
  bool structured = false;
  bool file = false;
  int versionArg = -1;  // the parameter that is the D switch's value
  for (int i = 0; i < Arguments.size(); ++i) {
    const QString& arg = Arguments[i];
    if (!IsSwitch(arg)) continue;
    if (IsSwitchOf(arg, u'S')) structured = true;
    else if (IsSwitchOf(arg, u'F')) file = true;
    else if (arg.size() >= 2 && arg[1].toUpper() == u'D') {
      // "-D10.4" and "-D:10.4" both leave "10.4", index 4. A bare "-D" or "-D:" leaves nothing and
      // looks at the next parameter. Any other text after the D, as in "-Debug", is an unknown
      // version and gives -1.
      QString value = arg.mid(2);
      if (value.startsWith(u':')) value.remove(0, 1);
      // A following switch is not swallowed: in "-D -F" the version stays unknown and F still
      // counts.
      if (value.isEmpty() && i + 1 < Arguments.size() && !IsSwitch(Arguments[i + 1])) {
        versionArg = i + 1;
        value = Arguments[i + 1];
      }
      result.LanguageIndex = ViewerVersionIndex(value);
    }
  }
  result.Mode = structured ? vmStructured : file ? vmFile : vmStructured;
  for (int i = 0; i < Arguments.size(); ++i) {
    const QString& arg = Arguments[i];
    // The version parameter is ruled out before FileExists is asked, so a file named "17" is not
    // opened for "-D 17".
    if (i == versionArg || IsSwitch(arg) || !FileExists(arg)) continue;
    if (result.LeftFile.isEmpty()) {
      result.LeftFile = arg;
    } else {
      result.RightFile = arg;
      break;
    }
  }
  return result;
}

// --- the window ----------------------------------------------------------------------------------

TKvTarvoForm::TKvTarvoForm(const QStringList& Arguments, QWidget* AOwner)
    : TDifferenceForm(AOwner), FArguments(Arguments) {
  // Must come first: it fills the form state store, from which the next two calls take this
  // window's state.
  LoadSettings();
  FormStateStore().GetFormState(this);
  FormStateStore().GetCustomFormStateAsDictionary(this);
  QString caption = VersionResource().FileDescription();
  if (caption.isEmpty()) caption = QString::fromUtf16(SKvTarvoDescription);
  setWindowTitle(caption);
  QApplication::setApplicationDisplayName(caption);
  // The options dialog of this program (its page tabs size and nest themselves already).
  EnvOptionsRegistry().FormData().Caption = QStringLiteral("Properties");
  SetAcceptFiles(true);
  // Files dropped on a pane reach the window, which knows the side.
  for (TKvDifferenceViewer* viewer : {LeftViewer(), RightViewer()}) {
    // Both the viewer and its viewport must refuse drops; Qt offers a drop to the nearest widget
    // upwards that accepts them, here the window.
    viewer->setAcceptDrops(false);
    viewer->viewport()->setAcceptDrops(false);
  }
  BeginBusy();
  SetMode(vmFile);
  SetMode(vmStructured);
  EndBusy();
  ApplyOptions();
}

// The options' handler goes first, so that no option change calls it while the tree and the window
// are taken down. The save belongs in this body: it reads the difference and its options through
// the base class, whose destructor runs only afterwards.
TKvTarvoForm::~TKvTarvoForm() {
  if (TDiffOptions* options = DiffOptions()) options->OnChange = nullptr;
  TreeView()->Items().Clear();
  BeginBusy();
  // Nothing may leave a destructor: a store that cannot be written loses this last save only
  // (closing the window saved and reported already).
  try {
    SaveSettings();
  } catch (const std::exception&) {
  }
}

// Keys are opened for reading only, so a first run creates none here, and a key that does not open
// leaves the present values in place. SaveSettings writes the same four parts; a setting added to
// one belongs in the other.
void TKvTarvoForm::LoadSettings() {
  const QString root = ViewerRegistryRoot();
  TRegistry registry;
  if (registry.OpenKeyReadOnly(root + SForms)) FormStateStore().LoadFromRegistry(registry);
  registry.CloseKey();
  if (registry.OpenKeyReadOnly(root + SOptions)) {
    LoadInstanceFromRegistry(Difference(), registry);
    if (TDiffOptions* options = DiffOptions()) LoadInstanceFromRegistry(options, registry);
  }
  registry.CloseKey();
  std::unique_ptr<TConfigStore> store = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, root);
  DiffViewerProperties()->ReadFromConfig(*store, SViewer);
  HistoryManager().LoadFromConfig(*store, SHistory);
}

// Passing true creates a missing key. A key that cannot be opened skips its own block only; the
// parts after it are still written.
void TKvTarvoForm::SaveSettings() {
  const QString root = ViewerRegistryRoot();
  TRegistry registry;
  if (registry.OpenKey(root + SForms, true)) FormStateStore().SaveToRegistry(registry);
  registry.CloseKey();
  if (registry.OpenKey(root + SOptions, true)) {
    SaveInstanceToRegistry(Difference(), registry);
    if (TDiffOptions* options = DiffOptions()) SaveInstanceToRegistry(options, registry);
  }
  registry.CloseKey();
  std::unique_ptr<TConfigStore> store = TConfigStore::CreateRegistry(HKEY_CURRENT_USER, root);
  DiffViewerProperties()->WriteToConfig(*store, SViewer);
  HistoryManager().SaveToConfig(*store, SHistory);
}

// The split is kept as the tree's width in pixels, which SetCustomFormStateAsDictionary gives back
// to the shutter as its first size.
void TKvTarvoForm::GetCustomFormStateAsDictionary(TDictionary& Dictionary) {
  Dictionary.ForceValue(SSplit, IntToStr(TreeView()->width()));
  Dictionary.ForceValue(SShutterClosed, BoolToStr(Shutter()->IsClosed()));
}

void TKvTarvoForm::SetCustomFormStateAsDictionary(TDictionary& Dictionary) {
  // The form is not shown yet: its main window and client are laid out now, so that the shutter
  // has its width before the split goes in.
  MainWindow()->setGeometry(rect());
  for (QWidget* widget : {static_cast<QWidget*>(MainWindow()), MainWindow()->centralWidget()})
    if (widget && widget->layout()) widget->layout()->activate();
  // The sum of both sizes is kept: with 200 and 600, a stored 250 gives 250 and 550. A stored 900
  // gives 900 and 0, not -100, and a stored 0 leaves the sizes alone.
  const int split = Dictionary.AsIntegerDef(SSplit, TreeView()->width());
  QList<int> sizes = Shutter()->sizes();
  if (sizes.size() == 2 && split > 0) {
    const int total = sizes[0] + sizes[1];
    Shutter()->setSizes({split, std::max(0, total - split)});
  }
  Shutter()->SetIsClosed(Dictionary.AsBooleanDef(SShutterClosed, Shutter()->IsClosed()));
}

void TKvTarvoForm::DoShow() {
  TDifferenceForm::DoShow();
  if (FCommandLineDone) return;
  // Set before the call is queued, so hiding and showing the window again does not run the command
  // line twice. The form is the call's context object, so Qt drops the call if the form is
  // destroyed first.
  FCommandLineDone = true;
  // After the window is visible.
  QMetaObject::invokeMethod(
      this, [this] { GuardedCall([this] { ProcessCommandLine(FArguments); }); }, Qt::QueuedConnection);
}

// The old names are cleared first, so a repeated call starts from an empty pair. The language mode
// is set before any file is run or opened; an unknown version (-1) keeps the current mode. Only
// two files go straight to Run; with one or none the left name, perhaps empty, is set and
// OpenFiles gets the mode.
void TKvTarvoForm::ProcessCommandLine(const QStringList& Arguments) {
  setEnabled(true);
  SetFileNames({}, {});
  // What is no regular file (a FIFO, a device) is passed over like a missing file: it is
  // never read.
  const TViewerCommandLine line =
      ParseViewerCommandLine(Arguments, [](const QString& Name) { return IsRegularFile(Name); });
  if (line.LanguageIndex >= 0 && PascalLanguage)
    PascalLanguage->SetLanguageMode(TDelphiLanguageMode(dlmDelphiXE9Win32 + line.LanguageIndex));
  if (!line.RightFile.isEmpty()) {
    Run(line.Mode, line.LeftFile, line.RightFile);
    return;
  }
  SetFileNames(line.LeftFile, {});
  OpenFiles(line.Mode);
}

// The position is mapped into each pane's own coordinates, and a hidden pane never matches. Over a
// pane only the first file counts and the other side keeps its name. Elsewhere a single file
// becomes the left one and the right name stays.
void TKvTarvoForm::DropFiles(const QStringList& Files, const QPoint& Pos) {
  if (Files.isEmpty()) return;
  auto over = [&](QWidget* Pane) {
    return Pane->isVisible() && Pane->rect().contains(Pane->mapFrom(this, Pos));
  };
  if (over(LeftViewer())) SetFileNames(Files[0], RightFileName());
  else if (over(RightViewer())) SetFileNames(LeftFileName(), Files[0]);
  else SetFileNames(Files[0], Files.size() >= 2 ? Files[1] : RightFileName());
  Refresh();
}

void TKvTarvoForm::FilesDropped(TStrings* Files, int X, int Y, bool& Handled) {
  // Set before the work, so the drop counts as handled even if DropFiles fails.
  Handled = true;
  QStringList files;
  for (int i = 0; i < Files->Count(); ++i) files << Files->Get(i);
  GuardedCall([&] { DropFiles(files, QPoint(X, Y)); });
}

// The base class decides first; a refused close saves nothing. The state has to enter the store
// before SaveSettings writes that store to the registry, or the previous position would be
// written.
void TKvTarvoForm::closeEvent(QCloseEvent* Event) {
  TDifferenceForm::closeEvent(Event);
  if (!Event->isAccepted()) return;
  GuardedCall([this] {
    FormStateStore().SaveCustomStateAsDictionary(this);
    FormStateStore().SaveFormState(this);  // only a window in its normal state
    SaveSettings();
  });
}

// --- the program -------------------------------------------------------------------------------

const std::vector<TStartupUnit>& KvTarvoStartupUnits() {
  // Each row has a name, a start step and a shutdown step; nullptr means nothing to do on that
  // side. The list is built at the first call and stays for the life of the program, so the
  // returned reference remains valid.
  static const std::vector<TStartupUnit> Units = {
      {"VersRes",
       [] {
         InstallProgramVersionRecord(QString::fromUtf16(SKvTarvoDescription), QString::fromUtf16(SKvTarvoProduct),
                                     QString::fromUtf16(SKvTarvoCopyright), 15, 1);
       },
       [] {
         FinalizeVersionResource();
         SetVersionInfoSource({});
       }},
      {"FormStates", nullptr, &FinalizeFormStateStore},
      {"Kyx.HistoryManager", nullptr, &FinalizeHistoryManager},
      {"KvDiffViewers", nullptr, &FinalizeKvDiffViewers},
      {"FormEx", nullptr, &FinalizeFormEx},
      {"KvSuperHints", &InitSuperHints, &FinalizeSuperHints},
      {"ParserStartup", &InitializeParser, &FinalizeParser},
      // Before any settings are read: a stored mode replaces the detected one.
      {"Language mode",
       [] {
         // Without a PascalLanguage object the mode goes straight into the global
         // DelphiLanguageMode.
         if (PascalLanguage) PascalLanguage->SetLanguageMode(DefaultViewerLanguageMode());
         else DelphiLanguageMode.store(DefaultViewerLanguageMode());
       },
       nullptr},
      {"CodeItemModels", [] { SetCodeItemModel(std::make_unique<TCodeItemModel>()); }, &FreeCodeItemModel},
      {"DiffOptsFrmEx", &InitializeDiffOptionPages, &FinalizeDiffOptionPages},
      {"FormsDialogs", &InitializeFormsDialogs, &FinalizeFormsDialogs},
      {"QtClipbrd", &InstallQtClipboard, [] { SetClipboardService(nullptr); }},
      {"KvShutters", &RegisterShutterCursors,
       [] {
         FinalizeShutterCursors();
         FinalizeBMPManager();
       }},
      {"KvHelpSystems", nullptr, &FinalizeKvHelpSystem},
  };
  return Units;
}

TKvTarvoApplication::TKvTarvoApplication(const QStringList& Arguments) {
  FUnits.StartUp();
  // A window that cannot be made leaves nothing started behind.
  try {
    TThemeImages::Install();
    // Grey hints (placeholders, an empty list's note) that can be read.
    MakeApplicationHintTextReadable();
    FImages = std::make_unique<TImagesDM>();
    FMainForm = std::make_unique<TKvTarvoForm>(Arguments);
  } catch (...) {
    // C++ runs no destructor for an object whose constructor throws, so the clean-up of
    // ~TKvTarvoApplication is done here. The window is assigned last and is therefore still null.
    FImages.reset();
    FUnits.ShutDown();
    throw;
  }
}

TKvTarvoApplication::~TKvTarvoApplication() {
  // The window must go before the units shut down: its destructor saves settings through the form
  // state store and the history manager, which the units finalize.
  FMainForm.reset();
  FImages.reset();
  FUnits.ShutDown();
}

}  // namespace kyx
