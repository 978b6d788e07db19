// Code snippets: named pieces of source text that the program inserts at fixed places (the body
// of a new method, a property's read and write code, the "finally" part of the try-finally
// wizard). Each place is a snippet type, defined at start-up by the unit that owns the place,
// with its macros and its predefined snippets; the user adds own snippets, overrides the code of
// predefined ones and reorders them. One store per source language keeps the types, reads the
// user's additions and overrides from the language's file ("PascalCodeSnippets.xml" in the
// per-user data folder) and writes them back.
//
// The store also keeps the drop-down lists bound to its types (as plain objects: the widget
// side is Controls/CodeSnippetCombos) and tells them when a type's snippets change
// (SnippetsChanged). Main thread only.
#pragma once

#include "World/DataTyp.h"
#include "World/Editable.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kyx {

enum TCodeSnippetState : uint8_t { cssCustom, cssOverride, cssPredefined };

// "custom", "override", "predefined".
QString CodeSnippetStateText(TCodeSnippetState State);
// The state of a text (ignoring case); an unknown text reads as cssPredefined.
TCodeSnippetState StrToCodeSnippetState(QStringView Text);

// The editor-type numbers of the snippet and the snippet type dialogs.
inline constexpr uint16_t etCodeSnippet = 327;
inline constexpr uint16_t etCodeSnippetType = 328;

// The snippet types of property accessors' bodies and of new methods' bodies.
inline QString PropertyGetterSnippetType() { return QStringLiteral("property-getter"); }
inline QString PropertySetterSnippetType() { return QStringLiteral("property-setter"); }
inline QString MethodImplementationSnippetType() { return QStringLiteral("method-implementation"); }

class TCodeSnippetType;
class TCodeSnippetStore;

class TCodeSnippet : public TEditable {
public:
  // A detached custom snippet without name or code.
  TCodeSnippet();
  // Detaches the snippet from its type.
  ~TCodeSnippet() override;
  const char* ClassName() const override { return "TCodeSnippet"; }
  uint16_t EditorType() const override { return etCodeSnippet; }

  // For a snippet with a type: raises EKvToolsException "Unnamed code snippet not allowed"
  // for a name without any character above code 32, and "A code snippet named \"%s\" already
  // exists" for a name that differs from the own name and equals another snippet's name of
  // the type (both ignoring case).
  void CheckNewName(const QString& Value) const;

  const QString& Code() const { return FCode; }
  void SetCode(const QString& Value) { FCode = Value; }
  // True exactly for cssOverride. Setting it does nothing to a custom snippet and otherwise
  // sets cssOverride (true) or cssPredefined (false).
  bool IsOverride() const { return FState == cssOverride; }
  void SetIsOverride(bool Value);
  // The type's language and macro names (joined with ","); lanUndefined and empty without a
  // type.
  TSourceLanguageKind Language() const;
  QString Macros() const;
  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  // The position read from the file, used for sorting after loading; 0 when the file does
  // not mention the snippet.
  int Order() const { return FOrder; }
  void SetOrder(int Value) { FOrder = Value; }
  TCodeSnippetType* SnippetType() const { return FSnippetType; }
  TCodeSnippetState State() const { return FState; }
  void SetState(TCodeSnippetState Value) { FState = Value; }
  // The type's name; empty without a type.
  QString TypeName() const;

private:
  friend class TCodeSnippetType;

  QString FCode;
  QString FName;
  int FOrder = 0;
  TCodeSnippetType* FSnippetType = nullptr;
  TCodeSnippetState FState = cssCustom;
};

class TCodeSnippetType : public TEditable {
public:
  // Made by TCodeSnippetStore::DefineSnippetType.
  TCodeSnippetType(TCodeSnippetStore* Store, TSourceLanguageKind Language, const QString& Name);
  // Frees the snippets, last first.
  ~TCodeSnippetType() override;
  const char* ClassName() const override { return "TCodeSnippetType"; }
  uint16_t EditorType() const override { return etCodeSnippetType; }

  int Count() const { return static_cast<int>(FSnippets.size()); }
  TSourceLanguageKind Language() const { return FLanguage; }
  // The names of the macros the type's snippets may use, joined with ",".
  const QString& Macros() const { return FMacros; }
  void SetMacros(const QStringList& Names);
  const QString& Name() const { return FName; }
  // The snippets in display order.
  TCodeSnippet* Snippets(int Index) const;
  TCodeSnippetStore* Store() const { return FStore; }

