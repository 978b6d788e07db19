/*
 * Finds the accelerator keys in a designed form's captions, marks clashing ones and proposes free
 * keys, and gathers the form's action lists so that changed shortcuts can be written back.
 * Components are read and written by name through the designer passed in. Accelerators go from
 * collected rows through sorting and marking to a proposed caption; shortcuts go from a snapshot
 * through the dialog to a comparison with that snapshot. The dialogs sit in replaceable slots, and
 * an empty slot shows nothing. The parent filter can be changed only between
 * InitializeShortcutWizards and FinalizeShortcutWizards, while the options object exists.
 */
#include "Wizards/ShortcutWizards.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/PropInfo.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <memory>

namespace kyx {

namespace {

std::unique_ptr<TFormShortcutOptions>& FormShortcutOptionsInstance() {
  static std::unique_ptr<TFormShortcutOptions> options;
  return options;
}

// The code point at I of S and the number of UTF-16 units it takes.
char32_t CodePointAt(const QString& S, qsizetype I, qsizetype& Length) {
  const QChar c = S[I];
  if (c.isHighSurrogate() && I + 1 < S.size() && S[I + 1].isLowSurrogate()) {
    Length = 2;
    return QChar::surrogateToUcs4(c, S[I + 1]);
  }
  Length = 1;
  return c.unicode();
}

// Folds only a to z; other letters pass unchanged and are then refused by IsKeyCharacter, so
// assigned keys stay within A to Z and 0 to 9.
char32_t AsciiUpper(char32_t C) { return C >= U'a' && C <= U'z' ? C - (U'a' - U'A') : C; }

bool IsKeyCharacter(char32_t Upper) { return (Upper >= U'A' && Upper <= U'Z') || (Upper >= U'0' && Upper <= U'9'); }

QString CodePointText(char32_t C) { return QString::fromUcs4(&C, 1); }

// The position of the first single "&" of Caption that marks a character; -1 when none.
qsizetype MarkerPosition(const QString& Caption) {
  for (qsizetype i = 0; i < Caption.size(); ++i) {
    if (Caption[i] != u'&') continue;
    // An "&" at the very end marks nothing. Returning -1 here also guarantees callers that the
    // index after the marker is valid.
    if (i + 1 >= Caption.size()) return -1;
    if (Caption[i + 1] == u'&') {
      // Steps over both halves of the escaped pair: in "A&&B&C" the pair at 1 and 2 is passed and
      // the result is 4.
      ++i;
      continue;
    }
    return i;
  }
  return -1;
}

void CollectRows(TDesignerInterface& Designer, const QString& Name, QList<TAcceleratorRow>& Rows, QSet<QString>& Seen) {
  // Names are compared in lower case. The shared set keeps a control from being listed twice and
  // ends the recursion should the child lists ever lead back to a control already visited.
  if (Seen.contains(Name.toLower())) return;
  Seen.insert(Name.toLower());
  const QString text = Designer.GetComponentText(Name);
  // Captions holding only "&&" or a closing "&" get a row too, with the key "undefined". A
  // parent's row is added before those of its children, an order the stable sort later keeps among
  // equal keys.
  if (text.contains(u'&'))
    Rows.append(TAcceleratorRow{AcceleratorKey(text), text, Name, Designer.GetComponentClassName(Name), false});
  if (!Designer.IsWindowedControl(Name)) return;
  for (const QString& child : Designer.GetChildControls(Name)) CollectRows(Designer, child, Rows, Seen);
}

// Every component reachable by ownership from Owner, with its owner chain title.
void CollectOwnerChains(TDesignerInterface& Designer, const QString& Owner, const QString& Prefix,
                        QList<std::pair<QString, QString>>& Components, QSet<QString>& Seen) {
  for (const QString& name : Designer.GetOwnedComponents(Owner)) {
    if (Seen.contains(name.toLower())) continue;
    // The name is recorded before the descent, so an ownership loop cannot recurse forever. The
    // first chain that reaches a component gives it its title.
    Seen.insert(name.toLower());
    Components.append({name, Prefix + name});
    CollectOwnerChains(Designer, name, Prefix + name + u'.', Components, Seen);
  }
}

void AddDesignedList(TDesignerInterface& Designer, const QString& Name, const QString& Title, TDesignedActionLists& Lists) {
  // A list may be reached both as a component and through several controls; the first entry stays,
  // with its title and its snapshot.
  for (const TDesignedActionList& list : Lists)
    if (SameText(list.Name, Name)) return;
  TDesignedActionList list{Name, Title, Designer.GetActionListActions(Name), {}};
  // The snapshot runs parallel to Actions, index by index. ApplyDesignedShortcuts relies on this
  // pairing, so a dialog may change shortcuts but must not reorder, insert or remove actions.
  for (const TDesignerAction& action : list.Actions) list.OriginalShortCuts.append(action.ShortCut);
  Lists.append(std::move(list));
}

}  // namespace

// --- options -----------------------------------------------------------------------------------

TFormShortcutOptions::TFormShortcutOptions() { SetParentControls(QString()); }

void TFormShortcutOptions::SetParentControls(const QString& Value) {
  QStringList names;
  // The copy is needed because replace works in place. "TPanel, ;TTabSheet" becomes "TPanel;
  // ;TTabSheet", and the blank middle part is dropped below.
  for (const QString& part : QString(Value).replace(u',', u';').split(u';')) {
    const QString name = part.trimmed();
    if (!name.isEmpty()) names << name;
  }
  FParentControls = names.isEmpty() ? DefaultShortCutParents.split(u';') : names;
}

TFormShortcutOptions* FormShortcutOptions() { return FormShortcutOptionsInstance().get(); }

QString ShortCutParents() {
  const TFormShortcutOptions* options = FormShortcutOptions();
  return options ? options->ParentControls() : DefaultShortCutParents;
}

void SetShortCutParents(const QString& Value) {
  // Without an options object the value is dropped, and ShortCutParents goes on answering the
  // default.
  if (TFormShortcutOptions* options = FormShortcutOptions()) options->SetParentControls(Value);
}

// --- accelerator keys --------------------------------------------------------------------------

QString AcceleratorKey(const QString& Caption) {
  const qsizetype marker = MarkerPosition(Caption);
  if (marker < 0) return SUndefinedKey;
  qsizetype length = 0;
  const char32_t c = CodePointAt(Caption, marker + 1, length);
  // Upper-casing follows Unicode and can lengthen the text: "ß" becomes "SS", which
  // AcceleratorRows then marks as an error for having two characters.
  return CodePointText(c).toUpper();
}

QString RemoveAcceleratorMarker(const QString& Caption) {
  QString result = Caption;
  const qsizetype marker = MarkerPosition(result);
  if (marker >= 0) result.remove(marker, 1);
  return result;
}

QList<TAcceleratorRow> AcceleratorRows(TDesignerInterface& Designer, const QString& Root) {
  QList<TAcceleratorRow> rows;
  QSet<QString> seen;
  CollectRows(Designer, Root, rows, seen);
  // Sorting puts equal keys next to each other, so comparing neighbours is enough to find
  // duplicates. Stability decides which of them counts as the first: the control collected
  // earliest.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TAcceleratorRow& A, const TAcceleratorRow& B) { return A.Key < B.Key; });
  // The first row of a group of equal keys stays unmarked and so keeps its key. Length is counted
  // in code points, so a surrogate pair is one character, while "undefined" has nine and is an
  // error even when it occurs once.
  for (qsizetype i = 0; i < rows.size(); ++i)
    rows[i].Error = rows[i].Key.toUcs4().size() > 1 || (i > 0 && rows[i].Key == rows[i - 1].Key);
  return rows;
}

QString FreeAcceleratorKeys(const QList<TAcceleratorRow>& Rows) {
  QSet<QString> used;
  // Keys outside the two ranges, "undefined" among them, match no candidate and do not affect the
  // result.
  for (const TAcceleratorRow& row : Rows) used.insert(row.Key);
  QString result;
  const auto add = [&](char32_t From, char32_t To) {
    for (char32_t c = From; c <= To; ++c)
      if (!used.contains(CodePointText(c))) result += CodePointText(c);
  };
  add(U'A', U'Z');
  add(U'0', U'9');
  return result.isEmpty() ? SNoFreeKeys : result;
}

bool IsWideCharacter(char32_t Code) { return Code >= 0x1100; }

bool IsFarEastLanguage(QLocale::Language Language) {
  return Language == QLocale::Chinese || Language == QLocale::Japanese || Language == QLocale::Korean;
}

std::function<QLocale::Language()>& SystemLanguageHook() {
  static std::function<QLocale::Language()> hook;
  return hook;
}

bool IsFarEastLocale() {
  const auto& hook = SystemLanguageHook();
  // An empty hook means the real system locale is asked.
  return IsFarEastLanguage(hook ? hook() : QLocale::system().language());
}

// Two passes over the caption: the first looks for a free key at the start of a word, the second
// takes any free letter or digit. With S taken, "Save As" becomes "Save &As"; with A taken too,
// the second pass gives "Sa&ve As".
QString AssignAccelerator(const QString& Caption, const QStringList& UsedKeys, bool FarEast) {
  const auto isFree = [&](char32_t Upper) {
    const QString key = CodePointText(Upper);
    return std::none_of(UsedKeys.begin(), UsedKeys.end(), [&](const QString& K) { return SameText(K, key); });
  };
  qsizetype position = -1;
  char32_t key = 0;
  bool holdsWide = false;
  // True at the start and after a blank or control character; any other character clears it, so a
  // letter after a bracket or hyphen is left to the second pass.
  bool preferred = true;
  qsizetype length = 0;
  for (qsizetype i = 0; i < Caption.size(); i += length) {
    const char32_t c = CodePointAt(Caption, i, length);
    holdsWide = holdsWide || IsWideCharacter(c);
    // The loop runs on after a hit because a wide character may still follow, and holdsWide has to
    // cover the whole caption.
    if (position >= 0) continue;
    const char32_t upper = AsciiUpper(c);
    if (c <= 32) {
      preferred = true;
    } else if (!IsKeyCharacter(upper)) {
      preferred = false;
    } else {
      if (preferred && isFree(upper)) {
        position = i;
        key = upper;
      }
      preferred = false;
    }
  }
  for (qsizetype i = 0; position < 0 && i < Caption.size(); i += length) {
    const char32_t upper = AsciiUpper(CodePointAt(Caption, i, length));
    if (IsKeyCharacter(upper) && isFree(upper)) {
      position = i;
      key = upper;
    }
  }
  if (position < 0) return Caption;
  QString result = Caption;
  // The key still comes from a letter or digit in the caption. Two wide characters followed by
  // "Open..." with O free end in "Open(&O)...", while a caption of wide characters alone has
  // already been returned unchanged.
  if (FarEast && holdsWide) {
    const QString marker = QStringLiteral("(&") + CodePointText(key) + u')';
    if (result.endsWith(QStringLiteral("...")))
      result.insert(result.size() - 3, marker);
    else
      result += marker;
  } else {
    result.insert(position, u'&');
  }
  return result;
}

QString ProposedCaption(const TAcceleratorRow& Row, const QList<TAcceleratorRow>& Rows, bool FarEast) {
  if (!Row.Error) return Row.Text;
  QStringList used;
  // The row's own key is included, so a duplicate always moves to another key. If "&Save" and
  // "&Send" clash and the latter is marked, "Send" finds S taken and becomes "S&end".
  for (const TAcceleratorRow& row : Rows) used << row.Key;
  return AssignAccelerator(RemoveAcceleratorMarker(Row.Text), used, FarEast);
}

QList<TAcceleratorRoot> AcceleratorRoots(TDesignerInterface& Designer, const QStringList& Parents) {
  QList<TAcceleratorRoot> roots;
  const TDesignerComponent* root = Designer.GetRootComponent();
  if (!root) return roots;
  const auto title = [&](const QString& Name, const QString& ClassName) {
    // The three-argument form of arg fills all places in one pass, so a "%1" inside a component's
    // text is not taken for a placeholder.
    return QStringLiteral("%1: %2 - %3").arg(Name, ClassName, Designer.GetComponentText(Name));
  };
  roots.append({root->Name, title(root->Name, root->ClassName)});
  // Only components owned directly by the root are considered; unlike CollectOwnerChains, this
  // does not descend.
  for (const QString& name : Designer.GetOwnedComponents(root->Name)) {
    const QString className = Designer.GetComponentClassName(name);
    const bool listed = std::any_of(Parents.begin(), Parents.end(), [&](const QString& P) { return SameText(P, className); });
    if (listed && Designer.IsWindowedControl(name) && !Designer.GetChildControls(name).isEmpty())
      roots.append({name, title(name, className)});
  }
  return roots;
}

// --- action lists ------------------------------------------------------------------------------

TDesignedActionLists CollectActionLists(TDesignerInterface& Designer) {
  TDesignedActionLists lists;
  const TDesignerComponent* root = Designer.GetRootComponent();
  if (!root) return lists;
  QList<std::pair<QString, QString>> components{{root->Name, root->Name}};
  QSet<QString> seen{root->Name.toLower()};
  CollectOwnerChains(Designer, root->Name, root->Name + u'.', components, seen);
  // Titles are gathered before the lists are added, so a control that comes ahead of its action
  // list still finds the list's owner chain. A list that is not among the components gets its
  // plain name as title.
  QHash<QString, QString> titles;
  for (const auto& [name, title] : components) titles.insert(name.toLower(), title);
  for (const auto& [name, title] : components) {
    if (Designer.IsActionList(name)) {
      AddDesignedList(Designer, name, title, lists);
      continue;
    }
    TDesignerAction action;
    if (Designer.GetControlAction(name, action) && action.IsCustomAction && !action.ActionList.isEmpty())
      AddDesignedList(Designer, action.ActionList, titles.value(action.ActionList.toLower(), action.ActionList), lists);
  }
  return lists;
}

int ApplyDesignedShortcuts(TDesignerInterface& Designer, const TDesignedActionLists& Lists) {
  int written = 0;
  for (const TDesignedActionList& list : Lists)
    for (qsizetype i = 0; i < list.Actions.size() && i < list.OriginalShortCuts.size(); ++i)
      if (list.Actions[i].ShortCut != list.OriginalShortCuts[i] &&
          Designer.SetActionShortCut(list.Actions[i].Name, list.Actions[i].ShortCut))
        ++written;
  return written;
}

// --- the wizards -------------------------------------------------------------------------------

TAcceleratorDialogProc& AcceleratorDialogProc() {
  static TAcceleratorDialogProc proc;
  return proc;
}

TActionShortcutDialogProc& ActionShortcutDialogProc() {
  static TActionShortcutDialogProc proc;
  return proc;
}

void TFormAcceleratorWizard::Run() {
  TDesignerInterface* designer = Editor() ? Editor()->Designer() : nullptr;
  const TDesignerComponent* root = designer && designer->IsResourceModule() ? designer->GetRootComponent() : nullptr;
  if (!root) throw EKvToolsException(SNoFormEditorActive);
  // A copy, so the name handed to the dialog does not depend on the component record staying
  // alive.
  const QString rootName = root->Name;
  // A root that is no windowed control ends the run silently, without the exception raised for a
  // missing root.
  if (!designer->IsWindowedControl(rootName)) return;
  if (const TAcceleratorDialogProc& proc = AcceleratorDialogProc()) proc(*designer, rootName);
}

void TFormAcceleratorWizard::LoadOptions(TRegistry& R) {
  if (TFormShortcutOptions* options = FormShortcutOptions()) LoadInstanceFromRegistry(options, R);
}

void TFormAcceleratorWizard::SaveOptions(TRegistry& R) {
  if (TFormShortcutOptions* options = FormShortcutOptions()) SaveInstanceToRegistry(options, R);
}

void TActionShortCutWizard::Run() {
  TDesignerInterface* designer = Editor() ? Editor()->Designer() : nullptr;
  if (!designer || !designer->IsResourceModule()) throw EKvToolsException(SNoAssociatedDesigner);
  if (!designer->GetRootComponent()) throw EKvToolsException(SNoVCLDesigner);
  // The lists are local to this run: the dialog edits them in place, and edits it does not write
  // back itself are lost on return.
  TDesignedActionLists lists = CollectActionLists(*designer);
  if (const TActionShortcutDialogProc& proc = ActionShortcutDialogProc()) proc(*designer, lists);
}

// --- start-up ----------------------------------------------------------------------------------

namespace {

// Start-up and shutdown share this one array, so whatever is registered is also unregistered; a
// new wizard class is added here, with the array size raised to match.
const std::array<TModuleEditorWizardClass, 2>& ShortcutWizardClasses() {
  static const std::array<TModuleEditorWizardClass, 2> classes = {ModuleEditorWizardClassOf<TFormAcceleratorWizard>(),
                                                                  ModuleEditorWizardClassOf<TActionShortCutWizard>()};
  return classes;
}

}  // namespace

void InitializeShortcutWizards() {
  // An options object that is already there is kept with its settings. It is made before the
  // wizards are registered, because LoadOptions skips reading when there is none.
  if (!FormShortcutOptionsInstance()) FormShortcutOptionsInstance() = std::make_unique<TFormShortcutOptions>();
  for (TModuleEditorWizardClass wizard : ShortcutWizardClasses()) RegisterModuleEditorWizard(wizard);
}

void FinalizeShortcutWizards() {
  for (TModuleEditorWizardClass wizard : ShortcutWizardClasses()) UnregisterModuleEditorWizard(wizard);
  // Comes last, so the options outlive the registration. Pointers obtained from
  // FormShortcutOptions are invalid from here on.
  FormShortcutOptionsInstance().reset();
}

}  // namespace kyx
