/*
 * Lays the texts of every page of a prepared report on one worksheet grid and writes it as an
 * .xlsx file. write() first collects the left and right edges of all cell-bearing primitives into
 * columns shared by every page. It then snaps each page's text tops into rows, appended after the
 * rows of earlier pages, and places each primitive in a Cell that may span several columns.
 * Formats hands out one lxw_format for each combination of bold, alignment, decimals and borders.
 * The workbook is built in a temporary folder, read back and checked, and only then written over
 * the destination.
 */
#include "platform/report/xlsxexporter.h"

#include "platform/base/replacingfile.h"
#include "platform/base/zipread.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <algorithm>
#include <xlsxwriter.h>

namespace Report::XlsxExporter {

namespace {
// Edges closer than this (units) fall on one grid line.
const int kSnap = 20;

// Sorts the edges and keeps one only when it lies at least kSnap past the last kept edge, so 100,
// 110, 125 give 100, 125: 110 is within 20 of 100, and 125 is measured against 100, not against
// 110.
QVector<int> snapEdges(QVector<int> edges)
{
    std::sort(edges.begin(), edges.end());
    QVector<int> out;
    for (int e : edges)
        if (out.isEmpty() || e - out.last() >= kSnap)
            out << e;
    return out;
}

// Returns the index of the edge nearest to v; on a tie the earlier index stays, because the
// comparison is strict; an empty list gives 0.
int indexOf(const QVector<int>& edges, int v)
{
    int best = 0;
    for (int i = 0; i < edges.size(); ++i)
        if (qAbs(edges[i] - v) < qAbs(edges[best] - v))
            best = i;
    return best;
}

struct Cell {
    int row = 0, col = 0, lastCol = 0;
    QString text;
    const Primitive* source = nullptr;
};

// Shares formats between cells through a key made of bold, alignment, decimals and borders, so
// equal keys reuse one lxw_format of the workbook.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : m_wb(wb) {}
    lxw_format* get(const Primitive& p, int decimals)
    {
        const QString key = QStringLiteral("%1/%2/%3/%4").arg(p.font.bold).arg(p.align).arg(decimals).arg(p.borders);
        if (lxw_format* f = m_cache.value(key))
            return f;
        lxw_format* f = workbook_add_format(m_wb);
        if (p.font.bold)
            format_set_bold(f);
        if (p.align & Qt::AlignRight)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (p.align & Qt::AlignHCenter)
            format_set_align(f, LXW_ALIGN_CENTER);
        else
            format_set_align(f, LXW_ALIGN_LEFT);
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (p.wordWrap)
            format_set_text_wrap(f);
        if (decimals >= 0) {
            // The number format shows exactly the decimals the text had: 2 gives "0.00", 0 gives
            // "0".
            const QByteArray nf = decimals ? "0." + QByteArray(decimals, '0') : QByteArray("0");
            format_set_num_format(f, nf.constData());
        }
        if (p.borders & Left)
            format_set_left(f, LXW_BORDER_THIN);
        if (p.borders & Top)
            format_set_top(f, LXW_BORDER_THIN);
        if (p.borders & Right)
            format_set_right(f, LXW_BORDER_THIN);
        if (p.borders & Bottom)
            format_set_bottom(f, LXW_BORDER_THIN);
        m_cache.insert(key, f);
        return f;
    }

private:
    lxw_workbook* m_wb;
    QHash<QString, lxw_format*> m_cache;
};

// What an object shows as a cell: texts as they are, rich text as plain text, a barcode its
// value, a check box ☑ or ☐. Lines, pictures, charts and marked boxes have no cell.
bool cellText(const Primitive& p, QString* text)
{
    switch (p.kind) {
    case Primitive::Text: case Primitive::Angled: case Primitive::Barcode:
        *text = p.text;
        return true;
    case Primitive::RichText:
        *text = QTextDocumentFragment::fromHtml(p.text).toPlainText();
        return true;
    case Primitive::CheckBox:
        *text = p.checked ? QStringLiteral("☑") : QStringLiteral("☐");
        return true;
    default:
        return false;
    }
}

// Decimals of a plain number text, -1 when it is not one.
int numberDecimals(const QString& text)
{
    // One to fifteen integer digits without a leading zero, and an optional fraction of one to ten
    // digits: "12.50" gives 2, "12" gives 0 because group 3 did not match, and "007" or "1e5" give
    // -1.
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]{0,14})(\\.([0-9]{1,10}))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    return m.hasMatch() ? int(m.capturedLength(3)) : -1;
}
}

