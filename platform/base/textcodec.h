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

// The two encodings of this system's texts: UTF-8, and GB18030 (the Chinese code page of older
// stations and devices, a superset of GBK and GB2312).
enum class Encoding { Utf8, Gb18030 };
// "UTF-8" or "GB18030".
QString nameOf(Encoding e);
// The encoding a setting names: "UTF-8"/"UTF8", or "GB18030"/"GBK"/"GB2312" (any case, blanks
// around ignored); nothing for anything else, an empty text included.
std::optional<Encoding> encodingNamed(const QString& name);
// The text of `bytes` in `e`; nothing when a byte does not decode (an invalid or cut-off
// sequence), instead of U+FFFD.
std::optional<QString> decodeStrict(const QByteArray& bytes, Encoding e);
}
