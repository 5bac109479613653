#pragma once
#include <QString>

// Processor time in seconds, for benches that charge work to the process or to its threads.
namespace CpuTime {
// Of the whole process (user and system).
double process();
// Of the calling thread.
double thisThread();
// Of this process's threads whose name is `name` (or starts with it, `prefix`), from /proc.
double threads(const QString& name, bool prefix = false);
}
