/*
 * Builds the text spoken when a ticket is saved. rowForPhase picks the dict_yysz row for the
 * phase, spokenNet formats the net weight with no decimals, and compose fills the prompt's three
 * markers and puts the scale number in front.
 */
#include "weylan/weighing/voiceprompt.h"

#include "platform/base/numtext.h"

namespace {
void fill(QString& text, QChar marker, const QString& value)
{
    // Only the first copy of the marker is replaced. With no marker the value goes in front, so
    // for a prompt with no markers at all the result reads tare, net, gross.
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        text.prepend(value);
    else
        text.replace(at, 1, value);
}

double valueOf(const QString& text)
{
    bool ok = false;
    const double v = NumText::toFloat(text.trimmed(), &ok);
    return ok ? v : 0.0;
}
}

QString VoicePrompt::rowForPhase(WeighPhase phase)
{
    if (phase == WeighPhase::First)
        return kFirstWeighing;
    if (phase == WeighPhase::Second)
        return kSecondWeighing;
    return {};
}

QString VoicePrompt::spokenNet(const QString& gross, const QString& tare)
{
    return spokenNet(valueOf(gross), valueOf(tare));
}

QString VoicePrompt::spokenNet(double gross, double tare)
{
    const double n = gross - tare;
    const QString text = NumText::fixed(n, 8, 0);
    // The formatted text is tested, not `n`. A difference of 0.3 shows as "0", and a negative one
    // gives "0" as well.
    return NumText::toFloat(text) > 0 ? text : QStringLiteral("0");
}

QString VoicePrompt::compose(const QString& prompt, const QString& scaleNo, const QString& gross, const QString& net,
                             const QString& tare)
{
    QString text = prompt;
    fill(text, u'#', gross);
    fill(text, u'@', net);
    fill(text, u'*', tare);
    return scaleNo + QStringLiteral("号秤") + text;
}
