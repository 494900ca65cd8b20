#pragma once
// The column beside the live display area: it holds the live device tree
// and is the one entry through which the main window and the engine reach
// it with device notices.
//
// Threads: OnDeviceEvent runs on the main window's dispatch thread and only
// forwards to the tree, which hands its widget changes to the GUI thread
// itself. Everything else runs on the GUI thread.
#include <QScrollArea>

class CDeviceTreeWidget;
class QWheelEvent;
struct ModuleMessage;

class CRTMonitorOption : public QScrollArea {
  Q_OBJECT
 public:
  explicit CRTMonitorOption(QWidget *parent = nullptr);

  CDeviceTreeWidget *deviceTree() const { return m_deviceTree; }

  // Dispatch thread: a device notice. 5 (log entry) is not the panel's;
  // 15 (colour values) belongs to the tool tabs, which this panel does not
  // hold yet; every other code goes to the tree. 0.
  int OnDeviceEvent(ModuleMessage *body);

 protected:
  // The panel never scrolls.
  void wheelEvent(QWheelEvent *event) override;

 private:
  CDeviceTreeWidget *m_deviceTree = nullptr;
};
