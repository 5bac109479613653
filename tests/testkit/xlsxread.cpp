/*
 * Unpacks an .xlsx file with ZipRead and reads its shared-string table. It then walks sheet1.xml,
 * placing each cell's value at the column its reference names and replacing shared-string indexes
 * with their text. An unopenable file, a zip error or a missing sheet gives no rows and a message.
 */
#include "tests/testkit/xlsxread.h"

#include "platform/base/zipread.h"

#include <QFile>
#include <QMap>
#include <QXmlStreamReader>

namespace {
// Reads the letters of a cell reference as a base-26 number with A=1, stopping at the first
// non-letter, then makes it zero-based: "B3" gives 2-1=1, "AA7" gives 1*26+1-1=26.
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
    const QMap<QString, QByteArray> members = ZipRead::members(f.readAll(), &err);
    if (!err.isEmpty() || !members.contains(QStringLiteral("xl/worksheets/sheet1.xml"))) {
        if (error)
            *error = err.isEmpty() ? QStringLiteral("no sheet") : err;
        return {};
    }
    QStringList shared;
    QXmlStreamReader ss(members.value(QStringLiteral("xl/sharedStrings.xml")));
    QString cur;
    bool inSi = false;
    // All <t> texts inside one <si> are joined, so a string split into formatted runs becomes one
    // entry; entries are indexed by their order.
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
            // Columns skipped by the sheet, or cells with no <v>, stay empty strings; a shared
            // index past the table also gives an empty text.
            while (row.size() <= col)
                row.append(QString());
            row[col] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
        }
    }
    return rows;
}
