#include "core/ctv.h"

#include "platform/os/DateTime.h"
#include "shared/BaseUtils2Files.h"
#include "shared/MsgBox.h"

#include <QDateTime>
#include <QFileInfo>

int TLeistungComparer::Compare(const tLeistung &Left, const tLeistung &Right) const
{
    // The key is class and name run together, compared by UTF-16 code units. The two pieces
    // are walked as one text instead of being joined, in stretches as long as both sides allow,
    // since a sort of a large school's rows calls this very often.
    QStringView A = Left.Klasse, ARest = Left.VorNachName;
    QStringView B = Right.Klasse, BRest = Right.VorNachName;
    for (;;) {
        if (A.isEmpty()) {
            A = ARest;
            ARest = {};
        }
        if (B.isEmpty()) {
            B = BRest;
            BRest = {};
        }
        if (A.isEmpty() || B.isEmpty())
            break;
        const qsizetype n = qMin(A.size(), B.size());
        const int c = A.first(n).compare(B.first(n), Qt::CaseSensitive);
        if (c != 0)
            return c < 0 ? -1 : 1;
        A = A.sliced(n);
        B = B.sliced(n);
    }
    const qsizetype ln = Left.Klasse.size() + Left.VorNachName.size();
    const qsizetype rn = Right.Klasse.size() + Right.VorNachName.size();
    if (ln == rn)
        return 0;
    return ln < rn ? -1 : 1;
}

void TLeistungComparer::AppendSortKey(const tLeistung &Row, std::string &Key)
{
    // Each UTF-16 code unit high byte first: bytes then compare as the code units do.
    const std::size_t At = Key.size();
    Key.resize(At + 2 * std::size_t(Row.Klasse.size() + Row.VorNachName.size()));
    char *P = Key.data() + At;
    for (const QString *Text : {&Row.Klasse, &Row.VorNachName})
        for (QChar C : *Text) {
            *P++ = char(C.unicode() >> 8);
            *P++ = char(C.unicode() & 0xFF);
        }
}

int TTeilLeistungComparer::Compare(const tTeilLeistung &Left, const tTeilLeistung &Right) const
{
    if (Left.Leistung_ID != Right.Leistung_ID)
        return Left.Leistung_ID < Right.Leistung_ID ? -1 : 1;
    if (Left.Art_ID != Right.Art_ID)
        return Left.Art_ID < Right.Art_ID ? -1 : 1;
    return 0;
}

TJQVDat InitialJQVDat()
{
    TJQVDat d;
    d.SYMPassphrase = ProgramPassphrase();
    d.OnlineModus = true;
    d.JQVModus = true;
    d.GVQModus = false;
    d.GVQFileModus.FN.clear();
    d.GVQFileModus.Crypted = false;
    d.GVQFileModus.ZWPara.PW.clear();
    d.GVQFileModus.ZWPara.CA = 8;
    d.GVQFileModus.ZWPara.CL = 6;
    d.GVQFileModus.ZWPara.SE = false;
    d.LAPara.NoEdit = tNoEdit{};
    return d;
}

TJQVDat JQVDat = InitialJQVDat();

