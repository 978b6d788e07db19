/*
 * Scans code for the identifiers it uses and cuts a parameter list down to those. ExtractIdentList
 * collects dotted paths, NormalizeIdents adds the first part of each, and GetUsedParams runs both
 * before it compares names. AddIdent keeps entries unique under the list's own comparison.
 */
#include "Editing/ExtractIdents.h"

#include "Engine/ParamLists.h"
#include "Engine/Tokenizers.h"
#include "Platform/Rtl/Classes.h"

namespace kyx {

void AddIdent(const QString& Ident, TStrings* Idents, TSourceLanguageKind /*Language*/) {
  if (!Idents || Ident.isEmpty() || Idents->IndexOf(Ident) >= 0) return;
  Idents->Add(Ident);
}

void ExtractIdentList(const QString& Text, TStrings* Idents, TSourceLanguageKind Language) {
  if (!Idents) return;
  // Pascal is the only language with a tokenizer of its own.
  std::unique_ptr<TPascalTokenizer> tokenizer = TPascalTokenizer::Create(Text);
  tokenizer->SetFilter(TTokens{tkComment, tkDirective, tkKvTag});
  tokenizer->SetUseErrorToken(true);
  tokenizer->SetExtractNumbers(true);
  tokenizer->SetUseENoMoreTokens(false);
  // For "R.F + G", R starts a path, the dot leads to stDot, F makes it "R.F", the plus adds that
  // entry, and the end of the text adds "G".
  enum TState : uint8_t { stIdle, stPath, stDot } state = stIdle;
  QString path;
  auto endPath = [&]() {
    // The path may be empty here, which AddIdent ignores.
    AddIdent(path, Idents, Language);
    path.clear();
    state = stIdle;
  };
  for (;;) {
    const TTokenKind kind = tokenizer->ReadToken();
    if (kind == tkNone || kind == tkError) {
      endPath();
      return;
    }
    if (kind == tkIdent) {
      if (state == stDot) {
        path += u'.' + tokenizer->Token();
        state = stPath;
      } else {
        if (state == stPath) endPath();
        path = tokenizer->Token();
        state = stPath;
      }
    } else if (kind == tkSymbol) {
      if (state == stPath && tokenizer->IsSymbolToken(u"."))
        state = stDot;
      else if (state != stIdle)
        endPath();
    }
    // Strings and numbers neither end nor extend a path.
  }
}

void NormalizeIdents(TStrings* Idents, TSourceLanguageKind Language) {
  if (!Idents) return;
  // Counting down keeps entries appended by AddIdent out of the loop.
  for (int i = Idents->Count() - 1; i >= 0; --i) {
    const QString entry = Idents->Get(i);
    const qsizetype dot = entry.indexOf(u'.');
    if (dot > 0) AddIdent(entry.left(dot), Idents, Language);
  }
}

QString GetUsedParams(const QString& Text, const QString& Params, TSourceLanguageKind Language) {
  if (Params.trimmed().isEmpty()) return QString();
  TStringList idents;
  idents.SetCaseSensitive(false);
  ExtractIdentList(Text, &idents, Language);
  // Without this step a use such as "R.F" would not keep parameter R.
  NormalizeIdents(&idents, Language);
  std::unique_ptr<TParamList> list = CreateParamListL(Params, Language);
  // Runs backwards so that a deletion does not shift the indexes still to be visited.
  for (int i = list->Count() - 1; i >= 0; --i)
    if (idents.IndexOf(list->Params(i)->Name()) < 0) list->Delete(i);
  return list->Text();
}

}  // namespace kyx
