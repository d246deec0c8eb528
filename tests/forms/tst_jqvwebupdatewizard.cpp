// The program update, started as the main window and the about box start it, against a local
// HTTP server on 127.0.0.1 that each test starts itself; keys, signatures and the encrypted
// package are made with the openssl tool.

#include "core/ctv.h"
#include "forms/dialogs/mJQVWebUpdateWizard.h"
#include "platform/ui/StandardMessage.h"
#include "records/ctvbase2.h"
#include "shared/BaseUtils2Files.h"
#include "shared/WebUpdate.h"
#include "support/LocalHttpServer.h"
#include "support/OpensslTool.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Path of the version description on the server; its signature is served at the same path plus
// ".sig".
const QString kInf = QStringLiteral("/gvq/update/gvq_update_2.inf");
// Two distinct scripts, so a test can tell from the content alone whether the program file was
// replaced.
const QByteArray kNewProgram = "#!/bin/sh\necho new program\n";
const QByteArray kOldProgram = "#!/bin/sh\necho old program\n";


// An Ed25519 key pair made by openssl: the private key file and the raw public key.
struct KeyPair {
    QString Pem;
    QByteArray Public;
    KeyPair(const QString &dir, const QString &name)
    {
        Pem = dir + u'/' + name + QStringLiteral(".pem");
        testsupport::openssl({"genpkey", "-algorithm", "ed25519", "-out", Pem}, {});
        const QByteArray der = testsupport::openssl({"pkey", "-in", Pem, "-pubout", "-outform", "DER"}, {});
        // A DER Ed25519 public key ends with the 32 raw key bytes, so the last 32 bytes are the
        // raw key; init checks the size.
        Public = der.right(32);
    }
    QByteArray sign(const QString &dir, const QByteArray &data) const
    {
        const QString in = dir + QStringLiteral("/to-sign");
        const QString out = dir + QStringLiteral("/signature");
        testsupport::writeFile(in, data);
        // Removed first, so a failed signing run cannot return an earlier signature.
        QFile::remove(out);
        // -rawin signs the data itself, as Ed25519 requires with pkeyutl.
        testsupport::openssl({"pkeyutl", "-sign", "-inkey", Pem, "-rawin", "-in", in, "-out", out}, {});
        return testsupport::readFile(out);
    }
};

// The package as the program expects it: AES-256-ECB with PKCS #7 padding under the program
// pass phrase, made by openssl.
QByteArray encryptPackage(const QByteArray &plain)
{
    // -K takes the key as hex, so the pass phrase's Latin-1 bytes are hex-encoded; ECB needs no
    // IV.
    return testsupport::openssl(
        {"enc", "-aes-256-ecb", "-K", QString::fromLatin1(ProgramPassphrase().toLatin1().toHex())}, plain);
}

QByteArray infFor(const QString &version, const QString &package, const QByteArray &packageData)
{
    // The sha256 line is the hash of packageData, so a package whose bytes differ from the
    // announced ones can be detected; callers may append more news lines.
    return "version=" + version.toUtf8() + "\npackage=" + package.toUtf8() +
           "\nsha256=" + QCryptographicHash::hash(packageData, QCryptographicHash::Sha256).toHex() +
           "\nnews=Neue Notenansicht\n";
}

// Records the standard message dialogs instead of showing them.
class ShownDialogs {
public:
    ShownDialogs()
    {
        // Every message is recorded and answered with 1, so the update path goes on without a
        // user.
        m_previous = ui::setStandardMessageHandler([this](const ui::StandardMessage &m) {
            texts << m.text;
            return 1;
        });
    }
    ~ShownDialogs() { ui::setStandardMessageHandler(m_previous); }
    QStringList texts;

private:
    ui::StandardMessageHandler m_previous;
};

} // namespace

// Stands in for the desktop: records each file it is asked to open, and what the file held then.
class UrlReader : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
    QList<QByteArray> contents;
public slots:
    void open(const QUrl &url)
    {
        urls << url;
        // Read at once, because the file is removed when the wizard goes away.
        contents << testsupport::readFile(url.toLocalFile());
    }
};

