/*
 * Tests the file helpers the grade program uses, each against a fresh temporary folder: time
 * stamps and sizes, version strings, detection of files held by another process, name checks,
 * checked opening, copying and moving, listing and searching, appending protocol lines and reading
 * text in several encodings. Locks come from two sources: ForeignLock runs the flock tool in a
 * separate process, while EngineLock takes a jet::FileLock on a descriptor of this process.
 * ScriptedMessages records the messages the helpers raise, so tests can count and inspect them;
 * init and cleanup create and remove the folder and the recorder around every test.
 */
#include "jet/Error.h"
#include "jet/FileLock.h"
#include "platform/os/Codec.h"
#include "platform/os/DateTime.h"
#include "platform/os/Files.h"
#include "shared/BaseUtils2Files.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedMessages.h"
#include "support/TestFiles.h"

#include "BuildInfo.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Registered so TextEncoding can be a QTest data column.
Q_DECLARE_METATYPE(os::TextEncoding)

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// setFileTime needs an open file; a failing QVERIFY here returns from this helper only, not from
// the calling test.
void setModified(const QString &path, const QDateTime &t)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(t, QFileDevice::FileModificationTime));
}

// Returns the inode number, or 0 when stat fails, since st starts zeroed.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_ino;
}

// Another process holding an exclusive lock on a file, as a second copy of the program would.
class ForeignLock {
public:
    // Waits up to ten seconds for flock to print its line, which happens only once it holds the
    // lock.
    explicit ForeignLock(const QString &path)
    {
        m_process.start(QStringLiteral("flock"), ForeignLock::args(QStringLiteral("-x"), path));
        m_process.waitForReadyRead(10000);
    }
    ~ForeignLock()
    {
        // Killing the process that holds the lock ends the lock with it.
        m_process.kill();
        m_process.waitForFinished();
    }
    // True once flock has printed "locked"; readAll consumes the output, so only the first call
    // sees it.
    bool holds() { return m_process.readAll().startsWith("locked"); }

    // flock without forking, so the process we end is the one holding the lock.
    static QStringList args(const QString &kind, const QString &path)
    {
        // exec turns the shell into sleep, so one process holds the lock for up to 60 seconds.
        return {QStringLiteral("-F"),
                kind,
                path,
                QStringLiteral("sh"),
                QStringLiteral("-c"),
                QStringLiteral("echo locked; exec sleep 60")};
    }

private:
    QProcess m_process;
};

// The lock the program holds on an open grade file: the engine's, on a descriptor of its own.
class EngineLock {
public:
    EngineLock() = default;
    ~EngineLock()
    {
        // The lock is released before its descriptor is closed.
        m_lock.release();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    EngineLock(const EngineLock &) = delete;
    EngineLock &operator=(const EngineLock &) = delete;

    bool lock(const QString &path)
    {
        // O_CLOEXEC keeps the descriptor out of processes started later, such as flock.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        try {
            // jet::FileLock throws jet::Error when the file cannot be locked; the helper reports
            // that as false.
            m_lock = jet::FileLock(m_fd, path.toStdString());
        } catch (const jet::Error &) {
            return false;
        }
        return true;
    }

private:
    // -1 until lock() opens the file; the destructor closes the descriptor only when it was
    // opened.
    int m_fd = -1;
    jet::FileLock m_lock;
};

QStringList sorted(QStringList l)
{
    // Sorting makes the comparisons independent of directory order.
    l.sort();
    return l;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileTimes_data();
    void fileTimes();
    void fileSize();
    void versions();
    void fileInUse();
    void fileInUseReport();
    void validFileNames_data();
    void validFileNames();
    void openTextFileChecked();
    void copyFileChecked_data();
    void copyFileChecked();
    void copyReplacesByRename();
    void moveFileChecked();
    void moveOntoItselfKeepsTheFile();
    void listAndFindFiles();
    void findFilesSurvivesLinkLoops();
    void appendLine();
    void appendedProtocolIsPrivate();
    void appendStartsALineOfItsOwn_data();
    void appendStartsALineOfItsOwn();
    void failedAppendLeavesNoPartLine_data();
    void failedAppendLeavesNoPartLine();
    void streamStartsWith_data();
    void streamStartsWith();
    void detectFileEncoding_data();
    void detectFileEncoding();
    void loadTextFile_data();
    void loadTextFile();

private:
    QString path(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }

    // A fresh temporary folder for each test, made in init and removed in cleanup.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Recorder for the messages the helpers show, rebuilt for each test so counts start at zero.
    std::unique_ptr<ScriptedMessages> m_msgs;
};

void TestFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_msgs = std::make_unique<ScriptedMessages>();
}

void TestFiles::cleanup()
{
    m_msgs.reset();
    // Read-only files must not keep the folder from going.
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    // Owner read and write are given back to every file, hidden ones and those in subfolders
    // included.
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner);
    m_dir.reset();
}

