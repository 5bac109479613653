// Template files: the golden .rmf and .rls files load into the model they describe and are
// written back byte for byte (an object of an unknown kind included); damaged files are refused
// with a message. A damaged dialog page does not refuse the file: its whole controls are kept and
// what was left out is named.
#include "platform/report/templateio.h"

#include <QtTest>

using namespace Report;

// Each private slot is one Qt Test test; each _data slot feeds the rows of the slot it is named
// after.
class TstTemplateIo : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void ticketModel();
    void listModel();
    void objectsModel();
    void damaged_data();
    void damaged();
    void missingFile();
    void fitOfOlderFiles_data();
    void fitOfOlderFiles();
    void dialogModel();
    void damagedDialog_data();
    void damagedDialog();
};

namespace {
QString golden(const QString& name)
{
    // REPORT_GOLDEN_DIR is a string literal supplied at build time; adjacent literals concatenate
    // before QStringLiteral sees them.
    return QStringLiteral(REPORT_GOLDEN_DIR "/") + name;
}
QByteArray readAll(const QString& path)
{
    QFile f(path);
    // An unreadable file yields an empty array, so a failed save shows up as a mismatch instead of
    // an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

void TstTemplateIo::roundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("ticket") << QStringLiteral("ticket.rmf");
    QTest::newRow("list") << QStringLiteral("list.rls");
    QTest::newRow("objects") << QStringLiteral("objects.rmf");
    QTest::newRow("dialog") << QStringLiteral("dialog.rls");
}

void TstTemplateIo::roundTrip()
{
    QFETCH(QString, file);
    Template t;
    QString error;
    QVERIFY2(TemplateIo::load(golden(file), &t, &error), qPrintable(error));
    // load records the path it read in fileName.
    QCOMPARE(t.fileName, golden(file));
    QTemporaryDir dir;
    const QString copy = dir.filePath(file);
    QVERIFY2(TemplateIo::save(t, copy, &error), qPrintable(error));
    // Compared as decoded UTF-8 text, so a failure prints readable Chinese. The saved copy must
    // match the golden file exactly.
    QCOMPARE(QString::fromUtf8(readAll(copy)), QString::fromUtf8(readAll(golden(file))));
    Template again;
    QVERIFY2(TemplateIo::load(copy, &again, &error), qPrintable(error));
    // Reloading the copy must give a model equal to the first by operator==.
    QVERIFY(again == t);
}

void TstTemplateIo::ticketModel()
{
    Template t;
    QString error;
    QVERIFY2(TemplateIo::load(golden(QStringLiteral("ticket.rmf")), &t, &error), qPrintable(error));
    QCOMPARE(t.page.paperName, QStringLiteral("Custom"));
    QCOMPARE(t.page.pageSize(), QSize(2410, 1400));
    // From the page size 2410×1400 this rectangle leaves margins of 50 at left and right and 60 at
    // top and bottom: 2410−100=2310 and 1400−120=1280.
    QCOMPARE(t.page.printableRect(), QRect(50, 60, 2310, 1280));
    QCOMPARE(t.variables, QStringList{QStringLiteral("dwmc")});
    QCOMPARE(t.bands.size(), 3);
    const Band& detail = t.bands[1];
    QCOMPARE(detail.type, BandType::Detail);
    QCOMPARE(detail.objects.size(), 5);
    const Object& money = detail.objects[3];
    // A text can span lines, and a function call and a field can mix in one object.
    QCOMPARE(money.text, QStringLiteral("金额大写：[CapitalMoney([金额])]\n备注：[备注]"));
    QCOMPARE(money.align, int(Qt::AlignLeft | Qt::AlignTop));
    QVERIFY(money.wordWrap);
    QVERIFY(money.font.italic && money.font.underline && !money.font.bold);
    QCOMPARE(detail.objects[2].decimals, 2);
    QCOMPARE(detail.objects[1].borders, int(AllBorders));
    const Object& photo = detail.objects[4];
    QCOMPARE(photo.kind, ObjectKind::Picture);
    QCOMPARE(photo.pictureField, QStringLiteral("照片"));
    QCOMPARE(photo.rect, QRect(1400, 0, 800, 600));
    const Object& rule = t.bands[0].objects[1];
    QCOMPARE(rule.kind, ObjectKind::Line);
    QCOMPARE(rule.lineWidth, 5);
}

void TstTemplateIo::listModel()
{
    Template t;
    QString error;
    QVERIFY2(TemplateIo::load(golden(QStringLiteral("list.rls")), &t, &error), qPrintable(error));
    QCOMPARE(t.page.orientation, Orientation::Landscape);
    // In landscape the returned size is wider than it is tall.
    QCOMPARE(t.page.pageSize(), QSize(2970, 2100));
    QCOMPARE(t.groupExpressions(), QStringList{QStringLiteral("[货名]")});
    QCOMPARE(t.bandsOf(BandType::GroupFooter).size(), 1);
    // Borders are a bit set; this detail cell has left, right and bottom but no top.
    QCOMPARE(t.firstBand(BandType::Detail)->objects[0].borders, int(Left | Right | Bottom));
}

// Barcodes, charts, rich text, check boxes, diagonals and angled labels with all their
// attributes; an element of a kind this program does not know stays whole in its place.
void TstTemplateIo::objectsModel()
{
    Template t;
    QString error;
    QVERIFY2(TemplateIo::load(golden(QStringLiteral("objects.rmf")), &t, &error), qPrintable(error));
    const QVector<Object>& o = t.bands[0].objects;
    QCOMPARE(o.size(), 9);
    QCOMPARE(o[0].kind, ObjectKind::Barcode);
    QCOMPARE(o[0].barcodeType, QStringLiteral("code128"));
    QCOMPARE(o[0].text, QStringLiteral("[单号]"));
    QVERIFY(o[0].showText);
    QCOMPARE(o[1].barcodeType, QStringLiteral("qr"));
    QVERIFY(!o[1].showText);
    QCOMPARE(o[1].borders, int(AllBorders));
    QCOMPARE(o[2].kind, ObjectKind::Chart);
    QCOMPARE(o[2].chartType, QStringLiteral("bar"));
    QCOMPARE(o[2].chartValues, QStringLiteral("[净重]"));
    QCOMPARE(o[2].chartLabels, QStringLiteral("[货名]"));
    QCOMPARE(o[2].decimals, 2);
    QCOMPARE(o[2].font.pointSize, 8.0);
    QCOMPARE(o[3].chartType, QStringLiteral("pie"));
    QCOMPARE(o[3].chartValues, QStringLiteral("[毛重];[皮重]"));
    QVERIFY(o[3].chartLabels.isEmpty());
    QCOMPARE(o[4].kind, ObjectKind::RichText);
    QCOMPARE(o[4].text, QStringLiteral("<b>车号：</b><i>[车号]</i>"));
    QCOMPARE(o[4].fit, TextFit::Shrink);
    QCOMPARE(o[5].kind, ObjectKind::CheckBox);
    QCOMPARE(o[5].text, QStringLiteral("[已付]"));
    QCOMPARE(o[6].kind, ObjectKind::Diagonal);
    QVERIFY(o[6].diagonalUp);
    QCOMPARE(o[6].penStyle, int(Qt::DashDotLine));
    QCOMPARE(o[6].lineWidth, 5);
    QCOMPARE(o[7].kind, ObjectKind::Angled);
    QCOMPARE(o[7].angle, -22.5);
    QCOMPARE(o[7].align, int(Qt::AlignHCenter | Qt::AlignVCenter));
    QVERIFY(o[7].font.bold);
    QCOMPARE(o[8].kind, ObjectKind::Unknown);
    QCOMPARE(o[8].name, QStringLiteral("dial"));
    QCOMPARE(o[8].rect, QRect(0, 820, 200, 60));
    // The unknown element is kept as raw XML, attributes and children included, so that saving can
    // write it back.
    QVERIFY2(o[8].unknownXml.contains(QStringLiteral("needle=\"red\"")) && o[8].unknownXml.contains(QStringLiteral("<scale")),
             qPrintable(o[8].unknownXml));
    // A type this program does not know is kept as written (the object prints as a marked box).
    Template odd;
    // Unknown barcode and chart types are not errors: fromXml keeps the strings, and toXml writes
    // them out again.
    QVERIFY2(TemplateIo::fromXml("<report><band type=\"Detail\"><barcode type=\"aztec\"/><chart type=\"radar\"/></band></report>",
                                 &odd, &error), qPrintable(error));
    QCOMPARE(odd.bands[0].objects[0].barcodeType, QStringLiteral("aztec"));
    QCOMPARE(odd.bands[0].objects[1].chartType, QStringLiteral("radar"));
    QVERIFY(TemplateIo::toXml(odd).contains("type=\"aztec\""));
}

void TstTemplateIo::damaged_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // Input that is not XML, and a root other than report, both give the same "not a report"
    // message.
    QTest::newRow("not xml") << QByteArray("RMF\x01\x02binary") << QStringLiteral("不是报表格式文件");
    QTest::newRow("other root") << QByteArray("<html/>") << QStringLiteral("不是报表格式文件");
    // A truncated document reports the line where parsing failed.
    QTest::newRow("cut off") << QByteArray("<report><band type=\"Detail\" height=\"80\">")
                             << QStringLiteral("第 1 行");
    QTest::newRow("band type") << QByteArray("<report><band type=\"Middle\"/></report>")
                               << QStringLiteral("区域类型无效：Middle");
    QTest::newRow("number") << QByteArray("<report><band type=\"Detail\" height=\"8x\"/></report>")
                            << QStringLiteral("属性 height 不是整数：8x");
    QTest::newRow("alignment") << QByteArray("<report><band type=\"Detail\"><text align=\"middle\"/></band></report>")
                               << QStringLiteral("属性 align 的值无效：middle");
    QTest::newRow("object outside band") << QByteArray("<report><text/></report>")
                                         << QStringLiteral("对象不在区域内");
    QTest::newRow("line style") << QByteArray("<report><band type=\"Detail\"><diagonal style=\"wavy\"/></band></report>")
                                << QStringLiteral("属性 style 的值无效：wavy");
    QTest::newRow("angle") << QByteArray("<report><band type=\"Detail\"><angled angle=\"steep\"/></band></report>")
                           << QStringLiteral("属性 angle 不是数字：steep");
    QTest::newRow("unknown element outside a band") << QByteArray("<report><gauge/></report>") << QStringLiteral("未知元素：gauge");
    QTest::newRow("paper") << QByteArray("<report><page width=\"0\"/></report>") << QStringLiteral("纸张尺寸无效");
}

