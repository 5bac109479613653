// The weighing screen's list of today's tickets: its numbers as stored, its order, and a list
// that cannot be opened.
#include "tests/weylan/weighing/forms/screenstation.h"

#include <QAbstractButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {
// What the grid shows in `row` under `caption` (as its delegate writes the cell).
QString shownText(const QTableView* grid, int row, const QString& caption)
{
    // Scans the header captions for the first column whose caption equals `caption`, then asks
    // that cell's QStyledItemDelegate to format the raw model value with the grid's own locale, so
    // the result is the text the user sees rather than the stored value. A missing column or a
    // non-styled delegate returns a marker string, so a failing comparison prints what went wrong.
    const QAbstractItemModel* m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption) {
            const QModelIndex i = m->index(row, c);
            auto* d = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(i));
            return d ? d->displayText(i.data(), grid->locale()) : QStringLiteral("<no delegate>");
        }
    return QStringLiteral("<no column %1>").arg(caption);
}

// Writes one unfinished ticket with a fixed date, time and car number, and returns whether the
// insert succeeded. QString::number ignores the default locale, and 17 significant digits carry
// the double's value into the SQL text.
bool addTicket(const screentest::Station& st, int key, const QString& number, double gross, double tare, double amount)
{
    return st.db.exec(QStringLiteral("insert into DICT_CZJL_first(流水号, 磅单号, 称重日期, 称重时间1, 车号, 毛重, 皮重, 金额, 是否完成) "
                                     "values (%1, '%2', '2024-03-15', '2024-03-15 08:00:00', '晋A1', %3, %4, %5, '否')")
                          .arg(key)
                          .arg(number, QString::number(gross, 'g', 17), QString::number(tare, 'g', 17),
                               QString::number(amount, 'g', 17)));
}
}

class TstWeighingList : public QObject {
    Q_OBJECT
private slots:
    // Restores the C locale after every test, because numbersShowAsStored changes the process-wide
    // default and later tests would inherit it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void numbersShowAsStored();
    void serialOrderIsNumeric();
    void blankCaptionStillLists();
    void aListThatCannotOpenIsSaid();
};

void TstWeighingList::numbersShowAsStored()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(addTicket(st, 12345, QStringLiteral("T1"), 12390.23, 16520.05, 1234567.89));
    // a desktop in Chinese writes numbers with group separators: the list does not
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    ScriptedBoxes boxes;
    // The form loads its list while it is being built, so the ticket and the locale must be in
    // place before this line.
    Tfmweight_check_bf s(st.devices());
    auto* grid = s.control<QTableView>(QStringLiteral("suiDBGrid2"));
    QCOMPARE(grid->model()->rowCount(), 1);
    // Under the Chinese locale a locale-aware delegate would show 1234567.89 with group
    // separators, so the exact strings prove the grid ignores the locale.
    QCOMPARE(shownText(grid, 0, QStringLiteral("毛重")), QStringLiteral("12390.23"));
    QCOMPARE(shownText(grid, 0, QStringLiteral("皮重")), QStringLiteral("16520.05"));
    QCOMPARE(shownText(grid, 0, QStringLiteral("金额")), QStringLiteral("1234567.89"));
    QCOMPARE(shownText(grid, 0, QStringLiteral("流水号")), QStringLiteral("12345"));
    VERIFY_BOXES(boxes);
}

void TstWeighingList::serialOrderIsNumeric()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    // Keys go in as 10, 9, 100. A text sort would give 10, 100, 9; only a numeric sort gives 9,
    // 10, 100.
    for (int key : {10, 9, 100})
        QVERIFY(addTicket(st, key, QStringLiteral("T%1").arg(key), 1000.5, 0, 0));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    auto* grid = s.control<QTableView>(QStringLiteral("suiDBGrid2"));
    // The check box is switched on before the radio button is chosen, and the three rows are read
    // after both clicks.
    s.control<QAbstractButton>(QStringLiteral("chk_px"))->click();
    s.control<QAbstractButton>(QStringLiteral("rb_xh"))->click();
    QCOMPARE(grid->model()->rowCount(), 3);
    QStringList order;
    for (int r = 0; r < 3; ++r)
        order << shownText(grid, r, QStringLiteral("流水号"));
    QCOMPARE(order, (QStringList{QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("100")}));
    VERIFY_BOXES(boxes);
}

void TstWeighingList::blankCaptionStillLists()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(addTicket(st, 1, QStringLiteral("T1"), 32000, 12000, 0));
    // Blanks the stored caption for the car-number field. The test then expects the column to
    // still appear under the caption 车号 and the row to still load.
    QVERIFY(st.db.exec(QStringLiteral("update dict_sz set jdzwmc='' where bm='DICT_CZJL_first' and jdywmc='车号'")));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    auto* grid = s.control<QTableView>(QStringLiteral("suiDBGrid2"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(shownText(grid, 0, QStringLiteral("车号")), QStringLiteral("晋A1"));
    VERIFY_BOXES(boxes);
}

void TstWeighingList::aListThatCannotOpenIsSaid()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QVERIFY(addTicket(st, 1, QStringLiteral("T1"), 32000, 12000, 0));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    auto* grid = s.control<QTableView>(QStringLiteral("suiDBGrid2"));
    QCOMPARE(grid->model()->rowCount(), 1);
    // the table is gone when the list is opened again
    QVERIFY(st.db.exec(QStringLiteral("alter table DICT_CZJL_first rename to dict_czjl_first_away")));
    // Only the start of the box text is fixed. The rest is the database's error text.
    boxes.expectPrefix(QStringLiteral("列表“DICT_CZJL_first”未能打开：\n"));
    s.control<QAbstractButton>(QStringLiteral("rb_all"))->click();
    VERIFY_BOXES(boxes);
    // A failed reopen leaves the grid empty rather than still showing the earlier row.
    QCOMPARE(grid->model()->rowCount(), 0);
    // The same failure is also written to ErrorLog.txt in the station's folder, together with the
    // select statement that failed.
    const QString log = QString::fromUtf8(st.folder.readFile(QStringLiteral("ErrorLog.txt")));
    QVERIFY2(log.contains(QStringLiteral("列表未能打开：select")), qPrintable(log));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstWeighingList)
#include "tst_weighinglist.moc"
