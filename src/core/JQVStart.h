#pragma once

// The program's first steps: its short name, the command line and the folders with the fixed
// file names that live in them.

#include "core/ctv.h"

#include <QStringList>

// Fixed file names. Names are case-sensitive here, so they stand exactly as the files are
// shipped and found.
inline const QString ProtFileName = QStringLiteral("LProt.Dat");
inline const QString IniFolderName = QStringLiteral("Ini/");
inline const QString PubKeySchuleFileName = QStringLiteral("schule.pkr");
inline const QString LADatenFileName = QStringLiteral("lernabschnittsdaten.dat");
inline const QString ASVBemFileName = QStringLiteral("asv.csv");
inline const QString HelpFileName = QStringLiteral("gvq.chm");
inline const QString UpdateLogFileName = QStringLiteral("gvqupdatelog.txt");

// "GVQ": base name of the settings file, start of the settings dialog's caption and title of
// the class-teacher dialog's errors.
QString GetProgKuerzel();

// The competence catalogue of a year group: "kompetenzen5.csv" to "kompetenzen10.csv".
QString KompetenzFileName(int JG);

// The settings file in Dat's "Ini/" folder.
QString IniFileName(const TJQVDat &Dat);

// Reads the markers "BN=", "PW=", "SV=", "JQV=" and "GVQ_LD" from Args (the program's own name
// not among them) into Dat. A marker is found anywhere in an argument and without regard to
// case; its value is the rest of the argument after its first occurrence, as written.
void ReadParams(TJQVDat &Dat, const QStringList &Args);
// The same for JQVDat and the program's command line.
void ReadParams();

// Sets the data folder and the folders and file names under it, creating the data folder and
// its "Ini/" folder one level deep when they are missing. Folders end with '/'.
void InitPaths(TJQVDat &Dat);
void InitPaths();
