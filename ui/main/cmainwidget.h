#pragma once
// The main window of the client.
#include <QWidget>

class QPushButton;

// Exit code of the event loop that asks for a restart (also a log-out).
constexpr int kRestartExitCode = 773;

class CMainWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CMainWidget(QWidget *parent = nullptr);
  ~CMainWidget() override;

  // Reopens the live windows of the previous run (when enabled).
  void LoadPreview();

 public slots:
  // Closes the main window; restart ends the event loop with 773.
  void on_closeBtn_clicked(bool restart, bool ask);

 private:
  QPushButton *m_logoutBtn = nullptr;
  QPushButton *m_closeBtn = nullptr;
};

extern CMainWidget *g_pMainWidget;
