/*
 * Connects the unit dependency analyzer to the IDE. One part fills a new analyzer project from the
 * IDE's active project, reading either its active build configuration or, when there is none, its
 * old style options. The other part is the dockable window around the analyzer frame: it passes
 * the frame's actions, images and desktop state to the IDE and answers requests for source code
 * from open editors. Init hooks the window up to the IDE and to the code messages, and the
 * destructor undoes this. The frame may be absent, so the window's methods test for it before they
 * use it.
 */
#include "IDEExplorer/ToolWindows/Kyx.Depgraf.IDE.h"

#include "Engine/Kyx.PascalPreprocessors.h"
#include "Platform/Rtl/IntErrors.h"
#include "Platform/Rtl/SysUtils.h"
#include "Platform/Vcl/ActnList.h"
#include "Platform/Vcl/ImgList.h"
#include "Platform/Vcl/ComCtrls.ToolBar.h"
#include "UnitDeps/DepAnalyzers.h"

#include <QMenu>
#include <QToolBar>
#include <QVariant>

#include <array>
#include <utility>

namespace kyx {

namespace {

// Pairs a compiler switch letter with the option that holds its value. Name must end in a zero
// character, because QString::fromUtf16 is called without a length.
struct TSwitchOption {
  char Switch;
  const char16_t* Name;
};

// The switches of the build configurations ("DCC_" options); none for S.
constexpr std::array<TSwitchOption, 21> ConfigSwitches{{
    {'A', u"DCC_Alignment"},           {'B', u"DCC_FullBooleanEvaluations"}, {'C', u"DCC_AssertionsAtRuntime"},
    {'D', u"DCC_DebugInformation"},    {'G', u"DCC_ImportedDataReferences"}, {'H', u"DCC_LongStrings"},
    {'I', u"DCC_IOChecking"},          {'J', u"DCC_WriteableConstants"},     {'L', u"DCC_LocalDebugSymbols"},
    {'M', u"DCC_RunTimeTypeInfo"},     {'O', u"DCC_Optimize"},               {'P', u"DCC_OpenStringParams"},
    {'Q', u"DCC_IntegerOverflowCheck"}, {'R', u"DCC_RangeChecking"},         {'T', u"DCC_TypedAtParameter"},
    {'U', u"DCC_PentiumSafeDivide"},   {'V', u"DCC_StrictVarStrings"},       {'W', u"DCC_GenerateStackFrames"},
    {'X', u"DCC_ExtendedSyntax"},      {'Y', u"DCC_SymbolReferenceInfo"},    {'Z', u"DCC_MinimumEnumSize"},
}};

// The switches of the old option names.
constexpr std::array<TSwitchOption, 22> OldSwitches{{
    {'A', u"Align"},         {'B', u"BoolEval"},        {'C', u"Assertions"},     {'D', u"UnitDebugInfo"},
    {'G', u"ImportedData"},  {'H', u"LongStrings"},     {'I', u"IOChecks"},       {'J', u"WriteableConst"},
    {'L', u"LocalSymbols"},  {'M', u"TypeInfo"},        {'O', u"Optimization"},   {'P', u"OpenStrings"},
    {'Q', u"OverflowChecks"}, {'R', u"RangeChecks"},    {'S', u"StackChecks"},    {'T', u"TypedAddress"},
    {'U', u"SafeDivide"},    {'V', u"VarStringChecks"}, {'W', u"StackFrames"},    {'X', u"ExtendedSyntax"},
    {'Y', u"ReferenceInfo"}, {'Z', u"MinEnumSize"},
}};

// Used with the old style options only; a build configuration supplies its own list through
// DCC_Namespace.
const QString FixedNamespaces = QStringLiteral("System;System.Win;WinApi;Vcl;Vcl.Imaging;Data;Data.Win");

// A switch value as a byte, range-checked: a value outside 0..255 is an error, never a wrong
// switch.
std::uint8_t SwitchByte(qint64 Value, const QString& Option) {
  // Without this test the cast below would wrap silently: 256 would become 0 and -1 would become
  // 255.
  if (Value < 0 || Value > 255)
    throw ERangeError(QStringLiteral("Range check error: %1 = %2").arg(Option).arg(Value));
  return std::uint8_t(Value);
}

// An old option's variant as an integer: none counts as 0, a boolean as 0 or 1; text that is no
// integer cannot be converted.
qint64 VariantToInteger(const QVariant& Value, const QString& Option) {
  // Must come before the conversion, because toLongLong reports failure for an invalid variant and
  // the code below would throw.
  if (!Value.isValid() || Value.isNull()) return 0;
  if (Value.typeId() == QMetaType::Bool) return Value.toBool() ? 1 : 0;
  bool Ok = false;
  // The text "8" gives 8, while a word such as "on" leaves Ok false and ends in the exception.
  const qint64 Result = Value.toLongLong(&Ok);
  if (!Ok) throw EConvertError(QStringLiteral("Could not convert the value of %1 to an integer").arg(Option));
  return Result;
}

}  // namespace

// === TKyxAnalyzerServices ===================================================================

void TKyxAnalyzerServices::OpenFile(const QString& FileName) { ToolsAPIUtils().OpenSourceEditor(FileName); }

// Without an active project or a context nothing is changed. A switch value that is out of range
// or not convertible throws out of the loop, so the search path, aliases, defines and namespaces
// that follow are then not set.
void TKyxAnalyzerServices::PresetNewProject(TProjectContext* Context) {
  const auto Project = ToolsAPIUtils().GetActiveProject();
  if (!Project || Context == nullptr) return;
  TCompilerContext* Compiler = Context->CompilerContext();
  Context->SetRootFile(TToolsAPIUtils::ProjectSourceName(Project));
  // Set ahead of both branches, as neither of them reads a compiler version from the project.
  Compiler->SetCompilerVersion(dcmpDelphi12Win32);
  if (const auto Configuration = Project->ActiveConfiguration()) {
    for (const TSwitchOption& Option : ConfigSwitches) {
      const QString Name = QString::fromUtf16(Option.Name);
      Compiler->SetSwitches(QChar(Option.Switch), SwitchByte(Configuration->GetInteger(Name), Name));
    }
    Context->SetSearchPath(Configuration->GetValue(QStringLiteral("DCC_UnitSearchPath"), false));
    Context->SetUnitAliases(Configuration->GetValue(QStringLiteral("DCC_UnitAlias"), false));
    Compiler->SetDefines(Configuration->GetValue(QStringLiteral("DCC_Define"), false));
    Context->SetNamespacePrefixes(Configuration->GetValue(QStringLiteral("DCC_Namespace"), false));
    // The configuration is complete on its own; going on would overwrite its values with the old
    // options.
    return;
  }
  const auto Options = Project->ProjectOptions();
  // With neither a configuration nor old options, only the root file and the compiler version have
  // been set.
  if (!Options) return;
  for (const TSwitchOption& Option : OldSwitches) {
    const QString Name = QString::fromUtf16(Option.Name);
    // Two checks in a row: the variant becomes an integer, then a byte. A true value for
    // Optimization gives 1 for switch O, while 300 passes the first step and throws in the second.
    Compiler->SetSwitches(QChar(Option.Switch), SwitchByte(VariantToInteger(Options->GetOptionValue(Name), Name), Name));
  }
  Context->SetSearchPath(Options->GetOptionValue(QStringLiteral("SrcDir")).toString());
  Context->SetUnitAliases(Options->GetOptionValue(QStringLiteral("UnitAliases")).toString());
  Compiler->SetDefines(Options->GetOptionValue(QStringLiteral("Defines")).toString());
  Context->SetNamespacePrefixes(FixedNamespaces);
}

// === TDockableDepgraf =======================================================================

TDockableDepgraf::TDockableDepgraf() : FProjects([this] { UpdateFrameSettings(); }) {}

// The registered callbacks point to this object, so they are removed before its members go. An
// FMsgID of 0 means there is no subscription, which covers a window destroyed before Init ran.
TDockableDepgraf::~TDockableDepgraf() {
  if (FMsgID != 0) TProvideCodeMessage::Unsubscribe(FMsgID, true);
  FMsgID = 0;
  FIDENotifier.Unregister();
  FProjects.ReleaseNotifier();
}

void TDockableDepgraf::Init() {
  // The inherited setup runs before the callbacks are registered, so it is finished when the first
  // notification can arrive.
  TDockableFormPersistent::Init();
  FIDENotifier.Register([this](ota::TOTAFileNotification Code, const QString& FileName) { FileNotification(Code, FileName); });
  FMsgID = TProvideCodeMessage::Subscribe(this, &TDockableDepgraf::MessageProvideCode);
}

QString TDockableDepgraf::GetCaption() {
  return Frame() != nullptr ? Frame()->FrameCaption() : QStringLiteral("Unit Dependencies Analyzer");
}

QString TDockableDepgraf::GetIdentifier() { return QStringLiteral("KyxDepgrafAnalyzer"); }

QObject* TDockableDepgraf::GetMenuActionList() { return Frame() != nullptr ? Frame()->PopupActions() : nullptr; }

QObject* TDockableDepgraf::GetMenuImageList() {
  return Frame() != nullptr ? static_cast<QObject*>(Frame()->PopupActions()->Images()) : nullptr;
}

// Asking for the list has a side effect: it hides the frame's own tool bar. CustomizeToolBar gets
// its list here and so hides the bar as well.
QObject* TDockableDepgraf::GetToolBarActionList() {
  if (Frame() == nullptr) return nullptr;
  // The IDE builds the window's tool bar from the list instead.
  Frame()->tlbMain->setVisible(false);
  return Frame()->ToolbarActions();
}

QObject* TDockableDepgraf::GetToolBarImageList() {
  return Frame() != nullptr ? static_cast<QObject*>(Frame()->ToolbarActions()->Images()) : nullptr;
}

// The actions of the list go in first, then the frame adapts the filled menu.
void TDockableDepgraf::CustomizePopupMenu(QMenu* PopupMenu) {
  AddActionListToMenu(GetMenuActionList(), PopupMenu);
  if (Frame() != nullptr && PopupMenu != nullptr) Frame()->CustomizePopupMenu(PopupMenu, true, true);
}

void TDockableDepgraf::CustomizeToolBar(QToolBar* ToolBar) {
  AddActionListToToolBar(GetToolBarActionList(), ToolBar);
  if (Frame() == nullptr || ToolBar == nullptr) return;
  // The frame's customisation works on its own tool bar class; the IDE's bar is a plain one.
  if (auto* Bar = qobject_cast<TToolBar*>(static_cast<QObject*>(ToolBar))) Frame()->CustomizeToolBar(Bar);
}

void TDockableDepgraf::InternalInitFrame() {
  // No inherited call: the dock form's show and hide are not hooked for this window.
  if (Frame() == nullptr) return;
  // The services are set first, so they are already in place when InitSettings runs.
  Frame()->SetServices(std::make_shared<TKyxAnalyzerServices>());
  Frame()->InitSettings();
}

void TDockableDepgraf::LoadWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section) {
  TDockableFormPersistent::LoadWindowState(Desktop, Section);
  if (Frame() == nullptr) return;
  // Wraps the desktop file for the frame. The wrapper lives only until this method returns, so the
  // frame must not keep a reference to it.
  TDesktopIniFile Ini(Desktop);
  Frame()->LoadWindowState(Ini, Section);
}