void TstTemplateIo::damaged()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    // t starts as a known template; after any failure it must still equal before, so fromXml
    // leaves its output untouched on error.
    Template t = Template::emptyLayout(QStringLiteral("keep.rls"));
    const Template before = t;
    QString error;
    QVERIFY(!TemplateIo::fromXml(xml, &t, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QVERIFY(t == before);
}

void TstTemplateIo::missingFile()
{
    QTemporaryDir dir;
    Template t;
    QString error;
    // The message names the missing file, including non-ASCII names.
    QVERIFY(!TemplateIo::load(dir.filePath(QStringLiteral("过称单.rmf")), &t, &error));
    QVERIFY2(error.contains(QStringLiteral("过称单.rmf")), qPrintable(error));
}

void TstTemplateIo::fitOfOlderFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fitAttribute"); // "" none
    QTest::addColumn<int>("fit");
    // With no fit attribute the default depends on the extension: .rmf gives Shrink and .rls gives
    // Grow. The upper-case row shows that the extension is matched without regard to case.
    QTest::newRow("ticket without fit") << "old.rmf" << "" << int(TextFit::Shrink);
    QTest::newRow("ticket without fit, upper-case") << "OLD.RMF" << "" << int(TextFit::Shrink);
    QTest::newRow("list without fit") << "old.rls" << "" << int(TextFit::Grow);
    QTest::newRow("ticket that grows") << "new.rmf" << " fit=\"grow\"" << int(TextFit::Grow);
    QTest::newRow("list that shrinks") << "new.rls" << " fit=\"shrink\"" << int(TextFit::Shrink);
}