  // Every operation below that changes the list ends with SnippetsChanged.
  // Appends a cssPredefined snippet.
  TCodeSnippet* AddPredefinedSnippet(const QString& Name, const QString& Code);
  // Appends a new custom snippet without name and opens its dialog; when the dialog is
  // cancelled or raises, the snippet is freed and nullptr returned.
  TCodeSnippet* AddCustomSnippet();
  // AddCustomSnippet with the code of Source copied in.
  TCodeSnippet* DuplicateSnippet(const TCodeSnippet& Source);
  // Opens the dialog of a snippet of this type; whether it was confirmed.
  bool EditSnippet(TCodeSnippet* Snippet);
  // Frees a snippet of this type.
  void DeleteSnippet(TCodeSnippet* Snippet);
  void MoveSnippet(int FromIndex, int ToIndex);
  // CheckNewName, then the new name.
  void RenameSnippet(TCodeSnippet* Snippet, const QString& Name);
  // The snippet of that name (ignoring case) and its index.
  bool FindSnippet(const QString& Name, int& Index) const;
  TCodeSnippet* SnippetByName(const QString& Name) const;
  // Attach a snippet (appended; taken out of its former type first) and detach it (the
  // caller then owns it). Neither tells the combos.
  void InsertSnippet(TCodeSnippet* Snippet);
  void RemoveSnippet(TCodeSnippet* Snippet);
  // Frees all snippets.
  void Clear();
  // Sorts the snippets by their order; equal orders keep their places.
  void SortByOrder();
  // Tells the store's bound drop-down lists of this type that the snippets changed.
  void SnippetsChanged();

private:
  TCodeSnippet* AddCustomSnippetWithCode(const QString& Code);

  TSourceLanguageKind FLanguage;
  QString FMacros;
  QString FName;
  std::vector<TCodeSnippet*> FSnippets;  // owned
  TCodeSnippetStore* FStore;
};

// The snippets of one language.
class TCodeSnippetStore : public QObject {
  Q_OBJECT
public:
  // lanUndefined becomes lanPascal.
  explicit TCodeSnippetStore(TSourceLanguageKind Language, QObject* Parent = nullptr);
  // Cancels the free notifications of all bound drop-down lists, then frees the types.
  ~TCodeSnippetStore() override;

  int Count() const { return static_cast<int>(FSnippetTypes.size()); }
  TSourceLanguageKind Language() const { return FLanguage; }
  TCodeSnippetType* SnippetTypes(int Index) const;

  // Creates and appends a type of the store's language; a name defined before (ignoring
  // case) fails an assertion. The caller then sets its macros and adds predefined snippets.
  TCodeSnippetType* DefineSnippetType(const QString& Name);
  bool FindSnippetType(const QString& Name, int& Index) const;
  bool ContainsSnippetType(const QString& Name) const;
  // The type of that name; nullptr when there is none.
  TCodeSnippetType* SnippetTypeByName(const QString& Name) const;
  // The snippet of the type; nullptr when there is none.
  TCodeSnippet* GetSnippet(const QString& TypeName, const QString& SnippetName) const;
  // The snippet's code; raises EKvToolsException "Code snippet %s :: %s not found" (type
  // name, snippet name) when there is no such snippet.
  QString GetSnippetCode(const QString& TypeName, const QString& SnippetName) const;
  // The type's snippet names in display order (empty for an unknown type).
  QStringList GetSnippetNames(const QString& TypeName) const;

  // The language's file: the per-user data folder, the language name and "CodeSnippets.xml".
  QString FileName() const;
  // When the file does not exist, it is first copied from the all-users data folder when
  // there is one there; then, when the file exists and the store has a type, the file is
  // read. An error is reported on the message bus ("Error loading code snippets from " + the
  // file + CR LF + the message) and the store keeps what it had.
  void LoadCustomSnippets();
  // Reads a snippet file into the store's types; raises on any error (EKvToolsException
  // "Invalid Custom Code Snippet Definitions in file %s" for a file of another kind).
  void LoadSnippetsFromFile(const QString& File);
  // When the store has a type: writes the whole store to the language's file, replacing it
  // in one step. A file that could not be read when it was loaded is first kept beside it as
  // "<file>.bak", so that what the user wrote there is not lost.
  void Save();
  void SaveToFile(const QString& File);

