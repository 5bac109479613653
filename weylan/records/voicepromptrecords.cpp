/*
 * Loads, saves and deletes voice prompt rows of dict_yysz, turning every outcome into a message
 * for the screen instead of letting errors escape save and remove. save takes the prompt last
 * returned by load so it can tell which fields the operator changed: on a known row only those are
 * validated and written, while a blank key inserts a new row. A 语音使用顺序号 already held by another
 * row is refused, and the focus field tells the screen where to put the cursor.
 */
#include "weylan/records/voicepromptrecords.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

#include <tuple>

namespace {
QString failure(const QString& what, const std::exception& e)
{
    // A database error contributes its own message; any other exception its what() text.
    const auto* db = dynamic_cast<const DbError*>(&e);
    return what + (db ? db->message() : QString::fromUtf8(e.what()));
}

std::optional<qlonglong> keyNumber(const QString& key)
{
    bool ok = false;
    // Trims first, so " 12 " gives 12; blank or non-numeric text gives no value.
    const qlonglong n = key.trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(n) : std::nullopt;
}

VoicePromptRecords::Outcome refused(const QString& message, VoicePromptRecords::Field focus)
{
    // Only message and focus are set here.
    VoicePromptRecords::Outcome o;
    o.message = message;
    o.focus = focus;
    return o;
}
}

std::optional<VoicePromptRecords::Prompt> VoicePromptRecords::load(const QString& key) const
{
    const std::optional<qlonglong> n = keyNumber(key);
    // A non-numeric key returns nothing without querying.
    if (!n)
        return std::nullopt;
    Dataset q(&m_conn, QStringLiteral("voiceprompts"));
    q.setSql(QStringLiteral("select 流水号, 语音使用顺序号, 使用点, 语音文本 from dict_yysz where 流水号=?"));
    q.addParam(*n);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return Prompt{q.fieldByName(QStringLiteral("流水号")).asString().trimmed(),
                  q.fieldByName(QStringLiteral("语音使用顺序号")).asString(),
                  q.fieldByName(QStringLiteral("使用点")).asString(), q.fieldByName(QStringLiteral("语音文本")).asString()};
}

VoicePromptRecords::Outcome VoicePromptRecords::save(const QString& key, const QString& number, const QString& point,
                                                     const QString& text, const std::optional<Prompt>& loaded) const
{
    std::optional<qlonglong> row;
    // A blank key means a new row: row stays empty and the insert branch runs.
    if (!key.trimmed().isEmpty()) {
        row = keyNumber(key);
        if (!row)
            return refused(QStringLiteral("保存失败：流水号“") + key + QStringLiteral("”不是数字"), Field::None);
    }
    // what the operator changed; on a new row everything is typed
    const bool known = row && loaded && keyNumber(loaded->key) == row;
    const bool numberTyped = !known || number != loaded->number;
    const bool pointTyped = !known || point != loaded->point;
    const bool textTyped = !known || text != loaded->text;
    // When nothing changed, save succeeds without touching the database and returns the loaded
    // values.
    if (known && !numberTyped && !pointTyped && !textTyped) {
        Outcome o;
        o.ok = true;
        o.key = QString::number(*row);
        o.stored = *loaded;
        return o;
    }
    // An untouched number is kept exactly as loaded; a typed one is trimmed before the checks and
    // the write.
    const QString no = numberTyped ? number.trimmed() : number;
    if (numberTyped && no.isEmpty())
        return refused(QStringLiteral("语音使用顺序号 不能为空，请输入!"), Field::Number);
    try {
        Dataset q(&m_conn, QStringLiteral("voiceprompts"));
        if (numberTyped) {
            // another row with the number: a second row would make the weighing screen speak either
            q.setSql(QStringLiteral("select count(*) from dict_yysz where trim(语音使用顺序号)=? and 流水号<>?"));
            // Stored numbers are compared trimmed and the row being saved is excluded, so keeping
            // its own number is no clash.
            q.setParams({no, row.value_or(-1)});
            q.open();
            if (q.field(0).asInteger() > 0) {
                Outcome o = refused(QStringLiteral("对不起，您新增的记录:") + no + QStringLiteral("数据库中已经存在，请重新输入！"),
                                    Field::Number);
                o.duplicate = true;
                return o;
            }
        }
        // Point and text are checked after the number, so a duplicate number is reported first;
        // both are stored untrimmed.
        if (pointTyped && point.trimmed().isEmpty())
            return refused(QStringLiteral("使用点不能为空，请输入!"), Field::Point);
        if (textTyped && text.trimmed().isEmpty())
            return refused(QStringLiteral("语音文本不能为空，请输入!"), Field::Text);
        Outcome o;
        if (row) {
            QStringList sets;
            QVariantList values;
            // Only changed columns enter the SET list; at least one did, since the unchanged case
            // returned above.
            for (const auto& [typed, column, value] : {std::tuple{numberTyped, "语音使用顺序号", no}, std::tuple{pointTyped, "使用点", point},
                                                       std::tuple{textTyped, "语音文本", text}}) {
                if (!typed)
                    continue;
                sets << QString::fromUtf8(column) + QStringLiteral("=?");
                values << value;
            }
            values << *row;
            q.setSql(QStringLiteral("update dict_yysz set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" where 流水号=?"));
            q.setParams(values);
            // Zero changed rows means the row no longer exists.
            if (q.execSql() == 0)
                return refused(QStringLiteral("保存失败：该记录已被删除，请刷新后重新输入。"), Field::None);
            o.key = QString::number(*row);
        } else {
            q.setSql(QStringLiteral("insert into dict_yysz(语音使用顺序号, 使用点, 语音文本) values(?,?,?)"));
            q.setParams({no, point, text});
            q.execSql();
            // The new key is read back as the largest 流水号 with this number, which the duplicate
            // check above leaves to the new row.
            q.setSql(QStringLiteral("select max(流水号) from dict_yysz where 语音使用顺序号=?"));
            q.setParams({no});
            q.open();
            o.key = q.field(0).asString().trimmed();
        }
        o.ok = true;
        // stored holds what was written, so passing it back as the loaded prompt makes an
        // immediate second save a no-op.
        o.stored = Prompt{o.key, no, point, text};
        return o;
    } catch (const std::exception& e) {
        return refused(failure(QStringLiteral("保存失败："), e), Field::None);
    }
}

QString VoicePromptRecords::remove(const QString& key) const
{
    const std::optional<qlonglong> n = keyNumber(key);
    if (!n)
        return QStringLiteral("删除失败：流水号“") + key + QStringLiteral("”不是数字");
    try {
        Dataset q(&m_conn, QStringLiteral("voiceprompts"));
        q.setSql(QStringLiteral("delete from dict_yysz where 流水号=?"));
        q.addParam(*n);
        if (q.execSql() == 0)
            return QStringLiteral("删除失败：该记录已被删除");
    } catch (const std::exception& e) {
        return failure(QStringLiteral("删除失败："), e);
    }
    // An empty text means the row was deleted.
    return QString();
}
