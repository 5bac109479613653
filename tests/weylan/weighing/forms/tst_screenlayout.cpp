// The layout stores applied to the weighing screen at its creation: kjsz.ini on a one-scale
// station, dict_sx on a two-scale station.
#include "tests/weylan/weighing/forms/screenstation.h"
#include "weylan/core/forms/runweylan.h"
#include "weylan/weighing/forms/layoutdefaults.h"
#include "weylan/weighing/forms/screenlayout.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>

namespace {
// A kjsz.ini holding every control of the generated default, with some sections replaced.
QString iniWith(const QString& defaults, const QMap<QString, QString>& sections)
{
    QString out;
    const QStringList blocks = defaults.split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
    for (const QString& b : blocks) {
        const QString name = b.section(QLatin1Char(']'), 0, 0).mid(1);
        if (sections.contains(name))
            continue;
        out += b + QStringLiteral("\r\n\r\n");
    }
    for (auto it = sections.cbegin(); it != sections.cend(); ++it)
        if (!it.value().isNull())
            out += QLatin1Char('[') + it.key() + QStringLiteral("]\r\n") + it.value() + QStringLiteral("\r\n");
    return out;
}

QString defaults()
{
    Layout::NoDevices none;
    Tfmweight_check_bf design(none, nullptr, Tfmweight_check_bf::Mode::Design);
    return Layout::defaultIniText(&design);
}

// Pixels of `img` near `c` (text is smoothed at its edges; the inside of a stroke is the colour).
int pixelsNear(const QImage& img, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) < 40 && std::abs(p.green() - c.green()) < 40 && std::abs(p.blue() - c.blue()) < 40)
                ++n;
        }
    return n;
}
}

class TstScreenLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void oneScaleAppliesKjszIni();
    void oneScaleWithoutKjszIniKeepsTheDesign();
    void aBadValueIsSkippedWithOneMessage_data();
    void aBadValueIsSkippedWithOneMessage();
    void twoScalesApplyDictSx();
    void twoScalesWithoutDictSxKeepTheDesign();
    void aLayoutColourAndFontArePainted_data();
    void aLayoutColourAndFontArePainted();
    void theDefaultStoresAreTheScreensOwn();
};

void TstScreenLayout::initTestCase()
{
    // the default stores are made with the program's own font
    UseProgramFont(*qApp);
}

