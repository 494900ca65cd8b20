#pragma once
// The column beside the live display area: three accordion sections (the
// device tree, the PTZ pad, the tool tabs) and the one entry through which
// the main window and the engine reach them.
//
// Threads: OnDeviceEvent and OnCommandResult run on the main window's
// dispatch thread and only forward to the sections, which hand their widget
// changes to the GUI thread themselves. Everything else runs on the GUI
// thread.
#include <QScrollArea>

#include "deviceinfo.h"

class CDeviceTreeWidget;
class CElasticWnd;
class CToolsWidget;
class PTZContralWidget;
class QWheelEvent;
struct ModuleMessage;

class CRTMonitorOption : public QScrollArea {
  Q_OBJECT
 public:
  explicit CRTMonitorOption(QWidget *parent = nullptr);

  CDeviceTreeWidget *deviceTree() const { return m_deviceTree; }
  PTZContralWidget *ptzPad() const { return m_ptz; }
  CToolsWidget *toolsWidget() const { return m_tools; }
  CElasticWnd *deviceSection() const { return m_deviceSection; }
  CElasticWnd *ptzSection() const { return m_ptzSection; }
  CElasticWnd *toolsSection() const { return m_toolsSection; }

  // Dispatch thread: a device notice. 5 (log entry) is not the panel's;
  // 15 (colour values) goes to the tool tabs; every other code to the
  // tree. 0.
  int OnDeviceEvent(ModuleMessage *body);
  // Dispatch thread: a reply of the PTZ requests 252-261 with its request. 0.
  int OnCommandResult(const ModuleMessage *request, const ModuleMessage *reply);
  void SetActiveWindow(int window);
  void ChangeWndNum(int count);

 signals:
  void sig_ChangeWndNum(int count);
  void sig_ShowAlarmPanegrid();
  void sig_addVideoGroup(Video_Channel channel);

 public slots:
  void slot_ShowAlarmPanegrid();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  // The panel never scrolls.
  void wheelEvent(QWheelEvent *event) override;

 private:
  CElasticWnd *m_deviceSection = nullptr;
  CElasticWnd *m_ptzSection = nullptr;
  CElasticWnd *m_toolsSection = nullptr;
  PTZContralWidget *m_ptz = nullptr;
  CToolsWidget *m_tools = nullptr;
  CDeviceTreeWidget *m_deviceTree = nullptr;
};
