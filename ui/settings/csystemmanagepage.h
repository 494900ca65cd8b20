#pragma once
// The operator's settings page: basic options (language, start with the
// session, automatic login, record plan, live windows of the last exit),
// alarm options, the device time check, local storage and log retention.
// It reloads its form from the settings record every time it is shown and
// writes the record back, with both Config.ini files and the autostart
// entry, only on OK; the program's restart is offered where a change needs
// it.
//
// Duties are split over csystemmanagepage_*.cpp: form (_form), loading and
// the form's own slots (this file's .cpp), applying (_apply).
#include <QWidget>
#include <functional>

#include "systemconfig.h"

class CEladticTitle;
class CPictureButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

class CSystemManagePage : public QWidget {
  Q_OBJECT
 public:
  // Name of the autostart entry.
  static constexpr const char *kAutostartName = kAutostartEntryName;

  explicit CSystemManagePage(QWidget *parent = nullptr);
  ~CSystemManagePage() override;

  // Asks for a folder (caption, start folder); empty when cancelled. The
  // platform's folder chooser by default.
  using FolderChooser = std::function<QString(QWidget *parent, const QString &caption)>;
  void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
  // Total size in whole GB of the disk holding a path; false when it cannot
  // be measured. The platform's disk query by default.
  using DiskTotal = std::function<bool(const QString &path, unsigned *gib)>;
  void setDiskTotal(DiskTotal total) { m_diskTotal = std::move(total); }
  // Whether files can be made in a folder now; a chosen folder that fails
  // is warned of. The platform's answer (FolderWritable) by default.
  using FolderCheck = std::function<bool(const QString &folder)>;
  void setFolderCheck(FolderCheck check) { m_folderWritable = std::move(check); }
  // The program the autostart entry starts (the running program by default).
  void setProgramPath(const QString &path) { m_programPath = path; }

  void LoadConfig();

 signals:
  void sig_sendBackProgressInfo(int action);
  // The main window shuts down and starts again (with or without its own
  // shutdown question).
  void sig_restartApp(bool ask);

 public slots:
  void on_m_btnOK_clicked();
  void on_m_cmblanguage_currentIndexChanged(int index);
  void on_m_btnPicturePreview_clicked();
  void on_m_btnHandlePreview_clicked();
  void on_m_btnRomotePreview_clicked();
  void on_m_btnBackupRd_clicked();
  void on_m_btnRestart_clicked();
  void on_m_leHandleRdPath_textChanged(const QString &text);
  void slot_OnBtnChangeOrlesk();
  void slot_OnQvP2PServerAddrChanged();
  void slot_OnQvP2PKeyChanged();
  void slot_OnSetCheckTimeEnable(bool on);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;

 private:
  friend class TestSystemManagePage;
  void BuildForm();
  void InitWidget();
  void RetranslateTexts();
  // The item of `name`, else of the language in effect; with neither the
  // list stays as it is.
  void SelectConfiguredLanguage(const QString &name);
  // Writes the form into `config`; false when nothing needs saving beyond
  // what the record held.
  void SaveConfig(SYSTEM_CONFIG *config);
  // The storage settings as the form holds them now.
  void ReadStorageForm(STORAGE_CONFIG *storage) const;
  void ChooseFolder(QLineEdit *field);
  void ToggleServerField(QToolButton *button, QLineEdit *field, bool *editing);
  // Tells a server field's port that is refused, and puts the cursor in the
  // field; false when the field may be stored.
  bool RefuseServerField(QLineEdit *field);
  bool ShowDiskTotal(const QString &path);
  int Ask(const QString &text);
  QWidget *NewSection(const char *name, CEladticTitle **title, const char *titleName,
                      QGroupBox **rule, const char *ruleName, QWidget *panel, int panelRow);

  QScrollArea *m_scrollArea = nullptr;
  int m_languageIndex = -1;
  bool m_languageChanged = false;
  bool m_storageChanged = false;
  // The storage settings as the form showed them when loaded: a stored value
  // the form cannot show (a missing section's) is no change of the operator.
  STORAGE_CONFIG m_shownStorage;
  bool m_ddnsChanged = false;
  bool m_ddnsEditing = false;
  bool m_p2pChanged = false;
  bool m_p2pAddrEditing = false;
  bool m_p2pKeyEditing = false;
  FolderChooser m_chooseFolder;
  DiskTotal m_diskTotal;
  FolderCheck m_folderWritable;
  QString m_programPath;

