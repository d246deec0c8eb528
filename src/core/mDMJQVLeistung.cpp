// The data module's writes of what a teacher enters: the one path from an accepted grade, points
// or absence value to its row of SchuelerLeistungsDaten, from a partial grade to Teilleistungen,
// and from the class teacher's data to Kopfnoten and SchuelerLD_PSFachBem; with the one builder
// of their protocol lines, which are made here whole, for a change and for a failure alike.

#include "core/mDMJQV.h"

#include "core/JQV_Utils.h"
#include "platform/os/DateTime.h"
#include "shared/BaseUtils2Text.h"

namespace {

bool sameField(const QString &A, const char *B)
{
    return A.compare(QLatin1String(B), Qt::CaseInsensitive) == 0;
}

QString protocolValue(const QString &V)
{
    return TrimStr(V).isEmpty() ? QStringLiteral("x") : V;
}

// The words of one write: what the teacher is told it was about, what heads its lines, and
// what its line says when the row is not in the table.
struct tSchreibKopf {
    QString Kontext;
    QString Kopf;
    QString NichtGefunden;
};

// The skeleton every write shares: find the row; when a value differs from the stored one,
// edit the row, set the values and post. Vergleichen reads the stored values and gives one
// protocol line per value that differs (none: nothing is written). A refused write leaves no
// row in edit, so that the next locate cannot post it after all, and gets the line of its
// failure. Nachher reads what the post stored.
template <typename Finden, typename Vergleichen, typename Setzen>
tGeschrieben schreibeZeile(db::Table &T, const tSchreibKopf &K, Finden finden, Vergleichen vergleichen,
                           Setzen setzen, const std::function<void()> &Nachher = {})
{
    tGeschrieben r;
    r.Kontext = K.Kontext;
    try {
        if (!finden()) {
            r.Grund = K.NichtGefunden;
            r.Protokoll << ProtokollFehler(K.Kopf, K.NichtGefunden);
            return r;
        }
        r.Gefunden = true;
        const QStringList zeilen = vergleichen();
        if (zeilen.isEmpty())
            return r;
        T.edit();
        setzen();
        T.post();
        if (Nachher)
            Nachher();
        r.Protokoll = zeilen;
    } catch (const db::Error &E) {
        T.cancel();
        r.Fehler = E;
        r.Grund = E.text();
        r.Protokoll = QStringList{ProtokollFehler(K.Kopf, QStringLiteral("Fehlermeldung: ") + E.text())};
    }
    return r;
}

// The line of a write of one field, none when the field already holds the value.
QStringList aenderung(const db::Table &T, const QString &Kopf, const QString &Feld, const QString &Wert)
{
    const QString old = T.asString(Feld);
    return old == Wert ? QStringList{}
                       : QStringList{ProtokollAenderung(Kopf + QStringLiteral(": "), Feld, old, Wert)};
}

// The words of the remark columns: what heads an edited remark (also the editor's caption) and
// a deleted one.
struct tBemerkungWorte {
    const char *Feld;
    const char *Bearbeiten;
    const char *Loeschen;
};
constexpr tBemerkungWorte kBemerkungWorte[] = {
    {"ASV", "Arbeits- und Sozialverhalten: ", "Arbeits- und Sozialverhalten"},
    {"LELS", "Außerunterrichtliches Engagement: ", "Außerunterrichtliches Engagement"},
    {"ZeugnisBem", "Zeugnisbemerkung: ", "Zeugnisbemerkung: "},
};

} // namespace

QString ProtokollAenderung(const QString &Kopf, const QString &Feld, const QString &Alt, const QString &Neu)
{
    return Kopf + Feld + QStringLiteral(": ") + protocolValue(Alt) + QStringLiteral(" -> ") +
           protocolValue(Neu);
}

QString ProtokollText(const QString &Kopf, const QString &Text)
{
    return Kopf + (TrimStr(Text).isEmpty() ? QStringLiteral("<gelöscht>") : Text);
}

QString ProtokollFehler(const QString &Kopf, const QString &Fehler)
{
    return Kopf + QStringLiteral(" - ") + Fehler;
}

QString BemerkungKopf(const QString &Name, const QString &Feld, bool Loeschen)
{
    for (const tBemerkungWorte &w : kBemerkungWorte)
        if (sameField(Feld, w.Feld))
            return Name + (Loeschen ? QStringLiteral(": Löschen: ") + QString::fromUtf8(w.Loeschen)
                                    : QStringLiteral(": ") + QString::fromUtf8(w.Bearbeiten));
    return Name + QStringLiteral(": ") + Feld + QStringLiteral(": ");
}