bool write(const PreparedReport& report, const QString& path, QString* error)
{
    QVector<int> xs;
    QString text;
    for (const Page& page : report.pages)
        for (const Primitive& p : page.items)
            if (cellText(p, &text))
                xs << p.rect.left() << p.rect.left() + p.rect.width();
    // The columns come from every page together, so the same column holds the same field on all
    // pages.
    QVector<int> cols = snapEdges(xs);
    // With a single edge there would be no column; a second edge 100 units to the right makes one.
    if (cols.size() == 1)
        cols << cols[0] + 100;

    QVector<Cell> cells;
    QVector<int> rowHeights;
    QMap<QPair<int, int>, int> taken; // (row, col) -> index in cells
    for (const Page& page : report.pages) {
        QVector<int> ys;
        for (const Primitive& p : page.items)
            if (cellText(p, &text))
                ys << p.rect.top();
        const QVector<int> rows = snapEdges(ys);
        // This page's rows are numbered after the rows of all earlier pages.
        const int base = int(rowHeights.size());
        for (int i = 0; i < rows.size(); ++i)
            rowHeights << (i + 1 < rows.size() ? rows[i + 1] - rows[i] : 0);
        for (const Primitive& p : page.items) {
            if (!cellText(p, &text))
                continue;
            Cell c;
            c.row = base + indexOf(rows, p.rect.top());
            // Clamped to the next-to-last edge, so a text whose left side snaps to the last edge
            // still lands in the last column.
            c.col = qMin(indexOf(cols, p.rect.left()), int(cols.size()) - 2);
            c.lastCol = qMax(c.col, indexOf(cols, p.rect.left() + p.rect.width()) - 1);
            if (rowHeights[c.row] == 0 || rowHeights[c.row] > p.rect.height())
                rowHeights[c.row] = qMax(rowHeights[c.row], p.rect.height());
            // A text that lands on a cell already taken is appended to that cell's text after a
            // space, and the first text's format stays.
            if (taken.contains({c.row, c.col})) {
                Cell& other = cells[taken.value({c.row, c.col})];
                if (!text.isEmpty())
                    other.text += (other.text.isEmpty() ? QString() : QStringLiteral(" ")) + text;
                continue;
            }
            // The span is cut before the first column of this row that an earlier cell already
            // holds.
            int last = c.col;
            while (last < c.lastCol && !taken.contains({c.row, last + 1}))
                ++last;
            c.lastCol = last;
            c.text = text;
            c.source = &p;
            // Every spanned column points at this cell, so later texts landing on any of them join
            // it.
            for (int k = c.col; k <= c.lastCol; ++k)
                taken.insert({c.row, k}, int(cells.size()));
            cells << c;
        }
    }

    // Built in a scratch folder, read back, and only then put in the file's place: a full disk
    // leaves the earlier file whole.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        *error = QStringLiteral("无法创建文件 %1：%2").arg(path, scratch.errorString());
        return false;
    }
    const QString part = scratch.filePath(QStringLiteral("report.xlsx"));
    // The workbook is written to the scratch path, never straight to the destination.
    lxw_workbook* wb = workbook_new(QFile::encodeName(part).constData());
    if (!wb) {
        *error = QStringLiteral("无法创建文件 %1").arg(path);
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    Formats formats(wb);
    for (int c = 0; c + 1 < cols.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), (cols[c + 1] - cols[c]) / 19.0, nullptr);
    for (int r = 0; r < rowHeights.size(); ++r)
        if (rowHeights[r] > 0)
            worksheet_set_row(ws, lxw_row_t(r), rowHeights[r] * 72.0 / 254.0, nullptr);
    for (const Cell& c : cells) {
        const int decimals = numberDecimals(c.text);
        lxw_format* f = formats.get(*c.source, decimals);
        const QByteArray utf8 = c.text.toUtf8();
        // A number cell is merged with an empty text first, and its value is then written into the
        // first cell.
        if (c.lastCol > c.col)
            worksheet_merge_range(ws, lxw_row_t(c.row), lxw_col_t(c.col), lxw_row_t(c.row), lxw_col_t(c.lastCol),
                                  decimals >= 0 ? "" : utf8.constData(), f);
        if (decimals >= 0)
            worksheet_write_number(ws, lxw_row_t(c.row), lxw_col_t(c.col), c.text.trimmed().toDouble(), f);
        else if (c.lastCol == c.col)
            worksheet_write_string(ws, lxw_row_t(c.row), lxw_col_t(c.col), utf8.constData(), f);
    }
    // The file is only written out here, so write errors surface at this call.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, QString::fromUtf8(lxw_strerror(err)));
        return false;
    }
    QFile written(part);
    if (!written.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, written.errorString());
        return false;
    }
    const QByteArray bytes = written.readAll();
    // The bytes read back must form a whole workbook before they may replace the destination.
    const QString damaged = ZipRead::checkWorkbook(bytes);
    if (!damaged.isEmpty()) {
        *error = QStringLiteral("无法写入文件 %1：%2，磁盘空间可能不足").arg(path, damaged);
        return false;
    }
    const QString failed = ReplacingFile::writeWhole(path, bytes);
    if (!failed.isEmpty()) {
        *error = QStringLiteral("无法写入文件 %1：%2").arg(path, failed);
        return false;
    }
    return true;
}

}