class TestJQVWebUpdateWizard : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeyPair> m_key;
    std::unique_ptr<LocalHttpServer> m_server;
    QString m_program;
    QList<QPair<QString, QStringList>> m_launched;
    ProgramFileHandler m_prevProgram;
    UpdateLauncherHandler m_prevLauncher;
    TUpdateSettings m_settings;
    QString m_tmp;
    QByteArray m_oldTmp;

    struct Outcome {
        QString Check;
        QString Files;
        QString Download;
        // Empty when the restart button was never shown.
        QString Restart; // the text of the wizard's restart button while it is shown
        bool Available = false;
    };

    // Runs the update as the "Update ?" action does: the wizard started, and "Weiter" while it
    // offers more; with Download false the wizard is left after the check.
    Outcome runUpdate(bool Download = true)
    {
        Outcome o;
        // The first next() runs the check; the second, only when an update is offered and Download
        // is true, runs the download.
        UpdateWizardHandler prev = SetUpdateWizardHandler([&](TJQVWebUpdateWizard &W) {
            W.show();
            W.next();
            o.Check = W.lCheck->text();
            o.Files = W.mDateien->toPlainText();
            o.Available = W.UpdateAvailable;
            if (W.UpdateAvailable && Download) {
                W.next();
                o.Download = W.lDownload->text();
                // Read only when visible, so a failed download leaves Restart empty.
                if (W.button(QWizard::CustomButton1)->isVisible())
                    o.Restart = W.button(QWizard::CustomButton1)->text();
            }
            return W.result();
        });
        RunWebUpdate(nullptr);
        SetUpdateWizardHandler(prev);
        // The queued close path and whatever was queued after it.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return o;
    }

    void serveSigned(const QByteArray &inf)
    {
        m_server->files[kInf] = {200, inf};
        // The signature covers exactly these bytes, so any later change to Body invalidates it.
        m_server->files[kInf + QStringLiteral(".sig")] = {200, m_key->sign(m_dir->path(), inf)};
    }

    void servePackage(const QString &name, const QByteArray &data, const QByteArray &signature)
    {
        m_server->files[QStringLiteral("/gvq/update/") + name] = {200, data};
        m_server->files[QStringLiteral("/gvq/update/") + name + QStringLiteral(".sig")] = {200, signature};
    }

