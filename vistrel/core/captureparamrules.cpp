/*
 * Maps the capture dialog's texts and combo items onto channel values. limits() gives each numeric
 * field its range, and parse() checks a text against that range and picks the message to show. The
 * mapping functions translate between combo positions and the stored mode numbers; the item lists
 * are the user-visible texts, in the order those mappings expect.
 */
#include "vistrel/core/captureparamrules.h"

#include <climits>

namespace CaptureParamRules {

Limits limits(Field f)
{
    switch (f) {
    case Width: return {4, 422};
    case Height: return {4, 316};
    case FrameRate: return {0, 30};
    case BitRate: return {0, 10000000};
    case XvidQuality: return {0, 31};
    case FileSwitch: return {0, MaxFileSwitchSeconds};
    // Fields without a range, such as the key-frame interval, accept any int.
    default: return {INT_MIN, INT_MAX};
    }
}

QString rangeMessage(const Limits& l)
{
    return QStringLiteral("请输入一个介于 %1 和 %2 之间的整数。").arg(l.minimum).arg(l.maximum);
}

QString integerMessage()
{
    return QStringLiteral("请输入一个整数。");
}

bool parse(Field f, const QString& text, int* value, QString* message)
{
    bool ok = false;
    // The text is trimmed and read as a 64-bit number, so values beyond int still parse and are
    // then judged. For a field without limits, "5000000000" gets the integer message; for Width it
    // gets the range message.
    const qlonglong v = text.trimmed().toLongLong(&ok);
    const Limits l = limits(f);
    if (!ok || ((v < INT_MIN || v > INT_MAX) && l.minimum == INT_MIN)) {
        if (message)
            *message = integerMessage();
        return false;
    }
    if (v < l.minimum || v > l.maximum) {
        if (message)
            *message = rangeMessage(l);
        return false;
    }
    // Either output pointer may be null when the caller needs only the verdict.
    if (value)
        *value = int(v);
    return true;
}

QStringList captureModeItems()
{
    return {QStringLiteral("捕获无效"), QStringLiteral("原始流回调"), QStringLiteral("MPEG4的数据流"),
            QStringLiteral("XVID的数据流"), QStringLiteral("WMV9数据流")};
}

int captureModeOfItem(int item)
{
    // Items 0..3 are modes 0..3, and item 4 is mode 6. Any other item passes through unchanged.
    return item == 4 ? 6 : item;
}

int itemOfCaptureMode(int mode)
{
    if (mode == 6)
        return 4;
    // Modes 4 and 5, and anything outside 0..3 other than 6, have no combo item.
    return mode >= 0 && mode <= 3 ? mode : -1;
}

QStringList mpegModeItems()
{
    return {QStringLiteral("存为MPEG4数据格式文件"), QStringLiteral("MPEG4数据格式回调"),
            QStringLiteral("存为MPEG4数据格式文件，并回调")};
}

QStringList audioModeItems()
{
    return {QStringLiteral("捕获无效"), QStringLiteral("原始流回调"), QStringLiteral("MPEG4的数据流")};
}

QStringList xvidModeItems()
{
    return {QStringLiteral("CBR压缩"), QStringLiteral("VBR压缩")};
}

QStringList videoStandardItems()
{
    return {QStringLiteral("PAL"), QStringLiteral("NTSC")};
}

bool fileSwitchOn(int seconds)
{
    return seconds > 0;
}

int fileSwitchMilliseconds(int seconds)
{
    // Negative intervals give 0. The cap keeps the product within int: 2147483 * 1000 =
    // 2147483000.
    return qBound(0, seconds, MaxFileSwitchSeconds) * 1000;
}

int motionBlocks(QSize captureSize)
{
    // Only whole blocks count: 320 x 240 gives 20 * 15 = 300 blocks, a width of 330 still gives 20
    // columns, and negative sizes give 0.
    return qMax(0, captureSize.width() / 16) * qMax(0, captureSize.height() / 16);
}

int cardStandard(int videoStandard)
{
    return videoStandard == 0 || videoStandard == 1 ? videoStandard : 2;
}
}
