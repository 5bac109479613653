/*
 * Handles a report's dialog page. A table maps each control kind to its stored name and caption,
 * and the checks cover control names, date and button values and sizes. The page is written to and
 * read from XML, and ":name" placeholders in a report statement are matched with the values of
 * controls. read keeps going after faults: it records each one with its line in page->damage and
 * keeps a control only when both readControl and checkDialogControl return no fault.
 * statementValues pairs each distinct placeholder with a value, and missingStatementValues names
 * the placeholders that got none.
 */
#include "platform/report/dialogpage.h"

#include <QDate>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace Report {

namespace {
struct KindInfo {
    DialogControlKind kind;
    const char* name;
    const char* caption;
};
// The name and caption lookups index this table with int(kind), so entry i must describe the kind
// whose value is i.
const KindInfo kKinds[kDialogControlKinds] = {
    {DialogControlKind::Label, "label", "标签"},       {DialogControlKind::Edit, "edit", "编辑框"},
    {DialogControlKind::ComboBox, "combo", "下拉框"},  {DialogControlKind::DateEdit, "date", "日期框"},
    {DialogControlKind::CheckBox, "check", "复选框"},  {DialogControlKind::Button, "button", "按钮"},
};

bool asciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII letters, digits and '_' count; any other letter is not a word character here.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}
}

QString dialogControlKindName(DialogControlKind k)
{
    return QLatin1String(kKinds[int(k)].name);
}

bool dialogControlKindFromName(const QString& name, DialogControlKind* k)
{
    // The name is trimmed and compared without case, so " Combo " gives ComboBox. *k is left
    // untouched when nothing matches.
    for (const KindInfo& i : kKinds)
        if (name.trimmed().compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0) {
            *k = i.kind;
            return true;
        }
    return false;
}

QString dialogControlCaption(DialogControlKind k)
{
    return QString::fromUtf8(kKinds[int(k)].caption);
}

bool isDialogName(const QString& name)
{
    // "_from" is accepted; "2nd" and any name with a non-ASCII letter are refused.
    if (name.isEmpty() || (name[0] >= u'0' && name[0] <= u'9'))
        return false;
    for (const QChar c : name)
        if (!asciiWordChar(c))
            return false;
    return true;
}

