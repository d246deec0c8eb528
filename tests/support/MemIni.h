#pragma once

#include "shared/BaseUtils2Forms.h"

#include <QList>
#include <QString>

// Settings values held in memory, in the order they were first written, for tests of code that
// reads and writes window sections. Sections and keys match without regard to case.
class MemIni final : public TIniAccess {
public:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    QString readString(const QString &section, const QString &key, const QString &def) const override;
    int readInteger(const QString &section, const QString &key, int def) const override;
    bool readBool(const QString &section, const QString &key, bool def) const override;
    void writeString(const QString &section, const QString &key, const QString &value) override;
    void writeInteger(const QString &section, const QString &key, int value) override;
    void writeBool(const QString &section, const QString &key, bool value) override;

    // Every key of a section in the order it was first written.
    QStringList keys(const QString &section) const;
    const QList<Entry> &entries() const { return m_entries; }

private:
    const Entry *find(const QString &section, const QString &key) const;

    QList<Entry> m_entries;
};
