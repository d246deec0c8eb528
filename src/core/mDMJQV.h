#pragma once

// The data module: the connection to the grade database, its four open tables, the readers of
// grade rows, users, value lists and class data, and the database error report.

#include "core/ctv.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/Designs.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// The packing front ends around a grade file: the first prepares FN before it is connected
// (and may change FN to the name to connect), the second runs after the connection is closed.
// Until a program sets its own, every file is taken as a plain grade file: nothing to unpack,
// nothing to pack.
using TOpenGVZFile = std::function<bool(QString &FN)>;
using TCloseGVZFile = std::function<bool(const QString &FN)>;

// A value to write into a field of a grade row.
struct tLeistungsWert {
    QString Feld;
    QString Wert;
};

// What one write of a row found and did, with its protocol lines made whole: the window
// tells the teacher what went wrong and writes the lines it is handed.
struct tGeschrieben {
    bool Gefunden = false; // the row is in the table
    // The write was refused; its row's edit is cancelled and nothing of it is stored.
    std::optional<db::Error> Fehler;
    // What the write was about ("Leistungsdaten ändern", or a remark's head), and, when it
    // stored nothing, what went wrong: the row not found, or the refusal's text.
    QString Kontext;
    QString Grund;
    // One line per value that differed from the stored one (none when every value was stored
    // already, and then nothing was written), or the one line of the failure.
    QStringList Protokoll;
    bool Ok() const { return Gefunden && !Fehler; }
};

// What one write of a grade row found and did.
struct tLeistungGeschrieben : tGeschrieben {
    // After a grade the points now stored, after points the grade now stored.
    QString Gekoppelt;
};

// The protocol lines of the writes of what a teacher enters, built in one place. Kopf is the
// row text with what was changed.
// A changed value: Kopf + field + ": " + old value + " -> " + new value, an empty (or blank)
// value written as "x".
QString ProtokollAenderung(const QString &Kopf, const QString &Feld, const QString &Alt, const QString &Neu);
// A changed text: Kopf + the new text, "<gelöscht>" for an empty (or blank) one.
QString ProtokollText(const QString &Kopf, const QString &Text);
// A write that failed: Kopf + " - " + what went wrong.
QString ProtokollFehler(const QString &Kopf, const QString &Fehler);
// The head of a class-teacher remark of field Feld (ASV, LELS, ZeugnisBem) of the pupil Name:
// "<Name>: <remark>: " for an edit, which is also the editor's caption, "<Name>: Löschen:
// <remark>" for a deletion.
QString BemerkungKopf(const QString &Name, const QString &Feld, bool Loeschen);

// Support measures by GU_ID (compared exactly), in the order in which they were read; a measure
// stored again under a key it already has keeps its place.
class TFoerderMassnahmenDic {
public:
    void clear();
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    bool contains(const QString &GU_ID) const { return m_items.contains(GU_ID); }
    // The measure stored under GU_ID; null when there is none.
    const tFoerderMassnahme *find(const QString &GU_ID) const;
    void insert(const QString &GU_ID, const tFoerderMassnahme &FM);
    bool remove(const QString &GU_ID);
    // The keys in their order.
    const QStringList &keys() const { return m_keys; }

private:
    QStringList m_keys;
    QHash<QString, tFoerderMassnahme> m_items;
};

// The eight texts of a measure (diagnosis, measures, responsibilities of parents and pupil) and
// its four dates (time frame from and to, review, next consultation), in their column order.
QList<QString *> FoerderMassnahmeTexte(tFoerderMassnahme &FM);
QList<TDate *> FoerderMassnahmeDaten(tFoerderMassnahme &FM);

class TdmJQV {
public:
    // Closes the connection and starts with an empty table-name list.
    TdmJQV();
    // Closes the connection and forgets the table names.
    ~TdmJQV();
    TdmJQV(const TdmJQV &) = delete;
    TdmJQV &operator=(const TdmJQV &) = delete;

