// The search page's form, its set-up and its search conditions.
#include "cdevrecordsearchwidget.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cchanneltree.h"
#include "cinitlanguage.h"
#include "cpicturebutton.h"
#include "monthtitle.h"
#include "recordrules.h"
#include "tipsdlg.h"

namespace {

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

constexpr int kButtonWidth = 76;
constexpr int kButtonHeight = 20;
constexpr int kNameColumnWidth = 150;
constexpr int kCheckColumnWidth = 56;
constexpr int kIndentation = 14;

// The order matters: the position in this list becomes the combo index that slot_OnChangeType
// turns into a type code, so moving or inserting an entry changes what the others search for.
const char *const kTypeKeys[] = {"Playback.Record All", "Playback.Normal", "Playback.Manual",
                                 "Playback.Alarm", "Playback.Motion"};

}  // namespace

// Builds the widgets, gives them their starting values and connects the signals last. Filling the
// combo moves its index from -1 to 0, which would already call slot_OnChangeType if it were
// connected; as it is, the type code and mode keep their initial 0 until the operator chooses.
CDevRecordSearchWidget::CDevRecordSearchWidget(QWidget *parent) : QWidget(parent) {
  // Comes first because everything after it works on the widgets made here.
  BuildForm();
  MakeChannelTree();

  QTextCharFormat today;
  today.setBackground(QBrush(Qt::gray));
  m_calendar->setDateTextFormat(QDate::currentDate(), today);
  m_calendar->setHeaderTextFormat(today);
  CAppContext *context = CAppContext::instance();
  m_calendar->setStyleSheet(context->skinValue(QStringLiteral("/RarizIzid/CALENDER_BKGround"),
                                               QStringLiteral("OEMStyle.conf")));
  // The locale first: it sets the first day of the week, and a date
  // selected before it is highlighted one cell off.
  m_calendar->setLocale(CInitLanguage::GetInstance()->GetLocale());
  m_calendar->setSelectedDate(QDate::currentDate());
  ShowMonthNameAlone(m_calendar);
  // By default the search covers the whole selected day, to its last second.
  m_timeBeg->setTime(QTime(0, 0, 0));
  m_timeEnd->setTime(QTime(23, 59, 59));

  m_modeGroup = new QButtonGroup(this);
  // The ids are the search modes themselves: idClicked hands them to slot_btnRecordOrPic, which
  // stores them. Id 0 is the one checked below, in step with the initial m_searchMode.
  m_modeGroup->addButton(m_radioRecord, 0);
  m_modeGroup->addButton(m_radioPicture, 1);
  m_radioRecord->setChecked(true);

  m_deviceTree->setColumnCount(2);
  m_deviceTree->setHeaderLabels({Tr("Playback.DevName"), Tr("Playback.Check state")});
  m_deviceTree->header()->show();
  m_deviceTree->setColumnWidth(0, kNameColumnWidth);
  // The names take what the check column leaves: at 150 pixels a channel
  // four levels deep showed only its first letters.
  m_deviceTree->header()->setMinimumSectionSize(kCheckColumnWidth);
  // A tree's header stretches its last column by default, which would override the fixed width of
  // the check column.
  m_deviceTree->header()->setStretchLastSection(false);
  m_deviceTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  m_deviceTree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
  // A fixed section cannot be dragged by the user, but its width can still be set from code, as
  // here.
  m_deviceTree->setColumnWidth(1, kCheckColumnWidth);
  m_deviceTree->setIndentation(kIndentation);
  // Column 0 takes up the remaining width, so the two columns fit the view and there is nothing to
  // scroll to sideways; long names are cut short instead.
  m_deviceTree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The count is read before the item is added, so each entry carries its own index as data: 0 for
  // the first, 4 for the last.
  for (const char *key : kTypeKeys) m_cmbsearchtype->addItem(Tr(key), m_cmbsearchtype->count());

  // The room left inside the side bar's margins: a side width of 250 with margins of 3 and 3 gives
  // a page 244 wide. When the result is zero or less, the width stays free.
  const int width = context->m_playbackSideWidth - context->m_playbackSideContentMargins.left -
                    context->m_playbackSideContentMargins.right;
  if (width > 0) setFixedWidth(width);
  for (CPictureButton *b : {m_btnSearch, m_btnSearchResult})
    context->setButtonSkin(b, QStringLiteral("UIInside_Operate_Chk"),
                           QStringLiteral("PicSetting.Conf"));

  // idClicked comes from clicks only, so checking a button from code does not change the mode.
  connect(m_modeGroup, &QButtonGroup::idClicked, this,
          &CDevRecordSearchWidget::slot_btnRecordOrPic);
  connect(m_btnSearch, &QToolButton::clicked, this, &CDevRecordSearchWidget::slot_btnSearch);
  connect(m_cmbsearchtype, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &CDevRecordSearchWidget::slot_OnChangeType);
  connect(m_deviceTree, &QTreeWidget::itemClicked, this, &CDevRecordSearchWidget::slot_OnClickTree);
  // Signal to signal: the page passes the click on and leaves showing the results to whoever is
  // connected.
  connect(m_btnSearchResult, &QToolButton::clicked, this,
          &CDevRecordSearchWidget::sig_showSearchResult);
  // Goes through a signal so that the button may be switched from another thread: the automatic
  // connection then queues the call to the GUI thread, where widgets must be changed.
  connect(this, &CDevRecordSearchWidget::sig_EnableSearch, m_btnSearch, &QWidget::setEnabled);
  // The selector names the one widget, which keeps the border off its children. It must match the
  // object name given in BuildForm.
  setStyleSheet(QStringLiteral("QWidget#m_backwidget{%1}").arg(context->sideBorderStyle(1)));
}

