#pragma once
// Process signals (a logout's SIGTERM, Ctrl-C, a closed terminal, a request
// from a script) told on an event loop: the handler only writes the signal's
// number to a socket pair, whose read end a QSocketNotifier watches, so that
// whatever the program does about a signal runs as ordinary code on the
// thread that made the notifier.
#include <QObject>
#include <QVector>
#include <initializer_list>
#include <memory>

class QSocketNotifier;

namespace zplatform {

class SignalNotifier : public QObject {
  Q_OBJECT
 public:
  // Takes over the given signals for as long as this object lives. A signal
  // that another notifier holds is left to it (and traced); one the process
  // ignores is left ignored.
  explicit SignalNotifier(std::initializer_list<int> numbers, QObject *parent = nullptr);
  // Gives the signals back to the actions they had before.
  ~SignalNotifier() override;

  // The signals this notifier holds.
  QVector<int> held() const { return m_held; }

 signals:
  // One signal told once however often it came before the loop ran (as the
  // system keeps one pending signal of a kind); several kinds in the order
  // they came.
  void raised(int number);

 private:
  void readPending();

  int m_fds[2] = {-1, -1};
  QVector<int> m_held;
  std::unique_ptr<QSocketNotifier> m_notifier;
  struct Previous;
  std::unique_ptr<Previous> m_previous;
};

}  // namespace zplatform
