/*
 * Lays two tabs over the host page: one shows the device's summary figures, the other edits its
 * channel names. The device is reached only through the callbacks handed to SetCallbacks();
 * without them Refresh() reports an error and the buttons do nothing. Refresh() reads the summary,
 * and ShowSummary() takes from it the channel count that later sizes the name table. Reading fills
 * that table, and saving merges its names into a freshly read set-up block before writing it back.
 */
#include "cconfigurescreens.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Serves two blocks: it limits the rows taken from the names block and is the entry count of the
// set-up block.
constexpr int kNameEntries = 32;
// The names block allows longer names than the set-up block's 32 bytes, so a long name that was
// read may come back shorter after a save.
constexpr int kNameBytes = 128;
constexpr int32_t kAllChannels = -1;

// Devices take channel names through their channel set-up block (code 42:
// 32 entries, the name first), read, changed and written back whole; the
// names block the engine reads at login (code 1) is read only.
constexpr int32_t kChannelSetupCode = 42;
// This layout is exchanged with the device byte for byte: 32 + 4 + 132 = 168 bytes without
// padding, and 32 entries make a block of 5376 bytes.
struct ChannelSetupEntry {
  char name[32];  // UTF-8, NUL-terminated
  int32_t channel;
  uint8_t rest[132];  // the device's own fields, written back as read
};
static_assert(sizeof(ChannelSetupEntry) == 168, "168 bytes an entry");
constexpr int kSetupNameBytes = int(sizeof(ChannelSetupEntry::name));

// The screens bring their own look: the host's style sheet is meant for the
// host's pages, and its light text would be unreadable on these screens.
constexpr const char kScreensStyle[] =
    "QTabWidget#ConfigureScreens QWidget{color:#1f2933;font-size:12px;}"
    "QWidget#ConfigureSummary,QWidget#ConfigureNames{background-color:#fbfbfb;}"
    "QLabel#ConfigureStatus{color:#1f2933;}"
    "QTableWidget{background-color:#ffffff;color:#1f2933;gridline-color:#d5dbe3;}"
    "QHeaderView::section{background-color:#e9edf2;color:#1f2933;border:0px;padding:2px;}"
    "QPushButton{background-color:#e9edf2;color:#1f2933;border:1px solid #b8c2cf;"
    "padding:3px 14px;}"
    "QPushButton:hover{background-color:#dde3ea;}";

// The order must match the values ShowSummary() fills in: five counts, then the device kind at
// index 5.
const char *const kSummaryLabels[6] = {"Channels",       "Alarm inputs", "Alarm outputs",
                                       "Audio channels", "IP channels",  "Device kind"};

// The device kinds of the login summary by name; an unknown kind keeps its
// number, so nothing the device reports is hidden.
QString KindText(int32_t kind) {
  switch (kind) {
    case DEVICE_KIND_DVR:
      return QStringLiteral("DVR");
    case DEVICE_KIND_IPC:
      return QStringLiteral("IP camera");
    case DEVICE_KIND_ZT:
      return QStringLiteral("IP camera (ZT)");
    case DEVICE_KIND_ZUD:
      return QStringLiteral("Decoder");
    case DEVICE_KIND_HVR:
      return QStringLiteral("HVR");
    case DEVICE_KIND_IVR:
      return QStringLiteral("IVR");
    case DEVICE_KIND_MVR:
      return QStringLiteral("MVR");
    default:
      return QString::number(kind);
  }
}

// Any result but 0 gets the error text, including the -1 that Refresh() uses when no read callback
// is set.
QString ResultText(int result) {
  return result == 0 ? QStringLiteral("Done.")
                     : QStringLiteral("The device did not answer (error %1).").arg(result);
}

}  // namespace

CConfigureScreens::CConfigureScreens(QWidget *host) : QTabWidget(host) {
  setObjectName(QStringLiteral("ConfigureScreens"));
  setStyleSheet(QLatin1String(kScreensStyle));
  addTab(BuildSummaryScreen(), QStringLiteral("Device"));
  addTab(BuildNamesScreen(), QStringLiteral("Channel names"));
  // The filter lets the screens follow the host's size without the host knowing about them.
  if (host) host->installEventFilter(this);
}

bool CConfigureScreens::eventFilter(QObject *watched, QEvent *event) {
  if (watched == parent() && event->type() == QEvent::Resize)
    setGeometry(QRect(QPoint(0, 0), static_cast<QWidget *>(watched)->size()));
  // The event is passed on, so the host still handles its own resize.
  return QTabWidget::eventFilter(watched, event);
}

QWidget *CConfigureScreens::BuildSummaryScreen() {
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("ConfigureSummary"));
  auto *form = new QFormLayout(page);
  for (int i = 0; i < 6; ++i) {
    m_summaryValues[i] = new QLabel(QStringLiteral("-"), page);
    form->addRow(QLatin1String(kSummaryLabels[i]) + QLatin1Char(':'), m_summaryValues[i]);
  }
  m_summaryStatus = new QLabel(page);
  m_summaryStatus->setObjectName(QStringLiteral("ConfigureStatus"));
  form->addRow(m_summaryStatus);
  return page;
}

