#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QStringList>

namespace testsupport {

// Runs tests/support/ziptool.py, the independent readers and writers of ZIP archives (Python's
// zipfile, Info-ZIP zip and unzip), and returns its exit code and what it printed. Passwords
// and raw names go over as hex, so every byte arrives as it is.
struct ZipToolRun {
    int exitCode = -1;
    QByteArray output;
};
ZipToolRun zipTool(const QStringList &args);

// The entries of an archive as zipfile reads them with password (the bytes the cipher uses):
// name, method, flags, extra, crc, size, sha256. Fails the running test when it cannot read it.
QJsonArray zipEntries(const QString &archive, const QByteArray &password);

} // namespace testsupport
