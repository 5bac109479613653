#pragma once
#include "weylan/records/ticketlistmodel.h"

class Dataset;
class DbConnection;

// A ticket list read in pages as the grid scrolls, so a long list shows its first rows at once.
// The list is a statement kept as text (a select without ORDER BY or LIMIT, as the query dialog
// builds it) whose select list carries the ticket key 流水号 under some caption. Each page is
// one short statement over it, ordered by the key and continuing after the last key read:
//   select * from (<statement>) q where <key> > ? order by <key> limit <page size>
// A list filtered by a time range is ordered by that time and then the key, continuing after
// the last pair read, so the index on (time, key) serves every page and the first page of a
// month is as quick as that of a day:
//   select * from (select ... where <time> >= ? and (<time> > ? or <key> > ?) and (<condition>)) q
//     order by <time>, <key> limit <page size>
// (the page's bound comes before the list's own condition: an embedded database bounds its
// index scan by the first bound it meets).
// The time must never be null in such a list (the time range itself excludes null).
// The list's end (末项) is read the same way from the other end: the last page in the reverse
// order, shown in the list's order; the pages before it as the operator moves up. Either way
// the list holds only the pages read, however long it is.
// Every page is read whole and its statement finished before the rows are shown, so nothing
// keeps a read transaction or a lock while the operator looks at the list, and rows written
// meanwhile by others are neither repeated nor skipped. How many rows the list holds is known
// once the last page has been read.
class LazyTicketListModel : public TicketListModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 256;

    explicit LazyTicketListModel(DbConnection* connection, QObject* parent = nullptr);

    // Reads the first page of `statement`, ordered by the column captioned `keyCaption` (newest
    // key first when `newestFirst`). `realNames` are the real ticket columns of the statement's
    // columns, in order. DbError when the database refuses the statement (the list is empty then).
    void open(const QString& statement, const QString& keyCaption, const QStringList& realNames,
              bool newestFirst = false);
    // The same, ordered by the column captioned `timeCaption` first and the key next.
    void open(const QString& statement, const QString& timeCaption, const QString& keyCaption,
              const QStringList& realNames, bool newestFirst = false);
    // Reads the list again from its first page (after writes).
    void reload();
    // An empty list with no statement.
    void clear();
    // Reads every page still unread (exports, the last row). DbError when a page is refused.
    void fetchAll();
    // Reads the next page, if any. DbError when it is refused (the list ends there).
    void fetchNext();
    // Shows the list's last page alone (the rows read so far are forgotten), in the list's order.
    // DbError when it is refused (the list is empty then).
    void showLast();
    // False once the rows shown begin with the list's first row.
    bool canFetchEarlier() const { return !m_start; }
    // Reads the page before the first row shown and puts it in front; the number of rows added.
    // DbError when it is refused.
    int fetchEarlier();
    // The whole list as one statement, in the list's order (for a report over all its rows);
    // empty when the list has no statement.
    QString orderedStatement() const;
    // True once the last row has been read.
    bool complete() const { return m_end; }
    // The list of `other` (statement, order, columns), read afresh from its first page here.
    void openLike(const LazyTicketListModel& other);
    // Forgets the rows read so far but keeps the place: the next page follows the last row read.
    void forgetReadRows();
    // How many rows the list's statement gives now (one count). DbError when refused.
    int countAll() const;

    void setPageSize(int rows) { m_pageSize = rows > 0 ? rows : kPageSize; }
    // Where the statement's own WHERE keyword starts (outside quotes and parentheses), or -1.
    static int topLevelWhere(const QString& sql);

    bool canFetchMore(const QModelIndex& parent) const override;
    // Reads the next page; a refused page ends the list and is reported through fetchFailed
    // (the view calls this from its event handling, where nothing may be thrown).
    void fetchMore(const QModelIndex& parent) override;

signals:
    void fetchFailed(const QString& message);

private:
    void readPage();
    // The page after (time, key) in the list's order, or before them when `backwards` (in the
    // reverse order); from the list's first or last row when `bounded` is false.
    QString pageSql(bool backwards, bool bounded, const QVariant& time, const QVariant& key, QVariantList* params) const;
    // Takes the columns of the list from its first page read.
    void takeColumns(const Dataset& page);
    // The rows of a page read (taken out of it), in the list's order.
    static QVector<QVector<QVariant>> rowsOf(Dataset& page, bool reversed);
    QString orderBy(bool descending) const;

    DbConnection* m_connection;
    QString m_statement;
    QString m_keyCaption;
    QString m_timeCaption; // empty: ordered by the key alone
    QStringList m_realNames;
    bool m_newestFirst = false;
    bool m_end = true;
    bool m_first = true;
    bool m_start = true; // the rows shown begin with the list's first row
    QVariant m_firstKey; // of the first row shown
    QVariant m_firstTime;
    QVariant m_lastKey;
    QVariant m_lastTime;
    int m_keyColumn = -1;
    int m_timeColumn = -1;
    int m_pageSize = kPageSize;
};
