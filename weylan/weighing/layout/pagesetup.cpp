#include "weylan/weighing/layout/pagesetup.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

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
    return s;
}

QStringList savePageSetup(DbConnection& c, const QString& iniFile, const PageSetupChoice& choice)
{
    Writer w(c, iniFile);
    const QList<FieldGroup>& groups = fieldGroups();
    for (int i = 0; i < groups.size(); ++i) {
        const bool shown = choice.show.value(i) || choice.key.value(i);
        for (const QString& name : groups[i].controls()) {
            w.set(name, Key::Visible, flagText(shown), false);
            if (shown)
                w.set(name, Key::FontSize, choice.fontSize, false);
        }
    }
    QStringList failures = w.failures();
    for (int k = 0; k < 6; ++k) {
        const QString column = QStringLiteral("备用字段%1").arg(k + 1);
        const QString name = choice.spareNames[size_t(k)];
        try {
            Dataset q(&c, QStringLiteral("dict_sz"));
            if (k == 0) {
                q.setSql(QStringLiteral("update dict_sz set jdzwmc=? where jdywmc=?"));
                q.setParams({name, column});
            } else {
                q.setSql(QStringLiteral("update dict_sz set jdzwmc=? where jdywmc=? and bm=?"));
                q.setParams({name, column, QStringLiteral("DICT_CZJL")});
            }
            q.execSql();
        } catch (const DbError& e) {
            failures << QStringLiteral("dict_sz：") + column + QStringLiteral("：") + e.message();
        }
    }
    w.clearFailures();
    const QStringList labels = spareFieldLabels();
    for (int k = 0; k < 6; ++k)
        w.set(labels[k], Key::Caption, choice.spareNames[size_t(k)], false);
    return failures + w.failures();
}
}
