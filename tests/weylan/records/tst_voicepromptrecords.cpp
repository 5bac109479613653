/*
 * Checks VoicePromptRecords against a fresh TestDatabase, whose dict_yysz seed holds five rows,
 * three of them numbered 1, 2 and 3. Each test opens its own DbConnection in init and drops it in
 * cleanup, so no test sees rows that another one wrote. save() runs its checks in a fixed order
 * (number, duplicate, point, text) and reports the first failure with a message and the field to
 * focus. A successful save returns the row's key, which the test then uses to read the stored
 * columns back.
 */
#include "platform/db/dbconnection.h"
#include "tests/testkit/testdb.h"
#include "weylan/records/voicepromptrecords.h"

#include <QtTest>

// The voice-prompt rows: the checks of a save in their order, the number unique for new and
// edited rows alike and stored trimmed, the other values stored as typed.
class TstVoicePromptRecords : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void save_data();
    void save();
    void loadAndRemove();
    void rowGoneMeanwhile();

private:
    // Looks up a seed row's key by its number, giving an empty string when no such row exists.
    QString keyOf(const QString& number)
    {
        return m_db->scalar(QStringLiteral("select 流水号 from dict_yysz where 语音使用顺序号='%1'").arg(number));
    }
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DbConnection> m_conn;
};

void TstVoicePromptRecords::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    // The connection is opened on the test database's connection string; it is reset before the
    // database in cleanup so that nothing is still using the database when it goes.
    m_conn = std::make_unique<DbConnection>(QStringLiteral("yysz"));
    m_conn->setConnectionString(m_db->connectionString());
    m_conn->open();
}

void TstVoicePromptRecords::cleanup()
{
    m_conn.reset();
    m_db.reset();
}

void TstVoicePromptRecords::save_data()
{
    using F = VoicePromptRecords::Field;
    QTest::addColumn<QString>("editing"); // number of the seed row edited; empty: a new row
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<int>("focus");
    const QString dup1 = QStringLiteral("对不起，您新增的记录:1数据库中已经存在，请重新输入！");
    // A number of blanks only counts as blank, and the check on it comes before every other check.
    QTest::newRow("new, number blank") << "" << "  " << "p" << "t" << "语音使用顺序号 不能为空，请输入!" << int(F::Number);
    // " 1 " is trimmed before the uniqueness check, so it clashes with seed row 1.
    QTest::newRow("new, number taken (typed with blanks)") << "" << " 1 " << "p" << "t" << dup1 << int(F::Number);
    // Editing row 2 to take number 1, which row 1 already holds, is a duplicate, just as it would
    // be for a new row.
    QTest::newRow("edit, number of another row") << "2" << "1" << "p" << "t" << dup1 << int(F::Number);
    QTest::newRow("new, point blank") << "" << "6" << " " << "t" << "使用点不能为空，请输入!" << int(F::Point);
    QTest::newRow("new, text blank") << "" << "6" << "p" << "\n " << "语音文本不能为空，请输入!" << int(F::Text);
    // Blanks, a quote, a percent sign and "--" in point and text are stored exactly as typed; only
    // the number is trimmed.
    QTest::newRow("new, quote and percent") << "" << " 6 " << " 入口'1% " << "它's 100% -- 好" << "" << int(F::None);
    // A row that keeps its own number does not count as a duplicate of itself.
    QTest::newRow("edit, own number kept") << "1" << "1" << "读卡'" << "请'上磅" << "" << int(F::None);
    QTest::newRow("edit, new free number") << "3" << "9 " << "保存" << "毛重#" << "" << int(F::None);
}

void TstVoicePromptRecords::save()
{
    QFETCH(QString, editing);
    QFETCH(QString, number);
    QFETCH(QString, point);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(int, focus);
    const int before = m_db->count(QStringLiteral("dict_yysz"));
    // An empty key asks save to insert a new row; a seed row's key asks it to update that row.
    const QString key = editing.isEmpty() ? QString() : keyOf(editing);
    QVERIFY(editing.isEmpty() || !key.isEmpty());
    const VoicePromptRecords::Outcome o = VoicePromptRecords(*m_conn).save(key, number, point, text);
    QCOMPARE(o.message, message);
    QCOMPARE(int(o.focus), focus);
    QCOMPARE(o.ok, message.isEmpty());
    QCOMPARE(o.duplicate, message.startsWith(QStringLiteral("对不起")));
    // The row count grows by one only when a new row is saved; an edit or a refusal leaves it
    // unchanged.
    QCOMPARE(m_db->count(QStringLiteral("dict_yysz")), before + (o.ok && editing.isEmpty() ? 1 : 0));
    if (!o.ok)
        return;
    if (!editing.isEmpty())
        QCOMPARE(o.key, key);
    const QString where = QStringLiteral("流水号=") + o.key;
    QCOMPARE(m_db->count(QStringLiteral("dict_yysz"), where), 1);
    QCOMPARE(m_db->scalar(QStringLiteral("select 语音使用顺序号 from dict_yysz where ") + where), number.trimmed());
    QCOMPARE(m_db->scalar(QStringLiteral("select 使用点 from dict_yysz where ") + where), point);
    QCOMPARE(m_db->scalar(QStringLiteral("select 语音文本 from dict_yysz where ") + where), text);
    // each number once
    QCOMPARE(m_db->count(QStringLiteral("dict_yysz"), QStringLiteral("语音使用顺序号='%1'").arg(number.trimmed())), 1);
}

void TstVoicePromptRecords::loadAndRemove()
{
    VoicePromptRecords r(*m_conn);
    const QString key = keyOf(QStringLiteral("3"));
    const std::optional<VoicePromptRecords::Prompt> p = r.load(key);
    QVERIFY(p);
    QCOMPARE(p->key, key);
    QCOMPARE(p->number, QStringLiteral("3"));
    QCOMPARE(p->point, QStringLiteral("第一次称重保存"));
    QCOMPARE(p->text, QStringLiteral("毛重#，净重@，皮重*，称重完毕，请下磅"));
    // An unknown key loads nothing and raises no error.
    QVERIFY(!r.load(QStringLiteral("x")));
    QCOMPARE(r.remove(key), QString());
    QVERIFY(!r.load(key));
    // Removing a key a second time gives a message instead of an empty success text.
    QCOMPARE(r.remove(key), QStringLiteral("删除失败：该记录已被删除"));
    // Five seed rows, less the one removed, leave four.
    QCOMPARE(m_db->count(QStringLiteral("dict_yysz")), 4);
}

void TstVoicePromptRecords::rowGoneMeanwhile()
{
    const QString key = keyOf(QStringLiteral("2"));
    // The row is deleted behind the records object's back, so the save below must notice that the
    // row is gone rather than insert it again.
    QVERIFY(m_db->exec(QStringLiteral("delete from dict_yysz where 流水号=") + key));
    const VoicePromptRecords::Outcome o = VoicePromptRecords(*m_conn).save(key, QStringLiteral("2"), QStringLiteral("p"), QStringLiteral("t"));
    QVERIFY(!o.ok);
    QCOMPARE(int(o.focus), int(VoicePromptRecords::Field::None));
    QCOMPARE(o.message, QStringLiteral("保存失败：该记录已被删除，请刷新后重新输入。"));
    // The failed save did not bring the row back, so the four remaining rows stay as they were.
    QCOMPARE(m_db->count(QStringLiteral("dict_yysz")), 4);
}

QTEST_GUILESS_MAIN(TstVoicePromptRecords)
#include "tst_voicepromptrecords.moc"