  // --- bound drop-down lists ---
  // Binds a drop-down list to a type: the type must exist and the list must not be bound
  // yet (assertions). The list is unbound when it is destroyed.
  void BindCombo(const QString& TypeName, QObject* Combo);
  void UnbindCombo(QObject* Combo);
  // Whether the list is bound to this store, and to which type.
  bool ComboTypeName(const QObject* Combo, QString& TypeName) const;
  // The lists bound to a type (ignoring case), in binding order.
  QList<QObject*> CombosOfType(const QString& TypeName) const;

Q_SIGNALS:
  // The snippets of the type changed (added, deleted, renamed, moved, edited).
  void SnippetsChanged(const QString& TypeName);

private:
  struct TBoundCombo {
    QString TypeName;
    QObject* Combo;
    QMetaObject::Connection FreeNotification;
  };

  std::vector<TBoundCombo> FCombos;
  TSourceLanguageKind FLanguage;
  std::vector<std::unique_ptr<TCodeSnippetType>> FSnippetTypes;
  // The file that could not be read by the last load (empty when it was read).
  QString FUnreadFile;
};

// One store per language, made on first request.
class TCodeSnippetStores {
public:
  TCodeSnippetStores() = default;
  TCodeSnippetStores(const TCodeSnippetStores&) = delete;
  TCodeSnippetStores& operator=(const TCodeSnippetStores&) = delete;

  // lanUndefined gives the lanPascal store; a missing store is created.
  TCodeSnippetStore& SnippetStore(TSourceLanguageKind Language);
  // The store when it was made, else nullptr.
  TCodeSnippetStore* ExistingStore(TSourceLanguageKind Language) const;
  // The stores made so far, in language order.
  QList<TCodeSnippetStore*> ExistingStores() const;

private:
  std::array<std::unique_ptr<TCodeSnippetStore>, 2> FStores;
};

// The global stores: made by InitializeCodeSnippets, freed by FinalizeCodeSnippets. Asking
// for them outside that time fails an assertion.
TCodeSnippetStores& CodeSnippetStores();
bool CodeSnippetStoresExist();
void InitializeCodeSnippets();
void FinalizeCodeSnippets();

// A temporary predefined snippet, in its language's store for as long as the object lives.
// It reaches the store through a weak handle: when the stores are freed first, its
// destructor does nothing.
class TBackgroundSnippet {
public:
  // Finds the type in the language's store or defines it, and adds a predefined snippet of
  // the code without its trailing blanks and line breaks, named DefaultSnippetName, or, while
  // that is taken, "%s (%d)" with the default name and 1, 2, 3 and so on.
  TBackgroundSnippet(TSourceLanguageKind Language, const QString& Code, const QString& DefaultSnippetName,
                     const QString& SnippetTypeName);
  // Removes the snippet from its type by name when it is still there.
  virtual ~TBackgroundSnippet();
  TBackgroundSnippet(const TBackgroundSnippet&) = delete;
  TBackgroundSnippet& operator=(const TBackgroundSnippet&) = delete;

  const QString& SnippetName() const { return FSnippetName; }
  const QString& SnippetTypeName() const { return FSnippetTypeName; }
  // Replaces the snippet's code (trailing blanks removed); the snippet must still exist.
  void UpdateCode(const QString& Code);

private:
  TCodeSnippet* FindOwnSnippet() const;

  QString FDefaultSnippetName;
  TSourceLanguageKind FLanguage;
  QString FSnippetName;
  QString FSnippetTypeName;
  QPointer<TCodeSnippetStore> FStore;
};

// A shared temporary snippet: the snippet goes when the last reference is released.
class IBackgroundSnippet {
public:
  virtual ~IBackgroundSnippet() = default;
  virtual QString GetSnippetName() const = 0;
  QString SnippetName() const { return GetSnippetName(); }
  virtual void UpdateCode(const QString& Code) = 0;
};

class TIBackGroundSnippet : public IBackgroundSnippet {
public:
  TIBackGroundSnippet(TSourceLanguageKind Language, const QString& Code, const QString& DefaultSnippetName,
                      const QString& SnippetTypeName);
  QString GetSnippetName() const override { return FSnippet->SnippetName(); }
  void UpdateCode(const QString& Code) override { FSnippet->UpdateCode(Code); }

private:
  std::unique_ptr<TBackgroundSnippet> FSnippet;
};

std::shared_ptr<IBackgroundSnippet> CreateBackgroundSnippet(TSourceLanguageKind Language, const QString& Code,
                                                            const QString& DefaultSnippetName,
                                                            const QString& SnippetTypeName);

}  // namespace kyx
