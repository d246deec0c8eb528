/*
 * Builds grade database files from a schema and queued rows. buildSchema turns GradeSchema's
 * switches into a list of Jet tables, pruned by the leave-out lists. write creates the file with
 * that schema, then inserts every queued row inside one writer group, converting each QVariant
 * with toStored according to the target column. add only queues rows, so nothing touches the disk
 * until write. addPunkteNoten and addGanzeNoten queue ready-made rows for table Noten.
 */
#include "gradefile/GradeFile.h"

#include "BuildSecrets.h"
#include "platform/db/DbError.h"
#include "platform/db/FieldValue.h"
#include "platform/os/DateTime.h"
#include "protection/mPasswortEingabe.h"

#include "jet/Create.h"
#include "jet/Error.h"
#include "jet/Text.h"
#include "jet/Writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace gradefile {

namespace {

using ct = jet::ColumnType;

// size stays 0 unless given. text always passes a length, 50 by default.
jet::CreateColumn col(const char *name, jet::ColumnType type, std::uint16_t size = 0)
{
    jet::CreateColumn c;
    c.name = name;
    c.type = type;
    c.size = size;
    return c;
}

jet::CreateColumn text(const char *name, std::uint16_t size = 50)
{
    return col(name, ct::Text, size);
}

// Each index made here covers exactly one column, is both primary and unique, and is always named
// "PrimaryKey".
jet::CreateIndex primaryKey(const char *column)
{
    jet::CreateIndex i;
    i.name = "PrimaryKey";
    i.columns = {column};
    i.primary = true;
    i.unique = true;
    return i;
}

jet::CreateSchema buildSchema(const GradeSchema &s)
{
    jet::CreateSchema schema;
    // Every table passes through add, so both leave-out lists apply to all of them. Names compare
    // case-insensitively, and a column is matched as "Table.Column", for example "users.lehrer_id"
    // matches Users.Lehrer_ID.
    auto add = [&](jet::CreateTable t) {
        const QString table = QString::fromStdString(t.name);
        if (s.leaveOutTables.contains(table, Qt::CaseInsensitive))
            return;
        // erase_if drops the listed columns and keeps the rest in their order.
        std::erase_if(t.columns, [&](const jet::CreateColumn &c) {
            return s.leaveOutColumns.contains(table + '.' + QString::fromStdString(c.name),
                                              Qt::CaseInsensitive);
        });
        schema.tables.push_back(std::move(t));
    };

    // Columns are pushed in sequence, so the file's column order is this list with each optional
    // column at its fixed place.
    jet::CreateTable ld{"SchuelerLeistungsDaten", {}, {primaryKey("Leistung_ID")}};
    ld.columns = {text("Zeigen", 2),      text("Klasse", 15),       text("Name", 120),
                  text("FachBez", 20),    col("Fach_ID", ct::Long), text("KurzBez", 20),
                  text("Kursartkrz", 10), text("NotenKrz", 10),     text("Punkte", 10)};
    // numericAbsences changes only the types of FehlStd and uFehlStd. Their position stays the
    // same either way.
    if (s.numericAbsences) {
        ld.columns.push_back(col("FehlStd", ct::Double));
        ld.columns.push_back(col("uFehlStd", ct::Long));
    } else {
        ld.columns.push_back(text("FehlStd", 10));
        ld.columns.push_back(text("uFehlStd", 10));
    }
    for (auto c :
         {text("Warnung", 1), text("Zuweisung", 10), text("S_GUID", 40), col("Leistung_ID", ct::Long),
          text("ASDJahrgang", 10), col("Lernentw", ct::Memo), col("Geschlecht", ct::Integer)})
        ld.columns.push_back(c);
    if (s.aosf)
        ld.columns.push_back(text("AOSF", 1));
    if (s.zieldifferentesLernen)
        ld.columns.push_back(text("ZieldifferentesLernen", 1));
    // Modifiziert is appended after the optional AOSF and ZieldifferentesLernen, so it is always
    // the table's last column.
    ld.columns.push_back(col("Modifiziert", ct::Boolean));
    add(ld);

    if (s.teilleistungen) {
        jet::CreateTable tl{"Teilleistungen", {}, {primaryKey("ID")}};
        tl.columns = {col("ID", ct::Long),     col("Datum", ct::DateTime), col("Lehrer_ID", ct::Long),
                      col("Art_ID", ct::Long), text("Bemerkung", 255),     col("Leistung_ID", ct::Long),
                      text("NotenKrz", 10)};
        // teilleistungenModifiziert has an effect only when teilleistungen is set, since the table
        // is not built otherwise.
        if (s.teilleistungenModifiziert)
            tl.columns.push_back(col("Modifiziert", ct::Boolean));
        add(tl);
    }

    // Tables given inline get an empty index list, so they have no primary key.
    add({"Teilleistungsarten",
         {col("ID", ct::Long), text("Bezeichnung", 50), col("Sortierung", ct::Long)},
         {}});

    // One switch sets the type of all four grade and absence columns of Kopfnoten together.
    const ct kopfnote = s.smallKopfnoten ? ct::Integer : ct::Long;
    add({"Kopfnoten",
         {text("Abschnitt_ID", 40), text("S_GUID", 40), text("Name", 120), text("Klasse", 15),
          text("ASDJahrgang", 10), col("Modifiziert", ct::Boolean), col("IstKlassenlehrer", ct::Boolean),
          col("Gesamtnote_GS", kopfnote), col("Gesamtnote_NW", kopfnote), col("SumFehlstd", kopfnote),
          col("SumFehlstdU", kopfnote), col("Jahrgang_ID", ct::Long), col("Geschlecht", ct::Integer)},
         {}});

    add({"SchuelerLD_PSFachBem",
         {text("Abschnitt_ID", 40), col("ASV", ct::Memo), col("LELS", ct::Memo), col("ZeugnisBem", ct::Memo)},
         {}});

    add({"Noten",
         {text("Krz", 10), text("Bezeichnung", 50), text("Zeugnisnotenbez", 50), text("Punkte", 10),
          text("Sichtbar", 1), text("Art", 1), col("Sortierung", ct::Long)},
         {}});

    if (s.foerdermassnahmen) {
        jet::CreateTable fm{
            "Foerdermassnahmen", {text("GU_ID", 40), text("S_GUID", 40)}, {primaryKey("GU_ID")}};
        // The nine columns of this group sit between S_GUID and DatumAngelegt. The switch matters
        // only when foerdermassnahmen is set.
        if (s.foerderSchuelerId)
            for (auto c :
                 {col("Schueler_ID", ct::Long), col("SchulnrEigner", ct::Long), col("Kurs_ID", ct::Long),
                  col("Leistung_ID", ct::Long), col("Fach_ID", ct::Long), text("Klasse", 15),
                  text("Fach", 20), text("Kurs", 20), col("DatumAenderungVestra", ct::DateTime)})
                fm.columns.push_back(c);
        for (auto c : {col("DatumAngelegt", ct::DateTime),
                       col("Jahr", ct::Long),
                       col("Abschnitt", ct::Long),
                       col("Lehrer_ID", ct::Long),
                       col("Inhaltl_Prozessbez_Komp", ct::Memo),
                       col("Methodische_Komp", ct::Memo),
                       col("Lern_Arbeitsverhalten", ct::Memo),
                       col("Massn_Inhaltl_Prozessbez_Komp", ct::Memo),
                       col("Massn_Methodische_Komp", ct::Memo),
                       col("Massn_Lern_Arbeitsverhalten", ct::Memo),
                       col("Verantwortlichkeit_Eltern", ct::Memo),
                       col("Verantwortlichkeit_Schueler", ct::Memo),
                       col("Zeitrahmen_von_Datum", ct::DateTime),
                       col("Zeitrahmen_bis_Datum", ct::DateTime),
                       col("Ueberpruefung_Datum", ct::DateTime),
                       col("Naechstes_Beratungsgespraech", ct::DateTime),
                       text("EingabeFertig", 1),
                       text("Faecher", 255),
                       text("Abgeschlossen", 1),
                       col("Modifiziert", ct::Boolean)})
            fm.columns.push_back(c);
        add(fm);
    }

    add({"Floskelgruppen",
         {text("Kuerzel", 10), text("Bezeichnung", 100), text("Hauptgruppe", 10), text("Farbe", 20)},
         {}});
    add({"Floskeln",
         {text("Floskelgruppe", 10), text("Kuerzel", 20), col("Floskeltext", ct::Memo),
          text("Floskelfach", 20), text("Floskelniveau", 10), text("Floskeljahrgang", 10)},
         {}});

    // Each hash column has its own switch, and both go between Password and Schulform. Lehrer_ID,
    // when present, is the last column.
    jet::CreateTable users{"Users", {text("LoginName", 50), text("Password", 255)}, {}};
    if (s.usersUSPasswordHash)
        users.columns.push_back(text("US_PasswordHash", 255));
    if (s.usersPasswordHash)
        users.columns.push_back(text("PasswordHash", 255));
    for (auto c :
         {text("Schulform", 10), col("VonJG", ct::Long), col("BisJG", ct::Long), text("ZuweisungErlaubt", 1),
          text("ZeigeFachBem", 1), text("ZeigeFehlStd", 1), text("ZeigeErwNotenSI", 1),
          text("ZeigeKopfnoten", 1), text("MahnungenSperren", 1), text("ZipPW", 50), col("MaxZB", ct::Long),
          col("MaxLELS_AUE", ct::Long), col("MaxASV", ct::Long), col("MaxESF", ct::Long)})
        users.columns.push_back(c);
    if (s.usersLehrerId)
        users.columns.push_back(col("Lehrer_ID", ct::Long));
    add(users);
    return schema;
}

// Chooses the stored form by the variant's type, then hands the column and its name to the
// db::fieldvalue conversion for that kind of value.
jet::Value toStored(const QVariant &v, const jet::Column &c)
{
    const QString name = QString::fromStdU16String(c.name);
    // An invalid QVariant and a null one both become an empty jet::Value.
    if (!v.isValid() || v.isNull())
        return jet::Value{};
    switch (v.typeId()) {
    case QMetaType::Bool:
        return db::fieldvalue::fromBoolean(v.toBool(), c, name);
    case QMetaType::Int:
    case QMetaType::LongLong:
    // Int, LongLong and UInt are widened to long long. Other integer types, such as ULongLong,
    // fall to the default case and go in as text.
    case QMetaType::UInt:
        return db::fieldvalue::fromInteger(v.toLongLong(), c, name);
    case QMetaType::Double:
        // A double is stored as a real number only in DateTime, Double and Single columns.
        // Elsewhere it becomes text with a decimal comma, so 2.5 goes in as "2,5".
        return c.type == ct::DateTime || c.type == ct::Double || c.type == ct::Single
                   ? jet::Value::ofReal(v.toDouble())
                   : db::fieldvalue::fromText(QString::number(v.toDouble()).replace('.', ','), c, name);
    case QMetaType::QDateTime:
        // A QDateTime is turned into days by os::toDays before storage, while a double for a
        // DateTime column skips that and is stored as given.
        return db::fieldvalue::fromDateTime(os::toDays(v.toDateTime()), c, name);
    default:
        // Everything else, strings included, goes in as its toString text.
        return db::fieldvalue::fromText(v.toString(), c, name);
    }
}

} // namespace

