// A process packing and unpacking a large grade file is killed at random moments: after every
// kill the database is whole, as x.gvq or inside an x.gvz that decrypts to it, no partial file
// carries either name, and what a kill leaves does not pile up.

#include "platform/zip/Archive.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>

class TestPackCrash : public QObject {
    Q_OBJECT

private slots:
    void killedPackerLosesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString gvq = dir.filePath("x.gvq");
        const QString zip = dir.filePath("x.gvz");
        const QString password = QStringLiteral("grün");

        // 24 MB: long enough to pack that kills land in every phase of it.
        QByteArray db;
        QRandomGenerator data(42);
        db.reserve(24 << 20);
        while (db.size() < (24 << 20)) {
            db += "Klasse 9b;Müller, Jörg;Mathematik;E-Kurs;2-;11;";
            for (int i = 0; i < 24; ++i)
                db += char(data.bounded(256));
        }
        testsupport::writeFile(gvq, db);
        qint64 size = 0;
        const quint32 crc = archive::fileCrc32(gvq, &size);

        QElapsedTimer clock;
        clock.start();
        int kills = 0, packed = 0, unpacked = 0, both = 0, leftovers = 0;
        auto *rng = QRandomGenerator::global();
        while (kills < 40 && clock.elapsed() < 90000) {
            QProcess child;
            child.start(QStringLiteral(GVQ_CRASH_PACKER), {dir.path(), password});
            QVERIFY(child.waitForStarted());
            QTest::qWait(int(rng->bounded(30, 2500)));
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished();
            ++kills;
            const QString err = QString::fromUtf8(child.readAllStandardError());
            QVERIFY2(err.isEmpty(), qPrintable(err));
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                packed += line.startsWith("packed");
                unpacked += line.startsWith("unpacked");
            }

            const bool hasGvq = QFile::exists(gvq);
            const bool hasZip = QFile::exists(zip);
            QVERIFY2(hasGvq || hasZip, "the grade file is gone");
            both += hasGvq && hasZip;
            if (hasGvq) {
                qint64 s = 0;
                QCOMPARE(archive::fileCrc32(gvq, &s), crc);
                QCOMPARE(s, size);
            }
            if (hasZip) {
                const archive::Reader r(zip);
                QCOMPARE(r.count(), 1);
                QCOMPARE(r.entry(0).name, QStringLiteral("x.gvq"));
                QCOMPARE(r.entry(0).size, size);
                QCOMPARE(r.verify(0, password), crc);
            }
            // What a kill leaves is hidden and never named like the grade file, and the next
            // packing or unpacking removes it: what lies there is never more than one killed
            // step's files.
            const QStringList hidden = QDir(dir.path()).entryList({".x.*"}, QDir::Files | QDir::Hidden);
            leftovers = std::max(leftovers, int(hidden.size()));
            QVERIFY2(hidden.size() <= 2, qPrintable(hidden.join(u' ')));
        }
        qInfo("pack crash test: %d kills in %.1f s; %d packs and %d unpacks finished between them; "
              "%d times both files were whole; at most %d hidden temporary files at a time",
              kills, clock.elapsed() / 1000.0, packed, unpacked, both, leftovers);
        QVERIFY(packed > 0 && unpacked > 0);
    }
};

QTEST_GUILESS_MAIN(TestPackCrash)
#include "tst_packcrash.moc"