void TestFiles::fileTimes_data()
{
    // modified is written to the file, seen is what FileDateTime reports, and text is what
    // FileDateTimeStr gives.
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QDateTime>("seen");
    QTest::addColumn<QString>("text");
    // Seconds go down to an even number, so 9.7 seconds reads as 8.
    QTest::newRow("odd second rounds down")
        << QDateTime(QDate(2019, 1, 31), QTime(14, 5, 9, 700))
        << QDateTime(QDate(2019, 1, 31), QTime(14, 5, 8)) << "31.01.2019 14:05:08";
    QTest::newRow("even second") << QDateTime(QDate(2023, 7, 1), QTime(8, 0, 2))
                                 << QDateTime(QDate(2023, 7, 1), QTime(8, 0, 2)) << "01.07.2023 08:00:02";
    // One second past midnight rounds to midnight, and a time of exactly midnight is printed as
    // the date alone.
    QTest::newRow("midnight shows no time") << QDateTime(QDate(2020, 2, 29), QTime(0, 0, 1))
                                            << QDateTime(QDate(2020, 2, 29), QTime(0, 0)) << "29.02.2020";
}

void TestFiles::fileTimes()
{
    QFETCH(QDateTime, modified);
    QFETCH(QDateTime, seen);
    QFETCH(QString, text);
    const QString fn = path(QStringLiteral("noten.gvq"));
    // A missing file gives 0 days and an empty string.
    QCOMPARE(FileDateTime(fn), 0.0);
    QCOMPARE(FileDateTimeStr(fn), QString());
    writeFile(fn, "x");
    setModified(fn, modified);
    // FileDateTime returns days as a double; os::fromDays turns them back into a QDateTime for
    // comparison.
    QCOMPARE(os::fromDays(FileDateTime(fn)), seen);
    QCOMPARE(FileDateTimeStr(fn), text);
    QCOMPARE(FileDateTimeStr(m_dir->path()), QString()); // a folder is no file
}

void TestFiles::fileSize()
{
    // A missing file reports -1, while an empty one reports 0.
    QCOMPARE(FileSize64(path(QStringLiteral("fehlt.txt"))), qint64(-1));
    writeFile(path(QStringLiteral("fuenf.txt")), "12345");
    QCOMPARE(FileSize64(path(QStringLiteral("fuenf.txt"))), qint64(5));
    // The name may be a wildcard pattern, matched without regard to case; the size of the matching
    // file is returned.
    QCOMPARE(FileSize64(path(QStringLiteral("*.TXT"))), qint64(5));
    QCOMPARE(FileSize64(path(QStringLiteral("*.dat"))), qint64(-1));
    writeFile(path(QStringLiteral("leer.txt")), "");
    QCOMPARE(FileSize64(path(QStringLiteral("leer.txt"))), qint64(0));
}

void TestFiles::versions()
{
    // The expected version is built from the build's numbers in the form major.minor.patch.build.
    const QString expected = QStringLiteral("%1.%2.%3.%4")
                                 .arg(buildinfo::VersionMajor)
                                 .arg(buildinfo::VersionMinor)
                                 .arg(buildinfo::VersionPatch)
                                 .arg(buildinfo::VersionBuild);
    QCOMPARE(AppVersionStr(), expected);
    QCOMPARE(FileVersionStr(QCoreApplication::applicationFilePath()), expected);
    // A missing file and a file that is no program both give "?".
    QCOMPARE(FileVersionStr(path(QStringLiteral("fehlt.exe"))), QStringLiteral("?"));
    writeFile(path(QStringLiteral("text.txt")), "kein Programm");
    QCOMPARE(FileVersionStr(path(QStringLiteral("text.txt"))), QStringLiteral("?"));
    // A copy of the program is another file, and this build knows only its own version.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), path(QStringLiteral("kopie"))));
    QCOMPARE(FileVersionStr(path(QStringLiteral("kopie"))), QStringLiteral("?"));
}

