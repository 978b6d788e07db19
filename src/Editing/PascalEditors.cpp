/*
 * Chooses the default line at which new routines, types and uses clauses go into a Pascal module,
 * and tells whether a routine's implementation is still an empty block. The position methods need
 * an open edit batch: they take candidate items from the parsed model, turn one into a line index,
 * and clamp it to the batch's text. Positions in the implementation part are in several cases also
 * pushed below the form-file directive. The rest registers the Pascal options class, hands out the
 * Pascal view of a module editor, and builds default bodies and normalised generic names.
 */
#include "Editing/PascalEditors.h"

#include "Engine/CodeItems.h"
#include "Engine/ModuleItems.h"
#include "Engine/PascalTokenizerHelpers.h"
#include "Engine/ParseMessages.h"
#include "Engine/ProcItems.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/RtlExceptions.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/Kyx.Exceptions.h"

#include <algorithm>
#include <vector>

namespace kyx {

namespace {

// Used both to look for an anchor item and, once one is found, to decide that new text goes after
// that item's end rather than in front of it.
constexpr TCodeItems ProceduralTypeKinds = DelegateKinds + TCodeItems{ckUnhandledType};

// The module's children that have a line, in line order.
std::vector<TCodeItem*> ChildrenByLine(const TCodeItem* Parent) {
  std::vector<TCodeItem*> result;
  if (!Parent) return result;
  result.reserve(Parent->ChildCount());
  for (int i = 0; i < Parent->ChildCount(); ++i) {
    TCodeItem* child = Parent->Children(i);
    if (child->LineNr() >= 0) result.push_back(child);
  }
  // Stable, so children that start on the same line keep their model order.
  std::stable_sort(result.begin(), result.end(),
                   [](const TCodeItem* A, const TCodeItem* B) { return A->LineNr() < B->LineNr(); });
  return result;
}

void AssertBatch(const TModuleEditor& Editor) {
  // ClampToCode takes a null Code() for zero lines and would turn every position into 0, so a
  // missing batch has to be caught here.
  if (!Editor.Code()) AssertFailed(QStringLiteral("An edit batch must be open"), "IDEExplorer\\PascalEditors", __LINE__);
}

}  // namespace

// --- options -------------------------------------------------------------------------------------

const TPublishedClass& TPascalEditorOptions::PublishedTable() {
  // Built on the first call, so the table does not depend on the order in which static objects of
  // different source files are initialised.
  static const std::unique_ptr<TPublishedClass> table = [] {
    using O = TPascalEditorOptions;
    auto t = std::make_unique<TPublishedClass>(QStringLiteral("TPascalEditorOptions"), QStringLiteral("PascalEditors"),
                                               &TModuleEditorOptions::PublishedTable());
    t->Add(PublishedProperty(QStringLiteral("RemoveModuleFromImplUses"), &O::RemoveModuleFromImplUses,
                             &O::SetRemoveModuleFromImplUses, &FeatureConfirmationModeTypeInfo()));
    return t;
  }();
  return *table;
}

// --- start-up ------------------------------------------------------------------------------------

void InitializePascalEditors() { RegisterModuleEditorOptions(ModuleEditorOptionsClassOf<TPascalEditorOptions>()); }

void FinalizePascalEditors() { UnregisterModuleEditorOptions(ModuleEditorOptionsClassOf<TPascalEditorOptions>()); }

// --- getter ---------------------------------------------------------------------------------------

IPascalModuleEditor* PascalModuleEditor(TModuleEditor* ModuleEditor) {
  static TNullPascalModuleEditor nullEditor;
  // The cast gives null for a null ModuleEditor too, so that case also ends at the null editor.
  // That one is a single static object shared by all callers, who must not delete it.
  if (auto* editor = dynamic_cast<TPascalModuleEditor*>(ModuleEditor)) return editor;
  return &nullEditor;
}

namespace {
// Editor checked as a Pascal module editor, as the run-time library's checked cast does.
TPascalModuleEditor* CheckedPascalEditor(TModuleEditor* Editor) {
  // A null Editor stays null through the cast, so a missing editor raises EInvalidCast just like
  // one of another class.
  auto* editor = dynamic_cast<TPascalModuleEditor*>(Editor);
  if (!editor) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
  return editor;
}
}  // namespace

TPascalModuleEditor* TPascalEditorTool::PascalEditor() const { return CheckedPascalEditor(Editor()); }

TPascalModuleEditor* TPascalEditorWizard::PascalEditor() const { return CheckedPascalEditor(Editor()); }

// --- operations still to come ----------------------------------------------------------------------





void TPascalModuleEditor::ProcedureImplementationAdded(int) {}

const TRedivedErivivoOptions& TPascalModuleEditor::RenameOptions() const {
  // Static because a reference to it is returned and has to outlive the call.
  static const TRedivedErivivoOptions defaults;
  const TRedivedErivivoOptions* options = Options()->RedivedErivivoOptions();
  return options ? *options : defaults;
}

// --- generated text --------------------------------------------------------------------------------

QString TPascalModuleEditor::FormatBodyStr(const QString& BodyStr, const QString& Location) const {
  if (!Options()->AddToDoItem()) return BodyStr;
  const QString todo = SDefaultTODOItem(Location);
  return BodyStr.isEmpty() ? todo : todo + QStringLiteral("\r\n") + BodyStr;
}

QString TPascalModuleEditor::DefaultProcBody(const TProcData* Proc) const {
  const TMethodKind kind = Proc->MethodKind();
  // The right-hand side is left blank, so the generated function does not compile until a value is
  // filled in.
  const QString body = (kind == mkFunction || kind == mkOperator) ? QStringLiteral("Result := ;") : QString();
  return FormatBodyStr(body, Proc->Name());
}

// --- positions --------------------------------------------------------------------------------------

int TPascalModuleEditor::GetDFMLineNr() const {
  const TModuleItem* module = Module();
  if (!module) return -1;
  if (const auto* info = dynamic_cast<const TDFMModuleDesignInfo*>(module->DesignInfo())) return info->LineNr();
  return -1;
}

void TPascalModuleEditor::RequireImplementationSection() const {
  const TModuleItem* module = Module();
  // Only units are refused. For other module types ImplLineNr() can still be negative after this
  // call, and callers have to cope with that, as DefUsesInsPos does for mtUnknown.
  if (module && module->ModuleType() == mtUnit && module->ImplLineNr() < 0)
    throw EKvToolsException(QStringLiteral("The unit has no implementation section"));
}

int TPascalModuleEditor::ClampToCode(int Value) const {
  // The upper bound is the line count itself, not the last index, because an insertion position
  // may lie behind the last line.
  const int count = Code() ? Code()->Count() : 0;
  return std::clamp(Value, 0, count);
}

int TPascalModuleEditor::BelowDFMLine() const { return GetDFMLineNr() + 1; }

int TPascalModuleEditor::DefDeclInsPos(TCodeItem* Scope, bool IsPublic) {
  AssertBatch(*this);
  TModuleItem* module = Module();
  if (!module || module->ModuleType() == mtUnknown) return 0;
  // A nested declaration goes directly under the heading of the routine that encloses it.
  if (auto* scope = dynamic_cast<TProcItem*>(Scope)) return ClampToCode(scope->HeaderEndLine() + 1);
  RequireImplementationSection();
  const int implLine = module->ImplLineNr();
  int result;
  if (IsPublic) {
    const std::vector<TCodeItem*> children = ChildrenByLine(module);
    result = implLine;
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i]->LineNr() < implLine) continue;
      if (i > 0) result = children[i - 1]->EndLine() + 1;
      break;
    }
  } else {
    // Private declarations go in front of the first private routine, else the first method
    // implementation, because Pascal code can only use what is declared above it. Failing both,
    // they follow the first private uses clause, record or procedural type.
    TCodeItem* found = FindFirstVisItem(module, TCodeItems{ckProcedure}, PrivateVisibilities);
    if (!found) found = FindFirstVisItem(module, TCodeItems{ckMethodImpl}, AllVisibilities);
    if (!found)
      found = FindFirstVisItem(module, ProceduralTypeKinds + TCodeItems{ckUses, ckRecord}, PrivateVisibilities);
    if (!found)
      result = implLine + 1;
    else if ((ProceduralTypeKinds + TCodeItems{ckUses, ckRecord}).Contains(found->Kind()))
      result = found->EndLine() + 1;
    else
      result = found->StartLine();
    result = std::max(result, BelowDFMLine());
  }
  return ClampToCode(result);
}

