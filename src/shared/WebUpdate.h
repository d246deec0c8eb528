#pragma once

// What the program update does apart from its windows: where it asks, the version file it
// reads, the comparison of versions, the signature checks of what it downloads, its log, and
// what becomes of a downloaded file: the package decrypted, installed in place of the running
// program's file, and the new program's start queued.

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

// Writes one line to the update's log.
using UpdateLog = std::function<void(const QString &Line)>;
// A log that appends each line to File, after the date and time ("dd/MM/yyyy hh:mm "); with an
// empty File, or a file that cannot be opened, lines go nowhere.
UpdateLog UpdateLogFile(const QString &File);

// What became of a file the update downloaded.
enum class TDownloadedFile {
    GoOn,     // the version file: nothing to do, the update goes on
    Stop,     // the update stops; the program file is as it was
    Installed // the update stops; the program file was replaced and the new program's start queued
};
// Takes a file the update has downloaded (for a package: one whose signature checked), named by
// its path. A package ("GVQ-Setup.UPD" or "JQV-Setup.UPD", any case) is decrypted under the
// program pass phrase into the setup file beside it (the name with ".exe"), installed with
// InstallProgramFile in place of UpdateProgramFile(), and the start of the new program with the
// running one's arguments is queued to the event loop, so that it comes only after the close
// path the caller starts next; any other file but the version file is deleted. Each outcome is
// told in the standard message dialog and written to Log.
TDownloadedFile JQVWebUpdateFileDownloaded(const QString &FileName, const UpdateLog &Log);

// Test seam, returning the handler installed before; an empty handler brings the real behaviour
// back: starts the new program with the arguments of the running one once the program has
// closed; without a handler a detached process.
using UpdateLauncherHandler = std::function<bool(const QString &Program, const QStringList &Arguments)>;
UpdateLauncherHandler SetUpdateLauncherHandler(UpdateLauncherHandler Handler);
