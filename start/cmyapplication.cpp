/*
 * Ties the application object to a single-instance guard and forwards both of its calls there.
 */
#include "cmyapplication.h"

#include "zdynlib.h"

CMyApplication::CMyApplication(int &argc, char **argv)
    : QApplication(argc, argv), m_guard(zplatform::executablePath()) {}

bool CMyApplication::isRunning() { return m_guard.isRunning(); }

void CMyApplication::takeOverGuard() { m_guard.takeOverWhenFree(); }
