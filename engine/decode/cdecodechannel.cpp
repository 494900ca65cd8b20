/*
 * Keeps the map from panes to their display targets for one decode channel, and tells the frame
 * player about every change to it. AddDisplay creates a target that starts with the map's
 * reference, and the remove calls stop its window, unregister it and drop that reference. Each
 * public display operation works under m_lock, which ForEachTarget also holds while a picture is
 * handed out.
 */
#include "cdecodechannel.h"

#include "cdisplaytarget.h"
#include "newplayer.h"
#include "zsync.h"

CDecodeChannel::~CDecodeChannel() { RemoveAllDisplays(); }

zplatform::WriteFault CDecodeChannel::WriteFaultOf(int kind) {
  // A failed query or an answer that is not exactly 4 bytes counts as no fault, so None does not
  // prove that a write went through.
  int32_t error = 0;
  int size = 0;
  if (!QueryInfo(0, kind, reinterpret_cast<char *>(&error), sizeof error, &size) ||
      size != int(sizeof error))
    return zplatform::WriteFault::None;
  return zplatform::writeFaultOfErrno(error);
}

zplatform::WriteFault CDecodeChannel::RecordWriteFault() {
  return WriteFaultOf(playapi::kInfoRecordFault);
}

zplatform::WriteFault CDecodeChannel::PictureWriteFault() {
  return WriteFaultOf(playapi::kInfoPictureFault);
}

// Takes no lock itself: callers already hold m_lock, and a QMutex locked twice by one thread
// deadlocks.
CDisplayTarget *CDecodeChannel::TargetOf(QWidget *widget) const {
  auto it = m_displays.find(widget);
  return it == m_displays.end() ? nullptr : it->second;
}

void CDecodeChannel::AddDisplay(QWidget *widget, void *) {
  ZMutexLocker lock(&m_lock);
  if (!widget || TargetOf(widget)) return;
  auto *target = new CDisplayTarget(widget);
  m_displays[widget] = target;
  NewPlayer::GetInstance()->AddWindow(target);
  NewPlayer::GetInstance()->PlayWindow(target);
}

int CDecodeChannel::RemoveDisplay(QWidget *widget, void *) {
  ZMutexLocker lock(&m_lock);
  CDisplayTarget *target = TargetOf(widget);
  if (target) {
    m_displays.erase(widget);
    // The second reference keeps the target alive through the stop and removal, whatever
    // references the frame player drops.
    target->AddRef();
    NewPlayer::GetInstance()->StopWindow(target);
    NewPlayer::GetInstance()->RemoveWindow(target);
    target->Release();
    target->Release();  // the map's reference
  }
  return int(m_displays.size());
}

void CDecodeChannel::RemoveAllDisplays() {
  ZMutexLocker lock(&m_lock);
  for (auto &entry : m_displays) {
    NewPlayer::GetInstance()->StopWindow(entry.second);
    NewPlayer::GetInstance()->RemoveWindow(entry.second);
    entry.second->Release();
  }
  m_displays.clear();
}

bool CDecodeChannel::HasDisplay(QWidget *widget) {
  ZMutexLocker lock(&m_lock);
  return TargetOf(widget) != nullptr;
}

int CDecodeChannel::DisplayCount() {
  ZMutexLocker lock(&m_lock);
  return int(m_displays.size());
}

void CDecodeChannel::SetDrawRect(QWidget *widget, QPoint from, QPoint to) {
  ZMutexLocker lock(&m_lock);
  if (CDisplayTarget *target = TargetOf(widget))
    NewPlayer::GetInstance()->SetDrawRect(target, from, to);
}

void CDecodeChannel::SetZoomRect(QWidget *widget, QPoint from, QPoint to, bool on) {
  ZMutexLocker lock(&m_lock);
  if (CDisplayTarget *target = TargetOf(widget))
    NewPlayer::GetInstance()->SetZoomRect(target, from, to, on);
}
