// The weighing-screen designer: seeding, dragging, hiding and showing controls, the property
// grid and the font and colour commands, each stored at once in dict_sx and kjsz.ini.
#include "platform/base/textcodec.h"
#include "platform/ini/inifile.h"
#include "tests/testkit/storedstate.h"
#include "weylan/core/forms/runweylan.h"
#include "tests/weylan/weighing/forms/screenstation.h"
#include "weylan/weighing/forms/screenlayout.h"
#include "weylan/weighing/forms/weight_check_des.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// Test station that also copies kjsz.ini from the repository into its folder, so each test starts
// from a known layout file and can read both stores back.
struct Design : screentest::Station {
    Design()
    {
        // The copy is made only when the station came up; otherwise each test stops at its own
        // QVERIFY2 on ok(), which prints the station's error.
        if (ok())
            folder.copyFromRepo(QStringLiteral("kjsz.ini"));
    }
    // Reads the value of one property of one control from dict_sx, so a test can compare it with
    // the widget or with kjsz.ini.
    QString sx(const QString& control, const QString& key) const
    {
        return db.scalar(QStringLiteral("select 取值 from dict_sx where 控件名称='%1' and 属性='%2'").arg(control, key));
    }
    // Counts every dict_sx row of a control. Tests use it to see that seeding adds each property
    // once and that a second press adds none.
    int rows(const QString& control) const { return db.count(QStringLiteral("dict_sx"), QStringLiteral("控件名称='%1'").arg(control)); }
    QString ini(const QString& control, const QString& key) const
    {
        return TIniFile(folder.path(QStringLiteral("kjsz.ini"))).ReadString(control, key, QStringLiteral("<none>"));
    }
};

// Global coordinates of the widget's centre, because pressControl and moveControl are given global
// positions.
QPoint centre(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

// press, optionally move by `by`, release: as the mouse does it
void drag(Tfmweight_check_des& d, QWidget* w, QPoint by = {})
{
    // The press and release both use this one point unless `by` is given, so a drag with no offset
    // is a click in place.
    const QPoint at = centre(w);
    d.pressControl(w, at);
    // moveControl is skipped for a null offset, so no move event reaches the designer.
    if (!by.isNull())
        d.moveControl(at + by);
    d.releaseControl();
}

// Collects column 0 of lstdevno, the list of hidden controls that 新增控件 offers to show again.
QStringList listNames(const Tfmweight_check_des& d)
{
    QStringList names;
    auto* list = d.findChild<QTreeWidget*>(QStringLiteral("lstdevno"));
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

// Finds the grd_sx row whose first column holds the property name, or returns -1 when the grid has
// no such row.
int gridRow(const Tfmweight_check_des& d, const QString& key)
{
    auto* grid = d.findChild<QTableWidget*>(QStringLiteral("grd_sx"));
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text() == key)
            return r;
    return -1;
}
}

class TstWeightCheckDes : public QObject {
    Q_OBJECT
private slots:
    // Sets the program font before any screen is built, so the sizes measured in these tests use
    // it.
    void initTestCase() { UseProgramFont(*qApp); }
    void pressingSeedsTheControlsRows_data();
    void pressingSeedsTheControlsRows();
    void aDragIsStoredInBothStores();
    void deleteControl_data();
    void deleteControl();
    void addControlShowsHiddenOnes();
    void toolButtonsStayInTheirRow();
    void gridValuesAreCheckedAndApplied();
    void fontAndColour();
    void theWeighingScreenOpensInTheDesignersLayout();
    void aStoreThatFailedIsShown();
    void nothingChangedStoresNothing_data();
    void nothingChangedStoresNothing();
};

void TstWeightCheckDes::pressingSeedsTheControlsRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("readOnly");
    QTest::newRow("label") << "lb_pizhong" << 13 << "<none>";
    QTest::newRow("button") << "rb_qzl" << 13 << "<none>";
    QTest::newRow("panel") << "suiPanel3" << 11 << "<none>";
    QTest::newRow("image") << "Image6" << 11 << "<none>";
    QTest::newRow("read-only edit") << "db_jinzhong" << 12 << "true";
    QTest::newRow("scale display") << "Edit14" << 12 << "true";
}

