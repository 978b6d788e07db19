/*
 * Keeps named pieces of source text in stores, one per language, each holding types and each type
 * holding an ordered list of snippets. A type lists raw pointers that it owns, and every snippet
 * points back to its type; the snippet destructor uses that link to take itself off the list.
 * Control runs in a fixed order: InitializeCodeSnippets, then DefineSnippetType with the
 * predefined snippets, then LoadCustomSnippets, which lays the user's file over them, and later
 * Save. A change to a type's list is announced through the store's SnippetsChanged signal, which
 * carries the type name. Temporary snippets use the same stores, but find their entry again by
 * name each time.
 */
#include "Engine/CodeSnippets.h"

#include "Platform/Rtl/SysUtils.h"
#include "World/AppExceptions.h"
#include "World/FileUtil.h"
#include "World/KvPaths.h"
#include "World/KvStrUtils.h"
#include "World/Kyx.Exceptions.h"
#include "World/Kyx.Messaging.h"
#include "XML/KvXMLDOM.h"
#include "XML/XMLFilers.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace kyx {

namespace {

const QString SDocType = QStringLiteral("Kv-code-snippets");
const QString SRootElement = QStringLiteral("code-snippets");
const QString STypeElement = QStringLiteral("snippet-type");
const QString SSnippetElement = QStringLiteral("code-snippet");
const QString SLanguageAttr = QStringLiteral("language");
const QString SNameAttr = QStringLiteral("name");
const QString SCodeAttr = QStringLiteral("code");
const QString SStateAttr = QStringLiteral("state");

// The language names of the snippet files.
QString SnippetLanguageName(TSourceLanguageKind Language) {
  // Any language but lanPascal gives an empty text, so FileName then ends in plain
  // "CodeSnippets.xml" and the language attribute is written empty.
  return Language == lanPascal ? QStringLiteral("Pascal") : QString();
}

// A name of white space and control characters only.
bool IsBlankName(const QString& Name) {
  // An empty name counts as blank too, since none_of is true for an empty range. The test looks at
  // codes only: a no-break space (160) is above 32 and makes a name valid.
  return std::none_of(Name.cbegin(), Name.cend(), [](QChar C) { return C.unicode() > 32; });
}

}  // namespace

// These texts are stored in the snippet files. Changing one makes entries saved under the old text
// read as cssPredefined, and their code is then ignored on loading.
QString CodeSnippetStateText(TCodeSnippetState State) {
  switch (State) {
    case cssCustom:
      return QStringLiteral("custom");
    case cssOverride:
      return QStringLiteral("override");
    case cssPredefined:
      break;
  }
  return QStringLiteral("predefined");
}

TCodeSnippetState StrToCodeSnippetState(QStringView Text) {
  // Compares with the texts of CodeSnippetStateText, so both directions stay in step; a new state
  // must be added to this list as well.
  for (TCodeSnippetState s : {cssCustom, cssOverride, cssPredefined})
    if (SameText(Text, CodeSnippetStateText(s))) return s;
  return cssPredefined;
}

// --- TCodeSnippet ---------------------------------------------------------------------------

TCodeSnippet::TCodeSnippet() = default;

TCodeSnippet::~TCodeSnippet() {
  // The type's list holds raw pointers, so the entry has to go before the memory does. Clear and
  // DeleteSnippet rely on this and do not touch the list themselves.
  if (FSnippetType) FSnippetType->RemoveSnippet(this);
}

void TCodeSnippet::CheckNewName(const QString& Value) const {
  // Without a type there are no neighbours to clash with, so every name passes, even an empty one.
  if (!FSnippetType) return;
  if (IsBlankName(Value)) throw EKvToolsException(QStringLiteral("Unnamed code snippet not allowed"));
  int index = -1;
  // The own name is let through first, because FindSnippet would find this very snippet: changing
  // "init" to "Init" is allowed, while "Init" is refused when another snippet has it.
  if (!SameText(Value, FName) && FSnippetType->FindSnippet(Value, index))
    throw EKvToolsException(Format(u"A code snippet named \"%s\" already exists", {Value}));
}

