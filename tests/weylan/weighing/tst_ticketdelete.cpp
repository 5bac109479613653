/*
 * Tests TicketDelete: the delete rights an operator's rows in t_meun_gn_t grant, how a selection
 * mixing finished and open tickets is split into deleted and refused under each right, how
 * unusable keys are reported, and that a failing statement takes back the whole delete. init opens
 * a fresh database through the connection "ticketdelete", makes four tickets with TicketMaker,
 * finishes two and records each new key's plate in m_plateOf. The helpers turn plates into keys
 * for a selection and keys back into sorted plates, so every expectation is written as plates.
 */
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "tests/weylan/weighing/ticketmaker.h"
#include "weylan/weighing/ticketdelete.h"

#include <QtTest>

// Four tickets: 京A1 and 京A2 finished, 京B1 and 京B2 still open.
class TstTicketDelete : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void rightsOfOperator_data();
    void rightsOfOperator();
    void mixedSelection_data();
    void mixedSelection();
    void finishedTicketWithOpenTwinInArchiveIsKept();
    void failedStatementDeletesNothing();

private:
    QString keyOf(const QString& plate) const;
    QStringList keysOf(const QStringList& plates) const;
    QStringList platesLeft() const;
    QStringList platesOf(const QList<qlonglong>& keys) const;

    TestStation* m_station = nullptr;
    PinnedClock* m_clock = nullptr;
    TestDatabase* m_db = nullptr;
    DbConnection* m_main = nullptr;
    QHash<qlonglong, QString> m_plateOf;
};

void TstTicketDelete::init()
{
    m_station = new TestStation;
    m_clock = new PinnedClock(QDateTime(QDate(2024, 3, 15), QTime(8, 30, 0)));
    m_db = new TestDatabase;
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_main = new DbConnection(QStringLiteral("ticketdelete"));
    m_main->setConnectionString(m_db->connectionString());
    m_main->open();
    m_plateOf.clear();
    for (const QString& plate : {QStringLiteral("京A1"), QStringLiteral("京A2"), QStringLiteral("京B1"), QStringLiteral("京B2")}) {
        // Each first weighing returns the new ticket's key, which m_plateOf maps back to its
        // plate.
        const TicketSave::Outcome o = TicketMaker::firstWeighing(*m_main, plate, QStringLiteral("30000"));
        QVERIFY2(o.ok, qPrintable(o.message));
        m_plateOf.insert(o.key, plate);
    }
    // Only 京A1 and 京A2 get a second weighing, so these two are the finished tickets.
    for (const QString& plate : {QStringLiteral("京A1"), QStringLiteral("京A2")})
        QVERIFY(TicketMaker::secondWeighing(*m_main, plate, QStringLiteral("30000"), QStringLiteral("10000")).ok);
    // Exactly two rows must still have 是否完成 '否': 京B1 and 京B2.
    QCOMPARE(m_db->count(QStringLiteral("DICT_CZJL_first"), QStringLiteral("是否完成='否'")), 2);
}

void TstTicketDelete::cleanup()
{
    // The connection is closed before the database it uses is removed.
    delete m_main;
    delete m_db;
    delete m_clock;
    delete m_station;
    m_main = nullptr;
    m_db = nullptr;
    m_clock = nullptr;
    m_station = nullptr;
}

QString TstTicketDelete::keyOf(const QString& plate) const
{
    // An unknown plate gives key 0 here, because QHash::key returns a default value when nothing
    // matches.
    return QString::number(m_plateOf.key(plate));
}

QStringList TstTicketDelete::keysOf(const QStringList& plates) const
{
    QStringList keys;
    // Known plates become their key with a space on each side, so every selection also checks that
    // remove accepts padded keys; any other text passes through unchanged.
    for (const QString& p : plates)
        keys << (m_plateOf.values().contains(p) ? QStringLiteral(" ") + keyOf(p) + QStringLiteral(" ") : p);
    return keys;
}

QStringList TstTicketDelete::platesLeft() const
{
    // All remaining plates are read sorted by plate, so they compare directly with the sorted
    // expected lists.
    Dataset d(m_main, QStringLiteral("left"));
    d.setSql(QStringLiteral("select 车号 from DICT_CZJL_first order by 车号"));
    d.open();
    QStringList out;
    for (d.first(); !d.eof(); d.next())
        out << d.field(0).asString();
    return out;
}

QStringList TstTicketDelete::platesOf(const QList<qlonglong>& keys) const
{
    QStringList out;
    // A key with no plate shows as its number, and sorting makes the comparison independent of the
    // order remove reports.
    for (qlonglong k : keys)
        out << m_plateOf.value(k, QString::number(k));
    out.sort();
    return out;
}

void TstTicketDelete::rightsOfOperator_data()
{
    QTest::addColumn<QString>("rows"); // "code:允许" pairs of operator 0099
    QTest::addColumn<bool>("any");
    QTest::addColumn<bool>("unfinished");
    QTest::newRow("no rows") << "" << false << false;
    QTest::newRow("107 allowed") << "107:√" << true << false;
    QTest::newRow("108 allowed") << "108:√" << false << true;
    QTest::newRow("both allowed") << "107:√,108:√" << true << true;
    // Rows whose 允许 is not "√" grant nothing; code 107 gives any and code 108 gives unfinished.
    QTest::newRow("rows not allowed") << "107:×,108:×" << false << false;
}

