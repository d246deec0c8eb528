#pragma once

// BaseUtils2: File, version and text-encoding helpers.

#include "records/ctvbase2.h"
#include "platform/os/Codec.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// A write to a file that was opened fails (disk full, device gone). Raised by AppendLine; the
// reason is the system's text (os::systemErrorText).
class InOutError : public std::runtime_error {
public:
    InOutError(const QString &FN, const QString &Reason);
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};

TDateTime FileDateTime(const QString &FN);
QString FileDateTimeStr(const QString &FN);
qint64 FileSize64(const QString &FN);
QString FileVersionStr(const QString &FN);
QString AppVersionStr();

// A file nobody may write is reported as write-protected, a file locked by another program as in
// use; both count as in use.
bool IsFileInUse(const QString &FN, const QString &Caption, bool Report);
bool IsValidFileName(const QString &FN);
// Mode 1 reads; any other Mode creates or empties FN for writing, Mode 2 refusing a file in use.
bool OpenTextFileChecked(const QString &FN, QFile &F, int Mode);
bool DeleteFileStr(const QString &FN);
// BeforeReplace, when given, runs once the copy is complete, just before it replaces Dst; when it
// returns false Dst stays as it was and the result is false.
bool CopyFileChecked(const QString &Src, const QString &Dst, bool OnlyIfNewer,
                     const std::function<bool()> &BeforeReplace = {});
bool MoveFileChecked(const QString &Src, const QString &Dst);

void ListFiles(const QString &Dir, const QString &Mask, QStringList &List, bool WithPath);
void FindFiles(const QString &Dir, const QString &Mask, QStringList &List, bool Recursive, bool ClearList,
               bool StopAtFirst, bool NameOnly);

// Appends Line and CR LF in the ANSI code page; see AppendLines.
bool AppendLine(const QString &Line, const QString &FN, QString *Reason = nullptr);
// Appends every line of Lines, each followed by CR LF, in the ANSI code page and in one write:
// AppendLineBytes of EncodeLines.
bool AppendLines(const QStringList &Lines, const QString &FN, QString *Reason = nullptr);
// Every line of Lines followed by CR LF, in the ANSI code page: the bytes AppendLines writes.
QByteArray EncodeLines(const QStringList &Lines);
// Appends Bytes, whole lines as EncodeLines makes them, in one write, creating FN (readable and
// writable by its owner only) when it is missing. A file whose last line has no line end (cut
// off by a power failure) gets one first, so the new lines never continue it. False, with the
// system's reason in Reason, when FN cannot be opened or created: nothing is written. A write
// that fails raises InOutError after cutting FN back to its length before the call, so no
// part of a line stays to be glued to the next one.
bool AppendLineBytes(const QByteArray &Bytes, const QString &FN, QString *Reason = nullptr);

bool StreamStartsWith(QIODevice &Stream, const QByteArray &Signature);
os::TextEncoding DetectFileEncoding(const QString &FN);
// The encoding that the first bytes of a text announce (as DetectFileEncoding).
os::TextEncoding DetectTextEncoding(const QByteArray &Head);
// Mode 1 UTF-8, 2 UTF-16 little-endian, 3 by byte-order mark with UTF-8 lines recognised,
// any other: by a UTF-8 or UTF-16 byte-order mark, else the ANSI code page.
void LoadTextFile(const QString &FN, QStringList &List, int Mode);
// The same for bytes already read.
void TextLinesFromBytes(const QByteArray &Bytes, QStringList &List, int Mode);
