/*
 * Lets the operator pick a picture, name it and describe it, and copies it into the maps folder.
 * Browse fills the path field; OK reads the fields back, refuses while path or name is empty, then
 * makes the copy. Only a successful copy fills the values behind the getters and accepts the
 * dialog. A refusal shows a tip and leaves the dialog open with its input.
 */
#include "ceditmapsources.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "cinitlanguage.h"
#include "diskhelpers.h"
#include "emapfile.h"
#include "tipsdlg.h"
#include "writefaulttext.h"

namespace {
// Borrowed, not copied: the string must live until Browse has used it, or until null is set, which
// brings the file dialog back.
const QString *g_browseAnswer = nullptr;

QString Tr(const char *key) { return CInitLanguage::GetInstance()->GetString(QLatin1String(key)); }

void Tip(QWidget *parent, const char *key) {
  TipsDlg tips(parent);
  tips.ShowTips(Tr(key), Tr("System.Prompt"), true, 0);
}
}  // namespace

void CEditMapSources::setBrowseAnswerForTest(const QString *answer) { g_browseAnswer = answer; }

CEditMapSources::CEditMapSources(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CEditMapSources"));
  resize(472, 223);
  setWindowTitle(Tr("Emap.Add picture"));
  auto *grid = new QGridLayout(this);
  label = new QLabel(Tr("Emap.Picture Path:"), this);
  filepath = new QLineEdit(this);
  filepath->setObjectName(QStringLiteral("filepath"));
  // Disabled, so its text comes from Browse alone; on_ok_clicked takes the path from here.
  filepath->setEnabled(false);
  browse = new QPushButton(Tr("Emap.Browse"), this);
  browse->setObjectName(QStringLiteral("browse"));
  label_2 = new QLabel(Tr("Emap.Picture Name:"), this);
  mapNameEdit = new QLineEdit(this);
  mapNameEdit->setObjectName(QStringLiteral("mapName"));
  label_3 = new QLabel(Tr("Emap.Picture Discribe:"), this);
  label_3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  descriptionEdit = new QTextEdit(this);
  descriptionEdit->setObjectName(QStringLiteral("description"));
  ok = new QPushButton(Tr("Emap.OK"), this);
  ok->setObjectName(QStringLiteral("ok"));
  cancel = new QPushButton(Tr("Emap.Cancel"), this);
  cancel->setObjectName(QStringLiteral("cancel"));
  grid->addWidget(label, 0, 0);
  grid->addWidget(filepath, 0, 1);
  grid->addWidget(browse, 0, 2);
  grid->addWidget(label_2, 1, 0);
  grid->addWidget(mapNameEdit, 1, 1, 1, 2);
  grid->addWidget(label_3, 2, 0);
  grid->addWidget(descriptionEdit, 2, 1, 1, 2);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 3, 0, 1, 3);
  // Connected by hand. The slot names also fit QMetaObject::connectSlotsByName, so calling that
  // here too would run each slot twice per click.
  connect(ok, &QPushButton::clicked, this, &CEditMapSources::on_ok_clicked);
  connect(cancel, &QPushButton::clicked, this, &CEditMapSources::on_cancel_clicked);
  connect(browse, &QPushButton::clicked, this, &CEditMapSources::on_browse_clicked);
}

void CEditMapSources::on_browse_clicked() {
  const QString chosen =
      g_browseAnswer ? *g_browseAnswer
                     : QFileDialog::getOpenFileName(this, Tr("Emap.Browse"), QDir::currentPath(),
                                                    tr("Images (*.png *.xpm *.jpg *.bmp)"));
  // A cancelled file dialog returns an empty text, which replaces an earlier choice, so the next
  // OK stops at the path check.
  filepath->setText(chosen);
}

void CEditMapSources::on_ok_clicked() {
  const QString path = filepath->text();
  const QString name = mapNameEdit->text();
  if (path.isEmpty()) {
    Tip(this, "Tip.The path of picture is empty!");
    return;
  }
  if (name.isEmpty()) {
    Tip(this, "Tip.The name of picture is empty!");
    return;
  }
  // A picture the maps folder did not take is told, and the dialog stays
  // with what was chosen, to try again or cancel.
  zplatform::WriteFault fault = zplatform::WriteFault::None;
  const QString copied = CopyPictureIntoMaps(path, &fault);
  if (copied.isEmpty()) {
    TipsDlg tips(this);
    // Two failures end here: with the fault still None the source could not be read and the tip
    // names it; any other value is a write fault, told with the maps folder.
    tips.ShowTips(fault == zplatform::WriteFault::None
                      ? Tr("Tip.The picture file cannot be read:") + QLatin1Char('\n') + path
                      : WriteFaultMessage(WrittenAct::MapPicture, fault,
                                          QDir::cleanPath(EmapFolder())),
                  Tr("System.Prompt"), true, 0);
    return;
  }
  // Set only after the copy, so a cancelled dialog leaves the getters empty. m_path is the name
  // the copy returned, not the path chosen.
  m_path = copied;
  m_name = name;
  m_description = descriptionEdit->toPlainText();
  accept();
}

void CEditMapSources::on_cancel_clicked() { reject(); }
