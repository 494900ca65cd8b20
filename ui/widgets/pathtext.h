#pragma once
// Texts that name files and folders, laid out so that each path reads as it
// is: a line never breaks inside a file or folder name. A path that fits the
// width stays whole on its line; a wider one breaks only after a "/".
#include <QString>
#include <QTextOption>

class QFont;

// The width a line needs to hold the widest path of `text` whole in `font`,
// 0 when it names none. A path is a word (between spaces and line ends)
// holding a "/".
int WidestPathWidth(const QString &text, const QFont &font);

// `text` with line ends put where a layout of it `width` wide, in `font` and
// wrapped by `wrap`, would break a path that fits the width, or break a
// wider one elsewhere than after a "/". A path that fits then starts a line;
// a wider one goes on after its last "/" that still fits. The space before a
// path that moves is the one that turns into the line end, so the words
// stay those of `text`. A single name wider than the width is left to the
// layout.
QString KeepPathsWhole(const QString &text, const QFont &font, int width,
                       QTextOption::WrapMode wrap = QTextOption::WordWrap);

// `text` with line ends put inside each word still wider than `width` in
// `font` (a file name longer than the screen, say), where its line is full,
// so that no line runs past the width. Other words are left as they are.
QString BreakWideWords(const QString &text, const QFont &font, int width);
