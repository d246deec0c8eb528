#include "platform/db/DbError.h"

#include "jet/Error.h"

namespace db {

Error::Error(const QString &message, const QString &detail)
    : std::runtime_error(message.toStdString()), m_text(message), m_detail(detail)
{
}

Error Error::fromEngine(const jet::Error &e)
{
    using Kind = jet::Error::Kind;
    QString text;
    switch (e.kind()) {
    case Kind::Damaged:
        text = QStringLiteral("Die Datei ist beschädigt oder keine lesbare Notendatei.");
        break;
    case Kind::WrongPassword:
        text = QStringLiteral("Das Kennwort der Datenbank ist falsch.");
        break;
    case Kind::InUse:
        text = QStringLiteral("Die Datei wird von einem anderen Programm verwendet.");
        break;
    case Kind::NotWritable:
        text = QStringLiteral(
            "Die Datei darf nicht geschrieben werden (schreibgeschützt oder ohne Schreibrecht).");
        break;
    case Kind::DiskFull:
        text = QStringLiteral("Auf dem Datenträger ist nicht genug Platz, oder die Datei ist zu groß.");
        break;
    case Kind::Unindexable:
        text = QStringLiteral("Der Text enthält ein Zeichen, das die Sortierung der Datenbank nicht kennt.");
        break;
    case Kind::Unique:
        text =
            QStringLiteral("Der Wert ist in der Tabelle schon vorhanden und darf dort nur einmal vorkommen.");
        break;
    case Kind::Required:
        text = QStringLiteral("Ein Wert, den die Tabelle verlangt, fehlt.");
        break;
    case Kind::Relationship:
        text = QStringLiteral("Die Änderung verletzt eine Beziehung zwischen Tabellen der Datenbank.");
        break;
    case Kind::Other:
        text = QStringLiteral("Die Datenbank meldet einen Fehler.");
        break;
    }
    return Error(text, QString::fromStdString(e.what()));
}

} // namespace db
