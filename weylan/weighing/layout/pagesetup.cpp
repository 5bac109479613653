/*
 * Builds the fixed list of field groups the page setup works on, reads their current visibility,
 * spare-field captions and font sizes from the layout table and dict_sz, checks proposed spare
 * names, and writes back only what changed. The order fieldGroups() fixes is the position every
 * per-group list uses (PageSetupState::shown, PageSetupChoice::show and key). loadPageSetup gives
 * the state the page opens with. spareNameProblem only reads dict_sz to check names. savePageSetup
 * compares the choice with that opening state, passed as `before`, to decide what to write.
 */
#include "weylan/weighing/layout/pagesetup.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "weylan/weighing/ticketfieldtable.h"

#include <QHash>
#include <QMap>
#include <algorithm>

namespace Layout {

// Label and field always come first; the third control is appended only when it is non-empty, so
// the list holds two or three names.
QStringList FieldGroup::controls() const
{
    QStringList l{label, field};
    if (!third.isEmpty())
        l << third;
    return l;
}

namespace {
using T = TicketFields;
using TicketFieldTable::byMember;

// The third control of a field's group: none, the weight unit beside it, or its "---" button.
enum class Third { None, Unit, Button };

// The group of the field `f` with its boxes chk_<box> and chk_<box>zd.
FieldGroup group(const QString& box, const QString& caption, const TicketFieldTable::Field& f, Third third)
{
    // For box "mz" this gives showBox chk_mz and keyBox chk_mzzd.
    const QString b = QStringLiteral("chk_") + box;
    // Unit takes the field's unit label and Button the field's button name; None leaves third
    // empty so controls() omits it.
    const QString t = third == Third::Unit ? f.unitLabel() : third == Third::Button ? QString::fromLatin1(f.button) : QString();
    return {b, b + QStringLiteral("zd"), caption, f.label(), f.control(), t};
}
FieldGroup group(const char* box, const char* caption, const TicketFieldTable::Field& f, Third third)
{
    // The box is Latin-1 text and the caption UTF-8, since captions are Chinese literals.
    return group(QString::fromLatin1(box), QString::fromUtf8(caption), f, third);
}
}

const QList<FieldGroup>& fieldGroups()
{
    // Built once on the first call. The position of each group here is its index in shown, show
    // and key, so inserting or moving a group shifts every per-group list.
    static const QList<FieldGroup> groups = [] {
        QList<FieldGroup> g{
            group("mz", "毛重", byMember(&T::gross), Third::Unit),
            group("pz", "皮重", byMember(&T::tare), Third::Button),
            group("jz", "净重", byMember(&T::net), Third::Unit),
            group("sz", "实重", byMember(&T::settlement), Third::Unit),
            group("je", "金额", byMember(&T::amount), Third::None),
            // the ticket number of the open ticket: no ticket field
            {QStringLiteral("chk_xh"), QStringLiteral("chk_xhzd"), QStringLiteral("序号"), QStringLiteral("lb_xh"),
             QStringLiteral("Edit42"), QString()},
            group("ch", "车号", byMember(&T::plate), Third::None),
            group("wz", "物资", byMember(&T::goodsName), Third::Button),
            group("kh", "客户", byMember(&T::receiver), Third::Button),
            group("kz", "扣重", byMember(&T::deduction), Third::Unit),
            group("dj", "单价", byMember(&T::unitPrice), Third::None),
        };
        // The spare groups sit between 单价 and 备注, with boxes chk_by1..chk_by6 and captions
        // 备用1..备用6; k + 1 makes the numbers start at one.
        for (int k = 0; k < kSpareFields; ++k)
            g.append(group(QStringLiteral("by%1").arg(k + 1), QStringLiteral("备用%1").arg(k + 1), TicketFieldTable::spare(k),
                           Third::None));
        g.append(group("bz", "备注", byMember(&T::remark), Third::None));
        return g;
    }();
    return groups;
}

QStringList spareFieldLabels()
{
    QStringList l;
    // Same count and order as the spare groups in fieldGroups(); k = 0 gives the first spare
    // field's label.
    for (int k = 0; k < kSpareFields; ++k)
        l << TicketFieldTable::spare(k).label();
    return l;
}

namespace {
QString spareColumn(int k)
{
    return QString::fromUtf8(TicketFieldTable::spare(k).column);
}

// Every jdzwmc stored for `column` in the DICT_CZJL rows of dict_sz, in the order the dataset
// returns them; an empty list when there is none.
QList<QString> captions(DbConnection& c, const QString& column)
{
    Dataset q(&c, QStringLiteral("dict_sz"));
    q.setSql(QStringLiteral("select jdzwmc from dict_sz where bm=? and jdywmc=?"));
    q.setParams({QStringLiteral("DICT_CZJL"), column});
    q.open();
    QList<QString> out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}
}

PageSetupState loadPageSetup(DbConnection& c)
{
    PageSetupState s;
    for (const FieldGroup& g : fieldGroups())
        s.shown << (tableValue(c, g.field, Key::Visible) == QStringLiteral("true"));
    for (int k = 0; k < kSpareFields; ++k) {
        const QList<QString> names = captions(c, spareColumn(k));
        // Zero or several captions leave the spare name as nullopt.
        if (names.size() == 1)
            s.spareNames[size_t(k)] = names.first();
    }
    // Unlike the spares, the goods and customer captions take the first of several rows.
    if (const QList<QString> n = captions(c, QString::fromUtf8(byMember(&T::goodsName).column)); !n.isEmpty())
        s.goodsCaption = n.first();
    if (const QList<QString> n = captions(c, QString::fromUtf8(byMember(&T::receiver).column)); !n.isEmpty())
        s.customerCaption = n.first();
    // the sizes in use, the commonest first (in group order among equals)
    QStringList sizes;
    QHash<QString, int> counts;
    // Index i walks fieldGroups() so that s.shown.value(i) matches it; value() gives false past
    // the end.
    for (int i = 0; i < fieldGroups().size(); ++i) {
        if (!s.shown.value(i))
            continue;
        for (const QString& name : fieldGroups()[i].controls())
            if (const std::optional<QString> size = tableValue(c, name, Key::FontSize)) {
                // sizes keeps the order of first appearance and counts the occurrences: the sizes
                // 9, 12, 9 give sizes [9, 12] with counts 2 and 1.
                if (!counts.contains(*size))
                    sizes << *size;
                ++counts[*size];
            }
    }
    // The stable sort keeps first-seen order among equal counts, so if 10 and 12 are each seen
    // twice, the one met first stays ahead.
    std::stable_sort(sizes.begin(), sizes.end(), [&counts](const QString& a, const QString& b) { return counts[a] > counts[b]; });
    s.fontSizes = sizes;
    return s;
}

namespace {
const QString kTicketTable = QStringLiteral("DICT_CZJL");


bool nameChanged(const PageSetupChoice& choice, const PageSetupChoice& before, int k)
{
    // The raw texts are compared, so a change in blanks alone counts as a rename.
    return choice.spareNames[size_t(k)] != before.spareNames[size_t(k)];
}

// The tables whose caption of a spare field the page setup renames: 备用字段1 in every table
// that has it, the others in the ticket table only.
QStringList tablesRenamed(DbConnection& c, int k)
{
    // Spares 2 to 6 are renamed in the ticket table only. For the first, every bm that has a row
    // for its column is returned once (distinct).
    if (k > 0)
        return {kTicketTable};
    Dataset q(&c, QStringLiteral("dict_sz"));
    q.setSql(QStringLiteral("select distinct bm from dict_sz where jdywmc=?"));
    q.setParams({spareColumn(0)});
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}
}

// Returns the first problem found, in spare order and then in table order (QMap sorts its keys),
// so only one message comes back even when several names fail.
QString spareNameProblem(DbConnection& c, const PageSetupChoice& choice, const PageSetupChoice& before)
{
    // table -> the spare columns renamed there, with their new names
    QMap<QString, QMap<QString, QString>> renamed;
    for (int k = 0; k < kSpareFields; ++k) {
        if (!nameChanged(choice, before, k))
            continue;
        const QString name = choice.spareNames[size_t(k)].trimmed();
        // A name that is blank once trimmed is rejected before any query is made for it.
        if (name.isEmpty())
            return QStringLiteral("备用%1的名称不能为空，请重新输入！").arg(k + 1);
        for (const QString& table : tablesRenamed(c, k))
            renamed[table].insert(spareColumn(k), name);
    }
    for (auto t = renamed.cbegin(); t != renamed.cend(); ++t) {
        // every caption of the table as it will stand
        Dataset q(&c, QStringLiteral("dict_sz"));
        q.setSql(QStringLiteral("select jdywmc, jdzwmc from dict_sz where bm=?"));
        q.setParams({t.key()});
        q.open();
        QList<std::pair<QString, QString>> captionsAfter;
        for (q.first(); !q.eof(); q.next()) {
            const QString column = q.field(0).asString().trimmed();
            // A renamed column takes its new name and every other column keeps its stored caption,
            // both trimmed.
            captionsAfter.append({column, t->value(column, q.field(1).asString()).trimmed()});
        }
        // A new name clashes with another column's caption, compared without case. Its own column
        // is skipped. Two spares renamed to the same name in one table clash too, because each
        // sees the other's new caption.
        for (auto n = t->cbegin(); n != t->cend(); ++n)
            for (const auto& [column, caption] : captionsAfter)
                if (column != n.key() && caption.compare(n.value(), Qt::CaseInsensitive) == 0)
                    return QStringLiteral("“%1”已是字段“%2”的名称，请换一个名称！").arg(n.value(), column);
    }
    // A null string means every changed name can be saved.
    return QString();
}

QStringList savePageSetup(DbConnection& c, const QString& iniFile, const PageSetupChoice& choice, const PageSetupChoice& before)
{
    Writer w(c, iniFile);
    const QList<FieldGroup>& groups = fieldGroups();
    const bool sizeChanged = choice.fontSize != before.fontSize;
    for (int i = 0; i < groups.size(); ++i) {
        // A ticked 重点 box alone is enough to show the group.
        const bool shown = choice.show.value(i) || choice.key.value(i);
        // a shown group whose boxes (a 重点 box ticked included) or size changed is shown whole
        // at the size; a group hidden by its boxes is hidden; any other group keeps what it has
        const bool touched = choice.show.value(i) != before.show.value(i) || choice.key.value(i) != before.key.value(i);
        // Example: the size is unchanged and a group hidden before is now ticked, so touched is
        // true and its controls get 可视 true and the chosen size. When only the size changed, every
        // shown group is rewritten, even with its boxes untouched.
        if (shown && (touched || sizeChanged)) {
            for (const QString& name : groups[i].controls()) {
                w.set(name, Key::Visible, flagText(true), false);
                w.set(name, Key::FontSize, choice.fontSize, false);
            }
        } else if (!shown && touched) {
            for (const QString& name : groups[i].controls())
                w.set(name, Key::Visible, flagText(false), false);
        }
    }
    // The layout failures are copied here because clearFailures below empties the writer's list
    // before the label captions are written.
    QStringList failures = w.failures();
    for (int k = 0; k < kSpareFields; ++k) {
        if (!nameChanged(choice, before, k))
            continue;
        const QString column = spareColumn(k);
        const QString name = choice.spareNames[size_t(k)];
        // Each update runs in its own try, so a failing column does not stop the others; the
        // message names dict_sz and the column.
        try {
            Dataset q(&c, QStringLiteral("dict_sz"));
            // The first spare is updated in every table that has its column; the others only in
            // DICT_CZJL.
            if (k == 0) {
                q.setSql(QStringLiteral("update dict_sz set jdzwmc=? where jdywmc=?"));
                q.setParams({name, column});
            } else {
                q.setSql(QStringLiteral("update dict_sz set jdzwmc=? where jdywmc=? and bm=?"));
                q.setParams({name, column, kTicketTable});
            }
            q.execSql();
        } catch (const DbError& e) {
            failures << QStringLiteral("dict_sz：") + column + QStringLiteral("：") + e.message();
        }
    }
    // After the reset, w.failures() holds only the caption writes' failures, which the result
    // appends after the layout and dict_sz ones.
    w.clearFailures();
    const QStringList labels = spareFieldLabels();
    for (int k = 0; k < kSpareFields; ++k)
        if (nameChanged(choice, before, k))
            w.set(labels[k], Key::Caption, choice.spareNames[size_t(k)], false);
    return failures + w.failures();
}
}
