#pragma once
#include "platform/report/reportcursor.h"
#include "platform/report/reportpage.h"
#include "platform/report/textexpression.h"
#include "platform/report/textfit.h"

#include <QHash>
#include <QSet>

// Builds the pages of a report from a template and the rows of a cursor.
//
// Page 1 starts with the report header, every page with the page header and the column
// header; the page footer sits at the foot of every page. Each row prints the detail band;
// when a group's expression changes, the group footers of the ended groups (inner first) and
// the headers of the new groups (outer first) print between the rows. After the last row come
// the group footers, the summary and the report footer. A band that does not fit in what is
// left of a page starts a new page. With no rows, the headers, the summary and the footers
// still print (sums 0, counts 0). A group header never ends a page: it moves to the next page
// with the group's first row.
//
// A text that does not fit its object grows (the band grows with it: objects below the grown
// text move down, objects beside it stretch) or shrinks, as its object says; the page header and
// footer keep their height. Rich text grows and shrinks the same way.
//
// An object that cannot print (an unknown kind, a barcode value its symbology cannot encode, a
// chart without data, rich text that is not well formed) prints as a marked box, and the report
// names it once in `problems`; the rest of the page prints as usual.
namespace Report {
class Preparer {
public:
    Preparer(const Template& t, Cursor& cursor, const QVariantMap& variables);
    PreparedReport run();

private:
    struct CompiledObject {
        const Object* object = nullptr;
        TextCompiler::Compiled text;
        Expr pictureField;
        QImage fileImage;
        QVector<Expr> chartValues;
        QStringList chartValueNames;
        TextCompiler::Compiled chartLabels;
        int scope = -1;
        QString fault;     // why the object cannot print at all (it prints as a marked box)
    };
    struct CompiledBand {
        const Band* band = nullptr;
        QVector<CompiledObject> objects;
    };
    using Bands = QVector<CompiledBand>;

    Bands compile(BandType type, int scope, const QString& group = QString());
    void startPage();
    void finishPage();
    // One band laid out at y = 0 (x on the page), and the height it takes.
    struct Laid {
        QVector<Primitive> items;
        int height = 0;
    };
    Laid layout(const CompiledBand& b, const QVariantList* row, bool mayGrow);
    void put(const Laid& laid, int y);
    int layoutHeight(const Bands& bands, const QVariantList* row);
    void printBands(const Bands& bands, const QVariantList* row);
    EvalContext context(const QVariantList* row) const;
    void resetSlots(int scope);
    QString groupKey(int level, const QVariantList& row) const;
    static int heightOf(const Bands& bands);
    // The points of a chart; false with the reason when it has none.
    bool chartPoints(const CompiledObject& co, const QVariantList* row, Primitive* p, QString* why) const;
    // Records once per object why it printed as a marked box.
    void problem(const Object& o, const QString& what);
    // Rich text grows (up to maxHeight) or shrinks to fit its box.
    void fitRichText(Primitive& p, TextFit mode, int maxHeight);

    const Template& m_t;
    Cursor& m_cursor;
    QHash<QString, QVariant> m_vars;
    TextCompiler m_compiler;
    Bands m_reportHeader, m_pageHeader, m_columnHeader, m_detail, m_summary, m_reportFooter, m_pageFooter;
    QVector<Bands> m_groupHeaders, m_groupFooters;
    QVector<TextCompiler::Compiled> m_groupExprs;

    PreparedReport m_out;
    QRect m_area;        // printable rectangle of a page
    int m_y = 0;
    int m_bodyTop = 0;   // where the page's first band after the headers starts
    int m_bodyBottom = 0;
    bool m_pageOpen = false;
    int m_line = 0;
    QVariantList m_row;
    QVariantList m_lastRow;   // the last row printed (footers show its values)
    QDateTime m_now;
    TextFitter m_fitter;
    // The rows so far, kept when a chart reads them, and where the page's and each group
    // level's rows start.
    bool m_keepRows = false;
    QVector<QVariantList> m_rows;
    int m_pageRowStart = 0;
    QVector<int> m_groupRowStart;
    QSet<const Object*> m_reported;
};
}
