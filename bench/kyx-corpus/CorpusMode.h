// One mode of kyx-corpus: what it does with each source file and which counters it prints.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>

namespace kyx::corpus {

// Counters of a run, by name; the summary prints the mode's counters in its own order.
using TCounters = std::map<QString, int64_t>;

class TCorpusMode {
public:
  virtual ~TCorpusMode() = default;
  // The MODE word of the command line ("tokenize", "uses", ...).
  virtual QString Name() const = 0;
  // Counters printed between "bytes=N" and "failed=N", in order (for example tokens, errors).
  virtual QStringList CounterNames() const = 0;
  // Whether the summary ends with the MBps figure.
  virtual bool ShowsRate() const { return true; }
  // Processes one file. Text is the file as the system reads source files. Adds to Counters;
  // sets Problem to a line for stderr (without the file name) when the file has a problem
  // worth reporting. An exception escaping here counts the file as failed.
  virtual void Process(const QString& FileName, const QString& Text, TCounters& Counters,
                       QString& Problem) = 0;
};

}  // namespace kyx::corpus
