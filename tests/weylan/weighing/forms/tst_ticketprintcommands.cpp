/*
 * Drives the TicketPrintCommands print, confirm, preview, design and delete commands against a
 * fresh CoreFixture database in every test, with the clock pinned to 2024-03-15 08:30 and operator
 * 0099 current. TicketMaker makes each ticket as a finished two-weighing record. The installed
 * printer hook writes every prepared report to a PDF in a per-test temporary folder, and printed()
 * reads back what reached it. ScriptedBoxes and ScriptedScreens script the message boxes and
 * dialogs, so each case also pins which questions were asked and which screens opened. init has to
 * run before each test and cleanup after it, because the printer hook and the fixture are replaced
 * every time.
 */
#include "platform/report/forms/designer.h"
#include "platform/report/forms/previewwindow.h"
#include "platform/report/reportengine.h"
#include "tests/weylan/core/forms/corefixture.h"
#include "tests/weylan/weighing/ticketmaker.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"
#include "weylan/weighing/forms/ticketprintcommands.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using TicketPrintCommands::Result;
// Registering Result is what lets addColumn<Result> hold it as a data column and QTEST compare
// against it.
Q_DECLARE_METATYPE(Result)

namespace {
// The exact question PrintSavedTicket asks when prompting is on; printAfterSave scripts its answer
// against this text.
const QString kPrompt = QStringLiteral("磅单！\n是否打印磅单?");
}

// The print and delete commands as the weighing screen calls them. The printer is a PDF file
// printer: what reaches it is read back with pdftotext.
class TstTicketPrintCommands : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printAfterSave_data();
    void printAfterSave();
    void confirmPrintsWhenTicked_data();
    void confirmPrintsWhenTicked();
    void refusedSavePrintsNothing();
    void missingTemplate_data();
    void missingTemplate();
    void preview();
    void previewWithoutTicket();
    void design_data();
    void design();
    void deleteTickets_data();
    void deleteTickets();

private:
    void grant(const QString& code);
    TicketSave::Outcome finished(const QString& plate);
    QString printed() const; // text of what the printer received ("" when nothing)

    // Created in init and deleted in cleanup, so no test sees another test's database.
    CoreFixture* m_f = nullptr;
    PinnedClock* m_clock = nullptr;
    // A new folder for each test, so a PDF left by an earlier test can never make printed()
    // non-empty.
    QTemporaryDir* m_out = nullptr;
    QString m_pdf;
};

void TstTicketPrintCommands::initTestCase()
{
    UseChineseFont();
}

void TstTicketPrintCommands::init()
{
    m_clock = new PinnedClock(QDateTime(QDate(2024, 3, 15), QTime(8, 30, 0)));
    m_f = new CoreFixture;
    QVERIFY2(m_f->ok(), qPrintable(m_f->error()));
    // Copies the repository's Report folder into the station; this holds 过称单.rmf, which
    // missingTemplate removes and design expects by name.
    m_f->station.copyFromRepo(QStringLiteral("Report"));
    // Option 0302's text is what preview finds in the title 青山建材过磅单.
    QVERIFY(m_f->db.exec(QStringLiteral("update InforCode set Infor='青山建材' where Code='0302'")));
    // Must match the 操作员代码 that grant() writes, or the granted rights would belong to another
    // operator.
    CurOpNo = QStringLiteral("0099");
    m_out = new QTemporaryDir;
    m_pdf = m_out->filePath(QStringLiteral("printed.pdf"));
    // The hook ignores the bool and widget arguments and writes the report as PDF to m_pdf;
    // ReportEngine's result and error are passed back unchanged.
    TicketPrintCommands::setPrinter([this](const Report::PreparedReport& r, bool, QWidget*, QString* error) {
        return ReportEngine::writePdf(r, m_pdf, error);
    });
}