void TstTicketDelete::rightsOfOperator()
{
    QFETCH(QString, rows);
    for (const QString& r : rows.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList p = r.split(QLatin1Char(':'));
        // p[1] fills 允许 and p[0] fills 代码.
        QVERIFY(m_db->exec(QStringLiteral("insert into t_meun_gn_t(序号, 允许, 功能名称, 代码, 操作员代码) values(1, '%1', '删除', '%2', '0099')")
                               .arg(p[1], p[0])));
    }
    // another operator's rows never count
    QVERIFY(m_db->exec(QStringLiteral("insert into t_meun_gn_t(序号, 允许, 功能名称, 代码, 操作员代码) values(1, '√', '删除', '107', '0002')")));
    Dataset d(m_main, QStringLiteral("rights"));
    const TicketDelete::Rights got = TicketDelete::rightsOf(d, QStringLiteral("0099"));
    QTEST(got.any, "any");
    QTEST(got.unfinished, "unfinished");
}

void TstTicketDelete::mixedSelection_data()
{
    QTest::addColumn<bool>("right107");
    QTest::addColumn<bool>("right108");
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QStringList>("left");
    const QStringList mixed{"京A1", "京B1", "京B2"};
    // With right 107 the whole mixed selection goes, leaving only 京A2.
    QTest::newRow("107 deletes finished and open") << true << false << mixed << mixed << QStringList() << QStringList{"京A2"};
    // With only right 108 the finished 京A1 is refused and stays in the table.
    QTest::newRow("108 deletes only the open ones") << false << true << mixed << QStringList{"京B1", "京B2"} << QStringList{"京A1"}
                                                    << QStringList{"京A1", "京A2"};
    QTest::newRow("107 and 108") << true << true << mixed << mixed << QStringList() << QStringList{"京A2"};
    // Refusing everything is still an ok outcome, with nothing deleted.
    QTest::newRow("108 with only finished tickets") << false << true << QStringList{"京A1", "京A2"} << QStringList()
                                                    << QStringList{"京A1", "京A2"} << QStringList{"京A1", "京A2", "京B1", "京B2"};
    QTest::newRow("no right deletes nothing") << false << false << mixed << QStringList() << mixed
                                              << QStringList{"京A1", "京A2", "京B1", "京B2"};
}

void TstTicketDelete::mixedSelection()
{
    QFETCH(bool, right107);
    QFETCH(bool, right108);
    QFETCH(QStringList, selected);
    // The rights are set directly, so this test does not depend on rightsOf.
    TicketDelete::Rights rights;
    rights.any = right107;
    rights.unfinished = right108;
    const TicketDelete::Outcome o = TicketDelete(*m_main).remove(keysOf(selected), rights);
    QVERIFY2(o.ok, qPrintable(o.message));
    QTEST(platesOf(o.deleted), "deleted");
    QTEST(platesOf(o.refused), "refused");
    QTEST(platesLeft(), "left");
}

void TstTicketDelete::finishedTicketWithOpenTwinInArchiveIsKept()
{
    // the archive table holds an open row under the same 流水号 as the finished 京A1: the check
    // is made on the chosen ticket itself, so 京A1 stays
    QVERIFY(m_db->exec(QStringLiteral("insert into DICT_CZJL(磅单号, 车号, 是否完成) values('X', '京Z9', '否')")));
    // Every row of DICT_CZJL, the open 京Z9 among them, gets 京A1's key as its 流水号.
    QVERIFY(m_db->exec(QStringLiteral("update DICT_CZJL set 流水号=%1").arg(keyOf(QStringLiteral("京A1")))));
    TicketDelete::Rights rights;
    rights.unfinished = true;
    const TicketDelete::Outcome o =
        TicketDelete(*m_main).remove({keyOf(QStringLiteral("京A1")), QStringLiteral("abc"), QStringLiteral("999999")}, rights);
    QVERIFY(o.deleted.isEmpty());
    QCOMPARE(platesOf(o.refused), QStringList{QStringLiteral("京A1")});
    QCOMPARE(o.invalid, QStringList{QStringLiteral("abc")});
    QCOMPARE(o.missing, QList<qlonglong>{999999});
    // No row is removed: all four tickets remain.
    QCOMPARE(platesLeft().size(), 4);
}

void TstTicketDelete::failedStatementDeletesNothing()
{
    // a table the station cannot delete from: the first delete succeeds, the second fails,
    // and the transaction takes the first back
    TicketDelete::Rights rights;
    rights.any = true;
    // The copy holds the same four tickets, two of them open.
    QVERIFY(m_db->exec(QStringLiteral("create table tickets_guarded as select * from DICT_CZJL_first")));
    // SQLite aborts the delete of an open row through a trigger; the other backend replaces that
    // delete with a division by zero, which also fails.
    const QString trigger = TestDatabase::backend() == DbKind::Sqlite
        ? QStringLiteral("create trigger no_open_delete before delete on tickets_guarded when old.是否完成='否' "
                         "begin select raise(abort, 'open tickets are kept'); end")
        : QStringLiteral("create rule no_open_delete as on delete to tickets_guarded where old.是否完成='否' do instead "
                         "select 1/0");
    QVERIFY(m_db->exec(trigger));
    const TicketDelete::Outcome o =
        TicketDelete(*m_main, QStringLiteral("tickets_guarded")).remove(keysOf({"京A1", "京B1"}), rights);
    QVERIFY(!o.ok);
    QVERIFY(!o.message.isEmpty());
    QVERIFY(o.deleted.isEmpty());
    QCOMPARE(m_db->count(QStringLiteral("tickets_guarded")), 4);
    // The failure must also be written to ErrorLog.txt in the station folder.
    QVERIFY(QFile::exists(m_station->path(QStringLiteral("ErrorLog.txt"))));
}

QTEST_GUILESS_MAIN(TstTicketDelete)
#include "tst_ticketdelete.moc"