void TestFiles::fileInUse()
{
    const QString fn = path(QStringLiteral("noten.gvq"));
    // A missing file is not in use.
    QVERIFY(!IsFileInUse(fn, QString(), true)); // missing
    writeFile(fn, "x");
    QVERIFY(!IsFileInUse(fn, QString(), true));
    {
        ForeignLock other(fn);
        QVERIFY(other.holds());
        // An exclusive lock held by another process counts as in use.
        QVERIFY(IsFileInUse(fn, QString(), false));
    }
    // Once that process has ended, the file is free again.
    QVERIFY(!IsFileInUse(fn, QString(), false));
    // A shared lock by someone else is reading, not using.
    {
        QProcess reader;
        // flock with -s takes a shared lock instead.
        reader.start(QStringLiteral("flock"), ForeignLock::args(QStringLiteral("-s"), fn));
        QVERIFY(reader.waitForReadyRead(10000));
        QVERIFY(!IsFileInUse(fn, QString(), false));
        reader.kill();
        reader.waitForFinished();
    }
    // A file made read-only also counts as in use.
    QVERIFY(QFile::setPermissions(fn, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(IsFileInUse(fn, QString(), false));
    // No message appears in this test, although IsFileInUse answered true twice with false as its
    // last argument.
    QVERIFY(m_msgs->shown().isEmpty());
}

void TestFiles::fileInUseReport()
{
    // The name holds an apostrophe, which the message below doubles inside its quotes.
    const QString fn = path(QStringLiteral("O'Brien.gvq"));
    writeFile(fn, "x");
    EngineLock lock;
    QVERIFY(lock.lock(fn));
    QVERIFY(IsFileInUse(fn, QString(), true));
    // A non-empty second argument becomes the message title; an empty one gives "Konflikt".
    QVERIFY(IsFileInUse(fn, QStringLiteral("Kopieren"), true));
    QCOMPARE(m_msgs->shown().size(), 2);
    const ShownMessage &m = m_msgs->shown()[0];
    QCOMPARE(m.Title, QStringLiteral("Konflikt"));
    QCOMPARE(m.Instruction, QStringLiteral("Fehler: Gemeinsamer Dateizugriff!"));
    QCOMPARE(m.Content, "Die Datei '" + m_dir->path() + "/O''Brien.gvq' wird bereits verwendet!");
    QCOMPARE(m.Kind, MsgKind::Error);
    QCOMPARE(m.Buttons, MsgButton::OK);
    QCOMPARE(m_msgs->shown()[1].Title, QStringLiteral("Kopieren"));

    // A read-only file is reported as what it is, not as held by some program: the backup of a
    // write-protected grade file names the protection.
    m_msgs->clear();
    const QString ro = path(QStringLiteral("schreibgeschuetzt.gvq"));
    writeFile(ro, "x");
    QVERIFY(QFile::setPermissions(ro, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Copying from a read-only file fails; the message names the write protection under the title
    // "Kopieren", and no copy is made.
    QVERIFY(!CopyFileChecked(ro, path(QStringLiteral("sicherung.gvq")), false));
    QCOMPARE(m_msgs->shown().size(), 1);
    QCOMPARE(m_msgs->last().Title, QStringLiteral("Kopieren"));
    QCOMPARE(m_msgs->last().Instruction, QStringLiteral("Fehler: Datei schreibgeschützt!"));
    QCOMPARE(m_msgs->last().Content, "Die Datei '" + ro + "' ist schreibgeschützt!");
    QCOMPARE(m_msgs->last().Kind, MsgKind::Error);
    QVERIFY(!QFile::exists(path(QStringLiteral("sicherung.gvq"))));
}

void TestFiles::validFileNames_data()
{
    // inTempDir places the name inside the temporary folder; otherwise the name is tested as
    // given.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inTempDir");
    QTest::addColumn<bool>("valid");
    // A bare name has no folder and is refused, as is a folder that does not exist.
    QTest::newRow("no folder part") << "noten.gvq" << false << false;
    QTest::newRow("missing folder") << "/gibt/es/nicht/noten.gvq" << false << false;
    QTest::newRow("plain name") << "noten.gvq" << true << true;
    // An empty name inside the folder, a path ending in '/', passes.
    QTest::newRow("folder only") << "" << true << true;
    // Wildcards, colon, backslash, bar, double quote, angle bracket and control characters are
    // refused; umlauts and blanks are accepted.
    QTest::newRow("question mark") << "no?en.gvq" << true << false;
    QTest::newRow("star") << "*.gvq" << true << false;
    QTest::newRow("colon") << "a:b" << true << false;
    QTest::newRow("backslash") << "a\\b" << true << false;
    QTest::newRow("bar") << "a|b" << true << false;
    QTest::newRow("quote") << "a\"b" << true << false;
    QTest::newRow("angle") << "a<b" << true << false;
    QTest::newRow("control") << "a\tb" << true << false;
    QTest::newRow("umlauts and blanks") << "Noten Klasse 5ä.gvq" << true << true;
}

void TestFiles::validFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, inTempDir);
    QFETCH(bool, valid);
    QCOMPARE(IsValidFileName(inTempDir ? path(name) : name), valid);
}

void TestFiles::openTextFileChecked()
{
    QFile f;
    const QString missing = path(QStringLiteral("fehlt.txt"));
    // Mode 1 opens for reading; a missing file fails with one error message whose instruction puts
    // the path on its own line between '\r' breaks.
    QVERIFY(!OpenTextFileChecked(missing, f, 1));
    QCOMPARE(m_msgs->shown().size(), 1);
    QCOMPARE(m_msgs->last().Instruction, "Die Datei\r" + missing + "\rkann nicht geöffnet werden!");
    QCOMPARE(m_msgs->last().Kind, MsgKind::Error);
    QCOMPARE(m_msgs->last().Buttons, MsgButton::OK);

    const QString fn = path(QStringLiteral("text.txt"));
    writeFile(fn, "alt");
    QVERIFY(OpenTextFileChecked(fn, f, 1));
    QCOMPARE(f.readAll(), QByteArray("alt"));

    // Writing empties the file.
    QVERIFY(OpenTextFileChecked(fn, f, 0));
    f.write("neu");
    f.close();
    QCOMPARE(readFile(fn), QByteArray("neu"));

    // Mode 2 refuses a file in use with the in-use message only.
    m_msgs->clear();
    {
        EngineLock lock;
        QVERIFY(lock.lock(fn));
        // Mode 2 fails while the engine lock is held, shows one message titled "Datei öffnen" and
        // leaves the file unchanged.
        QVERIFY(!OpenTextFileChecked(fn, f, 2));
        QCOMPARE(m_msgs->shown().size(), 1);
        QCOMPARE(m_msgs->last().Title, QStringLiteral("Datei öffnen"));
        QCOMPARE(readFile(fn), QByteArray("neu"));
    }
    // Once the lock is gone, mode 2 opens the file and empties it.
    QVERIFY(OpenTextFileChecked(fn, f, 2));
    f.close();
    QCOMPARE(readFile(fn), QByteArray());

    m_msgs->clear();
    // A file in a folder that does not exist cannot be created and gives one message.
    QVERIFY(!OpenTextFileChecked(path(QStringLiteral("kein/ordner.txt")), f, 0));
    QCOMPARE(m_msgs->shown().size(), 1);
}

void TestFiles::copyFileChecked_data()
{
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("dst");
    QTest::addColumn<bool>("onlyIfNewer");
    QTest::addColumn<int>("srcAge");     // seconds before the reference time; -1: no file
    QTest::addColumn<int>("dstAge");     // as above
    QTest::addColumn<QString>("locked"); // "src", "dst" or empty
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("messages");
    // Both ages count seconds before a fixed reference time, and -1 means the file is not created.
    QTest::newRow("plain copy") << "a.gvq"
                                << "b.gvq" << false << 10 << -1 << "" << true << 0;
    QTest::newRow("overwrite") << "a.gvq"
                               << "b.gvq" << false << 10 << 0 << "" << true << 0;
    QTest::newRow("missing source") << "a.gvq"
                                    << "b.gvq" << false << -1 << 0 << "" << false << 0;
    // Names that differ only in case are refused without a message.
    QTest::newRow("differ only in case") << "a.gvq"
                                         << "A.gvq" << false << 10 << -1 << "" << false << 0;
    // "./a.gvq" is the same file; the copy is refused and the source stays intact.
    QTest::newRow("same file by another path") << "a.gvq"
                                               << "./a.gvq" << false << 10 << 10 << "" << false << 0;
    // A lock on either side gives one in-use message.
    QTest::newRow("source in use") << "a.gvq"
                                   << "b.gvq" << false << 10 << -1 << "src" << false << 1;
    QTest::newRow("target in use") << "a.gvq"
                                   << "b.gvq" << false << 10 << 0 << "dst" << false << 1;
    QTest::newRow("newer only, newer") << "a.gvq"
                                       << "b.gvq" << true << 0 << 10 << "" << true << 0;
    QTest::newRow("newer only, older") << "a.gvq"
                                       << "b.gvq" << true << 10 << 0 << "" << false << 0;
    // The source at the reference second and the target one second earlier fall in the same
    // two-second step, so the source does not count as newer and nothing is copied.
    QTest::newRow("newer only, same step") << "a.gvq"
                                           << "b.gvq" << true << 0 << 1 << "" << false << 0;
    // With only-if-newer set and no target, the copy is made.
    QTest::newRow("newer only, no target") << "a.gvq"
                                           << "b.gvq" << true << 10 << -1 << "" << true << 0;
}

void TestFiles::copyFileChecked()
{
    QFETCH(QString, src);
    QFETCH(QString, dst);
    QFETCH(bool, onlyIfNewer);
    QFETCH(int, srcAge);
    QFETCH(int, dstAge);
    QFETCH(QString, locked);
    QFETCH(bool, result);
    QFETCH(int, messages);
    // An odd second: one second before it lies in the same two-second step.
    const QDateTime reference(QDate(2024, 3, 4), QTime(10, 20, 31));
    const QString s = path(src);
    const QString d = path(dst);
    // same is true when both names lead to one file; it decides below which file the failure check
    // reads.
    const bool same =
        os::isSameFile(s, d) || QFileInfo(s).absoluteFilePath() == QFileInfo(d).absoluteFilePath();
    if (dstAge >= 0) {
        writeFile(d, "alt");
        setModified(d, reference.addSecs(-dstAge));
    }
    if (srcAge >= 0) {
        writeFile(s, "neu");
        setModified(s, reference.addSecs(-srcAge));
    }
    EngineLock lock;
    // The lock is held for the rest of the test, on the side the row names.
    if (!locked.isEmpty())
        QVERIFY(lock.lock(locked == "src" ? s : d));

    QCOMPARE(CopyFileChecked(s, d, onlyIfNewer), result);
    QCOMPARE(m_msgs->shown().size(), messages);
    if (result) {
        QCOMPARE(readFile(d), QByteArray("neu"));
        // A successful copy also carries the source's modification time over.
        QCOMPARE(os::lastWriteTime(d), os::lastWriteTime(s));
    } else if (!same) {
        // On failure a separate target keeps its old bytes, or stays missing, which readFile
        // reports as "<missing>".
        QCOMPARE(readFile(d), dstAge >= 0 ? QByteArray("alt") : QByteArray("<missing>"));
    } else {
        // When both names are one file, the check is that its content survived.
        QCOMPARE(readFile(s), QByteArray("neu"));
    }
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".gvq.")),
             QStringList());
}

