// Under ThreadSanitizer: Qt is not built for it, so its own hand-overs between threads (its
// futex-based QMutex) are invisible to the checker and look like races inside Qt:
// - the end of a QThread: its wait condition, woken by the worker, destroyed with the finished
//   thread object;
// - a queued call: the event object made by the posting thread and deleted by the receiving
//   thread's event loop.
// Only reports with these Qt frames are silenced. The indexer's own hand-overs (progress values,
// the finished index) go through std::mutex, which the checker sees.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "race:QWaitCondition::~QWaitCondition\n"
         "race:QCoreApplicationPrivate::sendPostedEvents\n";
}
