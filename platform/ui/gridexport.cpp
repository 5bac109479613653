#include "platform/ui/gridexport.h"

#include "platform/base/progress.h"
#include "platform/base/replacingfile.h"
#include "platform/base/zipread.h"
#include "platform/ui/celldelegate.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <xlsxwriter.h>

namespace {
struct FormatInfo {
    GridExport::Format format;
    const char* ext;
    const char* filter;
};
const FormatInfo kFormats[] = {
    {GridExport::Format::Xlsx, "xlsx", "Excel 文档 (*.xlsx)"},
    {GridExport::Format::Txt, "txt", "文本文件 (*.txt)"},
    {GridExport::Format::Csv, "csv", "逗号分隔文件 (*.csv)"},
    {GridExport::Format::Htm, "htm", "网页文件 (*.htm)"},
    {GridExport::Format::Rtf, "rtf", "RTF 文档 (*.rtf)"},
};

QString cellText(const QVariant& v)
{
    // an empty value (a null of any column type) stays empty, never "0"; pictures are left out
    if (v.isNull() || !v.isValid() || v.typeId() == QMetaType::QByteArray)
        return QString();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// A text a spreadsheet program would take for a number or a date and so change: a ticket number
// with leading zeros, a digit string longer than 15 digits, "0012", "1/2", "2026-12-12 08:00".
bool looksLikeNumberOrDate(const QString& s)
{
    static const QString kNumberMarks = QStringLiteral(".,/:-+()%eE ");
    bool digit = false;
    for (const QChar ch : s) {
        if (ch >= '0' && ch <= '9')
            digit = true;
        else if (!kNumberMarks.contains(ch))
            return false;
    }
    return digit;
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

QString csvQuoted(const QString& s, bool always)
{
    if (always || s.contains(',') || s.contains('"') || s.contains('\n') || s.contains('\r')) {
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

QString rtfRow(const QStringList& cells, bool bold)
{
    // one table row per grid row, cells 1.5 inch wide
    QString out = QStringLiteral("\\trowd\\trgaph60");
    for (int c = 0; c < cells.size(); ++c)
        out += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg((c + 1) * 2160);
    out += '\n';
    for (const QString& t : cells)
        out += QStringLiteral("\\pard\\intbl ") + (bold ? QStringLiteral("\\b ") : QString()) + rtfEscaped(t)
               + (bold ? QStringLiteral("\\b0") : QString()) + QStringLiteral("\\cell\n");
    return out + QStringLiteral("\\row\n");
}

QString htmCell(const QVariant& v)
{
    const QString t = cellText(v);
    if (CellDelegate::isNumber(v))
        return QStringLiteral("<td align=\"right\">") + htmlEscaped(t) + QStringLiteral("</td>");
    if (t.isEmpty())
        return QStringLiteral("<td></td>");
    // a text stays text: the cell carries the text number format "@" in the two forms that
    // spreadsheet programs read from HTML
    return QStringLiteral("<td style=\"mso-number-format:'\\@'\" sdnum=\"2052;0;@\">") + htmlEscaped(t)
           + QStringLiteral("</td>");
}

// The lines of a text format: the head, one per grid row, the tail.
QString textHead(const QAbstractItemModel& m, GridExport::Format f)
{
    const QStringList hs = headers(m);
    switch (f) {
    case GridExport::Format::Txt: {
        QStringList fs;
        for (QString h : hs)
            fs << h.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
        return QChar(0xFEFF) + fs.join('\t') + QStringLiteral("\r\n"); // the byte-order mark: see csv
    }
    case GridExport::Format::Csv: {
        QStringList fs;
        for (const QString& h : hs)
            fs << GridExport::csvCell(h);
        // the byte-order mark lets spreadsheet programs read Chinese
        return QChar(0xFEFF) + fs.join(',') + QStringLiteral("\r\n");
    }
    case GridExport::Format::Htm: {
        QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n"
                                     "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
        for (const QString& h : hs)
            out += QStringLiteral("<th>") + htmlEscaped(h) + QStringLiteral("</th>");
        return out + QStringLiteral("</tr>\n");
    }
    default:
        return QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil SimSun;}}\\uc1\\f0\\fs20\n")
               + rtfRow(hs, true);
    }
}

QString textRow(const QAbstractItemModel& m, int r, GridExport::Format f)
{
    const int cols = m.columnCount();
    QStringList cells;
    if (f == GridExport::Format::Htm) {
        QString out = QStringLiteral("<tr>");
        for (int c = 0; c < cols; ++c)
            out += htmCell(valueAt(m, r, c));
        return out + QStringLiteral("</tr>\n");
    }
    for (int c = 0; c < cols; ++c) {
        const QVariant v = valueAt(m, r, c);
        if (f == GridExport::Format::Csv)
            cells << GridExport::csvCell(v);
        else if (f == GridExport::Format::Txt)
            cells << cellText(v).replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
        else
            cells << cellText(v);
    }
    if (f == GridExport::Format::Rtf)
        return rtfRow(cells, false);
    return cells.join(f == GridExport::Format::Csv ? QChar(',') : QChar('\t')) + QStringLiteral("\r\n");
}

QString textTail(GridExport::Format f)
{
    if (f == GridExport::Format::Htm)
        return QStringLiteral("</table>\n</body></html>\n");
    if (f == GridExport::Format::Rtf)
        return QStringLiteral("}\n");
    return QString();
}

// A long export says how far it is and can be stopped; the file it was writing is then dropped
// and the earlier one stays.
class ExportProgress {
public:
    explicit ExportProgress(int rows) : m_rows(rows)
    {
        if (rows >= GridExport::kProgressFrom)
            m_view = Progress::open(QStringLiteral("导出数据"));
    }
    // False once the operator stopped the export.
    bool keepOn(int row)
    {
        if (!m_view || row % 1000 != 0)
            return true;
        m_view->setText(QStringLiteral("已写出 %1 / %2 行").arg(row).arg(m_rows));
        QCoreApplication::processEvents();
        return !m_view->cancelRequested();
    }

private:
    int m_rows;
    std::unique_ptr<Progress::View> m_view;
};

QString cannotWrite(const QString& fileName, const QString& why)
{
    return QStringLiteral("无法写入文件 ") + fileName + QStringLiteral("：") + why;
}

QString writeText(const QAbstractItemModel& m, const QString& fileName, GridExport::Format f)
{
    ReplacingFile out(fileName);
    if (!out.open())
        return cannotWrite(fileName, out.errorString());
    // written in pieces, so a long list is never held twice in memory
    QByteArray piece = textHead(m, f).toUtf8();
    ExportProgress progress(m.rowCount());
    for (int r = 0; r < m.rowCount(); ++r) {
        if (!progress.keepOn(r))
            return GridExport::cancelledText();
        piece += textRow(m, r, f).toUtf8();
        if (piece.size() >= 256 * 1024) {
            if (!out.write(piece))
                return cannotWrite(fileName, out.errorString());
            piece.clear();
        }
    }
    piece += textTail(f).toUtf8();
    if (!out.write(piece) || !out.commit())
        return cannotWrite(fileName, out.errorString());
    return QString();
}

QString writeXlsx(const QAbstractItemModel& m, const QString& fileName)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return cannotWrite(fileName, scratch.errorString());
    const QString part = scratch.filePath(QStringLiteral("export.xlsx"));
    lxw_workbook* wb = workbook_new(QFile::encodeName(part).constData());
    if (!wb)
        return cannotWrite(fileName, QStringLiteral("无法建立临时文件"));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    const QStringList hs = headers(m);
    int rowsWritten = hs.isEmpty() ? 0 : 1;
    for (int c = 0; c < hs.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), hs[c].toUtf8().constData(), bold);
    ExportProgress progress(m.rowCount());
    for (int r = 0; r < m.rowCount(); ++r) {
        if (!progress.keepOn(r)) {
            workbook_close(wb); // frees it; the scratch folder goes with it
            return GridExport::cancelledText();
        }
        bool any = false;
        for (int c = 0; c < m.columnCount(); ++c) {
            const QVariant v = valueAt(m, r, c);
            const QString t = cellText(v);
            if (t.isEmpty())
                continue;
            any = true;
            if (CellDelegate::isNumber(v))
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), t.toUtf8().constData(), nullptr);
        }
        rowsWritten += any ? 1 : 0; // a row without any value has no row element in the sheet
    }
    const lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR)
        return cannotWrite(fileName, QString::fromUtf8(lxw_strerror(e)));
    QFile written(part);
    if (!written.open(QIODevice::ReadOnly))
        return cannotWrite(fileName, written.errorString());
    const QByteArray bytes = written.readAll();
    const QString damaged = ZipRead::checkWorkbook(bytes, rowsWritten);
    if (!damaged.isEmpty())
        return cannotWrite(fileName, damaged + QStringLiteral("，磁盘空间可能不足"));
    const QString failed = ReplacingFile::writeWhole(fileName, bytes);
    return failed.isEmpty() ? QString() : cannotWrite(fileName, failed);
}
}

