// scale-compare [--limit L] REFERENCE_DIR SCALED_DIR
// Each PNG of REFERENCE_DIR (a widget drawn at scale 1) is set against the
// one of the same name in SCALED_DIR (the same widget at a larger scale).
// Both are brought to half the reference's size, smoothly, so that the
// scaled one's finer edges and text weigh little, and their mean difference
// per colour channel (0 to 255) is printed. A picture repeated in tiles, cut
// or shifted differs by far more than the limit. Exit 1 when a picture passes
// the limit, is missing or cannot be read; 2 on a usage error.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr double kDefaultLimit = 16.0;

// The mean absolute difference of the two pictures' channels, both first
// scaled to `size`; -1 when they cannot be compared.
double meanDifference(const QImage &reference, const QImage &scaled, const QSize &size) {
  if (reference.isNull() || scaled.isNull() || size.isEmpty()) return -1;
  const auto prepare = [&size](const QImage &image) {
    return image.convertToFormat(QImage::Format_ARGB32)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  };
  const QImage a = prepare(reference);
  const QImage b = prepare(scaled);
  double total = 0;
  for (int y = 0; y < size.height(); ++y) {
    const auto *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
    const auto *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      total += std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
               std::abs(qBlue(ra[x]) - qBlue(rb[x])) + std::abs(qAlpha(ra[x]) - qAlpha(rb[x]));
    }
  }
  return total / (4.0 * size.width() * size.height());
}
}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({QStringLiteral("limit"),
                    QStringLiteral("largest mean difference allowed (default 16)"),
                    QStringLiteral("L"), QString::number(kDefaultLimit)});
  parser.addPositionalArgument(QStringLiteral("reference"), QStringLiteral("pictures at scale 1"));
  parser.addPositionalArgument(QStringLiteral("scaled"), QStringLiteral("the same, scaled"));
  parser.process(app);
  const QStringList dirs = parser.positionalArguments();
  bool limitOk = false;
  const double limit = parser.value(QStringLiteral("limit")).toDouble(&limitOk);
  if (dirs.size() != 2 || !limitOk) parser.showHelp(2);

  const QStringList names =
      QDir(dirs.at(0)).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  if (names.isEmpty()) {
    std::fprintf(stderr, "scale-compare: no pictures in %s\n", qPrintable(dirs.at(0)));
    return 1;
  }
  int failed = 0;
  double worst = 0;
  for (const QString &name : names) {
    const QImage reference(dirs.at(0) + QLatin1Char('/') + name);
    const QImage scaled(dirs.at(1) + QLatin1Char('/') + name);
    const QSize half = (reference.size() / 2).expandedTo(QSize(1, 1));
    const double difference = meanDifference(reference, scaled, half);
    const bool bad = difference < 0 || difference > limit;
    if (difference >= 0) worst = qMax(worst, difference);
    if (bad) ++failed;
    std::printf("%s %s %.1f\n", bad ? "FAIL" : "ok  ", qPrintable(name), difference);
  }
  std::printf("%d of %d pictures differ past %.1f (worst %.1f)\n", failed, int(names.size()), limit,
              worst);
  return failed ? 1 : 0;
}