void TstTicketPrintCommands::cleanup()
{
    // The hook captures this and m_pdf, so it is cleared before the folder and fixture it writes
    // to are deleted.
    TicketPrintCommands::setPrinter({});
    delete m_out;
    delete m_f;
    delete m_clock;
    m_out = nullptr;
    m_f = nullptr;
    m_clock = nullptr;
}

void TstTicketPrintCommands::grant(const QString& code)
{
    // Inserts one allowed (√) row for operator 0099 with the given code.
    QVERIFY(m_f->db.exec(QStringLiteral("insert into t_meun_gn_t(序号, 允许, 功能名称, 代码, 操作员代码) values(1, '√', '', '%1', '0099')").arg(code)));
}

TicketSave::Outcome TstTicketPrintCommands::finished(const QString& plate)
{
    // Gross 32000 on the first weighing, then 32000 and 12000 on the second; a failed first
    // weighing is returned as it is, so callers see its ok and message.
    const TicketSave::Outcome first = TicketMaker::firstWeighing(DM->mainConnect, plate, QStringLiteral("32000"));
    if (!first.ok)
        return first;
    return TicketMaker::secondWeighing(DM->mainConnect, plate, QStringLiteral("32000"), QStringLiteral("12000"));
}

QString TstTicketPrintCommands::printed() const
{
    // m_pdf only exists once the hook has run, so a missing file means nothing was printed in this
    // test, and the result is then the empty string.
    return QFile::exists(m_pdf) ? TicketMaker::pdfText(m_pdf) : QString();
}

void TstTicketPrintCommands::printAfterSave_data()
{
    QTest::addColumn<QString>("promptOn");
    QTest::addColumn<int>("answer"); // 0: no question
    QTest::addColumn<Result>("result");
    // promptOn "0" never asks, so answer 0 scripts no box.
    QTest::newRow("no prompt prints at once") << "0" << 0 << Result::Printed;
    QTest::newRow("prompt, OK prints") << "1" << int(Msg::Ok) << Result::Printed;
    QTest::newRow("prompt, Cancel prints nothing") << "1" << int(Msg::Cancel) << Result::Declined;
}

void TstTicketPrintCommands::printAfterSave()
{
    QFETCH(QString, promptOn);
    QFETCH(int, answer);
    const TicketSave::Outcome saved = finished(QStringLiteral("京A12345"));
    QVERIFY2(saved.ok, qPrintable(saved.message));
    ScriptedBoxes boxes;
    // Only the prompting rows script the question, with that row's answer.
    if (answer)
        boxes.expect(kPrompt, answer);
    // QTEST compares the returned Result with the row's "result" column.
    QTEST(TicketPrintCommands::PrintSavedTicket(saved, promptOn, nullptr), "result");
    VERIFY_BOXES(boxes);
    // Cancel must leave no PDF at all; the other rows must find both the ticket number and the
    // plate in the printed text.
    if (answer == int(Msg::Cancel)) {
        QCOMPARE(printed(), QString());
    } else {
        QVERIFY(printed().contains(saved.ticketNo));
        QVERIFY(printed().contains(QStringLiteral("京A12345")));
    }
}

void TstTicketPrintCommands::confirmPrintsWhenTicked_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("ticked") << true;
    QTest::newRow("not ticked") << false;
}

void TstTicketPrintCommands::confirmPrintsWhenTicked()
{
    QFETCH(bool, ticked);
    const TicketSave::Outcome saved = finished(QStringLiteral("京A12345"));
    ScriptedBoxes boxes; // no question either way
    // The tick alone decides: true prints and false declines, with no question in either row.
    const Result r = TicketPrintCommands::ConfirmSavedTicket(saved, ticked, nullptr);
    VERIFY_BOXES(boxes);
    QCOMPARE(r, ticked ? Result::Printed : Result::Declined);
    QCOMPARE(printed().contains(saved.ticketNo), ticked);
}

