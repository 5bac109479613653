/*
 * Tests ticket printing from a saved ticket through to prepared pages and a PDF. init() copies the
 * repository's Report templates into a TestStation, pins the clock to 08:30 on 2024-03-15, opens a
 * fresh database and stores the customer name in option 0302. finishedTicket() saves a first and a
 * second weighing with the clock moved to 09:05. TicketPrint then builds a Result holding a
 * status, the template path, the layout, fields, rows and the prepared report. Tests inspect the
 * page primitives, write PDFs with ReportEngine and read their text back with
 * TicketMaker::pdfText.
 */
#include "platform/db/dbconnection.h"
#include "platform/report/reportengine.h"
#include "tests/testkit/boxes.h"
#include "tests/testkit/station.h"
#include "tests/testkit/testdb.h"
#include "tests/weylan/weighing/ticketmaker.h"
#include "weylan/weighing/ticketprint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The customer name is printed in the title as the name followed by 过磅单, and [dwmc] resolves to it
// in renamedCaptionsPrintToo.
const QString kCustomer = QStringLiteral("青山建材有限公司");

// The texts of a prepared page, in order.
QStringList texts(const Report::Page& page)
{
    // Only Text primitives are collected, in page order; lines and images are skipped.
    QStringList out;
    for (const Report::Primitive& p : page.items)
        if (p.kind == Report::Primitive::Text)
            out << p.text;
    return out;
}

// The picture object of `field` in a template, placed on the page (one detail band at the top
// of the printable area).
QRect placed(const Report::Template& t, const QString& field)
{
    // Template rects are relative to the printable area, so they are shifted by its top-left to
    // compare with drawn images. If no picture object is bound to the field, the empty QRect
    // returned never matches.
    for (const Report::Band& b : t.bands)
        for (const Report::Object& o : b.objects)
            if (o.kind == Report::ObjectKind::Picture && o.pictureField == field)
                return o.rect.translated(t.page.printableRect().topLeft());
    return {};
}
}

class TstTicketPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void savedTicketPrintsWithItsPhotos();
    void refusedSaveGivesNothingToPrint();
    void templateChoice_data();
    void templateChoice();
    void everyShippedTemplateRenders_data();
    void everyShippedTemplateRenders();
    void renamedCaptionsPrintToo();
    void weightsPrintWithTheStationsDecimals_data();
    void weightsPrintWithTheStationsDecimals();

private:
    // This is an update, so it only changes option rows that already exist in the test database.
    void setOption(const QString& code, const QString& value);
    QString finishedTicket(const QString& plate);

    TestStation* m_station = nullptr;
    // The tests expect this clock's time on the page as the weighing times 08:30:00 and 09:05:00.
    PinnedClock* m_clock = nullptr;
    TestDatabase* m_db = nullptr;
    DbConnection* m_main = nullptr;
};

void TstTicketPrint::init()
{
    m_station = new TestStation;
    m_station->copyFromRepo(QStringLiteral("Report"));
    m_clock = new PinnedClock(QDateTime(QDate(2024, 3, 15), QTime(8, 30, 0)));
    m_db = new TestDatabase;
    QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
    m_main = new DbConnection(QStringLiteral("ticketprint"));
    m_main->setConnectionString(m_db->connectionString());
    m_main->open();
    setOption(QStringLiteral("0302"), kCustomer);
}

void TstTicketPrint::cleanup()
{
    // The connection is deleted before the database it uses.
    delete m_main;
    delete m_db;
    delete m_clock;
    delete m_station;
    m_main = nullptr;
    m_db = nullptr;
    m_clock = nullptr;
    m_station = nullptr;
}

void TstTicketPrint::setOption(const QString& code, const QString& value)
{
    QVERIFY(m_db->exec(QStringLiteral("update InforCode set Infor='%1' where Code='%2'").arg(value, code)));
}

QString TstTicketPrint::finishedTicket(const QString& plate)
{
    const TicketSave::Outcome first = TicketMaker::firstWeighing(*m_main, plate, QStringLiteral("32000"));
    if (!first.ok)
        return {};
    // The clock moves before the second weighing so the two weighing times differ. It stays at
    // 09:05 until init() builds a new clock for the next test.
    m_clock->set(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 0)));
    const TicketSave::Outcome second =
        TicketMaker::secondWeighing(*m_main, plate, QStringLiteral("32000"), QStringLiteral("12000"));
    // The result is empty unless both saves succeeded and the second weighing completed the same
    // ticket, so callers check it is not empty.
    return second.ok && second.ticketNo == first.ticketNo ? second.ticketNo : QString();
}

