/*
 * Saves and closes modules and answers what a project knows about its files, configurations,
 * options and target. A save runs from the buffer's bytes through the encoder to a file
 * replacement, between two notifications; closing may save first. The interface calls pass Enter,
 * which refuses them once the module is closed, while the value lookups all rest on one walk up
 * the configuration's parents. The project methods use the project data unchecked, so they need a
 * module created with it.
 */
#include "Platform/ToolsAPI/Host/HostModule.h"

#include "Platform/Rtl/RegularFiles.h"
#include "Platform/ToolsAPI/Host/HostFileText.h"


namespace kyx::ota::host {

bool THostModule::SaveFile(THostCore& Core) {
  Core.LastSaveError.clear();
  // Sent before the bytes are read, so that a change a notifier makes now still reaches the file.
  Notify(Core, QStringLiteral("Module BeforeSave"), [](IOTAModuleNotifier& N) { N.BeforeSave(); });
  QByteArray Data;
  if (!EncodeFileText(FBuffer->Bytes(), FBuffer->Encoding(), Data)) {
    // The buffer keeps this encoding, so later saves write UTF-8 as well.
    FBuffer->SetEncoding(TFileEncoding::Utf8Bom);
    EncodeFileText(FBuffer->Bytes(), FBuffer->Encoding(), Data);
    Core.Journal << QStringLiteral("Module SavedAsUtf8 %1").arg(ShortName(Name()));
  }
  // The buffer's name, not the module's: for a project this writes the ".dpr", not the ".dproj".
  TFileReplacement File(FBuffer->Name());
  // Any step that fails ends the save here: the module stays modified and AfterSave is not sent.
  if (!File.Open() || !File.WriteAll(Data) || !File.Commit()) {
    Core.LastSaveError = File.FailureMessage();
    Core.Fail(QStringLiteral("Save could not write %1: %2").arg(FBuffer->Name(), File.Reason()));
    return false;
  }
  Core.Count(QStringLiteral("saves"));
  // Modified() looks at this mark and at the buffer, so both are cleared, and before AfterSave,
  // whose notifiers then see an unmodified module.
  FMarked = false;
  FBuffer->Saved();
  Notify(Core, QStringLiteral("Module AfterSave"), [](IOTAModuleNotifier& N) { N.AfterSave(); });
  Core.ViewChanged();
  return true;
}

bool THostModule::SaveFileAs(THostCore& Core, const QString& NewName) {
  const QString OldName = FBuffer->Name();
  if (NewName == OldName) return SaveFile(Core);
  // The rename has to come first because SaveFile writes to the buffer's current name. When the
  // save fails, notifiers get a second ModuleRenamed with the old name.
  Rename(Core, NewName);
  if (SaveFile(Core)) return true;
  Rename(Core, OldName);
  return false;
}

// With Force, changes are dropped without a question. A Cancel answer or a failed save leaves the
// module open and returns false, as does closing it a second time.
bool THostModule::Close(bool Force) {
  const auto Core = Enter("Close");
  if (!Core) return false;
  if (!Force && Modified()) {
    Core->Count(QStringLiteral("save questions"));
    switch (Core->SaveAnswer) {
      case TToolsAPIHost::TSaveAnswer::Cancel:
        return false;
      case TToolsAPIHost::TSaveAnswer::Save:
        if (!SaveFile(*Core)) return false;
        break;
      case TToolsAPIHost::TSaveAnswer::Discard:
        break;
    }
  }
  CloseModule(*Core, shared_from_this());
  return true;
}

namespace {

// A module of a project as the project lists it: a value.
class THostModuleInfo final : public IOTAModuleInfo {
 public:
  // Holds its own copy of the name, so it still answers after the project's list changed or the
  // project closed.
  explicit THostModuleInfo(QString FileName) : FFileName(std::move(FileName)) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTAModuleInfo::IID) || SameInterfaceId(Id, IInterface::IID) ? static_cast<IOTAModuleInfo*>(this) : nullptr;
  }
  QString FileName() override { return FFileName; }
  QString Name() override { return QFileInfo(FFileName).completeBaseName(); }

 private:
  QString FFileName;
};