void TstTicketPrintCommands::refusedSavePrintsNothing()
{
    QVERIFY(finished(QStringLiteral("京A11111")).ok); // the ticket printed last
    // Infrared on with beam 1 invalid makes TicketSave refuse this second plate; the test relies
    // only on refused.ok being false.
    TicketSave::Request blocked = TicketMaker::request(QStringLiteral("京B22222"), QStringLiteral("30000"), QString());
    blocked.infraredOn = true;
    blocked.beamValid1 = false;
    const TicketSave::Outcome refused = TicketSave(DM->mainConnect, nullptr, nullptr).save(blocked);
    QVERIFY(!refused.ok);
    ScriptedBoxes boxes;
    // Both commands return NotSaved for the refused outcome, and printed() stays empty, so neither
    // prints the earlier 京A11111 ticket instead.
    QCOMPARE(TicketPrintCommands::PrintSavedTicket(refused, QStringLiteral("1"), nullptr), Result::NotSaved);
    QCOMPARE(TicketPrintCommands::ConfirmSavedTicket(refused, true, nullptr), Result::NotSaved);
    VERIFY_BOXES(boxes);
    QCOMPARE(printed(), QString());
}

void TstTicketPrintCommands::missingTemplate_data()
{
    QTest::addColumn<bool>("right109");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("designerOpens");
    QTest::addColumn<bool>("designerSaves");
    // right109 grants code 109; answer is the reply to the box, or 0 where only an OK box is
    // shown; designerOpens and designerSaves script the Designer dialog.
    QTest::newRow("designer right, new layout saved") << true << int(Msg::Yes) << true << true;
    // closed without saving: nothing is written, so later tickets still ask instead of
    // printing blank pages
    QTest::newRow("designer right, new layout not saved") << true << int(Msg::Yes) << true << false;
    QTest::newRow("designer right, declined") << true << int(Msg::No) << false << false;
    QTest::newRow("no designer right") << false << 0 << false << false;
}

void TstTicketPrintCommands::missingTemplate()
{
    QFETCH(bool, right109);
    QFETCH(int, answer);
    QFETCH(bool, designerOpens);
    QFETCH(bool, designerSaves);
    if (right109)
        grant(QStringLiteral("109"));
    // Option 0401 names the layout, so the expected file becomes Report/无此磅单.rmf, which does not
    // exist; removing 过称单.rmf as well leaves no layout at all.
    QVERIFY(m_f->db.exec(QStringLiteral("update InforCode set Infor='无此磅单' where Code='0401'")));
    QVERIFY(QFile::remove(m_f->station.path(QStringLiteral("Report/过称单.rmf"))));
    const TicketSave::Outcome saved = finished(QStringLiteral("京A12345"));
    const QString file = m_f->station.path(QStringLiteral("Report/无此磅单.rmf"));

    ScriptedBoxes boxes;
    const QString start = QStringLiteral("磅单格式文件“") + file + QStringLiteral("”无法打开：");
    // The box is matched by its start, which quotes the missing file's full path; the no-right row
    // has no question and answers OK.
    boxes.expectPrefix(start, answer ? answer : int(Msg::Ok));
    ScriptedScreens screens;
    if (designerOpens)
        screens.then([&](QDialog& d) {
            auto* designer = qobject_cast<Designer*>(&d);
            QVERIFY(designer);
            QVERIFY(!QFile::exists(file));
            if (designerSaves)
                QVERIFY(designer->save());
        });
    // Every row returns NoTemplate, even when a layout gets saved, because this call prints no
    // ticket.
    QCOMPARE(TicketPrintCommands::PrintSavedTicket(saved, QStringLiteral("0"), nullptr), Result::NoTemplate);
    VERIFY_BOXES(boxes);
    // With right 109 the box ends by offering a blank layout; without it, the box tells the
    // operator to ask someone who has the layout right.
    QVERIFY(boxes.shown().value(0).endsWith(right109 ? QStringLiteral("是否新建一个空白的磅单格式？")
                                                      : QStringLiteral("请由有磅单设置权限的操作员设置磅单格式。")));
    QCOMPARE(screens.shown(), designerOpens ? 1 : 0);
    QVERIFY(screens.unexpected().isEmpty());
    QCOMPARE(printed(), QString());
    // the new empty layout, once saved in the designer, is the option's file
    QCOMPARE(QFile::exists(file), designerSaves);
    if (designerSaves) {
        Report::Template t;
        QString error;
        QVERIFY2(ReportEngine::loadTemplate(file, &t, &error), qPrintable(error));
        // The saved file must load and hold the same bands as an empty layout for that path.
        QCOMPARE(t.bands, Report::Template::emptyLayout(file).bands);
    }
}

