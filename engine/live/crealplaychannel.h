#pragma once
// One live stream of one device channel: the adapter's live handle bound to
// one decode channel of the pool, shown in any number of panes, and the
// state of its local recording. Called on the live module's threads; the
// stream bytes arrive on the adapter's thread through StreamDataCallback.
#include <QString>
#include <atomic>
#include <cstdint>

#include "mediaservices.h"
#include "zwritefault.h"

class CDecodeChannel;
class CNetSdkInterface;
class QWidget;

class CRealPlayChannel {
 public:
  // Result of an open that found no free decode channel, no device record,
  // no adapter or player, or a player that would not start.
  static constexpr int kNoDecodeChannel = -10009;

  CRealPlayChannel(int device, int channel, const MediaServices &services);
  ~CRealPlayChannel();
  CRealPlayChannel(const CRealPlayChannel &) = delete;
  CRealPlayChannel &operator=(const CRealPlayChannel &) = delete;

  int Open(QWidget *widget, void *nativeHandle, int windowIndex);
  // With a widget: windows left (0 when the stream stopped). Null: closes
  // every window and the stream; 0.
  int Close(QWidget *widget, void *nativeHandle);
  int Reopen();
  static void StreamDataCallback(int32_t handle, int32_t dataType, const char *buffer, int32_t size,
                                 void *user);
  int OnStreamData(const char *buffer, int size, int dataType);

  void AddWindow(QWidget *widget, void *nativeHandle);
  void SwapWindow(QWidget *oldWidget, QWidget *newWidget);
  int WindowCount();
  bool HasWindow(QWidget *widget);
  bool SetDisplayMode(int mode, const char *text, QWidget *widget, void *nativeHandle);
  bool OpenSound(int deviceAudioFlag);
  bool CloseSound();
  bool SetColor(int brightness, int contrast, int saturation, int hue);
  bool GetColor(int *brightness, int *contrast, int *saturation, int *hue);
  bool SetVolume(int volume);
  bool GetVolume(int *volume);
  void SetDrawRect(QWidget *widget, int x1, int y1, int x2, int y2);
  void SetZoomRect(QWidget *widget, int x1, int y1, int x2, int y2, bool on);
  // False when no picture was written; *fault says why its file could not
  // be written (None when there was no picture).
  bool Capture(const char *path, int pictureFormat, zplatform::WriteFault *fault = nullptr);

  // Local recording (crealplaychannel_record.cpp). Kind -1 keeps the kind.
  // When the file cannot be created in the record folder, `notCreated`
  // (if given) receives the path it would have had.
  // False when no recording started; *notCreated then names the file that
  // could not be written and *why says why (its folder read-only or full).
  bool StartRecord(int recordKind, QString *notCreated = nullptr,
                   zplatform::WriteFault *why = nullptr);
  // Why the running recording's file stopped taking writes; None while it
  // records whole.
  zplatform::WriteFault RecordWriteFault() const;
  // Ends the recording; why its file could not be written whole (the
  // stop's flush and close included), None when it was.
  [[nodiscard]] zplatform::WriteFault StopRecord();

  void Reset();

  int DeviceId() const { return m_device; }
  int ChannelNo() const { return m_channel; }
  int LiveHandle() const { return m_liveHandle; }
  int StreamType() const { return m_streamType; }
  void SetStreamType(int type) { m_streamType = type; }
  int DecodeIndex() const { return m_decodeIndex.load(); }
  bool IsRecording() const { return m_recording; }
  int RecordStart() const { return m_recordStart; }
  int RecordEnd() const { return m_recordEnd; }
  // How long the current file has recorded, on the monotonic clock.
  int RecordedSeconds() const;
  QString RecordFileName() const { return m_recordFileName; }
  QString RecordFolder() const { return m_recordFolder; }
  int RecordKind() const { return m_recordKind; }
  int Fac() const { return m_fac; }

 private:
  CDecodeChannel *Decoder() const;
  CDecodeChannel *OpenDecoder() const;
  CNetSdkInterface *Adapter() const;
  int StartAdapterStream(int *error);
  // Stops the player side and gives the decode index back.
  void ReleaseDecoder(CDecodeChannel *decoder, bool markFree);
  int RecordEndStamp() const;

  const int m_device;
  const int m_channel;
  int m_liveHandle = 0;
  int m_streamType = 0;
  std::atomic<int> m_decodeIndex{-1};  // read by the adapter's thread
  bool m_recording = false;
  int m_recordStart = 0;
  int m_recordEnd = 0;
  qint64 m_recordStartSteadyMs = 0;
  QString m_recordFileName;
  QString m_recordFolder;
  int m_recordKind = 0;
  int m_fac = 0;
  int m_loginHandle = 0;
  MediaServices m_services;
};
