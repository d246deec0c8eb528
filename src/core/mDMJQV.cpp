/*
 * Opens, reads and closes one grade database held in conGVQ, and turns its tables into the lists
 * the program works with. OpenDBGVQ hands the file name to the packing front end, connects through
 * ConnectGVQDB, and opens the grade tables in a fixed order; on failure it closes again and
 * restores the file name kept in JQVDat's settings. The readers fill grade rows, partial grades,
 * the user row, value lists, phrases and class pupils, either from the open tables or through
 * OpenSQL queries. Database errors are reported through ShowDBError. The global JQVDat and
 * slTabellenNamen are state shared with the rest of the program. Lists that are searched later are
 * sorted with the same comparison their binary search uses.
 */
#include "core/mDMJQV.h"

#include "BuildSecrets.h"
#include "shared/BaseUtils2Forms.h"
#include "shared/MsgBox.h"

#include "platform/os/Files.h"
#include "platform/os/Locale.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Starts as null; no code here assigns it.
TdmJQV *dmJQV = nullptr;

namespace {

// FN in single quotes, a quote inside doubled.
QString Quoted(const QString &S)
{
    QString q = S;
    // Example: it's.gvq becomes 'it''s.gvq', wrapped in single quotes by the next line.
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString TableContext(const QString &Table)
{
    // The German head of a table's error message, with the table name in double quotes; used for
    // Users, Floskelgruppen, Floskeln and Kopfnoten.
    return QStringLiteral("Fehler beim Zugriff auf die Tabelle \"%1\"").arg(Table);
}

bool PlainOpen(QString &)
{
    // The default open front end leaves FN as it is and reports success, so OpenDBGVQFile goes
    // straight on to connecting.
    return true;
}

bool PlainClose(const QString &)
{
    // The default close front end does nothing after the connection is closed and reports success.
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Module, connection and tables

TdmJQV::TdmJQV() : m_openGVZ(PlainOpen), m_closeGVZ(PlainClose)
{
    // The table-name list starts empty, so TableExists answers false until a file has connected.
    conGVQ.close();
    slTabellenNamen.clear();
}

TdmJQV::~TdmJQV()
{
    conGVQ.close();
    slTabellenNamen.clear();
}

TOpenGVZFile TdmJQV::SetOpenPackedFileHandler(TOpenGVZFile Handler)
{
    // std::exchange stores the new handler and returns the old one. An empty std::function is
    // replaced by PlainOpen, so m_openGVZ is never empty and calling it never throws
    // std::bad_function_call.
    return std::exchange(m_openGVZ, Handler ? std::move(Handler) : TOpenGVZFile(PlainOpen));
}

TCloseGVZFile TdmJQV::SetClosePackedFileHandler(TCloseGVZFile Handler)
{
    // Same rule as the open handler: an empty handler falls back to PlainClose.
    return std::exchange(m_closeGVZ, Handler ? std::move(Handler) : TCloseGVZFile(PlainClose));
}

bool ConnectGVQDB(const QString &FN, db::Connection &Connection, int HeldHandle)
{
    // A missing file is reported before the connection is touched, so the connection stays as it
    // was.
    if (!os::fileExists(FN)) {
        ShowMsg(QStringLiteral("GVQ-Datenbank %1 nicht gefunden!").arg(Quoted(FN)), MsgKind::Error,
                MsgButton::OK);
        return false;
    }
    // Closing first means the connection never holds two files at once.
    Connection.close();
    try {
        Connection.open(FN, QString::fromUtf8(buildsecrets::DbPassword), HeldHandle);
        // The global name list is replaced only after the open succeeds. When opening throws, the
        // list still holds the names of the file read before.
        slTabellenNamen = Connection.tableNames();
    } catch (const db::Error &E) {
        // Releases a half-opened file before reporting it; the message quotes the name through
        // Quoted.
        Connection.close();
        ShowDBError(QStringLiteral("Die GVQ-Datenbank %1 konnte nicht geöffnet werden").arg(Quoted(FN)), E);
        return false;
    }
    return true;
}

void DisconnectDB(db::Connection &Connection)
{
    // Closes only an open connection, so calling it twice is harmless.
    if (Connection.isOpen())
        Connection.close();
}

bool TableExists(const QString &Name)
{
    // The match ignores case: "teilleistungen" finds "Teilleistungen".
    return slTabellenNamen.contains(Name, Qt::CaseInsensitive);
}

std::unique_ptr<db::Query> NewQuery(db::Connection &Connection)
{
    return std::make_unique<db::Query>(Connection);
}

bool OpenSQL(db::Connection &Connection, const QString &SQL, const QString &Where, db::Query &Query,
             const QString &OrderBy, const QVariantMap &Params)
{
    // A closed connection gives false without a message. A query that fails to run is reported.
    if (!Connection.isOpen())
        return false;
    // Puts each clause on its own line with a leading space. Example: "SELECT * FROM Noten", Where
    // "Where (Sichtbar = '+')" and OrderBy "ORDER BY Sortierung" give "SELECT * FROM Noten\n Where
    // (Sichtbar = '+')\n ORDER BY Sortierung".
    auto line = [](const QString &S) { return S.startsWith(QLatin1Char(' ')) ? S : QLatin1Char(' ') + S; };
    QString Text = SQL;
    if (!Where.isEmpty())
        Text += QLatin1Char('\n') + line(Where);
    if (!OrderBy.isEmpty())
        Text += QLatin1Char('\n') + line(OrderBy);
    // The query is closed and its bindings cleared before reuse. GetslFloskeln runs two statements
    // on one Query, and without this the first statement's parameters would remain.
    Query.close();
    Query.setSql(Text);
    Query.clearBindings();
    // Each map key is bound under its name as written in the SQL text.
    for (auto it = Params.constBegin(); it != Params.constEnd(); ++it)
        Query.bindValue(it.key(), it.value());
    try {
        // Only the opening is guarded; the message does not name the SQL.
        Query.open();
    } catch (const db::Error &E) {
        ShowDBError(QStringLiteral("Fehler bei Datenbankabfrage"), E);
        return false;
    }
    return true;
}

int GetIntField(const db::RowSet &Query, const QString &FieldName)
{
    // A null field reads as -1, so a stored -1 and a null cannot be told apart.
    return Query.isNull(FieldName) ? -1 : Query.asInteger(FieldName);
}

void ShowDBError(const QString &Text, const db::Error &E)
{
    // The engine's own words, when there are any, open under "mehr ..." and follow the German
    // text in the protocol line.
    const QString detail = E.detail();
    ShowMsgEx(QString(), Text,
              QStringLiteral("Fehlermeldung:\n\n") + E.text() +
                  (detail.isEmpty() ? QString() : QStringLiteral("~") + detail),
              MsgKind::Error, MsgButton::OK);
    // Example: text "X" with detail "Y" gives the protocol line "<Text> - Fehlermeldung: X (Y)".
    // Without a detail it ends at "X".
    WriteLProtFehler(Text + QStringLiteral(" - Fehlermeldung: ") + E.text() +
               (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QStringLiteral(")")));
}

bool TdmJQV::OpenTblLeistungsdaten()
{
    if (!conGVQ.isOpen())
        return false;
    // Only the connection is checked. A db::Error from open passes to the caller, which is how
    // OpenDBGVQFile learns which table failed.
    tblLeistungsdaten.open();
    return tblLeistungsdaten.isOpen();
}

bool TdmJQV::OpenTblKopfnoten()
{
    if (!conGVQ.isOpen())
        return false;
    tblKopfnoten.open();
    return tblKopfnoten.isOpen();
}

bool TdmJQV::OpenTblBemerkungen()
{
    if (!conGVQ.isOpen())
        return false;
    tblBemerkungen.open();
    return tblBemerkungen.isOpen();
}

bool TdmJQV::OpenTblTeilLeistungsdaten()
{
    // Closing first makes every false return leave the table closed, so GetlstTeilLeistungsdaten
    // then yields an empty list.
    tblTeilLeistungsdaten.close();
    // The check uses the connected file's table names, so a file without Teilleistungen returns
    // false instead of throwing.
    if (!conGVQ.isOpen() || !TableExists(QStringLiteral("Teilleistungen")))
        return false;
    tblTeilLeistungsdaten.open();
    return tblTeilLeistungsdaten.isOpen();
}

void TdmJQV::CloseTblLeistungsdaten()
{
    tblLeistungsdaten.close();
}

void TdmJQV::CloseTblKopfnoten()
{
    tblKopfnoten.close();
}

void TdmJQV::CloseTblBemerkungen()
{
    tblBemerkungen.close();
}

void TdmJQV::CloseTblTeilLeistungsdaten()
{
    tblTeilLeistungsdaten.close();
}

bool TdmJQV::OpenDBGVQ(QString &FN)
{
    // The handed-over handle is taken and reset to -1 before anything else. It serves this one
    // opening whatever the outcome, and the next opening starts without one.
    const int Held = std::exchange(m_heldHandle, -1);
    // The file being closed is handed to the close front end under its own name, not under the new
    // FN.
    if (conGVQ.isOpen())
        CloseDBGVQ(conGVQ.fileName());
    // Only a file that opens becomes the one the settings name; a refused one (in use,
    // damaged, no grade file) leaves the name of the last file that opened.
    const QString Kept = JQVDat.GVQFileModus.FN;
    // The front end may change FN to the name actually connected. Given keeps the name the caller
    // passed.
    const QString Given = FN;
    if (OpenDBGVQFile(FN, Held))
        return true;
    // An unpacked database that cannot be connected goes back into its archive at once.
    ForgetFoundUnpacked();
    // Runs the close front end on the possibly changed FN. ForgetFoundUnpacked just before may
    // have cleared Crypted, which skips this step.
    if (JQVDat.GVQFileModus.Crypted)
        CloseDBGVQ(FN);
    // When packing it failed, it stays unpacked and holds the only copy of the grades: then it
    // is the file the settings name (packing names it so).
    if (!(JQVDat.GVQFileModus.FN == FN && FN != Given))
        JQVDat.GVQFileModus.FN = Kept;
    return false;
}

void TdmJQV::ForgetFoundUnpacked()
{
    // A database found unpacked that does not open stays as it was found: there is nothing to
    // pack and no password to ask for.
    if (JQVDat.GVQFileModus.PWUnbekannt) {
        JQVDat.GVQFileModus.Crypted = false;
        JQVDat.GVQFileModus.PWUnbekannt = false;
    }
}

bool TdmJQV::OpenDBGVQFile(QString &FN, int HeldHandle)
{
    // A false from the front end stops before any connection is made; the front end reports its
    // own reasons.
    if (!m_openGVZ(FN))
        return false;
    // ConnectGVQDB shows its own message on failure.
    if (!ConnectGVQDB(FN, conGVQ, HeldHandle))
        return false;
    // A file without one of the grade tables must not stay connected and locked, half open:
    // report the table's error and close the file again.
    const db::Table *Current = &tblLeistungsdaten;
    try {
        // The three required tables open in a chain, each only after the one before returned true.
        bool Result = OpenTblLeistungsdaten();
        if (Result) {
            Current = &tblKopfnoten;
            Result = OpenTblKopfnoten();
        }
        if (Result) {
            Current = &tblBemerkungen;
            Result = OpenTblBemerkungen();
        }
        if (Result) {
            Current = &tblTeilLeistungsdaten;
            // The result is ignored: a file without partial grades still opens.
            OpenTblTeilLeistungsdaten();
        }
        return Result;
    } catch (const db::Error &E) {
        ShowDBError(QStringLiteral("Die Tabelle \"%1\" der GVQ-Datenbank %2 konnte nicht geöffnet werden")
                        .arg(Current->name(), Quoted(FN)),
                    E);
        // Flags are reset before the close, so the close front end sees the file as found.
        ForgetFoundUnpacked();
        CloseDBGVQ(FN);
        return false;
    }
}

void TdmJQV::CloseDBGVQ(const QString &FN, bool Reconnect)
{
    // Every table is closed before the connection it depends on is disconnected.
    CloseTblBemerkungen();
    CloseTblKopfnoten();
    CloseTblLeistungsdaten();
    CloseTblTeilLeistungsdaten();
    DisconnectDB(conGVQ);
    // With Reconnect the front end is skipped, so an unpacked file stays unpacked for the
    // reconnect.
    if (!Reconnect)
        m_closeGVZ(FN);
}

void TdmJQV::InitDesign(int D)
{
    SetAppDesign(AdvAppStyler, D);
}

// ---------------------------------------------------------------------------------------------
// Grade rows and partial grades

void TdmJQV::GetlstLeistungsdaten(QList<tLeistung> &lstLeistungen)
{
    // A closed connection returns at once and leaves the caller's list untouched.
    if (!conGVQ.isOpen())
        return;
    db::Table &T = tblLeistungsdaten;
    QList<tLeistung> Rows;
    try {
        // A large school has tens of thousands of rows: each field is looked up once. A field
        // the table lacks has no position and is read by its name, which fails at the first
        // row read as before.
        struct Feld {
            QString Name;
            int Index;
        };
        auto F = [&T](const char *Name) {
            const QString N = QLatin1String(Name);
            return Feld{N, T.fieldIndex(N)};
        };
        // Zeigen is read separately for each row, so hidden rows are skipped before the bulk read.
        const Feld Zeigen = F("Zeigen"), Klasse = F("Klasse"), Name = F("Name"), FachBez = F("FachBez"),
                   Fach_ID = F("Fach_ID"), KurzBez = F("KurzBez"), Kursartkrz = F("Kursartkrz"),
                   NotenKrz = F("NotenKrz"), Punkte = F("Punkte"), FehlStd = F("FehlStd"),
                   uFehlStd = F("uFehlStd"), Warnung = F("Warnung"), Zuweisung = F("Zuweisung"),
                   S_GUID = F("S_GUID"), Leistung_ID = F("Leistung_ID"), ASDJahrgang = F("ASDJahrgang"),
                   Lernentw = F("Lernentw"), Geschlecht = F("Geschlecht"), AOSF = F("AOSF"),
                   ZDL = F("ZieldifferentesLernen"), Modifiziert = F("Modifiziert");
        // The fields after Zeigen are read in one call per row: the texts, the numbers, the
        // flag, then AOSF and ZieldifferentesLernen where the table has them.
        const std::pair<const Feld *, QString tLeistung::*> Texte[] = {
            {&Klasse, &tLeistung::Klasse},           {&Name, &tLeistung::VorNachName},
            {&FachBez, &tLeistung::FachBez},         {&KurzBez, &tLeistung::KurzBez},
            {&Kursartkrz, &tLeistung::Kursartkrz},   {&NotenKrz, &tLeistung::NotenKrz},
            {&Punkte, &tLeistung::Punkte},           {&FehlStd, &tLeistung::FehlStd},
            {&uFehlStd, &tLeistung::uFehlStd},       {&Warnung, &tLeistung::Warnung},
            {&Zuweisung, &tLeistung::Zuweisung},     {&S_GUID, &tLeistung::S_GUID},
            {&ASDJahrgang, &tLeistung::ASDJahrgang}, {&Lernentw, &tLeistung::Lernentw}};
        const std::pair<const Feld *, int tLeistung::*> Zahlen[] = {{&Fach_ID, &tLeistung::Fach_ID},
                                                                    {&Leistung_ID, &tLeistung::Leistung_ID},
                                                                    {&Geschlecht, &tLeistung::Geschlecht}};
        using As = db::RowSet::ReadAs;
        // Each read carries both position and name, so a field without a position is still read by
        // name.
        auto R = [](const Feld &f, As as) { return db::RowSet::FieldRead{f.Index, f.Name, as}; };
        std::vector<db::RowSet::FieldRead> Felder;
        for (const auto &[f, to] : Texte)
            Felder.push_back(R(*f, As::String));
        for (const auto &[f, to] : Zahlen)
            Felder.push_back(R(*f, As::Integer));
        Felder.push_back(R(Modifiziert, As::Boolean));
        // The 14 texts, 3 numbers and the Modifiziert flag take slots 0 to 17, so Optional is 18:
        // the slot of AOSF when present.
        const std::size_t Optional = Felder.size();
        if (AOSF.Index >= 0)
            Felder.push_back(R(AOSF, As::String));
        // ZDLAt is 19 when AOSF was added and 18 when it was not.
        const std::size_t ZDLAt = Felder.size();
        if (ZDL.Index >= 0)
            Felder.push_back(R(ZDL, As::String));
        std::vector<db::RowSet::FieldResult> V(Felder.size());
        // recordCount includes hidden rows, so the reserve is an upper bound.
        Rows.reserve(T.recordCount());
        for (T.first(); !T.eof(); T.next()) {
            if (T.asString(Zeigen.Index, Zeigen.Name) != QLatin1String("+"))
                continue;
            // Fills V in the same order as Felder.
            T.readFields(Felder, V.data());
            tLeistung L;
            std::size_t k = 0;
            // k walks Felder's order: texts 0 to 13, then numbers 14 to 16, leaving k at 17 for
            // Modifiziert.
            for (const auto &[f, to] : Texte)
                L.*to = std::move(V[k++].text);
            for (const auto &[f, to] : Zahlen)
                L.*to = V[k++].number;
            L.Modifiziert = V[k].number != 0;
            // The Index check comes first, so V[Optional] is read only when AOSF was added to
            // Felder.
            L.AOSF = AOSF.Index >= 0 && V[Optional].text == QLatin1String("+");
            L.ZDL = ZDL.Index >= 0 && V[ZDLAt].text == QLatin1String("+");
            Rows.append(std::move(L));
        }
    } catch (const db::Error &) {
        // No half-read, unsorted list may stay behind: the grid keeps list indexes.
        lstLeistungen.clear();
        JQVDat.lstLeistungen.clear();
        JQVDat.lstTeilLeistungen.clear();
        throw;
    }
    // Sorted by position, then moved once: a grade row is a large record. Each row's key is
    // made once, all in one buffer, and compared as bytes.
    std::string Keys;
    std::vector<std::size_t> Start;
    Start.reserve(std::size_t(Rows.size()) + 1);
    for (const tLeistung &L : std::as_const(Rows)) {
        Start.push_back(Keys.size());
        // Example: keys of length 5 and 3 give Start {0, 5}; the entry after the loop makes it {0,
        // 5, 8}, and row 1's key is Keys[5, 8).
        TLeistungComparer::AppendSortKey(L, Keys);
    }
    // The final offset marks where the last row's key ends, so Key(I) always has an end.
    Start.push_back(Keys.size());
    auto Key = [&Keys, &Start](int I) {
        const std::size_t From = Start[std::size_t(I)], To = Start[std::size_t(I) + 1];
        return std::string_view(Keys.data() + From, To - From);
    };
    QList<int> Order(Rows.size());
    // Indexes 0 to n-1 are sorted instead of the large rows themselves.
    std::iota(Order.begin(), Order.end(), 0);
    // The stable sort keeps rows with equal keys in table order.
    std::stable_sort(Order.begin(), Order.end(), [&Key](int A, int B) { return Key(A) < Key(B); });
    QList<tLeistung> Sorted;
    Sorted.reserve(Rows.size());
    // The rows are gathered in their new order from all over the first list: the rows a few
    // places on are fetched while one is moved.
    constexpr qsizetype Ahead = 8;
    for (qsizetype k = 0; k < Order.size(); ++k) {
        // No prefetch is issued past the end of Order.
        if (k + Ahead < Order.size()) {
            const char *next = reinterpret_cast<const char *>(Rows.constData() + Order[k + Ahead]);
            // __builtin_prefetch is only a hint, one per 64-byte step across the record; it never
            // changes the result.
            for (std::size_t b = 0; b < sizeof(tLeistung); b += 64)
                __builtin_prefetch(next + b);
        }
        // Each index occurs once in Order, so each row is moved exactly once.
        Sorted.append(std::move(Rows[Order[k]]));
    }
    // The caller's list is replaced only after reading and sorting have both succeeded.
    lstLeistungen = std::move(Sorted);
}

void TdmJQV::GetlstTeilLeistungsdaten(QList<tTeilLeistung> &lstTeilLeistungen)
{
    // A file without partial grades gives an empty list, not an error.
    if (!conGVQ.isOpen() || !tblTeilLeistungsdaten.isOpen()) {
        lstTeilLeistungen.clear();
        return;
    }
    db::Table &T = tblTeilLeistungsdaten;
    QList<tTeilLeistung> Rows;
    try {
        // Checked once; a file without the column leaves every Modifiziert false.
        const bool HasModifiziert = T.hasField(QStringLiteral("Modifiziert"));
        for (T.first(); !T.eof(); T.next()) {
            tTeilLeistung TL;
            TL.ID = T.asInteger(QStringLiteral("ID"));
            TL.Datum = T.asDateTime(QStringLiteral("Datum"));
            TL.Lehrer_ID = T.asInteger(QStringLiteral("Lehrer_ID"));
            TL.Art_ID = T.asInteger(QStringLiteral("Art_ID"));
            TL.Bemerkung = T.asString(QStringLiteral("Bemerkung"));
            TL.Leistung_ID = T.asInteger(QStringLiteral("Leistung_ID"));
            TL.NotenKrz = T.asString(QStringLiteral("NotenKrz"));
            TL.Modifiziert = HasModifiziert && T.asBoolean(QStringLiteral("Modifiziert"));
            Rows.append(TL);
        }
    } catch (const db::Error &) {
        lstTeilLeistungen.clear();
        JQVDat.lstLeistungen.clear();
        JQVDat.lstTeilLeistungen.clear();
        throw;
    }
    // Sorted with JQVDat.cmpTeilLeistung, the comparison FindTeilLeistung searches with.
    std::stable_sort(Rows.begin(), Rows.end(), JQVDat.cmpTeilLeistung);
    lstTeilLeistungen = std::move(Rows);
}

int FindTeilLeistung(int Leistung_ID, int Art_ID)
{
    const QList<tTeilLeistung> &L = JQVDat.lstTeilLeistungen;
    tTeilLeistung Key;
    Key.Leistung_ID = Leistung_ID;
    Key.Art_ID = Art_ID;
    // Only Leistung_ID and Art_ID are set in Key, so this relies on the list being sorted by those
    // two fields. The first matching entry's index is returned, otherwise -1.
    auto it = std::lower_bound(L.begin(), L.end(), Key, JQVDat.cmpTeilLeistung);
    if (it != L.end() && it->Leistung_ID == Leistung_ID && it->Art_ID == Art_ID)
        return int(it - L.begin());
    return -1;
}

// ---------------------------------------------------------------------------------------------
// User row, value lists and text modules

bool TdmJQV::GetGVQUserDat(TGVQUserDat &GVQUserDat)
{
    // Never leave another file's user row behind: the login checks against this record.
    GVQUserDat = TGVQUserDat{};
    // A closed connection gives false without a message, with the record already cleared.
    if (!conGVQ.isOpen())
        return false;
    std::unique_ptr<db::Query> Q = NewQuery(conGVQ);
    // OpenSQL has already shown why the query failed.
    if (!OpenSQL(conGVQ, QStringLiteral("SELECT * FROM Users"), QString(), *Q, QString()))
        return false;
    try {
        // An empty Users table is reported like any read error.
        if (Q->eof())
            throw db::Error(QStringLiteral("Die Tabelle enthält keinen Benutzer."));
        TGVQUserDat U;
        U.LoginName = Q->asString(QStringLiteral("LoginName"));
        U.Password = Q->asString(QStringLiteral("Password"));
        // When both hash columns exist, PasswordHash wins because it is read last.
        if (Q->hasField(QStringLiteral("US_PasswordHash")))
            U.PasswordHash = Q->asString(QStringLiteral("US_PasswordHash"));
        if (Q->hasField(QStringLiteral("PasswordHash")))
            U.PasswordHash = Q->asString(QStringLiteral("PasswordHash"));
        // With a hash present, the plain password is dropped.
        if (!U.PasswordHash.isEmpty())
            U.Password.clear();
        U.Schulform = Q->asString(QStringLiteral("Schulform"));
        U.VonJG = Q->asInteger(QStringLiteral("VonJG"));
        U.BisJG = Q->asInteger(QStringLiteral("BisJG"));
        // Only the exact text "+" counts as set; any other value is false.
        auto Flag = [&Q](const char *Name) { return Q->asString(QLatin1String(Name)) == QLatin1String("+"); };
        U.ZuweisungErlaubt = Flag("ZuweisungErlaubt");
        U.ZeigeFachBem = Flag("ZeigeFachBem");
        U.ZeigeFehlStd = Flag("ZeigeFehlStd");
        U.ZeigeErwNotenSI = Flag("ZeigeErwNotenSI");
        U.ZeigeKopfnoten = Flag("ZeigeKopfnoten");
        U.MahnungenSperren = Flag("MahnungenSperren");
        U.ZipPW = Q->asString(QStringLiteral("ZipPW"));
        U.MaxZB = Q->asInteger(QStringLiteral("MaxZB"));
        U.MaxLELS_AUE = Q->asInteger(QStringLiteral("MaxLELS_AUE"));
        U.MaxASV = Q->asInteger(QStringLiteral("MaxASV"));
        U.MaxESF = Q->asInteger(QStringLiteral("MaxESF"));
        // -1 when the file has no Lehrer_ID column.
        U.Lehrer_ID =
            Q->hasField(QStringLiteral("Lehrer_ID")) ? Q->asInteger(QStringLiteral("Lehrer_ID")) : -1;
        // Assigned only after every field was read, so a failure leaves the cleared record.
        GVQUserDat = U;
    } catch (const db::Error &E) {
        ShowDBError(TableContext(QStringLiteral("Users")), E);
        return false;
    }
    return true;
}

namespace {

// Rows of Noten into slNoten/slNoten2 (Punkte false) or slPunkte (Punkte true).
bool ReadNotenRows(db::Query &Q, QStringList &List, bool Punkte)
{
    // Rows appended before an error stay in List, and the result is false.
    List.clear();
    try {
        for (Q.first(); !Q.eof(); Q.next()) {
            const QString Krz = Q.asString(QStringLiteral("Krz"));
            const QString Bez = Q.asString(QStringLiteral("Bezeichnung"));
            const QString ZBez = Q.asString(QStringLiteral("Zeugnisnotenbez"));
            const QString Pkt = Q.asString(QStringLiteral("Punkte"));
            // Grade entries read Krz, Bez, ZBez, Pkt. The points list reverses the ends (Pkt, Bez,
            // ZBez, Krz) and skips rows whose Punkte is "--".
            if (!Punkte)
                List.append(Krz + ListSep + Bez + ListSep + ZBez + ListSep + Pkt);
            else if (Pkt != QLatin1String("--"))
                List.append(Pkt + ListSep + Bez + ListSep + ZBez + ListSep + Krz);
        }
    } catch (const db::Error &E) {
        ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle Schulnoten"), E);
        return false;
    }
    return true;
}

bool ReadIdListRows(db::Query &Q, QStringList &List, const QString &Table)
{
    List.clear();
    try {
        for (Q.first(); !Q.eof(); Q.next())
            List.append(Q.asString(QStringLiteral("ID")) + ListSep +
                        Q.asString(QStringLiteral("Bezeichnung")));
    } catch (const db::Error &E) {
        ShowDBError(QStringLiteral("Fehler beim Zugriff auf die Tabelle ") + Table, E);
        return false;
    }
    return true;
}

// Every grade list shows only visible rows.
const QString kNotenWhere = QStringLiteral("Where (Sichtbar = '+')");

} // namespace

bool GetNotenList(db::Connection &Connection, bool Alle, QStringList &List)
{
    std::unique_ptr<db::Query> Q = NewQuery(Connection);
    // Without Alle, only rows of Art 'N' are taken besides the visibility filter.
    const QString Where = Alle ? kNotenWhere : kNotenWhere + QStringLiteral(" and (Art = 'N')");
    if (!OpenSQL(Connection, QStringLiteral("SELECT * FROM Noten"), Where, *Q,
                 QStringLiteral("ORDER BY Sortierung"))) {
        // A list of the file opened before must not pass for this file's.
        List.clear();
        return false;
    }
    return ReadNotenRows(*Q, List, false);
}

bool GetPunkteList(db::Connection &Connection, QStringList &List)
{
    std::unique_ptr<db::Query> Q = NewQuery(Connection);
    if (!OpenSQL(Connection, QStringLiteral("SELECT * FROM Noten"), kNotenWhere, *Q,
                 QStringLiteral("ORDER BY Sortierung"))) {
        List.clear();
        return false;
    }
    return ReadNotenRows(*Q, List, true);
}

bool GetTLArtenList(db::Connection &Connection, QStringList &List)
{
    std::unique_ptr<db::Query> Q = NewQuery(Connection);
    if (!OpenSQL(Connection, QStringLiteral("SELECT * FROM Teilleistungsarten"), QString(), *Q,
                 QStringLiteral("ORDER BY Sortierung"))) {
        List.clear();
        return false;
    }
    // Each entry is ID and Bezeichnung joined by ListSep.
    return ReadIdListRows(*Q, List, QStringLiteral("Teilleistungsarten"));
}

bool TdmJQV::GetslFloskeln(QStringList &slFloskelgruppen, QStringList &slFloskeln)
{
    if (!conGVQ.isOpen())
        return false;
    std::unique_ptr<db::Query> Q = NewQuery(conGVQ);
    // A failed group query clears the groups. A read error keeps the groups read so far; either
    // way the phrases are still read.
    if (OpenSQL(conGVQ, QStringLiteral("SELECT * FROM Floskelgruppen"), QString(), *Q, QString())) {
        slFloskelgruppen.clear();
        try {
            for (Q->first(); !Q->eof(); Q->next())
                slFloskelgruppen.append(Q->asString(QStringLiteral("Kuerzel")) + ListSep +
                                        Q->asString(QStringLiteral("Bezeichnung")) + ListSep +
                                        Q->asString(QStringLiteral("Hauptgruppe")) + ListSep +
                                        Q->asString(QStringLiteral("Farbe")));
        } catch (const db::Error &E) {
            ShowDBError(TableContext(QStringLiteral("Floskelgruppen")), E);
        }
        // Closed before the same Query runs the phrase statement.
        Q->close();
    } else {
        slFloskelgruppen.clear();
    }
    // Sorted even after a failure, so FindFloskelEntry can always search it.
    SortFloskelList(slFloskelgruppen);

    bool Result = false;
    if (OpenSQL(conGVQ, QStringLiteral("SELECT * FROM Floskeln"), QString(), *Q, QString())) {
        slFloskeln.clear();
        try {
            for (Q->first(); !Q->eof(); Q->next()) {
                QString Gruppe = Q->asString(QStringLiteral("Floskelgruppe"));
                // A phrase without a group is filed under "ALLG".
                if (Gruppe.isEmpty())
                    Gruppe = QStringLiteral("ALLG");
                slFloskeln.append(Q->asString(QStringLiteral("Kuerzel")) + ListSep +
                                  Q->asString(QStringLiteral("Floskeltext")) + ListSep + Gruppe + ListSep +
                                  Q->asString(QStringLiteral("Floskelfach")) + ListSep +
                                  Q->asString(QStringLiteral("Floskelniveau")) + ListSep +
                                  Q->asString(QStringLiteral("Floskeljahrgang")));
            }
            // The result reflects only the phrase list; errors in the groups do not change it.
            Result = true;
        } catch (const db::Error &E) {
            ShowDBError(TableContext(QStringLiteral("Floskeln")), E);
        }
    } else {
        slFloskeln.clear();
    }
    Q->close();
    SortFloskelList(slFloskeln);
    return Result;
}

int CompareFloskelEntries(const QString &A, const QString &B)
{
    // Negative, zero or positive, as the collator orders the two whole entries.
    return os::textCollator().compare(A, B);
}

void SortFloskelList(QStringList &List)
{
    // Equal entries keep their order because the sort is stable.
    std::stable_sort(List.begin(), List.end(),
                     [](const QString &A, const QString &B) { return CompareFloskelEntries(A, B) < 0; });
}

int FindFloskelEntry(const QStringList &List, const QString &Entry)
{
    // Needs a list sorted by SortFloskelList. An entry the collator counts as equal is reported as
    // found.
    auto it = std::lower_bound(List.begin(), List.end(), Entry, [](const QString &A, const QString &B) {
        return CompareFloskelEntries(A, B) < 0;
    });
    if (it != List.end() && CompareFloskelEntries(*it, Entry) == 0)
        return int(it - List.begin());
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Class-teacher pupils and class remarks

bool TdmJQV::GetBemerkungen(const QString &Abschnitt_ID, QString &ASV, QString &AUE, QString &ZB)
{
    if (!conGVQ.isOpen())
        return false;
    // locate moves tblBemerkungen to the row. When no row is found, the output strings are left
    // untouched.
    if (!tblBemerkungen.locate(QStringLiteral("Abschnitt_ID"), Abschnitt_ID))
        return false;
    ASV = tblBemerkungen.asString(QStringLiteral("ASV"));
    // AUE is read from the column LELS.
    AUE = tblBemerkungen.asString(QStringLiteral("LELS"));
    ZB = tblBemerkungen.asString(QStringLiteral("ZeugnisBem"));
    return true;
}

bool TdmJQV::GetdicKSchueler(QHash<QString, TKSchueler> &dicKSchueler)
{
    // Returns false without clearing the caller's map.
    if (!conGVQ.isOpen() || !tblKopfnoten.isOpen())
        return false;
    dicKSchueler.clear();
    db::Table &T = tblKopfnoten;
    try {
        for (T.first(); !T.eof(); T.next()) {
            TKSchueler S;
            S.Abschnitt_ID = T.asString(QStringLiteral("Abschnitt_ID"));
            S.S_GUID = T.asString(QStringLiteral("S_GUID"));
            S.VorNachName = T.asString(QStringLiteral("Name"));
            // The name is split at the first ", ": "A, B" gives Nachname "A" and Vorname "B".
            // Without a comma both stay empty.
            const int Komma = int(S.VorNachName.indexOf(QStringLiteral(", ")));
            if (Komma >= 0) {
                S.Nachname = S.VorNachName.left(Komma);
                S.Vorname = S.VorNachName.mid(Komma + 2);
            }
            S.Klasse = T.asString(QStringLiteral("Klasse"));
            S.ASDJahrgang = T.asString(QStringLiteral("ASDJahrgang"));
            S.Modifiziert = T.asBoolean(QStringLiteral("Modifiziert"));
            S.IstKlassenlehrer = T.asBoolean(QStringLiteral("IstKlassenlehrer"));
            S.Gesamtnote_GS = T.asInteger(QStringLiteral("Gesamtnote_GS"));
            S.Gesamtnote_NW = T.asInteger(QStringLiteral("Gesamtnote_NW"));
            S.SumFehlstd = T.asInteger(QStringLiteral("SumFehlstd"));
            S.SumFehlstdU = T.asInteger(QStringLiteral("SumFehlstdU"));
            S.Jahrgang_ID = T.asInteger(QStringLiteral("Jahrgang_ID"));
            S.Geschlecht = T.asInteger(QStringLiteral("Geschlecht"));
            // S is new for every row: a pupil without a remark row keeps empty remarks and
            // never shows those of the pupil read before.
            GetBemerkungen(S.Abschnitt_ID, S.ASV, S.AuE, S.ZB);
            // Only pupils of whom the user is class teacher enter the map.
            if (!S.IstKlassenlehrer)
                continue;
            // A repeated S_GUID is reported like a read error, and the map keeps the pupils
            // inserted before it.
            if (dicKSchueler.contains(S.S_GUID))
                throw db::Error(QStringLiteral("Der Schüler mit der S_GUID %1 steht mehrfach in der Tabelle.")
                                    .arg(Quoted(S.S_GUID)));
            dicKSchueler.insert(S.S_GUID, S);
        }
    } catch (const db::Error &E) {
        ShowDBError(TableContext(QStringLiteral("Kopfnoten")), E);
        return false;
    }
    return true;
}
