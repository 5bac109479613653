// Boxes while a redirect lives: none is shown or waits for a person, each reaches the newest
// redirect and is answered as a closed box; the boxes go back to the hook afterwards.
#include "platform/base/msg.h"

#include <QtTest>

class TstMsgRedirect : public QObject {
    Q_OBJECT
private slots:
    void answers_data();
    void answers();
    void nestsAndRestores();
};

void TstMsgRedirect::answers_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("answer");
    // buttons is a flag combination and answer is what Msg::box must return while a redirect
    // lives: Cancel or No when offered, and otherwise the first button, so Ok alone gives Ok and
    // Abort|Retry|Ignore gives Abort.
    QTest::newRow("OK") << int(Msg::Ok) << int(Msg::Ok);
    QTest::newRow("OK or Cancel: Cancel") << int(Msg::Ok | Msg::Cancel) << int(Msg::Cancel);
    QTest::newRow("Yes or No: No") << int(Msg::Yes | Msg::No) << int(Msg::No);
    QTest::newRow("Abort, Retry, Ignore: the first") << int(Msg::Abort | Msg::Retry | Msg::Ignore) << int(Msg::Abort);
}

void TstMsgRedirect::answers()
{
    QFETCH(int, buttons);
    int hookCalls = 0;
    // The hook counts its calls and answers Yes, so a box that reached it would return Yes instead
    // of the row's answer and raise hookCalls.
    Msg::setHook([&](const Msg::Request&) { ++hookCalls; return int(Msg::Yes); });
    QStringList seen;
    {
        Msg::Redirect r([&](const Msg::Request& q) { seen << q.caption + QLatin1Char('|') + q.text; });
        // QTEST compares the result with the current row's "answer" column.
        QTEST(Msg::box(QStringLiteral("提示"), QStringLiteral("磅单打印失败：缺纸"), buttons), "answer");
    }
    QCOMPARE(seen, QStringList{QStringLiteral("提示|磅单打印失败：缺纸")});
    QCOMPARE(hookCalls, 0);
    // Once the redirect's scope has ended, the same box goes to the hook again and returns its
    // Yes.
    QCOMPARE(Msg::box(QStringLiteral("提示"), QStringLiteral("x"), buttons), int(Msg::Yes));
    QCOMPARE(hookCalls, 1);
    // The hook captures the local hookCalls by reference, so it is cleared before that local goes
    // away.
    Msg::setHook({});
}

void TstMsgRedirect::nestsAndRestores()
{
    QStringList outer, inner;
    Msg::setHook([](const Msg::Request&) { return int(Msg::Ok); });
    {
        Msg::Redirect a([&](const Msg::Request& q) { outer << q.text; });
        Msg::showMessage(QStringLiteral("1"));
        {
            // While b lives it takes every box ahead of a, so "2" reaches only inner; after b
            // ends, "3" goes to a again.
            Msg::Redirect b([&](const Msg::Request& q) { inner << q.text; });
            Msg::showError(QStringLiteral("2"));
        }
        Msg::showMessage(QStringLiteral("3"));
    }
    QCOMPARE(outer, (QStringList{"1", "3"}));
    QCOMPARE(inner, QStringList{"2"});
    Msg::setHook({});
}

QTEST_GUILESS_MAIN(TstMsgRedirect)
#include "tst_msgredirect.moc"
