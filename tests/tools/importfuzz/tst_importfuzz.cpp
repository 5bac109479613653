// A short run of the importer fuzz: every importer, mutated files, nothing ever half-written,
// and what is written is what the file says, read in the encoding its evidence gives.
// The long run (a million files per importer) is run by hand: weylan-importfuzz.
#include "platform/db/dbconnection.h"
#include "tests/testkit/testdb.h"
#include "tools/importfuzz/importfuzz.h"

#include <QTemporaryDir>
#include <QtTest>

using PackImport::Member;
Q_DECLARE_METATYPE(PackImport::Member)

class TstImportFuzz : public QObject {
    Q_OBJECT
private slots:
    void noRunIsHalfWritten_data();
    void noRunIsHalfWritten();
};

void TstImportFuzz::noRunIsHalfWritten_data()
{
    QTest::addColumn<Member>("member");
    for (Member m : PackImport::members())
        QTest::newRow(qPrintable(PackImport::description(m).formClass)) << m;
}

void TstImportFuzz::noRunIsHalfWritten()
{
    QFETCH(Member, member);
    TestDatabase db;
    QVERIFY2(db.ok(), qPrintable(db.error()));
    DbConnection c(QStringLiteral("fuzz"));
    c.setConnectionString(db.connectionString());
    c.open();
    QTemporaryDir dir;
    const ImportFuzz::Tally t = ImportFuzz::Run(c, member, TestDatabase::backend() == DbKind::Postgres ? 150 : 400, 20240315,
                                                dir.path());
    QVERIFY2(t.broken == 0, qPrintable(t.examples.join('\n')));
    // what the database would refuse, the checks refuse first, naming the line
    QVERIFY2(t.refusedByDb == 0, qPrintable(t.dbRefusals.join('\n')));
    // the mutations reach both sides: files taken whole and files refused
    QVERIFY(t.imported > 0);
    QVERIFY(t.refused > 0);
    QCOMPARE(t.imported + t.refused, t.files);
    // files that read both ways come up, and are asked about where the station says nothing
    QVERIFY(t.readBothWays > 0);
    QVERIFY(t.asked > 0);
}

QTEST_GUILESS_MAIN(TstImportFuzz)
#include "tst_importfuzz.moc"
