#pragma once
#include <QString>

// The outside report program the packaging line's two report commands start. It is named by
// its file name as on the line's old PCs ("Torvane.exe"); here it is the executable of that name,
// or of that name without ".exe", beside the program or on the search path (PATH).
namespace ReportProgram {
QString fileName();
// The full path of the program found, or an empty text.
QString Find();
// Starts the program found (from the program's folder, without arguments) and returns true, or
// says in a box that it cannot be found or started and returns false.
bool Start();
}
