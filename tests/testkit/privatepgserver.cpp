/*
 * Runs a throwaway PostgreSQL cluster for one test. The constructor picks the newest installed
 * server binaries and a free loopback port, runs initdb into a temporary folder and starts the
 * server with pg_ctl. Every external command goes through run(), which switches to the postgres
 * user when the process is root. Live instances sit in a process-wide list, and a terminate
 * handler is installed with the first one, so an uncaught exception still sends each server
 * SIGQUIT. freeze, thaw and abandon find the server's processes from postmaster.pid and /proc
 * instead of going through pg_ctl.
 */
#include "tests/testkit/privatepgserver.h"

#include "platform/db/connectionstring.h"
#include "tests/testkit/testdb.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <arpa/inet.h>
#include <csignal>
#include <exception>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
bool portFree(int port)
{
    // A port counts as free only if a loopback bind succeeds right now and no Unix socket file for
    // it exists in /tmp, where the server puts its socket (-k /tmp).
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok && !QFile::exists(QStringLiteral("/tmp/.s.PGSQL.%1").arg(port));
}

// Below the range the kernel hands out to client connections.
int freePort()
{
    for (int i = 0; i < 200; ++i) {
        // Picks from 26000 to 31999; after 200 busy picks it returns 0, which the constructor
        // reports as an error.
        const int p = 26000 + int(QRandomGenerator::global()->bounded(6000));
        if (portFree(p))
            return p;
    }
    return 0;
}

// Servers of this process, ended at once should the test die of an uncaught exception (their
// destructors do not run then, and a frozen server would stay behind).
QList<PrivatePgServer*>& liveServers()
{
    static QList<PrivatePgServer*> servers;
    return servers;
}

// The handler that was in place before ours was installed; it is called after the servers have
// been signalled.
std::terminate_handler g_previousTerminate = nullptr;

void endServersAndTerminate()
{
    // abandon() only sends signals and does not wait, so this loop stays short before control
    // passes to the previous handler.
    for (PrivatePgServer* s : liveServers())
        s->abandon();
    if (g_previousTerminate)
        g_previousTerminate();
    // Reached only if the previous handler returns or none was saved, since a terminate handler
    // must not return.
    std::abort();
}

QString serverBin()
{
    // Numeric collation orders version folders as numbers, e.g. 9.6, 14, 16 instead of 14, 16,
    // 9.6, so the last entry is the newest; with no folder the result is an empty path.
    QStringList dirs = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator c;
    c.setNumericMode(true);
    std::sort(dirs.begin(), dirs.end(), c);
    return dirs.isEmpty() ? QString() : QStringLiteral("/usr/lib/postgresql/") + dirs.last() + QStringLiteral("/bin");
}
}

PrivatePgServer::PrivatePgServer()
{
    // The handler is installed once, with the first server; later servers only join the list.
    if (liveServers().isEmpty() && !g_previousTerminate)
        g_previousTerminate = std::set_terminate(endServersAndTerminate);
    liveServers().append(this);
    m_bin = serverBin();
    m_port = freePort();
    // After any of these failures m_ok stays false and nothing is started; the destructor then
    // sees m_running false and runs no command.
    if (m_bin.isEmpty() || !m_tmp.isValid() || !m_port) {
        m_error = QStringLiteral("no PostgreSQL server binaries, temporary folder or free port");
        return;
    }
    m_data = m_tmp.path() + QStringLiteral("/data");
    QDir().mkpath(m_data);
    if (::getuid() == 0) {
        // the server runs as postgres: it must reach its folder
        QFile::setPermissions(m_tmp.path(), QFile::permissions(m_tmp.path()) | QFileDevice::ExeOther
                                                 | QFileDevice::ReadOther);
        if (const passwd* pw = ::getpwnam("postgres"))
            (void)::chown(QFile::encodeName(m_data).constData(), pw->pw_uid, pw->pw_gid);
    }
    // Trust authentication for user postgres is what lets connectionString() connect with an empty
    // password.
    if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), m_data, QStringLiteral("-U"),
              QStringLiteral("postgres"), QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"),
              QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8")},
             &m_error))
        return;
    // ok() also depends on the start, so it is false when initdb succeeded but the server did not
    // come up.
    m_ok = start();
}

