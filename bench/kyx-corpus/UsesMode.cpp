// MODE uses: the simple Pascal lexer over the whole text (every token, comments and blanks
// included; no include files), then the uses-clause reader over the same text.
//   tokens      tokens lexed
//   clauses     uses clauses read (interface or program, and implementation)
//   mismatches  files whose token texts put together differ from the text

#include "CorpusMode.h"

#include "Engine/Kyx.SimpleParser.Lexer.h"
#include "Engine/Kyx.UsesClause.Types.h"

namespace kyx::corpus {

namespace {

class TUsesMode final : public TCorpusMode {
public:
  QString Name() const override { return QStringLiteral("uses"); }
  QStringList CounterNames() const override {
    return {QStringLiteral("tokens"), QStringLiteral("clauses"), QStringLiteral("mismatches")};
  }

  void Process(const QString& /*FileName*/, const QString& Text, TCounters& Counters,
               QString& Problem) override {
    // Each token must start where the one before it ended, and the last one must end at the
    // end of the text: then the token texts put together are the text.
    TmwBasePasLex Lexer;
    Lexer.SetOrigin(Text);
    const int Size = int(Text.size());
    int64_t Tokens = 0;
    int Expected = 0;
    const QStringView Origin = Lexer.Origin();
    bool Mismatch = Origin.data() != Text.constData() && Origin != QStringView(Text);
    for (; Lexer.TokenID() != ptNull; Lexer.Next()) {
      if (Lexer.TokenPos() != Expected || Lexer.TokenLen() <= 0) {
        Mismatch = true;
        Problem = QStringLiteral("token %1 at index %2 does not continue the text at index %3")
                      .arg(Tokens)
                      .arg(Lexer.TokenPos())
                      .arg(Expected);
        break;
      }
      Expected = Lexer.RunPos();
      ++Tokens;
    }
    if (!Mismatch && (Lexer.TokenPos() != Size || Expected != Size)) {
      Mismatch = true;
      Problem = QStringLiteral("tokens end at index %1 of %2").arg(Expected).arg(Size);
    }

    TUsesInfoReader Reader;
    Reader.LoadSource(Text);
    int64_t Clauses = 0;
    for (const TUnitSection Section : {sInterface, sImplementation})
      if (Reader.GetTarget(Section)->Exists()) ++Clauses;

    Counters[QStringLiteral("tokens")] += Tokens;
    Counters[QStringLiteral("clauses")] += Clauses;
    Counters[QStringLiteral("mismatches")] += Mismatch ? 1 : 0;
  }
};

}  // namespace

std::unique_ptr<TCorpusMode> CreateUsesMode() { return std::make_unique<TUsesMode>(); }

}  // namespace kyx::corpus
