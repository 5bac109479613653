/*
 * Writes the weighing screen's designed layout out as two texts. The ini text has one section per
 * screen control, listing every layout key. The script creates dict_sx and adds its seed rows.
 * Both walk weighingScreenControls() in order, find each control by object name on the form and
 * skip names the form lacks. Each runs settleGeometry first, so that widgets placed by layouts
 * have their designed geometry before any value is read.
 */
#include "weylan/weighing/forms/layoutdefaults.h"

#include "weylan/weighing/forms/screenlayout.h"
#include "weylan/weighing/layout/pagesetup.h"

#include <QLayout>
#include <QSet>
#include <QWidget>

namespace Layout {
namespace {
QString quoted(const QString& s)
{
    // Doubles every single quote and wraps the result in quotes, giving an SQL string literal:
    // it's becomes 'it''s'.
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Every key of one control with its designed value.
QList<Entry> allValues(const QWidget* w, Kind kind)
{
    // The seeded values are searched by key text once per key; a key without a seeded entry falls
    // back below.
    const QList<Entry> seeded = seedValues(w, kind);
    auto seededValue = [&seeded](Key k) -> std::optional<QString> {
        for (const Entry& e : seeded)
            if (e.key == keyText(k))
                return e.value;
        return std::nullopt;
    };
    const Publishes p = publishes(kind);
    QList<Entry> out;
    for (Key k : allKeys()) {
        QString v;
        // Caption and Transparent come from the widget when its kind publishes them, and a kind
        // without a caption writes "---". ReadOnly defaults to false and every other unseeded key
        // to an empty value, so each section lists every key of allKeys() in the same order.
        if (k == Key::Caption)
            v = p.caption ? captionText(w) : QStringLiteral("---");
        else if (k == Key::Transparent)
            v = flagText(p.transparent && !w->autoFillBackground());
        else if (k == Key::ReadOnly)
            v = seededValue(k).value_or(flagText(false));
        else
            v = seededValue(k).value_or(QString());
        out.append({keyText(k), v});
    }
    return out;
}

QWidget* find(QWidget* form, const QString& name)
{
    // findChild searches recursively, so controls nested in panels or the tool bar are found; null
    // when the name is absent.
    return form->findChild<QWidget*>(name);
}
}

void settleGeometry(QWidget* form)
{
    // Activating each child's layout places its widgets now, without waiting for the form to be
    // shown.
    for (QWidget* w : form->findChildren<QWidget*>())
        if (QLayout* l = w->layout())
            l->activate();
}

QString defaultIniText(QWidget* form)
{
    settleGeometry(form);
    QString text;
    const QString eol = QStringLiteral("\r\n");
    for (const ScreenControl& c : weighingScreenControls()) {
        const QWidget* w = find(form, c.name);
        if (!w)
            continue;
        // Each section is its [name] header, then key=value lines, then a blank line, all ending
        // in CRLF.
        text += QLatin1Char('[') + c.name + QLatin1Char(']') + eol;
        for (const Entry& e : allValues(w, c.kind))
            text += e.key + QLatin1Char('=') + e.value + eol;
        text += eol;
    }
    return text;
}

QString defaultTableScript(QWidget* form)
{
    settleGeometry(form);
    QString s = QStringLiteral(
        "-- The weighing screen's layout shared by all stations: one row per control and property\n"
        "-- (控件名称 is the control's name on the weighing screen, 属性 one of the fourteen layout\n"
        "-- keys, 取值 its value). mc and lb are what the designer's list of hidden controls shows.\n"
        "-- The seed rows are written by weylan-layoutgen from the weighing screen itself: a 可视 row\n"
        "-- for every control, the 字体大小 rows of the page setup's field groups and the 标题 rows of\n"
        "-- the spare fields' labels, which the page setup renames.\n"
        "-- upgrade key: dict_sx(控件名称,属性)\n"
        "create table dict_sx (\n"
        "  流水号 {AUTOID},\n"
        "  控件名称 varchar(50) not null,\n"
        "  属性 varchar(20) not null,\n"
        "  取值 varchar(200),\n"
        "  mc varchar(50),\n"
        "  lb varchar(20),\n"
        "  rjmc varchar(50)\n"
        ");\n"
        "create index ix_dict_sx_kj on dict_sx(控件名称);\n\n");
    // A control in any page-setup field group gets a font size row, a spare-field label gets a
    // caption row, and every control that is found gets a visibility row.
    QSet<QString> grouped;
    for (const FieldGroup& g : fieldGroups())
        for (const QString& n : g.controls())
            grouped.insert(n);
    // the labels of the spare fields, whose captions the page setup renames
    QSet<QString> renamed;
    for (const QString& n : spareFieldLabels())
        renamed.insert(n);
    auto row = [](const QString& name, Key k, const QString& value, const ScreenControl& c) {
        // Every value goes through quoted(), so a quote inside a name or caption cannot end the
        // literal; rjmc is always written empty.
        return QStringLiteral("insert into dict_sx(控件名称, 属性, 取值, mc, lb, rjmc) values (%1, %2, %3, %4, %5, '');\n")
            .arg(quoted(name), quoted(keyText(k)), quoted(value), quoted(c.mc), quoted(kindCategory(c.kind)));
    };
    for (const ScreenControl& c : weighingScreenControls()) {
        const QWidget* w = find(form, c.name);
        if (!w)
            continue;
        s += row(c.name, Key::Visible, flagText(!w->isHidden()), c);
        if (grouped.contains(c.name))
            s += row(c.name, Key::FontSize, QString::number(w->font().pointSize()), c);
        if (renamed.contains(c.name))
            s += row(c.name, Key::Caption, captionText(w), c);
    }
    return s;
}
}
