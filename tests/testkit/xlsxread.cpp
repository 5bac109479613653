#include "tests/testkit/xlsxread.h"

#include <QFile>
#include <QMap>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

namespace {
// The members of a zip file by name, inflated.
QMap<QString, QByteArray> unzip(const QByteArray& zip, QString* error)
{
    QMap<QString, QByteArray> out;
    // the central directory names every member with its sizes and offset
    const int eocd = int(zip.lastIndexOf(QByteArray("PK\x05\x06", 4)));
    if (eocd < 0) {
        *error = QStringLiteral("not a zip file");
        return out;
    }
    const auto* d = reinterpret_cast<const uchar*>(zip.constData());
    const int entries = qFromLittleEndian<quint16>(d + eocd + 10);
    int p = int(qFromLittleEndian<quint32>(d + eocd + 16));
    for (int i = 0; i < entries && p + 46 <= zip.size(); ++i) {
        const int method = qFromLittleEndian<quint16>(d + p + 10);
        const quint32 csize = qFromLittleEndian<quint32>(d + p + 20);
        const quint32 usize = qFromLittleEndian<quint32>(d + p + 24);
        const int nlen = qFromLittleEndian<quint16>(d + p + 28);
        const int xlen = qFromLittleEndian<quint16>(d + p + 30);
        const int clen = qFromLittleEndian<quint16>(d + p + 32);
        const quint32 local = qFromLittleEndian<quint32>(d + p + 42);
        const QString name = QString::fromUtf8(zip.mid(p + 46, nlen));
        p += 46 + nlen + xlen + clen;
        const int lnlen = qFromLittleEndian<quint16>(d + local + 26);
        const int lxlen = qFromLittleEndian<quint16>(d + local + 28);
        const QByteArray data = zip.mid(int(local) + 30 + lnlen + lxlen, int(csize));
        if (method == 0) {
            out[name] = data;
            continue;
        }
        QByteArray plain(int(usize), '\0');
        z_stream s{};
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        s.avail_in = uInt(data.size());
        s.next_out = reinterpret_cast<Bytef*>(plain.data());
        s.avail_out = uInt(plain.size());
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK) {
            *error = QStringLiteral("inflate failed");
            return {};
        }
        const int rc = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        if (rc != Z_STREAM_END) {
            *error = QStringLiteral("bad member ") + name;
            return {};
        }
        out[name] = plain;
    }
    return out;
}

int columnOf(const QString& ref)
{
    int c = 0;
    for (const QChar ch : ref) {
        if (!ch.isLetter())
            break;
        c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
    }
    return c - 1;
}
}

QVector<QStringList> ReadXlsxSheet(const QString& file, QString* error)
{
    QString err;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return {};
    }
    const QMap<QString, QByteArray> members = unzip(f.readAll(), &err);
    if (!err.isEmpty() || !members.contains(QStringLiteral("xl/worksheets/sheet1.xml"))) {
        if (error)
            *error = err.isEmpty() ? QStringLiteral("no sheet") : err;
        return {};
    }
    QStringList shared;
    QXmlStreamReader ss(members.value(QStringLiteral("xl/sharedStrings.xml")));
    QString cur;
    bool inSi = false;
    while (!ss.atEnd()) {
        ss.readNext();
        if (ss.isStartElement() && ss.name() == QLatin1String("si")) {
            inSi = true;
            cur.clear();
        } else if (ss.isStartElement() && ss.name() == QLatin1String("t") && inSi) {
            cur += ss.readElementText();
        } else if (ss.isEndElement() && ss.name() == QLatin1String("si")) {
            shared << cur;
            inSi = false;
        }
    }
    QVector<QStringList> rows;
    QXmlStreamReader x(members.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    QString type, ref;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("row")) {
            rows.append(QStringList());
        } else if (x.isStartElement() && x.name() == QLatin1String("c")) {
            type = x.attributes().value(QLatin1String("t")).toString();
            ref = x.attributes().value(QLatin1String("r")).toString();
        } else if (x.isStartElement() && x.name() == QLatin1String("v") && !rows.isEmpty()) {
            const QString v = x.readElementText();
            const int col = columnOf(ref);
            QStringList& row = rows.last();
            while (row.size() <= col)
                row.append(QString());
            row[col] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    return rows;
}