void TstTicketPrint::savedTicketPrintsWithItsPhotos()
{
    // the station weighs with two decimals (option 0404)
    setOption(QStringLiteral("0404"), QStringLiteral("2"));
    const QString plate = QStringLiteral("京A12345");
    const TicketSave::Outcome first = TicketMaker::firstWeighing(*m_main, plate, QStringLiteral("32000"));
    QVERIFY2(first.ok, qPrintable(first.message));
    m_clock->set(QDateTime(QDate(2024, 3, 15), QTime(9, 5, 0)));
    const TicketSave::Outcome second =
        TicketMaker::secondWeighing(*m_main, plate, QStringLiteral("32000"), QStringLiteral("12000"));
    QVERIFY2(second.ok, qPrintable(second.message));
    // Photos are added after the save, so prepareSaved must fetch them for the ticket and not take
    // them from the Outcome.
    QVERIFY(TicketMaker::addPhotos(*m_main, second.ticketNo));

    const TicketPrint::Result r = TicketPrint(*m_main).prepareSaved(second);
    QVERIFY2(r.ready(), qPrintable(r.error));
    QCOMPARE(r.templatePath, m_station->path(QStringLiteral("Report/过称单.rmf")));
    QCOMPARE(r.report.pages.size(), 1);

    // the page: the ticket's texts, and the four photographs in their areas
    const Report::Page& page = r.report.pages[0];
    const QString all = texts(page).join(QLatin1Char('\n'));
    // Matching is by substring over the joined texts, so a label and its value may share one text.
    // 20000.00 is the net weight, 32000 − 12000, shown with the two decimals from option 0404.
    for (const QString& expected : {QStringLiteral("磅单号：") + second.ticketNo, plate, QStringLiteral("32000.00 kg"),
                                    QStringLiteral("12000.00 kg"), QStringLiteral("20000.00 kg"), kCustomer + QStringLiteral("过磅单"),
                                    QStringLiteral("称重日期：2024-03-15"), QStringLiteral("2024-03-15 08:30:00"),
                                    QStringLiteral("2024-03-15 09:05:00"), QStringLiteral("东山煤矿"),
                                    QStringLiteral("壹万元整"), QStringLiteral("张三")})
        QVERIFY2(all.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + all));
    int pictures = 0;
    for (const Report::Primitive& p : page.items) {
        // Only non-null images count as photographs; the i-th one must sit in the area of field
        // 图片(i+1).
        if (p.kind != Report::Primitive::Image || p.image.isNull())
            continue;
        const int i = pictures++;
        // This check comes before photoColours()[i] is used, so a fifth image fails here instead
        // of indexing further.
        QVERIFY(i < 4);
        QCOMPARE(p.rect, placed(r.layout, QStringLiteral("图片%1").arg(i + 1)));
        const QColor c = p.image.pixelColor(p.image.width() / 2, p.image.height() / 2);
        const QColor want = TicketMaker::photoColours()[i];
        // The centre pixel may differ by up to 11 per channel from the expected colour.
        QVERIFY2(qAbs(c.red() - want.red()) < 12 && qAbs(c.green() - want.green()) < 12 && qAbs(c.blue() - want.blue()) < 12,
                 qPrintable(QStringLiteral("picture %1 shows %2").arg(i + 1).arg(c.name())));
    }
    QCOMPARE(pictures, 4);

    // the PDF: its text holds the ticket
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("ticket.pdf"));
    QString error;
    QVERIFY2(ReportEngine::writePdf(r.report, pdf, &error), qPrintable(error));
    const QString text = TicketMaker::pdfText(pdf);
    // The weights are matched without " kg", so only the figures must reach the PDF text.
    for (const QString& expected : {second.ticketNo, plate, QStringLiteral("32000.00"), QStringLiteral("12000.00"),
                                    QStringLiteral("20000.00"), kCustomer, QStringLiteral("2024-03-15")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from the PDF:\n") + text));
    // a copy to look at, when asked for
    const QString keep = qEnvironmentVariable("TICKETPRINT_OUTPUT");
    if (!keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(QStringLiteral("ticket-%1.pdf").arg(TestDatabase::backendName())));
}

void TstTicketPrint::refusedSaveGivesNothingToPrint()
{
    // an earlier ticket was printed; the next save is refused by the infrared check
    QVERIFY(!finishedTicket(QStringLiteral("京A11111")).isEmpty());
    TicketSave::Request blocked = TicketMaker::request(QStringLiteral("京B22222"), QStringLiteral("30000"), QString());
    blocked.infraredOn = true;
    blocked.beamValid1 = false;
    // A beam that is not valid while infrared is on makes the save fail, and prepareSaved must
    // then report NotSaved with nothing built.
    const TicketSave::Outcome refused = TicketSave(*m_main, nullptr, nullptr).save(blocked);
    QVERIFY(!refused.ok);
    const TicketPrint::Result r = TicketPrint(*m_main).prepareSaved(refused);
    QCOMPARE(r.status, TicketPrint::Status::NotSaved);
    QVERIFY(r.report.pages.isEmpty());
    QVERIFY(r.rows.isEmpty());
}

void TstTicketPrint::templateChoice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("damage");   // a template file written with garbage
    QTest::addColumn<QString>("remove");   // a template file removed
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("used");     // the file loaded (NoTemplate: the option's file)
    // The option names a file without ".rmf". A missing, damaged or refused file falls back to
    // 过称单.rmf. If that also fails, the status is NoTemplate and the path names the option's file,
    // or 过称单.rmf when the option's name was refused or was the default itself.
    const int ready = int(TicketPrint::Status::Ready), none = int(TicketPrint::Status::NoTemplate);
    QTest::newRow("option's template") << "过称单(横条式)" << "" << "" << ready << "过称单(横条式).rmf";
    QTest::newRow("empty option names the default") << "" << "" << "" << ready << "过称单.rmf";
    QTest::newRow("missing option template falls back") << "无此磅单" << "" << "" << ready << "过称单.rmf";
    QTest::newRow("damaged option template falls back") << "过称单(横条式)" << "过称单(横条式).rmf" << "" << ready << "过称单.rmf";
    QTest::newRow("both missing") << "无此磅单" << "" << "过称单.rmf" << none << "无此磅单.rmf";
    QTest::newRow("default missing") << "过称单" << "" << "过称单.rmf" << none << "过称单.rmf";
    QTest::newRow("default damaged") << "过称单" << "过称单.rmf" << "" << none << "过称单.rmf";
    // a name that would reach outside the Report folder is not used, even where a template
    // lies there (the station folder holds "外部.rmf", see templateChoice())
    QTest::newRow("name leaving the folder") << "../外部" << "" << "" << ready << "过称单.rmf";
    QTest::newRow("backslash name") << "..\\外部" << "" << "" << ready << "过称单.rmf";
    QTest::newRow("name leaving, default missing") << "../外部" << "" << "过称单.rmf" << none << "过称单.rmf";
}