void TCodeSnippet::SetIsOverride(bool Value) {
  // A custom snippet has no predefined one behind it, so it can be no override. For the others
  // only the state changes; the code text stays as it is.
  if (FState == cssCustom) return;
  FState = Value ? cssOverride : cssPredefined;
}

TSourceLanguageKind TCodeSnippet::Language() const { return FSnippetType ? FSnippetType->Language() : lanUndefined; }

QString TCodeSnippet::Macros() const { return FSnippetType ? FSnippetType->Macros() : QString(); }

QString TCodeSnippet::TypeName() const { return FSnippetType ? FSnippetType->Name() : QString(); }

// --- TCodeSnippetType -----------------------------------------------------------------------

TCodeSnippetType::TCodeSnippetType(TCodeSnippetStore* Store, TSourceLanguageKind Language, const QString& Name)
    : FLanguage(Language), FName(Name), FStore(Store) {}

TCodeSnippetType::~TCodeSnippetType() { Clear(); }

void TCodeSnippetType::SetMacros(const QStringList& Names) { FMacros = Names.join(u','); }

TCodeSnippet* TCodeSnippetType::Snippets(int Index) const {
  KYX_ASSERT(Index >= 0 && Index < Count(), "Code snippet index out of range");
  return FSnippets[static_cast<std::size_t>(Index)];
}

// The name is not checked here, so the caller must bring a free one, as TBackgroundSnippet does.
// With two equal names, lookups by name would reach only the first.
TCodeSnippet* TCodeSnippetType::AddPredefinedSnippet(const QString& Name, const QString& Code) {
  auto* snippet = new TCodeSnippet;  // owned by this type from InsertSnippet on
  snippet->SetName(Name);
  snippet->SetCode(Code);
  snippet->SetState(cssPredefined);
  InsertSnippet(snippet);
  SnippetsChanged();
  return snippet;
}

TCodeSnippet* TCodeSnippetType::AddCustomSnippetWithCode(const QString& Code) {
  std::unique_ptr<TCodeSnippet> snippet(new TCodeSnippet);
  snippet->SetCode(Code);
  // Attached before the dialog opens, so that Language, Macros and CheckNewName find the type
  // while Edit runs. The unique_ptr still owns the snippet at this point.
  InsertSnippet(snippet.get());
  bool accepted = false;
  try {
    accepted = snippet->Edit();
  } catch (...) {
    // An exception from the dialog counts as a cancel and goes no further.
    accepted = false;
  }
  if (!accepted) return nullptr;  // the snippet detaches itself as it goes
  // The type has held the pointer since InsertSnippet; letting go of it here leaves the type as
  // the only owner.
  TCodeSnippet* result = snippet.release();
  SnippetsChanged();
  return result;
}

TCodeSnippet* TCodeSnippetType::AddCustomSnippet() { return AddCustomSnippetWithCode(QString()); }

// Only the code is taken over. The copy starts as a custom snippet without a name, which the user
// gives in the dialog.
TCodeSnippet* TCodeSnippetType::DuplicateSnippet(const TCodeSnippet& Source) {
  return AddCustomSnippetWithCode(Source.Code());
}

bool TCodeSnippetType::EditSnippet(TCodeSnippet* Snippet) {
  KYX_ASSERT(Snippet && Snippet->SnippetType() == this, "The snippet is not of this type");
  const bool accepted = Snippet->Edit();
  if (accepted) SnippetsChanged();
  return accepted;
}

void TCodeSnippetType::DeleteSnippet(TCodeSnippet* Snippet) {
  KYX_ASSERT(Snippet && Snippet->SnippetType() == this, "The snippet is not of this type");
  // The destructor takes the snippet off the list, so listeners called by the next line no longer
  // see it. The caller's pointer is dead from here on.
  delete Snippet;
  SnippetsChanged();
}

