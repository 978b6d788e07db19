// Parse messages and design info: the errors, warnings and hints of a parse as a code item
// (TMessagesItem, which can regroup its messages into one child per category), the record that
// a module has a designer form (TModuleDesignInfo, TDFMModuleDesignInfo), and the base of code
// items that other subsystems invent for their own purposes (TCustomCodeItem).
//
// Lines of messages count from 1; the line of a form resource directive counts from 0, as the
// lines of every code item.
#pragma once

#include "Engine/CodeItems.h"
#include "World/Containr.h"

#include <QString>
#include <memory>
#include <vector>

namespace kyx {

class TDictionary;
class TModuleItem;
class TSourceLanguage;

// --- messages -------------------------------------------------------------------------------

// One message of a parse.
class TMessageDetails : public TObject {
public:
  TMessageDetails() = default;
  TMessageDetails(const QString& AMessage, int ALineNumber, int AColumn, TSourceMessageType AMessageType);
  ~TMessageDetails() override;
  // A parse keeps tens of thousands of messages: they live in slots of their exact size.
  KYX_SLOT_HEAP_OBJECT

  // A message whose text is Msg followed by " in line <ALineNumber> col <AColumn>" (or only
  // " in line <ALineNumber>" without WithColumn). The text is put together when it is read: a
  // parse keeps tens of thousands of such messages, most of them with one of a few texts.
  static std::unique_ptr<TMessageDetails> CreateLineFmt(const QString& Msg, int ALineNumber, int AColumn,
                                                        TSourceMessageType AMessageType, bool WithColumn = true);
  // The line-format message of UnexpectedTokenText(Token). It keeps the token alone, which
  // other messages of the same token share: the parse's most frequent message names tokens
  // that are seldom the same.
  static std::unique_ptr<TMessageDetails> CreateUnexpectedToken(const QString& Token, int ALineNumber, int AColumn,
                                                                TSourceMessageType AMessageType);
  // "Unexpected token "<Token>"".
  static QString UnexpectedTokenText(const QString& Token);

  // Copies category, column, line number, text and type.
  void Assign(const TMessageDetails& Source);

  // Empty for an uncategorised message.
  const QString& Category() const { return FCategory; }
  void SetCategory(const QString& Value) { FCategory = Value; }
  // 0 when the message refers to no column.
  int Column() const;
  void SetColumn(int Value);
  // Counts from 1.
  int LineNumber() const { return FLineNumber; }
  void SetLineNumber(int Value);
  QString Message() const;
  void SetMessage(const QString& Value);
  TSourceMessageType MessageType() const { return TSourceMessageType(FBits >> cTypeShift & 3u); }
  void SetMessageType(TSourceMessageType Value) { SetField(cTypeShift, 3u, Value); }

private:
  // Makes the text of a line-format message its own, so that moving the message keeps the
  // text it was given.
  void KeepText();

  TPooledText FCategory;
  // The whole text; for a line-format message the text before " in line "; for an unexpected
  // token message (tfUnexpectedToken) the token.
  TPooledText FMessage;
  int32_t FLineNumber = 0;
  // What follows FMessage in the text.
  enum TLineFmt : uint8_t { lfNone, lfLineColumn, lfLine };
  // What FMessage stands for in the text.
  enum TTextFmt : uint8_t { tfText, tfUnexpectedToken };
  // The column (signed, in the low 24 bits), then the type, the line format and the text
  // format; a column that does not fit lives in a table of wide columns, and its bits hold
  // cWideColumn. Tens of thousands of messages take 32 bytes each so.
  static constexpr unsigned cColumnBits = 24;
  static constexpr uint32_t cColumnMask = (1u << cColumnBits) - 1;
  static constexpr int32_t cWideColumn = -(1 << (cColumnBits - 1));
  static constexpr unsigned cTypeShift = 24, cLineFmtShift = 26, cTextFmtShift = 28;
  uint32_t FBits = 0;

  TLineFmt LineFmt() const { return TLineFmt(FBits >> cLineFmtShift & 3u); }
  TTextFmt TextFmt() const { return TTextFmt(FBits >> cTextFmtShift & 1u); }
  void SetField(unsigned Shift, uint32_t Mask, uint32_t Value) {
    FBits = (FBits & ~(Mask << Shift)) | (Value & Mask) << Shift;
  }
  int32_t StoredColumn() const { return int32_t(FBits << (32 - cColumnBits)) >> (32 - cColumnBits); }
  void StoreColumn(int Value);
};

// The messages of a parse (or of the metrics checks, a search ...), in the order added. After
// Categorize, the messages that have a category live in child items of this class, one per
// category.
class TMessagesItem : public TCodeItem {
public:
  TMessagesItem();
  ~TMessagesItem() override;
  const char* ClassName() const override { return "TMessagesItem"; }

