#pragma once

#include <QList>
#include <QString>

namespace crypto {

// The program's settings file: an ini text kept in memory in its own order, stored encrypted.
//
// The order of sections and keys is part of the file as the program has always written it,
// and keys such as "Höhe" or "Klassenübersicht 1/2" must stand as written, so this is a model
// of its own rather than QSettings (which sorts and escapes keys).
//
// Section names and keys are matched without regard to case. Writing a key replaces its value
// where it stands; a new key goes to the end of its section, a new section to the end of the
// file. Sections and keys nobody asks for stay where they are.
//
// On disk the ini text, in the ANSI code page, is encrypted with AES-256 in ECB mode and PKCS #7
// padding and stored as one line of Base64 followed by CR LF.
class EncryptedIniFile {
public:
    enum class LoadResult { Missing, Loaded };

    // The largest file load() reads: far more than any settings file of the program holds.
    static constexpr qint64 kMaxFileSize = 1 << 20;

    // Reads fileName into ini. A missing file leaves ini empty and is no error. A file that
    // exists but is not a settings file under key (empty, no Base64 line, not whole blocks,
    // bad padding, unreadable, larger than kMaxFileSize, not a regular file) raises
    // crypto::Error and leaves ini empty. Only the first line
    // counts; a byte-order mark (UTF-8, UTF-16) selects how that line is read.
    static LoadResult load(const QString &fileName, const QByteArray &key, EncryptedIniFile &ini);

    // Writes the whole file anew through os::writePrivateFileReplacing (a new file readable by
    // the owner only, a replaced one keeping its permissions), so a failure at any point leaves
    // the old file as it was. Raises crypto::Error on failure.
    void save(const QString &fileName, const QByteArray &key) const;

    // Ini text as the program writes and reads it (see parse() and toText()).
    static EncryptedIniFile parse(const QString &text);
    // One "[name]" line per section, one "key=value" line per key, an empty line after each
    // section; every line ends with CR LF.
    QString toText() const;

    bool isEmpty() const { return m_sections.isEmpty(); }
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sectionNames() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &def) const;
    // A value that is not a whole number in the 32-bit range gives def.
    int readInteger(const QString &section, const QString &key, int def) const;
    // Read as an integer: 0 is false, any other number true, anything else def.
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

private:
    struct Entry {
        QString key;
        QString value;
        bool hasValue = true; // false for a line without "=", written back as it stood
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };

    const Section *findSection(const QString &section) const;
    Section *findSection(const QString &section);
    static const Entry *findEntry(const Section &s, const QString &key);

    QList<Section> m_sections;
};

} // namespace crypto
