#pragma once
// The widget tree of the main window, built in code: title strip (logo,
// system buttons), page tabs with the full-screen button, side panel,
// centre area and the status strip with the alarm ticker.
#include <QtGlobal>

class CAlarmNoticeBar;
class QFrame;
class QHBoxLayout;
class QGridLayout;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;
class QWidget;

class CMainWidgetForm {
 public:
  void setupUi(QFrame *window);
  void retranslateUi(QFrame *window);

  QVBoxLayout *verticalLayout_2 = nullptr;
  QVBoxLayout *verticalLayout = nullptr;
  QWidget *topWiget = nullptr;
  QGridLayout *gridLayout = nullptr;
  QHBoxLayout *horizontalLayout_7 = nullptr;
  QWidget *TextLogoWidget = nullptr;
  QWidget *m_topWidget = nullptr;
  QWidget *sysButton = nullptr;
  QHBoxLayout *m_sysbtnLayout = nullptr;
  QToolButton *m_KeyMenu = nullptr;
  QToolButton *Minibtn = nullptr;
  QToolButton *maxBtn = nullptr;
  QToolButton *closeBtn = nullptr;
  QWidget *tabWidget = nullptr;
  QHBoxLayout *horizontalLayout_3 = nullptr;
  QToolButton *tabpage_Monitor = nullptr;
  QToolButton *tabpage_PlayBack = nullptr;
  QToolButton *tabpage_PersonnelManage = nullptr;
  QToolButton *tabpage_DevManage = nullptr;
  QToolButton *tabpage_BusinessManage = nullptr;
  QToolButton *tabpage_SystemManage = nullptr;
  QSpacerItem *horizontalSpacer = nullptr;
  QToolButton *m_btnFullScreen = nullptr;
  QHBoxLayout *horizontalLayout = nullptr;
  QWidget *OptionWidget = nullptr;
  QVBoxLayout *vLayout_option = nullptr;
  QWidget *CenterWidget = nullptr;
  QVBoxLayout *CenterLayout = nullptr;
  QWidget *statusBar = nullptr;
  CAlarmNoticeBar *m_alarmNoticeBar = nullptr;
};
