#pragma once
// The device record search page of the playback window: the channel check
// tree (devices of the operator, one check box a channel, at most nine
// ticked in ticking order), the day, times, type and mode of a search, the
// channel-by-channel record queries and the by-time sessions of the ticked
// channels.
//
// The tree, the conditions and the searches run on the GUI thread; the
// playback window calls NextChannelQuery, EnableSearch, QueryIdAt and
// CurrentQueryId on the reply thread. The query state they share is kept
// under m_queryLock.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QWidget>
#include <memory>

#include "kvarapi.h"
#include "timeplayinfo.h"

class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;
class CChannelTree;
class CPictureButton;

struct CheckedChannel {
  int device = 0;
  int channel = 0;
  QTreeWidgetItem *item = nullptr;
  QCheckBox *box = nullptr;
};

class CDevRecordSearchWidget : public QWidget {
  Q_OBJECT
 public:
  explicit CDevRecordSearchWidget(QWidget *parent = nullptr);
  ~CDevRecordSearchWidget() override;

  // The tree.
  void AddDevice(int device);
  void RemoveDevice(int device, int group);
  void RenameGroup(int group);
  // The ticked channels that the tree shows, in ticking order (those of a
  // device that dropped wait in the list for its return).
  QList<CheckedChannel> CheckedChannels() const;
  QTreeWidget *Tree() const { return m_deviceTree; }
  QCheckBox *ChannelBox(int device, int channel) const;

  // The queries (GUI thread unless said).
  bool BuildMultiQueries();
  bool BuildSingleQuery();
  void StartChannelQuery(unsigned index);  // GUI or reply thread
  // What an answer means for the search it belongs to.
  struct AnswerStep {
    bool current = false;       // it belongs to the running search
    bool firstFinds = false;    // the search's first answer with entries
    bool foundNothing = false;  // the search ended and none of its answers had entries
  };
  // Counts what the answer of query `answeredId` found (`entries`, -1 for a
  // failed answer) and moves the search on, when the answer is still the
  // current one (compared, counted and moved on under the query lock).
  AnswerStep NextChannelQuery(int answeredId, int entries);  // reply thread
  // Makes the ticked channel of query `queryId` of a multi-channel search
  // the current one and shows its result, as a click on its text does.
  void ShowChannelOf(int queryId);
  void EnableSearch(bool on);            // any thread
  int QueryIdAt(int index, bool multi);  // any thread
  int CurrentQueryId();                  // any thread
  void RemoveQueryResults();
  int GetTimePlaySessions(Time_Play_Info_t *sessions, int hour, int minute, int second,
                          bool *several);

  // Conditions, for the window and tests.
  QCalendarWidget *Calendar() const { return m_calendar; }
  QTimeEdit *StartEdit() const { return m_timeBeg; }
  QTimeEdit *EndEdit() const { return m_timeEnd; }
  QComboBox *TypeCombo() const { return m_cmbsearchtype; }
  QRadioButton *PictureChoice() const { return m_radioPicture; }
  CPictureButton *SearchButton() const { return m_btnSearch; }
  CPictureButton *ResultButton() const { return m_btnSearchResult; }
  int RecordTypeCode() const { return m_typeCode; }
  int SearchMode() const { return m_searchMode; }

 signals:
  void sig_EnableSearch(bool on);
  void sig_Searched(long device, int channel, QString time, int source);
  void sig_chanelListChange(long device, int channel, QDateTime start, QDateTime end, int queryId);
  void sig_ClearResult();
  void sig_showSearchResult();
  void sig_changePlaybakViewType(int type);

 public slots:
  void slot_btnSearch();
  void slot_OnChangeType(int index);
  void slot_btnRecordOrPic(int id);
  void slot_OnClickTree(QTreeWidgetItem *item, int column);
  void slot_OnCheckBox(bool);
  void slot_refreshChannel(QTreeWidgetItem *deviceItem);
  void slot_chanelListChange(QTreeWidgetItem *item);
  void slot_ShowLastQueryResult();

 private:
  void BuildForm();
  bool TakeTimes();
  void Tip(const char *key);
  void MakeChannelTree();
  void AddCheckBox(QTreeWidgetItem *item);
  void ForgetChannel(QTreeWidgetItem *item, bool away);
  void ForgetAwayTicks(int device);
  void EmitListChange(int device, int channel);
  RecordQueryCond FillQuery(int device, int channel, int deviceFlag) const;

  // Form.
  QWidget *m_backwidget = nullptr;
  QGroupBox *m_gpDevice = nullptr;
  QTreeWidget *m_deviceTree = nullptr;
  QGroupBox *m_group2 = nullptr;
  QCalendarWidget *m_calendar = nullptr;
  QLabel *m_lbStartTime = nullptr;
  QTimeEdit *m_timeBeg = nullptr;
  QLabel *m_lbEndTime = nullptr;
  QTimeEdit *m_timeEnd = nullptr;
  QGroupBox *groupBox = nullptr;
  QRadioButton *m_radioRecord = nullptr;
  QRadioButton *m_radioPicture = nullptr;
  QLabel *m_lbtype = nullptr;
  QComboBox *m_cmbsearchtype = nullptr;
  CPictureButton *m_btnSearch = nullptr;
  CPictureButton *m_btnSearchResult = nullptr;
  QButtonGroup *m_modeGroup = nullptr;

  // Conditions.
  QDateTime m_start;
  QDateTime m_end;
  int m_typeCode = 0;
  int m_searchMode = 0;
  bool m_cloudView = false;

  // Tree.
  std::unique_ptr<CChannelTree> m_channels;
  QList<CheckedChannel> m_checked;
  QMap<QCheckBox *, QPair<int, QTreeWidgetItem *>> m_boxes;
  QMutex m_treeLock;

  // Queries, shared with the reply thread.
  QMutex m_queryLock;
  RecordQueryCond m_single{};
  QList<RecordQueryCond> m_queries;
  bool m_multi = false;
  int m_current = 0;
  int m_currentQueryId = 0;
  // What the answers of the running search found: entries, and answers
  // without any.
  int m_found = 0;
  int m_emptyAnswers = 0;
  // Files the query of `index` as the current one; its id, 0 when there is
  // none. Called under m_queryLock.
  int FileQueryLocked(unsigned index);
};
