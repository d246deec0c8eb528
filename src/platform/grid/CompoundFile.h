#pragma once

#include <QByteArray>
#include <QString>

namespace grid {

// A compound file (the container of Office 97-2003 documents, version 3 with 512-byte sectors)
// holding one stream in its root storage. Streams shorter than the mini-stream cutoff are
// padded to it, so everything lives in regular sectors and no mini stream is needed; the
// formats stored this way end with their own end record and ignore the padding.
QByteArray compoundFileWithStream(const QString &streamName, const QByteArray &stream);

} // namespace grid
