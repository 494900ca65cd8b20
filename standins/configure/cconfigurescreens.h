#pragma once
// The stand-in's screens inside the host page: the device summary (read
// with configuration code 0) and the device's channel names, read and
// written as one block through the host's callbacks.
#include <QTabWidget>

#include "configureapi.h"

class QLabel;
class QTableWidget;

class CConfigureScreens : public QTabWidget {
  Q_OBJECT
 public:
  explicit CConfigureScreens(QWidget *host);

  void SetCallbacks(ConfigureReadCallback read, ConfigureWriteCallback write, void *user);
  // A new device is shown: the summary is read again, the names cleared.
  void Refresh();

 protected:
  // The screens follow the host page's size.
  bool eventFilter(QObject *watched, QEvent *event) override;

 private slots:
  void slot_ReadNames();
  void slot_SaveNames();

 private:
  QWidget *BuildSummaryScreen();
  QWidget *BuildNamesScreen();
  void ShowSummary(const LoginDeviceInfo *summary);

  ConfigureReadCallback m_read = nullptr;
  ConfigureWriteCallback m_write = nullptr;
  void *m_user = nullptr;
  int m_channels = 0;  // from the last summary, at most the block's 32
  QLabel *m_summaryValues[6] = {};
  QLabel *m_summaryStatus = nullptr;
  QTableWidget *m_names = nullptr;
  QLabel *m_namesStatus = nullptr;
};