// The rows are cleared while the form and the lists still exist, because removing a channel row
// can call the channelGone hook. Left to the base class, the tree would be deleted after these
// members are gone, and without the hook. The lists are emptied after that, so that nothing points
// to a deleted item.
CDevRecordSearchWidget::~CDevRecordSearchWidget() {
  m_channels->Clear();
  m_checked.clear();
  m_boxes.clear();
}

// Stacks four blocks in one column: the device tree, the day and times, the type and mode, and the
// buttons. It only makes and places widgets; contents such as the combo's entries, the starting
// values and the connections are the constructor's. The object names are what style sheets and
// lookups by name go by, so renaming one can silently lose its style.
void CDevRecordSearchWidget::BuildForm() {
  setObjectName(QStringLiteral("CDevRecordSearchWidget"));
  resize(244, 616);
  auto *outer = new QVBoxLayout(this);
  outer->setObjectName(QStringLiteral("verticalLayout_2"));
  outer->setSpacing(0);
  outer->setContentsMargins(0, 0, 0, 0);
  m_backwidget = new QWidget(this);
  m_backwidget->setObjectName(QStringLiteral("m_backwidget"));
  outer->addWidget(m_backwidget);
  auto *blocks = new QVBoxLayout(m_backwidget);
  blocks->setObjectName(QStringLiteral("verticalLayout"));
  blocks->setSpacing(6);
  blocks->setContentsMargins(2, 0, 2, 2);

  m_gpDevice = new QGroupBox(Tr("Playback.Device"), m_backwidget);
  m_gpDevice->setObjectName(QStringLiteral("m_gpDevice"));
  // Of the blocks, the device box is the one told to expand, so spare height goes to the tree.
  m_gpDevice->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto *deviceGrid = new QGridLayout(m_gpDevice);
  deviceGrid->setObjectName(QStringLiteral("gridLayout_2"));
  deviceGrid->setSpacing(0);
  deviceGrid->setContentsMargins(0, 9, 0, 0);
  m_deviceTree = new QTreeWidget(m_gpDevice);
  m_deviceTree->setObjectName(QStringLiteral("m_deviceTree"));
  // Neither a click nor the Tab key moves the keyboard focus to the tree.
  m_deviceTree->setFocusPolicy(Qt::NoFocus);
  deviceGrid->addWidget(m_deviceTree, 1, 0, 1, 2);
  blocks->addWidget(m_gpDevice);

  m_group2 = new QGroupBox(m_backwidget);
  m_group2->setObjectName(QStringLiteral("m_group2"));
  // A first limit, raised after the block is filled if its contents need more: a size hint of 260
  // gives 260, one of 180 leaves 220.
  m_group2->setMaximumHeight(220);
  auto *timeGrid = new QGridLayout(m_group2);
  timeGrid->setObjectName(QStringLiteral("gridLayout"));
  timeGrid->setContentsMargins(4, 4, 4, 4);
  timeGrid->setHorizontalSpacing(4);
  timeGrid->setVerticalSpacing(3);
  m_calendar = new QCalendarWidget(m_group2);
  m_calendar->setObjectName(QStringLiteral("m_calendar"));
  m_calendar->setGridVisible(true);
  m_calendar->setSelectionMode(QCalendarWidget::SingleSelection);
  m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
  m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  m_calendar->setNavigationBarVisible(true);
  m_calendar->setDateEditEnabled(true);
  timeGrid->addWidget(m_calendar, 0, 0, 1, 2);
  m_lbStartTime = new QLabel(Tr("Playback.StartTime"), m_group2);
  m_lbStartTime->setObjectName(QStringLiteral("m_lbStartTime"));
  m_lbStartTime->setMaximumWidth(80);
  m_timeBeg = new QTimeEdit(m_group2);
  m_timeBeg->setObjectName(QStringLiteral("m_timeBeg"));
  m_lbEndTime = new QLabel(Tr("Playback.EndTime"), m_group2);
  m_lbEndTime->setObjectName(QStringLiteral("m_lbEndTime"));
  m_lbEndTime->setMaximumWidth(80);
  m_timeEnd = new QTimeEdit(m_group2);
  m_timeEnd->setObjectName(QStringLiteral("m_timeEnd"));
  for (QTimeEdit *edit : {m_timeBeg, m_timeEnd}) {
    edit->setMinimumWidth(70);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    // Without an AM/PM mark in the format, hh counts from 00 to 23, so the default end shows as
    // 23:59:59. The seconds can be edited as well.
    edit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
  }
  timeGrid->addWidget(m_lbStartTime, 1, 0);
  timeGrid->addWidget(m_timeBeg, 1, 1);
  timeGrid->addWidget(m_lbEndTime, 2, 0);
  timeGrid->addWidget(m_timeEnd, 2, 1);
  // The calendar's six weeks and the two times are never cut off.
  m_group2->setMaximumHeight(qMax(220, m_group2->sizeHint().height()));
  blocks->addWidget(m_group2);

  groupBox = new QGroupBox(Tr("Playback.Type"), m_backwidget);
  groupBox->setObjectName(QStringLiteral("groupBox"));
  auto *typeGrid = new QGridLayout(groupBox);
  typeGrid->setObjectName(QStringLiteral("gridLayout_3"));
  // Only the top margin is replaced; the other three stay as the style sets them.
  const QMargins m = typeGrid->contentsMargins();
  typeGrid->setContentsMargins(m.left(), 13, m.right(), m.bottom());
  // The two radio buttons get a row widget of their own across both columns, so the label and
  // combo below do not dictate their widths.
  auto *modes = new QWidget(groupBox);
  modes->setObjectName(QStringLiteral("m_group3"));
  auto *modeRow = new QHBoxLayout(modes);
  modeRow->setObjectName(QStringLiteral("horizontalLayout_2"));
  modeRow->setContentsMargins(9, 0, 9, 0);
  m_radioRecord = new QRadioButton(Tr("Playback.Record"), modes);
  m_radioRecord->setObjectName(QStringLiteral("m_radioRecord"));
  m_radioPicture = new QRadioButton(Tr("Playback.Picture"), modes);
  m_radioPicture->setObjectName(QStringLiteral("m_radioPicture"));
  for (QRadioButton *r : {m_radioRecord, m_radioPicture}) {
    // Both expand sideways, so they share the row between them.
    r->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    modeRow->addWidget(r);
  }
  typeGrid->addWidget(modes, 0, 0, 1, 2);
  m_lbtype = new QLabel(Tr("Playback.Search Type"), groupBox);
  m_lbtype->setObjectName(QStringLiteral("m_lbtype"));
  m_lbtype->setMaximumWidth(80);
  m_cmbsearchtype = new QComboBox(groupBox);
  m_cmbsearchtype->setObjectName(QStringLiteral("m_cmbsearchtype"));
  m_cmbsearchtype->setMinimumWidth(70);
  typeGrid->addWidget(m_lbtype, 1, 0);
  typeGrid->addWidget(m_cmbsearchtype, 1, 1);
  blocks->addWidget(groupBox);

  auto *buttons = new QWidget(m_backwidget);
  buttons->setObjectName(QStringLiteral("widget"));
  auto *buttonRow = new QHBoxLayout(buttons);
  buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
  buttonRow->setSpacing(6);
  // The side margins stay the style's, while top and bottom go to 0 and the column's own spacing
  // separates the row from the block above.
  const QMargins bm = buttonRow->contentsMargins();
  buttonRow->setContentsMargins(bm.left(), 0, bm.right(), 0);
  // Stands before the buttons and takes the spare width, which pushes them to the right edge.
  buttonRow->addStretch(1);
  m_btnSearch = new CPictureButton(buttons);
  m_btnSearch->setObjectName(QStringLiteral("m_btnSearch"));
  m_btnSearch->setText(Tr("Playback.Query"));
  m_btnSearchResult = new CPictureButton(buttons);
  m_btnSearchResult->setObjectName(QStringLiteral("m_btnSearchResult"));
  m_btnSearchResult->setText(Tr("Playback.ShowSearchResult"));
  for (CPictureButton *b : {m_btnSearch, m_btnSearchResult}) {
    b->setFixedSize(kButtonWidth, kButtonHeight);
    buttonRow->addWidget(b);
  }
  blocks->addWidget(buttons);
}

// The same index can stand for different codes in the two modes, so the current mode is passed
// along.
void CDevRecordSearchWidget::slot_OnChangeType(int index) {
  m_typeCode = recordrules::TypeCode(index, m_searchMode);
}

void CDevRecordSearchWidget::slot_btnRecordOrPic(int id) {
  m_searchMode = id;
  // Converts the code already held instead of reading the combo again, so the chosen entry stays
  // selected when the mode changes.
  m_typeCode = recordrules::CodeForMode(m_typeCode, id);
}

// Takes a language key, not finished text. The box is a local object and is destroyed when this
// returns.
void CDevRecordSearchWidget::Tip(const char *key) {
  TipsDlg tips;
  tips.ShowTips(Tr(key), Tr("Prompt"), true, 0);
}
