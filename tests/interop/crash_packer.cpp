// Helper of the packing crash test: packs the grade file x.gvq of a folder into x.gvz and
// unpacks it again, over and over, until it is killed. Each finished step prints a line. Every
// question is answered Yes, every archive password is given; any other message is an error.
#include "core/ctv.h"
#include "protection/mPasswortEingabe.h"
#include "support/PasswortEingabeScript.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes about windows are no failures; stderr is kept for ours.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_packer FOLDER PASSWORD\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const QString password = QString::fromUtf8(argv[2]);
    const QString zip = dir + QStringLiteral("/x.gvz");
    const QString gvq = dir + QStringLiteral("/x.gvq");
    JQVDat = InitialJQVDat();
    JQVDat.LProtFN = dir + QStringLiteral("/LProt.Dat");

    ScriptedMessages msgs; // unanswered questions get their first button: Yes
    for (long n = 1;; ++n) {
        bool ok;
        const char *what;
        if (QFile::exists(zip)) {
            PasswortEingabeScript pw({{password, true}});
            QString fn = zip;
            ok = OpenGVZFile(fn);
            what = "unpacked";
        } else {
            JQVDat.GVQFileModus.FN = zip;
            JQVDat.GVQFileModus.Crypted = true;
            JQVDat.GVQFileModus.ZWPara = {password, 8, 6, false};
            ok = CloseGVZFile(gvq);
            what = "packed";
        }
        for (const ShownMessage &m : msgs.shown())
            if (!m.Instruction.contains(QStringLiteral("existiert bereits - Überschreiben?")))
                std::fprintf(stderr, "crash_packer: %s\n", qPrintable(m.Instruction));
        msgs.clear();
        if (!ok) {
            std::fprintf(stderr, "crash_packer: step %ld failed\n", n);
            return 1;
        }
        std::printf("%s %ld\n", what, n);
        std::fflush(stdout);
    }
}
