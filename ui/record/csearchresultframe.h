#pragma once
// The search result list: a frameless pop-up of the record files that the
// last search found, one row a file, under the query condition. Rows are
// played in the active pane, shown (pictures) or queued for download.
//
// The list keeps its own copy of every result it shows: the playback store
// frees a result when the next search starts.
#include <QDateTime>
#include <QVector>
#include <QWidget>
#include <functional>

#include "ctitledialog.h"
#include "kvarapi.h"
#include "seriesplayinfo.h"

class QLabel;
class QScrollArea;
class QTableWidget;
class QToolButton;
class CPictureButton;
class CSplitter;
struct DownloadTask;

using RecordList = QVector<RecordFileInfo>;
Q_DECLARE_METATYPE(RecordList)
Q_DECLARE_METATYPE(Series_Play_Info_t)

// The Play link of a row and, for device records, its Download link.
class COpratingCell : public QWidget {
  Q_OBJECT
 public:
  COpratingCell(int row, QWidget *parent, bool withDownload);
  QToolButton *PlayButton() const { return m_play; }
  QToolButton *DownloadButton() const { return m_download; }

 signals:
  void play(int row);
  void download(int row);

 public slots:
  void onPlay();
  void onDowload();

 private:
  int m_row;
  QToolButton *m_play = nullptr;
  QToolButton *m_download = nullptr;
};

class CSearchResultFrame : public CTitleDialog {
  Q_OBJECT
 public:
  // Hands a task to the download queue; false when the queue refused it
  // (the list then deletes the task).
  using DownloadSink = std::function<bool(DownloadTask *task)>;

  explicit CSearchResultFrame(QWidget *parent = nullptr);
  void SetDownloadSink(DownloadSink sink) { m_downloadSink = std::move(sink); }

  void SetQuerySource(int source);
  int CurrentSource() const { return m_source; }
  QTableWidget *Table() const { return m_tableWidget; }
  CPictureButton *SelectAllButton() const { return m_btnSelAll; }
  CPictureButton *PlayAllButton() const { return m_btnPlayAll; }
  CPictureButton *DownloadButton() const { return m_btnDownLoad; }
  QString ChannelText() const;
  QString TimeText() const;
  // The entry of a row; null out of range.
  const RecordFileInfo *Entry(int row) const;

 signals:
  void sig_startfilePlayback(Series_Play_Info_t series);
  void sig_ShowDevQueryResult();

 public slots:
  void slot_InsertRecords(RecordList result);
  void slot_onSearched(long device, int channel, QString time, int source);
  void slot_chanelListChange(long device, int channel, QDateTime start, QDateTime end, int queryId);
  void slot_ClearResult();
  void slot_onSelectAll(bool checked);
  void slot_btnPlay(int row);
  void slot_PlayAll() { slot_btnPlay(-1); }
  void slot_btnDown(int row);
  void slot_DownAll() { slot_btnDown(-1); }
  void resizeHeader(int pos, int index);
  void resizeHeader(QList<int> &sizes, bool withContent = false);

 private:
  void BuildForm();
  void FillResultTable();
  bool IsPictureRecord(int row) const;
  void PlayRecords(int row);
  void ShowPictures(int row);
  // Appends the chosen rows' entries to `series`; false, with the operator
  // told, when there is none.
  bool TakeRows(Series_Play_Info_t *series, int row, bool firstOnly);
  QList<int> ChosenRows(int row, bool firstOnly) const;
  void Tip(const char *key);

  bool DownloadAllowed(const RecordFileInfo &entry) const;

  DownloadSink m_downloadSink;
  int m_source = 0;
  QString m_devChannel, m_devTime, m_localChannel, m_localTime;
  RecordList m_rows;   // what the table shows
  RecordList m_local;  // the last local result

  QLabel *m_lbSource = nullptr;
  QLabel *m_lbChannel = nullptr;
  QLabel *m_lbTime = nullptr;
  CPictureButton *m_btnSelAll = nullptr;
  CPictureButton *m_btnPlayAll = nullptr;
  CPictureButton *m_btnDownLoad = nullptr;
  QScrollArea *m_scrollArea = nullptr;
  QWidget *m_bottom = nullptr;
  CSplitter *m_splitter = nullptr;
  QLabel *m_headerFile = nullptr;
  QTableWidget *m_tableWidget = nullptr;
};
