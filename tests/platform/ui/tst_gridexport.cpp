/*
 * Exercises GridExport and DataGrid's export: file extensions and dialog filters, the content each
 * of the five formats writes, how csv and htm keep texts from being read as formulas, numbers or
 * dates, and the failure paths. Tests write through GridExport::write or DataGrid::exportTo and
 * read the files back, as text, or with ReadXlsxSheet for xlsx. Dialogs, message boxes and
 * progress windows are scripted through Modal::setHook, ScriptedBoxes and Progress::setHook.
 * Failures are judged by what stays on disk: an earlier file of the same name must come through
 * unchanged, and no extra file may remain.
 */
#include "platform/ui/datagrid.h"
#include "platform/ui/gridexport.h"
#include "platform/ui/modal.h"
#include "platform/base/progress.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/filesizelimit.h"
#include "tests/testkit/xlsxread.h"

#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

// Every row of a grid exported to each format and read back.
class TstGridExport : public QObject {
    Q_OBJECT
private slots:
    void extension_data();
    void extension();
    void dialogFilterNamesTheTypesInChinese();
    void everyFormatHoldsEveryRow_data();
    void everyFormatHoldsEveryRow();
    void xlsxCellsReadBack();
    void csvKeepsTextsAsText_data();
    void csvKeepsTextsAsText();
    void htmMarksTextCellsAsText();
    void emptyValuesStayEmpty_data();
    void emptyValuesStayEmpty();
    void dialogAppendsTheChosenExtension();
    void failedWriteIsShownAndKeepsTheOldFile();
    void fullFileSystemKeepsTheEarlierFile_data();
    void fullFileSystemKeepsTheEarlierFile();
    void selectedRowsInOrder();
    void spreadsheetOpensTextsAsTheyWere_data();
    void longExportShowsProgressAndCanBeStopped_data();
    void longExportShowsProgressAndCanBeStopped();
    void spreadsheetOpensTextsAsTheyWere();

private:
    // Three rows of awkward text: quotes, an apostrophe, a comma, a line break, HTML specials,
    // braces and a backslash, plus a zero weight and an empty remark. The weight is set in
    // EditRole as a double, so exports see a number.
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
    // A month of tickets: large enough that no format fits in a small file.
    static std::unique_ptr<QStandardItemModel> bigGrid(int rows)
    {
        // Row r gets 0202612 followed by r zero-padded to eight digits, a plate from r × 7919 mod
        // 100000 padded to five digits, and a weight of 15000 plus (r × 37 mod 20000) / 2. For r =
        // 1 that is 020261200000001, 苏A07919 and 15018.5.
        auto m = std::make_unique<QStandardItemModel>(rows, 4);
        m->setHorizontalHeaderLabels({QStringLiteral("流水号"), QStringLiteral("车号"), QStringLiteral("毛重"),
                                      QStringLiteral("备注")});
        for (int r = 0; r < rows; ++r) {
            m->setData(m->index(r, 0), QStringLiteral("0202612%1").arg(r, 8, 10, QLatin1Char('0')));
            m->setData(m->index(r, 1), QStringLiteral("苏A%1").arg(r * 7919 % 100000, 5, 10, QLatin1Char('0')));
            m->setData(m->index(r, 2), 15000.0 + (r * 37 % 20000) / 2.0, Qt::EditRole);
            m->setData(m->index(r, 3), QStringLiteral("第%1车 煤").arg(r));
        }
        return m;
    }
};

void TstGridExport::extension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    // Filters 1 to 5 are xlsx, txt, csv, htm and rtf, the order of dialogFilter. The extension is
    // appended unless the name already ends with it in any case, so a.xls becomes a.xls.xlsx and
    // a.csv saved as rtf becomes a.csv.rtf.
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

