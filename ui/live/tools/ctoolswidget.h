#pragma once
// The live side panel's tool tabs: the colour sliders (shown first), the
// tour list and the "more" page with the e-map, alarm-video and backup
// switches. Pages are built on their tab's first choice and kept.
//
// Threads: OnDeviceEvent runs on the main window's dispatch thread and only
// emits sig_setColor (queued to the GUI thread); all else is GUI-thread.
#include <QFrame>

#include "modulemessage.h"

class CColorControlWidget;
class CPlanTaskContralWidget;
class CToolsMoreWidget;
class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QToolButton;

class CToolsWidget : public QFrame {
  Q_OBJECT
 public:
  static constexpr int kHeight = 150;

  explicit CToolsWidget(QWidget *parent = nullptr);

  void SetActiveWindow(int window);
  void SetVolume(int) {}
  // Dispatch thread: colour values (notice 15) of the active window's
  // channel reach the colour page. 0.
  int OnDeviceEvent(ModuleMessage *body);

  QToolButton *planTaskTab() const { return m_btnPlanTask; }
  QToolButton *colorTab() const { return m_btnColor; }
  QToolButton *moreTab() const { return m_btnMore; }
  QWidget *currentPage() const { return m_curWidget; }
  CColorControlWidget *colorPage() const { return m_colorPage; }
  CPlanTaskContralWidget *planTaskPage() const { return m_planTaskPage; }
  CToolsMoreWidget *morePage() const { return m_morePage; }

 signals:
  void sig_ShowAlarmpanegrid();
  void sig_setColor(int brightness, int contrast, int saturation, int hue);
  // The more page's requests, passed on to the main window.
  void sig_ShowEmap();
  void sig_BackupLaunch(bool timeRecord);
  void sig_BackupPause();
  void sig_BackupStart();

 public slots:
  void slot_tabChange(QAbstractButton *button);
  void slot_showAlarmpanegrid();
  // The backup program's state changed.
  void slot_BackStatusChange();

 private:
  QToolButton *TabButton(const char *key);

  QGridLayout *m_layout = nullptr;
  QButtonGroup *m_group = nullptr;
  QToolButton *m_btnPlanTask = nullptr;
  QToolButton *m_btnColor = nullptr;
  QToolButton *m_btnMore = nullptr;
  QWidget *m_curWidget = nullptr;
  CColorControlWidget *m_colorPage = nullptr;
  CPlanTaskContralWidget *m_planTaskPage = nullptr;
  CToolsMoreWidget *m_morePage = nullptr;
};
