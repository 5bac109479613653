#include "platform/ui/gridexport.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {
struct FormatInfo {
    GridExport::Format format;
    const char* ext;
    const char* filter;
};
const FormatInfo kFormats[] = {
    {GridExport::Format::Xlsx, "xlsx", "Excel 文档 (*.xlsx)"},
    {GridExport::Format::Txt, "txt", "Text files (*.txt)"},
    {GridExport::Format::Csv, "csv", "Comma separated values (*.csv)"},
    {GridExport::Format::Htm, "htm", "HTML file (*.htm)"},
    {GridExport::Format::Rtf, "rtf", "Rich Text Format (*.rtf)"},
};

QString cellText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return QString(); // pictures are not exported
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QStringList headers(const QAbstractItemModel& m)
{
    QStringList out;
    for (int c = 0; c < m.columnCount(); ++c)
        out << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    return out;
}

QVariant valueAt(const QAbstractItemModel& m, int r, int c)
{
    const QModelIndex i = m.index(r, c);
    QVariant v = m.data(i, Qt::EditRole);
    if (!v.isValid())
        v = m.data(i, Qt::DisplayRole);
    return v;
}

QString csvField(const QString& s)
{
    if (s.contains(',') || s.contains('"') || s.contains('\n') || s.contains('\r')) {
        QString q = s;
        q.replace('"', QStringLiteral("\"\""));
        return '"' + q + '"';
    }
    return s;
}

QString htmlEscaped(const QString& s)
{
    return s.toHtmlEscaped().replace('\n', QStringLiteral("<br>"));
}

QString rtfEscaped(const QString& s)
{
    QString out;
    for (const QChar ch : s) {
        const ushort u = ch.unicode();
        if (ch == '\\' || ch == '{' || ch == '}')
            out += '\\' + QString(ch);
        else if (ch == '\n')
            out += QStringLiteral("\\line ");
        else if (u < 0x80)
            out += ch;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

QByteArray textFile(const QAbstractItemModel& m, GridExport::Format f)
{
    const int rows = m.rowCount(), cols = m.columnCount();
    QString out;
    if (f == GridExport::Format::Txt || f == GridExport::Format::Csv) {
        const QString sep = f == GridExport::Format::Txt ? QStringLiteral("\t") : QStringLiteral(",");
        auto line = [&](const QStringList& cells) {
            QStringList fs;
            for (const QString& c : cells) {
                QString t = c;
                if (f == GridExport::Format::Txt)
                    t.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
                else
                    t = csvField(t);
                fs << t;
            }
            out += fs.join(sep) + QStringLiteral("\r\n");
        };
        line(headers(m));
        for (int r = 0; r < rows; ++r) {
            QStringList cells;
            for (int c = 0; c < cols; ++c)
                cells << cellText(valueAt(m, r, c));
            line(cells);
        }
        return "\xEF\xBB\xBF" + out.toUtf8(); // the mark lets spreadsheet programs read Chinese
    }
    if (f == GridExport::Format::Htm) {
        out += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n"
                              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
        for (const QString& h : headers(m))
            out += QStringLiteral("<th>") + htmlEscaped(h) + QStringLiteral("</th>");
        out += QStringLiteral("</tr>\n");
        for (int r = 0; r < rows; ++r) {
            out += QStringLiteral("<tr>");
            for (int c = 0; c < cols; ++c) {
                const QVariant v = valueAt(m, r, c);
                out += (isNumeric(v) ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>"))
                       + htmlEscaped(cellText(v)) + QStringLiteral("</td>");
            }
            out += QStringLiteral("</tr>\n");
        }
        out += QStringLiteral("</table>\n</body></html>\n");
        return out.toUtf8();
    }
    // RTF: one table row per grid row, cells 1.5 inch wide
    out += QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil SimSun;}}\\uc1\\f0\\fs20\n");
    auto row = [&](const QStringList& cells, bool bold) {
        out += QStringLiteral("\\trowd\\trgaph60");
        for (int c = 0; c < cells.size(); ++c)
            out += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg((c + 1) * 2160);
        out += '\n';
        for (const QString& t : cells)
            out += QStringLiteral("\\pard\\intbl ") + (bold ? QStringLiteral("\\b ") : QString()) + rtfEscaped(t)
                   + (bold ? QStringLiteral("\\b0") : QString()) + QStringLiteral("\\cell\n");
        out += QStringLiteral("\\row\n");
    };
    row(headers(m), true);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c)
            cells << cellText(valueAt(m, r, c));
        row(cells, false);
    }
    out += QStringLiteral("}\n");
    return out.toUtf8();
}

QString writeXlsx(const QAbstractItemModel& m, const QString& fileName)
{
    // written beside the target and renamed into place, so a failure leaves the old file
    const QString tmp = fileName + QStringLiteral(".part");
    const QByteArray tmpName = QFile::encodeName(tmp);
    lxw_workbook* wb = workbook_new(tmpName.constData());
    if (!wb)
        return QStringLiteral("无法创建文件 ") + fileName;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    const QStringList hs = headers(m);
    for (int c = 0; c < hs.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), hs[c].toUtf8().constData(), bold);
    for (int r = 0; r < m.rowCount(); ++r) {
        for (int c = 0; c < m.columnCount(); ++c) {
            const QVariant v = valueAt(m, r, c);
            if (v.isNull() || !v.isValid())
                continue;
            if (isNumeric(v))
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cellText(v).toUtf8().constData(), nullptr);
        }
    }
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) {
        QFile::remove(tmp);
        return QStringLiteral("无法写入文件 ") + fileName + QStringLiteral("：") + QString::fromUtf8(lxw_strerror(e));
    }
    QFile::remove(fileName);
    if (!QFile::rename(tmp, fileName)) {
        QFile::remove(tmp);
        return QStringLiteral("无法写入文件 ") + fileName;
    }
    return QString();
}
}

QString GridExport::dialogFilter()
{
    QStringList fs;
    for (const auto& f : kFormats)
        fs << QString::fromUtf8(f.filter);
    return fs.join(QStringLiteral(";;"));
}

GridExport::Format GridExport::formatOfFilter(const QString& filter)
{
    bool isIndex = false;
    const int i = filter.toInt(&isIndex);
    for (const auto& f : kFormats)
        if ((isIndex && int(f.format) == i) || (!isIndex && filter == QString::fromUtf8(f.filter)))
            return f.format;
    return Format::Xlsx;
}

QString GridExport::extension(Format f)
{
    for (const auto& x : kFormats)
        if (x.format == f)
            return QString::fromLatin1(x.ext);
    return QStringLiteral("xlsx");
}

QString GridExport::withExtension(const QString& fileName, Format f)
{
    const QString ext = extension(f);
    if (fileName.right(ext.size()).compare(ext, Qt::CaseInsensitive) != 0)
        return fileName + '.' + ext;
    return fileName;
}

QString GridExport::write(const QAbstractItemModel& model, const QString& fileName, Format f)
{
    if (f == Format::Xlsx)
        return writeXlsx(model, fileName);
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入文件 ") + fileName + QStringLiteral("：") + out.errorString();
    out.write(textFile(model, f));
    if (!out.commit())
        return QStringLiteral("无法写入文件 ") + fileName + QStringLiteral("：") + out.errorString();
    return QString();
}
