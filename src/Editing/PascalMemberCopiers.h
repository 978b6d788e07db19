// The member copy buffer of class members: the writer (TPascalMemberCopier), the reader and
// paster (TPascalMemberPaster), the headless member editor that renames members inside a
// buffer before it is pasted (TPascalImportEditor) and the paste settings used when an
// interface's members are pasted into a class (TPascalInterfacePasteSettings).
//
// The buffer is a pseudo unit behind the signature line "//KvWIN:MEMBERSCOPY": "unit
// _Kv_Copy_Buffer_;", the interface part declaring one template class with the copied members,
// and the implementation part with the copied methods' implementations.
#pragma once

#include "Editing/JarnexEditors.h"
#include "Editing/ModuleEditors.h"
#include "Editing/PascalEditors.h"
#include "Platform/Rtl/Classes.h"

#include <QString>
#include <map>
#include <memory>

namespace kyx {

class TClassItem;
class TCodeItem;
class TDelphiModuleExplorer;
class TDesignerInterface;
class TMethodItem;
class TProcItem;
class TPropertyItem;
class TStringsEditorInterface;
class TStringsSynchronizer;
class TTextStream;

// Writes the member copy buffer of members of one class.
class TPascalMemberCopier : public TPascalEditorTool {
public:
  using TPascalEditorTool::TPascalEditorTool;

  // Writes the buffer of Members (field, method, property, event, resolution clause and
  // variant section; others are left out) of Parent into Output. The template class is named
  // ClassifierName, or when empty Parent's name without its qualifier. Reads the source lines
  // of the editor's open batch.
  void CopyMembersToStream(TClassItem* Parent, const TList& Members, const QString& ClassifierName,
                           TTextStream& Output);
  // The same into a string list.
  void CopyMembersToStrings(TClassItem* Parent, const TList& Members, const QString& ClassifierName,
                            TStrings& Strings);

private:
  void WriteMemberGroups(int Indention);
  void WriteMethodBlocks();
  void WriteLines(int First, int Last);

  QString FClassifierName;
  TList FMembers;
  TTextStream* FOutput = nullptr;
  TClassItem* FParent = nullptr;
};

// The paste settings of an interface pasted into a class: the option
// ImplementInterfaceVisibility as visibility, forced unless it is the default one. Always reads
// as the null settings.
class TPascalInterfacePasteSettings : public TPastePrototypeSettings {
public:
  TPascalInterfacePasteSettings();
  const char* ClassName() const override { return "TPascalInterfacePasteSettings"; }
  TPastePrototypeOptions GetOptions() const override;
  TVisibility GetVisibility() const override;
  // The single instance, its values refreshed from the options at every call.
  static TPascalInterfacePasteSettings* Instance();
  // Frees the single instance (shutdown).
  static void FreeInstance();

private:
  void Refresh();
  TVisibility FInterfaceVisibility = scDefault;
};

// A class member editor over a private text buffer: renames members of a paste buffer without
// asking, with rename options of its own (the global ones are left alone).
class TPascalImportEditor : public TJarnexEditor {
public:
  // Takes a copy of PasteBuffer (nil: empty) and parses it.
  TPascalImportEditor(const TStrings* PasteBuffer, bool IsTemplateImport);
  ~TPascalImportEditor() override;

  TStrings* Buffer() const;
  // Copies the text of Value (nil clears the buffer; the buffer itself changes nothing) and
  // re-parses.
  void SetBuffer(const TStrings* Value);
  // Parses the buffer into the editor's module.
  void Reparse();

  TKyxRedivedErivivoOptions* GetRedivedErivivoOptions() override;
  // No dialog: inside a batch the old name is replaced in the class declaration and in the
  // class's methods, plain text and prolog included.
  void DoMemberRenamed(TClassItem* C, TCodeItemKind MemberKind, TPascalMemberRenameScope DefaultScope,
                       const QString& OldName, const QString& NewName) override;
  bool AsksRenameScope() const override { return false; }

private:
  std::unique_ptr<TStringList> FBuffer;
  std::unique_ptr<TDelphiModuleExplorer> FExplorer;
  std::unique_ptr<TKyxRedivedErivivoOptions> FIROptions;
  std::unique_ptr<TStringsSynchronizer> FStringsSynchronizer;
  std::unique_ptr<TStringsEditorInterface> FStringsEditorInterface;
  std::unique_ptr<TDesignerInterface> FBaseDesigner;
};

// Reads a member copy buffer and pastes its members into a class of the editor's module.
class TPascalMemberPaster : public TPascalEditorTool {
public:
  explicit TPascalMemberPaster(TJarnexEditor* AEditor);
  ~TPascalMemberPaster() override;

  // Needs the editor's open batch. Raises "No members found to insert" when the buffer holds
  // no class, or nothing the target accepts.
  void PasteMembers(TClassItem* TargetClass, const TStrings& Strings, TPastePrototypeSettings* PrototypeOptions);

private:
  TJarnexEditor* Jarnex() const;
  void ParseBuffer();
  void LocateBaseClass();
  void RunInterfaceWizard();
  void PrepareMemberImport();
  void RenameMembers(TPascalImportEditor& ImportEditor, TCodeItems Kinds);
  void CollectMembers(TClassItem* Source, TList& Members) const;
  void MakePropertyOverrides();
  void InsertDeclarations(TList& Members, TList& Methods);
  void InsertMethodImplementations(TList& Methods);
  void PatchField(TCodeItem* F) const;
  void PatchProperty(TPropertyItem* P) const;
  // The buffer lines from Item's prolog line to the line before it.
  std::unique_ptr<TStringList> FetchPrologCode(const TCodeItem* Item) const;

  TClassItem* FBaseClass = nullptr;
  std::unique_ptr<TDelphiModuleExplorer> FExplorer;
  bool FIsInterfaceWizard = false;
  std::unique_ptr<TStringList> FPasteBuffer;
  TPastePrototypeSettings* FPrototypeOptions = nullptr;
  TClassItem* FTargetClass = nullptr;
  // The buffer's implementation of each pasted method that gets one (nil: a new body).
  std::map<TMethodItem*, TProcItem*> FImplOf;
};

}  // namespace kyx
