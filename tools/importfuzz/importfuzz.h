#pragma once
#include "weylan/packaging/textimport.h"

#include <QString>
#include <cstdint>
#include <functional>

class DbConnection;

// Feeds an importer files made from a valid file of its kind by random byte and line changes
// (field separators, line ends, quotes, the bytes of Chinese text, cut and repeated lines,
// byte-order marks, over-long fields, numbers and dates that are not, bytes that read both as
// UTF-8 and as GB18030). Each file is run with a station setting for such files (none, UTF-8 or
// GB18030); a file the importer asks about is answered either way. After every run the target
// table is checked: a run that reports success holds every line of its file with the values the
// file gives, read in the encoding the evidence gives (a byte-order mark, the only valid reading,
// else the setting or the answer: a file that reads both ways is never imported unasked); a run
// that does not holds nothing, and no audit row or [pdfile] record comes without its rows.
namespace ImportFuzz {

struct Tally {
    qint64 files = 0;
    qint64 imported = 0;       // runs that wrote their whole file
    qint64 refused = 0;        // runs the checks refused (nothing written)
    qint64 refusedByDb = 0;    // runs the database refused after the checks (nothing written)
    qint64 readBothWays = 0;   // files that read as UTF-8 and as GB18030, differently
    qint64 asked = 0;          // runs that asked which encoding a file that reads both ways is in
    qint64 broken = 0;         // runs that broke all-or-nothing or stored other values than the
                               // file's: must stay 0
    QStringList examples;      // the first few broken runs: file and what was found
    QStringList dbRefusals;    // the first few runs the database refused: its message and the file
};

// Runs `files` mutated files through the importer of `member` on `c` (a fresh main database:
// the member's table is emptied between runs). Files are written under `dir`. The same seed
// gives the same files. `progress` (optional) is called with the tally every 10,000 files.
Tally Run(DbConnection& c, PackImport::Member member, qint64 files, std::uint64_t seed, const QString& dir,
          const std::function<void(const Tally&)>& progress = {});

// The valid files the mutations start from: in UTF-8, in GB18030, and one whose bytes read both
// ways.
enum class Seed { Utf8, Gb18030, BothWays };
QByteArray SeedFile(PackImport::Member member, Seed seed);
}
