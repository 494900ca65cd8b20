#pragma once
// The TV-wall page: the wall canvas loaded from and saved to the user's
// TVWall.xml, and in tour mode the side panel editing the tour of the
// decoder output focused on the canvas. Reads and writes of tours go to
// the device engine through the configuration handle.
#include <QMap>
#include <QWidget>
#include <memory>

#include "ctvwall.h"
#include "kvarapi.h"
#include "tree_item_node.h"

constexpr int kWallDecoderOutputs = 32;  // tour records of a decoder

class CConfigureHandle;
class CMyTreeForChTour;
class CPictureButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QModelIndex;
class QSpinBox;
class QStackedWidget;
class QTreeWidgetItem;

class CTVWallPage : public QWidget {
  Q_OBJECT
 public:
  explicit CTVWallPage(QWidget *parent = nullptr, CConfigureHandle *handle = nullptr);
  ~CTVWallPage() override;

  CTVWall *wall() const { return m_TVWall; }
  // The focused output's record as the panel edits it.
  const DigiChTour &focusedRecord() const;
  int focusedDecoder() const { return m_focusedDecoder; }
  int focusedChannel() const { return m_focusedChannel; }

  // The form's widgets, by their object names.
  QFrame *top, *bottom;
  CTVWall *m_TVWall;
  QStackedWidget *rightStack;
  QWidget *stackpage1, *stackpage2;
  CPictureButton *m_saveBtn, *m_cancelBtn, *m_applyBtn, *m_tourCancelBtn, *m_determineBtn,
      *m_remoteCancelBtn;
  QLabel *m_lbtagetChannel, *m_lbEnable, *m_lbDecodePolicy, *m_lbAVDecode, *m_lbLinkMode,
      *m_lbCfgNum, *m_lbStayTime, *m_lbChannelList;
  CPictureButton *m_checkable, *m_presetEnable;
  QComboBox *m_cbDecodePolicy, *m_cbAVDecode, *m_cbLinkMode;
  QLineEdit *m_leCfgNum;
  QSpinBox *m_spStayTime;
  CMyTreeForChTour *m_treeChannelList;
  QLabel *m_lbRemotCfg, *m_lbCfgName, *m_lbDevType, *m_lbRmDev, *m_lbIP, *m_lbPort, *m_lbRmChannel,
      *m_lbStreamType, *m_lbProtocol, *m_lbPreset, *m_lbUserName, *m_lbPassword;
  QLineEdit *m_leCfgName, *m_leIP, *m_lePort, *m_lePreset, *m_leUserName, *m_lePassword;
  QComboBox *m_cbDevType, *m_cbRmDev, *m_cbRmChannel, *m_cbStreamType, *m_cbProtocol;

 public slots:
  void changeEditMode(EDITMODE mode);
  void changeFocusedChannel(int decoder, int channel);
  void on_m_cancelBtn_clicked();
  void onLinkModeChanged(int index);
  void updateDecordercfg();
  void updateDigiChTour(bool ok);
  void deviceLogined(long device);
  void digiChTourCfgSeted(bool ok);
  void refreshDecodeScreenDiv(ulong decoder);
  void onDropEvent(Tree_Item_Node node);
  void OnTreeItemClicked(QTreeWidgetItem *item, int column);
  void onRomoteChannelModeUI(const QModelIndex &index);
  void onRomoteDeviceSelected(int index);
  void screenNumChanged(ulong decoder, int screens);
  void on_m_saveBtn_clicked();
  void on_m_applyBtn_clicked();
  void on_m_tourCancelBtn_clicked();
  void on_m_determineBtn_clicked();
  void on_m_remoteCancelBtn_clicked();
  // A read of one output's tour answered (the record is in the receive
  // block until copied here, on the GUI thread).
  void onTourRead(long decoder, int channel, bool ok);
  void onScreenDivisionFailed(ulong decoder, int result);
  // Where the operator's targets are on the screen (checks drive the page
  // by them).
  void tracePlaces() const;

 signals:
  void updateDecorderSetting();

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void buildForm();

  void fillFixedLists();
  void setTexts();
  void resetTourEditor();
  void postRead(int decoder, int channel);
  void showScreenLabels();
  DigiChTour &record(int channel);
  QString layoutPath() const;

  CConfigureHandle *m_handle;
  // The records the panel shows and edits, one per output of the focused
  // decoder; the engine reads into m_received and writes from m_sending,
  // never into what the operator edits.
  std::unique_ptr<DigiChTourCfg> m_block, m_received, m_sending;
  bool m_read[kWallDecoderOutputs] = {};
  int m_focusedDecoder = -1;
  int m_focusedChannel = 0;
  int m_remoteSlot = -1;
  QMap<int, int> m_readsInFlight;  // output -> decoder
  QMap<int, int> m_readsWaiting;   // output -> decoder, after the one in flight
  bool m_writing = false;
};