tLeistungGeschrieben TdmJQV::SchreibeLeistung(const QVariant &Leistung_ID, const QList<tLeistungsWert> &Werte,
                                              const QString &Info)
{
    db::Table &T = tblLeistungsdaten;
    const QString kontext = QStringLiteral("Leistungsdaten ändern");
    QList<QPair<tLeistungsWert, QString>> changed; // value and the stored one it replaces
    tLeistungGeschrieben r;
    static_cast<tGeschrieben &>(r) = schreibeZeile(
        T, {kontext, Info + kontext, QStringLiteral("Schülerdaten nicht gefunden")},
        [&] { return T.locate(QStringLiteral("Leistung_ID"), Leistung_ID); },
        [&] {
            QStringList zeilen;
            for (const tLeistungsWert &w : Werte) {
                const QString old = T.asString(w.Feld);
                if (old == w.Wert)
                    continue;
                changed.append({w, old});
                // The field that follows a grade or points value gets no line of its own.
                zeilen << ProtokollAenderung(Info + kontext + QStringLiteral(": "), w.Feld, old, w.Wert);
            }
            return zeilen;
        },
        [&] {
            for (const auto &[w, old] : changed) {
                T.setString(w.Feld, w.Wert);
                if (sameField(w.Feld, "NotenKrz"))
                    T.setString(QStringLiteral("Punkte"), GetPunkteFromNote(w.Wert));
                else if (sameField(w.Feld, "Punkte"))
                    T.setString(QStringLiteral("NotenKrz"), GetNoteFromPunkte(w.Wert));
            }
            T.setBoolean(QStringLiteral("Modifiziert"), true);
        },
        [&] {
            for (const auto &[w, old] : changed) {
                if (sameField(w.Feld, "NotenKrz"))
                    r.Gekoppelt = T.asString(QStringLiteral("Punkte"));
                else if (sameField(w.Feld, "Punkte"))
                    r.Gekoppelt = T.asString(QStringLiteral("NotenKrz"));
            }
        });
    return r;
}

tGeschrieben TdmJQV::SchreibeTeilLeistung(int ID, const QString &Feld, const QString &Wert, int Lehrer_ID,
                                          const QString &Info)
{
    db::Table &T = tblTeilLeistungsdaten;
    const QString kontext = QStringLiteral("Teilleistungsdaten ändern");
    const QString kopf = Info + kontext;
    return schreibeZeile(
        T, {kontext, kopf, QStringLiteral("Datensatz nicht gefunden")},
        [&] { return T.isOpen() && T.locate(QStringLiteral("ID"), ID); },
        [&] { return aenderung(T, kopf, Feld, Wert); },
        [&] {
            T.setString(Feld, Wert);
            T.setDateTime(QStringLiteral("Datum"), os::Clock::storedNow());
            // The file's teacher, when it names one; a missing one must not erase the recorded.
            if (Lehrer_ID > 0)
                T.setInteger(QStringLiteral("Lehrer_ID"), Lehrer_ID);
            if (T.hasField(QStringLiteral("Modifiziert")))
                T.setBoolean(QStringLiteral("Modifiziert"), true);
        });
}

tGeschrieben TdmJQV::SchreibeKopfnote(const QString &S_GUID, const QString &Klasse, const QString &Feld,
                                      const QString &Wert, const QString &Info)
{
    db::Table &T = tblKopfnoten;
    const QString kontext = QStringLiteral("Klassendaten ändern");
    const QString kopf = Info + QStringLiteral(": ") + kontext;
    return schreibeZeile(
        T, {kontext, kopf, QStringLiteral("Schüler nicht gefunden (Kopfnoten)")},
        [&] {
            return T.isOpen() && T.locate(QStringLiteral("S_GUID"), S_GUID, QStringLiteral("Klasse"), Klasse);
        },
        [&] { return aenderung(T, kopf, Feld, Wert); },
        [&] {
            T.setString(Feld, Wert);
            T.setBoolean(QStringLiteral("Modifiziert"), true);
        });
}

tGeschrieben TdmJQV::SchreibeBemerkung(const QString &Abschnitt_ID, const QString &Feld, const QString &Wert,
                                       const QString &Name, bool Loeschen)
{
    db::Table &T = tblBemerkungen;
    const QString kopf = BemerkungKopf(Name, Feld, Loeschen);
    return schreibeZeile(
        T, {kopf, kopf, QStringLiteral("Schüler nicht gefunden (Bemerkungen)")},
        [&] { return T.isOpen() && T.locate(QStringLiteral("Abschnitt_ID"), Abschnitt_ID); },
        [&] { return T.asString(Feld) == Wert ? QStringList{} : QStringList{ProtokollText(kopf, Wert)}; },
        [&] { T.setString(Feld, Wert); });
}
