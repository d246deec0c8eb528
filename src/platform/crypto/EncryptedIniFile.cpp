/*
 * Holds an ini text as an ordered list of sections and entries, and moves it between memory, ini
 * text and the encrypted file. load reads at most kMaxFileSize bytes and takes the first line,
 * which it Base64-decodes and AES-decrypts before handing the ANSI text to parse. save runs
 * toText, ANSI, AES and Base64 the other way and replaces the file in one write. The read and
 * write methods find sections and keys case-insensitively through findSection and findEntry, and
 * writes change the list in place, so the file's order survives a load and save.
 */
#include "platform/crypto/EncryptedIniFile.h"

#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/os/Codec.h"
#include "platform/os/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

namespace crypto {

namespace {

// Trimming as the ini text has always been trimmed: every character up to blank goes.
QString trimmed(QStringView s)
{
    qsizetype b = 0, e = s.size();
    // Every code unit up to 32 counts as blank, so tabs and other control characters are trimmed
    // along with spaces.
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b).toString();
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whole numbers as the settings have always accepted them: decimal with an optional sign,
// or hexadecimal written "$1F" or "0x1F"; all within the 32-bit range.
bool parseInteger(const QString &text, int &out)
{
    QStringView s(text);
    bool negative = false;
    // The sign comes before any hex prefix: "-$1F" reads as -31, while "$-1F" fails because "-" is
    // no digit.
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        negative = s.startsWith(u'-');
        s = s.mid(1);
    }
    int base = 10;
    if (s.startsWith(u'$')) {
        base = 16;
        s = s.mid(1);
    } else if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        base = 16;
        s = s.mid(2);
    }
    if (s.isEmpty())
        return false;
    qint64 value = 0;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0 || digit >= base)
            return false;
        value = value * base + digit;
        // The bound is INT_MAX + 1 so that "-2147483648" still passes here; checking after every
        // digit keeps a long string from overflowing qint64.
        if (value > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        value = -value;
    // Only a positive 2147483648 is left to reject here; negated, the same magnitude is INT_MIN
    // and is kept.
    if (value > std::numeric_limits<int>::max())
        return false;
    out = int(value);
    return true;
}

// Lines end with CR LF, LF or CR alone.
QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // A CR directly followed by LF is one line end, so CR LF yields no empty line between
        // them.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A last line without a line end still counts; text that ends in a line end adds no empty
    // line.
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

} // namespace

EncryptedIniFile EncryptedIniFile::parse(const QString &text)
{
    EncryptedIniFile ini;
    Section *current = nullptr;
    for (QStringView raw : splitLines(text)) {
        const QString line = trimmed(raw);
        // Comment lines, like empty lines, are dropped here, so toText never writes them back.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            // The name inside the brackets is trimmed, so "[ Main ]" gives "Main". A repeated name
            // makes a second section, but the lookups only ever find the first.
            ini.m_sections.append(Section{trimmed(QStringView(line).mid(1, line.size() - 2)), {}});
            // The pointer is taken anew after each append, because appending to m_sections may
            // move its elements.
            current = &ini.m_sections.last();
            continue;
        }
        if (!current)
            continue; // nothing before the first section belongs to any of them
        // Only the first "=" splits, so a value may itself hold "="; key and value are trimmed
        // separately.
        const qsizetype eq = line.indexOf(u'=');
        // A line without "=" is kept as a bare key with hasValue false and is written back as it
        // stood.
        if (eq < 0)
            current->entries.append(Entry{line, QString(), false});
        else
            current->entries.append(
                Entry{trimmed(QStringView(line).left(eq)), trimmed(QStringView(line).mid(eq + 1)), true});
    }
    return ini;
}

QString EncryptedIniFile::toText() const
{
    QString out;
    for (const Section &s : m_sections) {
        out += u'[' + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries) {
            out += e.key;
            if (e.hasValue)
                out += u'=' + e.value;
            out += QLatin1String("\r\n");
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

const EncryptedIniFile::Section *EncryptedIniFile::findSection(const QString &section) const
{
    for (const Section &s : m_sections)
        if (sameText(s.name, section))
            return &s;
    return nullptr;
}

EncryptedIniFile::Section *EncryptedIniFile::findSection(const QString &section)
{
    // Reuses the const search; this object is not const here, so the found section may be handed
    // out as writable.
    return const_cast<Section *>(std::as_const(*this).findSection(section));
}

const EncryptedIniFile::Entry *EncryptedIniFile::findEntry(const Section &s, const QString &key)
{
    for (const Entry &e : s.entries)
        if (sameText(e.key, key))
            return &e;
    return nullptr;
}

bool EncryptedIniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool EncryptedIniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findEntry(*s, key);
}

QStringList EncryptedIniFile::sectionNames() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList EncryptedIniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            names << e.key;
    return names;
}