void TstTicketPrintCommands::preview()
{
    const TicketSave::Outcome saved = finished(QStringLiteral("京A12345"));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    QStringList pageTexts;
    screens.then([&](QDialog& d) {
        auto* w = qobject_cast<PreviewWindow*>(&d);
        QVERIFY(w);
        // One ticket previews as a single page; its item texts are collected for the checks that
        // follow the call.
        QCOMPARE(w->pageCount(), 1);
        for (const Report::Primitive& p : w->report().pages[0].items)
            pageTexts << p.text;
        // When TICKETPRINT_OUTPUT names a folder, a screenshot of the preview is kept there; when
        // it is unset, nothing is written.
        const QString keep = qEnvironmentVariable("TICKETPRINT_OUTPUT");
        if (!keep.isEmpty())
            w->grab().save(keep + QStringLiteral("/preview.png"));
    });
    // A preview reports Printed, yet printed() must stay empty, because the preview never calls
    // the printer hook.
    QCOMPARE(TicketPrintCommands::PreviewTicket(saved.ticketNo, nullptr), Result::Printed);
    VERIFY_BOXES(boxes);
    QVERIFY(pageTexts.contains(QStringLiteral("磅单号：") + saved.ticketNo));
    QVERIFY(pageTexts.contains(QStringLiteral("青山建材过磅单")));
    QCOMPARE(printed(), QString());
}

void TstTicketPrintCommands::previewWithoutTicket()
{
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    // An empty ticket number gets this box, captioned 提示, and NoTicket.
    boxes.expect(QStringLiteral("请先录入并保存磅单！或从下面的数据窗口中选一条记录。"));
    QCOMPARE(TicketPrintCommands::PreviewTicket(QString(), nullptr), Result::NoTicket);
    VERIFY_BOXES(boxes);
    QCOMPARE(boxes.requests().value(0).caption, QStringLiteral("提示"));
    // the grid's preview of a row that is gone says nothing
    ScriptedBoxes silent;
    // For a ticket number with no record, the grid's preview and print both return NoTicket, with
    // no box and no screen.
    QCOMPARE(TicketPrintCommands::GridPreviewTicket(QStringLiteral("20240315999999"), nullptr), Result::NoTicket);
    QCOMPARE(TicketPrintCommands::GridPrintTicket(QStringLiteral("20240315999999"), nullptr), Result::NoTicket);
    VERIFY_BOXES(silent);
    QCOMPARE(screens.shown(), 0);
}

void TstTicketPrintCommands::design_data()
{
    QTest::addColumn<bool>("right109");
    QTest::addColumn<bool>("withTicket");
    QTest::newRow("empty ticket") << true << false;
    QTest::newRow("grid's ticket") << true << true;
    QTest::newRow("no right") << false << true;
}

void TstTicketPrintCommands::design()
{
    QFETCH(bool, right109);
    QFETCH(bool, withTicket);
    if (right109)
        grant(QStringLiteral("109"));
    const TicketSave::Outcome saved = finished(QStringLiteral("京A12345"));
    ScriptedBoxes boxes;
    ScriptedScreens screens;
    QString title;
    if (right109)
        screens.then([&](QDialog& d) {
            QVERIFY(qobject_cast<Designer*>(&d));
            title = d.windowTitle();
        });
    // With right 109 the Designer opens and the call returns Printed; without it NoRight comes
    // back with no box and no screen.
    QCOMPARE(TicketPrintCommands::DesignTicketTemplate(withTicket ? saved.ticketNo : QString(), nullptr),
             right109 ? Result::Printed : Result::NoRight);
    VERIFY_BOXES(boxes);
    QCOMPARE(screens.shown(), right109 ? 1 : 0);
    // The title names 过称单.rmf, the layout copied from Report, whether or not a ticket was passed.
    if (right109)
        QVERIFY2(title.contains(QStringLiteral("过称单.rmf")), qPrintable(title));
}

