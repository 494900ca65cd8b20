/*
 * Feeds the ticker's scrolling label from a ring of recent entries. The insert slots copy a record
 * from the context by its id and add it to the ring; they do not touch the label. Each time the
 * subtitles signal that they want the next item, slot_nextItem takes one from the ring and shows
 * it. Mouse presses on the caption and the subtitles are caught by an event filter and passed on
 * as one signal.
 */
#include "calarmnoticebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

#include "alarmlog.h"
#include "alarmtexts.h"
#include "calarminfo.h"
#include "cappcontext.h"
#include "crollingsubtitles.h"

// The ring is built from m_context, so m_context has to stay declared before m_ring in the class.
CAlarmNoticeBar::CAlarmNoticeBar(QWidget *parent, CAppContext *context, CClock *clock)
    : QWidget(parent),
      m_context(context ? context : CAppContext::instance()),
      m_ring(m_context, clock) {
  setObjectName(QStringLiteral("CAlarmNoticeBar"));
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_icon = new QLabel(this);
  m_icon->setObjectName(QStringLiteral("alarmNotifyIcon"));
  m_icon->setPixmap(
      QPixmap(m_context->iconSetting(QStringLiteral("alarmNotify"), QStringLiteral("MainWnd"))));
  m_caption = new QLabel(AlarmTr("Sys.NoticeInfo:"), this);
  m_caption->setObjectName(QStringLiteral("noticeCaption"));
  m_subtitles = new CRollingSubtitles(this);
  m_subtitles->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Notices stand out from the status strip they roll over.
  m_subtitles->m_label->setStyleSheet(
      QStringLiteral("QLabel{color:#b3261e;background:transparent;}"));
  layout->addWidget(m_icon);
  layout->addWidget(m_caption);
  layout->addWidget(m_subtitles, 1);
  // Presses land on these child widgets and not on the bar, hence the filter on both. The icon has
  // none, so a press on it emits nothing.
  m_caption->installEventFilter(this);
  m_subtitles->installEventFilter(this);
  connect(m_subtitles, &CRollingSubtitles::sig_nextItem, this, &CAlarmNoticeBar::slot_nextItem);
}

void CAlarmNoticeBar::startRolling() { m_subtitles->start(); }

QString CAlarmNoticeBar::shownText() const { return m_subtitles->m_label->text(); }

void CAlarmNoticeBar::slot_InsertOneAlarmToTalbe(long id) {
  ALARM_INFO entry{};
  uint32_t serial = 0;
  // An id whose record can't be copied adds nothing. Alarms go in with an empty text, operator
  // entries with their own.
  if (m_context->copyAlarmRecord(int(id), &entry, &serial)) m_ring.Add(entry, serial, QString());
}

void CAlarmNoticeBar::slot_InsertOneOperatetoTalbe(long id, QString text) {
  ALARM_INFO entry{};
  uint32_t serial = 0;
  if (m_context->copyAlarmRecord(int(id), &entry, &serial)) m_ring.Add(entry, serial, text);
}

// When the ring has nothing to give, the label and the tool tip are both cleared.
void CAlarmNoticeBar::slot_nextItem() {
  const NoticeItem *item = m_ring.Next();
  m_subtitles->m_label->setText(item ? QString::fromUtf8(item->text) : QString());
  if (item) qCInfo(lcAlarmUi).noquote() << "ticker shows" << m_subtitles->m_label->text();
  // The label is fitted to the new text, as its width would otherwise still be that of the
  // previous one.
  m_subtitles->m_label->adjustSize();
  // The text is cut at the ticker's edges while it rolls: the whole of it
  // is the ticker's tool tip.
  m_subtitles->setToolTip(m_subtitles->m_label->text());
}

// The press is only observed: it still goes to the base class, whose result is returned, so the
// watched widget handles it as usual.
bool CAlarmNoticeBar::eventFilter(QObject *watched, QEvent *event) {
  if ((watched == m_caption || watched == m_subtitles) &&
      event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
    emit sig_mousePress();
  return QWidget::eventFilter(watched, event);
}
