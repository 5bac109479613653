/*
 * Saves a ticket with every field set through TicketRow's insert path, then opens it again with
 * TicketRow::load and checks what each field shows. The kTicket table pairs each field with its
 * typed text and its expected loaded text, so one loop fills the ticket and another checks it.
 * TicketRow::weights, insertValues, insertSql and params are used in that order, all fed from the
 * same Values. Each test gets a fresh TestDatabase and connection from init, and cleanup deletes
 * them.
 */
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "tests/testkit/testdb.h"
#include "weylan/weighing/ticketrow.h"

#include <QtTest>

namespace {
using Member = QString TicketFields::*;

// One field of the ticket: the text typed and the text an opened ticket shows again.
struct Typed {
    // Pointer to a QString member of TicketFields, so both loops reach every field through `.*`
    // without naming it.
    Member member;
    const char* typed;
    // Empty for the sample fields, which the save does not keep.
    const char* loaded;
};
// Every field, each with its own value; blanks around a text show where the save trims.
// clang-format off
const Typed kTicket[] = {
    {&TicketFields::plate,          " 京A12345 ", "京A12345"},
    {&TicketFields::businessType,   " 采购 ",     " 采购 "},
    {&TicketFields::goodsName,      " 煤 ",       " 煤 "},
    {&TicketFields::spec,           " 块 ",       " 块 "},
    {&TicketFields::supplier,       " 晋煤 ",     " 晋煤 "},
    {&TicketFields::receiver,       " 电厂 ",     " 电厂 "},
    {&TicketFields::remark,         " 备注 ",     " 备注 "},
    {&TicketFields::standard,       " GB1 ",      " GB1 "},
    {&TicketFields::batch,          " P7 ",       "P7"},
    {&TicketFields::location,       " 三号 ",     "三号"},
    {&TicketFields::shift,          " 早 ",       "早"},
    {&TicketFields::steelNo,        " Q235 ",     "Q235"},
    {&TicketFields::supervisor,     " 王 ",       "王"},
    {&TicketFields::receivingClerk, " 李 ",       "李"},
    {&TicketFields::driver,         " 张 ",       "张"},
    {&TicketFields::shippingClerk,  " 赵 ",       "赵"},
    {&TicketFields::packaging,      "1.234",      "1.23"},
    {&TicketFields::deduction,      "2.345",      "2.35"},
    {&TicketFields::settlement,     "3.456",      "3.46"},
    {&TicketFields::pieceWeight,    "4.567",      "4.57"},
    {&TicketFields::goodsWeight,    "5.678",      "5.68"},
    {&TicketFields::goodsQty,       "6.781",      "6.78"},
    {&TicketFields::moisture,       "7.891",      "7.89"},
    {&TicketFields::oil,            "8.912",      "8.91"},
    {&TicketFields::impurity,       "9.123",      "9.12"},
    {&TicketFields::addition,       "10.234",     "10.23"},
    {&TicketFields::pieces,         "11.5",       "11.5"},
    {&TicketFields::unitPrice,      "0.123456",   "0.123456"},
    {&TicketFields::amount,         "2469.1234",  "2469.1234"},
    // the sample is the screen's own: the save does not keep it
    {&TicketFields::sampleWeight,   "12",         ""},
    {&TicketFields::sampleCount,    "13",         ""},
};
// clang-format on
}

// The columns the save writes and the columns an opened ticket is read from, together.
class TstTicketRow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void savedTicketOpensWithEveryField();

private:
    TestDatabase* m_db = nullptr;
    DbConnection* m_conn = nullptr;
};

void TstTicketRow::init()
{
    // If the database did not come up, QVERIFY2 ends init before any connection is made.
    m_db = new TestDatabase;
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_conn = new DbConnection(QStringLiteral("ticketrow"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstTicketRow::cleanup()
{
    // The connection goes before the database it was opened on.
    delete m_conn;
    m_conn = nullptr;
    delete m_db;
    m_db = nullptr;
}

void TstTicketRow::savedTicketOpensWithEveryField()
{
    TicketFields typed;
    for (const Typed& f : kTicket)
        typed.*f.member = QString::fromUtf8(f.typed);
    // Typed with blanks around them; the loaded spare fields are compared trimmed.
    for (int i = 0; i < 10; ++i)
        typed.spare[size_t(i)] = QStringLiteral(" 备用%1 ").arg(i + 1);
    // The plan fields are not in kTicket; they are only written, and are checked as stored numbers
    // at the end.
    typed.planQty = QStringLiteral("100");
    typed.planDone = QStringLiteral("40");
    typed.planWillDone = QStringLiteral("60");
    typed.planRemain = QStringLiteral("40");

    TicketRow::Context c;
    c.weightDecimals = 2;
    c.now = QStringLiteral("2024-03-15 08:30:00");
    c.today = QStringLiteral("2024-03-15");
    c.operatorName = QStringLiteral("司磅员");
    c.weightUnitText = QStringLiteral("吨");
    c.planNo = QStringLiteral("JH1");
    c.taskNo = QStringLiteral("RW1");
    // Weights are rounded to two decimals: 32000.456 becomes 32000.46 and 12000.0 stays 12000, so
    // the net is 20000.46.
    const TicketRow::Weights w = TicketRow::weights(32000.456, 12000.0, c.weightDecimals);
    QString error;
    // The values are only used once `error` is confirmed empty.
    const TicketRow::Values v = TicketRow::insertValues(typed, w, c, QStringLiteral("20240315000001"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    Dataset insert(m_conn, QStringLiteral("insert"));
    insert.setSql(TicketRow::insertSql(QStringLiteral("DICT_CZJL_first"), v));
    // The statement and its parameters both come from `v`, so they describe the same row.
    insert.setParams(TicketRow::params(v));
    QCOMPARE(insert.execSql(), 1);
    // The table holds just this row, so the key can be read without a where clause.
    const qlonglong key = m_db->scalar(QStringLiteral("select 流水号 from DICT_CZJL_first")).toLongLong();

    TicketFields loaded;
    QString no;
    // Fills `loaded` and puts the ticket number into `no`.
    QVERIFY(TicketRow::load(*m_conn, key, loaded, &no));
    QCOMPARE(no, QStringLiteral("20240315000001"));
    for (const Typed& f : kTicket)
        QCOMPARE(loaded.*f.member, QString::fromUtf8(f.loaded));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(loaded.spare[size_t(i)], QStringLiteral("备用%1").arg(i + 1));
    QCOMPARE(loaded.gross, QStringLiteral("32000.46"));
    // A whole-number tare is shown without decimals.
    QCOMPARE(loaded.tare, QStringLiteral("12000"));
    QCOMPARE(loaded.net, QStringLiteral("20000.46"));

    // written, not read back into the screen: the batch once more as typed, and the plan
    auto stored = [this](const char* column) {
        // The column name goes straight into the SQL; only the fixed names below are passed.
        return m_db->scalar(QStringLiteral("select %1 from DICT_CZJL_first").arg(QString::fromUtf8(column)));
    };
    // This column keeps the batch with its blanks, while the loaded batch field is trimmed to
    // "P7".
    QCOMPARE(stored("运货单位"), QStringLiteral(" P7 "));
    const struct {
        const char* column;
        double value;
    } plan[] = {{"计划数量", 100}, {"已完成", 40}, {"将完成", 60}, {"剩余", 40}};
    // Compared as doubles so that the stored number's text form does not matter.
    for (const auto& p : plan)
        QCOMPARE(stored(p.column).toDouble(), p.value);
}

QTEST_GUILESS_MAIN(TstTicketRow)
#include "tst_ticketrow.moc"
