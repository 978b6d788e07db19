// typeeditbench: the type name edit of the editor dialogs over tens of thousands of known type
// names: milliseconds to rebuild the language's type list (as each dialog load asks for), and
// milliseconds per key press in the edit (the completion and the drop-down's matches).
//
//   typeeditbench [--types N] [--keys N]
//
// The known types come from a generated code model: N class names (default 60,000) built from
// word parts the way unit and class names are, several thousand sharing each first letters, so
// that a key press finds long runs of matches. Key presses are real key events sent to the edit
// (with its drop-down open): the first one to four letters of names picked across the list,
// typed one after the other, the edit emptied between names. Lines before the last give the
// detail; the last line reads
// "typeeditbench types=N validate_ms=X keystroke_ms=Y" (X: median rebuild, Y: median key press).

#include "Controls/TypeSelFrm.h"
#include "Engine/CodeItemModels.h"
#include "Engine/CodePreferences.h"
#include "Engine/SourceLanguages.h"
#include "Engine/TypePresets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace kyx;
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point From, Clock::time_point To) {
  return std::chrono::duration<double, std::milli>(To - From).count();
}

double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

double Percentile(std::vector<double> V, double P) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  return V[std::min(V.size() - 1, size_t(double(V.size()) * P))];
}

// Class names such as TStreamReaderList42: parts combined, a number where they repeat.
class TGeneratedModel : public TCodeItemModel {
public:
  explicit TGeneratedModel(int Count) {
    static const char* Parts[] = {"Stream", "Reader", "Writer", "List",  "Object", "Collection", "Item",   "Node",
                                  "Tree",   "View",   "Form",   "Frame", "Button", "Edit",       "Combo",  "Grid",
                                  "Data",   "Set",    "Field",  "Query", "Table",  "Connection", "Action", "Image",
                                  "Menu",   "Panel",  "Label",  "Shape", "Timer",  "Thread",     "Lock",   "Event"};
    const int n = int(std::size(Parts));
    Names.reserve(size_t(Count));
    for (int i = 0; Names.size() < size_t(Count); ++i) {
      const int a = i % n, b = (i / n) % n, c = (i / (n * n)) % n;
      QString name = QStringLiteral("T") + QString::fromLatin1(Parts[a]) + QString::fromLatin1(Parts[b]);
      if (i >= n * n) name += QString::fromLatin1(Parts[c]);
      if (i >= n * n * n) name += QString::number(i / (n * n * n));
      Names.push_back(name);
    }
  }
  void LoadClasses(TStrings& Strings, TCodeItems Kinds, TSourceLanguageKind) override {
    if (!Kinds.Contains(ckClass)) return;
    for (const QString& name : Names) Strings.Add(name);
  }
  void LoadDelegates(TStrings& Strings, TSourceLanguageKind) override {
    Strings.Add(QStringLiteral("TNotifyEvent"));
  }
  std::vector<QString> Names;
};

void Press(QWidget* Target, QChar C) {
  const Qt::Key key = C.isLetter() ? Qt::Key(Qt::Key_A + (C.toUpper().unicode() - 'A')) : Qt::Key_unknown;
  QKeyEvent down(QEvent::KeyPress, key, C.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(C));
  QApplication::sendEvent(Target, &down);
  QKeyEvent up(QEvent::KeyRelease, key, C.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(C));
  QApplication::sendEvent(Target, &up);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int types = 60000;
  int keys = 2000;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--types") && i + 1 < argc) {
      types = std::max(QString::fromLocal8Bit(argv[++i]).toInt(), 1);
    } else if (arg == QLatin1String("--keys") && i + 1 < argc) {
      keys = std::max(QString::fromLocal8Bit(argv[++i]).toInt(), 1);
    } else {
      std::fprintf(stderr, "usage: typeeditbench [--types N] [--keys N]\n");
      return 2;
    }
  }
  QApplication app(argc, argv);
  InitializeSourceLanguages();
  InitializeTypePresets();
  auto model = std::make_unique<TGeneratedModel>(types);
  const std::vector<QString> names = model->Names;
  SetCodeItemModel(std::move(model));

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new TTypeNameEdit(&window);
  layout->addWidget(edit);
  window.resize(300, 60);
  window.show();
  QApplication::processEvents();
  edit->setFocus();

  // The rebuild each dialog load asks for.
  std::vector<double> validate;
  int known = 0;
  for (int run = 0; run < 7; ++run) {
    edit->BeforeShowing();
    const auto t0 = Clock::now();
    known = edit->Types().Count();
    validate.push_back(Ms(t0, Clock::now()));
  }
  // The drop-down's sorted copy is made at its first match after a rebuild.
  std::vector<double> firstMatch;
  for (int run = 0; run < 5; ++run) {
    edit->BeforeShowing();
    edit->Types();
    edit->clear();
    const auto t0 = Clock::now();
    edit->DropDown(false);
    firstMatch.push_back(Ms(t0, Clock::now()));
    edit->CloseUp();
  }

  std::vector<double> presses;
  presses.reserve(size_t(keys));
  size_t pick = 0;
  while (int(presses.size()) < keys) {
    const QString& name = names[(pick * 7919) % names.size()];
    ++pick;
    edit->clear();
    const int letters = 1 + int(pick % 4);
    for (int i = 0; i < letters && i < name.size() && int(presses.size()) < keys; ++i) {
      const auto t0 = Clock::now();
      Press(edit, name[i]);
      presses.push_back(Ms(t0, Clock::now()));
    }
    QApplication::processEvents();
  }
  edit->CloseUp();

  std::printf("typeeditbench rebuild: median_ms=%.2f max_ms=%.2f\n", Median(validate),
              *std::max_element(validate.begin(), validate.end()));
  std::printf("typeeditbench first drop-down after a rebuild (sorted copy): median_ms=%.2f\n", Median(firstMatch));
  std::printf("typeeditbench key press: presses=%d p50_ms=%.3f p90_ms=%.3f p99_ms=%.3f max_ms=%.3f\n",
              int(presses.size()), Median(presses), Percentile(presses, 0.9), Percentile(presses, 0.99),
              *std::max_element(presses.begin(), presses.end()));
  std::printf("typeeditbench types=%d validate_ms=%.2f keystroke_ms=%.3f\n", known, Median(validate), Median(presses));
  std::fflush(stdout);

  delete edit;
  FreeCodeItemModel();
  FinalizeTypePresets();
  FinalizeSourceLanguages();
  FreePreferences();
  return 0;
}