    db::Connection conGVQ;
    db::Table tblLeistungsdaten{conGVQ, QStringLiteral("SchuelerLeistungsDaten")};
    db::Table tblKopfnoten{conGVQ, QStringLiteral("Kopfnoten")};
    db::Table tblBemerkungen{conGVQ, QStringLiteral("SchuelerLD_PSFachBem")};
    db::Table tblTeilLeistungsdaten{conGVQ, QStringLiteral("Teilleistungen")};
    ui::AppStyler AdvAppStyler;

    // Each opens its table on the open connection; False when the connection is closed.
    // Throws db::Error when the table cannot be opened.
    bool OpenTblLeistungsdaten();
    bool OpenTblKopfnoten();
    bool OpenTblBemerkungen();
    // Opens Teilleistungen only when the file has that table.
    bool OpenTblTeilLeistungsdaten();
    void CloseTblLeistungsdaten();
    void CloseTblKopfnoten();
    void CloseTblBemerkungen();
    void CloseTblTeilLeistungsdaten();

    // Opens a grade file: closes the open one under its own name, prepares FN with the packing
    // front end, connects and opens the tables. A table that cannot be opened is reported and
    // the file is closed again (connection and lock released); the result is then False. A file
    // that does not open is packed again at once when it was unpacked for this, and does not
    // become the name the settings keep (GVQFileModus.FN is put back), unless packing it failed.
    bool OpenDBGVQ(QString &FN);
    // Closes the tables and the connection, then hands FN to the packing front end. With
    // Reconnect the same file is connected again at once (a reload, a backup, a restore): the
    // front end is left out, so a file that came from an archive stays unpacked for it.
    void CloseDBGVQ(const QString &FN, bool Reconnect = false);
    // The descriptor through which the caller holds the file that the next OpenDBGVQ connects
    // (a file it has just replaced, held since): the connection takes the hold over, so the
    // file is never free between the two. Used by that one opening, whatever its outcome;
    // -1 takes back a hand-over no opening used.
    void HandOverHeldFile(int Handle) { m_heldHandle = Handle; }
    // Install the packing front ends (an empty handler puts the plain one back) and return the
    // one each replaces.
    TOpenGVZFile SetOpenPackedFileHandler(TOpenGVZFile Handler);
    TCloseGVZFile SetClosePackedFileHandler(TCloseGVZFile Handler);

    void InitDesign(int D);

    // Grade rows with Zeigen "+" of the open file, sorted by class and name. On a read error
    // both grade lists of JQVDat and the given list are emptied and the db::Error is thrown on
    // to the caller, which treats the file as not loaded.
    void GetlstLeistungsdaten(QList<tLeistung> &lstLeistungen);
    // All partial grades, sorted by Leistung_ID and Art_ID; empty for a file without them.
    // Errors as for GetlstLeistungsdaten.
    void GetlstTeilLeistungsdaten(QList<tTeilLeistung> &lstTeilLeistungen);

    // The one write of grade-row values that every grade entry goes through (the grid, "Kopieren",
    // the keypad, the import): locates the row of SchuelerLeistungsDaten with Leistung_ID and,
    // only when a value differs from the stored one, writes the differing values in one post,
    // a grade with its points and points with their grade, with Modifiziert set. Info is the
    // row text that heads the lines ("<row text>Leistungsdaten ändern: ...").
    tLeistungGeschrieben SchreibeLeistung(const QVariant &Leistung_ID, const QList<tLeistungsWert> &Werte,
                                          const QString &Info);
    // The write of one field of a partial grade (Teilleistungen, row ID), with its date and,
    // when Lehrer_ID is above 0, its teacher; Modifiziert where the file has it. Info is the
    // row text ("<row text>Teilleistungsdaten ändern: ..."). Not found: the table is closed or
    // has no such row.
    tGeschrieben SchreibeTeilLeistung(int ID, const QString &Feld, const QString &Wert, int Lehrer_ID,
                                      const QString &Info);
    // The class teacher's writes: an absence total or learning-area grade of a pupil to
    // Kopfnoten (row by S_GUID and Klasse, Modifiziert set; Info "<class>: <name>", the lines
    // "<Info>: Klassendaten ändern: ..."), a remark to SchuelerLD_PSFachBem (row by
    // Abschnitt_ID; its lines headed by BemerkungKopf of Name, an edit or a deletion).
    tGeschrieben SchreibeKopfnote(const QString &S_GUID, const QString &Klasse, const QString &Feld,
                                  const QString &Wert, const QString &Info);
    tGeschrieben SchreibeBemerkung(const QString &Abschnitt_ID, const QString &Feld, const QString &Wert,
                                   const QString &Name, bool Loeschen);
    // Each of these writes posts only a value that differs from the stored one; a refusal
    // comes back in the result with the row's edit cancelled. The caller writes the protocol
    // lines, those of a change once the change is lasting.

