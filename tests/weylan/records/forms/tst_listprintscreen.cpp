/*
 * Checks the print button of the master-data screens, one data row per menu code. Each row seeds
 * one record, builds the screen and clicks print. A scripted-screen callback then inspects the
 * preview dialog: it counts the pages, exports the rows as text and collects the text of every
 * primitive. The checks after the click compare those results with the row's expected title and
 * values.
 */
#include "platform/report/forms/previewwindow.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/records/forms/masterdatascreen.h"

#include <QToolButton>
#include <QtTest>

// The print button of the master-data screens: the preview of the list the screen shows.
class TstListPrintScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { UseChineseFont(); }
    void printButton_data();
    void printButton();
};

// Each row gives a menu code, an SQL insert that seeds one record, the title the preview must
// show, and the texts that must appear among its primitives. The second row expects the supplier
// form's title even though it seeds the freight table.
void TstListPrintScreen::printButton_data()
{
    QTest::addColumn<QString>("menuCode");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("suppliers") << "C1" << "insert into Dict_DWName(编码, 供货单位, 电话) values('001', '东山煤矿', '0311-1234567')"
                               << "供货单位明细信息" << QStringList{"东山煤矿", "0311-1234567", "1"};
    QTest::newRow("freight firms: the supplier form") << "C2" << "insert into Dict_WHName(编码, 运货单位, 电话) values('001', '快运物流', '0311-7654321')"
                                                      << "供货单位明细信息" << QStringList{"001", "0311-7654321", "1"};
    QTest::newRow("shippers: the general form") << "C13" << "insert into Dict_FHRY(车号, 发货人) values('京A1', '王五')"
                                                << "省市简称明细信息" << QStringList{"1"};
}

void TstListPrintScreen::printButton()
{
    QFETCH(QString, menuCode);
    QFETCH(QString, insert);
    QFETCH(QString, title);
    QFETCH(QStringList, shown);
    CoreFixture f;
    QVERIFY2(f.ok(), qPrintable(f.error()));
    CurOpNo = QStringLiteral("0000");
    QVERIFY(f.db.exec(insert));
    const MasterDescription* d = MasterDescriptions::byMenuCode(menuCode);
    QVERIFY(d);
    TMasterDataScreen screen(*d);
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    QStringList texts;
    int pages = 0;
    QStringList exported;
    // The callback runs while the preview dialog is open and only fills locals captured by
    // reference, which the checks after click() read. A QVERIFY inside the lambda returns only
    // from the lambda, so a failure there leaves pages at 0 and the later compare fails as well.
    screens.then([&](QDialog& dlg) {
        auto* w = qobject_cast<PreviewWindow*>(&dlg);
        QVERIFY(w);
        pages = w->pageCount();
        // the print form's preview also writes the listed rows as text
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rows.txt"));
        QVERIFY(w->findChild<QToolButton*>(QStringLiteral("btnTxt"))->isVisibleTo(w));
        QVERIFY(w->exportRows(file, GridExport::Format::Txt));
        QFile rows(file);
        QVERIFY(rows.open(QIODevice::ReadOnly));
        // Lines are split on CRLF with empty pieces dropped, so a trailing line break adds no
        // entry.
        exported = QString::fromUtf8(rows.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        for (const Report::Page& p : w->report().pages)
            for (const Report::Primitive& i : p.items)
                texts << i.text;
        // Setting LISTPRINT_SHOT to a directory saves a picture of the preview, named after the
        // form.
        const QString shot = qEnvironmentVariable("LISTPRINT_SHOT");
        if (!shot.isEmpty())
            w->grab().save(shot + QLatin1Char('/') + d->formName + QStringLiteral(".png"));
    });
    QToolButton* print = screen.button("ToolButton9");
    // The button is explicitly hidden, yet click() still emits its signal, so the print path runs
    // anyway.
    QVERIFY(print->isHidden());
    print->click();
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), 1);
    QCOMPARE(pages, 1);
    // The text export must hold exactly one line more than the record count of DM->qryOpenDs.
    QCOMPARE(exported.size(), DM->qryOpenDs.recordCount() + 1);
    QVERIFY(texts.contains(title));
    for (const QString& s : shown)
        QVERIFY2(texts.contains(s), qPrintable(s + QStringLiteral(" not in ") + texts.join(QLatin1Char('|'))));
}

QTEST_MAIN(TstListPrintScreen)
#include "tst_listprintscreen.moc"