void TstTicketPrint::templateChoice()
{
    QFETCH(QString, option);
    QFETCH(QString, damage);
    QFETCH(QString, remove);
    QFETCH(int, status);
    QFETCH(QString, used);
    setOption(QStringLiteral("0401"), option);
    // The horizontal template is copied into the station folder as 外部.rmf, so "../外部" would reach
    // a loadable template. Getting 过称单.rmf instead proves the name is refused, not merely absent.
    QVERIFY(QFile::copy(m_station->path(QStringLiteral("Report/过称单(横条式).rmf")), m_station->path(QStringLiteral("外部.rmf"))));
    if (!damage.isEmpty())
        m_station->writeFile(QStringLiteral("Report/") + damage, QByteArray("\x01\x02 not a template <report"));
    if (!remove.isEmpty())
        QVERIFY(QFile::remove(m_station->path(QStringLiteral("Report/") + remove)));
    // The ticket is made after the templates are changed, and prepare() looks it up by number.
    const QString no = finishedTicket(QStringLiteral("京A12345"));
    QVERIFY(!no.isEmpty());

    const TicketPrint::Result r = TicketPrint(*m_main).prepare(no);
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.templatePath, m_station->path(QStringLiteral("Report/") + used));
    if (status == int(TicketPrint::Status::Ready)) {
        QCOMPARE(r.report.pages.size(), 1);
    } else {
        QVERIFY(!r.error.isEmpty());
        QVERIFY(r.report.pages.isEmpty());
    }
}

void TstTicketPrint::everyShippedTemplateRenders_data()
{
    QTest::addColumn<QString>("name");
    // the ticket types the system parameters offer
    for (const char* name : {"过称单", "过称单(横条式)", "过称单(横式两栏多行)", "过称单(竖式三联)"})
        QTest::newRow(name) << QString::fromUtf8(name);
}