// The export dialog's file types are named in the program's language, and each chosen name
// gives its format back.
void TstGridExport::dialogFilterNamesTheTypesInChinese()
{
    QCOMPARE(GridExport::dialogFilter(), QStringLiteral("Excel 文档 (*.xlsx);;文本文件 (*.txt);;逗号分隔文件 (*.csv);;"
                                                        "网页文件 (*.htm);;RTF 文档 (*.rtf)"));
    for (int i = 1; i <= 5; ++i) {
        const auto f = GridExport::formatOfFilter(QString::number(i));
        // filter(f) must give back a text that formatOfFilter maps to the same format, for each of
        // the five.
        QCOMPARE(GridExport::formatOfFilter(GridExport::filter(f)), f);
    }
}

void TstGridExport::everyFormatHoldsEveryRow_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("expected"); // pieces the file must hold, in order
    // Txt separates fields with tabs and ends rows with CR LF; the line break in the remark
    // becomes a space.
    QTest::newRow("txt") << int(GridExport::Format::Txt)
                         << QStringList{"车号\t毛重\t备注\r\n", "苏A12345\t32.04\t它's \"好\", 对\r\n",
                                        "O'Neil\t15.5\t两行 第二行 <b>&\r\n", "{x}\\y\t0\t\r\n"};
    // Csv quotes a field holding a comma, a quote or a line break, doubles its inner quotes, and
    // keeps the line break inside the quotes.
    QTest::newRow("csv") << int(GridExport::Format::Csv)
                         << QStringList{"车号,毛重,备注\r\n", "苏A12345,32.04,\"它's \"\"好\"\", 对\"\r\n",
                                        "O'Neil,15.5,\"两行\n第二行 <b>&\"\r\n", "{x}\\y,0,\r\n"};
    // Htm escapes quotes, angle brackets and ampersands, turns the line break into <br>,
    // right-aligns the number and writes the empty remark as an empty cell.
    QTest::newRow("htm") << int(GridExport::Format::Htm)
                         << QStringList{"<th>车号</th>", "它's &quot;好&quot;, 对</td>",
                                        "两行<br>第二行 &lt;b&gt;&amp;</td>", "{x}\\y</td>",
                                        "<td align=\"right\">0</td><td></td>"};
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
    // write returns an empty string on success and a message otherwise.
    QCOMPARE(GridExport::write(*m, file, GridExport::Format(format)), QString());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The pieces must occur in the given order: each search starts just past the previous match,
    // so text matched earlier cannot satisfy a later piece.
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
    // After a successful write, no file remains under the target name plus .part.
    QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
}

// What a spreadsheet program would run as a formula or read as a number or a date opens as the
// text it was; numbers stay numbers; nothing else is touched.
void TstGridExport::csvKeepsTextsAsText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    // Text a spreadsheet would take as a number, date or formula, or text starting with =, +, -,
    // @, a tab or a carriage return, is written as an = formula around the quoted text, with every
    // quote doubled for csv. The field for 0012 is thus the formula ="0012" inside csv quotes.
    QTest::newRow("ticket number, leading zero") << QVariant("020261212000003") << "\"=\"\"020261212000003\"\"\"";
    QTest::newRow("18 digits") << QVariant("123456789012345678") << "\"=\"\"123456789012345678\"\"\"";
    QTest::newRow("code 0012") << QVariant("0012") << "\"=\"\"0012\"\"\"";
    QTest::newRow("1/2 is no date") << QVariant("1/2") << "\"=\"\"1/2\"\"\"";
    QTest::newRow("date text") << QVariant("2026-12-12 08:00:00") << "\"=\"\"2026-12-12 08:00:00\"\"\"";
    QTest::newRow("formula") << QVariant("=1+2") << "\"=\"\"=1+2\"\"\"";
    QTest::newRow("plus") << QVariant("+1+2") << "\"=\"\"+1+2\"\"\"";
    QTest::newRow("minus") << QVariant("-2+3 扣杂") << "\"=\"\"-2+3 扣杂\"\"\"";
    QTest::newRow("at") << QVariant("@SUM(A1)") << "\"=\"\"@SUM(A1)\"\"\"";
    QTest::newRow("tab") << QVariant("\t=1") << "\"=\"\"\t=1\"\"\"";
    QTest::newRow("carriage return") << QVariant("\r=1") << "\"=\"\"\r=1\"\"\"";
    QTest::newRow("formula with quotes") << QVariant("=\"a\",1") << "\"=\"\"=\"\"\"\"a\"\"\"\",1\"\"\"";
    // A plate, or text with such a character only later on, like 见=1, stays as it is; a comma
    // alone only adds the csv quotes.
    QTest::newRow("plate") << QVariant("苏A12345") << "苏A12345";
    QTest::newRow("remark with comma") << QVariant("煤, 块") << "\"煤, 块\"";
    QTest::newRow("formula inside") << QVariant("见=1") << "见=1";
    // Number-typed values are written plain, a negative one included, and a null number as an
    // empty field.
    QTest::newRow("number") << QVariant(32.04) << "32.04";
    QTest::newRow("negative number") << QVariant(-5.5) << "-5.5";
    QTest::newRow("whole number") << QVariant(qlonglong(20261212000003)) << "20261212000003";
    QTest::newRow("empty number") << QVariant(QMetaType::fromType<double>()) << "";
    QTest::newRow("empty text") << QVariant(QString()) << "";
    const QString longFormula = QStringLiteral("=") + QString(300, QLatin1Char('1'));
    // A text longer than 255 characters is not wrapped in a formula; it is written with an
    // apostrophe before it, inside csv quotes.
    QTest::newRow("over 255 characters") << QVariant(longFormula) << QStringLiteral("\"'") + longFormula + QStringLiteral("\"");
}

