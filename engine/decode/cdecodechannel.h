#pragma once
// One decode channel of the pool: a player port number bound to the player
// SDK that decodes its data and to the panes that show its pictures.
//
// Lock order of the picture path (every lock below is taken only in this
// order, never the other way round):
//   1. a decode channel's lock (m_lock below): its display map; held by the
//      display operations and across DisplayFrame, so a target that has left
//      the map is reached by no decode thread again;
//   2. the frame player's map lock (NewPlayer): look-ups and changes of the
//      window map only, released before a window is used;
//   3. a window record's lock (CWndInfo): its size, copy, zoom and renderer,
//      held across a draw;
//   4. the pane's frame sink lock (IFrameSink, a leaf): the swap of a
//      finished picture and the pane's paint of it.
#include <QtCore/QMutex>
#include <QtCore/QPoint>
#include <atomic>
#include <cstdint>
#include <map>

#include "cdisplaytarget.h"
#include "playapi.h"
#include "zsync.h"
#include "zwritefault.h"

class QWidget;

class CDecodeChannel {
 public:
  explicit CDecodeChannel(int index) : m_index(index) {}
  virtual ~CDecodeChannel();
  CDecodeChannel(const CDecodeChannel &) = delete;
  CDecodeChannel &operator=(const CDecodeChannel &) = delete;

  int Index() const { return m_index; }
  int PlayerId() const { return m_playerId; }
  bool IsStreamOpen() const { return m_streamOpen; }
  // Pictures the player handed over since the channel was made: a sign of
  // a stream that plays, whatever its bytes say of their time.
  uint64_t PicturesReceived() const { return m_pictures; }

  virtual void AddDisplay(QWidget *widget, void *nativeHandle);
  virtual int RemoveDisplay(QWidget *widget, void *nativeHandle);
  virtual void RemoveAllDisplays();
  virtual bool HasDisplay(QWidget *widget);
  virtual int DisplayCount();
  virtual void SetDrawRect(QWidget *widget, QPoint from, QPoint to);
  virtual void SetZoomRect(QWidget *widget, QPoint from, QPoint to, bool on);

  // Player operations on the channel's port; the leading int of all but
  // StartPlay is passed as 0 by callers and ignored.
  virtual bool OpenStream(int r, int fac, bool live) = 0;
  virtual bool CloseStream(int r) = 0;
  virtual bool OpenFile(int r1, int r2, const char *path) = 0;
  virtual bool CloseFile(int r) = 0;
  virtual bool StartPlay(void *nativeHandle) = 0;
  virtual bool StopPlay(int r1, int r2) = 0;
  virtual bool InputData(int r, const char *data, int size, int type) = 0;
  virtual bool PlaySound(int r) = 0;
  virtual bool StopSoundShare(int r) = 0;
  virtual bool CatchPic(int r, const char *path, int type) = 0;
  virtual bool SetColor(int r, int brightness, int contrast, int saturation, int hue) = 0;
  virtual bool GetColor(int r, int *brightness, int *contrast, int *saturation, int *hue) = 0;
  virtual bool PlayFast(int r) = 0;
  virtual bool PlaySlow(int r) = 0;
  virtual bool PlayPause(int r, bool pause) = 0;
  virtual bool SetPlayPos(int r, float position) = 0;
  virtual float GetPlayPos(int r) = 0;
  virtual bool PlayOneByOneForhead(int r) = 0;
  virtual bool PlayOneByOneBack(int r) = 0;
  virtual int GetBufferValue(int r, int kind) = 0;
  virtual int GetSourceBufferRemain(int r) = 0;
  virtual bool ResetSourceBuffer(int r) = 0;
  virtual bool ResetBuffer(int r) = 0;
  virtual bool RefreshPlay(int r) = 0;
  virtual bool QueryInfo(int r, int kind, char *buffer, int size, int *outSize) = 0;
  virtual bool StartDataRecord(int r, const char *path, int fileType) = 0;
  [[nodiscard]] virtual bool StopDataRecord(int r) = 0;
  // Why the data record (running or last stopped) stopped writing: None
  // while every write went through, else from the player's errno.
  zplatform::WriteFault RecordWriteFault();
  // Why the last CatchPic could not write its file; None when it did.
  zplatform::WriteFault PictureWriteFault();
  virtual bool SetVolume(int r, int volume) = 0;
  virtual int GetVolume(int r) = 0;
  virtual bool SetParam(int r, int key, void *value) = 0;
  virtual bool SetFileEndCallBack(int r, PlayFileEndCallback callback, void *user) = 0;
  virtual bool SetNeedDecodePasswordCallBack(int r, PlayDecodePasswordCallback callback,
                                             void *user) = 0;

 protected:
  // The errno a QueryInfo `kind` gives, as the cause of a write.
  zplatform::WriteFault WriteFaultOf(int kind);
  // Runs `fn(target)` for every target under the channel lock, each with a
  // reference held for the call.
  template <typename Fn>
  void ForEachTarget(Fn fn);
  CDisplayTarget *TargetOf(QWidget *widget) const;

  const int m_index;
  std::atomic<int> m_playerId{0};
  std::atomic<bool> m_streamOpen{false};
  std::atomic<uint64_t> m_pictures{0};
  QMutex m_lock;  // first in the lock order above
  std::map<QWidget *, CDisplayTarget *> m_displays;
};

template <typename Fn>
void CDecodeChannel::ForEachTarget(Fn fn) {
  ZMutexLocker lock(&m_lock);
  for (auto &entry : m_displays) {
    CDisplayTargetRef hold(entry.second);
    fn(entry.second);
  }
}