void TestFiles::copyReplacesByRename()
{
    // The old target is never written in place: a second name of it keeps the old bytes, and a
    // crash during the copy could never leave it half written.
    const QString src = path(QStringLiteral("neu.gvq"));
    const QString dst = path(QStringLiteral("noten.gvq"));
    const QString oldLink = path(QStringLiteral("alt-link.gvq"));
    writeFile(src, "neue Noten");
    writeFile(dst, "alte Noten, etwas laenger");
    // A hard link gives the old target a second name.
    QVERIFY(::link(QFile::encodeName(dst).constData(), QFile::encodeName(oldLink).constData()) == 0);
    const ino_t before = inodeOf(dst);
    // The source gets unusual permissions so the copy can be shown to take them over.
    QVERIFY(QFile::setPermissions(src, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));

    QVERIFY(CopyFileChecked(src, dst, false));
    QCOMPARE(readFile(dst), QByteArray("neue Noten"));
    QCOMPARE(readFile(oldLink), QByteArray("alte Noten, etwas laenger"));
    // A new inode shows the target was replaced by a new file, not rewritten.
    QVERIFY(inodeOf(dst) != before);
    QCOMPARE(QFile::permissions(dst), QFile::permissions(src));
}

void TestFiles::moveFileChecked()
{
    const QString src = path(QStringLiteral("a.gvq"));
    const QString dst = path(QStringLiteral("b.gvq"));
    writeFile(src, "inhalt");
    QVERIFY(MoveFileChecked(src, dst));
    QVERIFY(!QFile::exists(src));
    QCOMPARE(readFile(dst), QByteArray("inhalt"));

    writeFile(src, "zweiter");
    EngineLock lock;
    QVERIFY(lock.lock(dst));
    // With the target locked, the move is refused with the in-use message, and both files keep
    // their content.
    QVERIFY(!MoveFileChecked(src, dst));
    QCOMPARE(m_msgs->shown().size(), 1);
    QCOMPARE(m_msgs->last().Instruction, QStringLiteral("Fehler: Gemeinsamer Dateizugriff!"));
    QCOMPARE(readFile(src), QByteArray("zweiter"));
    QCOMPARE(readFile(dst), QByteArray("inhalt"));
}