namespace {

QString lprotLine(const QDateTime &Now, const QString &Msg)
{
    QString line;
    line.reserve(Msg.size() + 80);
    line += QLatin1String("<d>") + os::Regional::formatDate(Now.date()) + QLatin1String(" / ") +
            os::Regional::formatTime(Now.time()) + QLatin1String("</d>");
    line += QLatin1String("<s>") + QString::number(JQVDat.LAPara.SchulJahr) + QLatin1String("</s>");
    line += QLatin1String("<a>") + QString::number(JQVDat.LAPara.Abschnitt) + QLatin1String("</a>");
    line += QLatin1String("<m>") + Msg + QLatin1String("</m>");
    line += QLatin1String("<b>") + JQVDat.Lehrer.Kuerzel + QLatin1String("</b>");
    return line;
}

// What a protocol line records, for what the teacher is told when it cannot be written.
enum class tLProtArt {
    Ereignis,  // something done that changed nothing in the grade file
    Aenderung, // changes already stored in the grade file
    Fehler,    // a failure the teacher has just been shown
};

// Appends the encoded lines in one write. The protocol only records what happened: its failures
// never stop the work that is being logged, but the teacher must know that the record has a
// gap, and must not read that anything was saved where nothing was.
void appendLProtLines(const tLProtZeilen &Zeilen, tLProtArt Art)
{
    const QString FN = JQVDat.LProtFN;
    // No protocol named (the folders are not set up): nothing to write and nothing to tell.
    if (FN.isEmpty() || Zeilen.Anzahl == 0)
        return;
    const QString name =
        QFileInfo(FN).fileName().isEmpty() ? QStringLiteral("LProt.Dat") : QFileInfo(FN).fileName();
    const bool several = Zeilen.Anzahl > 1;
    try {
        QString reason;
        if (AppendLineBytes(Zeilen.Bytes, FN, &reason) || JQVDat.LProtGesperrtGemeldet ||
            Art == tLProtArt::Fehler)
            return;
        JQVDat.LProtGesperrtGemeldet = true;
        QString content;
        if (Art == tLProtArt::Aenderung)
            content = several ? QStringLiteral("Die Änderungen sind gespeichert, aber nicht protokolliert. ")
                              : QStringLiteral("Die Änderung ist gespeichert, aber nicht protokolliert. ");
        content += QStringLiteral("Bis das Protokoll wieder geschrieben werden kann, wird nichts protokolliert.");
        ShowMsgEx(QString(),
                  QStringLiteral("Das Protokoll ") + name +
                      QStringLiteral(" kann nicht geschrieben werden: ") + reason,
                  content + QStringLiteral("~") + FN, MsgKind::Warning, MsgButton::OK);
    } catch (const InOutError &E) {
        QString instruction;
        switch (Art) {
        case tLProtArt::Fehler:
            return;
        case tLProtArt::Aenderung:
            instruction =
                several ? QStringLiteral("Die Änderungen sind gespeichert, aber ihre Zeilen konnten nicht "
                                         "in das Protokoll ") +
                              name + QStringLiteral(" geschrieben werden.")
                        : QStringLiteral("Die Änderung ist gespeichert, aber ihre Zeile konnte nicht in "
                                         "das Protokoll ") +
                              name + QStringLiteral(" geschrieben werden.");
            break;
        case tLProtArt::Ereignis:
            instruction = QStringLiteral("Eine Zeile konnte nicht in das Protokoll ") + name +
                          QStringLiteral(" geschrieben werden.");
            break;
        }
        ShowMsgEx(QString(), instruction,
                  QStringLiteral("Fehlermeldung: ") + E.reason() + QStringLiteral("~") + FN, MsgKind::Warning,
                  MsgButton::OK);
    }
}

tLProtZeilen einzeln(const QString &Line)
{
    return {EncodeLines({Line}), 1};
}

} // namespace

void WriteLProt(const QString &Msg)
{
    appendLProtLines(einzeln(lprotLine(os::Clock::now(), Msg)), tLProtArt::Ereignis);
}

void WriteLProtFehler(const QString &Msg)
{
    appendLProtLines(einzeln(lprotLine(os::Clock::now(), Msg)), tLProtArt::Fehler);
}

tLProtZeilen LProtZeilen(const QStringList &Msgs)
{
    QStringList lines;
    lines.reserve(Msgs.size());
    for (const QString &msg : Msgs)
        lines << lprotLine(os::Clock::now(), msg);
    return {EncodeLines(lines), int(lines.size())};
}

void WriteLProtZeilen(const tLProtZeilen &Zeilen)
{
    appendLProtLines(Zeilen, tLProtArt::Aenderung);
}

void WriteLProtAenderungen(const QStringList &Msgs)
{
    WriteLProtZeilen(LProtZeilen(Msgs));
}

void AppendLProt(const QString &Line)
{
    appendLProtLines(einzeln(Line), tLProtArt::Ereignis);
}
