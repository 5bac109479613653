/*
 * Runs database work on a worker thread with a connection of its own, while the calling thread
 * turns an event loop that shows the step and a cancel button. LongWork is the state the two
 * threads share: the step text and the interrupter sit behind one mutex, and the cancelled flag is
 * atomic. Only LongWorkRunner sets the flag and the interrupter. run joins the worker before it
 * returns, so the locals the worker captures by reference outlive it.
 */
#include "platform/db/longwork.h"

#include "platform/base/progress.h"
#include "platform/db/dataset.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUuid>

#include <exception>
#include <thread>

struct LongWorkRunner {
    // The flag is set before the lock is taken, so a work whose interrupter is not registered yet
    // still sees it at its next check. The interrupter is called under the lock, so setInterrupt
    // cannot take it away while it runs.
    static void cancel(LongWork& w)
    {
        w.m_cancelled = true;
        std::lock_guard<std::mutex> lock(w.m_mutex);
        if (w.m_interrupt)
            w.m_interrupt();
    }
    static void setInterrupt(LongWork& w, std::function<void()> f)
    {
        std::lock_guard<std::mutex> lock(w.m_mutex);
        w.m_interrupt = std::move(f);
    }
};

void LongWork::setStep(const QString& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_step = text;
}

QString LongWork::step() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_step;
}

bool LongWork::run(const DbConnection& like, const QString& title, const Work& work)
{
    LongWork w;
    std::exception_ptr error;
    std::atomic<bool> finished{false};
    const QString connectionString = like.connectionString();
    // The name is new on every run (the first 12 characters of a fresh UUID), so the worker's
    // connection never shares a name with another.
    const QString name = like.name() + QStringLiteral("-long-") + QUuid::createUuid().toString(QUuid::Id128).left(12);

    std::thread worker([&] {
        try {
            DbConnection c(name);
            c.setConnectionString(connectionString);
            c.open();
            // The cancelled() check after this catches a cancel that came before there was
            // anything to interrupt. The work then never runs, and run returns true with no error.
            LongWorkRunner::setInterrupt(w, c.interrupter());
            try {
                if (!w.cancelled())
                    work(c, w);
            } catch (...) {
                // The interrupter is cleared on both paths before the connection leaves scope, so
                // cancel never reaches a closed connection.
                LongWorkRunner::setInterrupt(w, {});
                throw;
            }
            // the connection closes with this scope: nothing may stop it any more
            LongWorkRunner::setInterrupt(w, {});
        } catch (...) {
            error = std::current_exception();
        }
        finished = true;
    });

    {
        const std::unique_ptr<Progress::View> view = Progress::open(title);
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(100);
        // Every 100 ms the loop quits once the worker is done, passes a cancel request on once,
        // and shows the step with the elapsed seconds.
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            if (finished.load()) {
                loop.quit();
                return;
            }
            if (!w.cancelled() && view->cancelRequested())
                LongWorkRunner::cancel(w);
            const QString now = w.step();
            const QString elapsed = Progress::elapsedText(clock.elapsed() / 1000);
            view->setText(w.cancelled() ? QStringLiteral("正在取消…") : now.isEmpty() ? elapsed : now + QStringLiteral("，") + elapsed);
        });
        tick.start();
        if (!finished.load())
            loop.exec();
    }
    worker.join();
    // Once cancelled, the error came from the interrupted statement or from stopIfCancelled, not
    // from the work itself.
    if (error) {
        if (w.cancelled())
            return false; // whatever the interrupted statement raised: the operator stopped it
        std::rethrow_exception(error);
    }
    return true; // also when cancelling came too late: the work is done and says so
}

bool LongWork::open(Dataset& target, const QString& title, const QString& sql,
                    const std::function<void(DbConnection&)>& prepare, const QVector<QPair<QString, QVariant>>& named)
{
    target.close();
    if (!target.connection() || !target.connection()->configured())
        throw DatasetError(target.name() + QStringLiteral(": 数据库连接未打开"), DbOperation::Read, DbFailure::NotOpen);
    std::unique_ptr<Dataset> rows;
    const bool done = run(*target.connection(), title, [&](DbConnection& c, LongWork& step) {
        if (prepare) {
            prepare(c);
            step.stopIfCancelled();
        }
        rows = std::make_unique<Dataset>(&c, target.name());
        rows->setSql(sql);
        for (const auto& [name, value] : named)
            rows->setParam(name, value);
        rows->open();
    });
    // rows stays null when a cancel came before the work began; target, closed above, then stays
    // closed.
    if (!done || !rows)
        return false;
    target.adopt(*rows);
    return true;
}

void LongWork::stopIfCancelled() const
{
    if (cancelled())
        throw DatasetError(QStringLiteral("操作已取消"));
}
