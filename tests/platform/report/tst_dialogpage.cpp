// A report's dialog page and its statement: the :name placeholders found as the database layer
// finds them, their values taken by name whatever the case, and the statement over no values.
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
    QTest::addColumn<QString>("asNull");
    QTest::newRow("one") << "select * from t where a=:hm" << QStringList{":hm"} << "select * from t where a=null";
    QTest::newRow("upper case, twice") << "SELECT * FROM T WHERE A=:HM OR B=:HM AND C>:N_2"
                                       << QStringList{":HM", ":HM", ":N_2"} << "SELECT * FROM T WHERE A=null OR B=null AND C>null";
    QTest::newRow("in quoted texts") << "select ':x', \"a:y\", `:z`, [b:w] from t where a=:v"
                                     << QStringList{":v"} << "select ':x', \"a:y\", `:z`, [b:w] from t where a=null";
    QTest::newRow("cast") << "select a::text from t where b=:b" << QStringList{":b"} << "select a::text from t where b=null";
    QTest::newRow("time in a text") << "select * from t where c>'10:30:00'" << QStringList{}
                                    << "select * from t where c>'10:30:00'";
    QTest::newRow("Chinese name is none") << "select * from t where 货名=:货名" << QStringList{}
                                          << "select * from t where 货名=:货名";
    QTest::newRow("none") << "select 1" << QStringList{} << "select 1";
}

void TstDialogPage::placeholders()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, found);
    QFETCH(QString, asNull);
    QCOMPARE(statementPlaceholders(sql), found);
    QCOMPARE(placeholdersAsNull(sql), asNull);
}

// Each placeholder once, with the value of its name in any case; a name with no value is not
// bound (the database says so), a value no placeholder asks for is not bound either.
void TstDialogPage::valuesByName()
{
    const QVariantMap values{{"hm", "煤'; drop table t; --"}, {"Rq", "2024-05-01"}, {"unused", 1}};
    const auto bound = statementValues(QStringLiteral("SELECT * FROM T WHERE A=:HM AND (B=:HM OR D=:rq) AND E=:NONE"), values);
    QCOMPARE(bound.size(), 2);
    QCOMPARE(bound[0].first, QStringLiteral(":HM"));
    QCOMPARE(bound[0].second, QVariant("煤'; drop table t; --"));
    QCOMPARE(bound[1].first, QStringLiteral(":rq"));
    QCOMPARE(bound[1].second, QVariant("2024-05-01"));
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
