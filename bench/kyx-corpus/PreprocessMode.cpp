// MODE preprocess: each file read through the preprocessor facade with the default compiler
// context of the Delphi 12 Athens build, include files from the file's own folder, no token
// filter. "errors" counts the files with preprocessor errors: condition errors (unmatched
// directives, bad conditions, include limits) or error tokens in active code.

#include "CorpusMode.h"

#include "Engine/Kyx.PascalPreprocessors.h"

#include <QDir>
#include <QFileInfo>

namespace kyx::corpus {

namespace {

class TPreprocessMode final : public TCorpusMode {
public:
  QString Name() const override { return QStringLiteral("preprocess"); }
  QStringList CounterNames() const override { return {QStringLiteral("tokens"), QStringLiteral("errors")}; }

  void Process(const QString& FileName, const QString& Text, TCounters& Counters, QString& Problem) override {
    TPascalPreprocessor preprocessor;
    preprocessor.Context()->SetCompilerVersion(dcmpDelphi12Win32);
    const QString folder = ExtractFileDir(FileName);
    int64_t errors = 0;
    const auto report = [&](const QString& What) {
      if (errors++ == 0) {
        // The first line of the message: the place; the source line after it is left out.
        Problem = What.section(QStringLiteral("\r\n"), 0, 0);
        if (Problem.size() > 160) Problem = Problem.left(160) + QStringLiteral("...");
      }
    };
    preprocessor.SetOnConditionError([&](const QString& Msg) { report(Msg); });
    preprocessor.SetOnResolveInclude(
        [&folder](QString& Name, QString& Code) { return LoadIncludeFile(Name, Code, folder); });
    preprocessor.LoadCode(Text);
    // The name as include files are resolved, so that a file that includes itself is seen.
    preprocessor.Tokenizer()->SetCurrentFileName(QDir::cleanPath(QFileInfo(FileName).absoluteFilePath()));

    int64_t tokens = 0;
    for (;;) {
      TTokenKind kind;
      try {
        kind = preprocessor.ReadToken();
      } catch (const ETokenError&) {
        // An error token in active code; the tokenizer stands behind it and reads on.
        const auto* t = preprocessor.Tokenizer();
        QString token = t->Token().simplified();
        if (token.size() > 40) token = token.left(40) + QStringLiteral("...");
        report(QStringLiteral("error token at line %1, column %2: %3")
                   .arg(t->TokenStartLine())
                   .arg(t->TokenStartPos())
                   .arg(token));
        kind = tkError;
      }
      if (kind == tkNone) break;
      ++tokens;
    }
    Counters[QStringLiteral("tokens")] += tokens;
    if (errors > 0) {
      Counters[QStringLiteral("errors")] += 1;
      if (errors > 1) Problem += QStringLiteral(" (%1 errors in all)").arg(errors);
    }
  }
};

}  // namespace

std::unique_ptr<TCorpusMode> CreatePreprocessMode() { return std::make_unique<TPreprocessMode>(); }

}  // namespace kyx::corpus
