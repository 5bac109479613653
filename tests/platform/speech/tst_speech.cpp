/*
 * Checks Mandarin number reading and the speech engine. ChineseNumerals::integer writes a whole
 * number with its units and zero placeholders. ChineseNumerals::spoken rewrites the digit runs
 * inside a prompt. EspeakSpeaker is driven through speak and waitIdle, with a callback that
 * collects its log messages for the checks.
 */
#include "platform/speech/chinesenumerals.h"
#include "platform/speech/espeakspeaker.h"

#include <QtTest>

class TstSpeech : public QObject {
    Q_OBJECT
private slots:
    void integer_data();
    void integer();
    void spoken_data();
    void spoken();
    void engineSpeaksMandarinText();
    void missingSoundDeviceIsLoggedOnce();
};

void TstSpeech::integer_data()
{
    QTest::addColumn<qulonglong>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0ull << "零";
    QTest::newRow("ten") << 10ull << "十";
    QTest::newRow("fifteen") << 15ull << "十五";
    QTest::newRow("thirty-two") << 32ull << "三十二";
    // A unit skipped inside the number is spoken as a single 零, as in 105 and 1005, while trailing
    // zeros, as in 32000, add nothing.
    QTest::newRow("zero inside") << 105ull << "一百零五";
    // Ten after a higher unit keeps its 一 (一百一十), while ten at the start is a plain 十, as in 10
    // and 100000.
    QTest::newRow("tens after hundreds") << 110ull << "一百一十";
    QTest::newRow("zeros inside") << 1005ull << "一千零五";
    QTest::newRow("gross") << 32000ull << "三万二千";
    QTest::newRow("gap across the group") << 20005ull << "二万零五";
    // The 零 also bridges a gap across the 万 group boundary, so 10010 reads 一万零一十.
    QTest::newRow("ten after ten thousand") << 10010ull << "一万零一十";
    QTest::newRow("hundred thousand") << 100000ull << "十万";
    QTest::newRow("full group") << 12345ull << "一万二千三百四十五";
    QTest::newRow("hundred million") << 100000000ull << "一亿";
    QTest::newRow("hundred million and one") << 100000001ull << "一亿零一";
    // Twelve nines are written as a 亿 group, a 万 group and a final group of four digits each.
    QTest::newRow("largest") << 999999999999ull << "九千九百九十九亿九千九百九十九万九千九百九十九";
}

void TstSpeech::integer()
{
    QFETCH(qulonglong, value);
    QFETCH(QString, text);
    QCOMPARE(ChineseNumerals::integer(value), text);
}

void TstSpeech::spoken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("decimal") << "32.5" << "三十二点五";
    // Digits after the point are read one by one, so the trailing zero of 12.50 is kept.
    QTest::newRow("decimals kept digit by digit") << "12.50" << "十二点五零";
    QTest::newRow("prompt") << "1号秤毛重32000，净重   20000，皮重12000.00"
                            << "一号秤毛重三万二千，净重   二万，皮重一万二千点零零";
    // A minus sign right before a digit becomes 负. A dash between letters and a point with no
    // digit after it stay as they are.
    QTest::newRow("negative") << "净重-3" << "净重负三";
    QTest::newRow("dash between words stays") << "A-B" << "A-B";
    QTest::newRow("trailing point stays") << "32." << "三十二.";
    // A 14-digit run is read digit by digit, and so is a run with a leading zero, while weights
    // such as 32000 in the prompt row are read as numbers.
    QTest::newRow("ticket number digit by digit") << "20240315000001" << "二零二四零三一五零零零零零一";
    QTest::newRow("leading zero") << "007" << "零零七";
    QTest::newRow("no digits") << "称重完毕，请下磅" << "称重完毕，请下磅";
    QTest::newRow("empty") << "" << "";
}

void TstSpeech::spoken()
{
    QFETCH(QString, text);
    QFETCH(QString, spoken);
    QCOMPARE(ChineseNumerals::spoken(text), spoken);
}

// The engine and its Mandarin voice are installed and turn a prompt into sound.
void TstSpeech::engineSpeaksMandarinText()
{
    QStringList log;
    // Output::Discard produces speech without a sound device, so samples() can show that audio was
    // made; the collected log is printed if the engine turns out unusable.
    EspeakSpeaker speaker(EspeakSpeaker::Output::Discard, [&](const QString& m) { log.append(m); });
    speaker.speak(QStringLiteral("1号秤毛重32.5，称重完毕"));
    QVERIFY(speaker.waitIdle(30000));
    QVERIFY2(!speaker.unusable(), qPrintable(log.join('\n')));
    QVERIFY(speaker.samples() > 0);
    QCOMPARE(speaker.problem(), QString());
}

// A station without a sound device: the first text finds out, the message is logged once, and
// the texts after it are dropped without another attempt.
void TstSpeech::missingSoundDeviceIsLoggedOnce()
{
    QStringList log;
    EspeakSpeaker speaker(EspeakSpeaker::Output::SoundDevice, [&](const QString& m) { log.append(m); });
    speaker.speak(QStringLiteral("称重完毕"));
    QVERIFY(speaker.waitIdle(30000));
    // The outcome depends on the machine: with a working device the first text plays, and there is
    // nothing to check.
    if (!speaker.unusable())
        QSKIP("this machine has a working sound device");
    for (int i = 0; i < 3; ++i)
        speaker.speak(QStringLiteral("请下磅"));
    QVERIFY(speaker.waitIdle(30000));
    // The three later texts add no log line, so exactly one message is expected.
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().startsWith(QStringLiteral("语音播报不可用：")), qPrintable(log.first()));
    // what the weighing screen shows the operator
    QVERIFY(!speaker.problem().isEmpty());
    // problem() must be the text the log message carries after its prefix.
    QVERIFY2(log.first().contains(speaker.problem()), qPrintable(speaker.problem()));
}

QTEST_GUILESS_MAIN(TstSpeech)
#include "tst_speech.moc"
