/*
 * Reads, checks and writes the rows of one packaging screen's table as a PackDescription describes
 * them. The connection and description are held by reference, so both must outlive the object.
 * save trims every typed text, then runs checkTyped, keepScannedLabel and, for delivery notes,
 * addDeliveryNote. Each of these adds column/value pairs to one shared Written and may refuse
 * before any statement runs; only after all of them does save check for a duplicate key, pass a
 * new sweep scan to sweep, or call write. load, keyTaken, write and remove all address rows
 * through keyCondition and keyValue, so parameters are bound in m_d.key order.
 */
#include "weylan/packaging/screens/packrecords.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "weylan/core/mdpublic.h"
#include "weylan/packaging/deliverynote.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {
using K = PackDescription::Kind;

// This is the inclusive upper bound of readNumber. Its warning text repeats the same value, so
// changing the bound means changing that text too.
const double kMaxNumber = 99999999.9999;

QString failureText(const std::exception& e)
{
    // A DbError supplies its own message; any other exception falls back to what(), which is read
    // as UTF-8.
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

QString gone()
{
    // This is the shared tail of the save and delete failures when a statement touched no row,
    // meaning the loaded row no longer exists.
    return QStringLiteral("该记录已被删除，请刷新后再试");
}

// The warning of a scanned text that is no label, by field.
QString misread(const QString& field)
{
    return field + QStringLiteral("扫描输入错，请重新输入!");
}
}

// The default audit passes the type and an empty text to WriteOperateLog and reports whatever that
// returns.
PackRecords::PackRecords(DbConnection& connection, const PackDescription& d)
    : m_conn(connection), m_d(d), m_audit([](const QString& type) { return WriteOperateLog(type, QString()); })
{
}

