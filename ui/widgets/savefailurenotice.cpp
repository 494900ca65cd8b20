/*
 * Collects save failures from whichever thread reports them and shows them together in one message
 * box. The installed notifier appends each failure to a pending list under a lock and posts a
 * single call to the application object's thread. That call takes the whole list, turns it into
 * text grouped by cause and opens the box after the lock is released. Pages that report their own
 * failed save use the same text builder directly.
 */
#include "savefailurenotice.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QVector>
#include <algorithm>

#include "cinitlanguage.h"
#include "savefailure.h"
#include "tipsdlg.h"
#include "zsync.h"

namespace {

QMutex s_saveFailuresLock;
QList<SaveFailure> s_saveFailuresPending;
// True from the posting of a show call until the list is taken; guarded by the same lock as the
// list.
bool s_saveFailuresQueued = false;

const char *SaveFailureSentence(SaveFailureCause cause) {
  switch (cause) {
    case SaveFailureCause::DiskFull:
      return "Tip.The disk is full, so this file could not be saved; the changes it should hold "
             "are not kept:";
    case SaveFailureCause::NotWritable:
      return "Tip.The folder cannot be written, so this file could not be saved; the changes it "
             "should hold are not kept:";
    case SaveFailureCause::Other:
      break;
  }
  return "Tip.This file could not be saved; the changes it should hold are not kept:";
}

QList<SaveFailure> TakePendingSaveFailures() {
  ZMutexLocker locker(&s_saveFailuresLock);
  // Cleared in the same locked step that empties the list, so a failure arriving later, even while
  // the box is open, posts a new call.
  s_saveFailuresQueued = false;
  QList<SaveFailure> taken;
  taken.swap(s_saveFailuresPending);
  return taken;
}

}  // namespace

QString SaveFailureNotice(const QList<SaveFailure> &failures) {
  CInitLanguage *language = CInitLanguage::GetInstance();
  QVector<QPair<SaveFailureCause, QStringList>> groups;
  QStringList lost;
  for (const SaveFailure &failure : failures) {
    if (failure.lostRows > 0) {
      // The path is filled in last, so a percent sign followed by a digit in it is not taken for a
      // placeholder.
      lost << language->GetString(QStringLiteral("Tip.%1 entries lost: %2"))
                  .arg(failure.lostRows)
                  .arg(failure.path);
      continue;
    }
    // Groups keep the order in which causes first appear, and a path is listed once per cause:
    // DiskFull a, Other b, DiskFull a gives two groups with one path each.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&failure](const auto &g) { return g.first == failure.cause; });
    if (group == groups.end()) group = groups.insert(groups.end(), {failure.cause, QStringList()});
    if (!group->second.contains(failure.path)) group->second << failure.path;
  }
  QStringList lines;
  for (const auto &group : qAsConst(groups))
    lines << language->GetString(QLatin1String(SaveFailureSentence(group.first))) << group.second;
  if (!lost.isEmpty())
    lines << language->GetString(QStringLiteral(
                 "Tip.These databases could not take the entries they held before the close; "
                 "those entries are lost:"))
          << lost;
  return lines.join(QLatin1Char('\n'));
}

QString SaveFailedMessage(const QString &headline, const QList<SaveFailure> &failures) {
  if (failures.isEmpty()) return headline;
  return headline + QLatin1Char('\n') + SaveFailureNotice(failures);
}

void ShowPendingSaveFailures() {
  const QList<SaveFailure> failures = TakePendingSaveFailures();
  // A direct call may have emptied the list before the posted one runs; that one then ends here
  // without an empty box.
  if (failures.isEmpty()) return;
  TipsDlg tips;
  tips.ShowTips(SaveFailureNotice(failures),
                CInitLanguage::GetInstance()->GetString(QStringLiteral("System.Prompt")), true, 0);
}

void InstallSaveFailureNotice() {
  SetSaveFailureNotifier([](const SaveFailure &failure) {
    {
      ZMutexLocker locker(&s_saveFailuresLock);
      s_saveFailuresPending << failure;
      if (s_saveFailuresQueued) return;
      s_saveFailuresQueued = true;
    }
    // Never shown inside the save: its caller may hold a store's lock.
    if (QCoreApplication *app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, &ShowPendingSaveFailures, Qt::QueuedConnection);
  });
}
