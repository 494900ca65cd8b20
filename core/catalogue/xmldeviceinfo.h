#pragma once
// One user's data.xml in memory: groups (nested Org elements), devices
// (full or id-only records), video-group channels and the one id counter
// shared by devices and groups. Changes are saved by a background thread a
// while after they were made (about 30 ticks of 1 s, or at the next tick
// after SaveSoon); the ticks go through an injectable clock.
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>
#include <atomic>

#include "deviceinfo.h"
#include "zxmlfile.h"

class CClock;
class TiXmlDocument;
class TiXmlElement;
class TiXmlNode;

class XMLDeviceInfo : public QThread {
 public:
  static const int kTickMs = 1000;
  static const int kSaveTicks = 30;

  explicit XMLDeviceInfo(QObject *parent = nullptr);
  ~XMLDeviceInfo() override;

  // Null means the system clock; set before start().
  void setClock(CClock *clock);

  // File. The path is remembered even when the load fails; a file that
  // exists but fails to load is moved aside (".bad") before the first save.
  int LoadFile(const char *path);
  [[nodiscard]] int SaveFile();
  // Moves the file the last load could not read in full aside now (the next
  // save writes a new one); the name it has now, empty when none was moved.
  QString KeepAsideIfBroken();
  // The last load reached a file it could not read, not yet kept aside.
  bool IsBroken() const;
  // The errno of the read the disk kept failing at the last load (the file
  // is left as it is and no save writes over it); 0 when it read.
  int ReadError() const;
  // Becomes a copy of `other` as it stands (a user card hands its store to
  // another): the whole document (groups, devices, channels, counter), the
  // path, the id counter, the kind of records and the unreadable file
  // `other` still guards, which this store's first save keeps aside before
  // it writes a new one, even without records. Not for a running saver.
  void CopyStore(const XMLDeviceInfo &other);
  void Clear();
  void SetFullRecords(bool full);
  int ReadGlobalID(int *id);
  void SaveSoon();
  bool hasUnsavedChanges() const { return m_changed.load(); }
  int nextId() const;
  // The file the store saves to, and the id counter (a user card hands its
  // store over to another card with them).
  QString filePath() const;
  void setFilePath(const QString &path);
  void setNextId(int id);

  // Devices.
  int FirstDevice(DEVICE_INFO &out);
  int NextDevice(DEVICE_INFO &out);
  TiXmlElement *AddDevice(DEVICE_INFO &record);
  TiXmlElement *UpdateDevice(int id, const DEVICE_INFO &record);
  // An operator's edit: rewrites the element and saves at once. 0 when the
  // file was written; else the save's code (-1 for no such device) with the
  // element and the unsaved mark as they were, so nothing unstored is
  // written later unseen.
  [[nodiscard]] int UpdateDeviceStored(int id, const DEVICE_INFO &record);
  int DeleteDevice(int id);
  // An operator's delete: removes the element and saves at once. 0 when
  // the file was written; else the save's code (-1 for no such device) with
  // the element back in its place and the unsaved mark as it was.
  [[nodiscard]] int DeleteDeviceStored(int id);
  bool HasAddress(const char *address, int port);
  bool HasMAC(const char *mac);
  bool HasDeviceName(const char *name);
  TiXmlElement *FindDeviceByAddress(const char *address);

  // Groups.
  int FirstOrg(GROUP_INFO &out);
  int NextOrg(GROUP_INFO &out);
  int GetChildOrgs(int id, QList<GROUP_INFO> &out, bool recursive);
  TiXmlElement *AddOrg(GROUP_INFO &record);
  TiXmlElement *ModifyOrg(const GROUP_INFO &record);
  void DeleteOrg(int id, bool removeSelf);

  // Video-group channels.
  int FirstVideo(Video_Channel &out);
  int NextVideo(Video_Channel &out);
  bool HasVideo(int device, int group, int channel);
  TiXmlElement *AddVideo(const Video_Channel &entry, const Video_Channel &reference, bool insert);
  int DeleteVideo(int device, int group, int channel);

  // Ends a running saver loop (waiting for it) and saves what it still
  // owed to the file; returns at once when the loop does not run.
  void Stop();

 protected:
  void run() override;

 private:
  bool tick();
  [[nodiscard]] int saveLocked();
  void markChanged(const char *trace);
  void ensureDocument();
  TiXmlElement *topElement(const char *name) const;
  TiXmlElement *findDevice(int id) const;
  TiXmlElement *findOrg(int id) const;
  TiXmlElement *findVideo(int device, int group, int channel) const;
  bool idInUse(int id) const;
  int takeId();  // 0 when the id range is used up
  void writeGlobalId();
  void appendToTop(const char *name, TiXmlElement *child);
  void forgetCursorsWithin(const TiXmlNode *removed);
  void collectChildOrgs(const TiXmlElement *org, QList<GROUP_INFO> &out, bool recursive) const;

  QString m_path;
  int m_globalId = 1;
  TiXmlDocument *m_document = nullptr;
  TiXmlElement *m_deviceCursor = nullptr;
  TiXmlElement *m_orgCursor = nullptr;
  TiXmlElement *m_videoCursor = nullptr;
  bool m_fullRecords = false;
  CBrokenFileGuard m_broken;  // guarded by m_lock
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_changed{false};
  std::atomic<bool> m_saveNow{false};
  mutable QMutex m_lock;

  CClock *m_clock;
  QMutex m_sleepLock;
  QWaitCondition m_wake;
  int m_saveCounter = 0;
};
