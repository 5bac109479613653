// Template files: the golden .rmf and .rls files load into the model they describe and are
// written back byte for byte (an object of an unknown kind included); damaged files are refused
// with a message.
#include "platform/report/templateio.h"

#include <QtTest>

using namespace Report;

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
};

namespace {
QString golden(const QString& name)
{
    return QStringLiteral(REPORT_GOLDEN_DIR "/") + name;
}
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}

void TstTemplateIo::roundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("ticket") << QStringLiteral("ticket.rmf");
    QTest::newRow("list") << QStringLiteral("list.rls");
    QTest::newRow("objects") << QStringLiteral("objects.rmf");
}

void TstTemplateIo::roundTrip()
{
    QFETCH(QString, file);
    Template t;
    QString error;
    QVERIFY2(TemplateIo::load(golden(file), &t, &error), qPrintable(error));
    QCOMPARE(t.fileName, golden(file));
    QTemporaryDir dir;
    const QString copy = dir.filePath(file);
    QVERIFY2(TemplateIo::save(t, copy, &error), qPrintable(error));
    QCOMPARE(QString::fromUtf8(readAll(copy)), QString::fromUtf8(readAll(golden(file))));
    Template again;
    QVERIFY2(TemplateIo::load(copy, &again, &error), qPrintable(error));
    QVERIFY(again == t);
}

void TstTemplateIo::ticketModel()
{
    Template t;
    QString error;
    QVERIFY2(TemplateIo::load(golden(QStringLiteral("ticket.rmf")), &t, &error), qPrintable(error));
    QCOMPARE(t.page.paperName, QStringLiteral("Custom"));
    QCOMPARE(t.page.pageSize(), QSize(2410, 1400));
    QCOMPARE(t.page.printableRect(), QRect(50, 60, 2310, 1280));
    QCOMPARE(t.variables, QStringList{QStringLiteral("dwmc")});
    QCOMPARE(t.bands.size(), 3);
    const Band& detail = t.bands[1];
    QCOMPARE(detail.type, BandType::Detail);
    QCOMPARE(detail.objects.size(), 5);
    const Object& money = detail.objects[3];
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
    QCOMPARE(t.page.pageSize(), QSize(2970, 2100));
    QCOMPARE(t.groupExpressions(), QStringList{QStringLiteral("[货名]")});
    QCOMPARE(t.bandsOf(BandType::GroupFooter).size(), 1);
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
    QVERIFY2(o[8].unknownXml.contains(QStringLiteral("needle=\"red\"")) && o[8].unknownXml.contains(QStringLiteral("<scale")),
             qPrintable(o[8].unknownXml));
    // A type this program does not know is kept as written (the object prints as a marked box).
    Template odd;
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
    QTest::newRow("not xml") << QByteArray("RMF\x01\x02binary") << QStringLiteral("不是报表格式文件");
    QTest::newRow("other root") << QByteArray("<html/>") << QStringLiteral("不是报表格式文件");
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
    QVERIFY(!TemplateIo::load(dir.filePath(QStringLiteral("过称单.rmf")), &t, &error));
    QVERIFY2(error.contains(QStringLiteral("过称单.rmf")), qPrintable(error));
}

void TstTemplateIo::fitOfOlderFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fitAttribute"); // "" none
    QTest::addColumn<int>("fit");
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
        f.write(QStringLiteral("<report version=\"1\"><band type=\"Detail\" height=\"60\">"
                               "<text name=\"t1\" x=\"0\" y=\"0\" w=\"200\" h=\"50\" text=\"[货名]\"%1/>"
                               "</band></report>").arg(fitAttribute).toUtf8());
    }
    Template t;
    QString error;
    QVERIFY2(TemplateIo::load(path, &t, &error), qPrintable(error));
    QCOMPARE(int(t.bands.value(0).objects.value(0).fit), fit);
    QVERIFY2(TemplateIo::save(t, path, &error), qPrintable(error));
    Template again;
    QVERIFY2(TemplateIo::load(path, &again, &error), qPrintable(error));
    QCOMPARE(int(again.bands.value(0).objects.value(0).fit), fit);
}

QTEST_GUILESS_MAIN(TstTemplateIo)
#include "tst_templateio.moc"
