// Under ThreadSanitizer: Qt is not built for it, so its own hand-overs between threads (its
// futex-based QMutex) are invisible to the checker and look like races inside Qt:
// - the end of a QThread: its wait condition, woken by the worker, destroyed with the finished
//   thread object;
// - a queued call: the event object made by the posting thread and deleted by the receiving
//   thread's event loop;
// - a posted event: made by a worker (the module cache's refresh thread), read by the main
//   thread's event handler, which asks for its type first.
// Only reports with these Qt frames are silenced. Our own hand-overs (the indexer's progress
// values and finished index, the cache's module states) go through std::mutex, which the
// checker sees. Every test program of the ThreadSanitizer build links this file.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() {
  return "race:QWaitCondition::~QWaitCondition\n"
         "race:QCoreApplicationPrivate::sendPostedEvents\n"
         "race:QEvent::type\n";
}
