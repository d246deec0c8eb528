/*
 * Test helpers for files and the demo folder. Reading never fails and returns a marker instead.
 * Writing and running mkdemo report trouble as QtTest failures.
 */
#include "support/TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

namespace testsupport {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

bool writeDemo(const QString &dir)
{
    const QString mkdemo = QStringLiteral(GVQ_BINARY_DIR "/tools/mkdemo/mkdemo");
    if (!QFile::exists(mkdemo))
        return false;
    QProcess p;
    p.start(mkdemo, {dir});
    // QVERIFY and QCOMPARE return from the enclosing function on failure, so they need a void
    // function. The lambda gives them one, and writeDemo still returns true once the run was
    // attempted, with any failure already recorded.
    [&] {
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    }();
    return true;
}

} // namespace testsupport
