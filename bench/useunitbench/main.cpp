// useunitbench: what typing into the use-unit dialog costs per keystroke over a large library
// path. The dialog's model holds 20,000 generated unit names (scoped and plain, in the spellings
// of a library path); the eight characters of "controls" are typed key by key, each key
// filtering the names, choosing the item to select and completing the text, and then taken
// back by Backspace key by key. Each measure is repeated --rounds times (default 30).
//
//   useunitbench [--rounds N]
//
// Last line: "useunitbench units=N type_ms_per_key=X backspace_ms_per_key=Y type_ms_max=Z
// backspace_ms_max=W" (the mean and the slowest key of each kind; goal: under 5 ms per key).

#include "Platform/Rtl/Classes.h"
#include "Wizards/UseUnitsModel.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace {

using namespace kyx;

constexpr int UnitCount = 20000;
const QString TypedWord = QStringLiteral("controls");

template <typename F>
double TimeMs(F&& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Unit names from scopes and words, e.g. "Vcl.ControlsGrid42" or "DataSetTools".
void FillModel(TUseUnitsModel& Model) {
  const QStringList scopes{QString(), QStringLiteral("System."), QStringLiteral("Vcl."), QStringLiteral("Data."),
                           QStringLiteral("Winapi."), QStringLiteral("FMX."), QStringLiteral("Xml.")};
  const QStringList words{QStringLiteral("Classes"), QStringLiteral("Controls"), QStringLiteral("Grid"),
                          QStringLiteral("Utils"),   QStringLiteral("DataSet"),  QStringLiteral("Forms"),
                          QStringLiteral("Graphics"), QStringLiteral("Tools"),   QStringLiteral("Messages"),
                          QStringLiteral("Strings"), QStringLiteral("Control"),  QStringLiteral("Types")};
  Model.Clear();
  for (int i = 0; Model.Count() < UnitCount; ++i) {
    const QString name = scopes[i % scopes.size()] + words[(i / 7) % words.size()] + words[(i / 84) % words.size()] +
                         QString::number(i / 1008);
    Model.AddFile(QStringLiteral("/lib/") + name + QStringLiteral(".dcu"));
  }
  Model.Sort();
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 30;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
  }
  TUseUnitsModel model;
  FillModel(model);
  std::vector<double> typed;
  std::vector<double> erased;
  std::size_t shown = 0;
  for (int round = 0; round < rounds; ++round) {
    // Key by key as the dialog sees the text: each key extends the typed text.
    for (int length = 1; length <= TypedWord.size(); ++length) {
      const QString text = TypedWord.left(length);
      typed.push_back(TimeMs([&] { shown += model.Filter(text, text.back().unicode()).Matches.size(); }));
    }
    for (int length = int(TypedWord.size()) - 1; length >= 1; --length) {
      const QString text = TypedWord.left(length);
      erased.push_back(TimeMs([&] { shown += model.Filter(text, 8).Matches.size(); }));
    }
  }
  const auto mean = [](const std::vector<double>& Ms) {
    double sum = 0;
    for (double ms : Ms) sum += ms;
    return Ms.empty() ? 0.0 : sum / double(Ms.size());
  };
  const auto slowest = [](const std::vector<double>& Ms) { return Ms.empty() ? 0.0 : *std::max_element(Ms.begin(), Ms.end()); };
  std::printf("names shown over all keys: %zu\n", shown);
  std::printf("useunitbench units=%d type_ms_per_key=%.3f backspace_ms_per_key=%.3f type_ms_max=%.3f backspace_ms_max=%.3f\n",
              model.Count(), mean(typed), mean(erased), slowest(typed), slowest(erased));
  return 0;
}
