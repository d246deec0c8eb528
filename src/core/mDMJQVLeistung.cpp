// The data module's write of grade-row values: the one path from an accepted grade, points or
// absence value to its row of SchuelerLeistungsDaten.

#include "core/mDMJQV.h"

#include "core/JQV_Utils.h"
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

} // namespace

tLeistungGeschrieben TdmJQV::SchreibeLeistung(const QVariant &Leistung_ID, const QList<tLeistungsWert> &Werte,
                                              const QString &Info)
{
    tLeistungGeschrieben r;
    db::Table &T = tblLeistungsdaten;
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
        r.Protokoll << Info + QStringLiteral("Leistungsdaten ändern: ") + w.Feld + QStringLiteral(": ") +
                           protocolValue(old) + QStringLiteral(" -> ") + protocolValue(w.Wert);
        if (sameField(w.Feld, "NotenKrz"))
            r.Gekoppelt = T.asString(QStringLiteral("Punkte"));
        else if (sameField(w.Feld, "Punkte"))
            r.Gekoppelt = T.asString(QStringLiteral("NotenKrz"));
    }
    return r;
}
