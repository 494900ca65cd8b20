// bench_panegrid [rounds]: times split changes and page flips of a live grid
// of 75 panes and the same sequence on a plain QGridLayout of 75 labels,
// measured in the same run, and prints the ratio.
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "cpanegrid.h"

namespace {
constexpr int kPanes = 75;
constexpr int kDefaultRounds = 20;
const int kSplits[] = {1, 4, 6, 8, 9, 16, 25, 36, 64, 4};

// One step of the sequence: a split change or a flip to the next page.
struct Step {
  int split;  // 0: next page
};

std::vector<Step> sequence() {
  std::vector<Step> steps;
  for (int split : kSplits) {
    steps.push_back({split});
    for (int page = 1; page < kPanes / split && page < 6; ++page) steps.push_back({0});
  }
  return steps;
}

// The reference: labels re-placed in a QGridLayout of ceil(sqrt(n)) columns.
class PlainGrid {
 public:
  PlainGrid() : m_layout(new QGridLayout(&m_widget)) {
    // No size constraint: the window keeps its size, as the grid's does.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
    m_layout->setSpacing(1);
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kPanes; ++i) {
      auto *label = new QLabel(QString::number(i + 1), &m_widget);
      label->setAlignment(Qt::AlignCenter);
      label->hide();
      m_labels.push_back(label);
    }
    m_widget.resize(1280, 800);
    m_widget.show();
  }
  void apply(const Step &step) {
    if (step.split) {
      m_split = step.split;
      m_page = 0;
    } else if ((m_page + 1) * m_split < kPanes) {
      ++m_page;
    }
    for (QLabel *label : m_labels) {
      m_layout->removeWidget(label);
      label->hide();
    }
    const int columns = static_cast<int>(std::ceil(std::sqrt(double(m_split))));
    for (int slot = 0; slot < m_split; ++slot) {
      const int i = m_page * m_split + slot;
      if (i >= kPanes) break;
      m_layout->addWidget(m_labels[i], slot / columns, slot % columns);
      m_labels[i]->show();
    }
    m_layout->activate();
  }

 private:
  QWidget m_widget;
  QGridLayout *m_layout;
  std::vector<QLabel *> m_labels;
  int m_split = 1;
  int m_page = 0;
};

double timeSteps(const std::vector<Step> &steps, int rounds,
                 const std::function<void(const Step &)> &apply) {
  QElapsedTimer timer;
  timer.start();
  for (int r = 0; r < rounds; ++r) {
    for (const Step &step : steps) {
      apply(step);
      QCoreApplication::processEvents();
    }
  }
  return double(timer.nsecsElapsed()) / 1000.0 / double(rounds * steps.size());
}
}  // namespace

int main(int argc, char *argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : kDefaultRounds;
  const std::vector<Step> steps = sequence();

  CPanegrid grid(nullptr, WND_TYPE_MONITOR, kPanes);
  grid.resize(1280, 800);
  grid.show();
  PlainGrid plain;
  QCoreApplication::processEvents();

  const auto gridStep = [&grid](const Step &step) {
    if (step.split) {
      grid.SetShowWndNo(step.split);
    } else {
      grid.OnNextPage();
    }
  };
  const auto plainStep = [&plain](const Step &step) { plain.apply(step); };
  // Warm both up once, then measure them interleaved so drift hits both alike.
  timeSteps(steps, 1, gridStep);
  timeSteps(steps, 1, plainStep);
  double gridUs = 0;
  double plainUs = 0;
  for (int half = 0; half < 2; ++half) {
    gridUs += timeSteps(steps, rounds / 2 + 1, gridStep);
    plainUs += timeSteps(steps, rounds / 2 + 1, plainStep);
  }
  gridUs /= 2;
  plainUs /= 2;
  std::printf("relayouts per round: %zu (split changes and page flips), rounds: %d\n", steps.size(),
              rounds);
  std::printf("CPanegrid, 75 panes:       %9.1f us per relayout\n", gridUs);
  std::printf("QGridLayout, 75 labels:    %9.1f us per relayout\n", plainUs);
  std::printf("ratio CPanegrid / QGridLayout: %.2f\n", gridUs / plainUs);
  return 0;
}
