/*
 * Reads a zip held in memory into a map of member name to bytes, following the end record to the
 * central directory and then each local header. It also checks that an xlsx workbook's XML parts
 * parse to their end. Only stored and deflated members are accepted. A bad offset, another method,
 * or a size or CRC mismatch discards the whole map and leaves the reason in *error, which must not
 * be null.
 */
#include "platform/base/zipread.h"

#include <QXmlStreamReader>

#include <QtEndian>

#include <zlib.h>

namespace {
// Inflates raw deflate data (negative window bits mean no zlib header, as zip members store it) in
// one Z_FINISH call into a buffer of exactly the declared size. *ok holds only when the stream
// ends and fills that size.
QByteArray inflated(const QByteArray& data, quint32 size, bool* ok)
{
    QByteArray plain(qsizetype(size), '\0');
    z_stream s{};
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(plain.data());
    s.avail_out = uInt(plain.size());
    *ok = inflateInit2(&s, -MAX_WBITS) == Z_OK;
    if (!*ok)
        return {};
    *ok = inflate(&s, Z_FINISH) == Z_STREAM_END && s.total_out == size;
    inflateEnd(&s);
    return plain;
}
}

QMap<QString, QByteArray> ZipRead::members(const QByteArray& zip, QString* error)
{
    QMap<QString, QByteArray> out;
    auto fail = [&](const QString& why) {
        *error = why;
        return QMap<QString, QByteArray>();
    };
    // the end record names the central directory, which names every member with its sizes
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return fail(QStringLiteral("不是完整的 zip 文件"));
    const auto* d = reinterpret_cast<const uchar*>(zip.constData());
    const qsizetype size = zip.size();
    const int entries = qFromLittleEndian<quint16>(d + end + 10);
    qsizetype p = qFromLittleEndian<quint32>(d + end + 16);
    for (int i = 0; i < entries; ++i) {
        // Each central entry is 46 fixed bytes, followed by the name, the extra field and the
        // comment, whose lengths advance p to the next entry.
        if (p < 0 || p + 46 > size || qFromLittleEndian<quint32>(d + p) != 0x02014b50)
            return fail(QStringLiteral("zip 目录已损坏"));
        const int method = qFromLittleEndian<quint16>(d + p + 10);
        const quint32 crc = qFromLittleEndian<quint32>(d + p + 16);
        const quint32 csize = qFromLittleEndian<quint32>(d + p + 20);
        const quint32 usize = qFromLittleEndian<quint32>(d + p + 24);
        const int nlen = qFromLittleEndian<quint16>(d + p + 28);
        const int xlen = qFromLittleEndian<quint16>(d + p + 30);
        const int clen = qFromLittleEndian<quint16>(d + p + 32);
        const qsizetype local = qFromLittleEndian<quint32>(d + p + 42);
        const QString name = QString::fromUtf8(zip.mid(p + 46, nlen));
        p += 46 + nlen + xlen + clen;
        if (local + 30 > size || qFromLittleEndian<quint32>(d + local) != 0x04034b50)
            return fail(QStringLiteral("zip 成员已损坏：") + name);
        // Member data starts after the local header's 30 bytes plus its own name and extra field,
        // whose lengths can differ from those in the central entry.
        const qsizetype at = local + 30 + qFromLittleEndian<quint16>(d + local + 26)
                             + qFromLittleEndian<quint16>(d + local + 28);
        if (at + qsizetype(csize) > size)
            return fail(QStringLiteral("zip 成员不完整：") + name);
        const QByteArray data = zip.mid(at, csize);
        bool ok = true;
        QByteArray plain;
        if (method == 0)
            plain = data;
        else if (method == Z_DEFLATED)
            plain = inflated(data, usize, &ok);
        else
            ok = false;
        if (!ok || quint32(plain.size()) != usize
            || crc32(0, reinterpret_cast<const Bytef*>(plain.constData()), uInt(plain.size())) != crc)
            return fail(QStringLiteral("zip 成员已损坏：") + name);
        // When a name appears twice, the later member's bytes replace the earlier ones.
        out.insert(name, plain);
    }
    return out;
}

QString ZipRead::checkWorkbook(const QByteArray& zip, int sheetRows)
{
    QString error;
    const QMap<QString, QByteArray> parts = members(zip, &error);
    if (!error.isEmpty())
        return error;
    if (!parts.contains(QStringLiteral("xl/worksheets/sheet1.xml")))
        return QStringLiteral("工作表缺失");
    for (auto i = parts.cbegin(); i != parts.cend(); ++i) {
        // Every .xml and .rels part is read to its end, so a cut-off part shows up as a parse
        // error. Rows are counted in each part but compared only for sheet1.
        if (!i.key().endsWith(QLatin1String(".xml")) && !i.key().endsWith(QLatin1String(".rels")))
            continue;
        QXmlStreamReader x(i.value());
        int rows = 0;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("row"))
                ++rows;
        if (x.hasError())
            return QStringLiteral("文件内容不完整（%1）").arg(i.key());
        // A negative sheetRows skips the count. With sheetRows 3 and two row elements, the message
        // reports 2 rows where 3 were expected.
        if (sheetRows >= 0 && i.key() == QLatin1String("xl/worksheets/sheet1.xml") && rows != sheetRows)
            return QStringLiteral("工作表只有 %1 行，应为 %2 行").arg(rows).arg(sheetRows);
    }
    return QString();
}
