#pragma once
// What the operator is told when a database stays in place but cannot take
// rows: what stops it, what becomes of the rows, and the file.
#include <QString>

#include "csqlconnections.h"

enum class FaultyDatabase { Log, RecordIndex };

// Empty when the fault is None.
QString DatabaseFaultNotice(FaultyDatabase database, DatabaseFault fault, const QString &file);