void TstWeightCheckDes::pressingSeedsTheControlsRows()
{
    QFETCH(QString, name);
    QFETCH(int, rows);
    QFETCH(QString, readOnly);
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    // Leaves only the 可视 row, so the press must seed every other property.
    QVERIFY(st.db.exec(QStringLiteral("delete from dict_sx where 控件名称='%1' and 属性<>'可视'").arg(name)));
    ScriptedBoxes boxes;
    Tfmweight_check_des d;
    QWidget* w = d.screen()->control(name);
    const QRect g = w->geometry();
    // The caption is read before the press so it can be compared with the seeded 标题.
    const QString caption = Layout::captionText(w);
    // Press and release in place: this selects the control and seeds its rows, but must not move
    // it.
    drag(d, w);
    QCOMPARE(d.selectedName(), name);
    QCOMPARE(d.findChild<QLabel*>(QStringLiteral("lb_bc"))->text(), name);
    QCOMPARE(st.rows(name), rows);
    QCOMPARE(st.db.scalar(QStringLiteral("select 取值 from dict_sx where 控件名称='%1' and 属性='只读'").arg(name)).isEmpty() ? QStringLiteral("<none>")
                                                                                                                : st.sx(name, QStringLiteral("只读")),
             readOnly);
    // the control's own values, and releasing without a move stores the same place
    QCOMPARE(st.sx(name, QStringLiteral("左边距")), QString::number(g.x()));
    QCOMPARE(st.sx(name, QStringLiteral("上边距")), QString::number(g.y()));
    QCOMPARE(st.sx(name, QStringLiteral("宽度")), QString::number(g.width()));
    QCOMPARE(st.sx(name, QStringLiteral("高度")), QString::number(g.height()));
    QCOMPARE(st.sx(name, QStringLiteral("可视")), QStringLiteral("true"));
    QCOMPARE(st.sx(name, QStringLiteral("可用")), QStringLiteral("true"));
    // Colours are stored as "$" hex with the red byte last: "$000000FF" is red (255,0,0) and
    // "$00FF0000" is blue (0,0,255), as later tests show.
    QVERIFY(st.sx(name, QStringLiteral("填允颜色")).startsWith(QLatin1Char('$')));
    if (rows == 13) {
        QCOMPARE(st.sx(name, QStringLiteral("标题")), caption);
        QCOMPARE(st.sx(name, QStringLiteral("透明")), QStringLiteral("1"));
    }
    // every row went into kjsz.ini
    const QStringList keys = TIniFile(st.folder.path(QStringLiteral("kjsz.ini"))).ReadSection(name);
    // For every known property that now has a dict_sx row, the same value must be in the control's
    // kjsz.ini section. Properties with no row are skipped.
    for (Layout::Key k : Layout::allKeys()) {
        const QString key = Layout::keyText(k);
        const QString v = st.db.scalar(QStringLiteral("select 取值 from dict_sx where 控件名称='%1' and 属性='%2'").arg(name, key));
        if (st.db.count(QStringLiteral("dict_sx"), QStringLiteral("控件名称='%1' and 属性='%2'").arg(name, key)))
            QCOMPARE(st.ini(name, key), v);
    }
    // Seeding writes the control's current geometry and must leave the widget where it was.
    QCOMPARE(w->geometry(), g);
    // the grid shows the rows
    QCOMPARE(d.findChild<QTableWidget*>(QStringLiteral("grd_sx"))->rowCount(), rows);
    // a second press adds nothing
    drag(d, w);
    // The second press selects the control again but finds its rows present, so the count stays
    // the same.
    QCOMPARE(st.rows(name), rows);
    VERIFY_BOXES(boxes);
}

// Unlike the drag helper, this test goes through the mouse events the control itself receives.
void TstWeightCheckDes::aDragIsStoredInBothStores()
{
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_des d;
    QWidget* w = d.screen()->control(QStringLiteral("lb_pizhong"));
    const QPoint was = w->pos();
    // through the mouse events of the control itself
    const QPoint at = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    // The move event is built by hand so it reports the left button as held, and gives the same
    // point in local and global form.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(10, 4)), QPointF(w->mapToGlobal(at + QPoint(10, 4))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(10, 4));
    // A move of (10,4) shifts the control by exactly (10,4), and both stores must hold the new
    // left and top.
    QCOMPARE(w->pos(), was + QPoint(10, 4));
    QCOMPARE(st.sx(QStringLiteral("lb_pizhong"), QStringLiteral("左边距")), QString::number(was.x() + 10));
    QCOMPARE(st.ini(QStringLiteral("lb_pizhong"), QStringLiteral("左边距")), QString::number(was.x() + 10));
    QCOMPARE(st.sx(QStringLiteral("lb_pizhong"), QStringLiteral("上边距")), QString::number(was.y() + 4));
    QCOMPARE(st.ini(QStringLiteral("lb_pizhong"), QStringLiteral("上边距")), QString::number(was.y() + 4));
    // an edit in the copy takes no typing
    auto* e = d.screen()->control<QLineEdit>(QStringLiteral("db_beizu"));
    // Typing into an edit in the designer's copy of the screen must not change its text.
    QTest::keyClicks(e, QStringLiteral("abc"));
    QCOMPARE(e->text(), QString());
    VERIFY_BOXES(boxes);
}