void TestFiles::moveOntoItselfKeepsTheFile()
{
    const QString fn = path(QStringLiteral("noten.gvq"));
    writeFile(fn, "einzige Kopie");
    // Three other names for one file: a "./" path, a path into sub and back, and a symbolic link.
    QVERIFY(QFile::link(fn, path(QStringLiteral("verweis.gvq"))));
    // The sub folder must exist for "sub/.." to resolve.
    QVERIFY(QDir().mkdir(path(QStringLiteral("sub"))));
    for (const QString &other :
         {path(QStringLiteral("./noten.gvq")), path(QStringLiteral("sub/../noten.gvq")),
          path(QStringLiteral("verweis.gvq"))}) {
        // Moving in either direction is refused, and the only copy keeps its content.
        QVERIFY2(!MoveFileChecked(fn, other), qPrintable(other));
        QVERIFY2(!MoveFileChecked(other, fn), qPrintable(other));
        QCOMPARE(readFile(fn), QByteArray("einzige Kopie"));
    }
}

void TestFiles::listAndFindFiles()
{
    QDir d(m_dir->path());
    // The hidden entries show that listing and searching skip them.
    for (const char *sub : {"sub", "sub/tief", ".versteckt"})
        QVERIFY(d.mkpath(QString::fromLatin1(sub)));
    for (const char *f :
         {"a.txt", "B.TXT", ".h.txt", "c.dat", "sub/d.txt", "sub/tief/e.txt", ".versteckt/f.txt"})
        writeFile(path(QString::fromLatin1(f)), "x");
    // A folder whose name matches *.txt, which no listing returns.
    QVERIFY(d.mkdir(QStringLiteral("ordner.txt")));

    // The list starts with "alt" to show that ListFiles clears it first.
    QStringList list{QStringLiteral("alt")};
    // Not recursive, hidden files skipped, case ignored: only a.txt and B.TXT, given as bare names
    // with false.
    ListFiles(m_dir->path(), QStringLiteral("*.txt"), list, false);
    QCOMPARE(sorted(list), (QStringList{"B.TXT", "a.txt"}));
    // With true the entries are full paths, and the trailing '/' on the folder is not doubled in
    // them.
    ListFiles(m_dir->path() + "/", QStringLiteral("*.*"), list, true);
    QCOMPARE(sorted(list), (QStringList{path("B.TXT"), path("a.txt"), path("c.dat")}));
    // A missing folder leaves the list empty.
    ListFiles(path(QStringLiteral("fehlt")), QStringLiteral("*"), list, false);
    QCOMPARE(list, QStringList());

    // Of FindFiles's flags, the fourth descends into subfolders, the fifth clears the list first,
    // the sixth stops at the first hit, and the seventh gives bare names rather than full paths;
    // hidden folders are not searched.
    FindFiles(m_dir->path(), QStringLiteral("*.txt"), list, true, true, false, true);
    QCOMPARE(sorted(list), (QStringList{"B.TXT", "a.txt", "d.txt", "e.txt"}));
    FindFiles(m_dir->path(), QStringLiteral("*.txt"), list, true, true, false, false);
    QCOMPARE(sorted(list),
             (QStringList{path("B.TXT"), path("a.txt"), path("sub/d.txt"), path("sub/tief/e.txt")}));
    // Without descent only the top folder is searched.
    FindFiles(m_dir->path(), QStringLiteral("*.txt"), list, false, true, false, true);
    QCOMPARE(sorted(list), (QStringList{"B.TXT", "a.txt"}));
    FindFiles(m_dir->path(), QStringLiteral("e.*"), list, true, true, true, true);
    QCOMPARE(list, QStringList{"e.txt"});
    // Stopping at the first hit leaves one entry, whichever is met first.
    FindFiles(m_dir->path(), QStringLiteral("*.txt"), list, true, true, true, true);
    QCOMPARE(list.size(), 1);
    // Without clearing, the list grows; an empty folder name adds nothing.
    FindFiles(m_dir->path(), QStringLiteral("c.dat"), list, false, false, false, true);
    QCOMPARE(list.size(), 2);
    // An empty folder name adds nothing, but when asked to clear it still clears.
    FindFiles(QString(), QStringLiteral("*"), list, true, false, false, true);
    QCOMPARE(list.size(), 2);
    FindFiles(QString(), QStringLiteral("*"), list, true, true, false, true);
    QCOMPARE(list, QStringList());
}

