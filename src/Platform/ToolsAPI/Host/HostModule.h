// The stand-in IDE's modules.
#pragma once

#include "Platform/ToolsAPI/Host/HostBuffer.h"

namespace kyx::ota::host {

class THostStorageNode;

// What a project holds beyond a module: its type and platform, the modules it lists, its build
// configurations and the sections of its project file and local file.
struct TProjectData {
  struct TConfiguration {
    QString Parent;  // "" for none
    std::map<QString, QString> Values;
  };
  QString FileName;  // the ".dproj"
  QString ApplicationType;
  QString Platform;
  QStringList ModuleFiles;
  std::map<QString, TConfiguration> Configurations;
  QString ActiveConfiguration;  // "" for none
  std::map<QString, QVariant> Options;  // the old-style options by name
  std::vector<std::shared_ptr<THostStorageNode>> Sections[2];  // the project file's, the local file's
};

// A module: one source file and its buffer; a project also has project data (its module file is
// its ".dproj", its buffer the ".dpr").
class THostModule final : public IOTAProject, public IOTAProjectOptions, public std::enable_shared_from_this<THostModule> {
 public:
  THostModule(const std::shared_ptr<THostCore>& Core, std::shared_ptr<THostBuffer> Buffer,
              std::unique_ptr<TProjectData> Project = nullptr)
      : FCore(Core), FBuffer(std::move(Buffer)), FProject(std::move(Project)), FFormNameQueries(Core->FormNameQueries) {}

  void* QueryInterface(const char* Id) override {
    if (SameInterfaceId(Id, IOTAModule::IID) || SameInterfaceId(Id, IInterface::IID)) return static_cast<IOTAModule*>(this);
    if (FProject && SameInterfaceId(Id, IOTAProject::IID)) return static_cast<IOTAProject*>(this);
    if (FProject && SameInterfaceId(Id, IOTAProjectOptions::IID)) return static_cast<IOTAProjectOptions*>(this);
    return nullptr;
  }
  std::shared_ptr<THostCore> Enter(const char* Entry) {
    auto Core = FCore.lock();
    if (!Core || !Core->OnMainThread(Entry)) return nullptr;
    if (FClosed) {
      Core->Fail(QStringLiteral("%1 on the closed module %2").arg(QLatin1String(Entry), ShortName(Name())));
      return nullptr;
    }
    return Core;
  }

  QString FileName() override {
    if (!Enter("FileName")) return QString();
    if (FFormNameQueries > 0) {
      // The form-name quirk: the form file's name for the first queries after opening.
      --FFormNameQueries;
      const QString Own = Name();
      const QString Suffix = QFileInfo(Own).suffix();
      return Suffix.isEmpty() ? Own + QStringLiteral(".dfm") : Own.left(Own.size() - Suffix.size()) + QStringLiteral("dfm");
    }
    return Name();
  }
  // The project.
  QString ApplicationType() override { return Enter("ApplicationType") ? FProject->ApplicationType : QString(); }
  QString CurrentPlatform() override { return Enter("CurrentPlatform") ? FProject->Platform : QString(); }
  std::int32_t GetModuleCount() override {
    return Enter("GetModuleCount") ? static_cast<std::int32_t>(FProject->ModuleFiles.size()) : 0;
  }
  std::shared_ptr<IOTAModuleInfo> GetModule(std::int32_t Index) override;
  std::shared_ptr<IOTABuildConfiguration> ActiveConfiguration() override;
  std::shared_ptr<IOTAProjectOptions> ProjectOptions() override;
  // The project's options.
  QVariant GetOptionValue(const QString& Name) override;
  QString TargetName() override;
  // The source buffer, then the form editor when the module has a form.
  std::int32_t ModuleFileCount() override { return Enter("ModuleFileCount") ? (FormEditor ? 2 : 1) : 0; }
  std::shared_ptr<IOTAEditor> ModuleFileEditors(std::int32_t Index) override {
    const auto Core = Enter("ModuleFileEditors");
    if (!Core || !Core->InRange("ModuleFileEditors", Index, FormEditor ? 2 : 1)) return nullptr;
    return Index == 0 ? std::shared_ptr<IOTAEditor>(FBuffer) : FormEditor;
  }
  std::int32_t AddNotifier(const std::shared_ptr<IOTAModuleNotifier>& Notifier) override {
    const auto Core = Enter("AddNotifier");
    return Core ? FNotifiers.Add(*Core, Notifier) : -1;
  }
  void RemoveNotifier(std::int32_t Index) override { FNotifiers.RemoveAt(FCore, Index, FClosed); }
  bool Save() override {
    const auto Core = Enter("Save");
    return Core && SaveFile(*Core);
  }
  void MarkModified() override {
    if (const auto Core = Enter("MarkModified")) {
      Core->Count(QStringLiteral("module marks"));
      FMarked = true;
    }
  }
  bool IsModified() override { return Enter("IsModified") && Modified(); }
  bool Close(bool Force) override;