void TstTicketPrintCommands::deleteTickets_data()
{
    QTest::addColumn<QString>("rights");    // granted codes
    QTest::addColumn<QStringList>("chosen"); // plates of the selected rows
    QTest::addColumn<int>("confirm");       // answer to the question, 0: no question
    QTest::addColumn<QString>("message");   // the box after
    QTest::addColumn<int>("left");          // tickets left of 3
    // Each row starts from three records: 京A1 finished, and 京B1 and 京B2 with only their first
    // weighing. Under 107 every chosen record goes; under 108 only the open ones do.
    QTest::newRow("nothing selected") << "107" << QStringList() << 0 << "请选择称重数据记录！" << 3;
    QTest::newRow("no right") << "" << QStringList{"京A1", "京B1"} << 0 << "您没有删除称重数据的权限！" << 3;
    QTest::newRow("107 mixed") << "107" << QStringList{"京A1", "京B1"} << int(Msg::Yes) << "数据删除成功！" << 1;
    // Worked row: 3 chosen; 京B1 and 京B2 are deleted and 京A1 is kept and reported, leaving 1
    // record.
    QTest::newRow("108 mixed") << "108" << QStringList{"京A1", "京B1", "京B2"} << int(Msg::Yes)
                               << "数据删除成功！\n已删除 2 条；1 条已完成的称重记录未删除（只能删除未完成的记录）。" << 1;
    QTest::newRow("108 finished only") << "108" << QStringList{"京A1"} << int(Msg::Yes)
                                       << "选中的称重记录已完成，未删除（只能删除未完成的记录）。" << 3;
    // When the question is declined, no message follows and all 3 records remain.
    QTest::newRow("question declined") << "107" << QStringList{"京A1", "京B1"} << int(Msg::No) << "" << 3;
}

void TstTicketPrintCommands::deleteTickets()
{
    QFETCH(QString, rights);
    QFETCH(QStringList, chosen);
    QFETCH(int, confirm);
    QFETCH(QString, message);
    QFETCH(int, left);
    if (!rights.isEmpty())
        grant(rights);
    QHash<QString, qlonglong> keyOf;
    // keyOf maps each plate to the record key in its outcome; the selection is passed as these
    // keys in text form, not as ticket numbers.
    keyOf.insert(QStringLiteral("京A1"), finished(QStringLiteral("京A1")).key);
    for (const QString& open : {QStringLiteral("京B1"), QStringLiteral("京B2")})
        keyOf.insert(open, TicketMaker::firstWeighing(DM->mainConnect, open, QStringLiteral("30000")).key);
    QStringList keys;
    for (const QString& p : chosen)
        keys << QString::number(keyOf.value(p));

    ScriptedBoxes boxes;
    // The question quotes the number of chosen rows, e.g. 2 in the "107 mixed" row; rows with
    // confirm 0 expect no question.
    if (confirm)
        boxes.expect(QStringLiteral("确定要删除选中的 %1 条称重记录吗？").arg(chosen.size()), confirm);
    if (!message.isEmpty())
        boxes.expect(message);
    (void)TicketPrintCommands::DeleteTickets(keys); // the boxes and the table say what it did
    VERIFY_BOXES(boxes);
    // DICT_CZJL_first holds all three records, finished or not, so the count left is measured from
    // 3.
    QCOMPARE(m_f->db.count(QStringLiteral("DICT_CZJL_first")), left);
}

QTEST_MAIN(TstTicketPrintCommands)
#include "tst_ticketprintcommands.moc"
