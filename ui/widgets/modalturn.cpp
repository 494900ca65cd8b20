#include "modalturn.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

// The boxes waiting, in the order asked, and the open box they wait for.
// Its closing hands the turn back to the event loop, which runs once the
// box's own loop has ended.
class TurnQueue : public QObject {
 public:
  explicit TurnQueue(QObject *parent) : QObject(parent) {}

  void Add(QObject *context, std::function<void()> show) {
    m_waiting.append({context, std::move(show)});
    Run();
  }

  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == m_watched && event->type() == QEvent::Hide) Later();
    return false;
  }

 private:
  struct Waiting {
    QPointer<QObject> context;
    std::function<void()> show;
  };

  void Later() { QMetaObject::invokeMethod(this, &TurnQueue::Run, Qt::QueuedConnection); }

  void Run() {
    while (!m_waiting.isEmpty()) {
      if (QWidget *box = QApplication::activeModalWidget()) {
        Watch(box);
        return;
      }
      const Waiting next = m_waiting.takeFirst();
      if (next.context) next.show();
    }
  }

  void Watch(QWidget *box) {
    if (box == m_watched) return;
    if (m_watched) {
      m_watched->removeEventFilter(this);
      disconnect(m_watched, &QObject::destroyed, this, nullptr);
    }
    m_watched = box;
    box->installEventFilter(this);
    connect(box, &QObject::destroyed, this, &TurnQueue::Later);
  }

  QList<Waiting> m_waiting;
  QPointer<QWidget> m_watched;
};

}  // namespace

void InModalTurn(QObject *context, std::function<void()> show) {
  if (!context || !show) return;
  static QPointer<TurnQueue> queue;
  if (!queue) queue = new TurnQueue(QCoreApplication::instance());
  queue->Add(context, std::move(show));
}