QWidget *CConfigureScreens::BuildNamesScreen() {
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("ConfigureNames"));
  auto *layout = new QVBoxLayout(page);
  // The table starts without rows, and slot_SaveNames() does nothing until a read has added some.
  m_names = new QTableWidget(0, 1, page);
  m_names->setObjectName(QStringLiteral("ConfigureNameTable"));
  m_names->setHorizontalHeaderLabels({QStringLiteral("Name")});
  m_names->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(m_names);
  auto *buttons = new QHBoxLayout;
  auto *read = new QPushButton(QStringLiteral("Read"), page);
  read->setObjectName(QStringLiteral("ConfigureReadNames"));
  auto *save = new QPushButton(QStringLiteral("Save"), page);
  save->setObjectName(QStringLiteral("ConfigureSaveNames"));
  m_namesStatus = new QLabel(page);
  m_namesStatus->setObjectName(QStringLiteral("ConfigureStatus"));
  buttons->addWidget(m_namesStatus, 1);
  buttons->addWidget(read);
  buttons->addWidget(save);
  layout->addLayout(buttons);
  connect(read, &QPushButton::clicked, this, &CConfigureScreens::slot_ReadNames);
  connect(save, &QPushButton::clicked, this, &CConfigureScreens::slot_SaveNames);
  return page;
}

void CConfigureScreens::SetCallbacks(ConfigureReadCallback read, ConfigureWriteCallback write,
                                     void *user) {
  // May be called again later; the new callbacks count from the next read or write. `user` is
  // handed back to them as it came.
  m_read = read;
  m_write = write;
  m_user = user;
}

void CConfigureScreens::Refresh() {
  // Clearing the rows first keeps the previous device's names from being saved to the new one,
  // since saving stops at an empty table.
  m_names->setRowCount(0);
  m_namesStatus->clear();
  LoginDeviceInfo summary;
  std::memset(&summary, 0, sizeof summary);
  const int result = m_read ? m_read(kConfigureSummaryCode, kAllChannels, kConfigureSummaryBytes,
                                     &summary, m_user, 0)
                            : -1;
  // A failed read passes null, which turns the figures back to dashes and sets m_channels to 0.
  ShowSummary(result == 0 ? &summary : nullptr);
  m_summaryStatus->setText(result == 0 ? QString() : ResultText(result));
}

void CConfigureScreens::ShowSummary(const LoginDeviceInfo *summary) {
  const int values[5] = {summary ? summary->channelCount : 0, summary ? summary->alarmInCount : 0,
                         summary ? summary->alarmOutCount : 0, summary ? summary->audioCount : 0,
                         summary ? summary->ipChannelCount : 0};
  for (int i = 0; i < 5; ++i)
    m_summaryValues[i]->setText(summary ? QString::number(values[i]) : QStringLiteral("-"));
  m_summaryValues[5]->setText(summary ? KindText(summary->deviceKind) : QStringLiteral("-"));
  // The label shows the count as reported, but the table is held to the block's size: 40 channels
  // give 32 rows, and a negative count gives none.
  m_channels = summary ? qBound(0, summary->channelCount, kNameEntries) : 0;
}

void CConfigureScreens::slot_ReadNames() {
  if (!m_read) return;
  auto block = std::make_unique<QD_CHANNELNAME_CFG>();
  std::memset(block.get(), 0, sizeof *block);
  const int result = m_read(DEV_CONFIG_CHANNEL_NAMES, kAllChannels, int32_t(sizeof *block),
                            block.get(), m_user, 0);
  m_namesStatus->setText(ResultText(result));
  // A failed read changes only the status text; names already in the table stay, edits included.
  if (result != 0) return;
  m_names->setRowCount(m_channels);
  for (int row = 0; row < m_channels; ++row) {
    const QD_CHANNELNAME_ENTRY &entry = block->entries[row];
    // The length is bounded because a name that fills its whole field may have no terminator.
    const QString name = QString::fromUtf8(entry.name, int(strnlen(entry.name, kNameBytes)));
    m_names->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row + 1)));
    m_names->setItem(row, 0, new QTableWidgetItem(name));
  }
}

void CConfigureScreens::slot_SaveNames() {
  if (!m_read || !m_write || m_names->rowCount() == 0) return;
  std::vector<ChannelSetupEntry> setup(kNameEntries);
  const int32_t bytes = int32_t(setup.size() * sizeof(ChannelSetupEntry));
  // The block is read again right before the change, so the device's other fields go back with
  // their current values. If this read fails, nothing is written.
  int result = m_read(kChannelSetupCode, kAllChannels, bytes, setup.data(), m_user, 0);
  if (result == 0) {
    // Entries beyond the table's rows keep what was read: with 4 rows, entries 4 to 31 go back
    // unchanged.
    for (int row = 0; row < m_names->rowCount() && row < kNameEntries; ++row) {
      ChannelSetupEntry &entry = setup[size_t(row)];
      const QTableWidgetItem *item = m_names->item(row, 0);
      // Cut whole characters until the name and its terminator fit.
      QString text = item ? item->text() : QString();
      QByteArray name = text.toUtf8();
      // The text is shortened and encoded anew, because cutting the bytes could split a letter.
      // Twenty two-byte letters take 40 bytes; five are dropped, through 38, 36, 34 and 32, until
      // 30 bytes fit the 31 available.
      while (name.size() > kSetupNameBytes - 1) {
        text.chop(1);
        name = text.toUtf8();
      }
      // Clearing the whole field removes the tail of a longer old name and supplies the
      // terminator.
      std::memset(entry.name, 0, sizeof entry.name);
      std::memcpy(entry.name, name.constData(), size_t(name.size()));
      entry.channel = row;
    }
    result = m_write(kChannelSetupCode, kAllChannels, setup.data(), m_user, bytes);
  }
  m_namesStatus->setText(ResultText(result));
}
