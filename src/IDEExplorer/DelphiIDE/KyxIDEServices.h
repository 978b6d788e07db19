// The services only the host can give: the IDE's own search and reference commands run on an
// entity, the identifier search's dialogs and editor feedback, and the built-in code snippets.
// Each is reached through a global with a safe default, so the same code runs in the IDE and in
// the standalone programs; the add-in installs the IDE's implementations at start.
#pragma once

#include "Editing/IdentifierSearcher.h"
#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Sets.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace kyx {

class TCodeItem;
class TEditorInterface;

enum TIDEEditorService : std::uint8_t { iesFind, iesFindInFiles, iesFindReferences, iesFindLocalRefs, iesRename };
using TIDEEditorServices = TSet<TIDEEditorService>;

class TKyxIDEServices;
// A services class: the function that makes an object of it.
using TKyxIDEServicesClass = std::unique_ptr<TKyxIDEServices> (*)();

// The base: nothing available; every entity operation reports that it is not implemented.
class TKyxIDEServices : public TObject {
public:
  virtual ~TKyxIDEServices();
  static std::unique_ptr<TKyxIDEServices> Create();

  virtual bool GetAvailable();
  bool Available() { return GetAvailable(); }
  virtual TIDEEditorServices GetAvailableServices();
  TIDEEditorServices AvailableServices() { return GetAvailableServices(); }

  // Each raises EKvToolsException "NotImplemented:TKyxIDEServices.<operation>" here.
  virtual void Find(TCodeItem* Entity, TEditorInterface* Editor);
  virtual void FindInFiles(TCodeItem* Entity, TEditorInterface* Editor);
  virtual void FindLocalReferences(TCodeItem* Entity, TEditorInterface* Editor);
  virtual void FindReferences(TCodeItem* Entity, TEditorInterface* Editor);
  virtual void Rename(TCodeItem* Entity, TEditorInterface* Editor);

  // Puts Editor's cursor on the entity's name (a routine's implementation when the cursor lies
  // at or after it). Nothing for a nil entity, a kind without a name to find, or a name the
  // text no longer holds after the entity's position.
  void PositionEditorAtEntityName(TCodeItem* Entity, TEditorInterface* Editor);
};

// The IDE: Find and Find in Files through the IDE's own commands.
class TDelphiIDEServices : public TKyxIDEServices {
public:
  static std::unique_ptr<TKyxIDEServices> Create();

  bool GetAvailable() override;
  TIDEEditorServices GetAvailableServices() override;
  void Find(TCodeItem* Entity, TEditorInterface* Editor) override;
  void FindInFiles(TCodeItem* Entity, TEditorInterface* Editor) override;

  // Runs the IDE action named Name (first match, ignoring case). Raises EKvToolsException
  // "IDE Command disabled" for a disabled or non-custom action, "Action <Name> not found" when
  // the IDE has none of that name.
  static void ExecuteAction(const QString& Name);
};

// The IDE with reference search: adds Find References and Find Local References.
class TBDS3IDEServices : public TDelphiIDEServices {
public:
  static std::unique_ptr<TKyxIDEServices> Create();

  TIDEEditorServices GetAvailableServices() override;
  void FindLocalReferences(TCodeItem* Entity, TEditorInterface* Editor) override;
  void FindReferences(TCodeItem* Entity, TEditorInterface* Editor) override;
};

// The services object, made from the services class on first use (no class: EAssertionFailed).
TKyxIDEServices& KyxIDEServices();
// Replaces the services class; only while it is still the base class and no object exists
// (otherwise EAssertionFailed).
void DefineKyxIDEServicesClass(TKyxIDEServicesClass Class);
// Frees the services object and makes the base class the services class again (shut-down and
// tests).
void ReleaseKyxIDEServices();

// The identifier search's host side in the IDE: its dialog and status displays are the analysis
// subsystem's; matches are shown in the IDE's current edit view.
class TKyxIdentifierSearchContext : public IIdentifierSearchContext {
public:
  // The "Find Identifier" dialog with History; a cancelled dialog ends the command with the
  // silent abort.
  bool GetCustomSearchIdent(const QStringList& History, QString& Ident, bool& Forward) override;
  // By the option FeedbackStyle: the find-match status pop-up, the find-identifier form's status
  // display, or nothing.
  void ShowIdentifierSearchStatus(TIdentifierSearcher& Searcher) override;
  // Cursor to (Line, Column), the match selected, the cursor made visible (0-based).
  void ShowSearchMatch(const QString& FileName, int Line, int Column, int Length) override;
};

// Installs a TKyxIdentifierSearchContext with the identifier searcher.
void InstallKyxIdentifierSearchContext();

// Defines the built-in snippet types "property-getter", "property-setter" and
// "method-implementation", with their macros and predefined snippets, in the Pascal snippet store
// of the wizard subsystem.
void DefineCodeSnippets();

}  // namespace kyx
