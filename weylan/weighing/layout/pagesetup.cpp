#include "weylan/weighing/layout/pagesetup.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

#include <QHash>
#include <QMap>
#include <algorithm>

namespace Layout {

QStringList FieldGroup::controls() const
{
    QStringList l{label, field};
    if (!third.isEmpty())
        l << third;
    return l;
}

const QList<FieldGroup>& fieldGroups()
{
    static const QList<FieldGroup> groups = [] {
        QList<FieldGroup> g;
        const struct {
            const char *box, *caption, *label, *field, *third;
        } table[] = {
            {"mz", "毛重", "lb_maozhong", "db_maozhong", "lbdw_maozhong"},
            {"pz", "皮重", "lb_pizhong", "db_pizhong", "bt_pizhong"},
            {"jz", "净重", "lb_jinzhong", "db_jinzhong", "lbdw_jinzhong"},
            {"sz", "实重", "lb_jgzl", "db_jgzl", "lbdw_jgzl"},
            {"je", "金额", "lb_jine", "db_jine", ""},
            {"xh", "序号", "lb_xh", "Edit42", ""},
            {"ch", "车号", "lb_biahao", "db_biahao", ""},
            {"wz", "物资", "lb_pinming", "db_pinming", "bt_pinming"},
            {"kh", "客户", "lb_thdw", "db_thdw", "bt_thdw"},
            {"kz", "扣重", "lb_lingkou", "db_lingkou", "lbdw_lingkou"},
            {"dj", "单价", "lb_danjia", "db_danjia", ""},
        };
        for (const auto& t : table)
            g.append({QStringLiteral("chk_") + QString::fromLatin1(t.box), QStringLiteral("chk_") + QString::fromLatin1(t.box) + QStringLiteral("zd"),
                      QString::fromUtf8(t.caption), QString::fromLatin1(t.label), QString::fromLatin1(t.field), QString::fromLatin1(t.third)});
        for (int k = 1; k <= 6; ++k)
            g.append({QStringLiteral("chk_by%1").arg(k), QStringLiteral("chk_by%1zd").arg(k), QStringLiteral("备用%1").arg(k),
                      QStringLiteral("lb_by%1").arg(k), QStringLiteral("db_by%1").arg(k), QString()});
        g.append({QStringLiteral("chk_bz"), QStringLiteral("chk_bzzd"), QStringLiteral("备注"), QStringLiteral("lb_beizu"),
                  QStringLiteral("db_beizu"), QString()});
        return g;
    }();
    return groups;
}

QStringList spareFieldLabels()
{
    QStringList l;
    for (int k = 1; k <= 6; ++k)
        l << QStringLiteral("lb_by%1").arg(k);
    return l;
}

namespace {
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
    for (int k = 0; k < 6; ++k) {
        const QList<QString> names = captions(c, QStringLiteral("备用字段%1").arg(k + 1));
        if (names.size() == 1)
            s.spareNames[size_t(k)] = names.first();
    }
    if (const QList<QString> n = captions(c, QStringLiteral("品名")); !n.isEmpty())
        s.goodsCaption = n.first();
    if (const QList<QString> n = captions(c, QStringLiteral("提货单位")); !n.isEmpty())
        s.customerCaption = n.first();
    // the sizes in use, the commonest first (in group order among equals)
    QStringList sizes;
    QHash<QString, int> counts;
    for (int i = 0; i < fieldGroups().size(); ++i) {
        if (!s.shown.value(i))
            continue;
        for (const QString& name : fieldGroups()[i].controls())
            if (const std::optional<QString> size = tableValue(c, name, Key::FontSize)) {
                if (!counts.contains(*size))
                    sizes << *size;
                ++counts[*size];
            }
    }
    std::stable_sort(sizes.begin(), sizes.end(), [&counts](const QString& a, const QString& b) { return counts[a] > counts[b]; });
    s.fontSizes = sizes;
    return s;
}

namespace {
const QString kTicketTable = QStringLiteral("DICT_CZJL");

QString spareColumn(int k)
{
    return QStringLiteral("备用字段%1").arg(k + 1);
}

bool nameChanged(const PageSetupChoice& choice, const PageSetupChoice& before, int k)
{
    return choice.spareNames[size_t(k)] != before.spareNames[size_t(k)];
}

// The tables whose caption of a spare field the page setup renames: 备用字段1 in every table
// that has it, the others in the ticket table only.
QStringList tablesRenamed(DbConnection& c, int k)
{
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

QString spareNameProblem(DbConnection& c, const PageSetupChoice& choice, const PageSetupChoice& before)
{
    // table -> the spare columns renamed there, with their new names
    QMap<QString, QMap<QString, QString>> renamed;
    for (int k = 0; k < 6; ++k) {
        if (!nameChanged(choice, before, k))
            continue;
        const QString name = choice.spareNames[size_t(k)].trimmed();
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
            captionsAfter.append({column, t->value(column, q.field(1).asString()).trimmed()});
        }
        for (auto n = t->cbegin(); n != t->cend(); ++n)
            for (const auto& [column, caption] : captionsAfter)
                if (column != n.key() && caption.compare(n.value(), Qt::CaseInsensitive) == 0)
                    return QStringLiteral("“%1”已是字段“%2”的名称，请换一个名称！").arg(n.value(), column);
    }
    return QString();
}

QStringList savePageSetup(DbConnection& c, const QString& iniFile, const PageSetupChoice& choice, const PageSetupChoice& before)
{
    Writer w(c, iniFile);
    const QList<FieldGroup>& groups = fieldGroups();
    const bool sizeChanged = choice.fontSize != before.fontSize;
    for (int i = 0; i < groups.size(); ++i) {
        const bool shown = choice.show.value(i) || choice.key.value(i);
        // a shown group whose boxes (a 重点 box ticked included) or size changed is shown whole
        // at the size; a group hidden by its boxes is hidden; any other group keeps what it has
        const bool touched = choice.show.value(i) != before.show.value(i) || choice.key.value(i) != before.key.value(i);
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
    QStringList failures = w.failures();
    for (int k = 0; k < 6; ++k) {
        if (!nameChanged(choice, before, k))
            continue;
        const QString column = spareColumn(k);
        const QString name = choice.spareNames[size_t(k)];
        try {
            Dataset q(&c, QStringLiteral("dict_sz"));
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
    w.clearFailures();
    const QStringList labels = spareFieldLabels();
    for (int k = 0; k < 6; ++k)
        if (nameChanged(choice, before, k))
            w.set(labels[k], Key::Caption, choice.spareNames[size_t(k)], false);
    return failures + w.failures();
}
}
