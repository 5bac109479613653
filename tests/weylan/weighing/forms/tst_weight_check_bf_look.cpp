// What the operator reads on the weighing screen: whole captions, and the notice that the voice
// prompts cannot be heard.
#include "tests/weylan/weighing/forms/screenstation.h"
#include "weylan/weighing/forms/speechnoticebar.h"
#include "weylan/weighing/forms/weight_check_bf.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QtTest>

namespace {
// A speaker that cannot be heard once told so.
class SilentSpeaker : public RecordingSpeaker {
public:
    void fail(const QString& why)
    {
        QMutexLocker lock(&m_lock);
        m_problem = why;
    }
    QString problem() const override
    {
        QMutexLocker lock(&m_lock);
        return m_problem;
    }

private:
    mutable QMutex m_lock;
    QString m_problem;
};
}

class TstWeightCheckBfLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void ticketCaptionsShowWhole();
    void voicePromptsUnavailableSaidOnce();
    void workingVoicePromptsSayNothing();
};

void TstWeightCheckBfLook::initTestCase()
{
    // the program's own font
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
}

void TstWeightCheckBfLook::ticketCaptionsShowWhole()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    auto* panel = s.control<QGroupBox>(QStringLiteral("suiPanel2"));
    QVERIFY(panel);
    const QList<QWidget*> controls = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    int captions = 0;
    for (QWidget* w : controls) {
        auto* l = qobject_cast<QLabel*>(w);
        if (!l || !l->objectName().startsWith(QLatin1String("lb_")))
            continue;
        ++captions;
        QVERIFY2(l->width() >= l->fontMetrics().horizontalAdvance(l->text()),
                 qPrintable(QStringLiteral("%1 \"%2\": %3 px").arg(l->objectName(), l->text()).arg(l->width())));
    }
    QCOMPARE(captions, 48); // 46 ticket fields, 操作员 and 序号
    QCOMPARE(s.control<QLabel>(QStringLiteral("lb_by10"))->text(), QStringLiteral("备用字段10"));
    // no control of the panel covers another
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (controls[i]->isVisibleTo(panel) && controls[j]->isVisibleTo(panel))
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + QStringLiteral(" / ") + controls[j]->objectName()));
    VERIFY_BOXES(boxes);
}

void TstWeightCheckBfLook::voicePromptsUnavailableSaidOnce()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    SilentSpeaker speaker;
    st.fakeDevices.speakerOf = &speaker;
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    auto* bar = s.findChild<SpeechNoticeBar*>(QStringLiteral("StatusBar1"));
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->notice(), QString());
    // the first prompt finds out that there is no sound device; the bar says so on its own
    speaker.fail(QStringLiteral("没有声音设备"));
    QTRY_COMPARE_WITH_TIMEOUT(bar->notice(), SpeechNoticeBar::noticeText(QStringLiteral("没有声音设备")), 30000);
    QCOMPARE(bar->notice(), QStringLiteral("语音提示不可用（没有声音设备），称重照常进行。"));
    // said once: a later reason does not replace it, a passing status tip does not wipe it
    speaker.fail(QStringLiteral("另一个原因"));
    bar->check();
    bar->showMessage(QStringLiteral("提示"), 0);
    bar->clearMessage();
    QCOMPARE(bar->notice(), SpeechNoticeBar::noticeText(QStringLiteral("没有声音设备")));
    QCOMPARE(bar->findChildren<QLabel*>(QStringLiteral("lb_speech")).size(), 1);
    VERIFY_BOXES(boxes);
    st.fakeDevices.speakerOf = &st.speaker;
}

void TstWeightCheckBfLook::workingVoicePromptsSayNothing()
{
    screentest::Station st;
    QVERIFY2(st.ok(), qPrintable(st.error()));
    ScriptedBoxes boxes;
    Tfmweight_check_bf s(st.devices());
    s.show();
    auto* bar = s.findChild<SpeechNoticeBar*>(QStringLiteral("StatusBar1"));
    QVERIFY(bar);
    bar->check();
    QCOMPARE(bar->notice(), QString());
    st.fakeDevices.speakerOf = nullptr; // a program without a speaker
    bar->check();
    QCOMPARE(bar->notice(), QString());
    VERIFY_BOXES(boxes);
}

QTEST_MAIN(TstWeightCheckBfLook)
#include "tst_weight_check_bf_look.moc"
