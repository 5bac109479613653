// Station ini files: profile semantics, Chinese keys, files from older stations.
#include "platform/base/textcodec.h"
#include "platform/ini/inifile.h"
#include "tests/testkit/filesizelimit.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Qt Test runs each private slot as one test. A slot ending in _data fills the rows that the slot
// of the same name then reads with QFETCH.
class TstIniFile : public QObject {
    Q_OBJECT
private slots:
    void readsWithDefaultsAndWithoutCase();
    void updatesInPlaceKeepingOtherLines();
    void chineseKeysRoundTrip();
    void readsGb18030FilesFromOlderStations();
    void readAllGivesEveryValueInFileOrder();
    void numbersAndFlags_data();
    void numbersAndFlags();
    void unwritablePlaceIsReported();
    void unreadableFileIsNeverOverwritten_data();
    void unreadableFileIsNeverOverwritten();
    void fullDiskKeepsTheOldFile();
    void writingWhatIsThereChangesNoByte_data();
    void writingWhatIsThereChangesNoByte();
};

namespace {
// Reads the whole file. A file that cannot be opened reads as an empty array, so a comparison with
// expected bytes fails instead of stopping the run.
QByteArray readAll(const QString& p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
// Truncates the file and writes the bytes exactly as given, so a test can set CRLF or LF line ends
// and GB18030 or UTF-8 bytes for TIniFile to meet.
void writeAll(const QString& p, const QByteArray& b)
{
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}

// A local socket bound at `path`: a name that exists but that no program can open for reading,
// whoever runs the test. Closed (the name stays) when the object goes.
class BoundSocket {
public:
    // Encodes the path in the file system's encoding and binds a stream socket to it, which
    // creates the name on disk. When socket() or bind() fails, or the name does not fit, m_fd
    // stays -1 and ok() reports false.
    explicit BoundSocket(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        // `>=` rather than `>` leaves at least one byte after the name. The zero-filled `a{}`
        // makes that byte the terminator of sun_path.
        if (size_t(name.size()) >= sizeof a.sun_path)
            return;
        memcpy(a.sun_path, name.constData(), size_t(name.size()));
        m_fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // bind is tried only when socket() gave a descriptor. On a failed bind the descriptor is
        // closed and reset, so the destructor does not close it again.
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~BoundSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // True only once the socket is bound, that is, once its name exists in the folder.
    bool ok() const { return m_fd >= 0; }

private:
    // -1 stands for no descriptor. Both ok() and the destructor test for it.
    int m_fd = -1;
};
}

// A section and a key match whatever their case. Blanks around a value are dropped, quotes around
// it are removed, and lines starting with ';' hold no key. A file that is not there gives the
// default.
void TstIniFile::readsWithDefaultsAndWithoutCase()
{
    QTemporaryDir tmp;
    const QString p = tmp.path() + QStringLiteral("/LocPara.ini");
    TIniFile ini(p);
    // There is no file yet, so the default "2" comes back.
    QCOMPARE(ini.ReadString(QStringLiteral("DB"), QStringLiteral("dbtype"), QStringLiteral("2")), QStringLiteral("2"));
    QVERIFY(!QFileInfo::exists(p)); // reading never creates the file
    // The file is written only after `ini` was built, and the same object then reads it, so the
    // reads that follow see what is on disk now and not the state when the object was made.
    writeAll(p, "[db]\r\nSERVERNAME = host1 \r\n; a comment=not a key\r\nPath=\"C:\\x y\"\r\n[Other]\r\nServerName=host2\r\n");
    // `[db]` is found as "DB" and `SERVERNAME` as "ServerName". The value " host1 " comes back
    // trimmed.
    QCOMPARE(ini.ReadString(QStringLiteral("DB"), QStringLiteral("ServerName"), QString()), QStringLiteral("host1"));
    // The quotes around "C:\x y" are removed and the blank inside is kept.
    QCOMPARE(ini.ReadString(QStringLiteral("db"), QStringLiteral("path"), QString()), QStringLiteral("C:\\x y"));
    // The comment line holds an '=' but is still no key, so the default "d" is returned.
    QCOMPARE(ini.ReadString(QStringLiteral("DB"), QStringLiteral("; a comment"), QStringLiteral("d")), QStringLiteral("d"));
    // The same key in [Other] gives that section's own value: sections stay apart.
    QCOMPARE(ini.ReadString(QStringLiteral("OTHER"), QStringLiteral("servername"), QString()), QStringLiteral("host2"));
    QVERIFY(ini.SectionExists(QStringLiteral("other")));
    QVERIFY(ini.ValueExists(QStringLiteral("DB"), QStringLiteral("path")));
    QVERIFY(!ini.ValueExists(QStringLiteral("DB"), QStringLiteral("pathvs")));
    // Key names come back as the file spells them and in file order, not in the case that was
    // asked for.
    QCOMPARE(ini.ReadSection(QStringLiteral("DB")), QStringList({QStringLiteral("SERVERNAME"), QStringLiteral("Path")}));
}

// Writes keep every other line: the comment, the blank line and the order. A new key goes to the
// end of its section, before the blank line that closes it. A new section is added at the end of
// the file after a blank line.
void TstIniFile::updatesInPlaceKeepingOtherLines()
{
    QTemporaryDir tmp;
    const QString p = tmp.path() + QStringLiteral("/ConfigFile.ini");
    writeAll(p, "; engineer's notes\r\n[SysPort]\r\nport=COM1\r\nProtocl=4800,Even,7,1\r\n\r\n[DataFormat]\r\nSerial=1\r\n");
    TIniFile ini(p);
    // "Port" matches the existing `port=` line. That line keeps its spelling and only its value
    // changes.
    QVERIFY(ini.WriteString(QStringLiteral("SYSPORT"), QStringLiteral("Port"), QStringLiteral("COM3")));
    // several values in one write land exactly where single writes put them
    QVERIFY(ini.WriteStrings({{QStringLiteral("SysPort"), QStringLiteral("TimeOut"), QStringLiteral("50")},
                              {QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("first")},
                              {QStringLiteral("new"), QStringLiteral("K"), QStringLiteral("line\nbreak")}}));
    // A write that succeeded leaves no error text.
    QVERIFY(ini.errorString().isEmpty());
    // In the expected bytes, TimeOut follows Protocl inside [SysPort]. [New] appears once, spelled
    // as the first entry gave it. The entry "new"/"K" hit the same key and replaced "first". The
    // newline in its value became a blank, so the value stays on one line.
    QCOMPARE(readAll(p), QByteArray("; engineer's notes\r\n[SysPort]\r\nport=COM3\r\nProtocl=4800,Even,7,1\r\nTimeOut=50\r\n\r\n"
                                    "[DataFormat]\r\nSerial=1\r\n\r\n[New]\r\nk=line break\r\n"));
    // The section and the key are found in any case, as reads find them.
    QVERIFY(ini.DeleteKey(QStringLiteral("sysport"), QStringLiteral("PROTOCL")));
    QVERIFY(!ini.ValueExists(QStringLiteral("SysPort"), QStringLiteral("Protocl")));
    // The whole section goes, found as "dataformat".
    QVERIFY(ini.EraseSection(QStringLiteral("dataformat")));
    QVERIFY(!ini.SectionExists(QStringLiteral("DataFormat")));
    // The value reads back with the blank that the write put in place of the line break.
    QCOMPARE(ini.ReadString(QStringLiteral("New"), QStringLiteral("k"), QString()), QStringLiteral("line break"));
}

// Chinese keys and values are written, one key is written twice, and a fresh object reads the
// file. The file on disk must be valid UTF-8.
void TstIniFile::chineseKeysRoundTrip()
{
    QTemporaryDir tmp;
    const QString p = tmp.path() + QStringLiteral("/LocPara.ini");
    TIniFile ini(p);
    QVERIFY(ini.WriteString(QStringLiteral("ThisSoft"), QStringLiteral("联系电话"), QStringLiteral("0571-8888 转 12")));
    QVERIFY(ini.WriteString(QStringLiteral("ThisSoft"), QStringLiteral("网站"), QStringLiteral("称重.cn")));
    // A second write to the same key replaces the value, so only "0571-9999" is read back.
    QVERIFY(ini.WriteString(QStringLiteral("ThisSoft"), QStringLiteral("联系电话"), QStringLiteral("0571-9999")));
    // A second object on the same path, so the values must come from the file and not from what
    // `ini` holds.
    TIniFile again(p);
    QCOMPARE(again.ReadString(QStringLiteral("thissoft"), QStringLiteral("联系电话"), QString()), QStringLiteral("0571-9999"));
    QCOMPARE(again.ReadString(QStringLiteral("ThisSoft"), QStringLiteral("网站"), QString()), QStringLiteral("称重.cn"));
    QVERIFY(TextCodec::isValidUtf8(readAll(p)));
}

// A file in GB18030 is read with its Chinese text intact. The first write turns the whole file
// into UTF-8, and the old values stay readable.
void TstIniFile::readsGb18030FilesFromOlderStations()
{
    QTemporaryDir tmp;
    const QString p = tmp.path() + QStringLiteral("/LocPara.ini");
    const QString text = QStringLiteral("[ThisSoft]\r\nSoftName=一号磅房\r\n联系人=王工\r\n");
    const QByteArray gb = TextCodec::toGb18030(text);
    // This check makes sure the sample bytes really are not UTF-8. Otherwise a reader that only
    // knew UTF-8 would pass the test.
    QVERIFY(!TextCodec::isValidUtf8(gb));
    writeAll(p, gb);
    TIniFile ini(p);
    QCOMPARE(ini.ReadString(QStringLiteral("ThisSoft"), QStringLiteral("SoftName"), QString()), QStringLiteral("一号磅房"));
    QCOMPARE(ini.ReadString(QStringLiteral("ThisSoft"), QStringLiteral("联系人"), QString()), QStringLiteral("王工"));
    // writing keeps every value readable: the file becomes UTF-8
    QVERIFY(ini.WriteString(QStringLiteral("ThisSoft"), QStringLiteral("SoftNo"), QStringLiteral("2")));
    // After one changed key, the entire file is UTF-8, the lines that were not touched included.
    QVERIFY(TextCodec::isValidUtf8(readAll(p)));
    // The value that was not written, re-encoded with the rest, still reads as it did.
    QCOMPARE(ini.ReadString(QStringLiteral("ThisSoft"), QStringLiteral("联系人"), QString()), QStringLiteral("王工"));
    QCOMPARE(ini.ReadString(QStringLiteral("ThisSoft"), QStringLiteral("SoftNo"), QString()), QStringLiteral("2"));
}

// ReadAll returns only keys that belong to a section, in file order, with values cleaned as
// ReadString cleans them. A missing file gives an empty list.
void TstIniFile::readAllGivesEveryValueInFileOrder()
{
    QTemporaryDir tmp;
    const QString p = tmp.path() + QStringLiteral("/kjsz.ini");
    // a GB18030 file of an older station, a key before any section, a comment, a quoted value
    writeAll(p, TextCodec::toGb18030(QStringLiteral("loose=1\r\n[lb_pizhong]\r\n可视=true\r\n; note\r\n标题=\"皮 重\"\r\n\r\n"
                                                    "[Edit14]\r\n左边距 = 40\r\nnot a key\r\n")));
    // `loose=1` comes before any section and is left out, and "; note" and "not a key" hold no
    // key, so exactly three values remain.
    const QList<TIniFile::Value> all = TIniFile(p).ReadAll();
    QCOMPARE(all.size(), 3);
    // Each entry is section|key|value. The quotes around "皮 重" are gone, the blanks around "=" are
    // trimmed, and "Edit14" keeps its spelling.
    const QStringList expected{QStringLiteral("lb_pizhong|可视|true"), QStringLiteral("lb_pizhong|标题|皮 重"), QStringLiteral("Edit14|左边距|40")};
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all[i].section + QLatin1Char('|') + all[i].key + QLatin1Char('|') + all[i].value, expected[i]);
    QVERIFY(TIniFile(tmp.path() + QStringLiteral("/missing.ini")).ReadAll().isEmpty());
}

// Each row gives the text written and what ReadInteger (default 8) and ReadBool (default true)
// must return for it.
void TstIniFile::numbersAndFlags_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("integer");
    QTest::addColumn<bool>("flag");
    // default integer 8, default flag true
    QTest::newRow("plain") << QStringLiteral("12") << 12 << true;
    QTest::newRow("zero") << QStringLiteral("0") << 0 << false;
    QTest::newRow("negative") << QStringLiteral("-3") << -3 << true;
    // A '$' prefix reads as hexadecimal: 1×16 + 10 = 26.
    QTest::newRow("hex") << QStringLiteral("$1A") << 26 << true;
    // A blank, a word, or digits followed by other characters are no integer, so the default 8
    // comes back. Only the "0" row reads false. With the default true, the other rows cannot tell
    // a parsed true from the default.
    QTest::newRow("blank") << QStringLiteral(" ") << 8 << true;
    QTest::newRow("text") << QStringLiteral("yes") << 8 << true;
    QTest::newRow("trailing garbage") << QStringLiteral("5x") << 8 << true;
}

