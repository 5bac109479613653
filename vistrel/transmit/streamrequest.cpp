/*
 * Parses a viewer's HTTP request head into channel, type and two texts, and lays the texts out for
 * the request handler.
 */
#include "vistrel/transmit/streamrequest.h"

#include <QUrl>
#include <QUrlQuery>

StreamRequest::Result StreamRequest::parse(const QByteArray& received, StreamRequest* out)
{
    const int end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return received.size() > MaxHead ? BadRequest : Incomplete;
    if (end > MaxHead)
        return BadRequest;
    const int lineEnd = received.indexOf("\r\n");
    const QList<QByteArray> parts = received.left(lineEnd).split(' ');
    if (parts.size() != 3 || parts[0] != "GET" || !parts[2].startsWith("HTTP/1."))
        return BadRequest;
    const QUrl url = QUrl::fromEncoded(parts[1]);
    if (!url.isValid() || !parts[1].startsWith('/'))
        return BadRequest;
    // The path as sent, not decoded: exactly "/channel/" and one digit 1 to 4 (no sign, no
    // leading zero, no escapes, nothing behind it).
    const int queryAt = parts[1].indexOf('?');
    const QByteArray path = queryAt < 0 ? parts[1] : parts[1].left(queryAt);
    static const QByteArray prefix = QByteArrayLiteral("/channel/");
    // Only a ten-byte path passes. "/channel/3" is channel 3, while "/channel/10" and "/channel/"
    // are not found.
    if (path.size() != prefix.size() + 1 || !path.startsWith(prefix))
        return NotFound;
    const char digit = path.back();
    if (digit < '1' || digit > '0' + MaxChannel)
        return NotFound;
    StreamRequest r;
    r.channel = digit - '0';
    bool ok = false;
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("type"))) {
        // An absent type stays 0; one present but not an integer, such as "type=x", is a bad
        // request.
        r.type = query.queryItemValue(QStringLiteral("type")).toInt(&ok);
        if (!ok)
            return BadRequest;
    }
    r.text1 = query.queryItemValue(QStringLiteral("text1"), QUrl::FullyDecoded).toUtf8();
    r.text2 = query.queryItemValue(QStringLiteral("text2"), QUrl::FullyDecoded).toUtf8();
    *out = r;
    return Ok;
}

QByteArray StreamRequest::data() const
{
    // Example: "ab" and "xyz" give half 4 and the eight bytes "ab\0\0xyz\0"; two empty texts give
    // two zero bytes.
    const qsizetype half = qMax(text1.size(), text2.size()) + 1;
    QByteArray d(half * 2, '\0');
    memcpy(d.data(), text1.constData(), size_t(text1.size()));
    memcpy(d.data() + half, text2.constData(), size_t(text2.size()));
    return d;
}