// A ticket made before texts had `fit` keeps its texts in their boxes (they shrink); a list's
// texts grow as before; what a file says is kept, and a text that grows is written so.
void TstTemplateIo::fitOfOlderFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, fitAttribute);
    QFETCH(int, fit);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A minimal one-text file, written with fitAttribute inserted into the text element, or
        // nothing for the older-file rows.
        f.write(QStringLiteral("<report version=\"1\"><band type=\"Detail\" height=\"60\">"
                               "<text name=\"t1\" x=\"0\" y=\"0\" w=\"200\" h=\"50\" text=\"[货名]\"%1/>"
                               "</band></report>").arg(fitAttribute).toUtf8());
    }
    Template t;
    QString error;
    QVERIFY2(TemplateIo::load(path, &t, &error), qPrintable(error));
    // value(0) returns a default Band and Object when the file has none, so a missing text fails
    // the compare without crashing.
    QCOMPARE(int(t.bands.value(0).objects.value(0).fit), fit);
    // After saving and reloading, the fit read or defaulted above must survive, even where the
    // extension's default differs.
    QVERIFY2(TemplateIo::save(t, path, &error), qPrintable(error));
    Template again;
    QVERIFY2(TemplateIo::load(path, &again, &error), qPrintable(error));
    QCOMPARE(int(again.bands.value(0).objects.value(0).fit), fit);
}

