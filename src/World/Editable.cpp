/*
 * Connects editable objects to their editors through a registry sorted by number, and gives
 * listable objects and their owning list their base behaviour. Edit passes the object to the
 * factory in EditorFactory, which finds the editor class for the object's number, falls back to
 * TKvEditor, creates the editor and runs it. A factory must therefore exist before an object is
 * edited, and editor classes must unregister before FinalizeEditable runs. The list compares keys
 * through its one class reference but takes each key from the item's own class.
 */
#include "World/Editable.h"

#include "World/AppExceptions.h"
#include "World/DebugLog.h"
#include "World/Kyx.Messaging.h"

#include <cxxabi.h>
#include <cstdlib>

namespace kyx {

TEditorFactory* EditorFactory = nullptr;

namespace {
// Owns the factory made at start-up; EditorFactory is only a plain pointer to it, set by the
// constructor.
std::unique_ptr<TEditorFactory> GEditorFactory;
}

QString PlainClassName(const std::type_info& Info) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(Info.name(), nullptr, nullptr, &status);
  QString name = status == 0 && demangled ? QString::fromUtf8(demangled) : QString::fromUtf8(Info.name());
  // __cxa_demangle allocates its result with malloc, so it is released with free; a null pointer
  // after a failure is harmless.
  std::free(demangled);
  // Drop namespaces, but not the "::" inside template arguments.
  int depth = 0;
  // Position after the last "::" outside brackets, or -1 when there is none. For
  // "kyx::TFoo<kyx::TBar>" it becomes 5 and stays there, because the second "::" is met at depth
  // 1, so the result is "TFoo<kyx::TBar>".
  qsizetype cut = -1;
  for (qsizetype i = 0; i + 1 < name.size(); ++i) {
    const QChar c = name[i];
    if (c == u'<' || c == u'(') ++depth;
    else if (c == u'>' || c == u')') --depth;
    else if (depth == 0 && c == u':' && name[i + 1] == u':') cut = i + 2;
  }
  return cut >= 0 ? name.mid(cut) : name;
}

// --- TEditable, TListable, TEditableList ------------------------------------------------

bool TEditable::Edit() {
  KYX_ASSERT(EditorFactory != nullptr, "EditorFactory has not been created");
  return EditorFactory->EditPart(this);
}

void TListable::Draw(TCanvas& Canvas, const QRect& Rect) {
  Canvas.FillRect(Rect);
  QRect textRect = Rect;
  textRect.setLeft(textRect.left() + 2);
  Canvas.TextRect(textRect, ListDescription(), TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix});
}

void TListable::Measure(int& Height) const {
  const int lineHeight = LineHeight();
  if (lineHeight > Height) Height = lineHeight;
}

TEditableList::TEditableList(TListableClass AClass) {
  SetCanSort(true);
  SetSorted(false);
  SetDuplicates(dupDestroy);
  SetOwnesItems(true);
  // Comes last because it may turn sorting on for a sortable class. A null AClass equals the
  // initial FClassRef, so the call returns at once and the list stays unsorted.
  ChangeClassRef(AClass);
}

int TEditableList::Compare(void* Key1, void* Key2) const {
  if (FClassRef) return FClassRef->Compare(Key1, Key2);
  return TKyxCollection::Compare(Key1, Key2);
}

void* TEditableList::KeyOf(void* Item) const {
  if (Item == nullptr) return TKyxCollection::KeyOf(nullptr);
  // The cast is valid only if the stored pointer was a TListable* when it became void*.
  auto* item = static_cast<TListable*>(Item);
  return item->ClassType()->KeyOf(item);
}

void TEditableList::SetClassRef(TListableClass Value) { ChangeClassRef(Value); }

void TEditableList::ChangeClassRef(TListableClass Value) {
  if (Value == FClassRef) return;
  // The old items go while FClassRef still names their class, so the new class never compares keys
  // of old items and sorting is switched on an empty list.
  Clear();
  FClassRef = Value;
  SetSorted(Value != nullptr && Value->IsSortable());
}

// --- TKvEditor ----------------------------------------------------------------------------

TKvEditor::TKvEditor(TEditable*) {}

bool TKvEditor::Execute() {
  TInfoDialogMessage::Execute(nullptr,
                              QStringLiteral("No editor found for this entity. Default properties will be used."));
  return true;
}

// --- TEditorFactory -----------------------------------------------------------------------

TEditorFactory::TEditorFactory() { EditorFactory = this; }

