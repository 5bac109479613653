/*
 * Checks ChoosePickRow, which decides from the table name and the picked row whether the picker
 * closes, what text it returns, an optional amount and a message to show. The row is read only
 * through the lambda passed in, which throws DatasetError for a caption the row lacks, so the rows
 * can model absent fields. Each _data row gives the expected outcome, with -1 meaning no amount.
 */
#include "platform/db/dberror.h"
#include "weylan/core/pickchoice.h"

#include <QtTest>

// What choosing a row of the lookup picker hands back, table by table.
class TstPickChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
};

using Row = QMap<QString, QVariant>;
// Registering the alias lets the map be a column type for addColumn and QFETCH. The alias is
// needed because the macro would split on the comma inside QMap<QString, QVariant>.
Q_DECLARE_METATYPE(Row)

void TstPickChoice::choice_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<Row>("row");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("result");
    QTest::addColumn<double>("amount"); // -1: none
    QTest::addColumn<QString>("message");
    const Row unit{{QStringLiteral("单位名称"), QStringLiteral("甲单位")}};
    // For a plain dictionary table the result is the value under the name caption, and no amount
    // is given.
    QTest::newRow("plain table: the name") << "Dict_DWName" << unit << true << "甲单位" << -1.0 << "";
    // Dict_CWName also hands back the 金额 field as the amount.
    QTest::newRow("fee: name and amount") << "Dict_CWName"
                                          << Row{{QStringLiteral("单位名称"), QStringLiteral("过磅费")},
                                                 {QStringLiteral("金额"), 12.5}}
                                          << true << "过磅费" << 12.5 << "";
    // For DICT_CZJL the result is the 皮重 text, not the name.
    QTest::newRow("tickets: the tare") << "DICT_CZJL"
                                       << Row{{QStringLiteral("单位名称"), QStringLiteral("苏A123")},
                                              {QStringLiteral("皮重"), QStringLiteral("15.22")}}
                                       << true << "15.22" << -1.0 << "";
    QTest::newRow("open plan") << "Dict_jhgl"
                               << Row{{QStringLiteral("单位名称"), QStringLiteral("JH001")},
                                      {QStringLiteral("是否完成"), QStringLiteral("否")}}
                               << true << "JH001" << -1.0 << "";
    // A finished plan keeps the picker open with an empty result and a message instead.
    QTest::newRow("finished plan stays open") << "Dict_jhgl"
                                              << Row{{QStringLiteral("单位名称"), QStringLiteral("JH002")},
                                                     {QStringLiteral("是否完成"), QStringLiteral("是")}}
                                              << false << "" << -1.0 << "所选计划单号已经完成！";
    // The reader throws for the missing 皮重 caption, yet a choice still comes back with no message,
    // so ChoosePickRow handles that throw itself.
    QTest::newRow("caption missing: stays open") << "DICT_CZJL" << unit << false << "" << -1.0 << "";
    QTest::newRow("name missing: stays open") << "Dict_DWName" << Row{} << false << "" << -1.0 << "";
}

void TstPickChoice::choice()
{
    QFETCH(QString, table);
    QFETCH(Row, row);
    QFETCH(bool, close);
    QFETCH(QString, result);
    QFETCH(double, amount);
    QFETCH(QString, message);
    // The name caption is passed in, and the reader is asked for each field by its caption.
    const PickChoice c = ChoosePickRow(table, QStringLiteral("单位名称"), [&](const QString& caption) {
        if (!row.contains(caption))
            throw DatasetError(caption);
        return row.value(caption);
    });
    QCOMPARE(c.close, close);
    QCOMPARE(c.result, result);
    // The -1 marker in the data is tied to whether the optional amount is set.
    QCOMPARE(c.amount.has_value(), amount >= 0);
    if (c.amount)
        QCOMPARE(*c.amount, amount);
    QCOMPARE(c.message, message);
}

QTEST_GUILESS_MAIN(TstPickChoice)
#include "tst_pickchoice.moc"