void TstScreenLayout::oneScaleAppliesKjszIni()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    const QString sec = QStringLiteral("可视=true\r\n");
    st.folder.writeText(QStringLiteral("kjsz.ini"),
                        iniWith(defaults(), {{QStringLiteral("db_jine"), QStringLiteral("可视=false")},
                                             {QStringLiteral("lb_jine"), QString()}, // no section
                                             {QStringLiteral("lb_pizhong"), sec},
                                             {QStringLiteral("lb_xh"), sec},
                                             {QStringLiteral("Edit42"), sec},
                                             {QStringLiteral("Edit41"), sec},
                                             {QStringLiteral("Edit14"), QStringLiteral("可视=true\r\n只读=false\r\n填允颜色=$000000FF")},
                                             {QStringLiteral("db_jinzhong"), QStringLiteral("可视=true\r\n只读=false")},
                                             {QStringLiteral("lb_maozhong"),
                                              QStringLiteral("可视=true\r\n标题=---\r\n左边距=40\r\n上边距=7\r\n字体类型=2\r\n透明=false")},
                                             {QStringLiteral("lb_biahao"), QStringLiteral("可视=true\r\n标题=车 号\r\n字体大小=15")}}));
    Layout::NoDevices none;
    Tfmweight_check_bf design(none, nullptr, Tfmweight_check_bf::Mode::Design);
    ScriptedBoxes boxes;
    Tfmweight_check_bf f(st.devices());
    auto* designed = design.control<QLabel>(QStringLiteral("lb_pizhong"));
    auto* pizhong = f.control<QLabel>(QStringLiteral("lb_pizhong"));
    // hidden: 可视=false, and a control without a section
    QVERIFY(f.control(QStringLiteral("db_jine"))->isHidden());
    QVERIFY(f.control(QStringLiteral("lb_jine"))->isHidden());
    // a section with 可视=true alone keeps the designed place, size, font and state
    QVERIFY(!pizhong->isHidden());
    QCOMPARE(pizhong->geometry(), designed->geometry());
    QCOMPARE(pizhong->font(), designed->font());
    QVERIFY(pizhong->isEnabled());
    // hidden in the design stays hidden: the screen shows it when it needs it
    QVERIFY(f.control(QStringLiteral("Edit41"))->isHidden());
    // but the ticket number waits for a layout to show it, and is never typed into
    QVERIFY(!f.control(QStringLiteral("lb_xh"))->isHidden());
    auto* number = f.control<QLineEdit>(QStringLiteral("Edit42"));
    QVERIFY(!number->isHidden());
    QVERIFY(number->isReadOnly());
    // a layout never makes a weight writable
    QVERIFY(f.Edit14()->isReadOnly());
    QVERIFY(f.control<QLineEdit>(QStringLiteral("db_jinzhong"))->isReadOnly());
    // 标题=--- leaves the caption; position and style from the section; the caption of another
    auto* maozhong = f.control<QLabel>(QStringLiteral("lb_maozhong"));
    QCOMPARE(maozhong->text(), QStringLiteral("毛重"));
    QCOMPARE(maozhong->pos(), QPoint(40, 7));
    QVERIFY(maozhong->font().italic());
    QVERIFY(!maozhong->font().bold());
    auto* biahao = f.control<QLabel>(QStringLiteral("lb_biahao"));
    QCOMPARE(biahao->text(), QStringLiteral("车 号"));
    QCOMPARE(biahao->font().pointSize(), 15);
    // each control starts from its own font: lb_biahao is not italic after lb_maozhong
    QVERIFY(!biahao->font().italic());
    // the screen's own containers are never touched
    QVERIFY(!f.findChild<QWidget*>(QStringLiteral("gb_status"))->isHidden());
    VERIFY_BOXES(boxes);
}

void TstScreenLayout::oneScaleWithoutKjszIniKeepsTheDesign()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf f(st.devices());
    for (const char* name : {"db_maozhong", "lb_maozhong", "Edit14", "suiPanel2", "rb_qzl"})
        QVERIFY2(!f.control(QString::fromLatin1(name))->isHidden(), name);
    auto* bar = f.findChild<QStatusBar*>(QStringLiteral("LayoutStatus"));
    QVERIFY(bar);
    QCOMPARE(bar->currentMessage(), Layout::missingIniNotice(st.folder.path(QStringLiteral("kjsz.ini"))));
    QVERIFY(QString::fromUtf8(st.folder.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("找不到界面布局文件")));
    VERIFY_BOXES(boxes);
}

void TstScreenLayout::aBadValueIsSkippedWithOneMessage_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("kjsz.ini") << "1";
    QTest::newRow("dict_sx") << "2";
}

void TstScreenLayout::aBadValueIsSkippedWithOneMessage()
{
    QFETCH(QString, mode);
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScaleMode = mode;
    const QString store = mode == QLatin1String("1") ? QStringLiteral("kjsz.ini") : QStringLiteral("dict_sx");
    if (mode == QLatin1String("1")) {
        st.folder.writeText(QStringLiteral("kjsz.ini"),
                            iniWith(defaults(), {{QStringLiteral("lb_maozhong"), QStringLiteral("可视=true\r\n宽度=abc\r\n左边距=33")},
                                                 {QStringLiteral("lb_pizhong"), QStringLiteral("可视=true\r\n上边距=1\r\n高度=x")}}));
    } else {
        for (const auto& [name, key, value] : {std::tuple{"lb_maozhong", "宽度", "abc"}, std::tuple{"lb_maozhong", "左边距", "33"},
                                               std::tuple{"lb_pizhong", "上边距", "1"}, std::tuple{"lb_pizhong", "高度", "x"}})
            QVERIFY(st.db.exec(QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values ('%1', '%2', '%3')")
                                   .arg(QString::fromUtf8(name), QString::fromUtf8(key), QString::fromUtf8(value))));
    }
    ScriptedBoxes boxes;
    boxes.expect(QStringLiteral("界面布局中有无效的取值，已跳过（其余布局已应用）：\n") + store
                 + QStringLiteral("：控件 lb_maozhong 的“宽度”取值“abc”不是有效的数字，已跳过\n") + store
                 + QStringLiteral("：控件 lb_pizhong 的“高度”取值“x”不是有效的数字，已跳过"));
    Tfmweight_check_bf f(st.devices());
    QCOMPARE(f.control(QStringLiteral("lb_maozhong"))->x(), 33);
    QCOMPARE(f.control(QStringLiteral("lb_pizhong"))->y(), 1);
    QVERIFY(!f.control(QStringLiteral("db_maozhong"))->isHidden());
    VERIFY_BOXES(boxes);
}