  // Appends a message with an empty category and returns it, so the caller can set one.
  TMessageDetails* AddMessage(const QString& Msg, int LineNr, int Column, TSourceMessageType MsgType);
  // Appends "<Msg> in line <LineNr> col <Column>", or "<Msg> in line <LineNr>" without
  // WithColumn (filled in one pass: Msg is never read as a format).
  TMessageDetails* AddMessageLineFmt(const QString& Msg, int LineNr, int Column, TSourceMessageType MsgType,
                                     bool WithColumn = true);
  // Appends the line-format message "Unexpected token "<Token>"" (TMessageDetails::CreateUnexpectedToken).
  TMessageDetails* AddUnexpectedToken(const QString& Token, int LineNr, int Column, TSourceMessageType MsgType);
  // Frees all messages; the children stay.
  void ClearMessages();
  TMessageDetails* Messages(int Index) const;
  int MsgCount() const { return FMessages.Count(); }
  // Every message text followed by CR LF; empty without messages.
  QString GetAsText() const;
  QString AsText() const { return GetAsText(); }
  // The most severe type of this item's own messages; smtInfo when there are none.
  TSourceMessageType GetAccumulatedType() const;

  // The category this item stands for; empty for the top item.
  const QString& Category() const { return FCategory; }
  void SetCategory(const QString& Value);

  // From a messages item: a copy of its messages (not of its children) and its category, in
  // place of this item's messages. Any other source: the code item's Assign.
  void Assign(const TPersistent* Source) override;
  // As Assign from Source, but Source's own messages move over instead of being copied:
  // Source is left without messages (its children keep theirs).
  void TakeMessages(TMessagesItem& Source);
  // The code item's entries, then "Messages" with the text, its line breaks escaped.
  void GetStateAttrs(TDictionary& State) const override;

  // The first child whose category equals Cat ignoring case; a new child for Cat when there is
  // none. Cat must not be empty.
  TMessagesItem* AssureChildCat(const QString& Cat);
  // Moves every message that has a category into the child of its category (keeping the
  // order of each category) and sorts the children by category. Messages of an earlier
  // grouping are taken back first, so grouping again loses none.
  void Categorize();

private:
  // The number of messages held by the messages items below Item.
  static int CountChildMessages(const TMessagesItem& Item);
  // Appends the messages of From and of the messages items below it to Into, in their order.
  static void CollectMessages(const TMessagesItem& From, std::vector<void*>& Into);
  // Takes the messages out of From and the messages items below it, without freeing them.
  static void ReleaseMessages(TMessagesItem& From) noexcept;

  QString FCategory;
  TKyxCollection FMessages;
};

// The list-compare routine of messages items: their categories compared without regard to
// the case of the letters A to Z.
int CompareMessageCategories(TCodeItem* Item1, TCodeItem* Item2);

// --- design info ----------------------------------------------------------------------------

// That a module has a designer form, and the class it designs. The module owns it: the
// factories hand each new object to its module, which frees the one it had before.
class TModuleDesignInfo : public TObject {
public:
  // A design info for AModule (not nil), now the module's.
  static TModuleDesignInfo* Create(TModuleItem* AModule);

  // Keep the design info in step with edits; nothing here.
  virtual void CodeLinesDeleted(int StartPos, int NrLines);
  virtual void CodeLinesInserted(int InsPos, int NrLines);

  // AName equals the design class by the module language's comparison.
  bool IsDesignClass(const QString& AName) const;
  const QString& DesignClass() const { return FDesignClass; }
  void SetDesignClass(const QString& Value) { FDesignClass = Value; }
  TSourceLanguage* GetLanguage() const;
  TSourceLanguage* Language() const { return GetLanguage(); }
  TModuleItem* Module() const { return FModule; }

protected:
  explicit TModuleDesignInfo(TModuleItem* AModule) : FModule(AModule) {}
  // Hands Info to its module and returns it.
  template <class T>
  static T* HandToModule(std::unique_ptr<T> Info);
  static void CheckModuleGiven(const TModuleItem* AModule);

private:
  QString FDesignClass;
  // The owner.
  TModuleItem* FModule;
};

// The design info of a form file named by a resource directive (.dfm, .nfm, .fmx): the line of
// the directive moves with edits.
class TDFMModuleDesignInfo : public TModuleDesignInfo {
public:
  static TDFMModuleDesignInfo* Create(TModuleItem* AModule, int ALineNr);

  void CodeLinesDeleted(int StartPos, int NrLines) override;
  void CodeLinesInserted(int InsPos, int NrLines) override;

  // The 0-based line of the resource directive.
  int LineNr() const { return FLineNr; }

protected:
  TDFMModuleDesignInfo(TModuleItem* AModule, int ALineNr) : TModuleDesignInfo(AModule), FLineNr(ALineNr) {}

private:
  int32_t FLineNr;
};

// --- custom items ---------------------------------------------------------------------------

// The base of code items that other subsystems make for their own purposes (selection scopes,
// rename links, custom entries).
class TCustomCodeItem : public TCodeItem {
public:
  TCustomCodeItem() { SetKind(ckCustom); }
  const char* ClassName() const override { return "TCustomCodeItem"; }
};

}  // namespace kyx
