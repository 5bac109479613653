// weylan-importfuzz [files per importer] [seed] [importer number 1-7]
// Runs mutated files through each packaging-line importer on a fresh main database (embedded;
// WEYLAN_TEST_BACKEND=pg and WEYLAN_TEST_PG for a server) and prints, per importer, the files
// tried, imported, refused, asked about their encoding, and the runs that broke all-or-nothing
// or stored other values than the file's (must be 0). Exit status 1 when any run broke.
#include "platform/db/dbconnection.h"
#include "tests/testkit/testdb.h"
#include "tools/importfuzz/importfuzz.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 files = args.size() > 1 ? args[1].toLongLong() : 1000000;
    const std::uint64_t seed = args.size() > 2 ? args[2].toULongLong() : 1;
    const int only = args.size() > 3 ? args[3].toInt() : 0;
    QTextStream out(stdout);
    QTemporaryDir dir;
    out << "weylan-importfuzz: " << files << " files per importer, seed " << seed << ", " << TestDatabase::backendName()
        << "\n";
    out.flush();
    qint64 broken = 0;
    int index = 0;
    for (PackImport::Member m : PackImport::members()) {
        ++index;
        if (only && only != index)
            continue;
        TestDatabase db;
        if (!db.ok())
            qFatal("%s", qPrintable(db.error()));
        DbConnection c(QStringLiteral("fuzz"));
        c.setConnectionString(db.connectionString());
        c.open();
        const QString name = PackImport::description(m).formClass;
        QElapsedTimer timer;
        timer.start();
        auto line = [&](const ImportFuzz::Tally& t) {
            out << name << ": " << t.files << " files, " << t.imported << " imported whole, " << t.refused
                << " refused by the checks, " << t.refusedByDb << " refused by the database, " << t.readBothWays
                << " read both ways, " << t.asked << " asked about their encoding, " << t.broken << " broken runs, " << timer.elapsed() / 1000 << " s\n";
            out.flush();
        };
        const ImportFuzz::Tally t = ImportFuzz::Run(c, m, files, seed + std::uint64_t(index), dir.path(),
                                                    [&](const ImportFuzz::Tally& t) {
                                                        if (t.files % 50000 == 0)
                                                            line(t);
                                                    });
        if (t.files % 50000 != 0)
            line(t);
        for (const QString& e : t.examples)
            out << "  " << e << "\n";
        for (const QString& e : t.dbRefusals)
            out << "  refused by the database: " << e << "\n";
        out.flush();
        broken += t.broken;
    }
    return broken == 0 ? 0 : 1;
}