void TestFiles::findFilesSurvivesLinkLoops()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("a")));
    writeFile(path(QStringLiteral("a/x.txt")), "x");
    // The link points back at the top folder and makes a loop; the search still ends and lists
    // x.txt once.
    QVERIFY(QFile::link(m_dir->path(), path(QStringLiteral("a/zurueck"))));
    QStringList list;
    FindFiles(m_dir->path(), QStringLiteral("*.txt"), list, true, true, false, true);
    QCOMPARE(list, QStringList{"x.txt"});
}

void TestFiles::appendLine()
{
    const QString fn = path(QStringLiteral("LProt.Dat"));
    // Each line is written in Windows-1252 with CR LF: ö, ß and € become one byte each.
    AppendLine(QStringLiteral("Größe 5 €"), fn);
    // Ā has no Windows-1252 form and is written as '?'.
    AppendLine(QStringLiteral("Ā zwei"), fn);
    QCOMPARE(readFile(fn), QByteArray("Gr\xF6\xDF"
                                      "e 5 \x80\r\n? zwei\r\n"));
    const QString nowhere = path(QStringLiteral("fehlt/LProt.Dat"));
    // A file in a missing folder is not created, and nothing is thrown.
    AppendLine(QStringLiteral("x"), nowhere);
    QVERIFY(!QFile::exists(nowhere));
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // A failed write, here on /dev/full where every write finds the disk full, throws
        // InOutError.
        QVERIFY_THROWS_EXCEPTION(InOutError, AppendLine(QStringLiteral("voll"), QStringLiteral("/dev/full")));
    }
}

void TestFiles::appendedProtocolIsPrivate()
{
    // The protocol holds pupils' names and grades: a new one is its owner's alone, whatever the
    // umask; one that exists keeps the bits someone gave it.
    const mode_t previous = ::umask(022);
    const QString fresh = path(QStringLiteral("LProt.Dat"));
    const QString shared = path(QStringLiteral("Gemeinsam.Dat"));
    writeFile(shared, "alt\r\n");
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    const bool freshWritten = AppendLine(QStringLiteral("eins"), fresh);
    const bool sharedWritten = AppendLine(QStringLiteral("zwei"), shared);
    ::umask(previous);
    QVERIFY(freshWritten);
    QVERIFY(sharedWritten);
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    // The new protocol is 0600 despite the umask.
    QCOMPARE(int(st.st_mode & 07777), 0600);
    QCOMPARE(::stat(QFile::encodeName(shared).constData(), &st), 0);
    // The existing file keeps 0640 and gains the new line.
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(readFile(shared), QByteArray("alt\r\nzwei\r\n"));

    // Nothing to open: nothing written, and the reason for whoever tells the teacher.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("ordner")));
    QString reason;
    // A folder cannot be opened as a file: AppendLine returns false and fills reason.
    QVERIFY(!AppendLine(QStringLiteral("x"), path(QStringLiteral("ordner")), &reason));
    QVERIFY(!reason.isEmpty());
}

