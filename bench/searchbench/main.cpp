// searchbench: what the search bars cost per keystroke, since their lists are rebuilt on every
// key: the member search bar's rows while a name is typed into it over a generated unit, and the
// locate-type dialog's filter while a name is typed over generated type names.
//
//   searchbench [--rounds N]
//
// Inputs: (a) a unit of 50 classes with 100 members each (fields, methods with
// implementations, properties: 5,000 members in all) and 20 unit-level routines; the names
// "GetValue17", "fcount", "Item" and "Zz" are typed key by key (also with sub-strings off and
// case-sensitive), each key rebuilding the rows. (b) 100,000 type references in 1,000 modules;
// "tstringlist", "objectli", "item4" and "q" are typed key by key (a key that extends the text
// and a Backspace that shortens it). Each measure is repeated --rounds times (default 30).
// Last line: "searchbench members=N member_ms_p99=X types=N locate_ms_p99=X" (goals: 2 ms and
// 10 ms at p99).

#include "Caches/ModuleTypeRefs.h"
#include "Controls/Kyx.SearchBars.h"
#include "Editing/DisplCache.h"
#include "Engine/ModuleExplorers.h"
#include "Engine/ModuleItems.h"
#include "IDEExplorer/Search/MemberSearchFrm.h"
#include "IDEExplorer/Search/SearchTypeFrm.h"
#include "Parser/ParserStartup.h"
#include "Platform/Rtl/Classes.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace kyx;

int Rounds = 30;

double Percentile(std::vector<double> Ms, double P) {
  if (Ms.empty()) return 0;
  std::sort(Ms.begin(), Ms.end());
  const size_t index = std::min(Ms.size() - 1, size_t(P * double(Ms.size() - 1) + 0.5));
  return Ms[index];
}