// ToIndex is the place the snippet has afterwards, counted with it already taken out. With A B C
// D, moving 0 to 2 leaves B C D and then gives B C A D. The last index is valid too: after the
// erase it equals the end of the list, where insert appends.
void TCodeSnippetType::MoveSnippet(int FromIndex, int ToIndex) {
  KYX_ASSERT(FromIndex >= 0 && FromIndex < Count() && ToIndex >= 0 && ToIndex < Count(),
             "Code snippet index out of range");
  TCodeSnippet* snippet = FSnippets[static_cast<std::size_t>(FromIndex)];
  FSnippets.erase(FSnippets.begin() + FromIndex);
  FSnippets.insert(FSnippets.begin() + ToIndex, snippet);
  SnippetsChanged();
}

void TCodeSnippetType::RenameSnippet(TCodeSnippet* Snippet, const QString& Name) {
  KYX_ASSERT(Snippet && Snippet->SnippetType() == this, "The snippet is not of this type");
  // Raises before anything is changed, so a refused name leaves the old one in place and sends no
  // signal.
  Snippet->CheckNewName(Name);
  Snippet->SetName(Name);
  SnippetsChanged();
}

// Gives the first match in display order. Index is left untouched when nothing is found.
bool TCodeSnippetType::FindSnippet(const QString& Name, int& Index) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FSnippets[static_cast<std::size_t>(i)]->Name(), Name)) {
      Index = i;
      return true;
    }
  return false;
}

TCodeSnippet* TCodeSnippetType::SnippetByName(const QString& Name) const {
  int index = -1;
  return FindSnippet(Name, index) ? Snippets(index) : nullptr;
}

void TCodeSnippetType::InsertSnippet(TCodeSnippet* Snippet) {
  KYX_ASSERT(Snippet != nullptr, "No code snippet to insert");
  // A snippet that is already here keeps its place; it is not moved to the end.
  if (Snippet->FSnippetType == this) return;
  // Must come before the new link is set, because RemoveSnippet clears FSnippetType.
  if (Snippet->FSnippetType) Snippet->FSnippetType->RemoveSnippet(Snippet);
  FSnippets.push_back(Snippet);
  Snippet->FSnippetType = this;
}

void TCodeSnippetType::RemoveSnippet(TCodeSnippet* Snippet) {
  const auto at = std::find(FSnippets.begin(), FSnippets.end(), Snippet);
  // A snippet that is not in this list keeps its link to whatever type it has.
  if (at == FSnippets.end()) return;
  FSnippets.erase(at);
  Snippet->FSnippetType = nullptr;
}

// The loop ends only because each destructor calls RemoveSnippet, which shortens the list. It
// therefore needs every listed snippet to point back to this type.
void TCodeSnippetType::Clear() {
  while (!FSnippets.empty()) delete FSnippets.back();  // each one detaches itself
}

// The sort must be stable, since all snippets the file does not mention share order 0. A, B, C, D
// with orders 0, 3, 0, 1 become A, C, D, B.
void TCodeSnippetType::SortByOrder() {
  std::stable_sort(FSnippets.begin(), FSnippets.end(),
                   [](const TCodeSnippet* A, const TCodeSnippet* B) { return A->Order() < B->Order(); });
}

void TCodeSnippetType::SnippetsChanged() {
  if (FStore) Q_EMIT FStore->SnippetsChanged(FName);
}

// --- TCodeSnippetStore ----------------------------------------------------------------------

TCodeSnippetStore::TCodeSnippetStore(TSourceLanguageKind Language, QObject* Parent)
    : QObject(Parent), FLanguage(ResolveUndefinedLanguage(Language)) {}

TCodeSnippetStore::~TCodeSnippetStore() {
  // The connected lambdas call UnbindCombo on this store. QObject's own destructor would cut them
  // only after FCombos is gone, so they are cut here.
  for (const TBoundCombo& bound : FCombos) QObject::disconnect(bound.FreeNotification);
  FCombos.clear();
  // The types go before the store's QObject part: a snippet type never outlives its store.
  FSnippetTypes.clear();
}

