/*
 * Builds the snapshot file names through which the weighing program and its companion match photos
 * to an SN, and reads them back. A name written here parses back only when the channel is 0 to 3
 * and the SN ends in 1 or 2.
 */
#include "platform/base/handoff.h"

#include <QRegularExpression>

QString Handoff::snapshotFileName(const QString& sn, const QDateTime& time, int channel)
{
    return sn + QLatin1Char('_') + time.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1Char('_')
        + QString::number(channel) + QStringLiteral(".jpg");
}

std::optional<Handoff::Snapshot> Handoff::parseSnapshotFileName(const QString& fileName)
{
    // the SN is everything before the first "_": the ticket number, then the phase
    static const QRegularExpression re(QStringLiteral("^([^_]+)([12])_\\d{14}_([0-3])\\.jpg$"),
                                       QRegularExpression::CaseInsensitiveOption);
    // The greedy first group gives back one character, so the phase is the SN's last character:
    // "T0071_00000000000000_2.jpg" gives ticket "T007", phase 1, channel 2.
    const QRegularExpressionMatch m = re.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    return Snapshot{m.captured(1), m.captured(2).toInt(), m.captured(3).toInt()};
}
