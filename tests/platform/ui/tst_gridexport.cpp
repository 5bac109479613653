#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/modal.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/xlsxread.h"

#include <QFileDialog>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

// Every row of a grid exported to each format and read back.
class TstGridExport : public QObject {
    Q_OBJECT
private slots:
    void extension_data();
    void extension();
    void everyFormatHoldsEveryRow_data();
    void everyFormatHoldsEveryRow();
    void xlsxCellsReadBack();
    void dialogAppendsTheChosenExtension();
    void failedWriteIsShownAndKeepsTheOldFile();
    void selectedRowsInOrder();

private:
    static std::unique_ptr<QStandardItemModel> grid()
    {
        auto m = std::make_unique<QStandardItemModel>(0, 3);
        m->setHorizontalHeaderLabels({QStringLiteral("车号"), QStringLiteral("毛重"), QStringLiteral("备注")});
        auto row = [&](const QString& plate, double gross, const QString& note) {
            QList<QStandardItem*> items;
            items << new QStandardItem(plate);
            auto* g = new QStandardItem;
            g->setData(gross, Qt::EditRole);
            items << g << new QStandardItem(note);
            m->appendRow(items);
        };
        row(QStringLiteral("苏A12345"), 32.04, QStringLiteral("它's \"好\", 对"));
        row(QStringLiteral("O'Neil"), 15.5, QStringLiteral("两行\n第二行 <b>&"));
        row(QStringLiteral("{x}\\y"), 0, QString());
        return m;
    }
};

void TstGridExport::extension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("xlsx appended") << "/t/a" << 1 << "/t/a.xlsx";
    QTest::newRow("xlsx kept, any case") << "/t/a.XLSX" << 1 << "/t/a.XLSX";
    QTest::newRow("old xls gets xlsx") << "/t/a.xls" << 1 << "/t/a.xls.xlsx";
    QTest::newRow("txt") << "/t/a.txt" << 2 << "/t/a.txt";
    QTest::newRow("csv appended") << "/t/记录" << 3 << "/t/记录.csv";
    QTest::newRow("htm kept") << "/t/a.Htm" << 4 << "/t/a.Htm";
    QTest::newRow("rtf to csv name") << "/t/a.csv" << 5 << "/t/a.csv.rtf";
}

void TstGridExport::extension()
{
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(QString, written);
    QCOMPARE(GridExport::withExtension(name, GridExport::formatOfFilter(QString::number(filter))), written);
}

void TstGridExport::everyFormatHoldsEveryRow_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("expected"); // pieces the file must hold, in order
    QTest::newRow("txt") << int(GridExport::Format::Txt)
                         << QStringList{"车号\t毛重\t备注\r\n", "苏A12345\t32.04\t它's \"好\", 对\r\n",
                                        "O'Neil\t15.5\t两行 第二行 <b>&\r\n", "{x}\\y\t0\t\r\n"};
    QTest::newRow("csv") << int(GridExport::Format::Csv)
                         << QStringList{"车号,毛重,备注\r\n", "苏A12345,32.04,\"它's \"\"好\"\", 对\"\r\n",
                                        "O'Neil,15.5,\"两行\n第二行 <b>&\"\r\n", "{x}\\y,0,\r\n"};
    QTest::newRow("htm") << int(GridExport::Format::Htm)
                         << QStringList{"<th>车号</th>", "<td>它's &quot;好&quot;, 对</td>",
                                        "<td>两行<br>第二行 &lt;b&gt;&amp;</td>", "<td>{x}\\y</td>"};
    QTest::newRow("rtf") << int(GridExport::Format::Rtf)
                         << QStringList{"\\b \\u-28826?\\u21495?\\b0", "\\u-32049?A12345", "O'Neil", "\\{x\\}\\\\y"};
}

void TstGridExport::everyFormatHoldsEveryRow()
{
    QFETCH(int, format);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const auto m = grid();
    const QString file = dir.filePath(QStringLiteral("out"));
    QCOMPARE(GridExport::write(*m, file, GridExport::Format(format)), QString());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    qsizetype at = 0;
    for (const QString& piece : expected) {
        const qsizetype found = text.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("missing after %1: %2\n%3").arg(at).arg(piece, text)));
        at = found + piece.size();
    }
}

void TstGridExport::xlsxCellsReadBack()
{
    QTemporaryDir dir;
    const auto m = grid();
    const QString file = dir.filePath(QStringLiteral("out.xlsx"));
    QCOMPARE(GridExport::write(*m, file, GridExport::Format::Xlsx), QString());
    QString error;
    const QVector<QStringList> rows = ReadXlsxSheet(file, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0], QStringList({QStringLiteral("车号"), QStringLiteral("毛重"), QStringLiteral("备注")}));
    QCOMPARE(rows[1], QStringList({QStringLiteral("苏A12345"), QStringLiteral("32.04"), QStringLiteral("它's \"好\", 对")}));
    QCOMPARE(rows[2][2], QStringLiteral("两行\n第二行 <b>&"));
    QCOMPARE(rows[3][1], QStringLiteral("0"));
    QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
}

void TstGridExport::dialogAppendsTheChosenExtension()
{
    QTemporaryDir dir;
    const auto m = grid();
    DataGrid g;
    g.setModel(m.get());
    const QString chosen = dir.filePath(QStringLiteral("过磅记录"));
    Modal::setHook([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        fd.selectNameFilter(GridExport::dialogFilter().split(QStringLiteral(";;")).at(2)); // csv
        fd.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    const bool written = g.exportWithDialog();
    Modal::setHook({});
    QVERIFY(written);
    QVERIFY(QFile::exists(chosen + QStringLiteral(".csv")));
    // cancel writes nothing
    Modal::setHook([](QDialog&) { return int(QDialog::Rejected); });
    QVERIFY(!g.exportWithDialog());
    Modal::setHook({});
}

void TstGridExport::failedWriteIsShownAndKeepsTheOldFile()
{
    QTemporaryDir dir;
    const auto m = grid();
    DataGrid g;
    g.setModel(m.get());
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("导出失败：无法写入文件"));
    QCOMPARE(g.exportTo(dir.filePath(QStringLiteral("no/such/folder/x")), 3), QString());
    VERIFY_BOXES(boxes);
    // an xlsx that cannot be written leaves the earlier file as it was
    const QString old = dir.filePath(QStringLiteral("keep.xlsx"));
    QFile f(old);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("earlier");
    f.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("keep.xlsx.part"))); // the temporary name is taken
    ScriptedBoxes boxes2;
    boxes2.expectPrefix(QStringLiteral("导出失败："));
    QCOMPARE(g.exportTo(old, 1), QString());
    VERIFY_BOXES(boxes2);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier"));
}

void TstGridExport::selectedRowsInOrder()
{
    const auto m = grid();
    DataGrid g;
    g.setModel(m.get());
    g.show();
    g.selectionModel()->select(m->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g.selectionModel()->select(m->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(g.selectedRowNumbers(), QList<int>({0, 2}));
    g.clearSelection();
    g.setCurrentIndex(m->index(1, 0));
    g.clearSelection();
    QCOMPARE(g.selectedRowNumbers(), QList<int>({1}));
}

QTEST_MAIN(TstGridExport)
#include "tst_gridexport.moc"
