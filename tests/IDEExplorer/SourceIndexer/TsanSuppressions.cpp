// Under ThreadSanitizer: Qt is not built for it, so the hand-over inside QThread's own end
// (its wait condition, woken under a futex-based QMutex the checker cannot see) looks like a
// race between the worker's last wake-up and the destruction of the finished thread object.
// Only that report is silenced; the indexer's own hand-over uses a std::mutex the checker sees.
extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions() { return "race:QWaitCondition::~QWaitCondition\n"; }
