// Objects that the user can open in an editing dialog, and the one registry that maps an
// object's editor-type number to its editor class.
//
// An editable object never knows its dialog: it states a 16-bit editor-type number, and
// Edit asks EditorFactory for the editor registered for that number (the default editor
// when there is none). Editor classes register themselves at their unit's start-up and
// unregister at its shutdown.
//
// Class references: an editor class is named by EditorClassOf<TFooEditor>(), a listable
// class by ListableClassOf<TFoo>(). Their class operations are the static members of the
// class (EditorType; Compare, IsSortable, KeyOf); a descendant hides the static members it
// wants to change. A TListable descendant that changes its class operations declares
// KYX_LISTABLE_CLASS(TFoo) so that its objects report their own class.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Vcl/Graphics.h"
#include "World/Containr.h"

#include <QRect>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <typeinfo>
#include <vector>

namespace kyx {

// The editor-type number of every editable class that does not state its own.
inline constexpr uint16_t etDefault = 0;

// The plain class name of a C++ class (without namespaces).
QString PlainClassName(const std::type_info& Info);

// --- editable objects -------------------------------------------------------------------

class TEditable : public TPersistent {
public:
  const char* ClassName() const override { return "TEditable"; }
  // Opens the object's editor; the result is the editor's Execute result.
  virtual bool Edit();
  // The editor-type number; etDefault here.
  virtual uint16_t EditorType() const { return etDefault; }
};

class TListable;

// A class reference to TListable or a descendant: its class operations.
class TListableClassRef {
public:
  virtual ~TListableClassRef() = default;
  virtual int Compare(void* Key1, void* Key2) const = 0;
  virtual bool IsSortable() const = 0;
  virtual void* KeyOf(TListable* Item) const = 0;
  virtual QString ClassName() const = 0;
};
using TListableClass = const TListableClassRef*;

template <typename T>
class TListableClassImpl final : public TListableClassRef {
public:
  int Compare(void* Key1, void* Key2) const override { return T::Compare(Key1, Key2); }
  bool IsSortable() const override { return T::IsSortable(); }
  void* KeyOf(TListable* Item) const override { return T::KeyOf(Item); }
  QString ClassName() const override { return PlainClassName(typeid(T)); }
};

// The class reference of T; the same object for every call.
template <typename T>
TListableClass ListableClassOf() {
  static const TListableClassImpl<T> classRef;
  return &classRef;
}

// Declares that a TListable descendant reports its own class operations.
#define KYX_LISTABLE_CLASS(Self)                                                       \
  ::kyx::TListableClass ClassType() const override { return ::kyx::ListableClassOf<Self>(); } \
  const char* ClassName() const override { return #Self; }

// An editable object that can show itself in an owner-drawn list.
class TListable : public TEditable {
public:
  const char* ClassName() const override { return "TListable"; }
  // The class of this object, for its class operations.
  virtual TListableClass ClassType() const { return ListableClassOf<TListable>(); }

  // Class operations (hide them in a descendant to change them).
  // The order of two keys: 0 for the same pointer, otherwise -1.
  static int Compare(void* Key1, void* Key2) { return Key1 == Key2 ? 0 : -1; }
  static bool IsSortable() { return false; }
  // The key of an item: the item itself.
  static void* KeyOf(TListable* Item) { return Item; }

  // Fills Rect with the canvas brush, then draws ListDescription 2 pixels further right, as
  // one line, vertically centred, "&" shown as it is.
  virtual void Draw(TCanvas& Canvas, const QRect& Rect);
  virtual QString ItemDescription() const { return QString(); }
  virtual int LineHeight() const { return 0; }
  virtual QString ListDescription() const { return ItemDescription(); }
  // Raises Height to LineHeight when that is larger; never lowers it.
  virtual void Measure(int& Height) const;
};

// An owning collection of listable objects of one class. Items are stored as TListable*.
class TEditableList : public TKyxCollection {
public:
  // Empty, CanSort, unsorted, dupDestroy, owning its items; then the class is set.
  explicit TEditableList(TListableClass AClass);
  const char* ClassName() const override { return "TEditableList"; }

  // The class's Compare when a class is set, else the collection's own.
  int Compare(void* Key1, void* Key2) const override;
  // The KeyOf of the item's own class.
  void* KeyOf(void* Item) const override;

  TListableClass ClassRef() const { return FClassRef; }
  // Another class: the items are freed, and the list is sorted exactly when the class is
  // set and sortable. The constructor uses this class's own implementation.
  virtual void SetClassRef(TListableClass Value);

private:
  void ChangeClassRef(TListableClass Value);

  TListableClass FClassRef = nullptr;
};

// --- editors ----------------------------------------------------------------------------

// The default editor and the base of all editors. A descendant keeps the part it edits.
class TKvEditor : public TObject {
public:
  explicit TKvEditor(TEditable* Part);
  // Class operation: the editor-type number this editor serves.
  static uint16_t EditorType() { return etDefault; }
  // Runs the dialog; True means the edit was accepted. The default editor tells the user
  // that there is no editor ("No editor found for this entity. Default properties will be
  // used.") through the message bus and returns True.
  virtual bool Execute();
};

// A class reference to TKvEditor or a descendant.
class TKvEditorClassRef {
public:
  virtual ~TKvEditorClassRef() = default;
  virtual uint16_t EditorType() const = 0;
  // The virtual constructor.
  virtual std::unique_ptr<TKvEditor> Create(TEditable* Part) const = 0;
  virtual QString ClassName() const = 0;
};
using TKvEditorClass = const TKvEditorClassRef*;

template <typename T>
class TKvEditorClassImpl final : public TKvEditorClassRef {
public:
  uint16_t EditorType() const override { return T::EditorType(); }
  std::unique_ptr<TKvEditor> Create(TEditable* Part) const override { return std::make_unique<T>(Part); }
  QString ClassName() const override { return PlainClassName(typeid(T)); }
};

// The class reference of T; the same object for every call.
template <typename T>
TKvEditorClass EditorClassOf() {
  static const TKvEditorClassImpl<T> classRef;
  return &classRef;
}

// The registry of editor classes by editor-type number, kept in ascending order of the
// numbers with no number twice.
class TEditorFactory : public TObject {
public:
  // Empty; becomes EditorFactory.
  TEditorFactory();
  // Clears EditorFactory when it is this one. Editors still registered are a programming
  // error; it is reported through the message bus (FinalizeEditable raises it instead).
  ~TEditorFactory() override;

  // Adds a class in its sorted place. A number that is taken fails an assertion "Duplicate
  // EditorType in <registered> and <new>" and changes nothing.
  void RegisterEditor(TKvEditorClass Editor);
  void RegisterEditors(std::initializer_list<TKvEditorClass> Editors);
  // Removes the entry for Editor's number, whatever class it is; nothing when there is none.
  void UnregisterEditor(TKvEditorClass Editor);
  void UnregisterEditors(std::initializer_list<TKvEditorClass> Editors);

  // The class registered for the number and its position; nullptr (Index unchanged) when
  // there is none.
  TKvEditorClass GetEditor(uint16_t EditorType, int& Index) const;
  // GetEditor, or the default editor TKvEditor when nothing is registered.
  TKvEditorClass GetEditorDef(uint16_t EditorType) const;
  // A new editor for Part; the caller owns it.
  std::unique_ptr<TKvEditor> CreateEditor(TEditable* Part) const;
  // Creates the editor through EditorFactory, runs it, frees it (also when Execute raises)
  // and returns the Execute result.
  bool EditPart(TEditable* Part);

private:
  friend void FinalizeEditable();
  // "Registered Kveditors:" followed by the registered class names, each preceded by a
  // carriage return; empty when nothing is registered. Then the list is emptied.
  QString TakeRegisteredEditors();

  std::vector<TKvEditorClass> FEditorList;
};

// The one factory: set by the factory's constructor, cleared by its destructor.
extern TEditorFactory* EditorFactory;

// Unit start-up: creates the factory. Shutdown: frees it; when editors are still registered
// the factory is freed all the same and an assertion failure naming them is raised.
void InitializeEditable();
void FinalizeEditable();

}  // namespace kyx