TCodeSnippetType* TCodeSnippetStore::SnippetTypes(int Index) const {
  KYX_ASSERT(Index >= 0 && Index < Count(), "Snippet type index out of range");
  return FSnippetTypes[static_cast<std::size_t>(Index)].get();
}

TCodeSnippetType* TCodeSnippetStore::DefineSnippetType(const QString& Name) {
  KYX_ASSERT_MSG(!ContainsSnippetType(Name), Format(u"Snippet type %s is defined twice", {Name}));
  // The vector holds pointers to the types, so a returned type stays at its address when more
  // types are added.
  FSnippetTypes.push_back(std::make_unique<TCodeSnippetType>(this, FLanguage, Name));
  return FSnippetTypes.back().get();
}

bool TCodeSnippetStore::FindSnippetType(const QString& Name, int& Index) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FSnippetTypes[static_cast<std::size_t>(i)]->Name(), Name)) {
      Index = i;
      return true;
    }
  return false;
}

bool TCodeSnippetStore::ContainsSnippetType(const QString& Name) const {
  int index = -1;
  return FindSnippetType(Name, index);
}

TCodeSnippetType* TCodeSnippetStore::SnippetTypeByName(const QString& Name) const {
  int index = -1;
  return FindSnippetType(Name, index) ? SnippetTypes(index) : nullptr;
}

TCodeSnippet* TCodeSnippetStore::GetSnippet(const QString& TypeName, const QString& SnippetName) const {
  const TCodeSnippetType* type = SnippetTypeByName(TypeName);
  return type ? type->SnippetByName(SnippetName) : nullptr;
}

QString TCodeSnippetStore::GetSnippetCode(const QString& TypeName, const QString& SnippetName) const {
  const TCodeSnippet* snippet = GetSnippet(TypeName, SnippetName);
  // Raised for an unknown type as well as for an unknown snippet, since GetSnippet returns nullptr
  // for both.
  if (!snippet) throw EKvToolsException(Format(u"Code snippet %s :: %s not found", {TypeName, SnippetName}));
  return snippet->Code();
}

QStringList TCodeSnippetStore::GetSnippetNames(const QString& TypeName) const {
  QStringList names;
  if (const TCodeSnippetType* type = SnippetTypeByName(TypeName))
    for (int i = 0; i < type->Count(); ++i) names << type->Snippets(i)->Name();
  return names;
}

QString TCodeSnippetStore::FileName() const {
  return KvProductAppDataPath() + SnippetLanguageName(FLanguage) + QStringLiteral("CodeSnippets.xml");
}

void TCodeSnippetStore::LoadCustomSnippets() {
  const QString file = FileName();
  if (!QFileInfo::exists(file)) CopyFileFromGlobal(file);
  // Checked again because the copy may have brought nothing. Types must be defined before this
  // call: without any, the file is not read at all.
  if (!QFileInfo::exists(file) || Count() == 0) return;
  QString error;
  try {
    LoadSnippetsFromFile(file);
    FUnreadFile.clear();
    return;
  } catch (const std::exception& E) {
    error = ExceptionMessage(E);
  } catch (...) {
    error = QStringLiteral("Unknown exception");
  }
  // Remembered so that Save copies this file to ".bak" before writing over it.
  FUnreadFile = file;
  TMessageDlg::Error(nullptr, QStringLiteral("Error loading code snippets from ") + file + QStringLiteral("\r\n") + error);
}

