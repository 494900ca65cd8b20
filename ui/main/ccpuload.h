#pragma once
// Processor load from the first line of /proc/stat ("cpu  user nice system
// idle iowait irq softirq steal ..."): the busy share between two samples.
#include <QByteArray>
#include <cstdint>

struct CpuTimes {
  uint64_t total = 0;
  uint64_t idle = 0;  // idle + iowait
  bool valid = false;
};

CpuTimes ParseCpuTimes(const QByteArray &procStat);
// Busy percentage 0-100 between two samples; 0 when either is invalid or
// no time passed.
int CpuLoadPercent(const CpuTimes &before, const CpuTimes &after);
