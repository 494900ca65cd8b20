#pragma once
// Helpers shared by the library's tests: the staged skin and synthetic mouse input.
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "cpanegridstyle.h"
#include "panegridpaths.h"

namespace testutil {
// Reads the skin staged by the build, as the program in build/run/bin does.
inline void useStagedSkin() {
  panegrid::SetProgramFolder(QStringLiteral(ZORV_RUN_DIR "/bin"));
  CPanegridStyle::ReleaseInstance();
}

inline void mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                  Qt::MouseButtons held) {
  QMouseEvent event(type, pos, target->mapToGlobal(pos), button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}
inline void press(QWidget *w, QPoint pos, Qt::MouseButton b = Qt::LeftButton) {
  mouse(w, QEvent::MouseButtonPress, pos, b, b);
}
inline void release(QWidget *w, QPoint pos, Qt::MouseButton b = Qt::LeftButton) {
  mouse(w, QEvent::MouseButtonRelease, pos, b, Qt::NoButton);
}
inline void move(QWidget *w, QPoint pos, Qt::MouseButtons held = Qt::NoButton) {
  mouse(w, QEvent::MouseMove, pos, Qt::NoButton, held);
}
inline void doubleClick(QWidget *w, QPoint pos) {
  mouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
}
inline void wheel(QWidget *w, QPoint pos, int delta) {
  QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &event);
}
}  // namespace testutil