void TstTemplateIo::dialogModel()
{
    Template t;
    QString error;
    QVERIFY2(TemplateIo::load(golden(QStringLiteral("dialog.rls")), &t, &error), qPrintable(error));
    const DialogPage& d = t.dialog;
    // A good file records no damage.
    QVERIFY(d.damage.isEmpty());
    QCOMPARE(d.caption, QStringLiteral("查询条件"));
    QCOMPARE(QSize(d.width, d.height), QSize(360, 220));
    QCOMPARE(d.controls.size(), 9);
    const DialogControl& combo = d.controls[1];
    QCOMPARE(combo.kind, DialogControlKind::ComboBox);
    QCOMPARE(combo.name, QStringLiteral("hm"));
    // An item with quotes, angle brackets and an ampersand must come back unchanged, so escaping
    // on read works.
    QCOMPARE(combo.items, (QStringList{"煤", "沙", "\"特\" <级> & 料"}));
    QCOMPARE(combo.value, QStringLiteral("沙"));
    QCOMPARE(combo.rect, QRect(80, 10, 200, 26));
    QCOMPARE(d.controls[4].kind, DialogControlKind::DateEdit);
    QCOMPARE(d.controls[6].kind, DialogControlKind::CheckBox);
    QCOMPARE(d.controls[6].caption, QStringLiteral("只看发货"));
    QCOMPARE(d.controls[8].kind, DialogControlKind::Button);
    QCOMPARE(d.controls[8].value, QStringLiteral("cancel"));
    // Control 0 has no value, while control 3 does.
    QVERIFY(!d.controls[0].hasValue() && d.controls[3].hasValue());

    // a template without a page writes none, and a changed page is a changed template
    Template other = t;
    // Dropping one combo item makes the templates unequal, so the dialog takes part in operator==.
    other.dialog.controls[1].items.removeLast();
    QVERIFY(!(other == t));
    other.dialog = DialogPage();
    // A default DialogPage writes no dialog element at all.
    QVERIFY(!TemplateIo::toXml(other).contains("<dialog"));
}