QString checkDialogControl(const DialogControl& c, const QVector<DialogControl>& others)
{
    if (c.hasValue()) {
        if (!isDialogName(c.name))
            return QStringLiteral("控件名称“%1”无效：须以英文字母或下划线开头，只含英文字母、数字和下划线").arg(c.name);
        // Only controls that carry a value need a name, and only among those must names differ
        // regardless of case. The identity test lets `c` itself sit in `others`.
        for (const DialogControl& o : others)
            if (&o != &c && o.hasValue() && o.name.compare(c.name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("控件名称“%1”重复").arg(c.name);
    }
    if (c.kind == DialogControlKind::DateEdit && !c.value.isEmpty() && c.value != QLatin1String("today")
        && !QDate::fromString(c.value, QStringLiteral("yyyy-MM-dd")).isValid())
        return QStringLiteral("日期框“%1”的初值不是日期（yyyy-MM-dd 或 today）：%2").arg(c.name, c.value);
    // The action is compared case-sensitively, so an empty value or "OK" is refused.
    if (c.kind == DialogControlKind::Button && c.value != QLatin1String("ok") && c.value != QLatin1String("cancel"))
        return QStringLiteral("按钮“%1”的作用无效（ok 或 cancel）：%2").arg(c.caption, c.value);
    // The size is checked last. A control without a name is identified by its caption.
    if (c.rect.width() <= 0 || c.rect.height() <= 0)
        return QStringLiteral("控件“%1”的大小无效").arg(c.name.isEmpty() ? c.caption : c.name);
    return QString();
}

namespace DialogPageIo {

void write(QXmlStreamWriter& w, const DialogPage& page)
{
    // An empty page writes no element at all.
    if (page.isEmpty())
        return;
    w.writeStartElement(QStringLiteral("dialog"));
    w.writeAttribute(QStringLiteral("caption"), page.caption);
    w.writeAttribute(QStringLiteral("width"), QString::number(page.width));
    w.writeAttribute(QStringLiteral("height"), QString::number(page.height));
    for (const DialogControl& c : page.controls) {
        w.writeStartElement(QStringLiteral("control"));
        w.writeAttribute(QStringLiteral("kind"), dialogControlKindName(c.kind));
        w.writeAttribute(QStringLiteral("name"), c.name);
        w.writeAttribute(QStringLiteral("caption"), c.caption);
        w.writeAttribute(QStringLiteral("x"), QString::number(c.rect.x()));
        w.writeAttribute(QStringLiteral("y"), QString::number(c.rect.y()));
        w.writeAttribute(QStringLiteral("w"), QString::number(c.rect.width()));
        w.writeAttribute(QStringLiteral("h"), QString::number(c.rect.height()));
        w.writeAttribute(QStringLiteral("value"), c.value);
        for (const QString& item : c.items) {
            w.writeEmptyElement(QStringLiteral("item"));
            w.writeAttribute(QStringLiteral("text"), item);
        }
        w.writeEndElement();
    }
    w.writeEndElement();
}

namespace {
// An integer attribute; a text that is none is a fault (the default is kept).
int integer(const QXmlStreamAttributes& a, const char* name, int def, QString* fault)
{
    // A missing or blank attribute quietly gives def. Only the first fault is kept, so a page with
    // w="abc" reports that and keeps the width 100.
    const QString t = a.value(QLatin1String(name)).toString().trimmed();
    if (t.isEmpty())
        return def;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (!ok && fault->isEmpty())
        *fault = QStringLiteral("属性 %1 不是整数：%2").arg(QLatin1String(name), t);
    return ok ? v : def;
}

// Reads one <control> through its end element; an empty text when it is whole.
QString readControl(QXmlStreamReader& r, DialogControl* c)
{
    const QXmlStreamAttributes a = r.attributes();
    QString fault;
    const QString kind = a.value(QLatin1String("kind")).toString();
    // An unknown kind is a fault, but the remaining attributes are still read so the message comes
    // out alone; c->kind keeps its default.
    if (!dialogControlKindFromName(kind, &c->kind))
        fault = QStringLiteral("未知的控件类型：%1").arg(kind);
    c->name = a.value(QLatin1String("name")).toString().trimmed();
    c->caption = a.value(QLatin1String("caption")).toString();
    c->value = a.value(QLatin1String("value")).toString();
    c->rect = QRect(integer(a, "x", 0, &fault), integer(a, "y", 0, &fault), integer(a, "w", 100, &fault),
                    integer(a, "h", 24, &fault));
    // This visits each child up to the control's end element. skipCurrentElement consumes each
    // child, items included, and an unknown child is reported only when no earlier fault exists.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("item"))
            c->items << r.attributes().value(QLatin1String("text")).toString();
        else if (fault.isEmpty())
            fault = QStringLiteral("未知元素：%1").arg(r.name().toString());
        r.skipCurrentElement();
    }
    return fault;
}
}

void read(QXmlStreamReader& r, DialogPage* page)
{
    *page = DialogPage();
    const QXmlStreamAttributes a = r.attributes();
    QString fault;
    page->caption = a.value(QLatin1String("caption")).toString();
    page->width = integer(a, "width", page->width, &fault);
    page->height = integer(a, "height", page->height, &fault);
    // A size that is zero or below is replaced by the default size; its own fault is recorded only
    // when an attribute fault was not.
    if (page->width <= 0 || page->height <= 0) {
        if (fault.isEmpty())
            fault = QStringLiteral("对话框页的大小无效");
        page->width = DialogPage().width;
        page->height = DialogPage().height;
    }
    if (!fault.isEmpty())
        page->damage << QStringLiteral("第 %1 行：%2").arg(r.lineNumber()).arg(fault);
    while (r.readNextStartElement()) {
        // The line is taken before readControl moves the reader on, so the message points at the
        // control's start.
        const qint64 line = r.lineNumber();
        if (r.name() != QLatin1String("control")) {
            page->damage << QStringLiteral("第 %1 行：未知元素：%2").arg(line).arg(r.name().toString());
            r.skipCurrentElement();
            continue;
        }
        DialogControl c;
        QString why = readControl(r, &c);
        // The check runs against the controls already accepted, so the second of two controls with
        // one name is the one refused.
        if (why.isEmpty())
            why = checkDialogControl(c, page->controls);
        if (why.isEmpty())
            page->controls << c;
        else
            page->damage << QStringLiteral("第 %1 行：%2").arg(line).arg(why);
    }
}
}

namespace {
// Where the placeholders stand: (start, length) each.
QVector<QPair<qsizetype, qsizetype>> placeholderSpans(const QString& sql)
{
    // Text inside '…', "…", `…` and […] is skipped. A ':' starts a placeholder only when it is not
    // preceded by ':' and is followed by a word character, so "::text" casts do not count. In
    // "where a = :Id and b::text = 'x:y'" the only span is (10, 3), ":Id".
    QVector<QPair<qsizetype, qsizetype>> out;
    QChar closing;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (!closing.isNull()) {
            if (ch == closing)
                closing = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"' || ch == u'`') {
            closing = ch;
        } else if (ch == u'[') {
            closing = u']';
        } else if (ch == u':' && (i == 0 || sql[i - 1] != u':') && i + 1 < sql.size() && asciiWordChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < sql.size() && asciiWordChar(sql[end]))
                ++end;
            out.append({i, end - i});
            // Set to the name's last character so the loop's ++i resumes just after the name.
            i = end - 1;
        }
    }
    return out;
}
}

QStringList statementPlaceholders(const QString& sql)
{
    QStringList out;
    // Each placeholder keeps its colon and its place; a repeated one is listed again.
    for (const auto& [start, length] : placeholderSpans(sql))
        out << sql.mid(start, length);
    return out;
}


QString missingStatementValues(const QString& sql, const QVariantMap& values)
{
    const auto bound = statementValues(sql, values);
    QStringList missing;
    for (const QString& holder : statementPlaceholders(sql)) {
        const bool has = std::any_of(bound.begin(), bound.end(), [&holder](const auto& b) { return b.first == holder; });
        // Each placeholder without a value is listed once, in the order of first appearance, and
        // an empty text means every placeholder has a value.
        if (!has && !missing.contains(holder))
            missing << holder;
    }
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("报表语句的参数 %1 没有值：报表格式的对话框页中没有这个名称的控件。")
        .arg(missing.join(QStringLiteral("、")));
}

QVector<QPair<QString, QVariant>> statementValues(const QString& sql, const QVariantMap& values)
{
    QVector<QPair<QString, QVariant>> out;
    QSet<QString> done;
    for (const QString& holder : statementPlaceholders(sql)) {
        // Placeholders are deduplicated by exact text, so ":Id" and ":id" each get an entry of
        // their own.
        if (done.contains(holder))
            continue;
        done.insert(holder);
        const QString name = holder.mid(1);
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                out.append({holder, it.value()});
                break;
            }
    }
    return out;
}

}
