#pragma once
// The application object with its single-instance guard keyed on the
// running executable's path.
#include <QApplication>

#include "zsingleinstance.h"

class CMyApplication : public QApplication {
  Q_OBJECT
 public:
  CMyApplication(int &argc, char **argv);

  // True when another instance of the same executable holds the guard.
  bool isRunning();

  // A restarted instance ("-Auto") takes the guard once the old one ends.
  void takeOverGuard();

 private:
  zplatform::SingleInstanceGuard m_guard;
};