void TstWeightCheckDes::deleteControl_data()
{
    // An empty name means no control is pressed before the delete button; the designer's default
    // selection, lb_biahao, is then the target.
    QTest::addColumn<QString>("name");   // pressed first; empty: nothing pressed
    QTest::addColumn<QString>("hidden"); // the control hidden, empty: none
    // Panels 3 and labels are hidden by delete. Panel 7 and the scale display Edit14 are not
    // hidden and stay visible in both stores.
    QTest::newRow("plan panel") << "suiPanel3" << "suiPanel3";
    QTest::newRow("weight panel") << "suiPanel7" << "";
    QTest::newRow("scale display") << "Edit14" << "";
    QTest::newRow("a label") << "lb_jine" << "lb_jine";
    QTest::newRow("nothing pressed") << "" << "lb_biahao";
}

void TstWeightCheckDes::deleteControl()
{
    QFETCH(QString, name);
    QFETCH(QString, hidden);
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_des d;
    if (!name.isEmpty())
        drag(d, d.screen()->control(name));
    d.findChild<QToolButton*>(QStringLiteral("tb_sckj"))->click();
    // The control that delete acted on: the pressed one, or lb_biahao when none was pressed.
    const QString target = name.isEmpty() ? QStringLiteral("lb_biahao") : name;
    const bool hides = !hidden.isEmpty();
    // The widget, dict_sx and kjsz.ini must all agree on whether the control is now hidden.
    QCOMPARE(d.screen()->control(target)->isHidden(), hides);
    QCOMPARE(st.sx(target, QStringLiteral("可视")), hides ? QStringLiteral("false") : QStringLiteral("true"));
    QCOMPARE(st.ini(target, QStringLiteral("可视")), hides ? QStringLiteral("false") : QStringLiteral("true"));
    VERIFY_BOXES(boxes);
}

void TstWeightCheckDes::addControlShowsHiddenOnes()
{
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    // Answers the box raised by the first double-click below, which is made while nothing in the
    // list is selected.
    boxes.expect(QStringLiteral("请选择控件名称!"), Msg::Yes);
    Tfmweight_check_des d;
    drag(d, d.screen()->control(QStringLiteral("lb_jine")));
    // Hides lb_jine so the add list has a known entry to offer.
    d.DeleteControlClick();
    d.findChild<QToolButton*>(QStringLiteral("tb_xzkj"))->click();
    QVERIFY(!d.findChild<QGroupBox*>(QStringLiteral("pnl_add"))->isHidden());
    const QStringList names = listNames(d);
    QVERIFY(names.contains(QStringLiteral("lb_jine")));
    // lb_pizhong is still visible, so it must not be offered.
    QVERIFY(!names.contains(QStringLiteral("lb_pizhong")));
    for (const QString& n : names)
        QCOMPARE(st.sx(n, QStringLiteral("可视")), QStringLiteral("false"));
    // the columns: name, display name, category
    auto* list = d.findChild<QTreeWidget*>(QStringLiteral("lstdevno"));
    // value(0) yields null when the name is not listed; the QVERIFY below stops the test before
    // that null is used.
    QTreeWidgetItem* item = list->findItems(QStringLiteral("lb_jine"), Qt::MatchExactly, 0).value(0);
    QVERIFY(item);
    QCOMPARE(item->text(1), QStringLiteral("金额标签"));
    QCOMPARE(item->text(2), QStringLiteral("标签"));
    // nothing chosen
    d.lstdevnoDblClick();
    item->setSelected(true);
    d.lstdevnoDblClick();
    QWidget* w = d.screen()->control(QStringLiteral("lb_jine"));
    QVERIFY(!w->isHidden());
    QCOMPARE(w->pos(), QPoint(32, 36));
    QCOMPARE(st.sx(QStringLiteral("lb_jine"), QStringLiteral("可视")), QStringLiteral("true"));
    QCOMPARE(st.ini(QStringLiteral("lb_jine"), QStringLiteral("可视")), QStringLiteral("true"));
    // Once shown, the control leaves the list and the selection is cleared, so a later
    // double-click cannot act on it again.
    QVERIFY(!listNames(d).contains(QStringLiteral("lb_jine")));
    QVERIFY(list->selectedItems().isEmpty());
    // a second click hides the panel
    d.AddControlClick();
    QVERIFY(d.findChild<QGroupBox*>(QStringLiteral("pnl_add"))->isHidden());
    VERIFY_BOXES(boxes);
}

