#pragma once
#include "weylan/packaging/textimport.h"

#include <QString>
#include <cstdint>
#include <functional>

class DbConnection;

// Feeds an importer files made from a valid file of its kind by random byte and line changes
// (field separators, line ends, quotes, the bytes of Chinese text, cut and repeated lines,
// byte-order marks, over-long fields, numbers and dates that are not). After every run the
// target table is checked: a run that reports success holds every line of its file, a run
// that does not holds nothing, and no audit row or [pdfile] record comes without its rows.
namespace ImportFuzz {

struct Tally {
    qint64 files = 0;
    qint64 imported = 0;       // runs that wrote their whole file
    qint64 refused = 0;        // runs the checks refused (nothing written)
    qint64 refusedByDb = 0;    // runs the database refused after the checks (nothing written)
    qint64 partial = 0;        // runs that broke all-or-nothing: must stay 0
    QStringList examples;      // the first few broken runs: file and what was found
    QStringList dbRefusals;    // the first few runs the database refused: its message and the file
};

// Runs `files` mutated files through the importer of `member` on `c` (a fresh main database:
// the member's table is emptied between runs). Files are written under `dir`. The same seed
// gives the same files. `progress` (optional) is called with the tally every 10,000 files.
Tally Run(DbConnection& c, PackImport::Member member, qint64 files, std::uint64_t seed, const QString& dir,
          const std::function<void(const Tally&)>& progress = {});

// The valid file each mutation starts from.
QByteArray SeedFile(PackImport::Member member, bool gb18030);
}
