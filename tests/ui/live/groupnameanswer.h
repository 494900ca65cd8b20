#pragma once
// Answers the group-name dialog once it runs modally: keeps what its field
// showed (and whether all of it was selected), then either types `typed`
// at the end and presses OK, or presses Cancel.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "cgroupadddialog.h"

class GroupNameAnswer {
 public:
  explicit GroupNameAnswer(const QString &typed, bool accept = true) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, typed, accept] {
      auto *dialog = qobject_cast<CGroupAddDialog *>(QApplication::activeModalWidget());
      if (!dialog) return;  // not open yet
      m_timer.stop();
      shown = dialog->nameEdit()->text();
      selected = dialog->nameEdit()->selectedText() == shown;
      if (!accept) {
        dialog->slot_btnCancel();
        return;
      }
      dialog->nameEdit()->end(false);
      QTest::keyClicks(dialog->nameEdit(), typed);
      dialog->slot_btnOk();
    });
    m_timer.start(5);
  }

  QString shown;
  bool selected = false;

 private:
  QTimer m_timer;
};
