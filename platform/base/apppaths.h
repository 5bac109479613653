#pragma once
#include <QString>

// Every file the programs use is named relative to the program's folder: the folder of the
// executable, unless a test or the run script points it elsewhere.
namespace AppPaths {
// The program's folder, with a trailing "/".
QString programDir();
// Overrides the program's folder (tests, demo station). An empty text restores the default.
void setProgramDir(const QString& dir);
// programDir() + relative (a relative name with "/" or "\" separators).
QString file(const QString& relative);
}
