#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The bytes of a file, or "<missing>" when it cannot be read, so that a file that is not there
// never compares equal to expected content.
QByteArray readFile(const QString &path);

// Replaces the file's contents; a failed open or short write fails the running test.
void writeFile(const QString &path, const QByteArray &bytes);

// The demo data folder of `make run`, written into dir by tools/mkdemo. False when mkdemo is not
// built (the caller skips); a run of mkdemo that fails fails the running test.
bool writeDemo(const QString &dir);

} // namespace testsupport