void TstIniFile::numbersAndFlags()
{
    QFETCH(QString, value);
    QFETCH(int, integer);
    QFETCH(bool, flag);
    QTemporaryDir tmp;
    TIniFile ini(tmp.path() + QStringLiteral("/a.ini"));
    QVERIFY(ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), value));
    // The default 8 matches no parsed row, so a wrong fallback would show.
    QCOMPARE(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("k"), 8), integer);
    QCOMPARE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("k"), true), flag);
}

// The folder under /proc cannot be created. The write reports false, names the path in
// errorString, and a later read still gives the default.
void TstIniFile::unwritablePlaceIsReported()
{
    TIniFile ini(QStringLiteral("/proc/no/such/dir/a.ini"));
    QVERIFY(!ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY2(ini.errorString().contains(QLatin1String("/proc/no/such/dir/a.ini")), qPrintable(ini.errorString()));
    QCOMPARE(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
}

// Three ways a name can exist without being readable as a file: permissions cleared, a socket, a
// folder.
void TstIniFile::unreadableFileIsNeverOverwritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no read permission") << "mode000";
    QTest::newRow("socket in the file's place") << "socket";
    QTest::newRow("folder in the file's place") << "folder";
}

// A station file that exists but cannot be read must survive a write: writing what little the
// write knows would lose every other setting of the station.
void TstIniFile::unreadableFileIsNeverOverwritten()
{
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/ConfigFile.ini");
    const QByteArray before("[SysPort]\r\nPort=COM1\r\nProtocl=9600,None,8,1\r\n");
    std::unique_ptr<BoundSocket> socket;
    if (kind == QLatin1String("mode000")) {
        // root reads a file of mode 000, so this row would prove nothing when run as root.
        if (geteuid() == 0)
            QSKIP("the administrator reads a file of mode 000: the socket row covers this run");
        writeAll(path, before);
        // An empty permission set clears every read and write bit, the owner's included.
        QVERIFY(QFile::setPermissions(path, {}));
    } else if (kind == QLatin1String("socket")) {
        // The socket stays bound until `socket` goes out of scope at the end of the test, so the
        // name exists through every write below.
        socket = std::make_unique<BoundSocket>(path);
        QVERIFY(socket->ok());
    } else {
        QVERIFY(QDir().mkdir(path));
    }
    // A snapshot taken before the writes, compared with the state after them.
    const QFileInfo was(path);

    TIniFile ini(path);
    // Every call that changes the file must fail here and leave the path as it was: a single
    // write, a batch, a delete and an erase.
    QVERIFY(!ini.WriteString(QStringLiteral("SysPort"), QStringLiteral("Port2"), QStringLiteral("COM2")));
    QVERIFY2(ini.errorString().contains(path), qPrintable(ini.errorString()));
    QVERIFY(!ini.WriteStrings({{QStringLiteral("SysPort"), QStringLiteral("Port3"), QStringLiteral("COM3")},
                               {QStringLiteral("SysPort"), QStringLiteral("Port4"), QStringLiteral("COM4")}}));
    QVERIFY(!ini.DeleteKey(QStringLiteral("SysPort"), QStringLiteral("Port")));
    QVERIFY(!ini.EraseSection(QStringLiteral("SysPort")));

    const QFileInfo now(path);
    // The name must still be there, of the same type and size, and not modified since.
    QVERIFY(now.exists());
    QCOMPARE(now.isFile(), was.isFile());
    QCOMPARE(now.isDir(), was.isDir());
    QCOMPARE(now.size(), was.size());
    QCOMPARE(now.lastModified(), was.lastModified());
    if (kind == QLatin1String("mode000")) {
        // Gives the owner read and write again so that the bytes can be read back and compared.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(readAll(path), before);
    }
}

// A disk that fills during the write: the file keeps its old text, never the part that fitted.
void TstIniFile::fullDiskKeepsTheOldFile()
{
    // A write that runs out of room fails, names the path, and leaves the old bytes and no other
    // file in the folder.
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/ConfigFile.ini");
    const QByteArray before("[SysPort]\r\nPort=COM1\r\nProtocl=9600,None,8,1\r\n");
    writeAll(path, before);
    TIniFile ini(path);
    bool written = true;
    {
        // The limit lives only inside this block, so the reads and the folder listing afterwards
        // run without it.
        FileSizeLimit full(16);
        QVERIFY(full.ok());
        written = ini.WriteString(QStringLiteral("SysPort"), QStringLiteral("Port2"), QStringLiteral("COM2"));
    }
    QVERIFY(!written);
    QVERIFY2(ini.errorString().contains(path), qPrintable(ini.errorString()));
    QCOMPARE(readAll(path), before);
    // QDir::Hidden is included so that a leftover hidden temporary file would show up in the list
    // as well.
    QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("ConfigFile.ini")}));
}

