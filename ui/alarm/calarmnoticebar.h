#pragma once
// The main window's one-line alarm ticker: an icon, the caption and a
// scrolling text that cycles through the recent alarms and operator-info
// entries (CNoticeRing). A left click on the caption or the text asks for
// the alarm notice dialog. GUI thread only.
#include <QWidget>

#include "cnoticering.h"

class CRollingSubtitles;
class QLabel;

class CAlarmNoticeBar : public QWidget {
  Q_OBJECT
 public:
  // Null services: the process-wide context and the system clock.
  explicit CAlarmNoticeBar(QWidget *parent = nullptr, CAppContext *context = nullptr,
                           CClock *clock = nullptr);

  void startRolling();
  CNoticeRing &ring() { return m_ring; }
  // The text shown in the current pass.
  QString shownText() const;
  QLabel *caption() const { return m_caption; }
  QLabel *icon() const { return m_icon; }
  CRollingSubtitles *subtitles() const { return m_subtitles; }

 signals:
  void sig_mousePress();

 public slots:
  void slot_InsertOneAlarmToTalbe(long id);
  void slot_InsertOneOperatetoTalbe(long id, QString text);
  void slot_nextItem();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  CAppContext *m_context;
  QLabel *m_icon = nullptr;
  QLabel *m_caption = nullptr;
  CRollingSubtitles *m_subtitles = nullptr;
  CNoticeRing m_ring;
};