void TstWeightCheckDes::toolButtonsStayInTheirRow()
{
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_des d;
    d.show();
    auto* bar = d.screen()->findChild<QWidget*>(QStringLiteral("ToolBar1"));
    // Forces the tool bar's layout to run so the buttons' positions are final before they are
    // read.
    bar->layout()->activate();
    // pressing a tool button neither selects, seeds nor moves it: no store can hold its place
    QWidget* print = d.screen()->control(QStringLiteral("ToolButton9"));
    const QPoint was = print->pos();
    // Even a drag of (10,5) leaves the tool button in place. The selection stays at the default,
    // and only the one row it had is stored.
    drag(d, print, QPoint(10, 5));
    QCOMPARE(print->pos(), was);
    QCOMPARE(d.selectedName(), QStringLiteral("lb_biahao"));
    QCOMPARE(st.rows(QStringLiteral("ToolButton9")), 1);
    // shown again through 新增控件 it comes back into its row, where the weighing screen has it
    QVERIFY(d.screen()->control(QStringLiteral("ToolButton7"))->isHidden());
    d.AddControlClick();
    auto* list = d.findChild<QTreeWidget*>(QStringLiteral("lstdevno"));
    QTreeWidgetItem* item = list->findItems(QStringLiteral("ToolButton7"), Qt::MatchExactly, 0).value(0);
    QVERIFY(item);
    item->setSelected(true);
    d.lstdevnoDblClick();
    QWidget* piece = d.screen()->control(QStringLiteral("ToolButton7"));
    QVERIFY(!piece->isHidden());
    // The layout is run again after ToolButton7 is shown, so its x lies between its neighbours
    // ToolButton21 and ToolButton11.
    bar->layout()->activate();
    QCOMPARE(piece->parentWidget(), bar);
    QVERIFY(piece->x() > d.screen()->control(QStringLiteral("ToolButton21"))->x());
    QVERIFY(piece->x() < d.screen()->control(QStringLiteral("ToolButton11"))->x());
    QCOMPARE(st.sx(QStringLiteral("ToolButton7"), QStringLiteral("可视")), QStringLiteral("true"));
    VERIFY_BOXES(boxes);
}

void TstWeightCheckDes::gridValuesAreCheckedAndApplied()
{
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    // Editing a grid cell is validated at once: "abc" for 宽度 raises this box, leaves dict_sx as it
    // was and puts the old text back in the cell.
    boxes.expect(QStringLiteral("“abc”不是“宽度”的有效取值（应为整数），未保存。"));
    Tfmweight_check_des d;
    QWidget* w = d.screen()->control(QStringLiteral("lb_pizhong"));
    drag(d, w);
    const QString width = st.sx(QStringLiteral("lb_pizhong"), QStringLiteral("宽度"));
    auto* grid = d.findChild<QTableWidget*>(QStringLiteral("grd_sx"));
    grid->item(gridRow(d, QStringLiteral("宽度")), 1)->setText(QStringLiteral("abc"));
    QCOMPARE(st.sx(QStringLiteral("lb_pizhong"), QStringLiteral("宽度")), width);
    QCOMPARE(grid->item(gridRow(d, QStringLiteral("宽度")), 1)->text(), width);
    // A valid integer is applied to the widget and written to kjsz.ini in the same step.
    grid->item(gridRow(d, QStringLiteral("宽度")), 1)->setText(QStringLiteral("150"));
    QCOMPARE(w->width(), 150);
    QCOMPARE(st.ini(QStringLiteral("lb_pizhong"), QStringLiteral("宽度")), QStringLiteral("150"));
    // 透明 "1" acts only once it reads "true": a red label stays filled until then
    auto* label = qobject_cast<QLabel*>(w);
    QVERIFY(!label->autoFillBackground());
    // "$000000FF" decodes to red (255,0,0); because 透明 is still "1", the label starts filling its
    // background.
    grid->item(gridRow(d, QStringLiteral("填允颜色")), 1)->setText(QStringLiteral("$000000FF"));
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), QColor(255, 0, 0));
    grid->item(gridRow(d, QStringLiteral("透明")), 1)->setText(QStringLiteral("true"));
    QVERIFY(!label->autoFillBackground());
    // 可视 false hides it at once
    grid->item(gridRow(d, QStringLiteral("可视")), 1)->setText(QStringLiteral("false"));
    // Hidden right away, and the hidden state is already in kjsz.ini.
    QVERIFY(w->isHidden());
    QCOMPARE(st.ini(QStringLiteral("lb_pizhong"), QStringLiteral("可视")), QStringLiteral("false"));
    VERIFY_BOXES(boxes);
}