void TstScreenLayout::twoScalesApplyDictSx()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScaleMode = QStringLiteral("2");
    const struct {
        const char *name, *key, *value;
    } rows[] = {
        {"lb_maozhong", "字体名称", "Serif"}, {"lb_maozhong", "字体及颜色", "255"},
        {"lb_pizhong", "字体大小", "20"},
        {"db_jine", "可视", "false"},
        {"lb_jine", "标题", "---"},
        {"Image6", "可视", "false"}, // images are not handled by dict_sx
        {"lb_biahao", "透明", "false"}, {"lb_biahao", "填允颜色", "$8000000F"},
        {"db_jgzl", "只读", "false"},
        {"rb_qzl", "左边距", "500"}, {"rb_qzl", "宽度", "120"},
        {"ToolButton9", "左边距", "300"}, // out of the tool bar's row
        {"ToolButton7", "可视", "true"},  // hidden by design until a layout shows it
        {"Edit41", "可视", "true"},       // hidden by design, shown only by the screen
    };
    for (const auto& r : rows)
        QVERIFY(st.db.exec(QStringLiteral("update dict_sx set 取值='true' where 控件名称='%1' and 属性='可视'").arg(QString::fromLatin1(r.name))));
    for (const auto& r : rows)
        if (QString::fromUtf8(r.key) == QStringLiteral("可视"))
            QVERIFY(st.db.exec(QStringLiteral("update dict_sx set 取值='%1' where 控件名称='%2' and 属性='可视'")
                                   .arg(QString::fromUtf8(r.value), QString::fromLatin1(r.name))));
        else if (!st.db.exec(QStringLiteral("update dict_sx set 取值='%3' where 控件名称='%1' and 属性='%2'")
                                 .arg(QString::fromLatin1(r.name), QString::fromUtf8(r.key), QString::fromUtf8(r.value)))
                 || st.db.count(QStringLiteral("dict_sx"), QStringLiteral("控件名称='%1' and 属性='%2'").arg(QString::fromLatin1(r.name), QString::fromUtf8(r.key))) == 0)
            QVERIFY(st.db.exec(QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values ('%1', '%2', '%3')")
                                   .arg(QString::fromLatin1(r.name), QString::fromUtf8(r.key), QString::fromUtf8(r.value))));
    Layout::NoDevices none;
    Tfmweight_check_bf design(none, nullptr, Tfmweight_check_bf::Mode::Design);
    ScriptedBoxes boxes;
    Tfmweight_check_bf f(st.devices());
    auto* pizhong = f.control<QLabel>(QStringLiteral("lb_pizhong"));
    QCOMPARE(pizhong->font().pointSize(), 20);
    // the face and colour of lb_maozhong, handled before it, do not carry over
    QCOMPARE(pizhong->font().family(), design.control<QLabel>(QStringLiteral("lb_pizhong"))->font().family());
    QCOMPARE(pizhong->palette().color(QPalette::WindowText), design.control<QLabel>(QStringLiteral("lb_pizhong"))->palette().color(QPalette::WindowText));
    QCOMPARE(f.control<QLabel>(QStringLiteral("lb_maozhong"))->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QCOMPARE(f.control<QLabel>(QStringLiteral("lb_maozhong"))->font().family(), QStringLiteral("Serif"));
    QVERIFY(f.control(QStringLiteral("db_jine"))->isHidden());
    QCOMPARE(f.control<QLabel>(QStringLiteral("lb_jine"))->text(), QStringLiteral("---"));
    QVERIFY(!f.control(QStringLiteral("Image6"))->isHidden());
    auto* biahao = f.control<QLabel>(QStringLiteral("lb_biahao"));
    QVERIFY(biahao->autoFillBackground());
    QCOMPARE(biahao->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    QVERIFY(f.control<QLineEdit>(QStringLiteral("db_jgzl"))->isReadOnly());
    QVERIFY(!f.control(QStringLiteral("ToolButton7"))->isHidden());
    QVERIFY(f.control(QStringLiteral("Edit41"))->isHidden());
    QCOMPARE(f.control(QStringLiteral("rb_qzl"))->geometry(),
             QRect(500, design.control(QStringLiteral("rb_qzl"))->y(), 120, design.control(QStringLiteral("rb_qzl"))->height()));
    // a tool button keeps its stored place when the tool bar arranges its row
    f.show();
    f.findChild<QWidget*>(QStringLiteral("ToolBar1"))->layout()->activate();
    QCOMPARE(f.control(QStringLiteral("ToolButton9"))->x(), 300);
    // the next button takes the place it left
    Layout::settleGeometry(&design);
    QCOMPARE(f.control(QStringLiteral("ToolButton19"))->x(), design.control(QStringLiteral("ToolButton9"))->x());
    // the progress bar went over every control
    auto* progress = f.findChild<QProgressBar*>(QStringLiteral("pb_layout"));
    QVERIFY(progress);
    QCOMPARE(progress->maximum(), int(Layout::weighingScreenControls().size()));
    QCOMPARE(progress->value(), progress->maximum());
    // a scale display still refuses typing
    f.Edit14()->setText(QStringLiteral("0"));
    QTest::keyClicks(f.Edit14(), QStringLiteral("999"));
    QCOMPARE(f.Edit14()->text(), QStringLiteral("0"));
    VERIFY_BOXES(boxes);
}

void TstScreenLayout::twoScalesWithoutDictSxKeepTheDesign()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScaleMode = QStringLiteral("2");
    QVERIFY(st.db.exec(QStringLiteral("drop table dict_sx")));
    ScriptedBoxes boxes;
    Tfmweight_check_bf f(st.devices());
    QVERIFY(!f.control(QStringLiteral("db_maozhong"))->isHidden());
    auto* bar = f.findChild<QStatusBar*>(QStringLiteral("LayoutStatus"));
    QVERIFY(bar);
    QCOMPARE(bar->currentMessage(), QStringLiteral("读取界面布局（dict_sx）失败，称重界面按默认布局显示。"));
    QVERIFY(QString::fromUtf8(st.folder.readFile(QStringLiteral("ErrorLog.txt"))).contains(QStringLiteral("称重界面布局未应用")));
    VERIFY_BOXES(boxes);
}