GradeFile::GradeFile(const GradeSchema &schema) : m_schema(schema) {}

GradeFile &GradeFile::add(const QString &table, const Row &row)
{
    // Rows are only queued here. Unknown tables and columns are found when write runs.
    m_rows.append({table, row});
    return *this;
}

QString GradeFile::write(const QString &path) const
{
    // The build's database password is read as UTF-8.
    return write(path, QString::fromUtf8(buildsecrets::DbPassword));
}

QString GradeFile::write(const QString &path, const QString &password) const
{
    const std::string file = QFile::encodeName(path).toStdString();
    // The file and all its tables must exist before the writer opens it. The schema is rebuilt
    // from m_schema on every write.
    jet::Create::database(file, buildSchema(m_schema), password.toStdString());
    jet::Writer w(file, password.toStdU16String());
    // Every insert runs inside one group. If a lookup or insert throws, commitGroup is never
    // reached.
    w.beginGroup();
    for (const auto &[table, row] : m_rows) {
        // Rows for left-out tables are skipped without error, so fixtures can add them regardless
        // of the schema.
        if (m_schema.leaveOutTables.contains(table, Qt::CaseInsensitive))
            continue;
        const jet::TableDef &def = w.table(table.toStdString());
        jet::ColumnValues values;
        for (const auto &[name, value] : row) {
            const jet::Column *c = def.column(name.toStdU16String());
            // A value for a left-out column is dropped. Any other name the table does not have
            // throws db::Error naming the table and the column.
            if (!c && m_schema.leaveOutColumns.contains(table + '.' + name, Qt::CaseInsensitive))
                continue;
            if (!c)
                throw db::Error(QStringLiteral("fixture: %1 has no column %2").arg(table, name));
            // The name stored is the column's own name from the table definition, not the name as
            // the row spelled it.
            values.emplace_back(jet::toUtf8(c->name), toStored(value, *c));
        }
        w.insert(jet::toUtf8(def.name), values);
    }
    w.commitGroup();
    // The path is returned as given, so a call can feed it straight to code that opens the file.
    return path;
}