QString GridExport::csvCell(const QVariant& v)
{
    if (CellDelegate::isNumber(v))
        return cellText(v);
    QString t = cellText(v);
    // A text a spreadsheet would run as a formula or read as a number or a date is written as a
    // formula that is nothing but that text as a string constant (="020261212000003"): the
    // spreadsheet shows the text as it was, and nothing in it can run (its quotes are doubled,
    // so it cannot leave the constant). Spreadsheets take string constants of up to 255
    // characters; a longer one is kept as text by a leading apostrophe instead.
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (!t.isEmpty() && (kFormulaStarts.contains(t.front()) || looksLikeNumberOrDate(t))) {
        if (t.size() > 255)
            return csvQuoted(QLatin1Char('\'') + t, true);
        return csvQuoted(QStringLiteral("=\"") + QString(t).replace('"', QStringLiteral("\"\"")) + QLatin1Char('"'), true);
    }
    return csvQuoted(t, false);
}

QString GridExport::csvNote()
{
    return QStringLiteral("csv 文件：以 =、+、-、@、制表符或回车开头的文字，以及表格软件会当作数字或日期的文字"
                          "（如单号 020261212000003、0012、1/2），写成只含这段文字的公式 =\"…\"，"
                          "表格软件打开后显示原来的文字，不会执行其中的公式，也不丢失前导零和位数"
                          "（超过 255 个字的文字前面加一个单引号 '）。");
}

QString GridExport::dialogFilter()
{
    QStringList fs;
    for (const auto& f : kFormats)
        fs << QString::fromUtf8(f.filter);
    return fs.join(QStringLiteral(";;"));
}

QString GridExport::filter(Format f)
{
    for (const auto& x : kFormats)
        if (x.format == f)
            return QString::fromUtf8(x.filter);
    return QString();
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
    return writeText(model, fileName, f);
}