// A build configuration of an open project, read when asked.
class THostConfiguration final : public IOTABuildConfiguration {
 public:
  // Keeps the project alive but stores only the configuration's name: changed values show at once,
  // and after the project closes the answers are empty or 0.
  THostConfiguration(std::shared_ptr<THostModule> Project, QString Name) : FProject(std::move(Project)), FName(std::move(Name)) {}
  void* QueryInterface(const char* Id) override {
    return SameInterfaceId(Id, IOTABuildConfiguration::IID) || SameInterfaceId(Id, IInterface::IID)
               ? static_cast<IOTABuildConfiguration*>(this)
               : nullptr;
  }
  QString Name() override { return FProject->Enter("Name") ? FName : QString(); }
  QString GetValue(const QString& Key, bool IncludeInherited) override {
    return FProject->Enter("GetValue") ? FProject->ConfigurationValue(FName, Key, IncludeInherited) : QString();
  }
  std::int32_t GetInteger(const QString& Key) override {
    if (!FProject->Enter("GetInteger")) return 0;
    bool Ok = false;
    // Takes the nearest value alone, since a joined list such as "1;2" would not parse. " 12 "
    // gives 12; a missing value or "abc" gives 0.
    const std::int32_t Value = FProject->EffectiveValue(FName, Key).trimmed().toInt(&Ok);
    return Ok ? Value : 0;
  }

 private:
  std::shared_ptr<THostModule> FProject;
  QString FName;
};

}  // namespace

std::shared_ptr<IOTAModuleInfo> THostModule::GetModule(std::int32_t Index) {
  const auto Core = Enter("GetModule");
  if (!Core || !Core->InRange("GetModule", Index, static_cast<std::size_t>(FProject->ModuleFiles.size()))) return nullptr;
  return std::make_shared<THostModuleInfo>(FProject->ModuleFiles[Index]);
}

std::shared_ptr<IOTABuildConfiguration> THostModule::ActiveConfiguration() {
  if (!Enter("ActiveConfiguration") || FProject->ActiveConfiguration.isEmpty()) return nullptr;
  return std::make_shared<THostConfiguration>(shared_from_this(), FProject->ActiveConfiguration);
}

std::shared_ptr<IOTAProjectOptions> THostModule::ProjectOptions() {
  if (!Enter("ProjectOptions")) return nullptr;
  // The pointer shares ownership with the module, which therefore lives as long as someone holds
  // its options.
  return std::shared_ptr<IOTAProjectOptions>(shared_from_this(), static_cast<IOTAProjectOptions*>(this));
}

QVariant THostModule::GetOptionValue(const QString& Name) {
  if (!Enter("GetOptionValue")) return QVariant();
  // The map is ordered by exact spelling, so a lookup that ignores case has to go through the
  // entries.
  for (const auto& [Key, Value] : FProject->Options)
    if (Key.compare(Name, Qt::CaseInsensitive) == 0) return Value;
  return QVariant();
}

QString THostModule::TargetName() {
  if (!Enter("TargetName")) return QString();
  const QString Source = FBuffer->Name();
  const QString Type = FProject->ApplicationType;
  const QString Extension = Type.compare(QLatin1String("Library"), Qt::CaseInsensitive) == 0   ? QStringLiteral("dll")
                            : Type.compare(QLatin1String("Package"), Qt::CaseInsensitive) == 0 ? QStringLiteral("bpl")
                                                                                                : QStringLiteral("exe");
  const QString Suffix = QFileInfo(Source).suffix();
  // The cut leaves the dot in place: "App.dpr" of a Library loses three characters and becomes
  // "App.dll", while "App" without a suffix first gets a dot. The folder stays the source's.
  return (Suffix.isEmpty() ? Source + QLatin1Char('.') : Source.left(Source.size() - Suffix.size())) + Extension;
}

QString THostModule::EffectiveValue(const QString& Config, const QString& Key) const {
  const QStringList Values = ChainValues(Config, Key, true);
  return Values.isEmpty() ? QString() : Values.front();
}

QString THostModule::ConfigurationValue(const QString& Config, const QString& Key, bool Inherited) const {
  // With "A" in the configuration and "B" in its parent this gives "A;B", or "A" alone when not
  // Inherited.
  return ChainValues(Config, Key, Inherited).join(QLatin1Char(';'));
}

QStringList THostModule::ChainValues(const QString& Config, const QString& Key, bool Inherited) const {
  QStringList Values;
  QString Name = Config;
  // A parent chain that loops is cut where it returns.
  QStringList Seen;
  // With Debug under Base and Base under Debug, the walk reads each once and stops on meeting
  // Debug again.
  while (!Name.isEmpty() && !Seen.contains(Name)) {
    Seen << Name;
    const auto Found = FProject->Configurations.find(Name);
    // An unknown configuration or parent ends the walk; the values found so far still count.
    if (Found == FProject->Configurations.end()) break;
    const auto Value = Found->second.Values.find(Key);
    // An empty value counts as not set, so EffectiveValue falls through to the parent's.
    if (Value != Found->second.Values.end() && !Value->second.isEmpty()) Values << Value->second;
    if (!Inherited) break;
    Name = Found->second.Parent;
  }
  return Values;
}
}  // namespace kyx::ota::host
