#pragma once
// The device-management page: the organisation-group tree in a one-entry
// tool box on one side, the device page (managed devices above, LAN search
// below) on the other. The main window's dispatch thread hands it the
// search progress and the network-change replies, which it passes on.
#include <QWidget>

#include "devicerelays.h"

class CDeviceAddPage;
class CGroupManagerWidget;
class CMyToolBox;
class QHBoxLayout;
class QVBoxLayout;

class CDeviceManagePage : public QWidget {
  Q_OBJECT
 public:
  explicit CDeviceManagePage(QWidget *parent = nullptr);
  ~CDeviceManagePage() override;

  void setRelays(const CDeviceRelays &relays);

  // Dispatch thread.
  void OnSearchProgress(int a, int b, int c);
  void OnChangeNetReply(const ModuleMessage *request, const ModuleMessage *reply);

  CDeviceAddPage *addPage() const { return m_addPage; }
  CGroupManagerWidget *groupWidget() const { return m_groupWidget; }
  CMyToolBox *toolBox() const { return m_toolBox; }

 signals:
  void sig_searchResult(int a, int b, int c);

 public slots:
  void switchPage(int index);
  void OEMInterFaceTweaks();

 private:
  QHBoxLayout *horizontalLayout = nullptr;
  QWidget *option = nullptr;
  QVBoxLayout *optionLayout = nullptr;
  QWidget *widget_2 = nullptr;
  QVBoxLayout *pageLayout = nullptr;
  CMyToolBox *m_toolBox = nullptr;
  CGroupManagerWidget *m_groupWidget = nullptr;
  CDeviceAddPage *m_addPage = nullptr;
};
