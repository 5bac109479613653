// The list grids show every column's caption whole: a caption wider than the default column
// widens it whenever the model brings its columns, and a width the screen sets stands.
#include "platform/ui/datagrid.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QtTest>

class TstDataGrid : public QObject {
    Q_OBJECT
private slots:
    void captionsAreNotCut();
};

namespace {
void setCaptions(QStandardItemModel& m, const QStringList& captions)
{
    m.setColumnCount(int(captions.size()));
    m.setHorizontalHeaderLabels(captions);
}

// The columns whose caption does not fit.
QStringList cut(const DataGrid& g)
{
    QStringList out;
    for (int c = 0; c < g.model()->columnCount(); ++c)
        if (g.columnWidth(c) < g.horizontalHeader()->sectionSizeHint(c))
            out << g.model()->headerData(c, Qt::Horizontal).toString();
    return out;
}
}

void TstDataGrid::captionsAreNotCut()
{
    QFont f = QApplication::font();
    f.setPointSize(10);
    QApplication::setFont(f);
    const QStringList checks{QStringLiteral("流水号"), QStringLiteral("发货单号"), QStringLiteral("低于应该重量最低值"),
                             QStringLiteral("高于应该重量最高值（公斤）")};
    QStandardItemModel m;
    setCaptions(m, checks);
    DataGrid g;
    g.setModel(&m);
    g.show();
    QCOMPARE(cut(g), QStringList());
    QVERIFY(g.columnWidth(0) >= g.horizontalHeader()->defaultSectionSize()); // short captions keep the default

    // a screen's own width stands until the list is opened again
    g.setColumnWidth(2, 40);
    g.setColumnWidth(1, 0);
    QCOMPARE(g.columnWidth(2), 40);
    // the combined query hands the list other columns: their captions show whole too
    m.clear();
    setCaptions(m, {QStringLiteral("称重时间1"), QStringLiteral("车号"), QStringLiteral("计划单号和备用字段十的说明")});
    QCOMPARE(cut(g), QStringList());
    // a column the screen hid (width 0) stays hidden when captions change
    g.setColumnWidth(1, 0);
    m.setHeaderData(1, Qt::Horizontal, QStringLiteral("一个更长的车号标题文字"));
    QCOMPARE(g.columnWidth(1), 0);
    // a very long caption is held to 360 pixels
    m.setHeaderData(2, Qt::Horizontal, QString(80, QChar(0x91CD)));
    QCOMPARE(g.columnWidth(2), 360);
}

QTEST_MAIN(TstDataGrid)
#include "tst_datagrid.moc"
