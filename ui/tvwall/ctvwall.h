#pragma once
// The TV-wall view: the layout canvas in a resizable frame inside a scroll
// area, the table binding each decoder to the one monitor showing it, the
// switch between layout editing and tour mode, and the layout file
// TVWall.xml.
#include <QMap>
#include <QScrollArea>

class CGridPanel;
class CGridPanelItem;
class FormResizer;
class TiXmlDocument;

enum EDITMODE { EDITMODE_LAYOUT = 0, EDITMODE_TOUR = 1 };

class CTVWall : public QScrollArea {
  Q_OBJECT
 public:
  explicit CTVWall(QWidget *parent = nullptr);
  ~CTVWall() override;

  // 0; -1 without TVWALL; -401 when a required attribute is missing (the
  // monitors read before it stay).
  int readLayout(const TiXmlDocument &document);
  int writeLayout(TiXmlDocument &document) const;

  CGridPanel *canvas() const { return m_canvas; }
  FormResizer *frame() const { return m_frame; }
  // The monitor bound to a decoder, null when none.
  CGridPanelItem *monitorOf(ulong device) const { return m_devices.value(uint(device)); }
  const QMap<uint, CGridPanelItem *> &deviceTable() const { return m_devices; }
  // A monitor going away frees its decoder.
  void forgetMonitor(CGridPanelItem *item);

 public slots:
  // Returns where an unreadable layout was kept aside (empty otherwise). A
  // layout the disk failed to read is left as it is, its errno in
  // *readError (may be null; 0 otherwise), and no save writes over it.
  QString loadFromXML(const QString &path, int *readError = nullptr);
  // False when the layout did not reach the file (told by the save).
  [[nodiscard]] bool savetoXML(const QString &path);
  void changeEditMode(bool layout);
  void setShowMessage(const QString &text, int device, int screen);
  void onDecoderSeted(ulong device, ulong previous, CGridPanelItem *item);
  void changeScreenNum(ulong device, int division);
  void changeScreenNum(ulong device);

 signals:
  void channelFocused(int device, int screen);
  void screenNumChanged(ulong device, int screens);

 private:
  CGridPanel *m_canvas;
  FormResizer *m_frame;
  QMap<uint, CGridPanelItem *> m_devices;
  // The layout the disk failed to read (empty: none) and the read's errno.
  QString m_unreadPath;
  int m_readError = 0;
};
