/*
 * File helpers built on Qt and POSIX calls: file time, size and version queries, in-use checks
 * that can report to the user, guarded copy and move, listing and searching plain files by a
 * case-blind mask, appending whole lines, and loading text files with encoding detection. Searches
 * go through findIn, which recurses with one set of visited device and inode pairs and one done
 * flag shared across the whole call. Appending runs AppendLine, AppendLines, EncodeLines and then
 * AppendLineBytes, which reads the file's last byte through lineEndBefore before it writes.
 * Loading runs LoadTextFile into TextLinesFromBytes, which picks an encoding by Mode, decodes the
 * bytes and splits them at CR, LF or CR LF.
 */
#include "shared/BaseUtils2Files.h"

#include "platform/os/DateTime.h"
#include "platform/os/Files.h"
#include "shared/BaseUtils2Text.h"
#include "shared/MsgBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QChar kSlash = QLatin1Char('/');

// Paths below are joined by plain concatenation, so every folder must end in "/": "a/b" becomes
// "a/b/", and "a/b/" stays as it is.
QString withSlash(const QString &dir)
{
    return dir.endsWith(kSlash) ? dir : dir + kSlash;
}

bool hasWildcard(const QString &s)
{
    return s.contains(QLatin1Char('*')) || s.contains(QLatin1Char('?'));
}

// File masks match without regard to case, and "*.*" takes every name, dot or not.
bool matchesMask(const QString &name, const QString &mask)
{
    if (mask.isEmpty() || mask == QStringLiteral("*.*"))
        return true;
    return MatchesWildcard(name, mask, false);
}

// Entries are requested with QDir::Hidden, so whether a name is hidden is decided here, by its
// leading dot alone.
bool isHidden(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

// The plain files of dir matching mask, in the order the file system gives them.
QStringList plainFiles(const QString &dir, const QString &mask)
{
    QStringList names;
    QDir d(dir);
    // System is requested so that such entries are seen at all; isFile then keeps only regular
    // files and links to them.
    for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        const QString name = fi.fileName();
        if (!isHidden(name) && fi.isFile() && matchesMask(name, mask))
            names << name;
    }
    return names;
}

// Embedded quotes are doubled, so O'Neil becomes 'O''Neil'.
QString quotedStr(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// Reduces a time to the two-second steps of a DOS file time; times it cannot hold keep theirs.
QDateTime dosResolution(const QDateTime &t)
{
    // A DOS date covers only the years 1980 to 2107. Inside that range, 10:15:37 becomes 10:15:36.
    if (t.date().year() < 1980 || t.date().year() > 2107)
        return t;
    const QTime time = t.time();
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), time.second() - time.second() % 2));
}

void findIn(const QString &dir, const QString &mask, QStringList &list, bool recursive, bool stopAtFirst,
            bool nameOnly, QSet<QPair<quint64, quint64>> &visited, bool &done)
{
    struct stat st {};
    // If stat fails, the folder is still searched but is not recorded.
    if (::stat(QFile::encodeName(dir).constData(), &st) == 0) {
        // A folder reached again through a link would be searched for ever.
        const QPair<quint64, quint64> id(st.st_dev, st.st_ino);
        if (visited.contains(id))
            return;
        visited.insert(id);
    }
    for (const QString &name : plainFiles(dir, mask)) {
        list << (nameOnly ? name : dir + name);
        // The first match ends the whole search: done makes every caller up the recursion return
        // too.
        if (stopAtFirst) {
            done = true;
            return;
        }
    }
    if (!recursive)
        return;
    QDir d(dir);
    // QDir::Dirs also lists links to folders, which is why the visited set is needed.
    for (const QString &sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted)) {
        if (isHidden(sub))
            continue;
        findIn(dir + sub + kSlash, mask, list, recursive, stopAtFirst, nameOnly, visited, done);
        if (done)
            return;
    }
}

} // namespace

// Gives 0 for a missing file or one without a valid time. Readable files are rounded to two
// seconds, and unreadable ones keep their exact time.
TDateTime FileDateTime(const QString &FN)
{
    if (!os::fileExists(FN))
        return 0;
    const QDateTime t = os::lastWriteTime(FN);
    if (!t.isValid())
        return 0;
    return os::toDays(os::isReadable(FN) ? dosResolution(t) : t);
}

