/*
 * Builds the German user-facing texts of db::Error. The constructor keeps the text and detail
 * beside the std::runtime_error message. fromEngine maps each engine error kind to one sentence
 * and passes the engine's own what() along as the detail. Range failures take their wording from
 * the column limit the engine reports, with numbers formatted for German readers.
 */
#include "platform/db/DbError.h"

#include "jet/Error.h"
#include "platform/os/Files.h"

#include <QFile>

#include <cmath>

namespace db {

namespace {

// A limit as the user writes numbers: whole numbers in full, others with a decimal comma.
QString number(double x)
{
    // Whole values below 1e15 in magnitude fit a qint64 exactly and print without a fraction, so
    // 255.0 gives "255". Other values use three significant digits, so 0.125 gives "0,125".
    if (std::fabs(x) < 1e15 && x == std::trunc(x))
        return QString::number(qint64(x));
    return QString::number(x, 'g', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString outOfRangeText(const std::optional<jet::Error::ColumnLimit> &limit)
{
    using Unit = jet::Error::ColumnLimit::Unit;
    // Without a reported limit neither the field nor the range is known, so only the general
    // sentence is possible.
    if (!limit)
        return QStringLiteral("Der Wert ist für sein Feld zu lang oder zu groß.");
    const QString field = QStringLiteral("Feld '%1': ").arg(QString::fromStdString(limit->column));
    switch (limit->unit) {
    case Unit::Characters:
        return field + QStringLiteral("Der Text ist zu lang: höchstens %1 Zeichen.").arg(number(limit->highest));
    case Unit::Bytes:
        return field + QStringLiteral("Die Daten sind zu lang: höchstens %1 Bytes.").arg(number(limit->highest));
    // Number limits leave the switch and reach the range sentence below, which names both lowest
    // and highest.
    case Unit::Number:
        break;
    }
    return field + QStringLiteral("Die Zahl liegt außerhalb des erlaubten Bereichs: von %1 bis %2.")
                       .arg(number(limit->lowest), number(limit->highest));
}

} // namespace

// m_text keeps the message as a QString, so text() returns it without converting back from the
// std::string held by what().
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
        // A change needs a file of its own beside the database: a folder that refuses it is
        // named, since the database file itself may well be writable.
        if (!e.folder().empty())
            text = QStringLiteral("In den Ordner '%1' darf nicht geschrieben werden (schreibgeschützt oder "
                                  "ohne Schreibrecht).")
                       .arg(QFile::decodeName(QByteArray::fromStdString(e.folder())));
        else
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
    case Kind::OutOfRange:
        // The limit is optional and is passed on as it is; outOfRangeText copes with its absence.
        text = outOfRangeText(e.limit());
        break;
    case Kind::Replaced:
        text =
            QStringLiteral("Die Notendatei wurde entfernt oder durch eine andere Datei ersetzt, während sie "
                           "geöffnet war. Die Änderung wurde nicht gespeichert.");
        break;
    case Kind::Other:
        // A failed system call is named by its cause; the engine's own words stay the detail.
        text = e.systemError() != 0 ? os::systemErrorText(e.systemError())
                                    : QStringLiteral("Die Datenbank meldet einen Fehler.");
        break;
    }
    // In each case the detail is the engine's what(), even when the text comes from a system error
    // code.
    return Error(text, QString::fromStdString(e.what()));
}

} // namespace db