void TestFiles::appendStartsALineOfItsOwn_data()
{
    QTest::addColumn<QByteArray>("before"); // "<missing>": no file
    QTest::addColumn<QByteArray>("after");
    // Missing or empty files get the lines as they are.
    QTest::newRow("no file") << QByteArray("<missing>") << QByteArray("neu\r\nzwei\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray("neu\r\nzwei\r\n");
    QTest::newRow("whole line") << QByteArray("alt\r\n") << QByteArray("alt\r\nneu\r\nzwei\r\n");
    // A lone LF counts as a line end and is kept; only the new lines use CR LF.
    QTest::newRow("line ended by LF alone") << QByteArray("alt\n") << QByteArray("alt\nneu\r\nzwei\r\n");
    // A power failure inside an append leaves the last line without its end, or with half of it.
    QTest::newRow("line cut off") << QByteArray("alt\r\nLeistu") << QByteArray("alt\r\nLeistu\r\nneu\r\nzwei\r\n");
    // A trailing CR is completed with LF rather than given a second line end.
    QTest::newRow("cut between CR and LF") << QByteArray("alt\r") << QByteArray("alt\r\nneu\r\nzwei\r\n");
}

void TestFiles::appendStartsALineOfItsOwn()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QString fn = path(QStringLiteral("LProt.Dat"));
    if (before != "<missing>")
        writeFile(fn, before);
    // AppendLines writes both lines in one call.
    QVERIFY(AppendLines({QStringLiteral("neu"), QStringLiteral("zwei")}, fn));
    QCOMPARE(readFile(fn), after);
}

void TestFiles::failedAppendLeavesNoPartLine_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("room"); // bytes the disk still takes
    // A line of 200 characters with room for 50 bytes: only part of it could be written.
    QTest::newRow("one line, part of it fits") << QStringList{QString(200, QLatin1Char('a'))} << 50;
    // The first line fits and the second does not, and the first must be taken back as well.
    QTest::newRow("several lines, the first fits")
        << QStringList{"kurz", QString(300, QLatin1Char('b'))} << 20;
    QTest::newRow("no room at all") << QStringList{"eins"} << 0;
}

void TestFiles::failedAppendLeavesNoPartLine()
{
    QFETCH(QStringList, lines);
    QFETCH(int, room);
    const QString fn = path(QStringLiteral("LProt.Dat"));
    const QByteArray before("<m>alt</m>\r\n");
    writeFile(fn, before);
    std::optional<QString> reason;
    {
        // The file may grow only to its current size plus room, and only inside this block, so the
        // append after it has room again.
        FileSizeLimit full(before.size() + room);
        QVERIFY(full.active());
        try {
            // The failure arrives as InOutError, caught here so its reason can be compared.
            AppendLines(lines, fn);
        } catch (const InOutError &e) {
            reason = e.reason();
        }
    }
    QVERIFY2(reason, "the failed write was not reported");
    QCOMPARE(*reason, QStringLiteral("Auf dem Datenträger ist nicht genug Platz."));
    // The file holds exactly its previous bytes, with no part line.
    QCOMPARE(readFile(fn), before);
    // With room again, the next line starts a line of its own.
    QVERIFY(AppendLine(QStringLiteral("neu"), fn));
    QCOMPARE(readFile(fn), before + "neu\r\n");
}

void TestFiles::streamStartsWith_data()
{
    QTest::addColumn<QByteArray>("data");
    // position is where the buffer stands before the call.
    QTest::addColumn<int>("position");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("result");
    QTest::newRow("match at start") << QByteArray("\xEF\xBB\xBFx") << 0 << QByteArray("\xEF\xBB\xBF") << true;
    QTest::newRow("match from position") << QByteArray("ab\xFF\xFE") << 2 << QByteArray("\xFF\xFE") << true;
    // With fewer bytes left than the signature has, the result is false.
    QTest::newRow("two left, three wanted") << QByteArray("abcd") << 2 << QByteArray("cde") << false;
    QTest::newRow("one byte differs") << QByteArray("abcd") << 0 << QByteArray("abd") << false;
    QTest::newRow("exact length") << QByteArray("abc") << 0 << QByteArray("abc") << true;
}

void TestFiles::streamStartsWith()
{
    QFETCH(QByteArray, data);
    QFETCH(int, position);
    QFETCH(QByteArray, signature);
    QFETCH(bool, result);
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QVERIFY(buffer.seek(position));
    QCOMPARE(StreamStartsWith(buffer, signature), result);
    // The call leaves the stream where it was.
    QCOMPARE(buffer.pos(), qint64(position));
}

