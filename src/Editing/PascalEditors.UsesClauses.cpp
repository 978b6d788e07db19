/*
 * Finds, extends, creates and cleans up the uses clauses of the module in the editor, and keeps
 * the clause items in step with the text. Additions meet in the AddToUsesClause that takes a
 * string: it drops units already present, rewrites the clause's last line or declares a new
 * clause, has the clause formatted and, for the interface, takes the same units out of the
 * implementation clause. Automatic completion turns type names into unit names through the module
 * cache and feeds them to that method, as does the use-unit dialog. Removing and moving units is
 * left to the mover, whose empty flag must be read afterwards so that the item of a vanished
 * clause is deleted too.
 */
#include "Editing/PascalEditors.h"

#include "Caches/CachedTypes.h"
#include "Caches/ModuleCaches.h"
#include "Editing/EditResults.h"
#include "Editing/EditSynchronizers.h"
#include "Editing/EditorInterfaces.h"
#include "Editing/EditingHooks.h"
#include "Editing/PascalUsesClauses.h"
#include "Engine/CodeItems.h"
#include "Engine/Kyx.ProjectStorage.h"
#include "Engine/Kyx.StringWrapper.h"
#include "Engine/ModuleItems.h"
#include "Engine/UsesClauses.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/DataTyp.h"
#include "World/DebugLog.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"

#include <algorithm>

