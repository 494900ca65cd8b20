#pragma once
// Test pictures for the gallery and the benchmark: colour bars with the
// pane's number, drawn at exactly the size a frame sink asks for.
#include <QImage>
#include <QString>

QImage DrawTestCard(const QSize &size, int pane, const QString &caption);
