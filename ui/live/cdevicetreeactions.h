#pragma once
// What the live device tree's double click and context menu do with
// channels and devices: open into the active window with the stream rules,
// close, open all into the page, talk and time synchronisation. The tree's
// handlers pass the node's record; the calls go to the live-video handle
// and the configuration handle, and the windows are those of the display
// area, whose state the application context keeps.
#include <QList>
#include <QStringList>
#include <functional>

#include "deviceinfo.h"

class CAppContext;
class CDataManager;
struct Tree_Item_Node;

class CDeviceTreeActions {
 public:
  static constexpr int kLastWindow = 74;

  // Asks the windows per page of the grid (the tree's sig_ChangeWndNum).
  using ChangeWndNum = std::function<void(int count)>;

  CDeviceTreeActions(CAppContext *context, CDataManager *dataManager, ChangeWndNum changeWndNum);

  // Double click on a node (types 1, 2, 3 and 5 act).
  void DoubleClick(const Tree_Item_Node &node);
  // "Main Stream" (1) / "Extern Stream" (2) of a channel, entry or camera.
  void OpenWithStream(const Tree_Item_Node &node, int stream);
  // "Open All Channel": stream by layout, the page filled from the active
  // window on, then its windows before the active one; what finds no
  // window is told.
  void OpenAllChannels(int device);
  // "Open All MainStream" (1) / "Open All SubStream" (2).
  void OpenAllWithStream(int device, int stream);
  void CloseAllChannels(int device);
  // A video group's entries: by layout, or with a chosen stream (1 or 2).
  void OpenGroupEntries(const QList<Video_Channel> &entries);
  void OpenGroupEntriesWithStream(const QList<Video_Channel> &entries, int stream);
  void SyncTime(int device);
  void ToggleTalk(int device);
  void SwitchAlarmOutput(const Tree_Item_Node &node);

 private:
  // The confirmation questions; true to go on.
  bool AskTourQuestion();
  bool AskRecordQuestion();
  bool Ask(const char *textKey);
  bool ChannelStreams(int device, int channel, int *stream);
  bool ChannelRecords(int device, int channel);
  bool ActiveWindowRecords();
  void OpenInActive(int device, int channel, int stream, int follow);
  void OpenInto(int device, int channel, int stream, int window, int follow);
  void AskForWindows(int count);
  // Whether the device's login holds now; its channels cannot open else.
  bool LoggedIn(const DEVICE_INFO &device) const;
  // A device whose login does not hold opens nothing: its channels are
  // told; true then.
  bool TellOffline(const DEVICE_INFO &device);

  // The windows of an "open all", taken one entry at a time from the
  // active window on through its page; the entries that find none, and
  // those of devices offline, are told together at the end.
  class PageFill {
   public:
    // Reads the active window and the page after the layout was asked for.
    explicit PageFill(const CDeviceTreeActions *actions);
    bool Take(int *window);
    void Unopened(const QString &entry) { m_unopened << entry; }
    void Offline(const QString &entry) { m_offline << entry; }
    int Filled() const { return m_next; }
    // The window after the last one filled; the active one when none was.
    int AfterLast() const;
    void Tell() const;

   private:
    int m_active;
    int m_perPage;
    QList<int> m_windows;
    int m_next = 0;
    QStringList m_unopened;
    QStringList m_offline;
  };
  // Opens the channel into the fill's next window, or notes it unopened.
  void FillNext(PageFill *fill, const DEVICE_INFO &device, int channel, int stream, int follow);

  CAppContext *m_context;
  CDataManager *m_dm;
  ChangeWndNum m_changeWndNum;
};
