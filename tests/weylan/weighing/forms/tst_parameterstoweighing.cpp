// The parameter screen and the weighing screen of one station: the customer name, the weight
// decimals and the weighing mode saved on the one are what the other, opened afterwards, works
// with. With WEYLAN_GRAB_DIR set, pictures of both screens are saved there.
#include "tests/weylan/core/forms/corefixture.h"
#include "tests/weylan/weighing/forms/screenstation.h"
#include "weylan/core/forms/systemset.h"
#include "weylan/core/forms/unitfrmmain.h"
#include "weylan/core/mdpublic.h"
#include "weylan/weighing/forms/weight_check_bf.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TstParametersToWeighing : public QObject {
    Q_OBJECT
private slots:
    void savedParametersReachTheWeighingScreen_data();
    void savedParametersReachTheWeighingScreen();
};

void TstParametersToWeighing::savedParametersReachTheWeighingScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("decimals");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("gross"); // 32040 kg taken as gross
    QTest::newRow("no decimals, normal") << "西站" << "0" << false << "32040";
    QTest::newRow("three decimals, normal") << "北站" << "3" << false << "32040.000";
    // the last row's pictures stay
    QTest::newRow("one decimal, automatic") << "东山'砂石场 100%" << "1" << true << "32040.0";
}

void TstParametersToWeighing::savedParametersReachTheWeighingScreen()
{
    QFETCH(QString, name);
    QFETCH(QString, decimals);
    QFETCH(bool, automatic);
    QFETCH(QString, gross);
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    st.folder.writeText(QStringLiteral("ConfigFile.ini"), QStringLiteral("[SysSet]\r\nDecimal=2\r\n"));
    st.folder.writeText(QStringLiteral("LocPara.ini"), QStringLiteral("[DB]\r\ndbtype=2\r\n"));
    // the screen's layout as the station folder brings it
    QVERIFY(QFile::copy(QStringLiteral(WEYLAN_SOURCE_DIR "/station/kjsz.ini"), st.folder.path(QStringLiteral("kjsz.ini"))));
    CustomerName = QStringLiteral("示例称重站");
    st.useFakePorts();
    {
        TfmSystemSet p(nullptr);
        p.show();
        p.edtUser->setText(name);
        p.cm_xs->setEditText(decimals);
        (automatic ? p.srb_zdms : p.srb_ptms)->setChecked(true);
        GrabIfAsked(p, QStringLiteral("fmSystemSet-changed"));
        ScriptedBoxes boxes;
        // the file's decimals were 2: the change is confirmed first
        boxes.expectPrefix(QStringLiteral("小数位数从2改为") + decimals + QStringLiteral("："), Msg::Yes);
        boxes.expect(QStringLiteral("保存完毕！"));
        QTest::mouseClick(p.BitBtn2, Qt::LeftButton);
        VERIFY_BOXES(boxes);
    }
    ScriptedBoxes none;
    Tfmweight_check_bf s(st.devices());
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QCOMPARE(s.state().CustomerName, name);
    QCOMPARE(s.state().WeightDecimals, decimals);
    QCOMPARE(s.state().ScaleWorkMode, automatic ? WorkMode::Automatic : WorkMode::Normal);
    // a weighing taken now shows the weight with the new decimals
    auto* plate = s.control<QComboBox>(QStringLiteral("db_biahao"));
    plate->setFocus();
    plate->lineEdit()->setText(QStringLiteral("京A12345"));
    QTest::keyClick(plate->lineEdit(), Qt::Key_Return);
    st.indicatorShows(1, 32040);
    s.control<QAbstractButton>(QStringLiteral("rb_qzl"))->click();
    QCOMPARE(s.fieldText(QStringLiteral("db_maozhong")).trimmed(), gross);
    VERIFY_BOXES(none);
    GrabIfAsked(s, QStringLiteral("fmweight_check_bf-after-parameters"));
}

QTEST_MAIN(TstParametersToWeighing)
#include "tst_parameterstoweighing.moc"
