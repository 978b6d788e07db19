// A check of the ThreadSanitizer phase's suppressions: a race they must not hide.
//
// A worker posts an event of a class of ours to an object of the main thread, then writes a
// value that the event's destructor reads as well, with nothing between the two. The main
// thread waits for the worker to finish (QThread::isFinished() and wait(), which Qt's own
// futexes order, unseen by ThreadSanitizer) and destroys the receiver, whose ~QObject deletes the event that is still posted
// (QCoreApplication::removePostedEvents): the destructor's read races with the worker's write.
// The phase runs this program with the suppressions of the thread tests and expects the report;
// a suppression that names a frame of Qt's posted-event handling hides it.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <cstdio>

namespace {

int SharedValue = 0;

class TCheckEvent final : public QEvent {
public:
  TCheckEvent() : QEvent(QEvent::User) {}
  ~TCheckEvent() override { std::printf("posted event destroyed, value %d\n", SharedValue); }
};

class TPoster final : public QThread {
public:
  explicit TPoster(QObject* Receiver) : FReceiver(Receiver) {}

protected:
  void run() override {
    QCoreApplication::postEvent(FReceiver, new TCheckEvent);
    SharedValue = 1;
  }

private:
  QObject* FReceiver;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto* receiver = new QObject;
  // Never destroyed: Qt's own teardown of a thread object is unordered for ThreadSanitizer
  // too, and the one race this program shows is the event's.
  auto* poster = new TPoster(receiver);
  poster->start();
  // Once the worker has finished, wait() returns at once, without the condition variable
  // (which ThreadSanitizer would see): as when a queued notification of finished joins it.
  while (!poster->isFinished()) QThread::msleep(1);
  poster->wait();
  delete receiver;  // the event was never delivered: ~QObject deletes it
  std::printf("no race reported\n");
  return 0;
}