    // The first row of Users. The record is cleared first; False (with its message) when the
    // row cannot be read, so the caller must refuse the file.
    bool GetGVQUserDat(TGVQUserDat &GVQUserDat);
    bool GetslFloskeln(QStringList &slFloskelgruppen, QStringList &slFloskeln);

    bool GetdicKSchueler(QHash<QString, TKSchueler> &dicKSchueler);
    bool GetBemerkungen(const QString &Abschnitt_ID, QString &ASV, QString &AUE, QString &ZB);

    // The support measures of table Foerdermassnahmen, of one pupil (Filter: the pupil's S_GUID)
    // or of all pupils (empty Filter). False when no file is open or the query fails (shown).
    bool GetDicFoerderMassnahmen(TFoerderMassnahmenDic &dicFM, const QString &Filter);
    // Writes one measure by Mode: '+' inserts it, 'e' saves it over the stored row of its GU_ID,
    // '-' deletes that row. False when no file is open, the row is there for '+' or missing for
    // 'e' and '-' (no message), or the write fails (shown, nothing stored).
    bool EditFoerderMassnahme(const tFoerderMassnahme &FM, QChar Mode);
    void ReadFoerderMassnahmen(db::Query &Query, TFoerderMassnahmenDic &dicFM, const QString &Filter);
    bool WriteFoerderMassnahme(db::Query &Query, const tFoerderMassnahme &FM, QChar Mode);

private:
    // Unpacks (when packed) and connects FN and opens its tables; OpenDBGVQ cleans up after it.
    bool OpenDBGVQFile(QString &FN, int HeldHandle);
    void ForgetFoundUnpacked();
    TOpenGVZFile m_openGVZ;
    TCloseGVZFile m_closeGVZ;
    int m_heldHandle = -1;
};

extern TdmJQV *dmJQV;

// HeldHandle: see db::Connection::open.
bool ConnectGVQDB(const QString &FN, db::Connection &Connection, int HeldHandle = -1);
void DisconnectDB(db::Connection &Connection);
bool TableExists(const QString &Name);
std::unique_ptr<db::Query> NewQuery(db::Connection &Connection);
// Runs SQL with Where and OrderBy on lines of their own. Values from files or the user go into
// Params (":name" in the text), never into the text itself.
bool OpenSQL(db::Connection &Connection, const QString &SQL, const QString &Where, db::Query &Query,
             const QString &OrderBy, const QVariantMap &Params = {});
int GetIntField(const db::RowSet &Query, const QString &FieldName);
void ShowDBError(const QString &Text, const db::Error &E);

bool GetNotenList(db::Connection &Connection, bool Alle, QStringList &List);
bool GetPunkteList(db::Connection &Connection, QStringList &List);
bool GetTLArtenList(db::Connection &Connection, QStringList &List);

int FindTeilLeistung(int Leistung_ID, int Art_ID);

// The order of the phrase lists slFloskeln and slFloskelgruppen: whole entries without regard
// to case in the user's collation. Sorting keeps entries that compare equal in their order;
// finding uses the same comparison (binary search, -1 when absent).
int CompareFloskelEntries(const QString &A, const QString &B);
void SortFloskelList(QStringList &List);
int FindFloskelEntry(const QStringList &List, const QString &Entry);
