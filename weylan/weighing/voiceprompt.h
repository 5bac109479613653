#pragma once
#include <QString>

#include "weylan/weighing/weighingstate.h"

// The text spoken when a ticket is saved: the prompt of dict_yysz (row "3" after a first
// weighing, row "4" after a second one) with its markers filled in.
namespace VoicePrompt {
// dict_yysz rows of the two save prompts.
inline const QString kFirstWeighing = QStringLiteral("3");
inline const QString kSecondWeighing = QStringLiteral("4");

// The prompt row for a weighing phase; empty for any other phase (nothing spoken).
QString rowForPhase(WeighPhase phase);

// The net weight as spoken: gross − tare without decimals ("%8.0f"), "0" when not above zero.
QString spokenNet(double gross, double tare);
// The same of two weight texts; a text that is no number counts as 0.
QString spokenNet(const QString& gross, const QString& tare);

// In `prompt` the first "#" becomes `gross`, then the first "@" `net`, then the first "*"
// `tare`; a marker that is missing puts its value in front of the text instead. The scale
// ("1", "2"; "0" when not known) is put in front of the whole as scale + "号秤".
QString compose(const QString& prompt, const QString& scaleNo, const QString& gross, const QString& net,
                const QString& tare);
}
