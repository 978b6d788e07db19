/*
 * Loads the code templates for indexed properties from a folder of Pascal files and keeps them in
 * a list. The store scans the folder when it is constructed and passes each path to
 * LoadIndexerImplementation, which tokenizes the file and gives its leading line comments to
 * ApplyHeaderLine, where the key decides which text is set. Calling LoadImplementations again
 * replaces the whole list, so template pointers handed out earlier end with it.
 */
#include "Engine/Indexers.h"

#include "Engine/DirectoryScanner.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/SysUtils.h"
#include "World/ClassEx.h"
#include "World/KvPaths.h"
#include "World/KvStrUtils.h"

namespace kyx {

// === TIndexerImplementation ===================================================================

TIndexerImplementation::TIndexerImplementation() = default;

TIndexerImplementation::~TIndexerImplementation() = default;

void TIndexerImplementation::Assign(const TPersistent* Source) {
  if (Source == nullptr) {
    SetUnassigned(true);
    return;
  }
  if (const auto* src = dynamic_cast<const TIndexerImplementation*>(Source)) {
    // Through the setters, in declaration order, as a copy of the published properties.
    SetCtorCode(src->CtorCode());
    SetDescription(src->Description());
    SetDtorCode(src->DtorCode());
    SetFileName(src->FileName());
    SetGetterCode(src->GetterCode());
    SetSetterCode(src->SetterCode());
    // Has to stay after the text setters: True empties all six texts, so an unassigned source
    // gives a target without texts even if some were set on it later.
    SetUnassigned(src->Unassigned());
    return;
  }
  TPersistent::Assign(Source);
}

void TIndexerImplementation::SetUnassigned(bool Value) {
  FUnassigned = Value;
  // False changes the flag alone; texts emptied earlier do not come back.
  if (!Value) return;
  FCtorCode.clear();
  FDescription.clear();
  FDtorCode.clear();
  FFileName.clear();
  FGetterCode.clear();
  FSetterCode.clear();
}

// === reading a template =======================================================================

namespace {

// One header line "Kv#:key=value" (the comment text after its two slashes) into Item.
void ApplyHeaderLine(QStringView Line, TIndexerImplementation& Item) {
  static const QString Tag = QStringLiteral("Kv#:");
  // The size test comes first because Line.first needs that many characters.
  if (Line.size() < Tag.size() || !SameText(Line.first(Tag.size()), Tag)) return;
  const QStringView rest = Line.sliced(Tag.size());
  // Only the first "=" splits, so a value may contain more: "getter=B := X=Y" has the value "B :=
  // X=Y".
  const qsizetype eq = rest.indexOf(u'=');
  if (eq < 0) return;
  // The key is not trimmed: "getter =x" has the key "getter " with a blank, which equals none of
  // the names below.
  const QStringView key = rest.first(eq);
  const QStringView value = rest.sliced(eq + 1);
  if (SameText(key, u"description"))
    Item.SetDescription(value.toString());
  else if (SameText(key, u"getter"))
    Item.SetGetterCode(RestoreLineBreaks(value));
  else if (SameText(key, u"setter"))
    Item.SetSetterCode(RestoreLineBreaks(value));
  else if (SameText(key, u"ctor"))
    Item.SetCtorCode(RestoreLineBreaks(value));
  else if (SameText(key, u"dtor"))
    Item.SetDtorCode(RestoreLineBreaks(value));
}

}  // namespace

std::unique_ptr<TIndexerImplementation> LoadIndexerImplementation(const QString& FileName) {
  const QString code = LoadStringFromFile(FileName);
  auto result = std::make_unique<TIndexerImplementation>();
  result->SetFileName(FileName);
  const auto tokenizer = TPascalTokenizer::Create(code);
  tokenizer->SetCommentMode(cmCopy);
  tokenizer->SetExtractCommentData(true);
  while (tokenizer->ReadToken() == tkComment) {
    if (tokenizer->CommentData().CommentKind != ckSlash) continue;
    const QStringView comment = tokenizer->TokenView();
    if (comment.startsWith(u"//")) ApplyHeaderLine(comment.sliced(2), *result);
  }
  return result;
}

// === TIndexerStore ============================================================================

TIndexerStore::TIndexerStore(const TSourceLanguage* Language) : FLanguage(Language) { LoadImplementations(); }

TIndexerStore::~TIndexerStore() = default;

QString TIndexerStore::IndexersDirectory() {
  const QString shared = GetCorvaneSharedDir(15);
  // Without this test an empty folder would still produce a path ending in "Indexers".
  if (shared.isEmpty()) return QString();
  return IncludeTrailingPathDelimiter(shared) + QStringLiteral("Indexers");
}

void TIndexerStore::LoadImplementations() {
  FImplementations.clear();
  TDirectoryScanner scanner;
  scanner.SetExtFilter(QStringLiteral(".pas"));
  scanner.SetIncludeSubDirs(false);
  scanner.OnEmitFile = [this](const QString& Path, int, bool&) {
    try {
      // A failing load raises before push_back, so no half-read template enters the list, and
      // catching inside the callback lets the scan go on to the next file.
      FImplementations.push_back(LoadIndexerImplementation(Path));
    } catch (const Exception&) {
      // An unreadable template is left out.
    }
  };
  scanner.ScanDirectory(IndexersDirectory());
}

TIndexerImplementation* TIndexerStore::Implementations(int Index) const {
  if (Index < 0 || Index >= Count()) TList::IndexError(Index);
  // The store keeps ownership of the template.
  return FImplementations[Index].get();
}

}  // namespace kyx
