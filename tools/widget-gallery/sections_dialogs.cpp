// Gallery panels: the frameless dialog and message box, the move strip,
// slider and marquee, and the form resizer.
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "cappcontext.h"
#include "cinitlanguage.h"
#include "cmyslider.h"
#include "crollingsubtitles.h"
#include "ctitledialog.h"
#include "ctopmovewiget.h"
#include "formresizer.h"
#include "gallerysections.h"
#include "sizehandlerect.h"
#include "tipsdlg.h"

namespace gallery {

// The panels in this namespace call this function for their visible texts. Keys are full names
// with their group, such as "System.Prompt", and must be Latin-1.
QString tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

// Wraps body in a white bordered frame under a bold title. The frame takes over the layout and its
// widgets, so body must not belong to another layout. The returned panel has no parent until the
// caller adds it to a layout.
QWidget *section(const QString &caption, QLayout *body) {
  auto *panel = new QFrame;
  panel->setObjectName(QStringLiteral("gallerySection"));
  // The rules select by object name and reach down to child widgets. The galleryNote labels made
  // by captioned() get their look from here, once they are inside a panel.
  panel->setStyleSheet(QStringLiteral(
      "QFrame#gallerySection{background-color:#ffffff;border:1px solid #b7c0cc;border-radius:4px;}"
      "QLabel#galleryCaption{color:#1f2a38;font-weight:bold;}"
      "QLabel#galleryNote{color:#5a6678;font-size:10px;}"));
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(8, 6, 8, 8);
  layout->setSpacing(6);
  auto *title = new QLabel(caption);
  title->setObjectName(QStringLiteral("galleryCaption"));
  layout->addWidget(title);
  layout->addLayout(body);
  // Takes up the spare height, so the content stays at the top when a grid cell is taller than the
  // panel needs.
  layout->addStretch(1);
  return panel;
}

// Reparents the sample into a new box, which then owns it; callers may still use their pointer to
// the sample but must not delete it or place it elsewhere.
QWidget *captioned(QWidget *sample, const QString &caption) {
  auto *box = new QWidget;
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  // The horizontal alignment keeps the sample at its own width instead of stretching it to the
  // width of the box.
  layout->addWidget(sample, 0, Qt::AlignHCenter);
  auto *note = new QLabel(caption);
  note->setObjectName(QStringLiteral("galleryNote"));
  layout->addWidget(note, 0, Qt::AlignHCenter);
  return box;
}

// Dialogs are windows; the gallery shows them inline.
static void embed(QDialog *dialog) {
  // Qt::Widget removes the window type, so the dialog can sit in a layout. Changing the flags of a
  // window hides it, so show() has to follow.
  dialog->setWindowFlags(Qt::Widget);
  dialog->show();
}

// Each dialog is filled first, then embedded, then captioned. The two message boxes stand side by
// side, and the title dialog and move strip share a column at the right.
QWidget *dialogs() {
  auto *row = new QHBoxLayout;
  auto *question = new TipsDlg;
  question->fillTips(tr("Tip.Restart the backup progress to use the configure?"),
                     tr("System.Prompt"), false, 0);
  embed(question);
  row->addWidget(captioned(question, QStringLiteral("TipsDlg: question (OK has the focus)")));

  auto *notice = new TipsDlg;
  notice->fillTips(tr("Tip.The device is not online!"), tr("System.Prompt"), true, 3);
  embed(notice);
  row->addWidget(captioned(notice, QStringLiteral("TipsDlg: notice, no icon")));

  auto *column = new QVBoxLayout;
  auto *plain = new CTitleDialog;
  plain->setTitle(tr("System.Prompt"));
  auto *content = new QLabel(tr("Tip.Waite for backup process to quit!"));
  content->setMargin(12);
  content->setWordWrap(true);
  // Depends on CTitleDialog having a QFrame named "background" that already owns a layout;
  // renaming that frame breaks this lookup at run time, not at compile time.
  plain->findChild<QFrame *>(QStringLiteral("background"))->layout()->addWidget(content);
  // With the width fixed at 260, the word wrap set above lets a longer translation continue on
  // further lines.
  plain->setFixedSize(260, 100);
  embed(plain);
  column->addWidget(captioned(plain, QStringLiteral("CTitleDialog")));

  // A move strip sits in a widget two levels below the window it drags.
  auto *holder = new QWidget;
  auto *holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  auto *strip = new CTopMoveWiget(holder);
  strip->setFixedSize(260, 28);
  // The value read from the configuration is used directly as a style sheet, so it has to be style
  // sheet text, not a bare colour or path.
  strip->setStyleSheet(CAppContext::instance()->skinValue(
      QStringLiteral("/RarizIzid/TITLE_BKGround"), QStringLiteral("OEMStyle.conf")));
  auto *stripLayout = new QHBoxLayout(strip);
  stripLayout->setContentsMargins(8, 0, 8, 0);
  auto *stripTitle = new QLabel(tr("Login.Video Surveillance System"), strip);
  stripTitle->setStyleSheet(QStringLiteral("color:#e6ebf2;"));
  stripLayout->addWidget(stripTitle);
  holderLayout->addWidget(strip);
  column->addWidget(captioned(holder, QStringLiteral("CTopMoveWiget")));
  row->addLayout(column);
  return section(QStringLiteral("Frameless dialog, message box, move strip"), row);
}

// The first slider stands at the midpoint of its range, 8 of 1 to 15, with seven steps on either
// side; the second shows the form without buttons.
QWidget *sliders() {
  auto *row = new QHBoxLayout;
  auto *speed = new CMySlider;
  speed->setRange(1, 15);
  speed->setValue(8);
  speed->setFixedWidth(220);
  row->addWidget(captioned(speed, QStringLiteral("CMySlider 1-15 at 8")));
  auto *bare = new CMySlider;
  bare->setRange(0, 255);
  bare->setValue(200);
  bare->setBtnVisible(false);
  bare->setFixedWidth(160);
  row->addWidget(captioned(bare, QStringLiteral("without buttons")));

  auto *marquee = new CRollingSubtitles;
  marquee->setFixedSize(460, 24);
  marquee->setStyleSheet(QStringLiteral("background-color:#1e2633;color:#ffd166;"));
  marquee->m_label->setText(tr("Tip.The backup progress brake down!") + QStringLiteral("   ") +
                            tr("Tip.The device is not online!"));
  // The label must take the size of its new text first, because the next step uses its height for
  // centring. A label 16 high in the 24 high strip would be placed at y = (24 - 16) / 2 = 4.
  marquee->m_label->adjustSize();
  // Stopped mid-pass so the picture shows the text.
  marquee->m_label->move(24, (24 - marquee->m_label->height()) / 2);
  row->addWidget(captioned(marquee, QStringLiteral("CRollingSubtitles (stopped mid-pass)")));
  row->addStretch(1);
  return section(QStringLiteral("Slider and rolling subtitles"), row);
}

// Gives each sample the same form and size, so that the samples differ in label text and grip
// state alone. state takes one of the SizeHandleRect values and is set after the form is in place.
static FormResizer *resizerWith(const QString &text, int state) {
  auto *resizer = new FormResizer;
  auto *form = new QLabel(text);
  form->setAlignment(Qt::AlignCenter);
  form->setStyleSheet(QStringLiteral("background-color:#2b3646;color:#e6ebf2;"));
  resizer->setFormWindow(form);
  resizer->setState(state);
  resizer->setFixedSize(170, 100);
  return resizer;
}

// The margins and the spacing of 24 keep the samples apart from each other and from the panel
// border; the trailing stretch keeps them to the left in the two-column cell.
QWidget *formResizer() {
  auto *row = new QHBoxLayout;
  row->setSpacing(24);
  row->setContentsMargins(12, 8, 12, 8);
  row->addWidget(captioned(resizerWith(QStringLiteral("Decoder 1 / 1"), SizeHandleRect::Active),
                           QStringLiteral("grips active (blue)")));
  row->addWidget(captioned(resizerWith(QStringLiteral("Decoder 1 / 2"), SizeHandleRect::Inactive),
                           QStringLiteral("grips inactive (red)")));
  row->addWidget(captioned(resizerWith(QStringLiteral("Decoder 2 / 1"), SizeHandleRect::Off),
                           QStringLiteral("grips off")));
  row->addStretch(1);
  return section(QStringLiteral("Form resizer"), row);
}

}  // namespace gallery
