#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Text of files that older stations wrote: UTF-8 when valid, otherwise GB18030.
namespace TextCodec {
bool isValidUtf8(const QByteArray& bytes);
QString fromGb18030(const QByteArray& bytes);
// Nothing when a byte is not GB18030 (an invalid or cut-off sequence), instead of U+FFFD.
std::optional<QString> fromGb18030Strict(const QByteArray& bytes);
QByteArray toGb18030(const QString& text);
// UTF-8 (a leading byte-order mark is dropped) when valid, else GB18030.
QString decodeLegacy(const QByteArray& bytes);
}