void TCodeSnippetStore::LoadSnippetsFromFile(const QString& File) {
  TXMLDocument doc;
  TXMLFiler::LoadFromFile(File, doc);
  const TXMLElement* root = doc.GetRootElement();
  // Checked before any type is touched, so a file of another kind changes nothing in the store.
  if (!root || !root->IsNamedElement(SRootElement) || !SameText(doc.Name(), SDocType))
    throw EKvToolsException(Format(u"Invalid Custom Code Snippet Definitions in file %s", {File}));

  for (int t = 0; t < root->ChildCount(); ++t) {
    const TXMLElement* typeNode = root->Children(t);
    if (!typeNode->IsNamedElement(STypeElement)) continue;
    TCodeSnippetType* type = SnippetTypeByName(typeNode->Attributes().Values(SNameAttr));
    if (!type) continue;  // types are only made by the program
    // Clears the positions of an earlier load; otherwise snippets missing from this file would
    // sort by old numbers.
    for (int i = 0; i < type->Count(); ++i) type->Snippets(i)->SetOrder(0);
    for (int i = 0; i < typeNode->ChildCount(); ++i) {
      const TXMLElement* node = typeNode->Children(i);
      if (!node->IsNamedElement(SSnippetElement)) continue;
      // Counted from 1, so that an entry at the very first place still follows the snippets
      // the file does not mention.
      const int order = i + 1;
      const TCodeSnippetState state = StrToCodeSnippetState(node->Attributes().Values(SStateAttr));
      const QString name = node->Attributes().Values(SNameAttr);
      TCodeSnippet* snippet = type->SnippetByName(name);
      // Done for every state, so a predefined entry, whose code is not read, still sets its place.
      // When a custom name comes at places 1 and 4, the first entry gives the code and the second
      // only moves the snippet to 4.
      if (snippet) snippet->SetOrder(order);
      switch (state) {
        case cssPredefined:
          break;
        case cssOverride:
          // An override needs a snippet the program has defined. An entry whose name is unknown,
          // or belongs to a custom snippet, brings no code in.
          if (snippet && snippet->State() != cssCustom) {
            snippet->SetCode(RestoreLineBreaks(node->Attributes().Values(SCodeAttr)));
            snippet->SetState(cssOverride);
          }
          break;
        case cssCustom:
          // A name already in the type is never added twice, so loading again does not replace the
          // code of a custom snippet. No state is set below, as a new snippet starts as cssCustom.
          if (!snippet && !IsBlankName(name)) {
            auto* added = new TCodeSnippet;  // owned by the type from InsertSnippet on
            added->SetName(name);
            added->SetCode(RestoreLineBreaks(node->Attributes().Values(SCodeAttr)));
            added->SetOrder(order);
            type->InsertSnippet(added);
          }
          break;
      }
    }
    // Additions were appended, so the places are right only after this. With P and Q predefined
    // and a file listing custom X, then Q, the orders are P 0, Q 2, X 1 and the result is P, X, Q.
    type->SortByOrder();
    // InsertSnippet sends no signal, so listeners hear once per type, when the list is complete.
    type->SnippetsChanged();
  }
}

void TCodeSnippetStore::Save() {
  // Without types the loader reads nothing, and writing now would replace the user's file with an
  // empty one.
  if (Count() == 0) return;
  const QString file = FileName();
  if (!FUnreadFile.isEmpty() && FUnreadFile == file && QFileInfo::exists(file)) {
    const QString backup = file + QStringLiteral(".bak");
    // Through the shared writer: an old backup stays whole until the new one is complete.
    try {
      CopyFile(file, backup);
    } catch (const EFileStreamError& E) {
      // Leaves before SaveToFile, so when the backup fails the unreadable file is not overwritten.
      throw EFileStreamError(Format(u"Cannot keep the unreadable file %s as %s: %s", {file, backup, QString::fromUtf8(E.what())}));
    }
  }
  SaveToFile(file);
  // Reached only after a successful write. If SaveToFile raises, the mark stays and the next Save
  // makes the backup again.
  FUnreadFile.clear();
}