  // Host side.
  std::shared_ptr<IOTAEditor> FormEditor;  // the form's editor (HostFormDesigner.h), or null
  const std::shared_ptr<THostBuffer>& Buffer() const { return FBuffer; }
  // The module's file name (a project's ".dproj").
  QString Name() const { return FProject ? FProject->FileName : FBuffer->Name(); }
  TProjectData* Project() const { return FProject.get(); }
  bool IsClosed() const { return FClosed; }
  // The value of Key in configuration Config, with its parents' values when Inherited.
  QString ConfigurationValue(const QString& Config, const QString& Key, bool Inherited) const;
  // The non-empty values of Key in configuration Config and, when Inherited, its parents, nearest
  // first.
  QStringList ChainValues(const QString& Config, const QString& Key, bool Inherited) const;
  // The value of Key that applies in configuration Config: its own, else the nearest parent's.
  QString EffectiveValue(const QString& Config, const QString& Key) const;
  // A change of the project's options, configurations or modules: the module's Modified.
  void ProjectChanged(THostCore& Core) {
    Notify(Core, QStringLiteral("Module Modified"), [](IOTAModuleNotifier& N) { N.Modified(); });
  }
  bool Modified() const { return FMarked || FBuffer->Modified(); }
  template <class TCall>
  void Notify(THostCore& Core, const QString& Line, TCall&& Call) {
    Core.Journal << QStringLiteral("%1 %2").arg(Line, ShortName(Name()));
    FNotifiers.Each(Core, Line, Call);
  }
  // BeforeSave, the file written atomically in the encoding it was read with, AfterSave. A
  // Latin-1 file whose text no longer fits Latin-1 is written as UTF-8 with a byte order mark.
  bool SaveFile(THostCore& Core);
  // Saves under NewName: ModuleRenamed, then as SaveFile; the old name again when that fails.
  bool SaveFileAs(THostCore& Core, const QString& NewName);
  void Rename(THostCore& Core, const QString& NewName) {
    FBuffer->Rename(NewName);
    Notify(Core, QStringLiteral("Module ModuleRenamed"), [&](IOTAModuleNotifier& N) { N.ModuleRenamed(NewName); });
  }
  // The closing notifications; the module then answers nothing.
  void CloseNow(THostCore& Core) {
    Core.FileNotification(ofnFileClosing, Name());
    FBuffer->Close(Core);
    Core.Journal << QStringLiteral("Module Destroyed %1").arg(ShortName(Name()));
    FNotifiers.Release(Core);
    FClosed = true;
  }
  void ReleaseNotifiers(THostCore& Core) {
    FNotifiers.Release(Core);
    FBuffer->ReleaseNotifiers(Core);
  }
  QStringList Leftovers() const {
    return FBuffer->Leftovers() + FNotifiers.Leftovers(QStringLiteral("module notifier"), ShortName(Name()));
  }

 private:
  std::weak_ptr<THostCore> FCore;
  std::shared_ptr<THostBuffer> FBuffer;
  std::unique_ptr<TProjectData> FProject;
  std::int32_t FFormNameQueries = 0;
  TNotifierList<IOTAModuleNotifier> FNotifiers;
  bool FMarked = false;
  bool FClosed = false;
};
}  // namespace kyx::ota::host