int TPascalModuleEditor::DefImplInsPos(TCodeItem* Scope) {
  AssertBatch(*this);
  // A nested routine's implementation goes before the "begin" of the enclosing routine.
  if (auto* scope = dynamic_cast<TProcItem*>(Scope)) return ClampToCode(scope->BeginLine());
  TModuleItem* module = Module();
  if (!module) return 0;
  RequireImplementationSection();
  const int implLine = module->ImplLineNr();
  const std::vector<TCodeItem*> children = ChildrenByLine(module);
  // Walking backwards finds the last routine of the implementation part, so new implementations
  // are appended behind it.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if ((*it)->LineNr() >= implLine && dynamic_cast<TProcData*>(*it)) return ClampToCode((*it)->EndLine() + 1);
  }
  if (TCodeItem* record = FindLastVisItem(module, TCodeItems{ckRecord}, PrivateVisibilities))
    return ClampToCode(record->EndLine() + 1);
  // Without routines or private records, the first remaining child at or below the implementation
  // line decides: new text goes behind a uses clause but in front of anything else.
  for (TCodeItem* child : children) {
    if (child->Kind() == ckModuleSection || child->LineNr() < implLine) continue;
    if (child->Kind() == ckUses) return ClampToCode(std::max(child->EndLine() + 1, BelowDFMLine()));
    return ClampToCode(child->StartLine());
  }
  // Reached when no child gave an anchor. A module without any children takes the text at its end.
  const int result = module->ChildCount() > 0 ? implLine + 1 : Code()->Count();
  return ClampToCode(std::max(result, BelowDFMLine()));
}

