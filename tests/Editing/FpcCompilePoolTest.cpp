// The compile pool of the compile check: each job's result is its own input's, also where jobs
// of the same input share one compile.
#include "Editing/FpcCompiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kyx::test {
namespace fpc_compile_pool {

// A unit that compiles in Delphi mode only (Free Pascal's own mode has no "Result").
const QByteArray DelphiOnlyUnit =
    "unit pooled;\ninterface\nfunction Twice(A: Integer): Integer;\nimplementation\n"
    "function Twice(A: Integer): Integer;\nbegin\n  Result := A * 2;\nend;\nend.\n";

TFpcJob PoolJob(const QByteArray& Source, const QString& Mode) {
  TFpcJob job;
  job.FileName = QStringLiteral("pooled.pas");
  job.Source = Source;
  job.Options = {Mode};
  return job;
}

TEST(FpcCompilePool, EachJobGetsTheResultOfItsOwnInput) {
  if (TFpcCompilePool::Compiler().isEmpty()) GTEST_SKIP() << "Free Pascal (fpc) is not installed";
  QByteArray broken = DelphiOnlyUnit;
  broken.replace("A * 2", "A *");
  struct TCase {
    QByteArray Source;
    QString Mode;
    bool Compiles;
  };
  // Each input twice, the same text under two modes, and two texts under one mode.
  const std::vector<TCase> cases = {
      {DelphiOnlyUnit, QStringLiteral("-Mdelphi"), true},  {DelphiOnlyUnit, QStringLiteral("-Mfpc"), false},
      {broken, QStringLiteral("-Mdelphi"), false},         {DelphiOnlyUnit, QStringLiteral("-Mdelphi"), true},
      {DelphiOnlyUnit, QStringLiteral("-Mfpc"), false},    {broken, QStringLiteral("-Mdelphi"), false},
  };
  const TempDir scratch;
  TFpcCompilePool pool(scratch.Path(), 2);
  std::vector<int> jobs;
  for (const TCase& c : cases) jobs.push_back(pool.Submit(PoolJob(c.Source, c.Mode)));
  pool.WaitAll();
  for (size_t i = 0; i < cases.size(); ++i) {
    const TFpcJobResult result = pool.Result(jobs[i]);
    EXPECT_EQ(result.Compiled, cases[i].Compiles)
        << "job " << i << " (" << cases[i].Mode.toStdString() << "): " << result.Errors.toStdString();
    if (!cases[i].Compiles) {
      EXPECT_FALSE(result.Errors.isEmpty()) << "job " << i;
    }
  }
}

}  // namespace fpc_compile_pool
}  // namespace kyx::test