void TstTemplateIo::damagedDialog_data()
{
    QTest::addColumn<QByteArray>("controls");
    QTest::addColumn<QStringList>("kept");     // names (or captions) of the controls kept
    QTest::addColumn<QStringList>("damage");   // what each damage line says
    // Each row pairs this valid edit control with damaged input; in most rows only ch is kept.
    const QByteArray good = "<control kind=\"edit\" name=\"ch\" x=\"1\" y=\"1\" w=\"50\" h=\"20\"/>";
    QTest::newRow("unknown kind") << good + "<control kind=\"slider\" name=\"s\"/>" << QStringList{"ch"}
                                  << QStringList{"第 3 行：未知的控件类型：slider"};
    QTest::newRow("name not ascii") << good + "<control kind=\"edit\" name=\"货名\"/>" << QStringList{"ch"}
                                    << QStringList{"控件名称“货名”无效"};
    QTest::newRow("name with quote") << "<control kind=\"edit\" name=\"a'b\"/>" + good << QStringList{"ch"}
                                     << QStringList{"控件名称“a'b”无效"};
    // Names are compared without regard to case, so CH repeats ch and is left out.
    QTest::newRow("repeated name") << good + "<control kind=\"check\" name=\"CH\"/>" << QStringList{"ch"}
                                   << QStringList{"控件名称“CH”重复"};
    QTest::newRow("no name") << good + "<control kind=\"date\"/>" << QStringList{"ch"} << QStringList{"控件名称“”无效"};
    QTest::newRow("number") << good + "<control kind=\"label\" caption=\"L\" x=\"1o\"/>" << QStringList{"ch"}
                            << QStringList{"属性 x 不是整数：1o"};
    // A date that does not exist in its month is refused.
    QTest::newRow("date") << good + "<control kind=\"date\" name=\"rq\" value=\"2026-02-30\"/>" << QStringList{"ch"}
                          << QStringList{"不是日期"};
    QTest::newRow("button") << good + "<control kind=\"button\" caption=\"B\" value=\"print\"/>" << QStringList{"ch"}
                            << QStringList{"按钮“B”的作用无效"};
    QTest::newRow("size") << good + "<control kind=\"label\" caption=\"L\" w=\"0\"/>" << QStringList{"ch"}
                          << QStringList{"大小无效"};
    // An unknown element is reported both directly in the dialog and inside a control. The combo
    // hm holding the unknown choice is itself left out, which is why only ch remains.
    QTest::newRow("unknown element") << "<button/>" + good + "<control kind=\"combo\" name=\"hm\"><choice/></control>"
                                     << QStringList{"ch"} << QStringList{"未知元素：button", "未知元素：choice"};
    // When every control is damaged, none are kept and each one is named.
    QTest::newRow("all damaged") << QByteArray("<control kind=\"x\"/><control kind=\"y\"/>") << QStringList{}
                                 << QStringList{"未知的控件类型：x", "未知的控件类型：y"};
}

// The report still opens with the rest of its page and its bands; each control left out is
// named with its line.
void TstTemplateIo::damagedDialog()
{
    QFETCH(QByteArray, controls);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, damage);
    // The newlines fix the line numbers that the damage messages report.
    const QByteArray xml = "<report>\n<dialog caption=\"条件\">\n" + controls
                           + "</dialog>\n<band type=\"Detail\" height=\"70\"><text name=\"d\" text=\"[ch]\"/></band></report>";
    Template t;
    QString error;
    // Damage to the dialog does not make loading fail: the bands still load.
    QVERIFY2(TemplateIo::fromXml(xml, &t, &error), qPrintable(error));
    QCOMPARE(t.bands.size(), 1);
    QCOMPARE(t.bands[0].objects[0].text, QStringLiteral("[ch]"));
    QCOMPARE(t.dialog.caption, QStringLiteral("条件"));
    QStringList names;
    for (const DialogControl& c : t.dialog.controls)
        names << (c.name.isEmpty() ? c.caption : c.name);
    QCOMPARE(names, kept);
    // Damage lines must match in count and order, and each must contain its expected text.
    QCOMPARE(t.dialog.damage.size(), damage.size());
    for (int i = 0; i < damage.size(); ++i)
        QVERIFY2(t.dialog.damage[i].contains(damage[i]), qPrintable(t.dialog.damage[i]));
}

// No GUI is needed here, so the test application is created without one.
QTEST_GUILESS_MAIN(TstTemplateIo)
#include "tst_templateio.moc"