namespace kyx {

namespace {

constexpr TVisibilities PublicClauseVisibilities{scDefault, scStrictProtected, scProtected,
                                                 scPublic,  scPublished,       scAutomated};
// The two protected kinds are in both sets, so a clause with either visibility is found by a
// search for the public clause and by one for the private clause.
constexpr TVisibilities PrivateClauseVisibilities{scStrictPrivate, scPrivate, scStrictProtected, scProtected};
constexpr TCodeItems DeclaredTypeKinds = DelegateKinds + ClassKinds + TCodeItems{ckEnum, ckUnhandledType};

// Width of Text's leading white space with tabs counted by TabWidth.
int ExpandedLeadWidth(const QString& Text, int TabWidth) {
  int width = 0;
  for (const QChar c : Text) {
    if (c == u' ')
      ++width;
    else if (c == u'\t')
      width += std::max(TabWidth, 1) - width % std::max(TabWidth, 1);
    else
      break;
  }
  return width;
}

// The 0-based index of the clause's ";" on its end line: at the recorded position when it
// holds one there, else the last one on the line; -1 when the line holds none.
int SemicolonIndex(const QString& Line, int HeaderEndPos) {
  // The recorded position may be the index of the ";" or the one after it, so both are tried. It
  // matters when a comment follows: in "B; // x;" a recorded 2 finds index 1, while the last ";"
  // on the line lies in the comment.
  for (const int index : {HeaderEndPos - 1, HeaderEndPos})
    if (index >= 0 && index < Line.size() && Line[index] == u';') return index;
  return static_cast<int>(Line.lastIndexOf(u';'));
}

}  // namespace

// --- finding and deleting clauses -------------------------------------------------------------

TUsesClause* TPascalModuleEditor::FindUsesClause(bool IsPublic) {
  TModuleItem* module = Module();
  if (!module) return nullptr;
  const TVisibilities wanted = IsPublic ? PublicClauseVisibilities : PrivateClauseVisibilities;
  // The first matching child wins. Clauses without a line number are passed over because they have
  // no text to edit.
  for (int i = 0; i < module->ChildCount(); ++i) {
    auto* clause = dynamic_cast<TUsesClause*>(module->Children(i));
    if (clause && clause->Kind() == ckUses && clause->LineNr() >= 0 && wanted.Contains(clause->Visibility()))
      return clause;
  }
  return nullptr;
}

void TPascalModuleEditor::DeleteUsesClause(TUsesClause* UC) { DoDeleteItem(UC); }

bool TPascalModuleEditor::UsesClauseReadOnly(const TUsesClause* Clause) {
  // A missing clause is not read-only, so automatic completion may still create one.
  return Clause && (Clause->BadFormat() || Clause->HasDirective());
}

void TPascalModuleEditor::RemoveCurrentUnit(TStringList* Modules) {
  TModuleItem* module = Module();
  if (!module || !Modules) return;
  const QString own = ChangeFileExt(ExtractFileName(module->FileName()), QString());
  // A unit cannot use itself. Its name is the file name without folder and extension, and walking
  // backwards keeps the remaining indexes valid while entries are deleted.
  for (int i = Modules->Count() - 1; i >= 0; --i)
    if (SameText(Modules->Strings(i).trimmed(), own)) Modules->Delete(i);
}

void TPascalModuleEditor::ReportMessage(const QString& Text, int Line) {
  TModuleItem* module = Module();
  const QString fileName = module ? module->FileName() : QString();
  // Line is 1-based here, so callers add one to the editor's line numbers. Either hook may be
  // unset.
  if (EditingHooks().AddMessage) EditingHooks().AddMessage(fileName, Text, 1, Line);
  if (EditingHooks().ShowMessages) EditingHooks().ShowMessages();
}

// --- adding units ----------------------------------------------------------------------------------

int TPascalModuleEditor::AddToUsesClause(bool IsPublic, TStrings* ModuleList, bool UseEditResult) {
  return AddToUsesClause(IsPublic, ModuleList ? ModuleList->ToStringList().join(u',') : QString(), UseEditResult);
}

int TPascalModuleEditor::AddToUsesClause(bool IsPublic, const QString& ModuleList, bool UseEditResult) {
  TModuleEditBatch batch(*this);
  TModuleItem* module = Module();
  if (!module) return -1;
  // Entries are trimmed first, so that " Classes" and "Classes" are one unit.
  TStringList modules;
  for (const QString& entry : ModuleList.split(u',')) {
    const QString name = entry.trimmed();
    if (name.isEmpty()) continue;
    bool known = false;
    // Names are compared without regard to case, so "Classes, classes" yields one entry, in the
    // spelling that came first.
    for (int i = 0; i < modules.Count() && !known; ++i) known = SameText(modules.Strings(i), name);
    if (!known) modules.Add(name);
  }
  RemoveCurrentUnit(&modules);
  if (modules.Count() == 0) return -1;

  const bool isUnit = module->ModuleType() == mtUnit;
  // Programs, libraries and packages have no interface section. Clearing the flag also keeps the
  // implementation clean-up at the end from running for them.
  if (!isUnit) IsPublic = false;
  TUsesClause* clause = FindUsesClause(IsPublic);
  // In a program, library or package the one clause may carry any visibility.
  if (!clause && !isUnit) clause = FindUsesClause(true);
  int result;
  if (clause) {
    for (int i = modules.Count() - 1; i >= 0; --i) {
      int index = -1;
      if (clause->FindUnit(modules.Strings(i), index)) modules.Delete(i);
    }
    // Nothing new to add returns -1, just as for an empty list. This happens before the
    // implementation clean-up, so a unit that is already in the interface clause is not looked for
    // there.
    if (modules.Count() == 0) return -1;
    QString usesList = clause->UsesList();
    for (int i = 0; i < modules.Count(); ++i) {
      clause->AddUnit(modules.Strings(i), QString());
      usesList += QStringLiteral(", ") + modules.Strings(i);
    }
    clause->SetUsesList(usesList);

    const int endLine = clause->EndLine();
    const QString line = GetCodeLine(endLine);
    const int semicolon = SemicolonIndex(line, clause->HeaderEndPos());
    TStrings* fragment = Fragment();
    fragment->Clear();
    if (semicolon < 0) {
      AssertFailed(QStringLiteral("The uses clause's end line holds no \";\""), "IDEExplorer\\PascalEditors", __LINE__);
      return -1;
    }
    // The line is split around the ";" so that text behind it, such as a comment, survives the
    // rewrite.
    const QString head = line.left(semicolon);
    const QString tail = line.mid(semicolon + 1);
    const int tabWidth = Options()->TabWidth();
    if (!isUnit) {
      const QString indent(ExpandedLeadWidth(line, tabWidth), u' ');
      // Outside a unit each new name gets its own line, indented like the old last line. Adding
      // Extra to "  Main in 'Main.pas';" gives "  Main in 'Main.pas'," and then "  Extra;". Any
      // text behind the old ";" stays on the first of these lines.
      fragment->Add(head + u',' + tail);
      for (int i = 0; i < modules.Count(); ++i)
        fragment->Add(indent + modules.Strings(i) + (i + 1 < modules.Count() ? u',' : u';'));
    } else {
      QString text = head;
      for (int i = 0; i < modules.Count(); ++i) text += QStringLiteral(", ") + modules.Strings(i);
      // In a unit the names join the last line, which is then wrapped: "  Classes; // x" with
      // Types added becomes "  Classes, Types; // x".
      text += u';' + tail;
      // On a one-line clause the end line also holds "uses", and only then does the wrapper get
      // the block indention; the last line of a longer clause gets 0.
      const bool oneLine = clause->LineNr() == endLine;
      TStringWrapper wrapper(fragment, oneLine ? Options()->BlockIndention() : 0, Options()->WrapMargin(), tabWidth);
      wrapper.WrapString(text);
    }
    const int added = fragment->Count() - 1;
    ReplaceFragment(clause, endLine, true, 1);
    clause->SetEndLine(endLine + added);
    clause->SetHeaderEndLine(endLine + added);
    const int lastLength = static_cast<int>(GetCodeLine(endLine + added).size());
    clause->SetDeclEndPos(endLine + added, lastLength);
    // With nothing behind the ";" this is the index just after it, which SemicolonIndex tries on
    // the next addition.
    clause->SetHeaderEndPos(lastLength);
    if (UseEditResult) {
      EditResult()->SelectModule();
      EditResult()->AddMember(clause->LineNr());
    }
  } else {
    const int insPos = DefUsesInsPos(IsPublic);
    auto newClause = std::make_unique<TUsesClause>();
    for (int i = 0; i < modules.Count(); ++i) newClause->AddUnit(modules.Strings(i), QString());
    newClause->SetUsesList(modules.ToStringList().join(QStringLiteral(", ")));
    // FindUsesClause goes by this visibility, so it decides which section's search finds the new
    // clause later.
    newClause->SetVisibility(IsPublic ? scPublic : scPrivate);
    // The module takes ownership, and the returned pointer stands for the item from here on.
    clause = module->InsertChild(std::move(newClause));
    AddDeclaration(clause, insPos, nullptr);
    clause->SetHeaderEndPos(static_cast<int>(GetCodeLine(clause->EndLine()).size()));
    if (UseEditResult) {
      EditResult()->SelectModule();
      EditResult()->AddMember(clause->LineNr());
    }
  }
  AutoNormalizeUsesClause(clause);
  // The end line is read after formatting, which may have changed the number of lines. The
  // clean-up below does not disturb it, since a unit's implementation stands after its interface
  // clause.
  result = clause->EndLine();
  if (UseEditResult) EditResult()->SetEditorLines(clause->LineNr(), clause->LineNr(), -1);
  if (IsPublic) RemoveModulesFromImplementationUses(&modules);
  return result;
}

// --- redundant implementation units ------------------------------------------------------------------

void TPascalModuleEditor::RemoveModulesFromImplementationUses(TStrings* Modules) {
  TModuleItem* module = Module();
  if (!module || module->ModuleType() != mtUnit || !Modules) return;
  TModuleEditBatch batch(*this);
  TUsesClause* clause = FindUsesClause(false);
  if (!clause) return;
  TStringList units;
  for (int i = 0; i < Modules->Count(); ++i) {
    const QString name = Modules->Strings(i).trimmed();
    // Only units the implementation clause really holds are kept, so without an overlap the user
    // is neither asked nor told anything.
    if (!name.isEmpty() && clause->ContainsUnit(name)) units.Add(name);
  }
  if (units.Count() == 0) return;
  auto* options = dynamic_cast<TPascalEditorOptions*>(Options());
  // Options of another type carry no such setting, so the user is asked and the answer is not
  // stored.
  const TFeatureConfirmationMode mode = options ? options->RemoveModuleFromImplUses() : afmConfirm;
  switch (mode) {
    case afmConfirm: {
      bool checked = false;
      const TModalResult answer = TMessageDlg::ConditionalQuestion(
          this, QStringLiteral("Remove module(s) from implementation uses clause?\r\n\r\n") + units.CommaText(),
          checked);
      if (answer != mrYes) {
        // With the box checked the answer becomes the standing setting: a refusal disables the
        // removal and, further down, a yes enables it without further questions.
        if (checked && options) options->SetRemoveModuleFromImplUses(afmDisabled);
        return;
      }
      if (checked && options) options->SetRemoveModuleFromImplUses(afmEnabled);
      break;
    }
    case afmEnabled: {
      QStringList names;
      for (int i = 0; i < units.Count(); ++i) names << units.Strings(i).trimmed();
      ReportMessage(QStringLiteral("Auto removed modules from implementation uses clause: ") +
                        names.join(QStringLiteral("\r\n")),
                    clause->LineNr() + 1);
      break;
    }
    case afmDisabled:
      return;
  }
  TPascalUsesClauseMover mover(this);
  for (int i = 0; i < units.Count(); ++i) {
    mover.RemoveModule(clause, units.Strings(i));
    // Once the last unit is gone the clause has no text left, and another RemoveModule would find
    // no "uses" to read.
    if (mover.IsUsesClauseEmpty()) break;
  }
  if (mover.IsUsesClauseEmpty()) {
    // The mover deleted only the text, so the item is taken out of its parent here.
    if (TCodeItem* parent = clause->ParentRef()) parent->DeleteChild(clause);
  } else {
    AutoNormalizeUsesClause(clause);
  }
}

// --- moving a unit ---------------------------------------------------------------------------------

void TPascalModuleEditor::MoveUsesClause(TUsesClause* Item, bool MoveDown) {
  TPascalUsesClauseMover mover(this);
  mover.MoveModule(Item, MoveDown);
  // Callers must not use Item after this call, since it is deleted when its last unit has moved. A
  // null Item has already raised in MoveModule.
  if (mover.IsUsesClauseEmpty() && Item && Item->ParentRef()) Item->ParentRef()->DeleteChild(Item);
}

// --- automatic completion ------------------------------------------------------------------------------

void TPascalModuleEditor::CheckReferencedType(const QString& TypeName, bool IsPublic) {
  if (!Options()->AutoCompleteUsedUnits() || TypeName.trimmed().isEmpty()) return;
  TStringList types;
  types.Add(TypeName.trimmed());
  AutoCompleteUsedUnits(&types, IsPublic);
}

void TPascalModuleEditor::CheckReferencedTypes(TCodeItem* X, bool IsPublic) {
  if (!Options()->AutoCompleteUsedUnits() || !X) return;
  TStringList found;
  GetReferencedTypes(X, &found);
  TStringList types;
  types.SetSorted(true);
  // Duplicates are ignored only in a sorted list, so both settings have to be made before the
  // first Add.
  types.SetDuplicates(TDuplicates::dupIgnore);
  for (int i = 0; i < found.Count(); ++i)
    if (!found.Strings(i).trimmed().isEmpty()) types.Add(found.Strings(i).trimmed());
  if (types.Count() > 0) AutoCompleteUsedUnits(&types, IsPublic);
}

void TPascalModuleEditor::AutoCompleteUsedUnits(TStrings* Types, bool IsPublic) {
  if (!Options()->AutoCompleteUsedUnits() || !Types) return;
  TModuleItem* module = Module();
  if (!module) return;
  TUsesClause* intfClause = FindUsesClause(true);
  TUsesClause* implClause = FindUsesClause(false);
  // Only the clause that would receive the units is tested: one in bad format or with directives
  // is left alone.
  if (UsesClauseReadOnly(IsPublic ? intfClause : implClause)) return;
  QString framework;
  bool hasProject = false;
  if (const std::optional<TActiveProjectFacts> project = EditingHooks().ActiveProject()) {
    hasProject = true;
    framework = project->FrameworkType;
  }
  TStringList units;
  units.SetSorted(true);
  units.SetDuplicates(TDuplicates::dupIgnore);
  for (int t = 0; t < Types->Count(); ++t) {
    const QString typeName = Types->Strings(t).trimmed();
    // Built-in types such as Integer belong to no unit that could be added, so only names read as
    // user types go on.
    if (typeName.isEmpty() || StrToDataTypeL(lanPascal, typeName) != dtUser) continue;
    int index = -1;
    // A type declared in this module needs no unit either.
    if (module->FindTypeName(typeName, DeclaredTypeKinds, index)) continue;
    TTypeLocationList locations;
    ModuleCache()->GetModulesContainingType(lanPascal, typeName, DeclaredTypeKinds, caTypeName, true, locations);
    locations.Normalize(true);
    // The compiler uses System and SysInit implicitly, and neither may be named in a uses clause.
    locations.RemoveModule(QStringLiteral("System"));
    locations.RemoveModule(QStringLiteral("SysInit"));
    if (hasProject) {
      QStringList others;
      // Units of the frameworks the project does not use are dropped: for "VCL" these are FMX and
      // FMI. Without an active project candidates of all frameworks remain.
      for (const QString& prefix : {QStringLiteral("VCL"), QStringLiteral("FMX"), QStringLiteral("FMI")})
        if (!SameText(prefix, framework)) others << prefix;
      locations.RemoveUnusedFrameworks(others);
    }
    if (locations.Count() == 0) continue;
    bool used = false;
    for (int i = 0; i < locations.Count() && !used; ++i) {
      const QString unit = locations.Types(i)->Module();
      // One candidate already in use is enough. For a type needed in the interface the
      // implementation clause does not count, because its units are not visible there.
      used = (intfClause && intfClause->ContainsUnit(unit)) || (!IsPublic && implClause && implClause->ContainsUnit(unit));
    }
    // With several candidates left the first location decides, and the sorted list keeps a unit
    // that declares several of the types only once.
    if (!used) units.Add(locations.Types(0)->Module());
  }
  if (units.Count() == 0) return;
  TModuleEditBatch batch(*this);
  const int endLine = AddToUsesClause(IsPublic, units.ToStringList().join(u','), false);
  if (endLine < 0) return;
  ReportMessage(QStringLiteral("Auto Completed uses clause. Added: ") + units.ToStringList().join(QStringLiteral(", ")),
                endLine + 1);
}

// --- formatting -----------------------------------------------------------------------------------------

void TPascalModuleEditor::AutoNormalizeUsesClause(TUsesClause* Target) {
  // Without the hook this returns quietly, while the formatter itself would report the missing
  // hook, so additions work without one.
  if (!Target || Target->HasDirective() || !EditingHooks().UsesClauseFormatter) return;
  if (ProjectStorage()->GetAutoSortUsesClause() == 0) return;
  // The edit result is left alone because AddToUsesClause records its own afterwards.
  TPascalUsesClauseFormatter::Execute(this, Target, false, false);
}

void TPascalModuleEditor::NormalizeUsesClauseAtCursor(bool AlternateMode) {
  auto* clause = dynamic_cast<TUsesClause*>(GetItemAtCursor(false));
  if (!clause) throw EKvToolsException(QStringLiteral("No uses clause at cursor position"));
  TPascalUsesClauseFormatter::Execute(this, clause, AlternateMode, true);
}

void TPascalModuleEditor::NormalizeUsesClauses(TList* List, bool AlternateMode) {
  TPascalUsesClauseFormatter::Execute(this, List, AlternateMode);
}

// --- the use-unit command ------------------------------------------------------------------------------

void TPascalModuleEditor::UseModule(TCodeItem*) {
  // The section the cursor presets is read from the module as the editor holds it now.
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  int line = -1;
  int column = 0;
  if (!EditorInterface() || !EditorInterface()->GetCursorPos(line, column)) return;
  TModuleItem* module = Module();
  if (!module) return;
  // The preset is the interface while the cursor is above the implementation line or the unit has
  // none. With that line at 40, a cursor on 39 presets the interface and one on 40 the
  // implementation.
  bool isPublic = module->ModuleType() == mtUnit && (module->ImplLineNr() < 0 || line < module->ImplLineNr());
  QString modules;
  // The dialog fills in the names and may change the preset section, so both are read only after
  // it returns.
  if (!EditingHooks().UseUnitDialog || !EditingHooks().UseUnitDialog(modules, isPublic)) return;
  // The module is synchronized again after the dialog, and AddToUsesClause fetches it anew instead
  // of relying on the pointer read above.
  if (Synchronizer()) Synchronizer()->ForceSynchronization();
  AddToUsesClause(isPublic, modules, false);
}

}  // namespace kyx
