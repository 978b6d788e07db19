// MODE tokenize: the Pascal tokenizer with its default settings over the whole text, no
// token filter (comments and directives are tokens too).

#include "CorpusMode.h"

#include "Engine/Tokenizers.h"

namespace kyx::corpus {

namespace {

class TTokenizeMode final : public TCorpusMode {
public:
  QString Name() const override { return QStringLiteral("tokenize"); }
  QStringList CounterNames() const override { return {QStringLiteral("tokens"), QStringLiteral("errors")}; }

  void Process(const QString& /*FileName*/, const QString& Text, TCounters& Counters,
               QString& Problem) override {
    const auto tokenizer = TPascalTokenizer::Create(Text);
    int64_t tokens = 0;
    int64_t errorTokens = 0;
    for (;;) {
      TTokenKind kind;
      try {
        kind = tokenizer->ReadToken();
      } catch (const ETokenError&) {
        // An error token; the tokenizer stands behind it and reads on.
        if (errorTokens++ == 0) {
          QString token = tokenizer->Token();
          if (token.size() > 40) token = token.left(40) + QStringLiteral("...");
          Problem = QStringLiteral("error token at line %1, column %2: %3")
                        .arg(tokenizer->TokenStartLine())
                        .arg(tokenizer->TokenStartPos())
                        .arg(token.simplified());
        }
        kind = tkError;
      }
      if (kind == tkNone) break;
      ++tokens;
    }
    Counters[QStringLiteral("tokens")] += tokens;
    if (errorTokens > 0) {
      Counters[QStringLiteral("errors")] += 1;
      if (errorTokens > 1) Problem += QStringLiteral(" (%1 error tokens in all)").arg(errorTokens);
    }
  }
};

}  // namespace

std::unique_ptr<TCorpusMode> CreateTokenizeMode() { return std::make_unique<TTokenizeMode>(); }

}  // namespace kyx::corpus