void TstWeightCheckDes::fontAndColour()
{
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_des d;
    QWidget* w = d.screen()->control(QStringLiteral("lb_maozhong"));
    drag(d, w);
    const QString size = st.sx(QStringLiteral("lb_maozhong"), QStringLiteral("字体大小"));
    // Both choosers change their value but return false, which counts as cancelled, so the changes
    // must not be stored.
    d.setFontChooser([](QFont& f, QWidget*) { f.setPointSize(30); return false; });
    d.setColourChooser([](QColor& c, QWidget*) { c = Qt::red; return false; });
    d.Button1Click();
    d.Button2Click();
    QCOMPARE(st.sx(QStringLiteral("lb_maozhong"), QStringLiteral("字体大小")), size);
    // This chooser is accepted: size 18, italic, not bold.
    d.setFontChooser([](QFont& f, QWidget*) {
        f.setPointSize(18);
        f.setItalic(true);
        f.setBold(false);
        return true;
    });
    d.setColourChooser([](QColor& c, QWidget*) { c = QColor(0, 0, 255); return true; });
    // Clicking the buttons runs the same commands through their signals rather than by calling the
    // slots directly.
    d.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    d.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    QCOMPARE(st.sx(QStringLiteral("lb_maozhong"), QStringLiteral("字体大小")), QStringLiteral("18"));
    QCOMPARE(st.ini(QStringLiteral("lb_maozhong"), QStringLiteral("字体类型")), QStringLiteral("2"));
    // Blue (0,0,255) is stored as "$00FF0000", with the blue byte first, in both stores.
    QCOMPARE(st.sx(QStringLiteral("lb_maozhong"), QStringLiteral("填允颜色")), QStringLiteral("$00FF0000"));
    QCOMPARE(st.ini(QStringLiteral("lb_maozhong"), QStringLiteral("填允颜色")), QStringLiteral("$00FF0000"));
    QCOMPARE(w->font().pointSize(), 18);
    QVERIFY(w->font().italic());
    QCOMPARE(w->palette().color(QPalette::Window), QColor(0, 0, 255));
    VERIFY_BOXES(boxes);
}

void TstWeightCheckDes::theWeighingScreenOpensInTheDesignersLayout()
{
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    QPoint moved;
    {
        Tfmweight_check_des d;
        QWidget* display = d.screen()->control(QStringLiteral("Edit14"));
        drag(d, display, QPoint(20, 0));
        moved = display->pos();
        drag(d, d.screen()->control(QStringLiteral("lb_jine")));
        d.DeleteControlClick();
    }
    // The saved layout must apply in both scale modes.
    for (const QString& mode : {QStringLiteral("1"), QStringLiteral("2")}) {
        ScaleMode = mode;
        Tfmweight_check_bf f(st.devices());
        QCOMPARE(f.Edit14()->pos(), moved);
        QVERIFY(f.control(QStringLiteral("lb_jine"))->isHidden());
        // the scale display still refuses typing
        QVERIFY(f.Edit14()->isReadOnly());
        f.Edit14()->setText(QStringLiteral("0"));
        QTest::keyClicks(f.Edit14(), QStringLiteral("999"));
        QCOMPARE(f.Edit14()->text(), QStringLiteral("0"));
        QVERIFY(f.control<QLineEdit>(QStringLiteral("db_jinzhong"))->isReadOnly());
    }
    VERIFY_BOXES(boxes);
}

