// The parentheses selection wizard: in a routine body, selects the expression around the
// editor cursor (the chain of operands joined by operators that holds it, with balanced
// brackets inside), so that a surround template can put it in parentheses. It only reads the
// code and sets the editor's selection; when it finds nothing the selection stays.
//
// Positions here are (column, line), both 0-based; the position of a token is the position
// just after it.
#pragma once

#include "Platform/Rtl/Classes.h"
#include "Platform/Rtl/Types.h"

#include <QChar>
#include <QStringView>
#include <memory>

namespace kyx {

class TKvBaseTokenizer;
class TModuleEditor;
class TProcItem;

// One open bracket: "(" or "[", and the position just after it.
class TBraceItem : public TObject {
public:
  TBraceItem(QChar AChar, TPoint APosition) : FChar(AChar), FPosition(APosition) {}
  QChar Char() const { return FChar; }
  TPoint Position() const { return FPosition; }

private:
  QChar FChar;
  TPoint FPosition;
};

// The open brackets met so far, innermost last; owns its items.
class TBraceStack : public TObjectList {
public:
  TBraceStack() : TObjectList(true) {}
  void PushBrace(QChar AChar, TPoint APosition);
  // ")" closes "(" and "]" closes "[": removes the innermost item when it is the matching
  // bracket; otherwise nothing happens.
  void PopBrace(QChar AChar);
  // The innermost item's position; (0, 0) when empty.
  TPoint CurrentPosition() const;
  TBraceItem* Last() const { return Count() > 0 ? static_cast<TBraceItem*>(Get(Count() - 1)) : nullptr; }
};

// The wizard over the module editor's code lines, abstract over the language.
class TParenthesesWizard : public TObject {
public:
  ~TParenthesesWizard() override;

  // Sets the selection of the editor's view to the expression around the cursor; leaves it
  // alone when there is none.
  void DoAdjustSelection();

  virtual bool IsOperator() const = 0;
  virtual bool IsResetToken() const = 0;
  // Places the tokenizer after the "begin" of Routine's body; False without one.
  virtual bool LocateBlockStart(const TProcItem& Routine) = 0;
  // The end of the routine's body: its body end column and line.
  virtual TPoint BlockEndPosition(const TProcItem& Routine) const;

  TKvBaseTokenizer* Tokenizer() const { return FTokenizer.get(); }

protected:
  explicit TParenthesesWizard(TModuleEditor& AEditor);
  // Creates the tokenizer (numbers extracted, comments and directives filtered out); the
  // constructors of the concrete classes call it.
  void InitTokenizer();
  virtual std::unique_ptr<TKvBaseTokenizer> CreateTokenizer() = 0;

  TModuleEditor& FEditor;
  std::unique_ptr<TKvBaseTokenizer> FTokenizer;

private:
  // The position just after the current token.
  TPoint TokenEnd() const;
  bool IsBracketToken(QStringView Brackets) const;
};

// The Pascal rules.
class TPascalParenthesesWizard : public TParenthesesWizard {
public:
  explicit TPascalParenthesesWizard(TModuleEditor& AEditor);

  // Creates the wizard over Editor and adjusts its view's selection.
  static void AdjustSelection(TModuleEditor& Editor);

  // The operator words ("and", "div", "mod", ...) and the operator symbols ("*", "+", "<>", ...).
  bool IsOperator() const override;
  // A reserved word other than "string", "nil" and the operator words; a symbol beginning with
  // ":" or ";".
  bool IsResetToken() const override;
  bool LocateBlockStart(const TProcItem& Routine) override;

protected:
  std::unique_ptr<TKvBaseTokenizer> CreateTokenizer() override;
};

// Start-up and shutdown: the engine's parentheses selection hook runs the Pascal wizard; the
// shutdown puts the hook back to its default.
void InitializeKyxParenthesesWizards();
void FinalizeKyxParenthesesWizards();

}  // namespace kyx