void TstScreenLayout::aLayoutColourAndFontArePainted_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");       // put into an edit, so there is text to paint
    QTest::addColumn<QPoint>("background"); // a point of the background, from the top left (negative: from the right)
    const struct {
        const char* name;
        const char* text;
        QPoint background;
    } controls[] = {
        {"Edit14", "8", QPoint(10, 40)},     // the scale display, green on black by design
        {"Edit17", "8", QPoint(10, 40)},
        {"db_beizu", "W", QPoint(-8, 12)},
        {"db_pinming", "W", QPoint(-40, 12)},
        {"lb_pizhong", "", QPoint(-3, 10)},
        {"CheckBox1", "", QPoint(-3, 12)},
        {"rb_all", "", QPoint(-3, 11)},
        {"suiPanel2", "", QPoint(-3, 3)},
        {"rb_qzl", "", QPoint()},            // a button's face keeps the style's colour
    };
    for (const char* mode : {"1", "2"})
        for (const auto& c : controls)
            QTest::addRow("%s %s", mode[0] == '1' ? "kjsz.ini" : "dict_sx", c.name)
                << QString::fromLatin1(mode) << QString::fromLatin1(c.name) << QString::fromLatin1(c.text) << c.background;
}

void TstScreenLayout::aLayoutColourAndFontArePainted()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, background);
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScaleMode = mode;
    // red text, blue background, 20 points
    const QString red = QStringLiteral("255"), blue = QStringLiteral("$00FF0000"), size = QStringLiteral("20");
    if (mode == QLatin1String("1")) {
        st.folder.writeText(QStringLiteral("kjsz.ini"),
                            iniWith(defaults(), {{name, QStringLiteral("可视=true\r\n字体及颜色=%1\r\n填允颜色=%2\r\n字体大小=%3").arg(red, blue, size)}}));
    } else {
        QVERIFY(st.db.exec(QStringLiteral("update dict_sx set 取值='true' where 控件名称='%1' and 属性='可视'").arg(name)));
        for (const auto& [key, value] : {std::pair{QStringLiteral("字体及颜色"), red}, std::pair{QStringLiteral("填允颜色"), blue},
                                         std::pair{QStringLiteral("字体大小"), size}})
            QVERIFY(st.db.exec(QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values ('%1', '%2', '%3')").arg(name, key, value)));
    }
    ScriptedBoxes boxes;
    Tfmweight_check_bf f(st.devices());
    QWidget* w = f.control(name);
    QVERIFY(w);
    if (auto* e = qobject_cast<QLineEdit*>(w); e && !text.isEmpty())
        e->setText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w); c && !text.isEmpty())
        c->setEditText(text);
    // the font the control is drawn with
    QCOMPARE(w->fontInfo().pointSize(), 20);

    const QImage img = w->grab().toImage();
    QVERIFY2(pixelsNear(img, QColor(255, 0, 0)) > 0, "no text in the layout's colour");
    if (!background.isNull()) {
        const QPoint at(background.x() < 0 ? img.width() + background.x() : background.x(), background.y());
        QCOMPARE(img.pixelColor(at), QColor(0, 0, 255));
    }
    // and a scale display still refuses typing
    if (auto* e = qobject_cast<QLineEdit*>(w); e && name.startsWith(QLatin1String("Edit1"))) {
        QVERIFY(e->isReadOnly());
        QTest::keyClicks(e, QStringLiteral("999"));
        QCOMPARE(e->text(), text);
    }
    VERIFY_BOXES(boxes);
}