QString EncryptedIniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    const Entry *e = s ? findEntry(*s, key) : nullptr;
    return e ? e->value : def;
}

int EncryptedIniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int value = 0;
    // A missing key reads as an empty string, which parseInteger refuses, so def is returned;
    // "12a" or "3000000000" give def too.
    return parseInteger(readString(section, key, QString()), value) ? value : def;
}

bool EncryptedIniFile::readBool(const QString &section, const QString &key, bool def) const
{
    int value = 0;
    // Any integer form counts, so "$0" and "0x0" read as false and "-1" as true.
    return parseInteger(readString(section, key, QString()), value) ? value != 0 : def;
}

void EncryptedIniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        // A new section takes the spelling passed in, while an existing one keeps the spelling
        // from the file.
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries) {
        // Only the first matching key is replaced, and a later duplicate in the section stays as
        // it was. A bare key line gains its "=" and value from now on.
        if (sameText(e.key, key)) {
            e.value = value;
            e.hasValue = true;
            return;
        }
    }
    s->entries.append(Entry{key, value, true});
}

void EncryptedIniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void EncryptedIniFile::writeBool(const QString &section, const QString &key, bool value)
{
    // Stored as "1" and "0", which readBool reads back through parseInteger.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {

std::string text(const QString &s)
{
    return s.toStdString();
}

// The first line of the file as text. A byte-order mark says how to read it; without one it
// is the ANSI code page.
QString firstLine(const QByteArray &bytes)
{
    QString content;
    // The mark is cut off before decoding so it does not end up in the line; only UTF-8 and UTF-16
    // marks are recognised.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        content = os::Codec::decode(QByteArrayView(bytes).sliced(3), os::TextEncoding::Utf8);
    else if (bytes.startsWith("\xFF\xFE"))
        content = os::Codec::decode(QByteArrayView(bytes).sliced(2), os::TextEncoding::Utf16LE);
    else if (bytes.startsWith("\xFE\xFF"))
        content = os::Codec::decode(QByteArrayView(bytes).sliced(2), os::TextEncoding::Utf16BE);
    else
        content = os::Codec::fromAnsi(bytes);
    const QList<QStringView> lines = splitLines(content);
    // Only empty content has no line at all; splitLines gives at least one line for anything else.
    if (lines.isEmpty())
        throw Error("Die Datei enthält keine Zeile");
    return lines.first().toString();
}

} // namespace

EncryptedIniFile::LoadResult EncryptedIniFile::load(const QString &fileName, const QByteArray &key,
                                                    EncryptedIniFile &ini)
{
    // Reset first, so ini stays empty on every way out, exceptions included.
    ini = EncryptedIniFile();
    if (!QFileInfo::exists(fileName))
        return LoadResult::Missing;
    // A settings file holds a few kilobytes. Anything that is no file (a named pipe would block
    // the start-up, a link to /dev/zero would be read without end) or far larger is refused as
    // a damaged file is, unread.
    QString why;
    const std::optional<QByteArray> read = os::readRegularFile(fileName, kMaxFileSize, &why);
    if (!read)
        throw Error("Die Datei " + text(fileName) + " lässt sich nicht lesen: " + text(why));
    const QByteArray &bytes = *read;

    const QString line = firstLine(bytes);
    // A character beyond ASCII cannot be Base64, so it is refused before toLatin1 narrows the line
    // to bytes.
    for (QChar c : line)
        if (c.unicode() > 127)
            throw Error("Die erste Zeile ist kein Base64-Text");
    const std::optional<QByteArray> cipher = crypto::fromBase64(line.toLatin1());
    if (!cipher)
        throw Error("Die erste Zeile ist kein Base64-Text");
    // Decryption errors propagate unchanged; ini is still empty then, because parse has not run.
    const QByteArray plain = aesEcbDecrypt(key, *cipher);
    ini = parse(os::Codec::fromAnsi(plain));
    return LoadResult::Loaded;
}

void EncryptedIniFile::save(const QString &fileName, const QByteArray &key) const
{
    // The file is one Base64 line followed by CR LF, the form that firstLine and fromBase64 read
    // back.
    const QByteArray content = toBase64(aesEcbEncrypt(key, os::Codec::toAnsi(toText()))) + "\r\n";
    // Checked only to choose the wording of the error message.
    const bool existed = QFileInfo::exists(fileName);
    QString why;
    // The settings hold credentials, encrypted or not: the owner alone may read a new file. One
    // that is there keeps its permissions, so its owner is not locked out of it.
    if (!os::writePrivateFileReplacing(fileName, content, &why))
        throw Error("Die Datei " + text(fileName) +
                    (existed ? " lässt sich nicht ersetzen: " : " lässt sich nicht anlegen: ") + text(why));
}

} // namespace crypto
