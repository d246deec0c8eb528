// The data module's writes of what a teacher enters: the one path from an accepted grade, points
// or absence value to its row of SchuelerLeistungsDaten, from a partial grade to Teilleistungen,
// and from the class teacher's data to Kopfnoten and SchuelerLD_PSFachBem; with the one builder
// of their protocol lines.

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

// Runs a write of table T; a refused post leaves the row in edit, and it is cancelled before
// the error goes on, so that the next locate cannot post it after all.
template <typename Write>
auto cancelOnError(db::Table &T, Write W)
{
    try {
        return W();
    } catch (const db::Error &) {
        T.cancel();
        throw;
    }
}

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

tLeistungGeschrieben TdmJQV::SchreibeLeistung(const QVariant &Leistung_ID, const QList<tLeistungsWert> &Werte,
                                              const QString &Info)
{
    db::Table &T = tblLeistungsdaten;
    return cancelOnError(T, [&] {
        tLeistungGeschrieben r;
        if (!T.locate(QStringLiteral("Leistung_ID"), Leistung_ID))
            return r;
        r.Gefunden = true;
        QList<QPair<tLeistungsWert, QString>> changed; // value and the stored one it replaces
        for (const tLeistungsWert &w : Werte) {
            const QString old = T.asString(w.Feld);
            if (old != w.Wert)
                changed.append({w, old});
        }
        if (changed.isEmpty())
            return r;
        T.edit();
        for (const auto &[w, old] : changed) {
            T.setString(w.Feld, w.Wert);
            if (sameField(w.Feld, "NotenKrz"))
                T.setString(QStringLiteral("Punkte"), GetPunkteFromNote(w.Wert));
            else if (sameField(w.Feld, "Punkte"))
                T.setString(QStringLiteral("NotenKrz"), GetNoteFromPunkte(w.Wert));
        }
        T.setBoolean(QStringLiteral("Modifiziert"), true);
        T.post();
        for (const auto &[w, old] : changed) {
            // The field that follows a grade or points value gets no line of its own.
            r.Protokoll << ProtokollAenderung(Info + QStringLiteral("Leistungsdaten ändern: "), w.Feld, old,
                                              w.Wert);
            if (sameField(w.Feld, "NotenKrz"))
                r.Gekoppelt = T.asString(QStringLiteral("Punkte"));
            else if (sameField(w.Feld, "Punkte"))
                r.Gekoppelt = T.asString(QStringLiteral("NotenKrz"));
        }
        return r;
    });
}

tGeschrieben TdmJQV::SchreibeTeilLeistung(int ID, const QString &Feld, const QString &Wert, int Lehrer_ID,
                                          const QString &Kopf)
{
    db::Table &T = tblTeilLeistungsdaten;
    return cancelOnError(T, [&] {
        tGeschrieben r;
        if (!T.isOpen() || !T.locate(QStringLiteral("ID"), ID))
            return r;
        r.Gefunden = true;
        const QString old = T.asString(Feld);
        if (old == Wert)
            return r;
        T.edit();
        T.setString(Feld, Wert);
        T.setDateTime(QStringLiteral("Datum"), os::Clock::storedNow());
        // The file's teacher, when it names one; a missing one must not erase the recorded.
        if (Lehrer_ID > 0)
            T.setInteger(QStringLiteral("Lehrer_ID"), Lehrer_ID);
        if (T.hasField(QStringLiteral("Modifiziert")))
            T.setBoolean(QStringLiteral("Modifiziert"), true);
        T.post();
        r.Protokoll << ProtokollAenderung(Kopf + QStringLiteral(": "), Feld, old, Wert);
        return r;
    });
}

tGeschrieben TdmJQV::SchreibeKopfnote(const QString &S_GUID, const QString &Klasse, const QString &Feld,
                                      const QString &Wert, const QString &Kopf)
{
    db::Table &T = tblKopfnoten;
    return cancelOnError(T, [&] {
        tGeschrieben r;
        if (!T.isOpen() || !T.locate(QStringLiteral("S_GUID"), S_GUID, QStringLiteral("Klasse"), Klasse))
            return r;
        r.Gefunden = true;
        const QString old = T.asString(Feld);
        if (old == Wert)
            return r;
        T.edit();
        T.setString(Feld, Wert);
        T.setBoolean(QStringLiteral("Modifiziert"), true);
        T.post();
        r.Protokoll << ProtokollAenderung(Kopf + QStringLiteral(": "), Feld, old, Wert);
        return r;
    });
}

tGeschrieben TdmJQV::SchreibeBemerkung(const QString &Abschnitt_ID, const QString &Feld, const QString &Wert,
                                       const QString &Kopf)
{
    db::Table &T = tblBemerkungen;
    return cancelOnError(T, [&] {
        tGeschrieben r;
        if (!T.isOpen() || !T.locate(QStringLiteral("Abschnitt_ID"), Abschnitt_ID))
            return r;
        r.Gefunden = true;
        if (T.asString(Feld) == Wert)
            return r;
        T.edit();
        T.setString(Feld, Wert);
        T.post();
        r.Protokoll << ProtokollText(Kopf, Wert);
        return r;
    });
}
