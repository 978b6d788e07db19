// MODE uses: the uses-clause reader over the whole text, and the simple Pascal lexer that it
// reads with over every token of it (comments and blanks included; no include files).
//   tokens      tokens lexed
//   clauses     uses clauses read (interface or program, and implementation)
//   mismatches  files whose token texts put together differ from the text

#include "CorpusMode.h"

#include "Engine/Kyx.SimpleParser.Lexer.h"
#include "Engine/Kyx.UsesClause.Types.h"

namespace kyx::corpus {

namespace {

// Follows the tokens of one text.
struct TCheck {
  int64_t Tokens = 0;
  int Expected = 0;  // where the next token has to start
  bool Mismatch = false;
  QString* Problem = nullptr;

  // Kept out of the way of the check that runs for every token.
  [[gnu::noinline, gnu::cold]] void Fail(const TmwBasePasLex& L) {
    Mismatch = true;
    *Problem = QStringLiteral("token %1 at index %2 does not continue the text at index %3")
                   .arg(Tokens)
                   .arg(L.TokenPos())
                   .arg(Expected);
  }
};

class TUsesMode final : public TCorpusMode {
public:
  QString Name() const override { return QStringLiteral("uses"); }
  QStringList CounterNames() const override {
    return {QStringLiteral("tokens"), QStringLiteral("clauses"), QStringLiteral("mismatches")};
  }

  void Process(const QString& /*FileName*/, const QString& Text, TCounters& Counters,
               QString& Problem) override {
    // One pass: the reader's lexer shows every token it reads to a check, and after the
    // reader has stopped the lexer goes on to the end of the text. Each token must start
    // where the one before it ended, and the last one must end at the end of the text: then
    // the token texts put together are the text.
    TCheck Check;
    Check.Problem = &Problem;
    TmwPasLex Lexer;
    Lexer.OnToken = [C = &Check](TmwBasePasLex* L) {
      if (C->Mismatch || L->TokenID() == ptNull) return;
      if (L->TokenPos() != C->Expected || L->TokenLen() <= 0) [[unlikely]] {
        C->Fail(*L);
        return;
      }
      C->Expected = L->RunPos();
      ++C->Tokens;
    };

    TUsesInfoReader Reader;
    Reader.LoadSource(Text, Lexer);
    int64_t Clauses = 0;
    for (const TUnitSection Section : {sInterface, sImplementation})
      if (Reader.GetTarget(Section)->Exists()) ++Clauses;
    while (Lexer.TokenID() != ptNull && !Check.Mismatch) Lexer.Next();

    const int Size = int(Text.size());
    const QStringView Origin = Lexer.Origin();
    if (!Check.Mismatch && Origin.data() != Text.constData() && Origin != QStringView(Text))
      Check.Mismatch = true;
    if (!Check.Mismatch && (Lexer.TokenPos() != Size || Check.Expected != Size)) {
      Check.Mismatch = true;
      Problem = QStringLiteral("tokens end at index %1 of %2").arg(Check.Expected).arg(Size);
    }

    Counters[QStringLiteral("tokens")] += Check.Tokens;
    Counters[QStringLiteral("clauses")] += Clauses;
    Counters[QStringLiteral("mismatches")] += Check.Mismatch ? 1 : 0;
  }
};

}  // namespace

std::unique_ptr<TCorpusMode> CreateUsesMode() { return std::make_unique<TUsesMode>(); }

}  // namespace kyx::corpus