template <typename F>
double TimeMs(F&& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

QString MembersUnit(int& Members) {
  QString intf = QStringLiteral("unit SearchBench;\ninterface\ntype\n");
  QString impl = QStringLiteral("implementation\n");
  Members = 0;
  for (int c = 0; c < 50; ++c) {
    intf += QStringLiteral("  TClass%1 = class\n  private\n").arg(c);
    for (int i = 0; i < 34; ++i, ++Members) intf += QStringLiteral("    FCount%1: Integer;\n").arg(i);
    intf += QStringLiteral("  public\n");
    for (int i = 0; i < 33; ++i, ++Members) {
      intf += QStringLiteral("    function GetValue%1(Index: Integer): Integer;\n").arg(i);
      impl += QStringLiteral("function TClass%1.GetValue%2(Index: Integer): Integer;\nbegin\n  Result := Index;\nend;\n\n")
                  .arg(c)
                  .arg(i);
    }
    for (int i = 0; i < 33; ++i, ++Members)
      intf += QStringLiteral("    property Item%1: Integer read FCount%1;\n").arg(i);
    intf += QStringLiteral("  end;\n\n");
  }
  for (int i = 0; i < 20; ++i) {
    intf += QStringLiteral("procedure UnitHelper%1;\n").arg(i);
    impl += QStringLiteral("procedure UnitHelper%1;\nbegin\nend;\n\n").arg(i);
  }
  return intf + impl + QStringLiteral("end.\n");
}

// Every prefix of each name, each a rebuild as the bar does it.
std::vector<double> MemberKeystrokes(const TMemberSearchIndex& Index, const QStringList& Typed, bool CaseSensitive,
                                     bool SubStrings, int& LastRows) {
  std::vector<double> ms;
  TDisplayCache rows;
  rows.SetOwnesItems(true);
  const TCodeItems filter = TKyxMemberSearchForm::DefaultMemberFilter() +
                            TCodeItems{ckFunctionPointer, ckMethodReference, ckEnum};
  for (int round = 0; round < Rounds; ++round)
    for (const QString& name : Typed)
      for (int n = 1; n <= name.size(); ++n) {
        const QString text = name.left(n);
        ms.push_back(TimeMs([&] {
          rows.Clear();
          const QString match = CaseSensitive ? text : SearchBarFold(text);
          BuildMemberSearchRows(Index, filter, match, false, CaseSensitive, SubStrings, rows);
          // The rows a list of the window's height paints.
          for (int i = 0; i < std::min(rows.Count(), 40); ++i) FillMemberSearchRow(*rows.Rows(i));
        }));
        LastRows = rows.Count();
      }
  return ms;
}

std::unique_ptr<TModuleTypeRefs> GeneratedTypes(int Count) {
  static const char* const stems[] = {"List", "StringList", "ObjectList", "Item", "Collection", "Stream",
                                      "Reader", "Writer", "Control", "Form", "Button", "Edit"};
  auto refs = std::make_unique<TModuleTypeRefs>();
  for (int i = 0; i < Count; ++i) {
    const QString name = QStringLiteral("T%1%2").arg(QLatin1String(stems[i % 12])).arg(i / 12);
    refs->AddType(name, i % 7 == 0 ? ckInterface : ckClass,
                  QStringLiteral("/src/lib%1/Module%2.pas").arg(i % 10).arg(i / 100));
  }
  return refs;
}

std::vector<double> LocateKeystrokes(TSearchTypeMatcher& Matcher, const QStringList& Typed, int& LastRows) {
  std::vector<double> ms;
  for (int round = 0; round < Rounds; ++round)
    for (const QString& name : Typed) {
      for (int n = 1; n <= name.size(); ++n) {
        const QString text = name.left(n);
        ms.push_back(TimeMs([&] { Matcher.Update(text); }));
      }
      // A Backspace, then the text cleared again.
      ms.push_back(TimeMs([&] { Matcher.Update(name.left(name.size() - 1)); }));
      LastRows = Matcher.MatchCount();
      ms.push_back(TimeMs([&] { Matcher.Update(QString()); }));
    }
  return ms;
}

int Run() {
  int members = 0;
  const QString text = MembersUnit(members);
  std::unique_ptr<TModuleExplorer> explorer = ExplorerRegistry->CreateExplorer(lanPascal);
  TStringList lines;
  lines.SetText(text);
  explorer->Module()->SetFileName(QStringLiteral("/bench/SearchBench.pas"));
  const double parseMs = TimeMs([&] { explorer->Refresh(&lines); });
  std::printf("parse: %d members in %.1f ms\n", members, parseMs);

  // The index is made once per tree (each re-parse), not per key.
  std::unique_ptr<TMemberSearchIndex> index;
  const std::shared_ptr<TModuleItem> tree(explorer->Module(), [](TModuleItem*) {});
  const double indexMs = TimeMs([&] { index = std::make_unique<TMemberSearchIndex>(tree); });
  std::printf("members: index of the tree made in %.3f ms\n", indexMs);
  const QStringList typedMembers = {QStringLiteral("GetValue17"), QStringLiteral("fcount"), QStringLiteral("Item"),
                                    QStringLiteral("Zz")};
  int rows = 0;
  std::vector<double> memberMs = MemberKeystrokes(*index, typedMembers, false, true, rows);
  std::printf("members: %zu keys, substrings, p50 %.3f ms, p99 %.3f ms, max %.3f ms (last rows %d)\n", memberMs.size(),
              Percentile(memberMs, 0.5), Percentile(memberMs, 0.99), Percentile(memberMs, 1.0), rows);
  std::vector<double> prefixMs = MemberKeystrokes(*index, typedMembers, true, false, rows);
  std::printf("members: %zu keys, prefixes, case-sensitive, p50 %.3f ms, p99 %.3f ms\n", prefixMs.size(),
              Percentile(prefixMs, 0.5), Percentile(prefixMs, 0.99));
  memberMs.insert(memberMs.end(), prefixMs.begin(), prefixMs.end());
  // The first showing: every row, on an empty text.
  TDisplayCache all;
  all.SetOwnesItems(true);
  const double allMs = TimeMs([&] {
    BuildMemberSearchRows(*index, TKyxMemberSearchForm::DefaultMemberFilter(), QString(), true, false, true, all);
    for (int i = 0; i < std::min(all.Count(), 40); ++i) FillMemberSearchRow(*all.Rows(i));
  });
  std::printf("members: empty text, %d rows in %.3f ms\n", all.Count(), allMs);

  const int typeCount = 100000;
  TSearchTypeMatcher matcher;
  const double loadMs = TimeMs([&] { matcher.SetTypeRefs(GeneratedTypes(typeCount)); });
  std::printf("types: %d loaded and sorted in %.1f ms\n", typeCount, loadMs);
  const QStringList typedTypes = {QStringLiteral("tstringlist"), QStringLiteral("objectli"), QStringLiteral("item4"),
                                  QStringLiteral("q")};
  const std::vector<double> locateMs = LocateKeystrokes(matcher, typedTypes, rows);
  std::printf("types: %zu keys, p50 %.3f ms, p99 %.3f ms, max %.3f ms (last rows %d)\n", locateMs.size(),
              Percentile(locateMs, 0.5), Percentile(locateMs, 0.99), Percentile(locateMs, 1.0), rows);

  std::printf("searchbench members=%d member_ms_p99=%.3f types=%d locate_ms_p99=%.3f\n", members,
              Percentile(memberMs, 0.99), typeCount, Percentile(locateMs, 0.99));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (QString::fromLocal8Bit(argv[i]) == QLatin1String("--rounds") && i + 1 < argc)
      Rounds = std::max(1, QString::fromLocal8Bit(argv[++i]).toInt());
  try {
    kyx::InitializeParser();
    const int result = Run();
    kyx::FinalizeParser();
    return result;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "searchbench: %s\n", e.what());
    return 1;
  }
}
