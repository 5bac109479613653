/*
 * Checks DataGrid's cell delegate. Each stored value must show as the same text under the C,
 * Chinese and German default locales. Editing a cell through its line editor must write to the
 * model only when the text changed, and keep the stored type. CountingModel counts setData calls
 * so an untouched edit can be told apart from a write. shown asks the view's delegate for the
 * display text the grid would paint.
 */
#include "platform/ui/celldelegate.h"
#include "platform/ui/datagrid.h"
#include "tests/testkit/boxes.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QtTest>
#include <cmath>

// What a list shows of a cell, whatever the machine's language, and what editing a cell hands
// back to its model.
class TstCellDelegate : public QObject {
    Q_OBJECT
private slots:
    // shownAsStored changes the default locale, so each test ends by restoring C for the next one.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void shownAsStored_data();
    void shownAsStored();
    void editingKeepsTheValue_data();
    void editingKeepsTheValue();
};

namespace {
// A one-cell grid model that counts what is handed to it.
class CountingModel : public QStandardItemModel {
public:
    explicit CountingModel(const QVariant& v)
        : QStandardItemModel(1, 1)
    {
        setHorizontalHeaderLabels({QStringLiteral("毛重")});
        // Calling the base setData here keeps the initial value out of writes, which therefore
        // starts at zero.
        QStandardItemModel::setData(index(0, 0), v, Qt::EditRole);
    }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        ++writes;
        return QStandardItemModel::setData(i, v, role);
    }
    int writes = 0;
};

QString shown(const QAbstractItemView& view, const QModelIndex& i)
{
    auto* d = qobject_cast<QStyledItemDelegate*>(view.itemDelegateForIndex(i));
    // The placeholder text makes a missing or different delegate fail the comparison readably
    // instead of dereferencing null.
    return d ? d->displayText(i.data(Qt::DisplayRole), view.locale()) : QStringLiteral("<no delegate>");
}
}

void TstCellDelegate::shownAsStored_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("gross 12390.23") << QVariant(12390.23) << "12390.23";
    QTest::newRow("tare 16520.05") << QVariant(16520.05) << "16520.05";
    QTest::newRow("amount 1234567.89") << QVariant(1234567.89) << "1234567.89";
    QTest::newRow("negative fraction") << QVariant(-0.125) << "-0.125";
    // A whole double shows without decimals, and large values show without group separators in any
    // of the locales.
    QTest::newRow("whole weight as real") << QVariant(32000.0) << "32000";
    // A float holds 12.34 only approximately, yet the expected text is 12.34; likewise 30.1 -
    // 10.05, which in double arithmetic is not exactly 20.05, must show as 20.05.
    QTest::newRow("float column") << QVariant(12.34f) << "12.34";
    QTest::newRow("difference of reals") << QVariant(30.1 - 10.05) << "20.05";
    QTest::newRow("int") << QVariant(1234567) << "1234567";
    QTest::newRow("64-bit key") << QVariant(qlonglong(20240501000123)) << "20240501000123";
    QTest::newRow("decimal as text") << QVariant(QStringLiteral("1234567.890")) << "1234567.890";
    // A null double shows as an empty cell, not 0.
    QTest::newRow("empty number") << QVariant(QMetaType(QMetaType::Double)) << "";
    QTest::newRow("date") << QVariant(QDate(2024, 5, 1)) << "2024-05-01";
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 5, 1), QTime(8, 0, 5))) << "2024-05-01 08:00:05";
}

void TstCellDelegate::shownAsStored()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // the same text on a plain, a Chinese and a German desktop
    for (const QLocale& l : {QLocale::c(), QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(l);
        CountingModel m(value);
        DataGrid grid;
        grid.setModel(&m);
        QCOMPARE(shown(grid, m.index(0, 0)), text);
    }
    // CellDelegate::text must give the same text with no view or locale involved.
    QCOMPARE(CellDelegate::text(value), text);
}

void TstCellDelegate::editingKeepsTheValue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("editorText"); // what the editor opens with
    QTest::addColumn<QString>("typed");      // empty: left untouched
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("box");
    // An untouched editor must not write back, so values with three decimals, large values and sum
    // noise keep full precision and writes stays 0.
    QTest::newRow("three decimals untouched") << QVariant(12390.235) << "12390.235" << "" << QVariant(12390.235) << 0 << "";
    QTest::newRow("large untouched") << QVariant(1234567.89) << "1234567.89" << "" << QVariant(1234567.89) << 0 << "";
    QTest::newRow("noise of a sum untouched") << QVariant(30.1 - 10.05) << "20.05" << "" << QVariant(30.1 - 10.05) << 0 << "";
    // Typed text is parsed back as a double with all four decimals kept.
    QTest::newRow("four decimals typed") << QVariant(20.0) << "20" << "20.0006" << QVariant(20.0006) << 1 << "";
    // <clear> empties the editor, and the stored value must then become null.
    QTest::newRow("emptied") << QVariant(5.5) << "5.5" << "<clear>" << QVariant() << 1 << "";
    // Text that is not a number is refused with a box naming the column caption and the typed
    // text. The value and the write count stay unchanged.
    QTest::newRow("not a number") << QVariant(5.5) << "5.5" << "4O" << QVariant(5.5) << 0 << "毛重必须是数字：4O";
    QTest::newRow("text untouched") << QVariant(QStringLiteral("晋A'01")) << "晋A'01" << "" << QVariant(QStringLiteral("晋A'01")) << 0 << "";
    QTest::newRow("text typed") << QVariant(QStringLiteral("a")) << "a" << "b" << QVariant(QStringLiteral("b")) << 1 << "";
}

void TstCellDelegate::editingKeepsTheValue()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, editorText);
    QFETCH(QString, typed);
    QFETCH(QVariant, after);
    QFETCH(int, writes);
    QFETCH(QString, box);
    ScriptedBoxes boxes;
    if (!box.isEmpty())
        boxes.expect(box);
    CountingModel m(stored);
    DataGrid grid;
    grid.setModel(&m);
    grid.show();
    const QModelIndex i = m.index(0, 0);
    grid.setCurrentIndex(i);
    grid.edit(i);
    // The number cell must open a QLineEdit and not any kind of spin box; the inherits check rules
    // out the latter before the cast.
    QVERIFY(!grid.indexWidget(i)->inherits("QAbstractSpinBox"));
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(i));
    QVERIFY(editor);
    QCOMPARE(editor->text(), editorText);
    if (typed == QLatin1String("<clear>"))
        editor->clear();
    else if (!typed.isEmpty())
        editor->setText(typed);
    grid.commitOpenEditor();
    QCOMPARE(m.writes, writes);
    const QVariant now = m.data(i, Qt::EditRole);
    // Null-ness is compared on its own, and type and value only for non-null results, so an
    // emptied cell is checked only for being null.
    QCOMPARE(now.isNull(), after.isNull());
    if (!after.isNull()) {
        // typeId catches a number stored back as text: typed 20.0006 must come back as a double.
        QCOMPARE(now.typeId(), after.typeId());
        QCOMPARE(now, after);
    }
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstCellDelegate)
#include "tst_celldelegate.moc"
