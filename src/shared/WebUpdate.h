#pragma once

// What the program update does apart from its windows: where it asks, the version file it
// reads, the comparison of versions, the signature checks of what it downloads and the
// installation of a new program file in place of the running one's.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Where and how the update asks; the defaults are the build settings.
struct TUpdateSettings {
    QString Server;       // "https://host[:port]"; empty: no server
    QByteArray PublicKey; // raw Ed25519 key (32 bytes); anything else refuses every package
    QString User;         // sent only over HTTPS
    QString Password;
    int TimeoutMs = 30000;                       // without progress, a transfer gives up
    qint64 MaxDescriptionSize = 64 * 1024;       // the version file and each signature
    qint64 MaxPackageSize = 256LL * 1024 * 1024; // the package
};
TUpdateSettings &UpdateSettings();

// The name of the server's version file, and the address of a file of the update folder on the
// server of UpdateSettings.
QString UpdateDescriptionFile();
QString UpdateUrl(const QString &Name);

// The description file as the server's version file holds it (see the README).
struct TUpdateInfo {
    QString Version;
    QString Package;
    QByteArray Sha256; // of the package, raw
    QStringList News;
};
// Reads the version file's text; False when a line is malformed or a field is missing.
bool ParseUpdateInfo(const QByteArray &Text, TUpdateInfo &Info);
// Compares versions number by number ("1.10" > "1.9"; missing numbers count 0): <0, 0, >0.
int CompareVersions(const QString &A, const QString &B);

// A name the server may give: a plain file name, nothing that leaves the download folder.
bool IsPlainFileName(const QString &Name);
// Whether Name (without regard to case) is one of the program's update packages.
bool IsUpdatePackageName(const QString &Name);

// Whether Signature is the update key's signature of Data.
bool VerifyUpdateSignature(const QByteArray &Data, const QByteArray &Signature);
// Whether Package is the one the version file announced (its SHA-256) and signed by the
// update key.
bool VerifyUpdatePackage(const QByteArray &Package, const QByteArray &Signature, const TUpdateInfo &Info);

// The program file an update replaces: the running program's file unless a handler names
// another (a test seam; returns the handler installed before, an empty one brings the real
// behaviour back).
using ProgramFileHandler = std::function<QString()>;
ProgramFileHandler SetProgramFileHandler(ProgramFileHandler Handler);
QString UpdateProgramFile();

// Puts the content of Source in place of the existing program file Target through
// os::writeFileReplacing: Target keeps its mode and is at every moment the old or the whole
// new program. False with the reason in Error; Target is then unchanged.
bool InstallProgramFile(const QString &Source, const QString &Target, QString &Error);
