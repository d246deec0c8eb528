// The data module: reading and writing the support measures of table Foerdermassnahmen, one
// measure at a time through a query on its key GU_ID.

#include "core/mDMJQV.h"

#include "platform/os/DateTime.h"

namespace {

// The one table both SELECTs open; reads and writes of measures go only through this name.
const QString kTable = QStringLiteral("Foerdermassnahmen");

// The messages name the table as the administration program calls it.
const QString kInsertFailed =
    QStringLiteral("In der Tabelle 'SchuelerFoerderempfehlungen' konnte nicht eingefügt werden");
const QString kEditFailed = QStringLiteral(
    "Der Datensatz in der Tabelle 'SchuelerFoerderempfehlungen' konnte nicht bearbeitet werden");
const QString kDeleteFailed =
    QStringLiteral("In der Tabelle 'SchuelerFoerderempfehlungen' konnte nicht gelöscht werden");
// Used for two cases: a failed read in GetDicFoerderMassnahmen and a failed post in
// WriteFoerderMassnahme.
const QString kWriteFailed =
    QStringLiteral("Die Tabelle 'SchuelerFoerderempfehlungen' konnte nicht geöffnet werden");

// The order must match FoerderMassnahmeTexte index by index, because the read and write loops pair
// kTexts[i] with the i-th pointer. Reordering one list alone would put a text into the wrong
// column. kDates pairs with FoerderMassnahmeDaten in the same way.
const char *const kTexts[] = {"Inhaltl_Prozessbez_Komp",   "Methodische_Komp",
                              "Lern_Arbeitsverhalten",     "Massn_Inhaltl_Prozessbez_Komp",
                              "Massn_Methodische_Komp",    "Massn_Lern_Arbeitsverhalten",
                              "Verantwortlichkeit_Eltern", "Verantwortlichkeit_Schueler"};
const char *const kDates[] = {"Zeitrahmen_von_Datum", "Zeitrahmen_bis_Datum", "Ueberpruefung_Datum",
                              "Naechstes_Beratungsgespraech"};

QString Name(const char *N)
{
    return QString::fromLatin1(N);
}

// Reads what the row has; a column the table lacks leaves the field as it is.
void ReadInt(const db::Query &Q, const char *N, int &Field)
{
    if (Q.hasField(Name(N)))
        Field = GetIntField(Q, Name(N));
}
void ReadText(const db::Query &Q, const char *N, QString &Field)
{
    if (Q.hasField(Name(N)))
        Field = Q.asString(Name(N));
}
void ReadDate(const db::Query &Q, const char *N, TDate &Field)
{
    if (Q.hasField(Name(N)))
        Field = Q.asDateTime(Name(N));
}

// An id below 0 means "none" and is stored as NULL.
void WriteId(db::Query &Q, const char *N, int Value)
{
    if (Value < 0)
        Q.setNull(Name(N));
    else
        Q.setInteger(Name(N), Value);
}

// A value read from NULL comes back as -1; saving it again must not turn the NULL into -1.
void WriteKeepingNull(db::Query &Q, const char *N, int Value, bool Editing)
{
    // On insert Editing is false, so -1 is stored as the integer -1. On edit, a NULL Jahr read
    // back as -1 leaves the column untouched.
    if (Editing && Value == -1 && Q.isNull(Name(N)))
        return;
    Q.setInteger(Name(N), Value);
}

} // namespace

// The pointers point into FM itself, so they are only usable while FM lives.
QList<QString *> FoerderMassnahmeTexte(tFoerderMassnahme &FM)
{
    return {&FM.Inhaltl_Prozessbez_Komp,   &FM.Methodische_Komp,
            &FM.Lern_Arbeitsverhalten,     &FM.Massn_Inhaltl_Prozessbez_Komp,
            &FM.Massn_Methodische_Komp,    &FM.Massn_Lern_Arbeitsverhalten,
            &FM.Verantwortlichkeit_Eltern, &FM.Verantwortlichkeit_Schueler};
}

QList<TDate *> FoerderMassnahmeDaten(tFoerderMassnahme &FM)
{
    return {&FM.Zeitrahmen_von_Datum, &FM.Zeitrahmen_bis_Datum, &FM.Ueberpruefung_Datum,
            &FM.Naechstes_Beratungsgespraech};
}

// ---------------------------------------------------------------------------------------------
// The dictionary of measures

void TFoerderMassnahmenDic::clear()
{
    m_keys.clear();
    m_items.clear();
}

// Returns a pointer into the dictionary's own storage, or null when the key is absent.
const tFoerderMassnahme *TFoerderMassnahmenDic::find(const QString &GU_ID) const
{
    auto it = m_items.constFind(GU_ID);
    return it == m_items.constEnd() ? nullptr : &it.value();
}

// m_keys keeps first-insertion order without duplicates. For example, inserting A, B and then A
// again gives keys A, B, with A now holding the second value.
void TFoerderMassnahmenDic::insert(const QString &GU_ID, const tFoerderMassnahme &FM)
{
    if (!m_items.contains(GU_ID))
        m_keys.append(GU_ID);
    m_items.insert(GU_ID, FM);
}

