/*
 * Runs openssl once with input on standard input and returns its standard output, or a marker text
 * when it cannot start or exits with a nonzero code.
 */
#include "support/OpensslTool.h"

#include <QProcess>

namespace testsupport {

QByteArray openssl(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start("openssl", args);
    if (!p.waitForStarted())
        return "<openssl missing>";
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished();
    return p.exitCode() == 0 ? p.readAllStandardOutput() : "<openssl failed>";
}

} // namespace testsupport