QString FileDateTimeStr(const QString &FN)
{
    if (!os::fileExists(FN))
        return {};
    // Built from FileDateTime, so the text carries the same rounding. CopyFileChecked compares
    // these texts.
    return os::Regional::formatDateTime(os::fromDays(FileDateTime(FN)));
}

qint64 FileSize64(const QString &FN)
{
    const QFileInfo fi(FN);
    // A name with "*" or "?" is a mask. The first entry that matches, in file-system order, gives
    // the size. Unlike the listings, names with a dot and folders count here (folders as 0), and
    // -1 means no match.
    if (hasWildcard(fi.fileName())) {
        QDir d(fi.absolutePath());
        for (const QFileInfo &e : d.entryInfoList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            if (matchesMask(e.fileName(), fi.fileName()))
                return e.isDir() ? 0 : e.size();
        }
        return -1;
    }
    if (!fi.exists())
        return -1;
    return fi.isDir() ? 0 : fi.size();
}

QString FileVersionStr(const QString &FN)
{
    // Only the program's own file carries a version: the one it was built with.
    if (!os::fileExists(FN) || !os::isOwnExecutable(FN))
        return QStringLiteral("?");
    return os::programVersion();
}

QString AppVersionStr()
{
    return os::programVersion();
}

bool IsFileInUse(const QString &FN, const QString &Caption, bool Report)
{
    if (!os::fileExists(FN))
        return false;
    const os::FileUse use = os::fileUse(FN);
    if (use == os::FileUse::Free)
        return false;
    // A message is shown only when Report is set; an empty Caption falls back to "Konflikt".
    if (Report) {
        const QString caption = Caption.isEmpty() ? QStringLiteral("Konflikt") : Caption;
        // A read-only file is nobody's fault but its bits: "in use" would send the teacher
        // looking for a program that holds it.
        if (use == os::FileUse::WriteProtected)
            ShowMsgEx(caption, QStringLiteral("Fehler: Datei schreibgeschützt!"),
                      QStringLiteral("Die Datei ") + quotedStr(FN) + QStringLiteral(" ist schreibgeschützt!"),
                      MsgKind::Error, MsgButton::OK);
        else
            ShowMsgEx(caption, QStringLiteral("Fehler: Gemeinsamer Dateizugriff!"),
                      QStringLiteral("Die Datei ") + quotedStr(FN) +
                          QStringLiteral(" wird bereits verwendet!"),
                      MsgKind::Error, MsgButton::OK);
    }
    return true;
}

bool IsValidFileName(const QString &FN)
{
    // A name needs a folder part that exists as a directory. The name part may hold no control
    // character below 32 and none of the listed characters, so "/tmp/a:b" is refused.
    const qsizetype slash = FN.lastIndexOf(kSlash);
    if (slash < 0)
        return false;
    const QString folder = FN.left(slash + 1);
    const QString name = FN.mid(slash + 1);
    if (!QFileInfo(folder).isDir())
        return false;
    static const QString forbidden = QStringLiteral("\"*/:<>?\\|");
    for (QChar c : name) {
        if (c.unicode() < 32 || forbidden.contains(c))
            return false;
    }
    return true;
}

