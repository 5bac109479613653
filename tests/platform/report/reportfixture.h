/*
 * Assembles template objects and bands in memory: text() makes one positioned object, band() wraps
 * objects with a type, height and optional group expression, and line() combines the two. texts()
 * reads the result back, collecting the text of Text primitives in item order, page after page.
 */
#pragma once
// Small builders for report templates in the report tests.
#include "platform/report/reportpage.h"
#include "platform/report/reporttemplate.h"

#include <QStringList>

namespace Fixture {
inline Report::Object text(const QString& t, const QRect& r, int decimals = -1)
{
    Report::Object o;
    o.text = t;
    o.rect = r;
    o.decimals = decimals;
    return o;
}
inline Report::Band band(Report::BandType type, int height, const QVector<Report::Object>& objects,
                         const QString& group = QString())
{
    Report::Band b;
    b.type = type;
    b.height = height;
    b.objects = objects;
    b.groupExpression = group;
    return b;
}
// A band with one text across it.
inline Report::Band line(Report::BandType type, int height, const QString& t, int decimals = -1,
                         const QString& group = QString())
{
    // The text box starts at the band's top-left corner, is 1500 wide and fills the band's full
    // height.
    return band(type, height, {text(t, QRect(0, 0, 1500, height), decimals)}, group);
}
inline QStringList texts(const Report::Page& page)
{
    QStringList out;
    // Lines, barcodes, marked boxes and other kinds are left out of the list.
    for (const Report::Primitive& p : page.items)
        if (p.kind == Report::Primitive::Text)
            out << p.text;
    return out;
}
inline QStringList texts(const Report::PreparedReport& r)
{
    QStringList out;
    for (const Report::Page& p : r.pages)
        out << texts(p);
    return out;
}
}
