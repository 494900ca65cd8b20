#include "pathtext.h"

#include <QFont>
#include <QTextLayout>
#include <QVector>
#include <cmath>

namespace {
struct Path {
  int begin;  // first character
  int end;    // one past the last
  int width;  // on one line, in pixels
};

int naturalWidth(const QString &words, const QFont &font) {
  QTextLayout layout(words, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  return line.isValid() ? int(std::ceil(line.naturalTextWidth())) : 0;
}

// The paths `text` names: a line that begins with "/" is one path as a
// whole (its names may hold spaces); in other lines each word that holds a
// "/" is one.
QVector<Path> pathsOf(const QString &text, const QFont &font) {
  QVector<Path> paths;
  const auto add = [&](int begin, int end) {
    paths.append({begin, end, naturalWidth(text.mid(begin, end - begin), font)});
  };
  for (int lineBegin = 0; lineBegin <= text.size();) {
    int lineEnd = text.indexOf(QLatin1Char('\n'), lineBegin);
    if (lineEnd < 0) lineEnd = text.size();
    int first = lineBegin;
    while (first < lineEnd && text.at(first).isSpace()) ++first;
    if (first < lineEnd && text.at(first) == QLatin1Char('/')) {
      int last = lineEnd;
      while (text.at(last - 1).isSpace()) --last;
      add(first, last);
    } else {
      for (int begin = first; begin < lineEnd;) {
        int end = begin;
        while (end < lineEnd && !text.at(end).isSpace()) ++end;
        if (text.mid(begin, end - begin).contains(QLatin1Char('/'))) add(begin, end);
        begin = end;
        while (begin < lineEnd && text.at(begin).isSpace()) ++begin;
      }
    }
    lineBegin = lineEnd + 1;
  }
  return paths;
}

// The first character of every line after the first that the wrapping
// began (not those after a line end of the text), as a label or a text
// area lays `text` out.
QVector<int> wrapStarts(const QString &text, const QFont &font, int width,
                        QTextOption::WrapMode wrap) {
  QString laid = text;
  laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextLayout layout(laid, font);
  QTextOption option;
  option.setWrapMode(wrap);
  layout.setTextOption(option);
  QVector<int> starts;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    const int start = line.textStart();
    if (start > 0 && laid.at(start - 1) != QChar::LineSeparator) starts << start;
  }
  layout.endLayout();
  return starts;
}

// Where a line end goes instead of the break at `start` (-1: the break
// stands): before a path that fits, after the last "/" of a wider one that
// still fits on the line the break ends (the line from `lineStart`).
int lineEndFor(const QString &shown, const QVector<Path> &paths, int start, int lineStart,
               int width) {
  for (const Path &path : paths) {
    if (start <= path.begin || start >= path.end) continue;
    if (path.width <= width && path.begin > lineStart) return path.begin;
    if (shown.at(start - 1) == QLatin1Char('/')) return -1;
    const int slash = shown.lastIndexOf(QLatin1Char('/'), start - 1);
    if (slash >= qMax(path.begin, lineStart)) return slash + 1;
    return path.begin > lineStart ? path.begin : -1;
  }
  return -1;
}
// Whether a word wrap of `line` at `width` leaves a line wider than that.
bool overflows(const QString &line, const QFont &font, int width) {
  QTextLayout layout(line, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  bool wider = false;
  layout.beginLayout();
  for (QTextLine laid = layout.createLine(); laid.isValid(); laid = layout.createLine()) {
    laid.setLineWidth(width);
    wider = wider || laid.naturalTextWidth() > width;
  }
  layout.endLayout();
  return wider;
}
}  // namespace

int WidestPathWidth(const QString &text, const QFont &font) {
  int widest = 0;
  for (const Path &path : pathsOf(text, font)) widest = qMax(widest, path.width);
  return widest;
}

QString KeepPathsWhole(const QString &text, const QFont &font, int width,
                       QTextOption::WrapMode wrap) {
  QString shown = text;
  QVector<Path> paths = pathsOf(text, font);
  if (paths.isEmpty()) return shown;
  // Each round mends the first wrong break with one line end.
  for (int round = 0; round <= text.size(); ++round) {
    int lineEndAt = -1;
    int previous = 0;
    for (int start : wrapStarts(shown, font, width, wrap)) {
      // The line that this break ends.
      const int lineStart = qMax(previous, shown.lastIndexOf(QLatin1Char('\n'), start - 1) + 1);
      previous = start;
      lineEndAt = lineEndFor(shown, paths, start, lineStart, width);
      if (lineEndAt >= 0) break;
    }
    if (lineEndAt < 0) return shown;
    if (lineEndAt > 0 && shown.at(lineEndAt - 1) == QLatin1Char(' ')) {
      shown[lineEndAt - 1] = QLatin1Char('\n');
      continue;
    }
    shown.insert(lineEndAt, QLatin1Char('\n'));
    for (Path &path : paths) {
      if (path.begin >= lineEndAt) ++path.begin;
      if (path.end >= lineEndAt) ++path.end;
    }
  }
  return shown;
}

QString BreakWideWords(const QString &text, const QFont &font, int width) {
  if (width <= 0) return text;
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString &line : lines) {
    if (!overflows(line, font, width)) continue;
    QTextLayout layout(line, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QVector<int> cuts;
    layout.beginLayout();
    for (QTextLine laid = layout.createLine(); laid.isValid(); laid = layout.createLine()) {
      laid.setLineWidth(width);
      const int start = laid.textStart();
      // A break the word wrap makes too (after a space) is left to it.
      if (start > 0 && !line.at(start - 1).isSpace()) cuts << start;
    }
    layout.endLayout();
    for (int i = cuts.size() - 1; i >= 0; --i) line.insert(cuts.at(i), QLatin1Char('\n'));
  }
  return lines.join(QLatin1Char('\n'));
}
