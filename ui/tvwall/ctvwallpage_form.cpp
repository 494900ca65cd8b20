// The TV-wall page's form: the top strip, the wall, the side panel's two
// pages (tour editor, remote-channel editor) and the bottom strip.
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>

#include "cappcontext.h"
#include "cinitlanguage.h"
#include "cmytreeforchtour.h"
#include "cpicturebutton.h"
#include "ctvwallpage.h"
#include "tourrecord.h"

namespace {

// 24 * 60 * 60, the upper limit of the stay time field. QSpinBox stops at 99 by default and
// setValue clamps to the range, so without a wider range a read 3600 would show as 99 and the next
// Apply would write 99 to the decoder.
constexpr int kLongestStaySeconds = 86400;  // a day
// %1 takes the object name and %2 the border property, giving for instance
// QFrame#top{border-bottom:1px solid ...}. The #name selector keeps the border off frames nested
// in the strip, and it matches only while the name passed here equals the one given through Named.
const char kStripStyle[] =
    "QFrame#%1{%2:1px solid #b2b2b2;background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
    "stop:0 rgba(250,250,250,255),stop:1 rgba(228,228,228,255));}";

// Looks the key up in the current language at the moment of the call. Texts already handed to
// widgets don't follow a later language change by themselves.
QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// Sets the object name and hands the same pointer back with its own type, so a widget is created,
// named and stored in one expression. It works for layouts too, since only setObjectName is
// needed. Style sheet selectors such as #stackpage1 depend on these names, and the header's
// on_..._clicked slots follow the pattern that QMetaObject::connectSlotsByName matches against
// them.
template <typename W>
W *Named(W *widget, const char *name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// The label starts without parent or text. Adding it to a page's layout gives it its parent, and
// setTexts fills in most captions.
QLabel *Label(const char *name) { return Named(new QLabel, name); }

}  // namespace

// Creates every widget the header declares as a plain pointer. Those pointers have no initial
// value, so this must run before fillFixedLists, setTexts, resetTourEditor or any slot that
// touches the form. The outer grid has three rows and two columns: the strips span both columns,
// with the wall and the side panel between them.
void CTVWallPage::buildForm() {
  // Installing the grid on the page makes each widget added to it a child of the page, which then
  // deletes it. That is why the widgets below are created without a parent.
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  top = Named(new QFrame, "top");
  top->setFixedHeight(30);
  top->setStyleSheet(QString::fromLatin1(kStripStyle).arg("top", "border-bottom"));
  bottom = Named(new QFrame, "bottom");
  bottom->setFixedHeight(36);
  bottom->setStyleSheet(QString::fromLatin1(kStripStyle).arg("bottom", "border-top"));
  m_TVWall = Named(new CTVWall, "m_TVWall");
  m_TVWall->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  rightStack = Named(new QStackedWidget, "rightStack");
  // A range of one pixel holds the side panel practically fixed, so the Expanding wall beside it
  // takes the extra width when the window grows.
  rightStack->setMinimumWidth(164);
  rightStack->setMaximumWidth(165);
  grid->addWidget(top, 0, 0, 1, 2);
  grid->addWidget(m_TVWall, 1, 0);
  grid->addWidget(rightStack, 1, 1);
  grid->addWidget(bottom, 2, 0, 1, 2);

  auto *bottomRow = new QHBoxLayout(bottom);
  bottomRow->setContentsMargins(6, 6, 12, 6);
  // The stretch comes before the buttons and so pushes them to the right end of the strip.
  bottomRow->addStretch(1);
  m_saveBtn = Named(new CPictureButton, "m_saveBtn");
  m_cancelBtn = Named(new CPictureButton, "m_cancelBtn");
  for (CPictureButton *b : {m_saveBtn, m_cancelBtn}) {
    b->setFixedSize(100, 24);
    bottomRow->addWidget(b);
  }

  // Page 0: the tour of the focused output.
  stackpage1 = Named(new QWidget, "stackpage1");
  auto *g3 = Named(new QGridLayout(stackpage1), "gridLayout_3");
  g3->setSpacing(4);
  g3->setContentsMargins(6, 6, 6, 6);
  m_lbtagetChannel = Label("m_lbtagetChannel");
  m_lbtagetChannel->setWordWrap(true);
  m_lbEnable = Label("m_lbEnable");
  m_checkable = Named(new CPictureButton, "m_checkable");
  // Makes the button hold an on/off state. updateDigiChTour sets it from the record's enable value
  // and Apply reads it back with isChecked.
  m_checkable->setCheckable(true);
  m_lbDecodePolicy = Label("m_lbDecodePolicy");
  m_cbDecodePolicy = Named(new QComboBox, "m_cbDecodePolicy");
  m_lbAVDecode = Label("m_lbAVDecode");
  m_cbAVDecode = Named(new QComboBox, "m_cbAVDecode");
  m_lbLinkMode = Label("m_lbLinkMode");
  m_cbLinkMode = Named(new QComboBox, "m_cbLinkMode");
  m_lbCfgNum = Label("m_lbCfgNum");
  m_leCfgNum = Named(new QLineEdit, "m_leCfgNum");
  m_lbStayTime = Label("m_lbStayTime");
  m_spStayTime = Named(new QSpinBox, "m_spStayTime");
  // Decoders keep stay times of hours; a read value must survive an Apply.
  m_spStayTime->setRange(0, kLongestStaySeconds);
  m_lbChannelList = Label("m_lbChannelList");
  m_treeChannelList = Named(new CMyTreeForChTour, "m_treeChannelList");
  m_applyBtn = Named(new CPictureButton, "m_applyBtn");
  m_tourCancelBtn = Named(new CPictureButton, "m_tourCancelBtn");
  // Running grid row, advanced by each row++ below. The target label takes row 0, the switch row
  // 1, the five label and field pairs rows 2 to 11, the list caption row 12 and the list row 13,
  // which leaves 14 for the buttons. A pair added to the table moves everything under it without
  // further edits.
  int row = 0;
  g3->addWidget(m_lbtagetChannel, row++, 0, 1, 2);
  const QList<QPair<QWidget *, QWidget *>> pairs = {
      {m_lbEnable, m_checkable},    {m_lbDecodePolicy, m_cbDecodePolicy},
      {m_lbAVDecode, m_cbAVDecode}, {m_lbLinkMode, m_cbLinkMode},
      {m_lbCfgNum, m_leCfgNum},     {m_lbStayTime, m_spStayTime}};
  // The panel is narrow: a label above its field, except the switch.
  for (const auto &p : pairs) {
    // The switch is small enough to share a row with its label, so it uses one row where the other
    // pairs use two.
    if (p.second == m_checkable) {
      g3->addWidget(p.first, row, 0);
      g3->addWidget(p.second, row++, 1, Qt::AlignRight);
      continue;
    }
    g3->addWidget(p.first, row++, 0, 1, 2);
    g3->addWidget(p.second, row++, 0, 1, 2);
  }
  g3->addWidget(m_lbChannelList, row++, 0, 1, 2);
  g3->addWidget(m_treeChannelList, row++, 0, 1, 2);
  // row already points past the list, so row - 1 is the list's own row. It alone stretches, which
  // keeps the fields compact and gives spare height to the channels.
  g3->setRowStretch(row - 1, 1);
  g3->addWidget(m_applyBtn, row, 0);
  g3->addWidget(m_tourCancelBtn, row, 1);

  // Page 1: one remote channel of the tour.
  stackpage2 = Named(new QWidget, "stackpage2");
  // This page uses three columns: ordinary fields span all of them, while the preset row gives two
  // to the number and one to its switch.
  auto *g2 = Named(new QGridLayout(stackpage2), "gridLayout_2");
  g2->setContentsMargins(6, 6, 6, 6);
  g2->setHorizontalSpacing(2);
  g2->setVerticalSpacing(6);
  m_lbRemotCfg = Label("m_lbRemotCfg");
  QFont bold = m_lbRemotCfg->font();
  bold.setBold(true);
  bold.setPointSize(10);
  m_lbRemotCfg->setFont(bold);
  m_lbCfgName = Label("m_lbCfgName");
  m_leCfgName = Named(new QLineEdit, "m_leCfgName");
  m_lbDevType = Label("m_lbDevType");
  m_cbDevType = Named(new QComboBox, "m_cbDevType");
  m_lbRmDev = Label("m_lbRmDev");
  m_cbRmDev = Named(new QComboBox, "m_cbRmDev");
  m_lbIP = Label("m_lbIP");
  m_leIP = Named(new QLineEdit, "m_leIP");
  m_lbPort = Label("m_lbPort");
  m_lePort = Named(new QLineEdit, "m_lePort");
  m_lbRmChannel = Label("m_lbRmChannel");
  m_cbRmChannel = Named(new QComboBox, "m_cbRmChannel");
  // Editable because the channel list can only be filled for a device the data manager knows. For
  // other addresses the operator types the number, and Determine reads the text as well as the
  // index.
  m_cbRmChannel->setEditable(true);
  m_lbStreamType = Label("m_lbStreamType");
  m_cbStreamType = Named(new QComboBox, "m_cbStreamType");
  m_lbProtocol = Label("m_lbProtocol");
  m_cbProtocol = Named(new QComboBox, "m_cbProtocol");
  m_lbPreset = Label("m_lbPreset");
  m_lePreset = Named(new QLineEdit, "m_lePreset");
  m_presetEnable = Named(new CPictureButton, "m_presetEnable");
  m_presetEnable->setCheckable(true);
  m_lbUserName = Label("m_lbUserName");
  m_leUserName = Named(new QLineEdit, "m_leUserName");
  m_lbPassword = Label("m_lbPassword");
  m_lePassword = Named(new QLineEdit, "m_lePassword");
  // Only the display is masked. text() still returns the password itself, which Determine needs to
  // write it back to the slot.
  m_lePassword->setEchoMode(QLineEdit::Password);
  m_determineBtn = Named(new CPictureButton, "m_determineBtn");
  m_remoteCancelBtn = Named(new CPictureButton, "m_remoteCancelBtn");
  // Counting restarts for the second grid. The title takes row 0, the eight pairs rows 1 to 16,
  // preset 17 and 18, user name 19 and 20, password 21 and 22. Row 23 stays empty and stretches,
  // so the buttons in row 24 sit at the bottom of the panel.
  row = 0;
  g2->addWidget(m_lbRemotCfg, row++, 0, 1, 3);
  const QList<QPair<QWidget *, QWidget *>> fields = {{m_lbCfgName, m_leCfgName},
                                                     {m_lbDevType, m_cbDevType},
                                                     {m_lbRmDev, m_cbRmDev},
                                                     {m_lbIP, m_leIP},
                                                     {m_lbPort, m_lePort},
                                                     {m_lbRmChannel, m_cbRmChannel},
                                                     {m_lbStreamType, m_cbStreamType},
                                                     {m_lbProtocol, m_cbProtocol}};
  for (const auto &p : fields) {
    g2->addWidget(p.first, row++, 0, 1, 3);
    g2->addWidget(p.second, row++, 0, 1, 3);
  }
  g2->addWidget(m_lbPreset, row++, 0, 1, 3);
  g2->addWidget(m_lePreset, row, 0, 1, 2);
  g2->addWidget(m_presetEnable, row++, 2);
  g2->addWidget(m_lbUserName, row++, 0, 1, 3);
  g2->addWidget(m_leUserName, row++, 0, 1, 3);
  g2->addWidget(m_lbPassword, row++, 0, 1, 3);
  g2->addWidget(m_lePassword, row++, 0, 1, 3);
  g2->setRowStretch(row++, 1);
  g2->addWidget(m_determineBtn, row, 0);
  g2->addWidget(m_remoteCancelBtn, row, 1, 1, 2);
  // The order of these two calls fixes the page numbers: 0 is the tour, 1 the remote channel. The
  // tour code switches pages by these numbers.
  rightStack->addWidget(stackpage1);
  rightStack->addWidget(stackpage2);

  // Validators restrict typing, not setText, and unfinished input such as an empty field can still
  // be read. The slots that read these fields therefore check or clamp the values themselves.
  m_leCfgNum->setValidator(new QIntValidator(1, 999, this));
  m_lePort->setValidator(new QIntValidator(1, 65535, this));
  m_lePreset->setValidator(new QIntValidator(1, 99999, this));
  CAppContext *context = CAppContext::instance();
  // Labels dark on the panel's light background.
  rightStack->setStyleSheet(QStringLiteral("QWidget#stackpage1{\tborder-left:1px solid #b2b2b2;%1}"
                                           "QLabel{color:#333333;}")
                                .arg(context->skinValue(QStringLiteral("/RarizIzid/MAIN_BKGround"),
                                                        QStringLiteral("OEMStyle.conf"))));
  const QString skin = QStringLiteral("PicSetting.Conf");
  for (CPictureButton *b :
       {m_determineBtn, m_cancelBtn, m_saveBtn, m_applyBtn, m_tourCancelBtn, m_remoteCancelBtn})
    context->setButtonSkin(b, QStringLiteral("UIInside_Operate_Chk"), skin);
  for (CPictureButton *b : {m_presetEnable, m_checkable})
    context->setButtonSkin(b, QStringLiteral("MainWig_onOFF_Chk"), skin);
}

// Except for the device type, an entry's position is tied to the stored value, so reordering
// entries changes what Apply and Determine write. addItem appends, so a second call would double
// each list.
void CTVWallPage::fillFixedLists() {
  for (int i = 0; i < tour::kProtocolItems; ++i) m_cbDevType->addItem(Tr(tour::ProtocolKey(i)));
  m_cbDevType->setCurrentIndex(0);
  m_cbStreamType->addItems({Tr("MainStream"), Tr("SubStream")});
  m_cbProtocol->addItems({QStringLiteral("TCP"), QStringLiteral("UDP")});
  m_cbAVDecode->addItems({Tr("Only Video"), Tr("Only Audio"), Tr("Video & Audio")});
  // Stored policies run from -2 to 2 and the index is the policy plus 2: the first entry is -2,
  // the last is 2. The preselected index 2 therefore means policy 0.
  m_cbDecodePolicy->addItems(
      {Tr("The real-time"), Tr("Real-time"), Tr("Defalut"), Tr("Fluent"), Tr("The most fluent")});
  m_cbDecodePolicy->setCurrentIndex(2);
  m_cbLinkMode->addItems({Tr("Single"), Tr("multiple")});
}

// Sets captions from one table of widget and language key. Because setText replaces the old
// caption, this can run again after a language change, unlike fillFixedLists.
void CTVWallPage::setTexts() {
  const QList<QPair<QWidget *, const char *>> texts = {{m_saveBtn, "TVWall.Save"},
                                                       {m_cancelBtn, "TVWall.Cancel"},
                                                       {m_lbEnable, "TVWall.Enable"},
                                                       {m_lbDecodePolicy, "TVWall.Decode policy"},
                                                       {m_lbAVDecode, "TVWall.AVDecode"},
                                                       {m_lbLinkMode, "TVWall.Link mode"},
                                                       {m_lbCfgNum, "TVWall.No."},
                                                       {m_lbStayTime, "TVWall.StayTime(s)"},
                                                       {m_lbChannelList, "TVWall.Remote channel"},
                                                       {m_applyBtn, "TVWall.Apply"},
                                                       {m_tourCancelBtn, "TVWall.Cancel"},
                                                       {m_lbRemotCfg, "TVWall.RemoteConfigure:"},
                                                       {m_lbCfgName, "TVWall.ConfigureName:"},
                                                       {m_lbDevType, "TVWall.DeviceType:"},
                                                       {m_lbRmDev, "TVWall.DeviceName:"},
                                                       {m_lbIP, "TVWall.IPAddress:"},
                                                       {m_lbPort, "TVWall.Port:"},
                                                       {m_lbRmChannel, "TVWall.RemoteChannel:"},
                                                       {m_lbStreamType, "TVWall.StreamType:"},
                                                       {m_lbProtocol, "TVWall.Protocol:"},
                                                       {m_lbPreset, "TVWall.Preset:"},
                                                       {m_lbUserName, "TVWall.UserName:"},
                                                       {m_lbPassword, "TVWall.Password:"},
                                                       {m_determineBtn, "TVWall.Determine"},
                                                       {m_remoteCancelBtn, "TVWall.Cancel"}};
  for (const auto &t : texts) {
    // QWidget has no setText, so the table's pointers are cast back to a label or a button. A
    // widget of another kind put in the table would be skipped silently.
    if (auto *label = qobject_cast<QLabel *>(t.first))
      label->setText(Tr(t.second));
    else if (auto *button = qobject_cast<QAbstractButton *>(t.first))
      button->setText(Tr(t.second));
  }
}