void TstTicketPrint::everyShippedTemplateRenders()
{
    QFETCH(QString, name);
    setOption(QStringLiteral("0401"), name);
    const QString plate = QStringLiteral("沪C54321");
    const QString no = finishedTicket(plate);
    QVERIFY(!no.isEmpty());
    const TicketPrint::Result r = TicketPrint(*m_main).prepare(no);
    QVERIFY2(r.ready(), qPrintable(r.error));
    QCOMPARE(r.templatePath, m_station->path(QStringLiteral("Report/") + name + QStringLiteral(".rmf")));
    QCOMPARE(r.report.pages.size(), 1);
    QCOMPARE(r.report.title, no);
    // Every template except the three-part one must use custom paper.
    QVERIFY(r.layout.page.paperName == QStringLiteral("Custom") || name.contains(QStringLiteral("三联")));
    // everything printed lies inside the printable area of the paper
    const QRect printable = r.layout.page.printableRect();
    for (const Report::Primitive& p : r.report.pages[0].items) {
        // A line's rect is normalized because a line may run leftward or upward, which would give
        // a negative width or height that contains() rejects.
        const QRect area = p.kind == Report::Primitive::Line ? QRect(p.rect.x(), p.rect.y(), p.rect.width(), p.rect.height()).normalized()
                                                             : p.rect;
        QVERIFY2(printable.contains(area), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 outside %6,%7 %8x%9")
                                                          .arg(p.text).arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height())
                                                          .arg(printable.x()).arg(printable.y()).arg(printable.width()).arg(printable.height())));
    }
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("ticket.pdf"));
    QString error;
    QVERIFY2(ReportEngine::writePdf(r.report, pdf, &error), qPrintable(error));
    const QString text = TicketMaker::pdfText(pdf);
    for (const QString& expected : {no, plate, QStringLiteral("20000"), kCustomer})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + text));
    if (name.contains(QStringLiteral("三联")))
        QCOMPARE(text.count(plate), 3);
    const QString keep = qEnvironmentVariable("TICKETPRINT_OUTPUT");
    if (!keep.isEmpty())
        QFile::copy(pdf, QDir(keep).filePath(name + QStringLiteral(".pdf")));
}

void TstTicketPrint::renamedCaptionsPrintToo()
{
    // the page setup names a spare field; a template may use the column or its caption
    QVERIFY(m_db->exec(QStringLiteral("update dict_sz set jdzwmc='合同号' where bm='DICT_CZJL_first' and jdywmc='备用字段1'")));
    const QString no = finishedTicket(QStringLiteral("京A12345"));
    QVERIFY(m_db->exec(QStringLiteral("update DICT_CZJL_first set 备用字段1='HT-2024-007' where 磅单号='%1'").arg(no)));
    // The default template file is replaced by an empty layout with one text object in bands[1],
    // so the page holds exactly that text.
    Report::Template t = Report::Template::emptyLayout(m_station->path(QStringLiteral("Report/过称单.rmf")));
    Report::Object o;
    o.rect = QRect(0, 0, 1500, 60);
    o.text = QStringLiteral("[合同号]/[备用字段1]/[dwmc]");
    t.bands[1].objects << o;
    QString error;
    QVERIFY2(ReportEngine::saveTemplate(t, t.fileName, &error), qPrintable(error));
    const TicketPrint::Result r = TicketPrint(*m_main).prepare(no);
    QVERIFY2(r.ready(), qPrintable(r.error));
    QVERIFY(r.fields.contains(QStringLiteral("合同号")));
    // Both the caption and the column give the same stored value, and dwmc gives the customer.
    // value(0) yields an empty page when none was built, so the comparison fails instead of
    // crashing.
    QCOMPARE(texts(r.report.pages.value(0)), QStringList{QStringLiteral("HT-2024-007/HT-2024-007/") + kCustomer});
}

void TstTicketPrint::weightsPrintWithTheStationsDecimals_data()
{
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<QStringList>("expected");
    // Option 0404 sets the decimals, and a non-numeric value falls back to two decimals.
    QTest::newRow("none") << "0" << QStringList{"32000 kg", "12000 kg", "20000 kg"};
    QTest::newRow("three") << "3" << QStringList{"32000.000 kg", "12000.000 kg", "20000.000 kg"};
    QTest::newRow("damaged option: two") << "x" << QStringList{"32000.00 kg", "12000.00 kg", "20000.00 kg"};
}

void TstTicketPrint::weightsPrintWithTheStationsDecimals()
{
    QFETCH(QString, decimals);
    QFETCH(QStringList, expected);
    const QString no = finishedTicket(QStringLiteral("京A12345"));
    QVERIFY(!no.isEmpty());
    // The option is set after the ticket is saved, so the decimals are read at print time.
    setOption(QStringLiteral("0404"), decimals);
    const TicketPrint::Result r = TicketPrint(*m_main).prepare(no);
    QVERIFY2(r.ready(), qPrintable(r.error));
    const QString shown = texts(r.report.pages.value(0)).join(QLatin1Char('\n'));
    for (const QString& e : expected)
        QVERIFY2(shown.contains(e), qPrintable(e + QStringLiteral(" missing from:\n") + shown));
}

QTEST_MAIN(TstTicketPrint)
#include "tst_ticketprint.moc"