// The order number is not written: the sequence of the nodes carries it, and loading counts it
// anew. Predefined snippets are written as well, because their entries keep their places among the
// others.
void TCodeSnippetStore::SaveToFile(const QString& File) {
  TXMLDocument doc;
  doc.SetName(SDocType);
  auto* root = new TXMLElement(&doc, SRootElement);  // owned by doc
  root->Attributes().AddValue(SLanguageAttr, SnippetLanguageName(FLanguage));
  for (const auto& type : FSnippetTypes) {
    auto* typeNode = new TXMLElement(root, STypeElement);  // owned by root
    typeNode->Attributes().AddValue(SNameAttr, type->Name());
    for (int i = 0; i < type->Count(); ++i) {
      const TCodeSnippet* snippet = type->Snippets(i);
      auto* node = new TXMLElement(typeNode, SSnippetElement);  // owned by typeNode
      node->Attributes().AddNameValue(SNameAttr, snippet->Name());
      // Code sits in an attribute, so its line breaks are encoded here; the loader undoes this
      // with RestoreLineBreaks, and the two must be changed together.
      node->Attributes().AddValue(SCodeAttr, FormatLineBreaks(snippet->Code()));
      node->Attributes().AddNameValue(SStateAttr, CodeSnippetStateText(snippet->State()));
    }
  }
  TXMLFiler::SaveToFile(File, doc);
}

void TCodeSnippetStore::BindCombo(const QString& TypeName, QObject* Combo) {
  KYX_ASSERT(Combo != nullptr, "No drop-down list to bind");
  KYX_ASSERT_MSG(ContainsSnippetType(TypeName), Format(u"Unknown snippet type %s", {TypeName}));
  QString bound;
  // A list belongs to one type at a time; to move it to another, call UnbindCombo first.
  KYX_ASSERT(!ComboTypeName(Combo, bound), "The drop-down list is bound already");
  TBoundCombo entry{TypeName, Combo, {}};
  // When destroyed is sent, only the QObject part of the list is left. The pointer is therefore
  // just compared in UnbindCombo, not used as a widget.
  entry.FreeNotification = QObject::connect(Combo, &QObject::destroyed, this, [this, Combo] { UnbindCombo(Combo); });
  FCombos.push_back(entry);
}

void TCodeSnippetStore::UnbindCombo(QObject* Combo) {
  const auto at =
      std::find_if(FCombos.begin(), FCombos.end(), [Combo](const TBoundCombo& B) { return B.Combo == Combo; });
  // A list that is not bound is ignored, so unbinding twice does no harm.
  if (at == FCombos.end()) return;
  // Cut before the erase, which drops the only kept handle of the connection.
  QObject::disconnect(at->FreeNotification);
  FCombos.erase(at);
}

bool TCodeSnippetStore::ComboTypeName(const QObject* Combo, QString& TypeName) const {
  for (const TBoundCombo& bound : FCombos)
    if (bound.Combo == Combo) {
      TypeName = bound.TypeName;
      return true;
    }
  return false;
}

// The result is a separate list, so the caller may bind or unbind while walking through it.
QList<QObject*> TCodeSnippetStore::CombosOfType(const QString& TypeName) const {
  QList<QObject*> combos;
  for (const TBoundCombo& bound : FCombos)
    if (SameText(bound.TypeName, TypeName)) combos << bound.Combo;
  return combos;
}

// --- TCodeSnippetStores ---------------------------------------------------------------------

TCodeSnippetStore& TCodeSnippetStores::SnippetStore(TSourceLanguageKind Language) {
  // The resolved language is the array index, so its value must be 0 or 1; a further language
  // needs a larger FStores.
  std::unique_ptr<TCodeSnippetStore>& slot = FStores[ResolveUndefinedLanguage(Language)];
  if (!slot) slot = std::make_unique<TCodeSnippetStore>(Language);
  return *slot;
}

// Unlike SnippetStore this makes nothing, so asking does not bring an empty store into being.
TCodeSnippetStore* TCodeSnippetStores::ExistingStore(TSourceLanguageKind Language) const {
  return FStores[ResolveUndefinedLanguage(Language)].get();
}

QList<TCodeSnippetStore*> TCodeSnippetStores::ExistingStores() const {
  QList<TCodeSnippetStore*> stores;
  for (const auto& store : FStores)
    if (store) stores << store.get();
  return stores;
}