PrivatePgServer::~PrivatePgServer()
{
    // Leaving the list first keeps the terminate handler from touching this object; a frozen
    // server is thawed so that its stopped processes can act on the shutdown.
    liveServers().removeAll(this);
    thaw();
    // Immediate mode skips a clean shutdown; the cluster goes away with the temporary folder
    // anyway.
    if (m_running)
        run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_data, QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

QString PrivatePgServer::server() const
{
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

QString PrivatePgServer::connectionString(const QString& catalog) const
{
    // The empty password matches the trust authentication set at initdb.
    return ConnectionString::postgres(server(), catalog, QStringLiteral("postgres"), QString());
}

std::unique_ptr<TestDatabase> PrivatePgServer::createDatabase(TestDatabase::Kind kind)
{
    // The test kit's database takes its server from the environment.
    // (the shared server's port file must not send it there instead)
    const QByteArray saved = qgetenv("WEYLAN_TEST_PG");
    const QByteArray savedPortFile = qgetenv("WEYLAN_TEST_PG_PORT_FILE");
    qputenv("WEYLAN_TEST_PG", QStringLiteral("host=127.0.0.1;port=%1;user=postgres").arg(m_port).toUtf8());
    qunsetenv("WEYLAN_TEST_PG_PORT_FILE");
    auto db = std::make_unique<TestDatabase>(kind, DbKind::Postgres);
    qputenv("WEYLAN_TEST_PG", saved);
    // The port-file variable is put back only when it had a value, so one that was unset stays
    // unset.
    if (!savedPortFile.isEmpty())
        qputenv("WEYLAN_TEST_PG_PORT_FILE", savedPortFile);
    return db;
}

bool PrivatePgServer::start()
{
    // -w with -t 60 makes pg_ctl wait up to 60 s until the server accepts connections; fsync=off
    // speeds up writes of this disposable cluster.
    m_running = run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_data, QStringLiteral("-w"),
                     QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-l"), m_data + QStringLiteral("/server.log"),
                     QStringLiteral("-o"),
                     QStringLiteral("-p %1 -k /tmp -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=50")
                         .arg(m_port),
                     QStringLiteral("start")},
                    &m_error);
    return m_running;
}

bool PrivatePgServer::stop()
{
    thaw();
    // Thaws first, because a fast shutdown needs the server processes running to end their
    // sessions; if the stop fails, m_running stays true and the destructor still attempts an
    // immediate stop.
    const bool ok = run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_data, QStringLiteral("-m"),
                         QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
                        &m_error);
    if (ok)
        m_running = false;
    return ok;
}

QList<int> PrivatePgServer::processes() const
{
    QList<int> pids;
    QFile pidFile(m_data + QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return pids;
    // The first line of postmaster.pid holds the postmaster's pid; a missing file or an unreadable
    // number yields an empty list.
    const int master = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
    if (master <= 0)
        return pids;
    pids << master;
    // Children are found by scanning /proc for processes whose parent pid is the postmaster, so
    // only direct children are listed.
    const QStringList procs = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& p : procs) {
        bool numeric = false;
        const int pid = p.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/") + p + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid ...: the name may hold blanks, so read after the last ')'
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Example: for "123 (postgres: writer) S 100 ...", the text after ") " splits into S, 100,
        // ..., so rest[1] is the parent pid 100.
        if (rest.size() > 1 && rest[1].toInt() == master)
            pids << pid;
    }
    return pids;
}

void PrivatePgServer::abandon()
{
    // Resumes every process first, since a stopped postmaster would not act on SIGQUIT until
    // resumed; SIGQUIT then goes to the postmaster alone, and nothing waits for the processes to
    // end.
    const QList<int> pids = processes();
    for (int pid : pids)
        ::kill(pid, SIGCONT);
    if (!pids.isEmpty())
        ::kill(pids.first(), SIGQUIT); // the server's immediate shutdown
}

void PrivatePgServer::freeze()
{
    for (int pid : processes())
        ::kill(pid, SIGSTOP);
    // Processes forked after this call are not stopped; thaw() resumes whatever processes() finds
    // at that time.
    m_frozen = true;
}

void PrivatePgServer::thaw()
{
    if (!m_frozen)
        return;
    for (int pid : processes())
        ::kill(pid, SIGCONT);
    m_frozen = false;
}

bool PrivatePgServer::run(const QStringList& command, QString* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // As root, runuser runs the command as postgres, since the PostgreSQL server refuses to run as
    // root.
    if (::getuid() == 0)
        p.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} + command);
    else
        p.start(command.first(), command.mid(1));
    // Waits up to 90 s; a command still running then counts as failed, and when output is given,
    // the command line and its merged stdout and stderr go into it.
    const bool finished = p.waitForFinished(90000);
    const bool ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && output)
        *output = command.join(' ') + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
    return ok;
}