bool OpenTextFileChecked(const QString &FN, QFile &F, int Mode)
{
    // A file already open in F is closed first, so one QFile can be reused for another name.
    if (F.isOpen())
        F.close();
    F.setFileName(FN);
    bool ok;
    if (Mode == 1) {
        ok = F.open(QIODevice::ReadOnly);
    } else {
        // When the file is in use, IsFileInUse has already shown its message, so the open message
        // below is not shown as well.
        if (Mode == 2 && IsFileInUse(FN, QStringLiteral("Datei öffnen"), true))
            return false;
        ok = F.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    if (!ok) {
        ShowMsg(QStringLiteral("Die Datei\r") + FN + QStringLiteral("\rkann nicht geöffnet werden!"),
                MsgKind::Error, MsgButton::OK);
    }
    return ok;
}

bool DeleteFileStr(const QString &FN)
{
    return os::fileExists(FN) && QFile::remove(FN);
}

bool CopyFileChecked(const QString &Src, const QString &Dst, bool OnlyIfNewer,
                     const std::function<bool()> &BeforeReplace)
{
    if (!os::fileExists(Src))
        return false;
    // Names that differ only in case count as the same file.
    if (UpperStr(Src) == UpperStr(Dst))
        return false;
    // The same file under another name (a link, "./", a second mount): copying it onto itself
    // and then deleting the source would lose it.
    if (os::isSameFile(Src, Dst))
        return false;
    // Both ends are checked for use before any date comparison, so a file in use is reported even
    // when no copy would happen.
    if (IsFileInUse(Src, QStringLiteral("Kopieren"), true))
        return false;
    if (os::fileExists(Dst) && IsFileInUse(Dst, QStringLiteral("Kopieren"), true))
        return false;
    if (OnlyIfNewer && !IsLaterDateTimeStr(FileDateTimeStr(Src), FileDateTimeStr(Dst)))
        return false;
    return os::copyFileReplacing(Src, Dst, nullptr, BeforeReplace);
}

bool MoveFileChecked(const QString &Src, const QString &Dst)
{
    // The source is deleted only after a successful copy. If the delete fails, both files remain
    // and the result is false.
    if (!CopyFileChecked(Src, Dst, false))
        return false;
    return DeleteFileStr(Src);
}

void ListFiles(const QString &Dir, const QString &Mask, QStringList &List, bool WithPath)
{
    // List is emptied even when Dir is no folder.
    List.clear();
    const QString dir = withSlash(Dir);
    if (!QFileInfo(dir).isDir())
        return;
    for (const QString &name : plainFiles(dir, Mask))
        List << (WithPath ? dir + name : name);
}

void FindFiles(const QString &Dir, const QString &Mask, QStringList &List, bool Recursive, bool ClearList,
               bool StopAtFirst, bool NameOnly)
{
    // With ClearList off, several calls can collect into one list. An empty Dir adds nothing.
    if (ClearList)
        List.clear();
    if (Dir.isEmpty())
        return;
    // The visited set lives for one call, so a folder is searched at most once per call, whichever
    // links lead to it.
    QSet<QPair<quint64, quint64>> visited;
    bool done = false;
    findIn(withSlash(Dir), Mask, List, Recursive, StopAtFirst, NameOnly, visited, done);
}

// The what() text carries the prefix and the name, while reason() keeps the system's text alone
// for display.
InOutError::InOutError(const QString &FN, const QString &Reason)
    : std::runtime_error(("Ein-/Ausgabefehler: " + FN + ": " + Reason).toStdString()), m_reason(Reason)
{
}

bool AppendLine(const QString &Line, const QString &FN, QString *Reason)
{
    return AppendLines(QStringList{Line}, FN, Reason);
}

bool AppendLines(const QStringList &Lines, const QString &FN, QString *Reason)
{
    return AppendLineBytes(EncodeLines(Lines), FN, Reason);
}

QByteArray EncodeLines(const QStringList &Lines)
{
    // For {"a", "b"} this gives "a\r\nb\r\n", converted to ANSI as a whole.
    QString text;
    for (const QString &line : Lines)
        text += line + QStringLiteral("\r\n");
    return os::Codec::toAnsi(text);
}

namespace {

// What must go before new lines so that they start a line of their own: nothing after a line
// end or in an empty file, the LF of a CR LF cut after its CR, else a whole CR LF.
QByteArray lineEndBefore(int fd, off_t end)
{
    // An empty file, or an lseek that failed and gave -1, needs no line end.
    if (end <= 0)
        return {};
    char last = 0;
    ssize_t n;
    do {
        // pread leaves the file offset alone, and O_APPEND sends every write to the end anyway.
        n = ::pread(fd, &last, 1, end - 1);
    } while (n < 0 && errno == EINTR);
    // A file this program may append to but not read: its end cannot be seen, taken as whole.
    if (n != 1 || last == '\n')
        return {};
    return last == '\r' ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n");
}

} // namespace

bool AppendLineBytes(const QByteArray &Bytes, const QString &FN, QString *Reason)
{
    const QByteArray native = QFile::encodeName(FN);
    int fd;
    do {
        // Created for its owner only: the protocol holds pupils' names and grades. Opened for
        // reading too, to see how the file ends; a file that may only be written is written.
        fd = ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        // Write access alone is tried next. pread then fails on that descriptor, and lineEndBefore
        // adds nothing.
        if (fd < 0 && errno == EACCES)
            fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (Reason)
            *Reason = os::systemErrorText(errno);
        return false;
    }
    // start is the length before this call, the point to cut back to. When it is -1 no cut is
    // made.
    const off_t start = ::lseek(fd, 0, SEEK_END);
    const QByteArray lineEnd = lineEndBefore(fd, start);
    // A file ending in "x\r" gets "\n" first, and one ending in "x" gets "\r\n".
    const QByteArray bytes = lineEnd.isEmpty() ? Bytes : lineEnd + Bytes;
    qsizetype done = 0;
    int error = 0;
    // write may take only part of the bytes, so the loop continues from done. A write of zero
    // bytes counts as EIO, so the loop cannot spin.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    // A half-written line would be glued to the next one and read as one: the lines go
    // whole or not at all.
    if (error != 0 && start >= 0 && done > 0)
        while (::ftruncate(fd, start) != 0 && errno == EINTR) {
        }
    // A close error counts only when every write succeeded. EINTR from close is not treated as a
    // failure.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    // A write failure throws instead of returning false, because false means the file could not be
    // opened and nothing was written.
    if (error != 0)
        throw InOutError(FN, os::systemErrorText(error));
    return true;
}

bool StreamStartsWith(QIODevice &Stream, const QByteArray &Signature)
{
    // peek does not consume, so the stream stays where it was. A stream shorter than Signature
    // does not match.
    const QByteArray head = Stream.peek(Signature.size());
    return head.size() == Signature.size() && head == Signature;
}

os::TextEncoding DetectFileEncoding(const QString &FN)
{
    QFile f(FN);
    // A file that cannot be opened is taken as ANSI.
    if (!f.open(QIODevice::ReadOnly))
        return os::TextEncoding::Ansi;
    return DetectTextEncoding(f.peek(4));
}

os::TextEncoding DetectTextEncoding(const QByteArray &Head)
{
    // UTF-7 is recognised only here; the default mode of TextLinesFromBytes looks just for the
    // UTF-8 and UTF-16 marks.
    for (const char *utf7 : {"+/v8", "+/v9", "+/v+", "+/v/"}) {
        if (Head.startsWith(utf7))
            return os::TextEncoding::Utf7;
    }
    if (Head.startsWith("\xEF\xBB\xBF"))
        return os::TextEncoding::Utf8;
    if (Head.startsWith("\xFF\xFE"))
        return os::TextEncoding::Utf16LE;
    if (Head.startsWith("\xFE\xFF"))
        return os::TextEncoding::Utf16BE;
    return os::TextEncoding::Ansi;
}

void LoadTextFile(const QString &FN, QStringList &List, int Mode)
{
    // A missing or unreadable file leaves List exactly as it was, not cleared.
    if (!os::fileExists(FN))
        return;
    QFile f(FN);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    f.close();
    TextLinesFromBytes(bytes, List, Mode);
}

void TextLinesFromBytes(const QByteArray &Bytes, QStringList &List, int Mode)
{
    os::TextEncoding encoding;
    switch (Mode) {
    case 1:
        encoding = os::TextEncoding::Utf8;
        break;
    case 2:
        encoding = os::TextEncoding::Utf16LE;
        break;
    case 3:
        encoding = DetectTextEncoding(Bytes.left(4));
        break;
    default:
        encoding = Bytes.startsWith("\xEF\xBB\xBF") ? os::TextEncoding::Utf8
                   : Bytes.startsWith("\xFF\xFE")   ? os::TextEncoding::Utf16LE
                   : Bytes.startsWith("\xFE\xFF")   ? os::TextEncoding::Utf16BE
                                                    : os::TextEncoding::Ansi;
        break;
    }
    QString text = os::Codec::decode(Bytes, encoding);
    // A byte-order mark left at the start by the decoder is dropped, so the first line never
    // starts with it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QStringList lines;
    qsizetype start = 0;
    // "a\r\nb\rc\n" gives a, b, c: a final line end adds no empty line, while "a\n\n" gives "a"
    // and "".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);

    // Each line is turned back into ANSI bytes. If those bytes classify as UTF-8, the line is
    // decoded from them again, so UTF-8 lines in a file without a mark come out right one by one.
    if (Mode == 3) {
        for (QString &line : lines) {
            const QByteArray ansi = os::Codec::toAnsi(line);
            if (os::Codec::classifyUtf8(ansi) == os::Utf8Kind::Utf8)
                line = QString::fromUtf8(ansi);
        }
    }
    // List is replaced as a whole, never appended to.
    List = lines;
}
