#pragma once
// The editor's add-picture dialog: a picture chosen by browsing, its name
// and description. OK copies the picture into the maps folder.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

class CEditMapSources : public QDialog {
  Q_OBJECT
 public:
  explicit CEditMapSources(QWidget *parent = nullptr);

  // After acceptance: the picture's plain name in the maps folder.
  QString imageName() const { return m_path; }
  QString mapName() const { return m_name; }
  QString description() const { return m_description; }

  // Test seam: the path the Browse button gets instead of a file dialog.
  static void setBrowseAnswerForTest(const QString *answer);

 public slots:
  void on_ok_clicked();
  void on_cancel_clicked();
  void on_browse_clicked();

 private:
  QString m_path;
  QString m_name;
  QString m_description;
  QLabel *label = nullptr;
  QLabel *label_2 = nullptr;
  QLabel *label_3 = nullptr;
  QLineEdit *filepath = nullptr;
  QLineEdit *mapNameEdit = nullptr;
  QTextEdit *descriptionEdit = nullptr;
  QPushButton *browse = nullptr;
  QPushButton *ok = nullptr;
  QPushButton *cancel = nullptr;
};