namespace {

std::unique_ptr<TCodeSnippetStores>& GlobalStores() {
  // Made on the first call, so it does not depend on the order in which globals of other units are
  // set up.
  static std::unique_ptr<TCodeSnippetStores> stores;
  return stores;
}

}  // namespace

TCodeSnippetStores& CodeSnippetStores() {
  KYX_ASSERT(GlobalStores() != nullptr, "The code snippet stores are not made yet");
  return *GlobalStores();
}

bool CodeSnippetStoresExist() { return GlobalStores() != nullptr; }

// A second call replaces the stores and frees the old ones with their types and snippets, so
// pointers to those become invalid.
void InitializeCodeSnippets() { GlobalStores() = std::make_unique<TCodeSnippetStores>(); }

void FinalizeCodeSnippets() { GlobalStores().reset(); }

// --- temporary snippets ---------------------------------------------------------------------

TBackgroundSnippet::TBackgroundSnippet(TSourceLanguageKind Language, const QString& Code,
                                       const QString& DefaultSnippetName, const QString& SnippetTypeName)
    : FDefaultSnippetName(DefaultSnippetName), FLanguage(Language), FSnippetTypeName(SnippetTypeName) {
  TCodeSnippetStore& store = CodeSnippetStores().SnippetStore(FLanguage);
  FStore = &store;
  TCodeSnippetType* type = store.SnippetTypeByName(FSnippetTypeName);
  // A type made here has no macros. Because DefineSnippetType asserts on a name defined before,
  // the unit that owns the type has to define it earlier than this.
  if (!type) type = store.DefineSnippetType(FSnippetTypeName);
  FSnippetName = FDefaultSnippetName;
  // Tries names until one is free, ignoring case. With "Temp" and "Temp (1)" taken, it goes
  // through both and stops at "Temp (2)".
  for (int n = 1; type->SnippetByName(FSnippetName); ++n)
    FSnippetName = Format(u"%s (%d)", {FDefaultSnippetName, n});
  type->AddPredefinedSnippet(FSnippetName, TrimRight(Code));
}

TBackgroundSnippet::~TBackgroundSnippet() {
  // Nothing may leave a destructor; the drop-down lists that hear of the change are widgets.
  try {
    if (TCodeSnippet* snippet = FindOwnSnippet()) snippet->SnippetType()->DeleteSnippet(snippet);
  } catch (...) {
  }
}

// Looks the snippet up afresh instead of keeping a pointer, since it may have been deleted in the
// meantime. FStore turns null by itself when the store is freed. A snippet that was renamed counts
// as gone.
TCodeSnippet* TBackgroundSnippet::FindOwnSnippet() const {
  return FStore ? FStore->GetSnippet(FSnippetTypeName, FSnippetName) : nullptr;
}

void TBackgroundSnippet::UpdateCode(const QString& Code) {
  TCodeSnippet* snippet = FindOwnSnippet();
  KYX_ASSERT_MSG(snippet != nullptr, Format(u"Background snippet %s is gone", {FSnippetName}));
  // Sends no SnippetsChanged: the names and their order stay the same, and code is read afresh
  // through GetSnippetCode.
  snippet->SetCode(TrimRight(Code));
}

TIBackGroundSnippet::TIBackGroundSnippet(TSourceLanguageKind Language, const QString& Code,
                                         const QString& DefaultSnippetName, const QString& SnippetTypeName)
    : FSnippet(std::make_unique<TBackgroundSnippet>(Language, Code, DefaultSnippetName, SnippetTypeName)) {}

// Releasing the last reference deletes the snippet and sends SnippetsChanged from there, so that
// release belongs on the main thread too.
std::shared_ptr<IBackgroundSnippet> CreateBackgroundSnippet(TSourceLanguageKind Language, const QString& Code,
                                                            const QString& DefaultSnippetName,
                                                            const QString& SnippetTypeName) {
  return std::make_shared<TIBackGroundSnippet>(Language, Code, DefaultSnippetName, SnippetTypeName);
}

}  // namespace kyx
