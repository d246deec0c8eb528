#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The bytes of a file, or "<missing>" when it cannot be read, so that a file that is not there
// never compares equal to expected content.
QByteArray readFile(const QString &path);

// Replaces the file's contents; a failed open or short write fails the running test.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace testsupport