void TestFiles::detectFileEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<os::TextEncoding>("encoding");
    // Each of the four UTF-7 marks is recognised.
    for (const char *utf7 : {"+/v8", "+/v9", "+/v+", "+/v/"})
        QTest::newRow(utf7) << QByteArray(utf7) + "-abc" << os::TextEncoding::Utf7;
    // "+/v" followed by any other character is no mark.
    QTest::newRow("+/v alone") << QByteArray("+/vA") << os::TextEncoding::Ansi;
    QTest::newRow("utf-8") << QByteArray("\xEF\xBB\xBFx") << os::TextEncoding::Utf8;
    QTest::newRow("utf-16le") << QByteArray("\xFF\xFEx\0", 4) << os::TextEncoding::Utf16LE;
    QTest::newRow("utf-16be") << QByteArray("\xFE\xFF\0x", 4) << os::TextEncoding::Utf16BE;
    // UTF-8 without a mark is not recognised from its content; it counts as ANSI.
    QTest::newRow("utf-8 without mark") << QByteArray("M\xC3\xBCller") << os::TextEncoding::Ansi;
    QTest::newRow("empty") << QByteArray() << os::TextEncoding::Ansi;
}

void TestFiles::detectFileEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(os::TextEncoding, encoding);
    const QString fn = path(QStringLiteral("import.csv"));
    writeFile(fn, bytes);
    QCOMPARE(DetectFileEncoding(fn), encoding);
    // A missing file also gives ANSI.
    QCOMPARE(DetectFileEncoding(path(QStringLiteral("fehlt.csv"))), os::TextEncoding::Ansi);
}

void TestFiles::loadTextFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("lines");
    const QStringList umlauts{"Klasse;Name", "5a;Müller, Jörg", "5b;Weiß"};
    // Lines joined with CR LF and ended by one, which adds no empty line when read back.
    const QString text = umlauts.join("\r\n") + "\r\n";
    // Mode 3 recognises the encoding by itself.
    QTest::newRow("utf-8 without mark, mode 3") << text.toUtf8() << 3 << umlauts;
    QTest::newRow("ansi, mode 3") << os::Codec::toAnsi(text) << 3 << umlauts;
    QTest::newRow("utf-8 with mark, mode 3") << "\xEF\xBB\xBF" + text.toUtf8() << 3 << umlauts;
    QTest::newRow("utf-16le with mark, mode 3")
        << os::Codec::encode(QChar(0xFEFF) + text, os::TextEncoding::Utf16LE) << 3 << umlauts;
    QTest::newRow("utf-16be with mark, mode 3")
        << os::Codec::encode(QChar(0xFEFF) + text, os::TextEncoding::Utf16BE) << 3 << umlauts;
    QTest::newRow("utf-7 with mark, mode 3") << "+/v8-" + os::Codec::toUtf7(text) << 3 << umlauts;
    // In mode 3 each line is decoded on its own: the first is UTF-8, the second ANSI, and both
    // give Müller.
    QTest::newRow("mixed lines, mode 3")
        << QByteArray("M\xC3\xBCller\r\nM\xFCller\r\nplain") << 3 << QStringList{"Müller", "Müller", "plain"};
    // Mode 1 reads UTF-8 and drops the mark; mode 2 reads UTF-16LE without one.
    QTest::newRow("utf-8, mode 1 drops the mark") << "\xEF\xBB\xBF" + text.toUtf8() << 1 << umlauts;
    QTest::newRow("utf-16le, mode 2") << os::Codec::encode(text, os::TextEncoding::Utf16LE) << 2 << umlauts;
    // Mode 0 follows a mark and otherwise reads ANSI.
    QTest::newRow("default follows mark") << "\xEF\xBB\xBF" + text.toUtf8() << 0 << umlauts;
    QTest::newRow("default falls back to ansi") << os::Codec::toAnsi(text) << 0 << umlauts;
    // UTF-8 without a mark is read as ANSI in mode 0, so ü shows as two characters.
    QTest::newRow("default leaves utf-8 alone") << QByteArray("M\xC3\xBCller") << 0 << QStringList{"MÃ¼ller"};
    // CR, LF and CR LF each end a line, an empty line is kept, and the last line needs no end.
    QTest::newRow("line breaks") << QByteArray("a\rb\nc\r\n\r\nd") << 0
                                 << QStringList{"a", "b", "c", "", "d"};
    QTest::newRow("empty file") << QByteArray() << 3 << QStringList{};
}

void TestFiles::loadTextFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, mode);
    QFETCH(QStringList, lines);
    const QString fn = path(QStringLiteral("import.csv"));
    writeFile(fn, bytes);
    // The list starts with "alt" to show that loading replaces it.
    QStringList list{QStringLiteral("alt")};
    LoadTextFile(fn, list, mode);
    QCOMPARE(list, lines);

    // Loading a missing file leaves the list as it was.
    LoadTextFile(path(QStringLiteral("fehlt.csv")), list, mode);
    QCOMPARE(list, lines);
}

QTEST_MAIN(TestFiles)
#include "tst_baseutils2files.moc"
