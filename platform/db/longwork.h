#pragma once
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <mutex>

class Dataset;
class DbConnection;

// Long database work (a report over years, the move of finished tickets, an export over a big
// table): it runs in a worker thread on a connection of its own to the same database, while the
// calling thread keeps its event loop turning and shows the step with a cancel button
// (Progress::open). There is no deadline: the work may take as long as a healthy server needs
// (a server that stops answering is still given up by the connection's watch). Cancelling asks
// the database to stop the running statement; the work's transaction is then rolled back.
//
// The work must use only the connection it is handed (not the program's shared datasets), and
// what it reads it keeps in memory for the caller.
class LongWork {
public:
    using Work = std::function<void(DbConnection& c, LongWork& step)>;

    // Runs `work` on a new connection with the connection string of `like`. True when it ended;
    // false when the operator cancelled it. Raises the work's own error (a DbError as the data
    // layer raised it, on the calling thread).
    static bool run(const DbConnection& like, const QString& title, const Work& work);

    // Opens `sql` as long work and gives its rows to `target` (which keeps its own connection).
    // `prepare` runs first on the same connection (filling a temporary table the statement
    // reads). `named` are the values of the statement's :name placeholders. False when
    // cancelled; `target` is then closed.
    static bool open(Dataset& target, const QString& title, const QString& sql,
                     const std::function<void(DbConnection&)>& prepare = {},
                     const QVector<QPair<QString, QVariant>>& named = {});

    // For the work: what it does now (shown with the elapsed time).
    void setStep(const QString& text);
    // For the work: true once cancelling was asked.
    bool cancelled() const { return m_cancelled.load(); }
    // For the work, between statements: raises once cancelling was asked (a work that ends
    // without raising has done its whole job).
    void stopIfCancelled() const;

private:
    LongWork() = default;
    QString step() const;

    mutable std::mutex m_mutex;
    QString m_step;
    std::function<void()> m_interrupt; // stops the statement running on the worker's connection
    std::atomic<bool> m_cancelled{false};
    friend struct LongWorkRunner;
};
