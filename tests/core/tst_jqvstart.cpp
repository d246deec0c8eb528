/*
 * Checks that ReadParams turns command-line arguments into the program folder, the data folder,
 * the start user and the start password. It also checks that InitPaths then derives every other
 * folder and file name from the data folder. Each test runs inside a fresh "Work" folder under one
 * shared temporary folder, so an empty expected path means that working folder with a trailing
 * slash. The data-driven test needs ReadParams, then InitPaths, then IniFileName, in that order.
 * Further tests cover folder creation, existing files and the program's short name.
 */
#include "core/JQVStart.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class TestStart : public QObject {
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Saved by init and restored by cleanup, so no test stays inside a folder that cleanup is
    // about to delete.
    QString m_oldCwd;
    QString m_cwd; // the current directory while a test runs, with '/'

private slots:
    // Gives every test its own empty "Work" folder and makes it the current directory.
    void init()
    {
        // m_tmp is created once with the test object, so this fails for every test if the system
        // gives no temporary folder.
        QVERIFY(m_tmp.isValid());
        m_oldCwd = QDir::currentPath();
        m_cwd = m_tmp.path() + QStringLiteral("/Work");
        QVERIFY(QDir().mkpath(m_cwd));
        QVERIFY(QDir::setCurrent(m_cwd));
        // The slash is added only after setCurrent, because every expected folder path ends in
        // '/', for example tmp + "/Work/".
        m_cwd += u'/';
    }
    void cleanup()
    {
        // The working folder is left first, so the folder being removed is not the current one.
        QDir::setCurrent(m_oldCwd);
        QDir(m_tmp.path()).removeRecursively();
        // m_tmp is shared by all tests and removeRecursively also deletes its root, so the root is
        // made again for the next init.
        QDir().mkpath(m_tmp.path());
    }

    void folders_data()
    {
        // "@" in an argument or an expected path stands for the temporary folder.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("jqvPath"); // empty: the current directory
        QTest::addColumn<QString>("svPath");  // empty: the current directory
        QTest::addColumn<QString>("startBN");
        QTest::addColumn<QString>("startPW");

        // Without arguments, every path falls back to the current directory.
        QTest::newRow("no arguments") << QStringList() << ""
                                      << ""
                                      << ""
                                      << "";
        QTest::newRow("SV=") << QStringList{"SV=@/Noten"} << ""
                             << "@/Noten/"
                             << ""
                             << "";
        QTest::newRow("sv= in small letters") << QStringList{"sv=@/Noten"} << ""
                                              << "@/Noten/"
                                              << ""
                                              << "";
        // The marker is found inside an argument, not only at its start, and in any letter case.
        QTest::newRow("marker inside") << QStringList{"/Sv=@/Noten"} << ""
                                       << "@/Noten/"
                                       << ""
                                       << "";
        // Only the marker's case is ignored: the value keeps its letters as written.
        QTest::newRow("value as written") << QStringList{"SV=@/NoTen"} << ""
                                          << "@/NoTen/"
                                          << ""
                                          << "";
        // A value that already ends in '/' gets no second slash.
        QTest::newRow("slash kept") << QStringList{"SV=@/Noten/"} << ""
                                    << "@/Noten/"
                                    << ""
                                    << "";
        QTest::newRow("JQV= alone") << QStringList{"JQV=@/Prog"} << "@/Prog/"
                                    << "@/Prog/"
                                    << ""
                                    << "";
        QTest::newRow("jqv= with SV=") << QStringList{"jqv=@/Prog", "SV=@/Daten"} << "@/Prog/"
                                       << "@/Daten/"
                                       << ""
                                       << "";
        // An empty value counts as no value, so the data folder is the current directory.
        QTest::newRow("empty SV=") << QStringList{"SV="} << ""
                                   << ""
                                   << ""
                                   << "";
        // One argument can set two things: SV takes everything after "SV=", including "BN=7", and
        // BN takes "7".
        QTest::newRow("two markers in one") << QStringList{"SV=@/BN=7"} << ""
                                            << "@/BN=7/"
                                            << "7"
                                            << "";
        QTest::newRow("later wins") << QStringList{"SV=@/A", "sv=@/B"} << ""
                                    << "@/B/"
                                    << ""
                                    << "";
        // A later empty SV= clears an earlier value instead of being ignored.
        QTest::newRow("later empty wins") << QStringList{"SV=@/A", "SV="} << ""
                                          << ""
                                          << ""
                                          << "";
        // The value runs from the first "pw=" to the end of the argument, so the second "pw=" is
        // part of it.
        QTest::newRow("first occurrence") << QStringList{"pw=a pw=b"} << ""
                                          << ""
                                          << ""
                                          << "a pw=b";
        QTest::newRow("BN PW GVQ_LD") << QStringList{"BN=Lehrer", "Pw=Geheim", "gvq_ld"} << ""
                                      << ""
                                      << "Lehrer"
                                      << "Geheim";
    }
    void folders()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, jqvPath);
        QFETCH(QString, svPath);
        QFETCH(QString, startBN);
        QFETCH(QString, startPW);
        // Arguments get the real temporary path before parsing, because ReadParams sees only
        // finished paths.
        for (QString &a : args)
            a.replace(u'@', m_tmp.path());
        // Turns an expected column into a real path, for example "@/Noten/" into tmp + "/Noten/",
        // and "" into the working folder.
        const auto expand = [this](QString p) { return p.isEmpty() ? m_cwd : p.replace(u'@', m_tmp.path()); };
        // An empty SV column means the data folder equals the program folder; both are empty in
        // most rows, which means the working folder.
        if (svPath.isEmpty())
            svPath = jqvPath;

        TJQVDat dat = InitialJQVDat();
        // "stale" shows that SVPath is set anew even when no SV= argument is given.
        dat.SVPath = "stale";
        // GVQ_LD starts false and must be true after ReadParams in every row, including rows
        // without a "gvq_ld" argument.
        dat.GVQ_LD = false;
        ReadParams(dat, args);
        QCOMPARE(dat.JQVPath, expand(jqvPath));
        QCOMPARE(dat.StartBN, startBN);
        QCOMPARE(dat.StartPW, startPW);
        QVERIFY(dat.GVQ_LD);

        // InitPaths must run after ReadParams, since every path it sets is built from the SVPath
        // that ReadParams left.
        InitPaths(dat);
        const QString sv = expand(svPath);
        const QString ini = sv + "Ini/";
        QCOMPARE(dat.SVPath, sv);
        QCOMPARE(dat.IniPath, ini);
        // InitPaths creates the Ini folder, not only its name.
        QVERIFY(QFileInfo(ini).isDir());
        QCOMPARE(dat.TempPath, sv);
        QCOMPARE(dat.HelpPath, ini);
        QCOMPARE(dat.KeyPath, sv);
        QCOMPARE(dat.NotenPath, sv);
        QCOMPARE(dat.ArchivPath, sv);
        QCOMPARE(dat.ProtPath, sv);
        QCOMPARE(dat.LProtFN, sv + "LProt.Dat");
        QCOMPARE(dat.PubKeySchuleFN, sv + "schule.pkr");
        QCOMPARE(dat.LADatenFN, ini + "lernabschnittsdaten.dat");
        QCOMPARE(dat.ASVBemFN, ini + "asv.csv");
        // Only year groups 5 and 10 are sampled; each competency file name ends in its year-group
        // number.
        QCOMPARE(dat.KompFN[5], ini + "kompetenzen5.csv");
        QCOMPARE(dat.KompFN[10], ini + "kompetenzen10.csv");
        QCOMPARE(IniFileName(dat), ini + "GVQ.ini");
    }

    // With the parent "fehlt" missing, no folder is created at all, yet SVPath and IniPath are
    // still set from the argument.
    void foldersAreMadeOneLevelDeep()
    {
        TJQVDat dat = InitialJQVDat();
        ReadParams(dat, {"SV=" + m_tmp.path() + "/fehlt/Noten"});
        InitPaths(dat);
        QCOMPARE(dat.SVPath, m_tmp.path() + "/fehlt/Noten/");
        QVERIFY(!QFileInfo::exists(m_tmp.path() + "/fehlt"));
        QCOMPARE(dat.IniPath, m_tmp.path() + "/fehlt/Noten/Ini/");
    }

    // A one-byte GVQ.ini written beforehand must still have one byte after InitPaths, so existing
    // folders and files are not rewritten.
    void existingFoldersAreLeftAlone()
    {
        const QString sv = m_tmp.path() + "/Daten/";
        QVERIFY(QDir().mkpath(sv + "Ini"));
        QFile keep(sv + "Ini/GVQ.ini");
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.write("x");
        keep.close();
        TJQVDat dat = InitialJQVDat();
        ReadParams(dat, {"SV=" + sv});
        InitPaths(dat);
        QCOMPARE(IniFileName(dat), sv + "Ini/GVQ.ini");
        QCOMPARE(QFileInfo(IniFileName(dat)).size(), 1);
    }

    void shortName() { QCOMPARE(GetProgKuerzel(), QString("GVQ")); }
};

QTEST_GUILESS_MAIN(TestStart)
#include "tst_jqvstart.moc"
