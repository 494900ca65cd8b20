#pragma once
// The tool box's "more" page: the e-map and alarm-video windows, and the
// switch of the backup program's time recording. The main window carries
// out what its signals ask.
#include <QWidget>

class CPictureButton;
class QLabel;
class QToolButton;

class CToolsMoreWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CToolsMoreWidget(QWidget *parent = nullptr);

  void RefreshState(int window);
  CPictureButton *storagePlanButton() const { return m_btnStoragePlan; }
  QToolButton *emapButton() const { return m_btnEmap; }
  QToolButton *alarmButton() const { return m_btnAlarm; }

 signals:
  void sig_showAlarmPanegrid();
  void sig_showEmap();
  // The backup program: launch with time recording, pause, resume.
  void sig_backupLaunch(bool timeRecord);
  void sig_backupPause();
  void sig_backupStart();

 public slots:
  void slot_ShowEmap();
  void slot_ShowAlarmPanegrid();
  void slot_ChangeStoragePlan(bool);
  void slot_ChangeBackUpBtn();

 private:
  QLabel *m_lbEMap = nullptr;
  QLabel *m_lbAlarmLink = nullptr;
  QLabel *m_lbRdPlan = nullptr;
  QToolButton *m_btnEmap = nullptr;
  QToolButton *m_btnAlarm = nullptr;
  CPictureButton *m_btnStoragePlan = nullptr;
};
