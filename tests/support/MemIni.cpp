/*
 * Keeps settings as a flat list of section, key and value entries searched from the front, with
 * section and key matched without regard to case. Reads fall back to the caller's default when the
 * key is absent or, for numbers and flags, when the value does not parse. Writes replace the
 * matching entry's value or append a new entry, so the order of first writes is kept.
 */
#include "support/MemIni.h"

const MemIni::Entry *MemIni::find(const QString &section, const QString &key) const
{
    // The search is linear. writeString keeps at most one entry per section and key, so the first
    // match is the only one.
    for (const Entry &e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QString MemIni::readString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = find(section, key);
    return e ? e->value : def;
}

int MemIni::readInteger(const QString &section, const QString &key, int def) const
{
    const Entry *e = find(section, key);
    if (!e)
        return def;
    bool ok = false;
    // Only decimal is read and surrounding spaces are allowed: " 12 " reads 12, while "0x10" or
    // "abc" gives def.
    const int v = e->value.trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool MemIni::readBool(const QString &section, const QString &key, bool def) const
{
    const Entry *e = find(section, key);
    if (!e)
        return def;
    bool ok = false;
    const int v = e->value.trimmed().toInt(&ok, 10);
    // Any integer other than 0 counts as true, e.g. "2"; "true" is not a number and gives def.
    return ok ? v != 0 : def;
}

void MemIni::writeString(const QString &section, const QString &key, const QString &value)
{
    for (Entry &e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0 &&
            e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    m_entries.append({section, key, value});
}

void MemIni::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void MemIni::writeBool(const QString &section, const QString &key, bool value)
{
    // Flags are stored as "1" and "0", which readBool reads back.
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList MemIni::keys(const QString &section) const
{
    QStringList out;
    for (const Entry &e : m_entries)
        if (e.section.compare(section, Qt::CaseInsensitive) == 0)
            out << e.key;
    return out;
}
