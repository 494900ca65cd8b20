// The TV-wall page: construction, the two modes, focusing a decoder output,
// logins and screen counts of decoders, saving the layout.
#include "ctvwallpage.h"

#include <QComboBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QStackedWidget>
#include <cstring>

#include "cconfigurehandle.h"
#include "cdatamanager.h"
#include "cgridpanel.h"
#include "cinitlanguage.h"
#include "cmytreeforchtour.h"
#include "cpicturebutton.h"
#include "devicetitle.h"
#include "loginstates.h"
#include "savefailure.h"
#include "savefailurenotice.h"
#include "tipsdlg.h"
#include "wholefileread.h"
#include "userprompts.h"

Q_DECLARE_LOGGING_CATEGORY(lcTvWall)

namespace {

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// Takes the title before the text, the reverse of ShowTips.
void Tip(QWidget *parent, const QString &title, const QString &text) {
  TipsDlg tips(parent);
  tips.ShowTips(text, title, true, 0);
}

}  // namespace

CTVWallPage::CTVWallPage(QWidget *parent, CConfigureHandle *handle)
    : QWidget(parent),
      m_handle(handle ? handle : CConfigureHandle::GetInstance()),
      m_block(new DigiChTourCfg),
      m_received(new DigiChTourCfg),
      m_sending(new DigiChTourCfg) {
  if (objectName().isEmpty()) setObjectName(QStringLiteral("CTVWallPage"));
  setAttribute(Qt::WA_StyledBackground);
  buildForm();
  // A plain struct created with new has no defined contents, so the blocks are zeroed before a
  // slot can look at them. m_block holds the focused decoder's records, while m_received is where
  // the answers to reads arrive.
  std::memset(m_block.get(), 0, sizeof(DigiChTourCfg));
  std::memset(m_received.get(), 0, sizeof(DigiChTourCfg));
  std::memset(m_sending.get(), 0, sizeof(DigiChTourCfg));
  m_treeChannelList->setColumnWidth(0, 20);
  int readError = 0;
  // Loaded before the connections below are made, so the wall's signals during the load do not
  // reach this page. At most one of the two messages follows: with a read error the returned path
  // is empty.
  const QString keptAside = m_TVWall->loadFromXML(layoutPath(), &readError);
  if (readError != 0)
    Tip(this, Tr("System.Prompt"),
        Tr("Tip.The TV wall layout could not be read; it is left as it is:") + QLatin1Char('\n') +
            ReadFailureText(layoutPath(), readError));
  if (!keptAside.isEmpty())
    Tip(this, Tr("System.Prompt"),
        Tr("Tip.The TV wall layout could not be read; it is kept aside and the wall starts "
           "empty.") +
            QLatin1Char('\n') + keptAside);

  connect(m_TVWall, &CTVWall::channelFocused, this, &CTVWallPage::changeFocusedChannel);
  connect(m_TVWall, &CTVWall::screenNumChanged, this, &CTVWallPage::screenNumChanged);
  connect(m_handle, &CConfigureHandle::digiChTourRead, this, &CTVWallPage::onTourRead);
  connect(m_handle, &CConfigureHandle::sig_deviceLogined, this, &CTVWallPage::deviceLogined);
  connect(m_handle, &CConfigureHandle::digiChTourSeted, this, &CTVWallPage::digiChTourCfgSeted);
  connect(m_handle, &CConfigureHandle::refreshDecodeScreenDiv, this,
          &CTVWallPage::refreshDecodeScreenDiv);
  connect(m_handle, &CConfigureHandle::sig_GetDecodeScreenDivResult, this,
          &CTVWallPage::onScreenDivisionFailed);
  connect(m_treeChannelList, &CMyTreeForChTour::itemDroped, this, &CTVWallPage::onDropEvent);
  connect(m_treeChannelList, &QTreeWidget::doubleClicked, this,
          &CTVWallPage::onRomoteChannelModeUI);
  connect(m_treeChannelList, &QTreeWidget::itemClicked, this, &CTVWallPage::OnTreeItemClicked);
  connect(m_cbLinkMode, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &CTVWallPage::onLinkModeChanged);
  connect(m_cbRmDev, qOverload<int>(&QComboBox::currentIndexChanged), this,
          &CTVWallPage::onRomoteDeviceSelected);
  connect(m_saveBtn, &QToolButton::clicked, this, &CTVWallPage::on_m_saveBtn_clicked);
  connect(m_cancelBtn, &QToolButton::clicked, this, &CTVWallPage::on_m_cancelBtn_clicked);
  connect(m_applyBtn, &QToolButton::clicked, this, &CTVWallPage::on_m_applyBtn_clicked);
  connect(m_tourCancelBtn, &QToolButton::clicked, this, &CTVWallPage::on_m_tourCancelBtn_clicked);
  connect(m_determineBtn, &QToolButton::clicked, this, &CTVWallPage::on_m_determineBtn_clicked);
  connect(m_remoteCancelBtn, &QToolButton::clicked, this,
          &CTVWallPage::on_m_remoteCancelBtn_clicked);
  fillFixedLists();
  rightStack->setCurrentIndex(0);
  // The layout look; the wall itself starts in layout editing.
  rightStack->hide();
  // The same visibility that changeEditMode sets for layout editing; the two places have to agree.
  m_applyBtn->hide();
  m_tourCancelBtn->hide();
  bottom->show();
  setTexts();
}