int TPascalModuleEditor::DefNonContainerTypeInsPos(TCodeItem* Item) {
  AssertBatch(*this);
  if (!Item || !ProceduralTypeKinds.Contains(Item->Kind()))
    AssertFailed(QStringLiteral("A procedural or unhandled type expected"), "IDEExplorer\\PascalEditors", __LINE__);
  TModuleItem* module = Module();
  if (!module) return 0;
  const TVisibilities visibility{Item->Visibility()};
  // The search widens step by step, always within the item's own visibility: same kind, any
  // procedural kind, enumerations and class kinds, then the first routine or class, and last the
  // uses clause.
  TCodeItem* found = FindLastVisItem(module, TCodeItems{Item->Kind()}, visibility);
  if (!found) found = FindLastVisItem(module, ProceduralTypeKinds, visibility);
  if (!found) found = FindLastVisItem(module, ProceduralTypeKinds + TCodeItems{ckEnum} + ClassKinds, visibility);
  if (!found) found = FindFirstVisItem(module, TCodeItems{ckProcedure, ckMethodImpl} + ClassKinds, visibility);
  if (!found) found = FindFirstVisItem(module, TCodeItems{ckUses}, visibility);
  const bool isPublic = Item->Visibility() >= scPublic;
  int result;
  if (found) {
    // Only procedural types and uses clauses are followed. An enumeration, class or routine found
    // as anchor gets the new type in front of it.
    result = (ProceduralTypeKinds + TCodeItems{ckUses}).Contains(found->Kind()) ? found->EndLine() + 1
                                                                              : found->LineNr();
  } else {
    // With the implementation line at 30, a public type goes to 30, just before it, and a private
    // one to 31, just after it. Without that line both end up at the end of the text, since
    // ClampToCode takes back the extra one.
    result = module->ImplLineNr() < 0 ? Code()->Count() : module->ImplLineNr();
    if (!isPublic) ++result;
  }
  if (!isPublic) result = std::max(result, BelowDFMLine());
  return ClampToCode(result);
}

int TPascalModuleEditor::DefUsesInsPos(bool IsPublic) {
  AssertBatch(*this);
  TModuleItem* module = Module();
  if (!module) return 0;
  const TModuleType type = module->ModuleType();
  if (!IsPublic && (type == mtUnit || type == mtUnknown)) {
    RequireImplementationSection();
    // A negative line can only be left here for mtUnknown, as units without the section have
    // already raised.
    return module->ImplLineNr() < 0 ? 0 : ClampToCode(module->ImplLineNr() + 1);
  }
  if (type == mtUnit && module->IntfLineNr() >= 0) return ClampToCode(module->IntfLineNr() + 1);
  if (type == mtUnknown) return 0;
  // Module types other than unit and unknown get the same position for either value of IsPublic,
  // below the module heading. So does a public clause in a unit without an interface line.
  return ClampToCode(module->HeaderEndLine() + 1);
}