void TstScreenLayout::theDefaultStoresAreTheScreensOwn()
{
    // station/kjsz.ini and the dict_sx script are what weylan-layoutgen writes from the screen now
    Layout::NoDevices none;
    Tfmweight_check_bf design(none, nullptr, Tfmweight_check_bf::Mode::Design);
    QFile ini(repoPath(QStringLiteral("station/kjsz.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(ini.readAll()), Layout::defaultIniText(&design));
    QFile script(repoPath(QStringLiteral("schema/main/36-layout.sql")));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(script.readAll()), Layout::defaultTableScript(&design));
    // every control of the list is on the screen
    for (const Layout::ScreenControl& c : Layout::weighingScreenControls())
        QVERIFY2(design.control(c.name), qPrintable(c.name));
    // and the default applied changes nothing
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.folder.copyFromRepo(QStringLiteral("kjsz.ini"));
    ScriptedBoxes boxes;
    Tfmweight_check_bf f(st.devices());
    for (const Layout::ScreenControl& c : Layout::weighingScreenControls()) {
        if (c.kind == Layout::Kind::ToolButton || c.name == QLatin1String("suiPanel13") || c.name == QLatin1String("suiPanel4"))
            continue; // in the tool bar's row; hidden by the screen itself on a one-scale station
        QWidget* a = f.control(c.name);
        QWidget* b = design.control(c.name);
        QVERIFY2(a->geometry() == b->geometry(), qPrintable(c.name));
        QVERIFY2(a->isHidden() == b->isHidden(), qPrintable(c.name));
        QVERIFY2(a->font() == b->font(), qPrintable(c.name));
        // the designed colours change nothing: what shows through a control still does
        QVERIFY2(a->autoFillBackground() == b->autoFillBackground(), qPrintable(c.name));
    }
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstScreenLayout)
#include "tst_screenlayout.moc"
