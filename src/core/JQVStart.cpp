/*
 * Turns the command line and the working folder into the program's folders and fixed file names,
 * and creates the data folder and its "Ini/" folder when they are missing. ReadParams has to run
 * before InitPaths. It resets every path, takes the values of the markers and makes JQVPath end
 * with '/'. InitPaths then derives SVPath from it and places every other folder and file name
 * under SVPath or its "Ini/" folder. The overloads without arguments apply both steps to the
 * global JQVDat.
 */
#include "core/JQVStart.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString withSlash(const QString &path)
{
    // Only a missing trailing '/' is added, so "D:/Daten" becomes "D:/Daten/" and "D:/Daten/"
    // stays as it is.
    return path.endsWith(u'/') ? path : path + u'/';
}

// A folder is made one level deep only: a data folder on a missing drive or share is not
// conjured up, and later file operations report that in their own words.
void createFolder(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        QDir().mkdir(path);
}

} // namespace

QString GetProgKuerzel()
{
    return QStringLiteral("GVQ");
}

QString KompetenzFileName(int JG)
{
    return QStringLiteral("kompetenzen") + QString::number(JG) + QStringLiteral(".csv");
}

QString IniFileName(const TJQVDat &Dat)
{
    return Dat.IniPath + GetProgKuerzel() + QStringLiteral(".ini");
}

void ReadParams(TJQVDat &Dat, const QStringList &Args)
{
    Dat.JQVPath = QDir::currentPath();
    Dat.SVPath.clear();
    Dat.IniPath.clear();
    Dat.ProtPath.clear();
    Dat.KeyPath.clear();
    Dat.TempPath.clear();
    Dat.StartBN.clear();
    Dat.StartPW.clear();
    Dat.NotenPath.clear();
    Dat.ArchivPath.clear();
    Dat.HelpPath.clear();
    Dat.GVQ_LD = true;

    const auto valueAfter = [](const QString &arg, const QString &marker, QString &target) {
        // Each marker takes the rest of the argument after itself, so the one argument "BN=xPW=y"
        // gives StartBN "xPW=y" and StartPW "y". A later argument with the same marker overwrites
        // an earlier one.
        const qsizetype at = arg.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at >= 0)
            target = arg.mid(at + marker.size());
    };
    for (const QString &arg : Args) {
        valueAfter(arg, QStringLiteral("BN="), Dat.StartBN);
        valueAfter(arg, QStringLiteral("PW="), Dat.StartPW);
        valueAfter(arg, QStringLiteral("SV="), Dat.SVPath);
        valueAfter(arg, QStringLiteral("JQV="), Dat.JQVPath);
        if (arg.contains(QStringLiteral("GVQ_LD"), Qt::CaseInsensitive))
            Dat.GVQ_LD = true;
    }
    // Without "JQV=" this is the current folder read above, now ending with '/'.
    Dat.JQVPath = withSlash(Dat.JQVPath);
}

void ReadParams()
{
    ReadParams(JQVDat, QCoreApplication::arguments().mid(1));
}

void InitPaths(TJQVDat &Dat)
{
    // An empty SV falls back to JQVPath, which ReadParams has already ended with '/'.
    Dat.SVPath = Dat.SVPath.isEmpty() ? Dat.JQVPath : withSlash(Dat.SVPath);
    createFolder(Dat.SVPath);
    // The data folder is created first, because createFolder makes only one level and "Ini/" lies
    // inside it.
    Dat.IniPath = Dat.SVPath + IniFolderName;
    createFolder(Dat.IniPath);
    Dat.TempPath = Dat.SVPath;
    Dat.HelpPath = Dat.IniPath;
    Dat.KeyPath = Dat.SVPath;
    Dat.NotenPath = Dat.SVPath;
    Dat.ArchivPath = Dat.SVPath;
    Dat.ProtPath = Dat.SVPath;

    Dat.LProtFN = Dat.ProtPath + ProtFileName;
    Dat.PubKeySchuleFN = Dat.KeyPath + PubKeySchuleFileName;
    Dat.LADatenFN = Dat.IniPath + LADatenFileName;
    Dat.ASVBemFN = Dat.IniPath + ASVBemFileName;
    // One catalogue name for each year group 5 to 10, the same range that LoadKompetenzen and
    // HasKompetenzen accept.
    for (int jg = 5; jg <= 10; ++jg)
        Dat.KompFN[jg] = Dat.IniPath + KompetenzFileName(jg);
}

void InitPaths()
{
    InitPaths(JQVDat);
}
