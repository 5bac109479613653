#pragma once
#include <QString>
#include <QStringList>

#include "platform/db/dbconnection.h"
#include "platform/db/transaction.h"

// The few places where a statement must stay text (a stored query, a condition the operator
// built) take their values through these helpers; everything else binds its values.
namespace SqlText {
// 'text' with embedded quotes doubled.
QString quote(const QString& text);
// "name" as a quoted identifier, embedded double quotes doubled: always one name, whatever it holds.
QString identifier(const QString& name);
// A LIKE pattern matching `text` literally inside %...%, with `\` as escape character;
// use it with likeEscapeClause().
QString likeContains(const QString& text);
QString likeEscape(const QString& text);
// " escape '\'"
QString likeEscapeClause();
// True when the text is a plain decimal number (sign, digits, one point), safe to place unquoted.
bool isNumber(const QString& text);
// "limit n" on every database the programs use.
QString limit(int n);
// The text type cast used in comparisons ("text" on PostgreSQL, "text" on SQLite).
QString castText(const QString& expr, DbKind kind);
// " for update" on PostgreSQL (row lock until the transaction ends); empty on SQLite, where the
// transaction itself holds the write lock (Transaction begins IMMEDIATE).
QString forUpdate(DbKind kind);
// For each `?` placeholder of `sql` in order, the column its value goes to or is compared with
// ("col = ?", "col like ?", an insert's column list), or an empty text where that cannot be told.
QStringList boundColumns(const QString& sql);
// For an insert or update: the table written (into *table) and, for each `?` in order, the
// column its value is written to (empty for values of a where clause or an expression).
// An empty list for any other statement.
QStringList writtenColumns(const QString& sql, QString* table);
// True when `column` holds a password (its name says so: it holds one of passwordMarks()).
bool isPasswordColumn(const QString& column);
// The parts of a name that make it a password column (lower case).
QStringList passwordMarks();
// True when a word of `sql` names a password column.
bool namesPasswordColumn(const QString& sql);
// The words of `sql` (names and keywords, lower case; quoted texts are skipped).
QStringList words(const QString& sql);
// `sql` with the text of every quoted literal replaced by "…": a statement that may hold a
// password, as a message shows it.
QString withoutLiterals(const QString& sql);
}

// Runs a schema script: statements separated by ";" at the end of a line (not within a body
// quoted by "$$"), "--" comments. The markers {AUTOID}, {BLOB}, {FLOAT} and {MONEY} become the
// column types of the database; a statement that starts with {POSTGRES} is run on a server only.
namespace SchemaScript {
QString forDialect(const QString& script, DbKind kind);
// The script's statements for the database, without comments and the closing ";".
QStringList statements(const QString& script, DbKind kind);
// Throws ProviderError with the failing statement.
void run(DbConnection& c, const QString& script);
void exec(DbConnection& c, const QString& sql);
}