private slots:
    // Every test gets a new folder, key pair, server and settings; cleanup undoes each global
    // change made here.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_key = std::make_unique<KeyPair>(m_dir->path(), QStringLiteral("update"));
        QCOMPARE(m_key->Public.size(), 32);
        m_server = std::make_unique<LocalHttpServer>();
        QVERIFY(m_server->port() != 0);
        JQVDat = InitialJQVDat();
        // The trailing slash matters because the log path is built by appending the file name.
        JQVDat.IniPath = m_dir->path() + u'/';
        // Keeps the settings from before the test, which cleanup assigns back.
        m_settings = UpdateSettings();
        UpdateSettings().Server = m_server->url();
        UpdateSettings().PublicKey = m_key->Public;
        UpdateSettings().TimeoutMs = 2000;
        QDir().mkpath(m_dir->path() + QStringLiteral("/bin"));
        m_program = m_dir->path() + QStringLiteral("/bin/gvq-tabrix");
        testsupport::writeFile(m_program, kOldProgram);
        // A distinct mode, so install can check that replacing the file keeps it.
        QFile::setPermissions(m_program, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup);
        // Downloads go below the temporary folder; this one is the test's own.
        m_tmp = m_dir->path() + QStringLiteral("/tmp");
        QDir().mkpath(m_tmp);
        m_oldTmp = qgetenv("TMPDIR");
        // Downloads go below TMPDIR, so every file the update writes there can be checked
        // afterwards.
        qputenv("TMPDIR", m_tmp.toLocal8Bit());
        m_launched.clear();
        // Points the update at the test's copy of the program instead of the running executable.
        m_prevProgram = SetProgramFileHandler([this] { return m_program; });
        m_prevLauncher = SetUpdateLauncherHandler([this](const QString &P, const QStringList &A) {
            // Only after the program's close path has begun.
            m_launched.append({Terminating ? P : QStringLiteral("<started before the program ended>"), A});
            return true;
        });
    }

    void cleanup()
    {
        SetProgramFileHandler(m_prevProgram);
        SetUpdateLauncherHandler(m_prevLauncher);
        UpdateSettings() = m_settings;
        Terminating = false;
        // A null value means TMPDIR was unset, which differs from set to empty.
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        // The server goes before the folder, which removes all files made by the test.
        m_server.reset();
        m_dir.reset();
    }

    void versionCheck_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("older") << "older"
                               << "Es ist KEINE neuere Version verfügbar";
        QTest::newRow("equal") << "equal"
                               << "Es ist KEINE neuere Version verfügbar";
        QTest::newRow("newer") << "newer"
                               << "Eine neuere Version wurde gefunden";
        QTest::newRow("missing") << "missing"
                                 << "Es ist KEIN Update auf dem Server vorhanden";
        QTest::newRow("garbage, signed") << "garbage"
                                         << "Es ist KEIN Update auf dem Server vorhanden";
        QTest::newRow("unsigned") << "unsigned"
                                  << "Es ist KEIN Update auf dem Server vorhanden";
        QTest::newRow("tampered") << "tampered"
                                  << "Es ist KEIN Update auf dem Server vorhanden";
        QTest::newRow("oversized") << "oversized"
                                   << "Das Herunterladen der Updates ist fehlgeschlagen";
        QTest::newRow("cut short") << "cut"
                                   << "Das Herunterladen der Updates ist fehlgeschlagen";
        QTest::newRow("no answer") << "silent"
                                   << "Das Herunterladen der Updates ist fehlgeschlagen";
        QTest::newRow("no server") << "noserver"
                                   << "Die Verbindung zum Server konnte NICHT hergestellt werden.";
    }

    // Builds an older and a newer version from the running one, e.g. "3.5" gives older "0.5" and
    // newer "3.15".
    void versionCheck()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        const QByteArray pkg = encryptPackage(kNewProgram);
        const QStringList v = AppVersionStr().split(u'.');
        const QString older = QStringLiteral("0.%1").arg(v.value(1));
        const QString newer = QStringLiteral("%1.%2").arg(v.value(0).toInt()).arg(v.value(1).toInt() + 10);
        if (kind == QLatin1String("older"))
            serveSigned(infFor(older, "GVQ-Setup.UPD", pkg));
        else if (kind == QLatin1String("equal"))
            serveSigned(infFor(AppVersionStr(), "GVQ-Setup.UPD", pkg));
        else if (kind == QLatin1String("newer"))
            serveSigned(infFor(newer, "GVQ-Setup.UPD", pkg));
        else if (kind == QLatin1String("garbage"))
            serveSigned("\x01\x02 this is no version file\n");
        else if (kind == QLatin1String("unsigned"))
            m_server->files[kInf] = {200, infFor(newer, "GVQ-Setup.UPD", pkg)};
        else if (kind == QLatin1String("tampered")) {
            serveSigned(infFor(older, "GVQ-Setup.UPD", pkg));
            // Changed after signing: the text reads newer, but the signature no longer matches.
            m_server->files[kInf].Body.replace("version=" + older.toUtf8(), "version=" + newer.toUtf8());
        } else if (kind == QLatin1String("oversized")) {
            UpdateSettings().MaxDescriptionSize = 1024;
            // 4096 padding bytes exceed the 1024 limit.
            serveSigned(infFor(newer, "GVQ-Setup.UPD", pkg) + QByteArray(4096, '#'));
        } else if (kind == QLatin1String("cut")) {
            serveSigned(infFor(newer, "GVQ-Setup.UPD", pkg));
            // The server announces 500 bytes more than it sends, so the transfer ends early.
            m_server->files[kInf].ClaimedLength = m_server->files[kInf].Body.size() + 500;
        } else if (kind == QLatin1String("silent")) {
            // Short timeout, so waiting for the silent server ends quickly.
            UpdateSettings().TimeoutMs = 300;
            m_server->files[kInf] = {200, {}, -1, true};
        } else if (kind == QLatin1String("noserver")) {
            const quint16 port = m_server->port();
            // Destroying the server frees the port, so nothing answers at that address.
            m_server.reset();
            UpdateSettings().Server = QStringLiteral("http://127.0.0.1:%1").arg(port);
        }
        // Only the check runs here: a newer version is offered, not fetched.
        const Outcome o = runUpdate(false);
        QVERIFY2(o.Check.startsWith(text), qPrintable(o.Check));
        QCOMPARE(o.Available, kind == QLatin1String("newer"));
        // The file list names the package only when one is offered.
        QCOMPARE(o.Files, o.Available ? QStringLiteral("GVQ-Setup.UPD") : QString());
        // No check outcome touches the program or starts anything.
        QCOMPARE(testsupport::readFile(m_program), kOldProgram);
        QVERIFY(m_launched.isEmpty());
        // The log is written for every outcome, even when no server answers.
        QVERIFY(QFile::exists(JQVDat.IniPath + QStringLiteral("gvqupdatelog.txt")));
    }

    void install_data()
    {
        QTest::addColumn<QString>("package");
        QTest::newRow("GVQ-Setup.UPD") << "GVQ-Setup.UPD";
        QTest::newRow("lower case") << "gvq-setup.upd";
        QTest::newRow("JQV-Setup.UPD") << "JQV-Setup.UPD";
    }

    // The package name is taken from the description in any of these spellings; the program is
    // replaced in place with its mode kept, one message is shown and the launcher runs once with
    // the program's own arguments.
    void install()
    {
        QFETCH(QString, package);
        const QByteArray pkg = encryptPackage(kNewProgram);
        serveSigned(infFor(QStringLiteral("99.0"), package, pkg));
        servePackage(package, pkg, m_key->sign(m_dir->path(), pkg));
        const QFileDevice::Permissions mode = QFile::permissions(m_program);
        ShownDialogs msgs;
        const Outcome o = runUpdate();
        QVERIFY(o.Available);
        QCOMPARE(testsupport::readFile(m_program), kNewProgram);
        QCOMPARE(o.Download, QStringLiteral("Das Herunterladen der Updates ist abgeschlossen\n"
                                            "Bestätigen Sie den Neustart des Programms"));
        QCOMPARE(o.Restart, QStringLiteral("Neu starten"));
        QCOMPARE(QFile::permissions(m_program), mode);
        // Nothing else is left beside the program.
        QCOMPARE(QDir(m_dir->path() + QStringLiteral("/bin")).entryList(QDir::Files | QDir::Hidden).size(),
                 1);
        QCOMPARE(msgs.texts,
                 QStringList{QStringLiteral(
                     "Updatepaket erfolgreich überprüft - Updateprogramm wird jetzt gestartet ...")});
        QVERIFY(Terminating);
        // Waited for, because the launch comes only after the queued close path.
        QTRY_COMPARE(m_launched.size(), 1);
        QCOMPARE(m_launched[0].first, m_program);
        QCOMPARE(m_launched[0].second, QCoreApplication::arguments().mid(1));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("Die Signatur des Update-Pakets fehlt oder ist ungültig.");
        QTest::newRow("unsigned") << "unsigned" << bad;
        QTest::newRow("tampered") << "tampered" << bad;
        QTest::newRow("wrong key") << "wrongkey" << bad;
        QTest::newRow("not the announced package") << "swapped" << bad;
        QTest::newRow("undecryptable") << "undecryptable"
                                       << "Update-Paket konnte nicht entschlüsselt werden.";
        QTest::newRow("full disk") << "fulldisk"
                                   << "Das Programm konnte nicht ersetzt werden: ";
        QTest::newRow("read-only folder") << "readonly"
                                          << "Das Programm konnte nicht ersetzt werden: ";
        QTest::newRow("name leaving the folder") << "escape"
                                                 << "Unerwarteter Dateiname:";
    }

    // Each kind breaks one step of the install; the program must stay unchanged, no restart
    // offered, the program still ends, nothing is launched and the download folder is left empty.
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // The superuser is not stopped by folder permissions.
        if (kind == QLatin1String("readonly") && ::geteuid() == 0)
            QSKIP("root writes into a read-only folder; the full disk case covers root");
        QByteArray pkg = encryptPackage(kNewProgram);
        QByteArray sig = m_key->sign(m_dir->path(), pkg);
        QString name = QStringLiteral("GVQ-Setup.UPD");
        QByteArray announced = pkg;
        if (kind == QLatin1String("unsigned"))
            sig.clear();
        else if (kind == QLatin1String("tampered"))
            pkg[pkg.size() / 2] = char(pkg[pkg.size() / 2] ^ 0x20), announced = pkg;
        else if (kind == QLatin1String("wrongkey"))
            sig = KeyPair(m_dir->path(), QStringLiteral("other")).sign(m_dir->path(), pkg);
        else if (kind == QLatin1String("swapped"))
            announced = encryptPackage("an older program");
        else if (kind == QLatin1String("undecryptable"))
            pkg = kNewProgram + QByteArray(5, 'z'), sig = m_key->sign(m_dir->path(), pkg), announced = pkg;
        else if (kind == QLatin1String("escape"))
            name = QStringLiteral("../x");
        serveSigned(infFor(QStringLiteral("99.0"), name, announced));
        servePackage(name, pkg, sig);
        const QString bin = m_dir->path() + QStringLiteral("/bin");
        // Saved so the file size limit can be put back after the run.
        struct rlimit saved {};
        if (kind == QLatin1String("readonly"))
            QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ::getrlimit(RLIMIT_FSIZE, &saved);
        if (kind == QLatin1String("fulldisk")) {
            // The disk fills up just as the program file is to be replaced.
            ::signal(SIGXFSZ, SIG_IGN);
            // The limit of 8 bytes takes effect only when the program path is asked for, so the
            // download before it still succeeds; this handler replaces init's one, and cleanup
            // restores the original.
            SetProgramFileHandler([this, saved] {
                struct rlimit small = saved;
                small.rlim_cur = 8;
                ::setrlimit(RLIMIT_FSIZE, &small);
                return m_program;
            });
        }
        ShownDialogs msgs;
        const Outcome o = runUpdate();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        // Write access comes back so the temporary folder can be removed.
        QFile::setPermissions(bin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(o.Available);
        QCOMPARE(testsupport::readFile(m_program), kOldProgram);
        QVERIFY2(!o.Download.contains(QStringLiteral("Neustart")), qPrintable(o.Download));
        QCOMPARE(o.Restart, QString());
        QCOMPARE(QDir(bin).entryList(QDir::Files | QDir::Hidden).size(), 1);
        QVERIFY(!msgs.texts.isEmpty());
        const QString m = msgs.texts.last();
        QVERIFY2(m.contains(message), qPrintable(m));
        // These four kinds have their own texts; the signature failures share one exact message.
        if (kind != QLatin1String("fulldisk") && kind != QLatin1String("readonly") &&
            kind != QLatin1String("escape") && kind != QLatin1String("undecryptable"))
            QCOMPARE(m, QStringLiteral(
                            "Update-Fehler!\r\rDie Signatur des Update-Pakets fehlt oder ist ungültig.\r\r"
                            "Update-Paket wurde gelöscht.\r\rDas Programm wurde nicht verändert."));
        // The program ends, and nothing new is started.
        QVERIFY(Terminating);
        // Gives a queued launch the chance to run before checking that none happened.
        QCoreApplication::processEvents();
        QVERIFY(m_launched.isEmpty());
        // The download folder is gone again, and nothing was written beside it.
        QCOMPARE(QDir(m_tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
        // The escaping name must not have written next to the folder.
        QVERIFY(!QFile::exists(m_dir->path() + QStringLiteral("/x")));
    }

    // "Öffnen mit Notepad" in the news' popup hands the desktop a text file with the news; a
    // check that found nothing opens nothing.
    void newsOpenedWithTheDesktop_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("newer version") << "99.0" << QByteArray("Neue Notenansicht\nZweite Zeile\n");
        QTest::newRow("no newer version") << "0.1" << QByteArray();
    }

    void newsOpenedWithTheDesktop()
    {
        QFETCH(QString, version);
        QFETCH(QByteArray, file);
        // The package data "x" serves only for the hash and is never downloaded.
        serveSigned(infFor(version, "GVQ-Setup.UPD", "x") + "news=Zweite Zeile\n");
        UrlReader opened;
        // Routes file URLs to UrlReader::open instead of the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        QString popup;
        UpdateWizardHandler prev = SetUpdateWizardHandler([&](TJQVWebUpdateWizard &W) {
            W.show();
            W.next();
            // The popup holds exactly the one entry.
            if (W.mWasIstNeu->contextMenuPolicy() == Qt::ActionsContextMenu &&
                W.mWasIstNeu->actions().size() == 1) {
                popup = W.mWasIstNeu->actions().first()->text();
                W.mWasIstNeu->actions().first()->trigger();
            }
            return W.result();
        });
        RunWebUpdate(nullptr);
        SetUpdateWizardHandler(prev);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(popup, QStringLiteral("Öffnen mit Notepad"));
        if (file.isEmpty()) {
            QCOMPARE(opened.urls.size(), 0);
            return;
        }
        QCOMPARE(opened.urls.size(), 1);
        QVERIFY(opened.urls[0].isLocalFile());
        const QString path = opened.urls[0].toLocalFile();
        // The news file must be written below the test's TMPDIR.
        QVERIFY2(path.startsWith(m_tmp + u'/'), qPrintable(path));
        QVERIFY(path.endsWith(QStringLiteral(".txt")));
        QCOMPARE(opened.contents[0], file);
        // The file goes with the wizard.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(QDir(m_tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // Credentials are set, but the server speaks plain HTTP, so no request may carry them and the
    // log must not contain them.
    void loginOnlyOverHttps()
    {
        UpdateSettings().User = QStringLiteral("updateuser");
        UpdateSettings().Password = QStringLiteral("geheim-xyz");
        serveSigned(infFor(QStringLiteral("0.1"), "GVQ-Setup.UPD", "x"));
        runUpdate();
        QVERIFY(!m_server->requests.isEmpty());
        for (const QByteArray &r : m_server->requests)
            QVERIFY2(!r.toLower().contains("authorization"), r.constData());
        const QByteArray log = testsupport::readFile(JQVDat.IniPath + QStringLiteral("gvqupdatelog.txt"));
        QVERIFY(log.contains("gvq_update_2.inf"));
        QVERIFY(!log.contains("geheim-xyz") && !log.contains("updateuser"));
    }

    void cancelStopsDownload()
    {
        const QByteArray pkg = encryptPackage(kNewProgram);
        serveSigned(infFor(QStringLiteral("99.0"), "GVQ-Setup.UPD", pkg));
        // Same silent entry as the "no answer" check, with a long timeout, so only the cancel
        // click can end the download.
        m_server->files[QStringLiteral("/gvq/update/GVQ-Setup.UPD")] = {200, {}, -1, true};
        UpdateSettings().TimeoutMs = 60000;
        ShownDialogs msgs;
        QString download;
        bool available = false;
        UpdateWizardHandler prev = SetUpdateWizardHandler([&](TJQVWebUpdateWizard &W) {
            W.show();
            W.next();
            available = W.UpdateAvailable;
            // "Abbrechen" while the package is on its way.
            QTimer::singleShot(200, &W, [&W] { W.button(QWizard::CancelButton)->click(); });
            W.next();
            download = W.lDownload->text();
            return W.result();
        });
        RunWebUpdate(nullptr);
        SetUpdateWizardHandler(prev);
        QVERIFY(available);
        QCOMPARE(download, QStringLiteral("Das Herunterladen der Updates ist fehlgeschlagen"));
        QCOMPARE(testsupport::readFile(m_program), kOldProgram);
        // Cancelling the download does not end the program.
        QVERIFY(!Terminating);
    }
};

QTEST_MAIN(TestJQVWebUpdateWizard)
#include "tst_jqvwebupdatewizard.moc"
