/*
 * Builds the texts of data-layer errors and sorts statements by what they do. A DbError keeps the
 * database's raw text along with the operation, failure kind, target and field. Both what() and
 * userMessage() go through composed(), which puts sentence()'s fixed wording for the operation and
 * failure ahead of that raw text. operationOf() names a statement's operation from its first word
 * and remembers answers per thread. withoutValues() cuts a server's message down to its first
 * line, with quoted values masked, plus its closing code line.
 */
#include "platform/db/dberror.h"
#include "platform/db/recenttexts.h"

#include <QHash>
#include <QRegularExpression>

namespace {
QString composed(const QString& message, DbOperation operation, DbFailure failure, const QString& target)
{
    // The head always comes first. The database's text follows on its own line, unless it is blank
    // or already appears inside the head, so the same words are not shown twice.
    const QString head = DbError::sentence(operation, failure, target);
    const QString text = message.trimmed();
    if (text.isEmpty() || head.contains(text))
        return head;
    return head + QLatin1Char('\n') + text;
}
}

// what() is fixed here from the composed text, converted to UTF-8 by toStdString. m_message keeps
// the database's own text unchanged for message() and the error log.
DbError::DbError(const QString& message, DbOperation operation, DbFailure failure, const QString& target,
                 const QString& field)
    : std::runtime_error(composed(message, operation, failure, target).toStdString()),
      m_message(message), m_operation(operation), m_failure(failure), m_target(target), m_field(field)
{
}

QString DbError::userMessage() const
{
    // Composed again from the stored parts rather than from what(), so the result stays a QString
    // with no round trip through std::string.
    return composed(m_message, m_operation, m_failure, m_target);
}

namespace {
DbOperation operationOfText(const QString& sql);
}

DbOperation DbError::operationOf(const QString& sql)
{
    // the same statements run again and again, some long: what each does is remembered per text
    thread_local QHash<QString, DbOperation> known;
    // and the few texts asked about lately, found without hashing them: a save's statements
    // take turns, the same statement runs row after row
    thread_local RecentTexts<DbOperation> recent;
    // The recent texts are checked first. A hit costs no hash of a possibly long statement.
    if (const DbOperation* op = recent.find(sql))
        return *op;
    auto it = known.constFind(sql);
    if (it == known.cend()) {
        // Once 512 distinct texts are held, the whole table is emptied rather than trimmed one
        // entry at a time. This keeps memory bounded when statements carry their values inline.
        if (known.size() >= 512)
            known.clear();
        it = known.insert(sql, operationOfText(sql));
    }
    // Each answer, whether cached or just computed, is also added to the recent texts. Their add
    // yields the value returned.
    return recent.add(sql, *it);
}

