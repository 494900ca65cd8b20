// The user page's form: side panel with the device tree, the card list, the
// edit panel and the button strip, with the skin's look and the texts.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cmytoolbox.h"
#include "cpersonnelmanagepage.h"
#include "cpicturebutton.h"
#include "cuserdevicemodel.h"
#include "cuserinfowidget.h"
#include "userprompts.h"
#include "userrights.h"

namespace {
// Builds the user page's widgets, dresses them from the skin, sets their texts and wires their
// signals. setupForm has to come first: it creates the widgets, using buildEditPanel and
// buildButtonStrip for the lower part of the work area, and applyLook, translate and connectForm
// then work on the stored pointers. A rights button is tied to its rights bit by its index in
// m_rightButtons, so names, texts and hiding go by bit number while the places on screen come from
// a separate table.
const char kSkinFile[] = "OEMStyle.conf";
const char kButtonFile[] = "PicSetting.Conf";
const char kCaptionStyle[] = "color:rgb(47, 47, 47)";
constexpr int kNameChars = 16;
constexpr int kPhoneChars = 16;
constexpr int kPasswordChars = 32;
constexpr int kFieldWidth = 156;
constexpr int kRightButtonWidth = 76;
// Bit numbers that double as indexes into m_rightButtons. The two buttons named here are hidden
// further down but still created, so the other buttons keep their bit as index.
constexpr int kRightBit_DeviceMag = 4;
constexpr int kRightBit_Decod = 5;
// In bit order: entry n names the button of bit n. A changed order here would give buttons the
// object names of other rights.
const char *const kRightButtonNames[kUserRightBits] = {
    "m_btnMonitor",   "m_btnPlayback", "m_btnPtz",   "m_btnBackUp",
    "m_btnDeviceMag", "m_btnDecod",    "m_btnAlarm", "m_btnEmap"};
// Places of the right buttons in the two rows of the edit panel.
const int kRightButtonOrder[2][4] = {{0, 1, 2, 3}, {6, 7, 5, 4}};

// Takes the path in the first url(...) of a style sheet and asks the image reader for the size,
// without loading the picture into a pixmap. No url or an unreadable picture gives an invalid
// QSize, whose width and height are -1, so the caller's tests for a positive size fail as
// intended.
QSize firstPictureSize(const QString &style) {
  static const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
  const QRegularExpressionMatch match = url.match(style);
  if (!match.hasMatch()) return QSize();
  QImageReader reader(match.captured(1));
  return reader.canRead() ? reader.size() : QSize();
}

QLabel *caption(const char *name, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setStyleSheet(QLatin1String(kCaptionStyle));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// The length limit counts characters, not the bytes of an encoded text. The context menu is
// switched off for plain and password fields alike.
QLineEdit *field(const char *name, int maxChars, bool password, QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMaxLength(maxChars);
  edit->setMaximumWidth(kFieldWidth);
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  if (password) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// The fixed size is a starting value: applyLook replaces it when the skin or its button picture
// yields a usable size, and otherwise it stays.
QToolButton *stripButton(const char *name, QWidget *parent) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setFixedSize(100, 24);
  return button;
}
}  // namespace

// Needs m_workArea as parent, so setupForm creates that first. The grid has the picture in column
// 0, captions in 1 and 3, fields in 2 and 4, and spare room in column 5 and row 4.
QWidget *CPersonnelManagePage::buildEditPanel() {
  m_editWidget = new QWidget(m_workArea);
  m_editWidget->setObjectName(QStringLiteral("m_editWidget"));
  m_editWidget->setFixedHeight(166);
  // Lets the background from the style sheet that applyLook sets be painted on this plain
  // container widget.
  m_editWidget->setAttribute(Qt::WA_StyledBackground);
  auto *grid = new QGridLayout(m_editWidget);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(6);

  m_lbPic = new QLabel(m_editWidget);
  m_lbPic->setObjectName(QStringLiteral("m_lbPic"));
  m_lbPic->setFixedSize(76, 85);
  QFont small = m_lbPic->font();
  small.setPointSize(8);
  m_lbPic->setFont(small);
  m_lbPic->setStyleSheet(QStringLiteral("border:3px solid gray"));
  m_btnEdit_2 = new CPictureButton(m_editWidget);
  m_btnEdit_2->setObjectName(QStringLiteral("m_btnEdit_2"));
  m_btnEdit_2->setFixedSize(76, 20);
  auto *pictureColumn = new QVBoxLayout;
  pictureColumn->addWidget(m_lbPic);
  pictureColumn->addWidget(m_btnEdit_2);
  pictureColumn->addStretch(1);
  // Spans rows 0 to 4, so the height of the picture does not stretch the rows of the fields beside
  // it.
  grid->addLayout(pictureColumn, 0, 0, 5, 1);

  m_lbUserName = caption("m_lbUserName", m_editWidget);
  m_lbPassword = caption("m_lbPassword", m_editWidget);
  m_lbPasswordRedefine = caption("m_lbPasswordRedefine", m_editWidget);
  m_lbphone = caption("m_lbphone", m_editWidget);
  m_lbPower = caption("m_lbPower", m_editWidget);
  m_editUserName = field("m_editUserName", kNameChars, false, m_editWidget);
  m_edPassword = field("m_edPassword", kPasswordChars, true, m_editWidget);
  m_edPasswordCheck = field("m_edPasswordCheck", kPasswordChars, true, m_editWidget);
  m_editPhone = field("m_editPhone", kPhoneChars, false, m_editWidget);
  grid->addWidget(m_lbUserName, 0, 1);
  grid->addWidget(m_editUserName, 0, 2);
  grid->addWidget(m_lbPassword, 0, 3);
  grid->addWidget(m_edPassword, 0, 4);
  grid->addWidget(m_lbPasswordRedefine, 1, 3);
  grid->addWidget(m_edPasswordCheck, 1, 4);
  grid->addWidget(m_lbphone, 1, 1);
  grid->addWidget(m_editPhone, 1, 2);
  grid->addWidget(m_lbPower, 2, 1);

  auto *rights = new QGridLayout;
  rights->setHorizontalSpacing(8);
  rights->setVerticalSpacing(6);
  // The loop index is the rights bit. Each button is stored under it, which lets translate fetch
  // the matching text with UserRightButtonKey(bit).
  for (int bit = 0; bit < kUserRightBits; ++bit) {
    auto *button = new CPictureButton(m_editWidget);
    button->setObjectName(QLatin1String(kRightButtonNames[bit]));
    button->setCheckable(true);
    button->setFixedSize(kRightButtonWidth, 20);
    m_rightButtons[bit] = button;
  }
  // Placement goes through the order table, not the bit number: row 1, column 0 reads entry 6, the
  // alarm button. Bits 5 and 4 stand last in that row, so hiding them leaves no gap between the
  // visible buttons.
  for (int row = 0; row < 2; ++row)
    for (int column = 0; column < 4; ++column)
      rights->addWidget(m_rightButtons[kRightButtonOrder[row][column]], row, column);
  // Column 4 holds no button and takes the spare width, which keeps the buttons together at the
  // left.
  rights->setColumnStretch(4, 1);
  // Starts beside the m_lbPower caption and covers two rows and columns 2 to 4, so that wide right
  // buttons do not widen a single field column.
  grid->addLayout(rights, 2, 2, 2, 3);
  grid->setColumnStretch(5, 1);
  grid->setRowStretch(4, 1);
  return m_editWidget;
}

QWidget *CPersonnelManagePage::buildButtonStrip() {
  m_bottom = new QWidget(m_workArea);
  m_bottom->setObjectName(QStringLiteral("bottom"));
  m_bottom->setFixedHeight(36);
  m_bottom->setAttribute(Qt::WA_StyledBackground);
  auto *strip = new QHBoxLayout(m_bottom);
  strip->setContentsMargins(6, 6, 12, 6);
  // The stretch comes before the buttons and pushes them to the right edge; added after them it
  // would push them to the left.
  strip->addStretch(1);
  m_btnAdd = stripButton("m_btnAdd", m_bottom);
  m_btnDelete = stripButton("m_btnDelete", m_bottom);
  m_btnEdit = stripButton("m_btnEdit", m_bottom);
  m_btnOk = stripButton("m_btnOk", m_bottom);
  m_btnCancel = stripButton("m_btnCancel", m_bottom);
  for (QToolButton *button : {m_btnAdd, m_btnDelete, m_btnEdit, m_btnOk, m_btnCancel})
    strip->addWidget(button);
  return m_bottom;
}

// Order matters inside as well: m_workArea must exist before the edit card, the edit panel and the
// button strip, which take it as their parent. The side panel and the work area are put into the
// outer layout last, when their sides are known.
void CPersonnelManagePage::setupForm() {
  setObjectName(QStringLiteral("CPersonnelManagePage"));
  resize(909, 688);
  auto *outer = new QHBoxLayout(this);
  outer->setObjectName(QStringLiteral("horizontalLayout_2"));
  outer->setSpacing(0);
  outer->setContentsMargins(0, 0, 0, 0);

  m_options = new QWidget(this);
  m_options->setObjectName(QStringLiteral("Options"));
  m_options->setAttribute(Qt::WA_StyledBackground);
  auto *optionsLayout = new QVBoxLayout(m_options);
  m_toolBox = new CMyToolBox(m_options);
  optionsLayout->addWidget(m_toolBox);
  m_backImage = new QWidget;
  m_backImage->setObjectName(QStringLiteral("m_backImage"));
  auto *treeLayout = new QVBoxLayout(m_backImage);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  m_deviceTree = new QTreeView(m_backImage);
  m_deviceTree->setObjectName(QStringLiteral("m_deviceTree"));
  m_deviceTree->header()->hide();
  // One column across the panel: a column sized to its contents lost the
  // group's text when the check marks changed.
  m_deviceTree->header()->setStretchLastSection(true);
  // Stops text editing in the tree; the check boxes still react to clicks.
  m_deviceTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  treeLayout->addWidget(m_deviceTree);

  m_workArea = new QWidget(this);
  m_workArea->setObjectName(QStringLiteral("widget"));
  auto *work = new QVBoxLayout(m_workArea);
  work->setContentsMargins(0, 0, 0, 0);
  work->setSpacing(0);
  auto *cards = new QVBoxLayout;
  cards->setObjectName(QStringLiteral("verticalLayout_4"));
  m_cardArea = new QScrollArea(m_workArea);
  m_cardArea->setObjectName(QStringLiteral("m_cardArea"));
  // The list widget follows the width of the scroll area, so cards use the full width and
  // scrolling is needed when they outgrow the height.
  m_cardArea->setWidgetResizable(true);
  // Created without a parent, since setWidget below hands it to the scroll area, which then owns
  // it. Its layout is set before that call, as QScrollArea requires for the contents to show.
  m_userList = new QWidget;
  m_userList->setObjectName(QStringLiteral("userlist"));
  m_cardLayout = new QVBoxLayout(m_userList);
  m_cardLayout->setAlignment(Qt::AlignTop);
  m_cardLayout->setContentsMargins(8, 8, 8, 8);
  m_cardLayout->setSpacing(8);
  // Cards keep their own height; the room below them stays empty.
  m_cardLayout->addStretch(1);
  m_cardArea->setWidget(m_userList);
  // Opened for good, so its device table has no height limit. It shares the layout with the card
  // list at equal stretch: while one of them is hidden the other fills the whole place.
  m_editCard = new CUserInfoWidget(true, m_workArea);
  cards->addWidget(m_cardArea, 1);
  cards->addWidget(m_editCard, 1);
  work->addLayout(cards, 1);
  work->addWidget(buildEditPanel());
  work->addWidget(buildButtonStrip());

  CAppContext *context = CAppContext::instance();
  // A value other than 0 puts the side panel on the right. In both cases the stretch goes to the
  // work area, so extra window width goes there and not to the panel.
  if (context->m_leftRight != 0) {
    outer->addWidget(m_workArea, 1);
    outer->addWidget(m_options);
  } else {
    outer->addWidget(m_options);
    outer->addWidget(m_workArea, 1);
  }
}

// Reads the skin through the application context and works on existing widgets, so it must follow
// setupForm. Sizes that are not positive count as not given and leave the widget as it was built.
void CPersonnelManagePage::applyLook() {
  CAppContext *context = CAppContext::instance();
  const QString skin = QLatin1String(kSkinFile);
  // An empty colour would leave the border rules below incomplete, so gray stands in for it.
  const QString border =
      context->m_borderColorText.isEmpty() ? QStringLiteral("gray") : context->m_borderColorText;
  // The selector names the object, which keeps the panel's background from spreading to the labels
  // and fields inside it.
  m_editWidget->setStyleSheet(
      QStringLiteral("QWidget#m_editWidget{%1}")
          .arg(context->skinValue(QStringLiteral("/RarizIzid/SUB_BKGround"), skin)));
  m_bottom->setStyleSheet(
      QStringLiteral("QWidget#bottom{%1}")
          .arg(context->skinValue(QStringLiteral("/RarizIzid/TAIL_BKGround"), skin)));
  const QString centre = context->skinValue(QStringLiteral("/RarizIzid/MAIN_CTGround"), skin);
  m_userList->setStyleSheet(QStringLiteral("QWidget#userlist{%1}").arg(centre));
  m_options->setStyleSheet(QStringLiteral("QWidget#Options{%1}").arg(centre));
  m_deviceTree->setStyleSheet(
      QStringLiteral("QWidget#m_deviceTree{border:1px solid %1}").arg(border));
  m_cardArea->setStyleSheet(QStringLiteral("QScrollArea{border:1px solid %1;}").arg(border));

  // Start at 0 so that a size the call does not fill in is treated as missing.
  int width = 0;
  int height = 0;
  const QString style = context->toolButtonStyle(QStringLiteral("MainWig_Operate_Btn"), &width,
                                                 &height, false, false, QLatin1String(kButtonFile));
  if (width <= 0 || height <= 0) {
    // Without a size in the skin the buttons take their picture's, so the
    // picture is not tiled.
    const QSize picture = firstPictureSize(style);
    width = picture.width();
    height = picture.height();
  }
  for (QToolButton *button : {m_btnAdd, m_btnDelete, m_btnEdit, m_btnOk, m_btnCancel}) {
    button->setStyleSheet(style);
    // Covers the case where neither skin nor picture gave a size: width and height are then -1 and
    // the buttons keep the 100 by 24 from stripButton.
    if (width > 0 && height > 0) button->setFixedSize(width, height);
  }
  for (CPictureButton *button : m_rightButtons)
    context->setButtonSkin(button, QStringLiteral("UIInside_Operate_Chk"),
                           QLatin1String(kButtonFile));
  context->setButtonSkin(m_btnEdit_2, QStringLiteral("UIInside_Operate_Chk"),
                         QLatin1String(kButtonFile));

  if (context->m_playbackSideWidth > 0) m_options->setFixedWidth(context->m_playbackSideWidth);
  // The captions are dark on the light panels, whatever the main window
  // gives its own labels.
  setStyleSheet(QStringLiteral("QLabel{color:rgb(47, 47, 47);font-size:12px;}"));
  const SIDE_MARGINS &side = context->m_playbackSideContentMargins;
  m_options->layout()->setContentsMargins(side.left, side.top, side.right, side.bottom);
  const SIDE_MARGINS &main = context->m_mainSideContentMargins;
  // The tree gets what is left of the side width after both margins: 220 with margins of 5 and 5
  // gives 210. A width of 0 gives zero or a negative result, and the widths are then left alone.
  const int treeWidth = context->m_mainSideWidth - main.left - main.right;
  if (treeWidth > 0) {
    m_backImage->setFixedWidth(treeWidth);
    // The tool box's title picture would repeat in a wider box.
    m_toolBox->setFixedWidth(treeWidth);
  }
  int left = 0, top = 0, right = 0, bottom = 0, space = 0;
  context->mainMargins(&left, &top, &right, &bottom);
  context->mainSpacing(&space);
  layout()->setContentsMargins(left, top, right, bottom);
  layout()->setSpacing(space);
}

// Needs the buttons from setupForm. Widths are measured with the font a button has at the time of
// the call, so a later font change would need a new measurement.
void CPersonnelManagePage::translate() {
  m_lbUserName->setText(UserText("User.UserName"));
  m_lbPassword->setText(UserText("User.Password"));
  m_lbphone->setText(UserText("User.Phone"));
  m_lbPower->setText(UserText("User.Powers"));
  m_lbPasswordRedefine->setText(UserText("User.Password Check"));
  m_btnEdit_2->setText(UserText("User.Modify"));
  m_btnAdd->setText(UserText("User.Add"));
  m_btnDelete->setText(UserText("User.Delete"));
  m_btnEdit->setText(UserText("User.Modify"));
  m_btnOk->setText(UserText("User.OK"));
  m_btnCancel->setText(UserText("User.Cancel"));
  for (int bit = 0; bit < kUserRightBits; ++bit) {
    // The 16 pixels are room around the text: a text 70 pixels wide makes the button 86 wide,
    // while one of 50 gives 66 and the button stays at 76.
    CPictureButton *button = m_rightButtons[bit];
    button->setText(UserText(UserRightButtonKey(bit)));
    // At least the form's width, wider for a longer translation.
    button->setFixedWidth(
        qMax(kRightButtonWidth, button->fontMetrics().horizontalAdvance(button->text()) + 16));
  }
  m_rightButtons[kRightBit_Decod]->hide();
}

// To be called once per page: the connections are not unique, so a second call would run each slot
// twice per click.
void CPersonnelManagePage::connectForm() {
  connect(m_btnAdd, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnAdd);
  connect(m_btnDelete, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtdDel);
  connect(m_btnEdit, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnEdit);
  connect(m_btnOk, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnOK);
  connect(m_btnCancel, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnCancel);
  connect(m_btnEdit_2, &QToolButton::clicked, this, &CPersonnelManagePage::slot_OnBtnEdit2);
  connect(m_deviceTree, &QTreeView::clicked, this, &CPersonnelManagePage::slot_OnClickTree);
  // Goes to the edit card, not to the cards in the list. The card adds or removes the table row
  // for the device, and adding one it already shows changes nothing.
  connect(this, &CPersonnelManagePage::sig_SingleDevice, m_editCard,
          &CUserInfoWidget::slot_SingleDevice);
  // User names become folder names: ASCII letters and digits only.
  m_editUserName->setValidator(
      new QRegExpValidator(QRegExp(QStringLiteral("[a-zA-Z0-9]+$")), m_editUserName));
  // Digits and hyphens: "555-0100" can be typed, while the plus sign of "+49" is refused.
  m_editPhone->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9-]+$")), m_editPhone));
  m_rightButtons[kRightBit_DeviceMag]->hide();
}
