#pragma once
// The frame player: the process-wide registry of window records, one per
// display target. Decode channels call it from module threads (add, remove,
// play, pause, stop, rectangles) and from the player's decode threads (each
// picture). Creating and deleting records and renderers and starting timers
// happen on the GUI thread: a request from another thread is posted to it
// (Deliver) and emits its signal there; each posted request holds a
// reference to its target until its slot has run.
//
// Lock order: see cdecodechannel.h. The map lock is held for look-ups and
// changes of the map only, never across a draw, so that decode threads of
// different channels draw at the same time.
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <atomic>
#include <map>
#include <set>

#include "videorender.h"

class CDisplayTarget;
class CWndInfo;

class NewPlayer : public QObject {
  Q_OBJECT
 public:
  // Created on first use, which must be on the GUI thread; lives until the
  // process ends.
  static NewPlayer *GetInstance();

  int AddWindow(CDisplayTarget *key);
  int RemoveWindow(CDisplayTarget *key);
  int PlayWindow(CDisplayTarget *key);
  int PauseWindow(CDisplayTarget *key, bool toggle);

  int StopWindow(CDisplayTarget *key);
  void Resize(CDisplayTarget *key, int width, int height);
  void InputData(CDisplayTarget *key, const char *frame, int len,
                 const PictureColour &colour = PictureColour());
  void SetDrawRect(CDisplayTarget *key, QPoint from, QPoint to);
  void SetZoomRect(CDisplayTarget *key, QPoint from, QPoint to, bool on);

  // The record of a target, null when it has none. Only the GUI thread, or a
  // thread holding the target's channel lock, may use what it returns.
  CWndInfo *FindWindow(CDisplayTarget *key) const;
  int WindowCount() const;

 protected:
  bool event(QEvent *event) override;

 signals:
  void sig_addWindow(void *key);
  void sig_RemovWindow(void *key);
  void sig_PlayWnd(void *key);
  void sig_PauseWnd(void *key);

 private slots:
  void slot_AddWindow(void *key);
  void slot_RemWindow(void *key);
  void slot_PlayWnd(void *key);
  void slot_PauseWnd(void *key);

 private:
  NewPlayer();
  // Emits signal(key) on the GUI thread: at once when called there, else
  // through the GUI thread's event queue, in call order.
  void Deliver(void (NewPlayer::*signal)(void *), CDisplayTarget *key);

  // Counts posted requests. Qt's event queue is not instrumented, so its
  // hand-off of a request between threads is invisible to ThreadSanitizer;
  // the release on posting and the acquire on delivery make it visible.
  std::atomic<unsigned> m_posted{0};

  mutable QMutex m_mapLock;  // second in the lock order of cdecodechannel.h
  std::map<CDisplayTarget *, CWndInfo *> m_windows;
  // Targets whose queued add has not run yet. A removal called on the GUI
  // thread runs at once and may overtake an add queued by a module thread;
  // it takes the target out of here so the late add creates nothing (a
  // record left behind would outlive its target and be inherited by the
  // next target allocated at the same address).
  std::set<CDisplayTarget *> m_pendingAdds;
};