// --- empty implementations ---------------------------------------------------------------------------

bool TPascalModuleEditor::ProcContainsCode(const TProcItem* Proc) {
  AssertBatch(*this);
  if (!Proc) return true;
  const int headerEnd = Proc->HeaderEndLine();
  const int beginLine = Proc->BeginLine();
  const int endLine = Proc->EndLine();
  // Every doubt in this method is answered with True, so a routine counts as empty only when its
  // text proves it. Lines that are missing, out of order or outside the text, and a "begin" on the
  // heading's last line, all end here.
  if (headerEnd < 0 || beginLine <= headerEnd || endLine < beginLine || endLine >= Code()->Count()) return true;
  // The text from the character after the heading's end to the routine's end; what lies
  // before it on the heading's last line is blanked, so that columns stay as they are.
  TStringList body;
  for (int i = headerEnd; i <= endLine; ++i) body.Add(Code()->Strings(i));
  const int headerEndPos = std::clamp(Proc->HeaderEndPos(), 0, static_cast<int>(body.Strings(0).size()));
  body.SetStrings(0, QString(headerEndPos, u' ') + body.Strings(0).mid(headerEndPos));
  // The model's columns (1-based) when the parser recorded them; else "begin" starts the line
  // and ";" ends it.
  const int beginPos = Proc->BeginPos() > 0 ? Proc->BeginPos() : 1 + GetLeadWhiteSpaceCnt(beginLine);
  const QString lastLine = Code()->Strings(endLine);
  // The fallback is the 1-based column of the last non-blank character: "  end;" has 4 trimmed
  // characters and 2 leading blanks, which gives 6, the column of ";".
  const int endPos = Proc->EndPos() > 0 && Proc->EndPos() <= lastLine.size()
                         ? Proc->EndPos()
                         : static_cast<int>(QStringView(lastLine).trimmed().size() + GetLeadWhiteSpaceCnt(endLine));
  try {
    std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(&body);
    tokenizer->SetUseErrorToken(true);
    // Comments are no code; compiler directives are.
    tokenizer->SetFilter(TTokens{tkComment});
    // Tokenizer lines count from 1, at the heading's last line.
    const int firstLine = 1;
    const auto next = [&](const char16_t* Expected) {
      const TTokenKind kind = tokenizer->ReadToken();
      return kind != tkNone && kind != tkError && SameText(tokenizer->Token(), QString::fromUtf16(Expected));
    };
    // The first token must be the model's own "begin", so local declarations or a compiler
    // directive between heading and body count as code.
    if (!next(u"begin") || tokenizer->TokenStartLine() - firstLine != beginLine - headerEnd ||
        tokenizer->TokenStartPos() != beginPos)
      return true;
    if (!next(u"end") || tokenizer->TokenStartLine() - firstLine != endLine - headerEnd) return true;
    if (!next(u";") || tokenizer->TokenStartLine() - firstLine != endLine - headerEnd ||
        tokenizer->TokenStartPos() != endPos)
      return true;
    // Anything but a comment behind the closing ";" on the end line also counts as code.
    return tokenizer->ReadToken() != tkNone;
  } catch (const Exception&) {
    return true;
  }
}

}  // namespace kyx

namespace kyx {

QString NormalizeGenericName(const QString& Value) {
  // The parameter list opens at the first "<": a constraint may be generic itself
  // ("Max<T: IComparable<T>>").
  const QString name = Value.trimmed();
  const qsizetype open = name.indexOf(u'<');
  // Nothing is normalised without a "<", without a name before it, or without a closing ">". These
  // early returns give back Value itself, with any outer blanks untrimmed.
  if (open <= 0 || !name.endsWith(u'>')) return Value;
  TGenericParamList params;
  try {
    // For "Max<T: class; U>" the list parsed is "<T: class; U>", and the part before it, "Max", is
    // joined below with the call form "<T, U>". A list that cannot be parsed leaves the name as it
    // was.
    params.SetText(name.mid(open));
  } catch (const Exception&) {
    return Value;
  }
  if (params.Count() == 0) return Value;
  return name.left(open).trimmed() + params.CallText();
}

}  // namespace kyx
