/*
 * Turns the preview state into an XML tree of preview, monitor and one Wnd element per window, and
 * reads it back. Loading separates a failed disk read from a damaged file, because the guard is
 * marked differently for each. A bad window entry does not fail the load; it stays in the list as
 * not restorable.
 */
#include "cpreviewfile.h"

#include <tinyxml.h>

#include <QFile>
#include <QFileInfo>

#include "xmlload.h"
#include "xmlprint.h"
#include "xmlsave.h"
#include "zxmlfile.h"

namespace {

constexpr int kLiveWindows = 75;
constexpr int kPlanNameBytes = 255;  // the field is 256 bytes, terminator included

bool IntAttribute(const TiXmlElement *element, const char *name, int *out) {
  return element->QueryIntAttribute(name, out) == TIXML_SUCCESS;
}

// Parsed in 64 bits so that the range check can see too large a value: 4294967295 passes,
// 4294967296 is refused. On failure the output is left untouched.
bool UnsignedAttribute(const TiXmlElement *element, const char *name, uint32_t *out) {
  const char *text = element->Attribute(name);
  if (!text) return false;
  bool ok = false;
  const qulonglong value = QByteArray(text).trimmed().toULongLong(&ok);
  if (!ok || value > 0xffffffffull) return false;
  *out = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

bool SavePreviewFile(const QString &path, const PreviewState &state) {
  TiXmlDocument document;
  document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto *preview = new TiXmlElement("preview");
  document.LinkEndChild(preview);
  auto *monitor = new TiXmlElement("monitor");
  preview->LinkEndChild(monitor);
  // A running plan without a name is saved as no plan, since the loader refuses an empty name.
  const bool plan = state.planRunning && !state.planName.isEmpty();
  monitor->SetAttribute("ScreenNumber", state.ScreenNumber);
  monitor->SetAttribute("bProj", plan ? 1 : 0);
  monitor->SetAttribute("ProjName", plan ? state.planName.toUtf8().constData() : "");
  for (const PreviewWindow &w : state.windows) {
    auto *wnd = new TiXmlElement("Wnd");
    wnd->SetAttribute("WndNo", w.WndNo);
    wnd->SetAttribute("RealPlayType", w.RealPlayType);
    SetAttribute(wnd, "DevID", w.DevID);
    wnd->SetAttribute("ChannelNo", w.ChannelNo);
    wnd->SetAttribute("PlayStatus", w.PlayStatus);
    // Written as a constant; the loader does not read it.
    wnd->SetAttribute("ShowType", 0);
    SetAttribute(wnd, "NerverFocus", w.NerverFocus);
    monitor->LinkEndChild(wnd);
  }
  return SaveXmlDocumentAtomic(document, path);
}

bool LoadPreviewFile(const QString &path, PreviewState *state, CBrokenFileGuard *broken) {
  *state = PreviewState();
  TiXmlDocument document;
  int readError = 0;
  const bool loaded = LoadXmlDocument(document, QFile::encodeName(path).constData(), &readError);
  // Has to come before the look at the tree, where a failed read would pass for a damaged file.
  if (readError != 0) {
    // The disk failed, not the file: it stays, and the windows it holds are
    // not saved over at the close.
    if (broken) broken->markReadFailed(path, readError);
    return false;
  }
  const TiXmlElement *preview = loaded ? document.FirstChildElement("preview") : nullptr;
  const TiXmlElement *monitor = preview ? preview->FirstChildElement("monitor") : nullptr;
  if (!monitor || !IntAttribute(monitor, "ScreenNumber", &state->ScreenNumber)) {
    // A missing file is a first start's; one there (a folder too) is damaged.
    if (broken && StoreFileThere(path)) broken->markBroken(path);
    return false;
  }

  int plan = 0;
  state->planRunning = IntAttribute(monitor, "bProj", &plan) && plan != 0;
  if (state->planRunning) {
    const char *name = monitor->Attribute("ProjName");
    const QByteArray bytes(name ? name : "");
    // The limit counts UTF-8 bytes, not characters: 128 two-byte characters make 256 bytes and are
    // refused.
    if (bytes.isEmpty() || bytes.size() > kPlanNameBytes)
      state->planRunning = false;
    else
      state->planName = QString::fromUtf8(bytes);
  }

  int read = 0;
  // Incomplete elements count too, so a damaged one uses up a place. A ScreenNumber of zero or
  // less reads none.
  for (const TiXmlElement *e = monitor->FirstChildElement("Wnd"); e && read < state->ScreenNumber;
       e = e->NextSiblingElement("Wnd"), ++read) {
    PreviewWindow w;
    // The chain stops at the first missing attribute; the fields after it keep their defaults.
    const bool complete =
        IntAttribute(e, "PlayStatus", &w.PlayStatus) && IntAttribute(e, "WndNo", &w.WndNo) &&
        UnsignedAttribute(e, "DevID", &w.DevID) && IntAttribute(e, "ChannelNo", &w.ChannelNo) &&
        IntAttribute(e, "RealPlayType", &w.RealPlayType);
    // Optional: its absence does not make the window incomplete.
    if (!UnsignedAttribute(e, "NerverFocus", &w.NerverFocus)) w.NerverFocus = 0;
    w.restorable = complete && w.PlayStatus == 1 && w.WndNo >= 0 && w.WndNo < kLiveWindows;
    state->windows.append(w);
  }
  return true;
}