CTVWallPage::~CTVWallPage() = default;

// Null while there is no user folder. loadFromXML then does nothing and savetoXML returns false.
QString CTVWallPage::layoutPath() const {
  const QString folder = CDataManager::instance()->userFolder();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/TVWall.xml");
}

DigiChTour &CTVWallPage::record(int channel) {
  // An index outside the array falls back to output 0, so the reference stays valid. It points
  // into m_block, and writing through it changes the stored record.
  return m_block->tours[channel >= 0 && channel < kWallDecoderOutputs ? channel : 0];
}

const DigiChTour &CTVWallPage::focusedRecord() const {
  const int c =
      m_focusedChannel >= 0 && m_focusedChannel < kWallDecoderOutputs ? m_focusedChannel : 0;
  return m_block->tours[c];
}

// The tour panel with its two buttons and the bottom bar exclude each other, one set per mode.
void CTVWallPage::changeEditMode(EDITMODE mode) {
  const bool layout = mode == EDITMODE_LAYOUT;
  m_TVWall->changeEditMode(layout);
  rightStack->setVisible(!layout);
  m_applyBtn->setVisible(!layout);
  m_tourCancelBtn->setVisible(!layout);
  bottom->setVisible(layout);
  // Once the panel has its place.
  QMetaObject::invokeMethod(this, &CTVWallPage::tracePlaces, Qt::QueuedConnection);
}

void CTVWallPage::tracePlaces() const {
  if (!lcTvWall().isInfoEnabled()) return;
  const QList<QPair<const char *, QWidget *>> places = {
      {"canvas", static_cast<QWidget *>(m_TVWall->canvas())},
      {"list", static_cast<QWidget *>(m_treeChannelList)},
      {"enable", static_cast<QWidget *>(m_checkable)},
      {"apply", static_cast<QWidget *>(m_applyBtn)},
      {"save", static_cast<QWidget *>(m_saveBtn)}};
  for (const auto &p : places) {
    const QPoint at = p.second->mapToGlobal(QPoint(0, 0));
    qCInfo(lcTvWall).noquote() << QStringLiteral("place %1 %2 %3 %4 %5")
                                      .arg(QLatin1String(p.first))
                                      .arg(at.x())
                                      .arg(at.y())
                                      .arg(p.second->width())
                                      .arg(p.second->height());
  }
}

void CTVWallPage::changeFocusedChannel(int decoder, int channel) {
  rightStack->setCurrentIndex(0);
  resetTourEditor();
  // With -1 the editor is reset and the label emptied, but the remembered decoder and its records
  // stay.
  if (decoder == -1) {
    m_lbtagetChannel->clear();
    return;
  }
  // Moving between outputs of one decoder keeps what was read: going from output 0 to 2 leaves
  // both records and their m_read marks in place.
  if (decoder != m_focusedDecoder) {
    // The records of another decoder say nothing about this one.
    std::memset(m_block.get(), 0, sizeof(DigiChTourCfg));
    std::fill(std::begin(m_read), std::end(m_read), false);
  }
  m_focusedDecoder = decoder;
  m_focusedChannel = channel;
  m_treeChannelList->clear();
  DEVICE_INFO *device = CDataManager::instance()->getDevice(decoder);
  const QString name = device ? DeviceTitle(device) : QString::number(decoder);
  // Outputs count from 0 inside and from 1 on the screen.
  m_lbtagetChannel->setText(
      QStringLiteral("%1:%2 %3%4").arg(Tr("Device"), name, Tr("Channel")).arg(channel + 1));
  // Disabled before the read is requested, so nothing can be edited while the output's record is
  // not there. An unknown decoder leaves it this way.
  rightStack->setEnabled(false);
  if (!device) return;
  // Noted before the release, because the record must not be touched afterwards.
  const bool loggedIn = device->LoginHandle != 0;
  ReleaseDevice(device);
  qCInfo(lcTvWall) << "focus decoder" << decoder << "output" << channel
                   << (loggedIn ? "read" : "login first");
  // No read is posted here; deviceLogined posts it once the login has been answered, provided the
  // decoder still has the focus.
  if (!loggedIn) {
    m_handle->LoginDevice(decoder);
    return;
  }
  postRead(decoder, channel);
}