void TDockableDepgraf::SaveWindowState(ota::IKyxDesktopFile& Desktop, const QString& Section, bool IsProject) {
  TDockableFormPersistent::SaveWindowState(Desktop, Section, IsProject);
  if (Frame() == nullptr) return;
  TDesktopIniFile Ini(Desktop);
  Frame()->SaveWindowState(Ini, Section, IsProject);
}

// Answers a request for the code of a file with the text in its editor buffer, which includes
// unsaved changes. If no editor is found for the file, Code stays as the sender left it.
void TDockableDepgraf::MessageProvideCode(TObject*, TMessageBase& M) {
  auto* Message = dynamic_cast<TProvideCodeMessage*>(&M);
  if (Message == nullptr) return;
  if (const auto Buffer = ToolsAPIUtils().GetSourceEditor(Message->FileName()))
    Message->Code = TToolsAPIUtils::EditorBufAsString(Buffer);
}

void TDockableDepgraf::FileNotification(ota::TOTAFileNotification Code, const QString&) {
  // Other notifications are ignored, and so is the file name. FProjects was given
  // UpdateFrameSettings as its callback in the constructor, which is how a project change leads
  // back to the frame.
  if (Code == ota::ofnActiveProjectChanged) FProjects.NotifyProjectChanged();
}

// Can be called while there is no frame, since the callback is in place from construction on.
void TDockableDepgraf::UpdateFrameSettings() {
  if (Frame() != nullptr) Frame()->InitSettings();
}

}  // namespace kyx