// An absent key returns false and leaves m_keys as it was.
bool TFoerderMassnahmenDic::remove(const QString &GU_ID)
{
    if (!m_items.remove(GU_ID))
        return false;
    m_keys.removeOne(GU_ID);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool TdmJQV::GetDicFoerderMassnahmen(TFoerderMassnahmenDic &dicFM, const QString &Filter)
{
    // A closed connection returns false with no message and leaves dicFM untouched.
    if (!conGVQ.isOpen())
        return false;
    std::unique_ptr<db::Query> Q = NewQuery(conGVQ);
    // Keys are appended in the order rows are read, so the ORDER BY makes the dictionary's key
    // order follow S_GUID.
    if (!OpenSQL(conGVQ, QStringLiteral("SELECT * FROM ") + kTable, QString(), *Q,
                 QStringLiteral("Order By S_GUID")))
        return false;
    try {
        // ReadFoerderMassnahmen clears dicFM before it reads, so an earlier content never mixes
        // with the new one.
        ReadFoerderMassnahmen(*Q, dicFM, Filter);
    } catch (const db::Error &E) {
        // Half a list would look like measures that are gone.
        dicFM.clear();
        ShowDBError(kWriteFailed, E);
        return false;
    }
    return true;
}

void TdmJQV::ReadFoerderMassnahmen(db::Query &Query, TFoerderMassnahmenDic &dicFM, const QString &Filter)
{
    dicFM.clear();
    // Every row has the same columns, so the column checks are made once, before the loop.
    const bool HasSGuid = Query.hasField(QStringLiteral("S_GUID"));
    const bool HasSchuelerId = Query.hasField(QStringLiteral("Schueler_ID"));
    for (Query.first(); !Query.eof(); Query.next()) {
        if (!Filter.isEmpty()) {
            if (HasSGuid) {
                // The filter is matched against S_GUID when that column exists. Only without it is
                // Schueler_ID compared as text; for example, Filter "17" matches Schueler_ID 17.
                if (Query.asString(QStringLiteral("S_GUID")) != Filter)
                    continue;
            } else if (HasSchuelerId) {
                if (Query.asString(QStringLiteral("Schueler_ID")) != Filter)
                    continue;
            } else {
                // Without a pupil column no measure can belong to the pupil asked for.
                continue;
            }
        }
        // A fresh record for each row: columns the table lacks keep the defaults of
        // tFoerderMassnahme.
        tFoerderMassnahme FM;
        // Read without a column check because it is the key. A GU_ID found on two rows leaves the
        // later row's values in dicFM.
        FM.GU_ID = Query.asString(QStringLiteral("GU_ID"));
        ReadText(Query, "S_GUID", FM.S_GUID);
        // A Schueler_ID column admits the whole group of pupil columns; each read still checks its
        // own column.
        if (HasSchuelerId) {
            ReadInt(Query, "Schueler_ID", FM.Schueler_ID);
            ReadInt(Query, "SchulnrEigner", FM.SchulnrEigner);
            ReadInt(Query, "Kurs_ID", FM.Kurs_ID);
            ReadInt(Query, "Leistung_ID", FM.Leistung_ID);
            ReadInt(Query, "Fach_ID", FM.Fach_ID);
            ReadText(Query, "Klasse", FM.Klasse);
            ReadText(Query, "Fach", FM.Fach);
            ReadText(Query, "Kurs", FM.Kurs);
            ReadDate(Query, "DatumAenderungVestra", FM.DatumAenderungVestra);
        }
        ReadDate(Query, "DatumAngelegt", FM.DatumAngelegt);
        ReadInt(Query, "Jahr", FM.Jahr);
        ReadInt(Query, "Abschnitt", FM.Abschnitt);
        ReadInt(Query, "Lehrer_ID", FM.Lehrer_ID);
        const QList<QString *> T = FoerderMassnahmeTexte(FM);
        for (qsizetype i = 0; i < T.size(); ++i)
            ReadText(Query, kTexts[i], *T[i]);
        const QList<TDate *> D = FoerderMassnahmeDaten(FM);
        for (qsizetype i = 0; i < D.size(); ++i)
            ReadDate(Query, kDates[i], *D[i]);
        ReadText(Query, "EingabeFertig", FM.EingabeFertig);
        ReadText(Query, "Faecher", FM.Faecher);
        ReadText(Query, "Abgeschlossen", FM.Abgeschlossen);
        dicFM.insert(FM.GU_ID, FM);
    }
}

// ---------------------------------------------------------------------------------------------
// Writing

bool TdmJQV::EditFoerderMassnahme(const tFoerderMassnahme &FM, QChar Mode)
{
    // As in reading, a closed connection fails silently.
    if (!conGVQ.isOpen())
        return false;
    std::unique_ptr<db::Query> Q = NewQuery(conGVQ);
    // The key is bound, never put into the text: any GU_ID selects its own row or none.
    if (!OpenSQL(conGVQ, QStringLiteral("SELECT * FROM ") + kTable, QStringLiteral("Where GU_ID = :GU_ID"),
                 *Q, QString(), {{QStringLiteral("GU_ID"), FM.GU_ID}}))
        return false;
    // The query holds either the single row with this GU_ID or no row, which is what the mode
    // checks in WriteFoerderMassnahme test.
    return WriteFoerderMassnahme(*Q, FM, Mode);
}

bool TdmJQV::WriteFoerderMassnahme(db::Query &Query, const tFoerderMassnahme &FM, QChar Mode)
{
    // HasRow means the query stands on the row selected by GU_ID. '+' needs no such row; 'e' and
    // '-' need one; any other mode returns false.
    const bool HasRow = Query.isOpen() && !Query.eof();
    const bool Editing = Mode == QLatin1Char('e');
    if (Mode == QLatin1Char('+')) {
        if (HasRow)
            return false;
        try {
            // GU_ID and DatumAngelegt are set only on insert, so an edit never changes the
            // creation date.
            Query.insert();
            Query.setString(QStringLiteral("GU_ID"), FM.GU_ID);
            Query.setDateTime(QStringLiteral("DatumAngelegt"), os::Clock::storedNow());
        } catch (const db::Error &E) {
            // Cancel so that no half-begun insert stays pending in the query.
            Query.cancel();
            ShowDBError(kInsertFailed, E);
            return false;
        }
    } else if (Editing) {
        if (!HasRow)
            return false;
        try {
            Query.edit();
        } catch (const db::Error &E) {
            Query.cancel();
            ShowDBError(kEditFailed, E);
            return false;
        }
    } else if (Mode == QLatin1Char('-')) {
        if (!HasRow)
            return false;
        try {
            // A delete returns right after remove and writes no field.
            Query.remove();
        } catch (const db::Error &E) {
            ShowDBError(kDeleteFailed, E);
            return false;
        }
        return true;
    } else {
        return false;
    }

    // Insert and edit share this part once the row is in insert or edit state.
    try {
        if (Query.hasField(QStringLiteral("S_GUID")))
            Query.setString(QStringLiteral("S_GUID"), FM.S_GUID);
        // Klasse, Kurs and DatumAenderungVestra are set under this one check, with no check of
        // their own columns.
        if (Query.hasField(QStringLiteral("Schueler_ID"))) {
            WriteKeepingNull(Query, "Schueler_ID", FM.Schueler_ID, Editing);
            WriteKeepingNull(Query, "SchulnrEigner", FM.SchulnrEigner, Editing);
            Query.setString(QStringLiteral("Klasse"), FM.Klasse);
            Query.setDateTime(QStringLiteral("DatumAenderungVestra"), os::Clock::storedNow());
            Query.setString(QStringLiteral("Kurs"), FM.Kurs);
            // Any negative id becomes NULL, in every mode.
            WriteId(Query, "Fach_ID", FM.Fach_ID);
            WriteId(Query, "Leistung_ID", FM.Leistung_ID);
            WriteId(Query, "Kurs_ID", FM.Kurs_ID);
        }
        WriteId(Query, "Lehrer_ID", FM.Lehrer_ID);
        WriteKeepingNull(Query, "Jahr", FM.Jahr, Editing);
        WriteKeepingNull(Query, "Abschnitt", FM.Abschnitt, Editing);
        // A copy, because FoerderMassnahmeTexte and FoerderMassnahmeDaten take a non-const
        // reference and FM is const.
        tFoerderMassnahme Values = FM;
        const QList<QString *> T = FoerderMassnahmeTexte(Values);
        for (qsizetype i = 0; i < T.size(); ++i)
            Query.setString(Name(kTexts[i]), *T[i]);
        const QList<TDate *> D = FoerderMassnahmeDaten(Values);
        for (qsizetype i = 0; i < D.size(); ++i) {
            // A date of 0 counts as empty. On insert it sets nothing, so the column keeps whatever
            // the new row holds; on edit it becomes NULL.
            if (*D[i] != 0)
                Query.setDateTime(Name(kDates[i]), *D[i]);
            else if (Editing)
                Query.setNull(Name(kDates[i])); // a cleared date is stored as cleared
        }
        Query.setString(QStringLiteral("EingabeFertig"), FM.EingabeFertig);
        Query.setString(QStringLiteral("Faecher"), FM.Faecher);
        Query.setString(QStringLiteral("Abgeschlossen"), FM.Abgeschlossen);
        // Every successful insert or edit marks the row when the column exists.
        if (Query.hasField(QStringLiteral("Modifiziert")))
            Query.setBoolean(QStringLiteral("Modifiziert"), true);
        Query.post();
    } catch (const db::Error &E) {
        // Nothing of a half-written row may reach the file by a later move of the query.
        Query.cancel();
        ShowDBError(kWriteFailed, E);
        return false;
    }
    return true;
}