void CTVWallPage::postRead(int decoder, int channel) {
  if (channel < 0 || channel >= kWallDecoderOutputs) return;
  // One read per output at a time: the engine copies into the receive
  // block while the answer of an earlier read may be copied out of it.
  if (m_readsInFlight.contains(channel)) {
    // If output 2 is being read for decoder 7 and decoder 9 asks for it, 9 waits; a second request
    // from 7 is dropped, since its answer is on the way. A later decoder replaces the one waiting,
    // so at most one waits per output.
    if (m_readsInFlight.value(channel) != decoder) m_readsWaiting.insert(channel, decoder);
    return;
  }
  m_readsInFlight.insert(channel, decoder);
  m_handle->GetDigiChTourCfg(decoder, channel, m_received.get());
}

// Takes the answer to a read, successful or not. An answer for a decoder that has lost the focus
// is not stored, but it still frees the output for the next read.
void CTVWallPage::onTourRead(long decoder, int channel, bool ok) {
  if (channel < 0 || channel >= kWallDecoderOutputs) return;
  // Must come before the waiting read is posted, or postRead would find the output busy and put
  // the request back.
  m_readsInFlight.remove(channel);
  const bool focused = decoder == m_focusedDecoder;
  if (ok && focused) {
    // Copied out before the next read starts, because that read writes into the same slot of
    // m_received.
    m_block->tours[channel] = m_received->tours[channel];
    m_read[channel] = true;
  }
  if (m_readsWaiting.contains(channel)) postRead(m_readsWaiting.take(channel), channel);
  if (!focused) return;
  // The focused output updates the editor on failure as well; for the others just the screen
  // labels change.
  if (channel == m_focusedChannel)
    updateDigiChTour(ok);
  else
    showScreenLabels();
}

void CTVWallPage::deviceLogined(long device) {
  if (device != m_focusedDecoder) return;
  DEVICE_INFO *record = CDataManager::instance()->getDevice(int(device));
  if (!record) return;
  // The count comes from the device record and is held to the array's size; a negative one gives
  // no reads.
  const int outputs = qBound(0, int(record->DigitChannel), kWallDecoderOutputs);
  ReleaseDevice(record);
  // Reads all outputs, not just the focused one, so that their labels can be filled. With 2
  // outputs and focus on output 3, the reads go out for 0, 1 and 3.
  for (int i = 0; i < outputs; ++i) postRead(int(device), i);
  // An output beyond the decoder's count still gets its answer.
  if (m_focusedChannel >= outputs) postRead(int(device), m_focusedChannel);
}

void CTVWallPage::refreshDecodeScreenDiv(ulong decoder) {
  // Any value but 0 means the division is known. The 0 passed to the wall makes it fetch the
  // number from the data manager.
  if (CDataManager::instance()->getScreenDivision(int(decoder)) != 0) {
    m_TVWall->changeScreenNum(decoder, 0);
    return;
  }
  Tip(this, Tr("error"), Tr("Get screen division failed!"));
}

void CTVWallPage::onScreenDivisionFailed(ulong decoder, int) {
  // Only a decoder this wall shows concerns the operator here.
  if (m_TVWall->monitorOf(decoder)) Tip(this, Tr("error"), Tr("Get screen division failed!"));
}

// Reached after the monitor has already changed its cells, so both branches have to bring the
// display back in line with the decoder.
void CTVWallPage::screenNumChanged(ulong decoder, int screens) {
  if (CDataManager::instance()->getLoginState(int(decoder)) == kLoggedIn) {
    m_handle->SetDecodeScreenDiv(int(decoder), screens, 0);
    // Read back, so the monitor shows what the decoder took.
    m_handle->GetDecodeScreenDiv(int(decoder));
    return;
  }
  Tip(this, Tr("Prompt"),
      Tr("The device has been dropped or logined out!") + QLatin1Char('\n') +
          Tr("Please login the device first!"));
  // Nothing was sent, so the monitor goes back to the division the data manager holds.
  m_TVWall->changeScreenNum(decoder, 0);
}

void CTVWallPage::on_m_saveBtn_clicked() {
  // The file's failure is named in this page's own message.
  CSaveFailureCollector failures;
  // Also false when there is no user folder, in which case no file is written.
  const bool saved = m_TVWall->savetoXML(layoutPath());
  // The running wall keeps the change either way.
  emit updateDecorderSetting();
  if (!saved) {
    Tip(this, Tr("System.Prompt"),
        SaveFailedMessage(Tr("Tip.Save TVwall configure failed!"), failures.take()));
    return;
  }
  qCInfo(lcTvWall) << "layout saved," << m_TVWall->canvas()->items().size() << "monitors";
  // Reached after a successful save; a failed one leaves no entry in the operator log.
  PostOperatorLog(Tr("Tip.Edit TVwall configure!"));
}

void CTVWallPage::on_m_cancelBtn_clicked() {}

void CTVWallPage::updateDecordercfg() {}
