/*
 * Keeps one notice for each told text while it is visible, growing its channel list instead of
 * opening another.
 */
#include "crecordstoptips.h"

#include "ctipmessagewidget.h"
#include "writefaulttext.h"

CTipMessageWidget *CRecordStopTips::Tell(const QString &told, const QString &channel) {
  // Entries whose notice is hidden or deleted go first, so a new notice starts without the old
  // channel list.
  for (auto it = m_shown.begin(); it != m_shown.end();)
    it = it->tip && it->tip->isVisible() ? std::next(it) : m_shown.erase(it);
  Shown &shown = m_shown[told];
  if (shown.tip) {
    if (shown.channels.contains(channel)) return shown.tip;
    shown.channels << channel;
    shown.tip->setText(RecordsStoppedMessage(told, shown.channels));
    // A notice that changes unseen tells nothing: it comes forward and stays anew.
    shown.tip->ShowAgain();
    return shown.tip;
  }
  shown.channels = QStringList{channel};
  shown.tip = m_show(RecordsStoppedMessage(told, shown.channels));
  return shown.tip;
}