std::optional<double> PackRecords::readNumber(const QString& text, const QString& label, QString* message)
{
    static const QRegularExpression strict(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    // Blank input gets its own message before the number test runs.
    if (t.isEmpty()) {
        *message = label + QStringLiteral("不能为空，请输入!");
        return std::nullopt;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // All three conditions must hold. For example, "-1" passes here and is refused only by the
    // range check below.
    if (!strict.match(t).hasMatch() || !ok || !std::isfinite(v)) {
        *message = label + QStringLiteral("必须是数字，请重新输入!");
        return std::nullopt;
    }
    // Both ends are inclusive: 0 and 99999999.9999 pass, while -0.5 and 100000000 fail.
    if (v < 0 || v > kMaxNumber) {
        *message = label + QStringLiteral("必须在0到99999999.9999之间，请重新输入!");
        return std::nullopt;
    }
    return v;
}

std::optional<qlonglong> PackRecords::readWhole(const QString& text, const QString& label, QString* message)
{
    // One to nine digits with no sign, so toLongLong can never overflow qlonglong.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *message = label + QStringLiteral("不能为空，请输入!");
        return std::nullopt;
    }
    // Leading zeros pass the pattern, so "000" is refused only by the value test, and "007"
    // returns 7.
    if (!digits.match(t).hasMatch() || t.toLongLong() < 1) {
        *message = label + QStringLiteral("必须是不小于1的整数，请重新输入!");
        return std::nullopt;
    }
    return t.toLongLong();
}

QVariant PackRecords::keyValue(int i, const QString& text) const
{
    // On numbered-key screens the first key part is bound as an integer, e.g. " 12" binds 12 and
    // unparsable text binds 0. Every other part is bound as trimmed text.
    if (m_d.numberedKey && i == 0)
        return text.trimmed().toLongLong();
    return text.trimmed();
}

QString PackRecords::keyCondition() const
{
    // There is one placeholder per key column, in m_d.key order. For example, key {发货单号, 产品编号}
    // gives " where 发货单号=? and 产品编号=?", so callers must add parameters in that same order.
    QStringList parts;
    for (const QString& k : m_d.key)
        parts << k + QStringLiteral("=?");
    return QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

std::optional<PackRecords::Row> PackRecords::load(const QStringList& key) const
{
    Dataset q(&m_conn, QStringLiteral("packload"));
    // Rows are read from listSource, which can differ from the table that save writes.
    q.setSql(QStringLiteral("select * from ") + m_d.listSource + keyCondition());
    // key.value(i) yields an empty text for a missing key part instead of failing.
    for (int i = 0; i < m_d.key.size(); ++i)
        q.addParam(keyValue(i, key.value(i)));
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    Row row;
    for (const PackDescription::Field& f : m_d.fields) {
        const QString c = f.loadColumn();
        // Fields with no load column, or whose column is absent from the result, are left out of
        // row.values entirely.
        if (c.isEmpty() || q.fieldIndex(c) < 0)
            continue;
        QString v = q.fieldByName(c).isNull() ? QString() : q.fieldByName(c).asString();
        if (f.kind == K::Number && v.trimmed().isEmpty())
            v = QStringLiteral("0"); // a weight never set shows as 0
        row.values.insert(f.name, v);
    }
    // The key is taken from the stored row, so a later update or delete addresses exactly what was
    // read.
    for (const QString& k : m_d.key)
        row.key << q.fieldByName(k).asString().trimmed();
    return row;
}

bool PackRecords::keyTaken(const QStringList& key) const
{
    Dataset q(&m_conn, QStringLiteral("packkey"));
    // The count runs against the written table, not the list source.
    q.setSql(QStringLiteral("select count(*) from ") + m_d.table + keyCondition());
    for (int i = 0; i < m_d.key.size(); ++i)
        q.addParam(keyValue(i, key.value(i)));
    q.open();
    // An empty result counts as a free key.
    return !q.isEmpty() && q.field(0).asInteger() > 0;
}

void PackRecords::Written::add(const QString& column, const QVariant& value, bool inUpdate)
{
    // Every pair goes into an insert; only pairs flagged inUpdate go into an update's set list.
    values << qMakePair(column, value);
    if (inUpdate)
        updated << column;
}

QStringList PackRecords::Written::valuesOf(const QStringList& columns) const
{
    QStringList out;
    // The output follows the order of columns. A missing column yields nothing and a duplicated
    // column yields both values, so the result can differ in length from columns.
    for (const QString& c : columns)
        for (const auto& [column, value] : values)
            if (column == c)
                out << value.toString();
    return out;
}

std::optional<PackRecords::Refusal> PackRecords::checkTyped(const Texts& values, Written& w) const
{
    // Fields are checked in description order and the first refusal stops the loop, so the warning
    // and focus name the earliest bad field.
    for (const PackDescription::Field& f : m_d.fields) {
        if (f.kind == K::Shown)
            continue;
        const QString text = values.value(f.name);
        // Only fields with an emptyMessage are required. save has already trimmed the texts, so
        // blank input counts as empty.
        if (!f.emptyMessage.isEmpty() && text.isEmpty())
            return Refusal{f.emptyMessage, f.name};
        // A field absent from values gives a null text, which is stored as an empty string instead
        // of SQL null.
        QVariant v = text.isNull() ? QStringLiteral("") : text; // an empty text is stored empty, not null
        QString why;
        if (f.kind == K::Number) {
            const std::optional<double> n = readNumber(text, f.name, &why);
            if (!n)
                return Refusal{why, f.name};
            // The zero test follows the range test, because 0 is in range; it is refused only
            // where zeroMessage is set.
            if (!f.zeroMessage.isEmpty() && *n == 0)
                return Refusal{f.zeroMessage, f.name};
            v = *n;
        } else if (f.kind == K::Whole) {
            const std::optional<qlonglong> n = readWhole(text, f.name, &why);
            if (!n)
                return Refusal{why, f.name};
            v = *n;
        } else if (f.kind == K::Choice) {
            // Any text other than exactly "W", including empty text, is stored as "P".
            v = text == QLatin1String("W") ? QStringLiteral("W") : QStringLiteral("P");
        }
        // Text, Names and date kinds keep their trimmed text as typed.
        w.add(f.column, v, f.inUpdate);
    }
    return std::nullopt;
}

std::optional<PackRecords::Refusal> PackRecords::keepScannedLabel(Texts& values, Written& w) const
{
    QString field;
    // Only these three hooks have a scanned label field; every other screen passes through
    // unchanged.
    switch (m_d.hook) {
    case PackDescription::Hook::BoxNumber: field = QStringLiteral("周转箱编号"); break;
    case PackDescription::Hook::Sweep: field = QStringLiteral("标准箱箱号"); break;
    case PackDescription::Hook::Recheck: field = QStringLiteral("箱号"); break;
    default: return std::nullopt;
    }
    // Texts of up to 25 characters are kept as they are. Longer texts must shorten through
    // BoxLabel, otherwise the save is refused with focus on that field.
    const std::optional<QString> kept = BoxLabel::stored(values.value(field));
    if (!kept)
        return Refusal{misread(field), field};
    // Both the texts and the value already placed in w are replaced, so the duplicate check and
    // the write both see the short form.
    values[field] = *kept;
    for (auto& [column, value] : w.values)
        if (m_d.field(field) && column == m_d.field(field)->column)
            value = *kept;
    return std::nullopt;
}

std::optional<PackRecords::Refusal> PackRecords::addDeliveryNote(const Texts& values, const QStringList& loadedKey,
                                                                 bool isNew, Written& w) const
{
    // the note number of a loaded line is the one it was loaded under
    const QString noteNo = isNew ? values.value(QStringLiteral("发货单号")) : loadedKey.value(0).trimmed();
    // A null order number from the split is stored as an empty text below.
    const auto [orderNo, boxNo] = DeliveryNote::splitNoteNumber(noteNo);
    const QString boxType = values.value(QStringLiteral("箱子型号"));
    Dataset box(&m_conn, QStringLiteral("packbox"));
    // A box type missing from the standard-box table refuses the save, with focus on 箱子型号.
    box.setSql(QStringLiteral("select 重量 from t_standard_set_t  where 空箱型号=?"));
    box.addParam(boxType);
    box.open();
    if (box.isEmpty())
        return Refusal{QStringLiteral("没有这种") + boxType + QStringLiteral("箱子型号,请查核!"), QStringLiteral("箱子型号")};
    // A null weight stays a typed null double, so the column is written as SQL null rather than 0.
    const QVariant boxWeight = box.field(0).isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(box.field(0).asFloat());
    const double total = values.value(QStringLiteral("合计重量")).toDouble();
    const qlonglong quantity = values.value(QStringLiteral("产品数量")).toLongLong(); // checked: at least 1
    // For example, 合计重量 12.5 and 产品数量 5 give 单件重量 2.5. These four columns default to inUpdate, so
    // edits rewrite them as well.
    w.add(QStringLiteral("单件重量"), total / double(quantity));
    w.add(QStringLiteral("订单号"), orderNo.isNull() ? QStringLiteral("") : orderNo);
    w.add(QStringLiteral("箱号"), boxNo);
    w.add(QStringLiteral("整箱重量"), boxWeight);
    return std::nullopt;
}

int PackRecords::write(const Written& w, bool isNew, const QStringList& loadedKey) const
{
    Dataset q(&m_conn, QStringLiteral("packsave"));
    QVariantList params;
    if (isNew) {
        QStringList columns, marks;
        // The insert names every written column in order, with one placeholder each.
        for (const auto& [column, value] : w.values) {
            columns << column;
            marks << QStringLiteral("?");
            params << value;
        }
        q.setSql(QStringLiteral("insert into ") + m_d.table + QStringLiteral("(") + columns.join(',') + QStringLiteral(") values(")
                 + marks.join(',') + QStringLiteral(")"));
    } else {
        QStringList sets;
        // The update sets only the flagged columns and binds the loaded key after them, matching
        // keyCondition's placeholders, which come last.
        for (const auto& [column, value] : w.values)
            if (w.updated.contains(column)) {
                sets << column + QStringLiteral("=?");
                params << value;
            }
        for (int i = 0; i < m_d.key.size(); ++i)
            params << keyValue(i, loadedKey.value(i));
        q.setSql(QStringLiteral("update ") + m_d.table + QStringLiteral(" set ") + sets.join(',') + keyCondition());
    }
    q.setParams(params);
    // This returns the number of affected rows; save treats 0 as the row having been deleted.
    return q.execSql();
}

PackRecords::Outcome PackRecords::save(const Texts& typed, const QStringList& loadedKey, const QString& opNo,
                                       const QDate& today) const
{
    Outcome out;
    auto refuse = [&out](const Refusal& r) {
        out.message = r.message;
        out.focus = r.focus;
        return out;
    };
    // A row is new when every loaded key part is blank; an empty list also counts as new, because
    // all_of over no elements is true.
    const bool isNew = std::all_of(loadedKey.begin(), loadedKey.end(), [](const QString& k) { return k.trimmed().isEmpty(); });
    Texts values;
    // Trimmed copies are taken so every later step sees the same texts that will be written.
    for (auto it = typed.begin(); it != typed.end(); ++it)
        values.insert(it.key(), it.value().trimmed());
    const QString day = today.toString(QStringLiteral("yyyy-MM-dd"));

    // every value checked and converted before anything is written
    Written w;
    // These two checks read no database, which is why they sit outside the try.
    if (const std::optional<Refusal> r = checkTyped(values, w))
        return refuse(*r);
    if (const std::optional<Refusal> r = keepScannedLabel(values, w))
        return refuse(*r);
    try {
        if (m_d.hook == PackDescription::Hook::DeliveryNote)
            if (const std::optional<Refusal> r = addDeliveryNote(values, loadedKey, isNew, w))
                return refuse(*r);
        // The operator and date columns are added to w whenever the screen defines an operator
        // column.
        if (!m_d.opColumn.isEmpty()) {
            w.add(m_d.opColumn, opNo);
            w.add(m_d.dateColumn, day);
        }
        // Duplicates are checked only on insert and only where a message exists. The check uses
        // the key columns' written values, so a scanned label is compared in its short form.
        if (isNew && !m_d.duplicateMessage.isEmpty() && keyTaken(w.valuesOf(m_d.key)))
            return refuse({m_d.duplicateMessage, m_d.keyField});
        // A new sweep scan bypasses write and w entirely; editing an existing sweep row takes the
        // normal update path.
        if (isNew && m_d.hook == PackDescription::Hook::Sweep)
            return sweep(values, opNo, day);
        if (write(w, isNew, loadedKey) == 0)
            return refuse({QStringLiteral("保存失败：") + gone(), QString()});
    } catch (const std::exception& e) {
        // Any exception becomes a refusal with no focus, and ok stays false.
        return refuse({QStringLiteral("保存失败：") + failureText(e), QString()});
    }
    out.ok = true;
    out.inserted = isNew;
    // The audit runs only after a successful write. Its result sets audited but never changes ok.
    out.audited = m_audit(isNew ? QStringLiteral("0409") : QStringLiteral("0410"));
    return out;
}

// A new scan of a returnable box: its open pairing, when it has one, moves to the new standard
// box; otherwise a new open pairing. The open-row index keeps one open pairing per box: when
// another station opens one between the two statements, this scan moves that one instead.
PackRecords::Outcome PackRecords::sweep(const Texts& values, const QString& opNo, const QString& day) const
{
    Outcome out;
    const QString box = values.value(QStringLiteral("周转箱箱号"));
    const QString carton = values.value(QStringLiteral("标准箱箱号"));
    // moveOpen reassigns the box's open row (标志 '0') to the new carton, operator and day, and
    // reports whether any row changed.
    auto moveOpen = [&]() {
        Dataset u(&m_conn, QStringLiteral("packsweep"));
        u.setSql(QStringLiteral("update t_boxsweep_t set 标准箱箱号=?,扫描人员=?,扫描时间=? where 标志='0' and 周转箱箱号=?"));
        u.setParams({carton, opNo, day, box});
        return u.execSql() > 0;
    };
    try {
        // An update is tried first; a row is inserted only when no open pairing exists.
        if (!moveOpen()) {
            try {
                Dataset i(&m_conn, QStringLiteral("packsweep"));
                i.setSql(QStringLiteral("insert into t_boxsweep_t(周转箱箱号,标准箱箱号,扫描人员,扫描时间,标志) values(?,?,?,?,'0')"));
                i.setParams({box, carton, opNo, day});
                i.execSql();
                out.inserted = true;
            } catch (const DbError&) {
                // A database error on the insert is retried as a move. If that still changes
                // nothing, the original error reaches the outer catch.
                if (!moveOpen())
                    throw;
            }
        }
    } catch (const std::exception& e) {
        out.message = QStringLiteral("保存失败：") + failureText(e);
        return out;
    }
    out.ok = true;
    // Only a newly inserted pairing is audited; a moved pairing is not.
    if (out.inserted)
        out.audited = m_audit(QStringLiteral("0409"));
    return out;
}

QString PackRecords::remove(const QStringList& loadedKey) const
{
    try {
        Dataset q(&m_conn, QStringLiteral("packdelete"));
        q.setSql(QStringLiteral("delete from ") + m_d.table + keyCondition());
        for (int i = 0; i < m_d.key.size(); ++i)
            q.addParam(keyValue(i, loadedKey.value(i)));
        // An empty return text means success; zero rows deleted means the row was already gone.
        if (q.execSql() == 0)
            return QStringLiteral("删除失败：") + gone();
    } catch (const std::exception& e) {
        return QStringLiteral("删除失败：") + failureText(e);
    }
    return QString();
}

std::optional<QString> PackRecords::readSwitch(DbConnection& c, const QString& code)
{
    Dataset q(&c, QStringLiteral("packswitch"));
    q.setSql(QStringLiteral("select Infor from InforCode where code=?"));
    q.addParam(code);
    q.open();
    // A missing code row gives nothing; otherwise the trimmed Infor text is returned.
    if (q.isEmpty())
        return std::nullopt;
    return q.field(0).asString().trimmed();
}

void PackRecords::writeSwitch(DbConnection& c, const QString& code, const QString& value)
{
    Dataset q(&c, QStringLiteral("packswitch"));
    q.setSql(QStringLiteral("update InforCode set Infor=? where code=?"));
    q.setParams({value, code});
    // This only updates, so a missing code row stays missing, and the affected count is ignored.
    q.execSql();
}

QStringList PackRecords::employeeNames(DbConnection& c)
{
    Dataset q(&c, QStringLiteral("packnames"));
    q.setSql(QStringLiteral("select 姓名 from t_yzxm_t order by 员工编号"));
    q.open();
    QStringList names;
    // Names are returned trimmed, in employee-number order.
    for (int r = 0; r < q.recordCount(); ++r)
        names << q.value(r, 0).toString().trimmed();
    return names;
}

qlonglong PackRecords::rowCount(DbConnection& c, const QString& table)
{
    Dataset q(&c, QStringLiteral("packcount"));
    // table is joined into the SQL text as given, not bound as a parameter.
    q.setSql(QStringLiteral("select count(*) from ") + table);
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}