TEditorFactory::~TEditorFactory() {
  // A factory created later may have taken over EditorFactory; that pointer must then survive.
  if (EditorFactory == this) EditorFactory = nullptr;
  if (FEditorList.empty()) return;
  // Nothing may leave a destructor: the programming error is reported, not raised.
  try {
    TErrorDialogMessage::Execute(nullptr, TakeRegisteredEditors());
  } catch (...) {
    OutputDebugStr(QStringLiteral("The report of editors left registered failed: ") + CurrentExceptionText(), 0);
  }
}

void TEditorFactory::RegisterEditor(TKvEditorClass Editor) {
  KYX_ASSERT(Editor != nullptr, "RegisterEditor needs an editor class");
  const uint16_t type = Editor->EditorType();
  for (size_t i = 0; i < FEditorList.size(); ++i) {
    const TKvEditorClass registered = FEditorList[i];
    const uint16_t registeredType = registered->EditorType();
    if (registeredType == type)
      KYX_ASSERT_MSG(false, QStringLiteral("Duplicate EditorType in ") + registered->ClassName() +
                                QStringLiteral(" and ") + Editor->ClassName());
    // The first larger number marks the insertion place: with 1, 3 and 5 registered, 4 goes in at
    // index 2, before 5. Equal numbers were caught above, so the order stays strictly ascending.
    if (registeredType > type) {
      FEditorList.insert(FEditorList.begin() + static_cast<std::ptrdiff_t>(i), Editor);
      return;
    }
  }
  // Reached when the list is empty or the new number is the largest.
  FEditorList.push_back(Editor);
}

void TEditorFactory::RegisterEditors(std::initializer_list<TKvEditorClass> Editors) {
  for (TKvEditorClass editor : Editors) RegisterEditor(editor);
}

void TEditorFactory::UnregisterEditor(TKvEditorClass Editor) {
  if (Editor == nullptr) return;
  int index = -1;
  // GetEditor sets index only on a hit, so erase always gets a valid position.
  if (GetEditor(Editor->EditorType(), index)) FEditorList.erase(FEditorList.begin() + index);
}

void TEditorFactory::UnregisterEditors(std::initializer_list<TKvEditorClass> Editors) {
  for (TKvEditorClass editor : Editors) UnregisterEditor(editor);
}

TKvEditorClass TEditorFactory::GetEditor(uint16_t EditorType, int& Index) const {
  for (size_t i = 0; i < FEditorList.size(); ++i)
    if (FEditorList[i]->EditorType() == EditorType) {
      Index = static_cast<int>(i);
      return FEditorList[i];
    }
  return nullptr;
}

TKvEditorClass TEditorFactory::GetEditorDef(uint16_t EditorType) const {
  int index = -1;
  TKvEditorClass editor = GetEditor(EditorType, index);
  return editor ? editor : EditorClassOf<TKvEditor>();
}

std::unique_ptr<TKvEditor> TEditorFactory::CreateEditor(TEditable* Part) const {
  KYX_ASSERT(Part != nullptr, "CreateEditor needs an editable object");
  return GetEditorDef(Part->EditorType())->Create(Part);
}

bool TEditorFactory::EditPart(TEditable* Part) {
  KYX_ASSERT(EditorFactory != nullptr, "EditorFactory has not been created");
  // Goes through the global factory, not this object, so the registrations in EditorFactory decide
  // even if another factory is called.
  const std::unique_ptr<TKvEditor> editor = EditorFactory->CreateEditor(Part);
  return editor->Execute();
}

QString TEditorFactory::TakeRegisteredEditors() {
  if (FEditorList.empty()) return QString();
  QString names = QStringLiteral("Registered Kveditors:");
  for (TKvEditorClass editor : FEditorList) names += QChar(u'\r') + editor->ClassName();
  // Emptying the list keeps the destructor from reporting the same editors a second time.
  FEditorList.clear();
  return names;
}

void InitializeEditable() {
  if (GEditorFactory) return;
  GEditorFactory = std::make_unique<TEditorFactory>();
}

void FinalizeEditable() {
  // Moving the factory out first leaves GEditorFactory empty even if the failure below raises, so
  // a repeated call does nothing and InitializeEditable can create a new one.
  std::unique_ptr<TEditorFactory> factory = std::move(GEditorFactory);
  if (!factory) return;
  // The names are taken before the factory is freed, and the failure is raised only afterwards,
  // since a destructor must not raise.
  const QString leftovers = factory->TakeRegisteredEditors();
  factory.reset();
  if (!leftovers.isEmpty()) AssertFailed(leftovers, __FILE__, __LINE__);
}

}  // namespace kyx
