// The documentation-aware prolog editor of the class member editor: an entity dialog edits
// the documentation comment that stands above a declaration (its prolog), and the editor
// writes the change back into the prolog lines. Reading and writing the documentation is the
// documentation parser's work; the engine reaches it through IKyxDocParser, made by the hook
// EditingHooks().CreateDocParser (without one, a parser that finds no documentation).
#pragma once

#include "Editing/ModuleEditors.h"

#include <memory>

namespace kyx {

class TCodeItem;
class TStrings;

// The engine's view of the documentation parser of one declaration.
class IKyxDocParser {
public:
  virtual ~IKyxDocParser() = default;
  // Reads the documentation and the one-line description out of Prolog; with Attach they
  // become Item's documentation references, so that a dialog edits them.
  virtual void ExtractRelativeDocs(TCodeItem* Item, TStrings* Prolog, bool Attach, int TabWidth) = 0;
  // Writes changed documentation back into Prolog; True when it did.
  virtual bool CommitDocumentation(TCodeItem* Item, TStrings* Prolog, int TabWidth) = 0;
  // Whether the parser holds changed documentation.
  virtual bool GetModified() = 0;
  // The indentation the documentation is written with.
  virtual void SetIndention(int Value) = 0;
};

// The parser without documentation: finds none, never modified, writes nothing.
class TNullDocParser : public IKyxDocParser {
public:
  void ExtractRelativeDocs(TCodeItem*, TStrings*, bool, int) override {}
  bool CommitDocumentation(TCodeItem*, TStrings*, int) override { return false; }
  bool GetModified() override { return false; }
  void SetIndention(int) override {}
};

// A new parser from the hook, else a TNullDocParser.
std::unique_ptr<IKyxDocParser> CreateKyxDocParser();

class TKyxPrologEditor : public TBasePrologEditor {
public:
  // Reads Item's prolog lines (the editor must be in a batch) and attaches the documentation
  // found there to Item. Item must be given.
  TKyxPrologEditor(TModuleEditor* AEditor, TCodeItem* AItem);
  ~TKyxPrologEditor() override;

  // Indention: PrologIndentionFromItem (the item's indentation), PrologIndentionFromCode (the
  // leading white space of the item's line in the source, tabs expanded) or the value itself;
  // then the parser writes changed documentation into the prolog lines.
  void Commit(int Indention) override;
  bool GetModified() override;

private:
  int TabWidth() const;

  std::unique_ptr<IKyxDocParser> FDocParser;
  TModuleEditor* FEditor;
  TCodeItem* FItem;
};

}  // namespace kyx
