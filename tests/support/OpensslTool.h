#pragma once

#include <QByteArray>
#include <QStringList>

namespace testsupport {

// Runs the openssl command line tool with args on input and returns what it printed, or
// "<openssl missing>" / "<openssl failed>", so that files the program writes are checked
// against an independent implementation.
QByteArray openssl(const QStringList &args, const QByteArray &input);

} // namespace testsupport