void addPunkteNoten(GradeFile &f)
{
    int sort = 1;
    for (int p = 15; p >= 0; --p) {
        // Points fall into groups of three per grade. within is 2 for the "+" grade, 1 for the
        // plain one and 0 for the "-" one. For example, p = 15 gives 5 - 14/3 = 1 and within 2, so
        // "1+"; p = 13 gives "1-"; p = 1 gives "5-".
        const int within = (p - 1) % 3;
        // p = 0 is handled on its own: in C++ (0-1)%3 is -1 and (0-1)/3 is 0, which would produce
        // "5".
        const QString krz = p == 0 ? QStringLiteral("6")
                                   : QString::number(5 - (p - 1) / 3) + (within == 2 ? "+" : within == 0 ? "-" : "");
        // Punkte is padded to two digits, so 5 becomes "05". Sortierung runs from 1 for "1+" to 16
        // for "6".
        f.add("Noten", {{"Krz", krz},
                        {"Bezeichnung", krz},
                        {"Zeugnisnotenbez", krz},
                        {"Punkte", QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'))},
                        {"Sichtbar", "+"},
                        {"Art", "N"},
                        {"Sortierung", sort++}});
    }
}

void addGanzeNoten(GradeFile &f)
{
    int sort = 1;
    // Punkte holds "--" for every grade, and Sortierung runs from 1 to 6 in the order listed.
    for (const char *n : {"1", "2", "3", "4", "5", "6"})
        f.add("Noten", {{"Krz", n},
                        {"Bezeichnung", n},
                        {"Zeugnisnotenbez", n},
                        {"Punkte", "--"},
                        {"Sichtbar", "+"},
                        {"Art", "N"},
                        {"Sortierung", sort++}});
}

} // namespace gradefile