  // The form.
  QVBoxLayout *m_sysLayout = nullptr;
  QWidget *m_widgetPanel = nullptr;
  QVBoxLayout *m_panelLayout = nullptr;
  QWidget *baseConf = nullptr, *alarmConf = nullptr, *timeCheckConf = nullptr,
          *recordConf = nullptr, *otherConf = nullptr, *maintenance = nullptr;
  CEladticTitle *m_lbBaseConf = nullptr, *m_lbAlarmConf = nullptr, *m_lbTimeCheckConf = nullptr,
                *m_lbRecordConf = nullptr, *m_lbOtherConf = nullptr;
  QFrame *m_basicConfPanel = nullptr, *m_alarmConfPanel = nullptr, *m_timeCheckConfPanel = nullptr,
         *m_recordConfPanel = nullptr, *m_otherConfPanel = nullptr;
  QLabel *m_lbLanguage = nullptr;
  QComboBox *m_cmblanguage = nullptr;
  QCheckBox *m_ckbAutoStart = nullptr, *m_ckAutoLogin = nullptr, *m_ckbRecordePlan = nullptr,
            *m_ckbRecoveryPreview = nullptr;
  QLabel *m_lbOrleskAddr = nullptr, *m_lbQvP2PServerAddr = nullptr, *m_lbQvP2PServerKey = nullptr;
  QLineEdit *m_leOrleskAddr = nullptr, *m_leQvP2PServerAddr = nullptr, *m_leQvP2Pkey = nullptr;
  QToolButton *m_btnChange = nullptr, *m_btnQvAddrChange = nullptr, *m_btnQvKey = nullptr;
  QCheckBox *m_ckbAlarmSound = nullptr, *m_ckbAlarmDialog = nullptr, *m_ckEmap = nullptr,
            *m_ckbAcceptAll = nullptr;
  QLabel *m_lbSoundPath = nullptr, *m_lbDlgWndCount = nullptr;
  QLineEdit *m_leAlarmSoundPath = nullptr;
  CPictureButton *m_sound_preview = nullptr;
  QSpinBox *m_spbDlgWndCount = nullptr;
  QCheckBox *m_ckbCheckTime = nullptr;
  QLabel *m_lbTime = nullptr;
  QTimeEdit *m_teTime = nullptr;
  QToolButton *m_weekdays[7] = {};
  QLabel *m_lbPicturePath = nullptr, *m_lbPicName = nullptr, *m_lbHandleRdPath = nullptr,
         *m_lbRemoteRdPath = nullptr, *m_lbBackupRdPath = nullptr, *m_lbPicType = nullptr,
         *m_lbRecordType = nullptr, *m_lbMinLimitSpace = nullptr, *m_lbTotalSpace = nullptr,
         *m_lbHandlePackInterval = nullptr, *m_lbTimePackInterval = nullptr;
  QLineEdit *m_lePicturePath = nullptr, *m_edPicName = nullptr, *m_leHandleRdPath = nullptr,
            *m_leRemoteRdPath = nullptr, *m_leBackupRdPath = nullptr;
  CPictureButton *m_btnPicturePreview = nullptr, *m_btnHandlePreview = nullptr,
                 *m_btnRomotePreview = nullptr, *m_btnBackupRd = nullptr;
  QRadioButton *m_radioJPEG = nullptr, *m_radioBMP = nullptr, *m_radioavi = nullptr,
               *m_radioh264 = nullptr;
  QButtonGroup *m_picGroup = nullptr, *m_recordGroup = nullptr;
  QSpinBox *m_spbMiniLimitSpace = nullptr, *m_spbHandPackInterval = nullptr,
           *m_spTimePackInterval = nullptr, *m_spbAlarmLogSV = nullptr, *m_spbSysLogSV = nullptr;
  QCheckBox *m_ckbCover = nullptr, *m_ckTimeCover = nullptr;
  QGroupBox *m_grbLogConf = nullptr, *m_grbUserConf = nullptr;
  QLabel *m_lbAlarmLogSV = nullptr, *m_lbSysLogSV = nullptr, *m_lbSysMaintenance = nullptr;
  QToolButton *m_btnOK = nullptr, *m_btnRestart = nullptr;
};
