// A report's dialog page and its statement: the :name placeholders found as the database layer
// finds them, and their values taken by name whatever the case.
#include "platform/report/dialogpage.h"

#include <QtTest>

using namespace Report;

class TstDialogPage : public QObject {
    Q_OBJECT
private slots:
    void placeholders_data();
    void placeholders();
    void valuesByName();
    void names_data();
    void names();
};

void TstDialogPage::placeholders_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("one") << "select * from t where a=:hm" << QStringList{":hm"};
    QTest::newRow("upper case, twice") << "SELECT * FROM T WHERE A=:HM OR B=:HM AND C>:N_2"
                                       << QStringList{":HM", ":HM", ":N_2"};
    QTest::newRow("in quoted texts") << "select ':x', \"a:y\", `:z`, [b:w] from t where a=:v"
                                     << QStringList{":v"};
    QTest::newRow("cast") << "select a::text from t where b=:b" << QStringList{":b"};
    QTest::newRow("time in a text") << "select * from t where c>'10:30:00'" << QStringList{};
    QTest::newRow("Chinese name is none") << "select * from t where 货名=:货名" << QStringList{};
    QTest::newRow("none") << "select 1" << QStringList{};
}

void TstDialogPage::placeholders()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, found);
    QCOMPARE(statementPlaceholders(sql), found);
}

// Each placeholder once, with the value of its name in any case; a name with no value is not
// bound but named, a value no placeholder asks for is not bound either.
void TstDialogPage::valuesByName()
{
    const QVariantMap values{{"hm", "煤'; drop table t; --"}, {"Rq", "2024-05-01"}, {"unused", 1}};
    const auto bound = statementValues(QStringLiteral("SELECT * FROM T WHERE A=:HM AND (B=:HM OR D=:rq) AND E=:NONE"), values);
    QCOMPARE(bound.size(), 2);
    QCOMPARE(bound[0].first, QStringLiteral(":HM"));
    QCOMPARE(bound[0].second, QVariant("煤'; drop table t; --"));
    QCOMPARE(bound[1].first, QStringLiteral(":rq"));
    QCOMPARE(bound[1].second, QVariant("2024-05-01"));
    QCOMPARE(missingStatementValues(QStringLiteral("SELECT * FROM T WHERE A=:HM AND E=:NONE OR F=:NONE"), values),
             QStringLiteral("报表语句的参数 :NONE 没有值：报表格式的对话框页中没有这个名称的控件。"));
    QCOMPARE(missingStatementValues(QStringLiteral("SELECT * FROM T WHERE A=:HM AND D=:rq"), values), QString());
}

void TstDialogPage::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("good");
    QTest::newRow("letters") << "hm" << true;
    QTest::newRow("underscore, digits") << "_d2_x" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("digit first") << "2a" << false;
    QTest::newRow("Chinese") << "货名" << false;
    QTest::newRow("space") << "a b" << false;
    QTest::newRow("quote") << "a'" << false;
    QTest::newRow("colon") << ":a" << false;
}

void TstDialogPage::names()
{
    QFETCH(QString, name);
    QFETCH(bool, good);
    QCOMPARE(isDialogName(name), good);
}

QTEST_GUILESS_MAIN(TstDialogPage)
#include "tst_dialogpage.moc"