void TstWeightCheckDes::aStoreThatFailedIsShown()
{
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_des d;
    // kjsz.ini turns into a folder: the file can no longer be written
    QVERIFY(QFile::remove(st.folder.path(QStringLiteral("kjsz.ini"))));
    QVERIFY(QDir().mkpath(st.folder.path(QStringLiteral("kjsz.ini"))));
    // The failure must raise one box whose text starts with this prefix, naming kjsz.ini.
    boxes.expectPrefix(QStringLiteral("界面布局未能保存：\nkjsz.ini："));
    QWidget* w = d.screen()->control(QStringLiteral("lb_pizhong"));
    drag(d, w, QPoint(10, 0));
    VERIFY_BOXES(boxes);
    // dict_sx has the place all the same
    QCOMPARE(st.sx(QStringLiteral("lb_pizhong"), QStringLiteral("左边距")), QString::number(w->x()));
    // The same failure is also left on the designer's status bar.
    QVERIFY(d.findChild<QStatusBar*>(QStringLiteral("DesignStatus"))->currentMessage().startsWith(QStringLiteral("界面布局未能保存：")));
}

void TstWeightCheckDes::nothingChangedStoresNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("opened and closed") << "open";
    QTest::newRow("pressed and released in place") << "click";
    QTest::newRow("the font taken as it is") << "font";
    QTest::newRow("the colour taken as it is") << "colour";
    QTest::newRow("a value posted as it stands") << "grid";
}

// A control whose rows are all there, with values of every unusual but valid form, on a
// station whose layout file an older station wrote (GB18030, CRLF): what the designer does
// without a change leaves every row and file as it was.
void TstWeightCheckDes::nothingChangedStoresNothing()
{
    QFETCH(QString, action);
    Design st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    QString ini = QString::fromUtf8(st.folder.readFile(QStringLiteral("kjsz.ini")));
    // Line ends are first reduced to "\n" and then made "\r\n", so none comes out as "\r\r\n". The
    // text is then written back in GB18030.
    ini.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    st.folder.writeFile(QStringLiteral("kjsz.ini"), TextCodec::toGb18030(ini));
    const QString name = QStringLiteral("lb_maozhong");
    QVERIFY(st.db.exec(QStringLiteral("delete from dict_sx where 控件名称='%1' and 属性<>'可视'").arg(name)));
    // Values in unusual but valid forms: hex and "+" numbers, zero, the largest int, a negative
    // number, a caption with both quote kinds, an empty 只读, and two 字体大小 rows.
    const QList<std::pair<const char*, const char*>> rows{
        {"左边距", "$00000010"},        {"上边距", "+12"},        {"高度", "0"},
        {"宽度", "2147483647"},         {"字体名称", "WenQuanYi Micro Hei"}, {"字体大小", "10"},
        {"字体大小", "12"},             {"字体及颜色", "-2147483640"},        {"字体类型", "1828304897"},
        {"填允颜色", "$80000005"},      {"标题", "毛重's \"kg\""},            {"透明", "1"},
        {"可用", "true"},               {"只读", ""},
    };
    // Single quotes are doubled so the caption's apostrophe stays inside the SQL string literal.
    for (const auto& [key, value] : rows)
        QVERIFY(st.db.exec(QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values ('%1', '%2', '%3')")
                               .arg(name, QString::fromUtf8(key), QString::fromUtf8(value).replace('\'', QStringLiteral("''")))));
    // A third 字体名称 row, with a null value, sits next to the one with text.
    QVERIFY(st.db.exec(QStringLiteral("insert into dict_sx(控件名称, 属性, 取值) values ('%1', '字体名称', null)").arg(name)));
    // Snapshot of every dict_sx row and every file in the folder, compared after the designer is
    // gone.
    const StoredState before = StoredState::of(st.db, st.folder);
    ScriptedBoxes boxes;
    {
        Tfmweight_check_des d;
        QWidget* w = d.screen()->control(name);
        if (action != QLatin1String("open"))
            drag(d, w);
        if (action == QLatin1String("font")) {
            // Accepting without touching the font posts the current font, which must not rewrite
            // anything.
            d.setFontChooser([](QFont&, QWidget*) { return true; });
            d.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        } else if (action == QLatin1String("colour")) {
            d.setColourChooser([](QColor&, QWidget*) { return true; });
            d.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
        } else if (action == QLatin1String("grid")) {
            auto* grid = d.findChild<QTableWidget*>(QStringLiteral("grd_sx"));
            QTableWidgetItem* width = grid->item(gridRow(d, QStringLiteral("宽度")), 1);
            // Posting the cell's own text runs the grid's check-and-apply path with an unchanged
            // value.
            width->setText(width->text());
        }
    }
    VERIFY_BOXES(boxes);
    // An empty difference means nothing in the database or the folder was changed.
    const QString changed = StoredState::of(st.db, st.folder).differencesFrom(before);
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
}

QTEST_MAIN(TstWeightCheckDes)
#include "tst_weight_check_des.moc"
