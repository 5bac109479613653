#pragma once
#include <QString>

// The companion's trace log: the executable's name followed by ".log", in the program folder.
// Each line is the local time "yyyy-MM-dd HH:mm:ss ", the text and CR LF. A log larger than
// 102400 bytes is deleted at the first write of a run. [Settings] DebugTrace=0 in Vistrel.ini
// turns the log off. Writes from any thread are serialised.
namespace TraceLog {
QString fileName();
void write(const QString& text);
// Forgets what the run has learned (setting read, first write done); for tests.
void reset();
}

// The trace routine by its usual name.
inline void WriteDebugTrace(const QString& text)
{
    TraceLog::write(text);
}