void TstGridExport::csvKeepsTextsAsText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QCOMPARE(GridExport::csvCell(value), field);
}

// Text cells carry the text number format, in the forms both kinds of spreadsheet programs read;
// number cells do not, and an empty cell has neither.
void TstGridExport::htmMarksTextCellsAsText()
{
    QStandardItemModel m(1, 4);
    m.setHorizontalHeaderLabels({QStringLiteral("磅单号"), QStringLiteral("毛重"), QStringLiteral("件数"),
                                 QStringLiteral("备注")});
    m.setData(m.index(0, 0), QStringLiteral("020261212000003"));
    m.setData(m.index(0, 1), 32.04);
    m.setData(m.index(0, 2), QVariant(QMetaType::fromType<double>()));
    m.setData(m.index(0, 3), QStringLiteral("=1+2"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.htm"));
    QCOMPARE(GridExport::write(m, file, GridExport::Format::Htm), QString());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The style and sdnum attributes both set the text number format, one for each kind of
    // spreadsheet program.
    const QString asText = QStringLiteral("<td style=\"mso-number-format:'\\@'\" sdnum=\"2052;0;@\">");
    // Only the two text cells carry the attributes: the number is right-aligned, and the null
    // double becomes a bare empty cell.
    QVERIFY2(text.contains(asText + QStringLiteral("020261212000003</td><td align=\"right\">32.04</td><td></td>")
                           + asText + QStringLiteral("=1+2</td>")),
             qPrintable(text));
}

// An empty value of a number column (a null from the server) is written empty, not 0.
void TstGridExport::emptyValuesStayEmpty_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("row"); // the row as written
    QTest::newRow("txt") << int(GridExport::Format::Txt) << "苏A1\t\t\t\t3\r\n";
    QTest::newRow("csv") << int(GridExport::Format::Csv) << "苏A1,,,,3\r\n";
    QTest::newRow("htm") << int(GridExport::Format::Htm)
                         << "苏A1</td><td></td><td></td><td></td><td align=\"right\">3</td></tr>";
    // The rtf row is matched from A1 because the plate's first character is written as an escape.
    QTest::newRow("rtf") << int(GridExport::Format::Rtf)
                         << "A1\\cell\n\\pard\\intbl \\cell\n\\pard\\intbl \\cell\n\\pard\\intbl \\cell\n"
                            "\\pard\\intbl 3\\cell\n";
}

void TstGridExport::emptyValuesStayEmpty()
{
    QFETCH(int, format);
    QFETCH(QString, row);
    QStandardItemModel m(1, 5);
    m.setHorizontalHeaderLabels({QStringLiteral("车号"), QStringLiteral("件数"), QStringLiteral("单价"),
                                 QStringLiteral("金额"), QStringLiteral("毛重")});
    m.setData(m.index(0, 0), QStringLiteral("苏A1"));
    m.setData(m.index(0, 1), QVariant(QMetaType::fromType<double>()));
    m.setData(m.index(0, 2), QVariant(QMetaType::fromType<double>()));
    m.setData(m.index(0, 3), QVariant(QMetaType::fromType<int>()));
    m.setData(m.index(0, 4), 3.0);
    // The model must really hold a null here; otherwise the empty fields would prove nothing.
    QVERIFY(m.data(m.index(0, 1)).isNull());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out"));
    QCOMPARE(GridExport::write(m, file, GridExport::Format(format)), QString());
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY2(text.contains(row), qPrintable(text));
}

void TstGridExport::dialogAppendsTheChosenExtension()
{
    QTemporaryDir dir;
    const auto m = grid();
    DataGrid g;
    g.setModel(m.get());
    const QString chosen = dir.filePath(QStringLiteral("过磅记录"));
    QString note;
    // The hook answers the file dialog instead of showing it. It reads the csv note label if there
    // is one, picks the third filter (csv) and a name without an extension, and accepts.
    Modal::setHook([&](QDialog& d) {
        auto& fd = dynamic_cast<QFileDialog&>(d);
        if (const auto* l = fd.findChild<QLabel*>(QStringLiteral("csvNote")))
            note = l->text();
        fd.selectNameFilter(GridExport::dialogFilter().split(QStringLiteral(";;")).at(2)); // csv
        fd.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    const bool written = g.exportWithDialog();
    // The hook is cleared before the checks, so a failing check does not leave later dialogs
    // scripted.
    Modal::setHook({});
    QVERIFY(written);
    // The chosen name had no extension, so the export must have added .csv.
    QVERIFY(QFile::exists(chosen + QStringLiteral(".csv")));
    QCOMPARE(note, GridExport::csvNote()); // the dialog says what the csv does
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
    // exportTo takes the filter number, where 3 is csv, and returns an empty string when the write
    // fails; the missing folder makes it fail with a box.
    QCOMPARE(g.exportTo(dir.filePath(QStringLiteral("no/such/folder/x")), 3), QString());
    VERIFY_BOXES(boxes);
    // an xlsx that cannot take the place of what is there (a folder of that name) leaves it
    const QString old = dir.filePath(QStringLiteral("keep.xlsx"));
    // A folder named keep.xlsx with a file inside stands where the export would go. The export
    // must fail and leave both the folder and its file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("keep.xlsx")));
    QFile inside(old + QStringLiteral("/inside"));
    QVERIFY(inside.open(QIODevice::WriteOnly));
    inside.close();
    ScriptedBoxes boxes2;
    boxes2.expectPrefix(QStringLiteral("导出失败：无法写入文件 ") + old);
    QCOMPARE(g.exportTo(old, 1), QString());
    VERIFY_BOXES(boxes2);
    QVERIFY(QFileInfo(old).isDir());
    QVERIFY(inside.exists());
}

// The file system fills while the export is written: every format fails with a message and the
// earlier export stays as it was, whether the export file itself or (xlsx) the library's own
// scratch files meet the full disk.
void TstGridExport::fullFileSystemKeepsTheEarlierFile_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("room"); // the room left, as a share of the whole export's size
    // Room 0.5 puts the limit at half the finished file. For xlsx, 2.0 is twice the finished file,
    // so that row can only fail where a scratch worksheet larger than the finished file meets the
    // limit.
    QTest::newRow("xlsx, file cut") << int(GridExport::Format::Xlsx) << 0.5;
    QTest::newRow("xlsx, worksheet cut") << int(GridExport::Format::Xlsx) << 2.0;
    QTest::newRow("txt") << int(GridExport::Format::Txt) << 0.5;
    QTest::newRow("csv") << int(GridExport::Format::Csv) << 0.5;
    QTest::newRow("htm") << int(GridExport::Format::Htm) << 0.5;
    QTest::newRow("rtf") << int(GridExport::Format::Rtf) << 0.5;
}

void TstGridExport::fullFileSystemKeepsTheEarlierFile()
{
    QFETCH(int, format);
    QFETCH(double, room);
    const auto f = GridExport::Format(format);
    QTemporaryDir dir;
    const auto m = bigGrid(20000);
    // the size of the whole export, written once with room to spare
    const QString whole = dir.filePath(QStringLiteral("whole.") + GridExport::extension(f));
    QCOMPARE(GridExport::write(*m, whole, f), QString());
    const qint64 size = QFileInfo(whole).size();
    // The export must be large enough that a limit derived from its size cuts into real output.
    QVERIFY(size > 100000);

    const QString target = dir.filePath(QStringLiteral("过磅记录.") + GridExport::extension(f));
    const QByteArray earlier("the earlier export");
    {
        QFile e(target);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.write(earlier);
    }
    DataGrid g;
    g.setModel(m.get());
    ScriptedBoxes boxes;
    boxes.expectPrefix(QStringLiteral("导出失败：无法写入文件 ") + target);
    QString written = QStringLiteral("not run");
    {
        // The limit is size times room, so a 1000000-byte export with room 0.5 may grow only to
        // 500000 bytes; the limit object lives only inside this block.
        FileSizeLimit full(rlim_t(size * room));
        QVERIFY(full.ok());
        written = g.exportTo(target, format);
    }
    QCOMPARE(written, QString());
    VERIFY_BOXES(boxes);
    QFile e(target);
    QVERIFY(e.open(QIODevice::ReadOnly));
    // The earlier content must survive byte for byte.
    QCOMPARE(e.readAll(), earlier);
    // nothing is left behind under a temporary name
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

void TstGridExport::selectedRowsInOrder()
{
    const auto m = grid();
    DataGrid g;
    g.setModel(m.get());
    g.show();
    // Rows are selected as 2 and then 0, yet selectedRowNumbers must list them ascending.
    g.selectionModel()->select(m->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    g.selectionModel()->select(m->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(g.selectedRowNumbers(), QList<int>({0, 2}));
    g.clearSelection();
    // With no selection, the current row alone counts.
    g.setCurrentIndex(m->index(1, 0));
    g.clearSelection();
    QCOMPARE(g.selectedRowNumbers(), QList<int>({1}));
}

void TstGridExport::spreadsheetOpensTextsAsTheyWere_data()
{
    QTest::addColumn<int>("format");
    // the text import a spreadsheet offers for a csv: comma, double quotes, UTF-8
    QTest::addColumn<QString>("filter");
    QTest::newRow("csv") << int(GridExport::Format::Csv) << "CSV:44,34,76,1";
    QTest::newRow("htm") << int(GridExport::Format::Htm) << "calc_HTML_WebQuery";
}

// A real spreadsheet program opens the csv and the htm: ticket numbers, codes, digit strings and
// remarks that look like formulas or dates come back as the texts they were (nothing is run),
// and numbers as numbers.
void TstGridExport::spreadsheetOpensTextsAsTheyWere()
{
    QFETCH(int, format);
    QFETCH(QString, filter);
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // Without soffice on the path, the test is skipped.
    if (office.isEmpty())
        QSKIP("no spreadsheet program (soffice) is installed");
    const QStringList texts = {QStringLiteral("020261212000003"), QStringLiteral("123456789012345678"), QStringLiteral("0012"),
                               QStringLiteral("1/2"), QStringLiteral("2026-12-12"), QStringLiteral("=1+2"),
                               QStringLiteral("=HYPERLINK(\"http://x\",\"y\")"), QStringLiteral("+1+2"), QStringLiteral("-2+3 扣杂"),
                               QStringLiteral("@SUM(A1)"), QStringLiteral("苏A12345"), QStringLiteral("煤, 块 \"特\"")};
    QStandardItemModel m(int(texts.size()), 2);
    m.setHorizontalHeaderLabels({QStringLiteral("文字"), QStringLiteral("净重")});
    for (int r = 0; r < texts.size(); ++r) {
        m.setData(m.index(r, 0), texts[r]);
        m.setData(m.index(r, 1), 32040.5 + r);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(format == int(GridExport::Format::Csv) ? QStringLiteral("out.csv") : QStringLiteral("out.htm"));
    QCOMPARE(GridExport::write(m, file, GridExport::Format(format)), QString());
    QProcess p;
    // A profile inside the temporary folder keeps the conversion away from any existing user
    // profile. The file is opened headless with the given import filter and saved as xlsx into
    // opened.
    p.start(office, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                     QStringLiteral("--headless"), QStringLiteral("--infilter=") + filter, QStringLiteral("--convert-to"),
                     QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.filePath(QStringLiteral("opened")), file});
    QVERIFY(p.waitForFinished(150000));
    QString error;
    const QVector<QStringList> rows = ReadXlsxSheet(dir.filePath(QStringLiteral("opened/out.xlsx")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error + QString::fromUtf8(p.readAllStandardError())));
    // One header row plus one row per text; each text must come back unchanged, and each weight as
    // the number 32040.5 + r.
    QCOMPARE(rows.size(), texts.size() + 1);
    for (int r = 0; r < texts.size(); ++r) {
        QCOMPARE(rows[r + 1].value(0), texts[r]);
        QCOMPARE(rows[r + 1].value(1).toDouble(), 32040.5 + r);
    }
}

void TstGridExport::longExportShowsProgressAndCanBeStopped_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("stop");
    // The loop relies on Xlsx to Rtf being consecutive enum values. It adds a stopped row and a
    // completed row for each format, named by its extension.
    for (int f = int(GridExport::Format::Xlsx); f <= int(GridExport::Format::Rtf); ++f) {
        QTest::addRow("%s, stopped", qPrintable(GridExport::extension(GridExport::Format(f)))) << f << true;
        QTest::addRow("%s, to its end", qPrintable(GridExport::extension(GridExport::Format(f)))) << f << false;
    }
}

// A long export says how far it is; stopped, it writes nothing and the earlier file stays.
void TstGridExport::longExportShowsProgressAndCanBeStopped()
{
    QFETCH(int, format);
    QFETCH(bool, stop);
    // The fake progress view appends each text to the list the hook shares; the hook itself
    // records the window title first.
    struct View : Progress::View {
        QStringList* texts;
        bool stop;
        void setText(const QString& t) override { texts->append(t); }
        bool cancelRequested() override { return stop && texts->size() >= 4; } // the title, 0, 1000, 2000
    };
    QStringList texts;
    Progress::setHook([&](const QString& title) {
        texts << title;
        auto v = std::make_unique<View>();
        v->texts = &texts;
        v->stop = stop;
        return std::unique_ptr<Progress::View>(std::move(v));
    });
    // The rows exceed kProgressFrom by 2000, and the run must report the text for 2000 written
    // rows.
    const int rows = GridExport::kProgressFrom + 2000;
    QStandardItemModel m(rows, 2);
    for (int r = 0; r < rows; ++r) {
        m.setData(m.index(r, 0), QStringLiteral("苏A%1").arg(r));
        m.setData(m.index(r, 1), r * 1.5);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.") + GridExport::extension(GridExport::Format(format)));
    const QByteArray earlier("the earlier export");
    {
        QFile f(file);
        // An earlier file under the target name shows whether a stopped export leaves it alone.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
    }
    const QString result = GridExport::write(m, file, GridExport::Format(format));
    // The hook is cleared before the checks, so a failed check does not leave it in place for
    // other tests.
    Progress::setHook({});
    QCOMPARE(texts.value(0), QStringLiteral("导出数据"));
    QVERIFY(texts.contains(QStringLiteral("已写出 2000 / %1 行").arg(rows)));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    if (stop) {
        QCOMPARE(result, GridExport::cancelledText());
        QCOMPARE(f.readAll(), earlier);
        // A stopped export leaves only the earlier file in the folder, with no temporary file
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    } else {
        QCOMPARE(result, QString());
        // A completed export replaces the 18 earlier bytes with the whole export.
        QVERIFY(f.size() > 10000);
    }
}

QTEST_MAIN(TstGridExport)
#include "tst_gridexport.moc"
