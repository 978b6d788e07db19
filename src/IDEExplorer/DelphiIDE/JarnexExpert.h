// The add-in's wizard: the object the IDE holds while the add-in is loaded. Making it starts
// the add-in's long-lived modules in a fixed order; destroying it stops them again.
//
// Construction is two-phase: the constructor does nothing the host can see; Init runs the
// seven start-up steps. A descendant is made through CreateExpert, which frees the object
// when a step raises (the destructor undoes each step done) and lets the exception go on.
#pragma once

#include "IDEExplorer/DelphiIDE/KyxIDEServices.h"
#include "Platform/ToolsAPI/ToolsAPI.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace kyx {

class TJarnexDataModule;
class TJarnexImagesDM;

// The index the IDE gave the registered wizard; -1 while none is registered.
extern std::int32_t KvOTAExpertIndex;

// The wizard's id and the product's name.
inline constexpr QStringView KyxWizardIDString = u"Torvel Software.Kyx Quillion";
inline constexpr QStringView SKyxProductName = u"Kyx Quillion";

class TJarnexExpert : public ota::IOTAWizard {
public:
  // Stops the module cache, resets KvOTAExpertIndex, frees the command data module and the
  // images data module; then unregisters the dockable tool windows, frees the source indexer
  // data module and the spell checker, and frees the IDE services object (each only when its
  // step was done).
  ~TJarnexExpert() override;

  // Makes T and runs its start-up; when a step raises, the object is freed and the exception
  // goes on.
  template <class T>
  static std::shared_ptr<T> CreateExpert() {
    std::shared_ptr<T> Expert(new T());
    try {
      Expert->Init();
    } catch (...) {
      Expert.reset();
      throw;
    }
    return Expert;
  }

  void* QueryInterface(const char* Id) override;

  // IOTAWizard.
  QString GetIDString() override;
  // The FileDescription of the library's version information; "Kyx Quillion" when that is
  // empty (an internal error, logged).
  QString GetName() override;
  std::int32_t GetState() override;
  void Execute() override;
  void AfterSave() override;
  void BeforeSave() override;
  void Modified() override;
  // Traces and resets KvOTAExpertIndex.
  void Destroyed() override;

  // The class of the IDE services object that the start-up defines.
  virtual TKyxIDEServicesClass IDEServicesClass() const;

  // The modules the start-up made (nullptr before their step or after a failed one).
  TJarnexImagesDM* ImagesDataModule() const { return FImagesDM.get(); }
  TJarnexDataModule* DataModule() const { return FDataModule.get(); }

protected:
  TJarnexExpert();

  // The start-up: InitExpert, the images data module, the spell checker, the command data
  // module, the source indexer data module with its settings, the seven dockable tool
  // windows, the IDE services class. Each step is traced ("TJarnexExpert.Create: pos <k>").
  virtual void Init();
  // The first step; nothing here.
  virtual void InitExpert();

private:
  std::unique_ptr<TJarnexImagesDM> FImagesDM;
  std::unique_ptr<TJarnexDataModule> FDataModule;
  bool FSpellCheckerCreated = false;
  bool FSourceIndexerCreated = false;
  int FDockFormsRegistered = 0;
  bool FServicesClassDefined = false;
};

// The seven dockable tool windows, in the order the start-up registers them.
extern const std::array<QStringView, 7> KyxDockableFormRegistrars;

}  // namespace kyx
