/*
 * Runs the Python ZIP helper as a child process and returns its exit code and output. A missing
 * python3 or a run that does not finish comes back as marker text with exitCode left at -1.
 * zipEntries turns a successful inspect run into a JSON array.
 */
#include "support/ZipTool.h"

#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace testsupport {

ZipToolRun zipTool(const QStringList &args)
{
    ZipToolRun run;
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        run.output = "<python3 missing>";
        return run;
    }
    QProcess p;
    // Merged channels put stderr into output, so the helper's error message is what zipEntries
    // passes to qFail.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python, QStringList{QStringLiteral(GVQ_SOURCE_DIR "/tests/support/ziptool.py")} + args);
    if (!p.waitForFinished(120000)) {
        p.kill();
        run.output = "<ziptool did not finish>";
        return run;
    }
    // A crashed run gives -1, so it is never taken for a clean exit 0.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = p.readAll();
    return run;
}

QJsonArray zipEntries(const QString &archive, const QByteArray &password)
{
    const ZipToolRun r = zipTool({QStringLiteral("inspect"), archive, QString::fromLatin1(password.toHex())});
    // Any exit other than 0 fails here, including the -1 of a missing python3 or a time-out, with
    // the marker text as message.
    if (r.exitCode != 0) {
        QTest::qFail(r.output.constData(), __FILE__, __LINE__);
        return {};
    }
    // Output that is not a JSON array yields an empty array.
    return QJsonDocument::fromJson(r.output).array();
}

} // namespace testsupport