// Each row gives the starting bytes, a key in section [s], the value written, and the bytes that
// must be on disk afterwards.
void TstIniFile::writingWhatIsThereChangesNoByte_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");   // in section [s]
    QTest::addColumn<QString>("value"); // what is written
    QTest::addColumn<QByteArray>("after");
    // `odd` holds a key in another case with blanks around its value, a quoted value, a value
    // followed by "; note" that belongs to it, and an empty entry.
    const QByteArray odd("; kept\r\n[S]\r\nKEY = a b \r\nq=\"quoted\"\r\nc=1 ; note\r\nempty=\r\n");
    // "a b" equals the trimmed value of `KEY = a b `, so no byte changes, the blanks and the key's
    // case included.
    QTest::newRow("key in other case, blanks around") << odd << "key" << "a b" << odd;
    // Writing "quoted" matches the stored `"quoted"` once its quotes are removed.
    QTest::newRow("quoted value") << odd << "Q" << "quoted" << odd;
    // The "; note" is part of c's value, so writing "1 ; note" is no change.
    QTest::newRow("value with a comment") << odd << "c" << "1 ; note" << odd;
    QTest::newRow("empty entry") << odd << "empty" << "" << odd;
    // The written value counts as equal after trimming: " a b " equals the stored "a b".
    QTest::newRow("blanks around the written value") << odd << "key" << " a b " << odd;
    // With single-byte line ends the file keeps LF and is not rewritten with CRLF.
    QTest::newRow("line ends of one byte") << QByteArray("[s]\nk=v\n\nx=1\n") << "k" << "v" << QByteArray("[s]\nk=v\n\nx=1\n");
    const QByteArray gb = TextCodec::toGb18030(QStringLiteral("[S]\r\n名称=一号磅房\r\n"));
    // A write that changes nothing keeps the GB18030 bytes. Only a real change converts the file,
    // as readsGb18030FilesFromOlderStations shows.
    QTest::newRow("GB18030 file stays GB18030") << gb << "名称" << "一号磅房" << gb;
    // a value that differs rewrites its own line only
    QTest::newRow("changed value") << odd << "c" << "2" << QByteArray("; kept\r\n[S]\r\nKEY = a b \r\nq=\"quoted\"\r\nc=2\r\nempty=\r\n");
    // Written quotes are stored as given, `q="other"`, and reading removes them again.
    QTest::newRow("quotes written are a value of their own")
        << odd << "q" << "\"other\"" << QByteArray("; kept\r\n[S]\r\nKEY = a b \r\nq=\"other\"\r\nc=1 ; note\r\nempty=\r\n");
}

// A write of what a key already holds leaves the file exactly as it is: a setting saved without
// a change changes no byte of the station's files, and never turns an older station's file
// into another encoding.
void TstIniFile::writingWhatIsThereChangesNoByte()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/ConfigFile.ini");
    writeAll(path, file);
    TIniFile ini(path);
    // The section is asked for as "s", while the files spell it [S] or [s].
    QVERIFY(ini.WriteStrings({{QStringLiteral("s"), key, value}}));
    QVERIFY(ini.errorString().isEmpty());
    QCOMPARE(readAll(path), after);
    // The read gives the written value trimmed and without quotes: "\"other\"" gives "other", " a
    // b " gives "a b", and "" stays "" because the key exists.
    QCOMPARE(ini.ReadString(QStringLiteral("S"), key, QStringLiteral("<none>")), value.trimmed().remove(QLatin1Char('"')));
}

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