namespace {
DbOperation operationOfText(const QString& sql)
{
    // Skips leading whitespace and opening parentheses, so "  (SELECT ..." yields "select". A text
    // with no leading letters captures nothing, and the empty word ends as Other.
    static const QRegularExpression firstWord(QStringLiteral("^[\\s(]*([A-Za-z]+)"));
    QString word = firstWord.match(sql).captured(1).toLower();
    if (word == QLatin1String("with")) {
        // a WITH whose parts write is a write (WriteBatch on a server)
        static const QRegularExpression writingPart(QStringLiteral("\\bas\\s*\\(\\s*(insert|update|delete)\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
        // Quoted literals are replaced by '' before the search, so a string such as 'as (delete'
        // inside a value cannot make a read look like a write.
        static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
        // For "with t as (insert into a ... returning id) select * from t" the word becomes
        // "insert" and the result is Save. A WITH with no writing part keeps "with" and is a Read.
        const QRegularExpressionMatch m = writingPart.match(QString(sql).replace(quoted, QStringLiteral("''")));
        if (m.hasMatch())
            word = m.captured(1).toLower();
    }
    if (word == QLatin1String("select") || word == QLatin1String("with") || word == QLatin1String("show")
        || word == QLatin1String("explain"))
        return DbOperation::Read;
    if (word == QLatin1String("delete") || word == QLatin1String("drop") || word == QLatin1String("truncate"))
        return DbOperation::Delete;
    if (word == QLatin1String("insert") || word == QLatin1String("update") || word == QLatin1String("replace")
        || word == QLatin1String("create") || word == QLatin1String("alter") || word == QLatin1String("begin")
        || word == QLatin1String("commit"))
        return DbOperation::Save;
    return DbOperation::Other;
}
}

QString DbError::sentence(DbOperation operation, DbFailure failure, const QString& target)
{
    QString head;
    // Every operation gets a base sentence saying what failed. A failure kind then adds why, and
    // Refused adds nothing because the database's own text, appended by composed(), says why.
    switch (operation) {
    case DbOperation::Connect: head = QStringLiteral("连接数据库失败。"); break;
    case DbOperation::Read: head = QStringLiteral("读取数据失败。"); break;
    case DbOperation::Save: head = QStringLiteral("保存数据失败。"); break;
    case DbOperation::Delete: head = QStringLiteral("删除数据失败。"); break;
    case DbOperation::Other: head = QStringLiteral("数据库操作失败。"); break;
    }
    switch (failure) {
    case DbFailure::Refused:
        break;
    case DbFailure::NotOpen:
        head += QStringLiteral("数据库未连接。");
        break;
    case DbFailure::Unreachable:
        head += QStringLiteral("无法连接数据库，请检查网络、数据库服务器和连接设置。");
        break;
    case DbFailure::ConnectionLost:
        head += QStringLiteral("与数据库的连接已中断，本次操作未完成；连接恢复后请重试。");
        break;
    case DbFailure::Timeout:
        head += QStringLiteral("数据库服务器没有及时响应，本次操作未完成；请检查网络和数据库服务器后重试。");
        break;
    case DbFailure::DiskFull:
        // The disk-full, file-changed, read-only and read-only-server sentences embed the target,
        // meaning the file or server, so the operator sees which one is meant.
        head += QStringLiteral("数据库所在的磁盘已满（") + target
            + QStringLiteral("），本次数据未写入；请清理该磁盘，有空间后重试。");
        break;
    case DbFailure::Busy:
        // a read that could not wait tells that nothing was read; a write that nothing was written
        if (operation == DbOperation::Read)
            head += QStringLiteral("数据库正忙（其他程序正在使用），本次没有读取数据，请稍后重试。");
        else if (operation == DbOperation::Save || operation == DbOperation::Delete)
            head += QStringLiteral("数据库正忙（其他程序正在写入），本次数据未写入，请稍后重试。");
        else
            head += QStringLiteral("数据库正忙（其他程序正在使用），本次操作未完成，请稍后重试。");
        break;
    case DbFailure::FileChanged:
        head += QStringLiteral("数据库文件已被删除、移动或替换：") + target
            + QStringLiteral("。为防止数据丢失，已拒绝写入；请检查该文件后重新启动程序。");
        break;
    case DbFailure::ReadOnly:
        head += QStringLiteral("数据库文件不能写入：") + target + QStringLiteral("。");
        break;
    case DbFailure::ReadOnlyServer:
        head += QStringLiteral("数据库服务器只能读取、不接受写入（可能是备用服务器）：") + target
            + QStringLiteral("。本次数据未写入；请在主服务器恢复后重试，或检查连接设置中的服务器名。");
        break;
    }
    return head;
}

QString DbError::withoutValues(const QString& text)
{
    // Only the first line is examined for quotes. Example: 'duplicate key value violates unique
    // constraint "operator_pkey"' is kept whole, because "constraint" comes right before the
    // quote.
    const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    // What failed: the first line. A quoted name after one of these words is a name of the
    // database (relation "operator", constraint "c"); any other quoted text is a value, and a
    // value after a colon ends the line (invalid input syntax for type numeric: "…").
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*(\"|$)"));
    static const QRegularExpression nameBefore(
        QStringLiteral("\\b(relation|table|column|constraint|index|view|sequence|schema|database|role|type|function|"
                       "trigger|domain|collation|extension|operator|cursor|statement|savepoint)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString first = lines.value(0);
    QString shown;
    qsizetype at = 0;
    bool masked = false;
    for (auto it = quoted.globalMatch(first); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString before = first.mid(at, m.capturedStart() - at);
        shown += before;
        at = m.capturedEnd();
        // The decision uses all text before the quote, trimmed, so 'relation  "x"' with extra
        // spaces still counts as a name.
        const QString soFar = first.left(m.capturedStart()).trimmed();
        if (nameBefore.match(soFar).hasMatch()) {
            shown += m.captured();
        } else if (soFar.endsWith(QLatin1Char(':'))) {
            shown += QStringLiteral("\"…\"");
            masked = true;
            // Setting at to the line's length makes the mid() below add nothing more.
            at = first.size();
            break;
        } else {
            shown += QStringLiteral("\"…\"");
            masked = true;
        }
    }
    // Appends the text after the last quote handled. When no quote was found, this is the whole
    // first line.
    shown += first.mid(at);
    QStringList kept{shown.trimmed()};
    // the code line the driver closes with: "(23514) QPSQL: Unable to create query"
    static const QRegularExpression codeLine(QStringLiteral("^\\s*\\([0-9A-Z]{5}\\)\\s"));
    // The last line is kept only if it opens with a five-character code in parentheses. Any other
    // last line is dropped with the rest.
    if (lines.size() > 1 && codeLine.match(lines.last()).hasMatch())
        kept << lines.last().trimmed();
    // Three lines with a code line last keep two, and 3 > 2 adds the note. A one-line message with
    // nothing masked gets no note.
    if (masked || lines.size() > kept.size())
        kept << QStringLiteral("（所涉记录的内容已略去）");
    return kept.join(QLatin1Char('\n'));
}
