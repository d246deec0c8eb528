/*
 * Implements the update steps that need no window: settings drawn once from build constants, the
 * server address of each file, parsing and comparing version files, checking the package's hash
 * and Ed25519 signature, and handling each downloaded file. JQVWebUpdateFileDownloaded ties these
 * together: it checks the name, decrypts the package, installs it over the program file from
 * UpdateProgramFile and queues the new program's start. The program-file and launcher handlers are
 * function-local statics shared by their setters and users, so tests can replace the file to
 * overwrite and the process start.
 */
#include "shared/WebUpdate.h"

#include "BuildInfo.h"
#include "BuildSecrets.h"
#include "jet/Seam.h"
#include "platform/crypto/Signature.h"
#include "platform/os/Files.h"
#include "platform/ui/StandardMessage.h"
#include "records/ctvbase2.h"
#include "shared/BaseUtils2Crypt.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace {

ProgramFileHandler &programFileHandler()
{
    static ProgramFileHandler h;
    return h;
}
UpdateLauncherHandler &launcherHandler()
{
    static UpdateLauncherHandler h;
    return h;
}

// The update's messages use the plain standard message dialog, as DecryptFile's error does.
void Message(const QString &Text, ui::StandardMessageType Type, unsigned Buttons)
{
    ui::showStandardMessage(Type, Text, Buttons);
}

} // namespace

TUpdateSettings &UpdateSettings()
{
    // The lambda runs once, on the first call. Later changes through the returned reference are
    // seen by every caller.
    static TUpdateSettings S = [] {
        TUpdateSettings s;
        s.Server = QString::fromUtf8(buildinfo::UpdateServer);
        s.PublicKey = QByteArray::fromHex(QByteArray(buildinfo::UpdatePublicKey));
        s.User = QString::fromUtf8(buildsecrets::UpdateUser);
        s.Password = QString::fromUtf8(buildsecrets::UpdatePassword);
        return s;
    }();
    return S;
}

QString UpdateDescriptionFile()
{
    return QStringLiteral("gvq_update_2.inf");
}

QString UpdateUrl(const QString &Name)
{
    QString server = UpdateSettings().Server;
    while (server.endsWith(u'/'))
        server.chop(1);
    return server + QStringLiteral("/gvq/update/") + Name;
}

bool ParseUpdateInfo(const QByteArray &Text, TUpdateInfo &Info)
{
    // Info is reset first, so no field from a previous call survives. On false it may still hold
    // what was read before the failing line.
    Info = TUpdateInfo();
    bool hasHash = false;
    for (QByteArray line : Text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        // A line without "=", or one starting with it, rejects the whole file. Keys other than the
        // four below are ignored.
        if (eq <= 0)
            return false;
        const QByteArray key = line.left(eq).trimmed().toLower();
        const QString value = QString::fromUtf8(line.mid(eq + 1).trimmed());
        if (key == "version")
            Info.Version = value;
        else if (key == "package")
            Info.Package = value;
        else if (key == "sha256") {
            Info.Sha256 = QByteArray::fromHex(value.toLatin1());
            // A later sha256 line replaces an earlier one, and only a value that decodes to
            // exactly 32 bytes counts as a hash.
            hasHash = Info.Sha256.size() == 32;
        } else if (key == "news")
            Info.News.append(value);
    }
    static const QRegularExpression versionForm(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    if (!versionForm.match(Info.Version).hasMatch())
        return false;
    // A file that names no package needs no hash; a file that names a package needs a valid one.
    return Info.Package.isEmpty() || hasHash;
}

int CompareVersions(const QString &A, const QString &B)
{
    const QStringList a = A.split(u'.');
    const QStringList b = B.split(u'.');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        // value(i) past the end is an empty string, and an empty or non-numeric part converts to
        // 0. So "1.2" against "1.2.0" gives 0, and "1.10" against "1.9" compares 10 with 9 and
        // gives 1.
        const qulonglong x = a.value(i).toULongLong();
        const qulonglong y = b.value(i).toULongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool IsPlainFileName(const QString &Name)
{
    if (Name.isEmpty() || Name == QLatin1String(".") || Name == QLatin1String(".."))
        return false;
    for (QChar c : Name)
        if (c == u'/' || c == u'\\' || c.unicode() < 32)
            return false;
    return true;
}

bool IsUpdatePackageName(const QString &Name)
{
    const QString n = Name.toLower();
    return n == QLatin1String("gvq-setup.upd") || n == QLatin1String("jqv-setup.upd");
}

bool VerifyUpdateSignature(const QByteArray &Data, const QByteArray &Signature)
{
    return crypto::verifyEd25519(Data, Signature, UpdateSettings().PublicKey);
}

bool VerifyUpdatePackage(const QByteArray &Package, const QByteArray &Signature, const TUpdateInfo &Info)
{
    // The hash is compared first; the signature is checked only when the hash matches.
    return QCryptographicHash::hash(Package, QCryptographicHash::Sha256) == Info.Sha256 &&
           VerifyUpdateSignature(Package, Signature);
}

ProgramFileHandler SetProgramFileHandler(ProgramFileHandler Handler)
{
    return jet::exchangeHandler(programFileHandler(), std::move(Handler));
}

QString UpdateProgramFile()
{
    return programFileHandler() ? programFileHandler()() : QCoreApplication::applicationFilePath();
}

bool InstallProgramFile(const QString &Source, const QString &Target, QString &Error)
{
    QFile src(Source);
    if (!src.open(QIODevice::ReadOnly)) {
        Error = os::systemErrorText(errno);
        return false;
    }
    // The whole source is read into memory before the target is touched.
    const QByteArray data = src.readAll();
    // Only a program file that is there is replaced; a missing one is no program to update.
    struct stat st {};
    if (::stat(QFile::encodeName(Target).constData(), &st) != 0) {
        Error = os::systemErrorText(errno);
        return false;
    }
    return os::writeFileReplacing(Target, data, &Error);
}

UpdateLog UpdateLogFile(const QString &File)
{
    // File is captured by value. Each line reopens the file for appending, so nothing stays open
    // between lines, and a failed open drops the line silently.
    return [File](const QString &Line) {
        if (File.isEmpty())
            return;
        QFile f(File);
        if (!f.open(QIODevice::Append | QIODevice::Text))
            return;
        const QString at = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        f.write((at + u' ' + Line + u'\n').toUtf8());
    };
}

UpdateLauncherHandler SetUpdateLauncherHandler(UpdateLauncherHandler Handler)
{
    return jet::exchangeHandler(launcherHandler(), std::move(Handler));
}

TDownloadedFile JQVWebUpdateFileDownloaded(const QString &FileName, const UpdateLog &Log)
{
    const QString name = QFileInfo(FileName).fileName();
    // Compared without regard to case, like the package names.
    if (name.compare(UpdateDescriptionFile(), Qt::CaseInsensitive) == 0)
        return TDownloadedFile::GoOn;
    if (!IsUpdatePackageName(name)) {
        QFile::remove(FileName);
        Log(QStringLiteral("Unerwarteter Dateiname: ") + FileName);
        Message(QStringLiteral("Unerwarteter Dateiname:\r") + FileName +
                    QStringLiteral("\r\rDatei wird gelöscht - Update wird nicht durchgeführt!"),
                ui::StandardMessageType::Error, ui::StandardButton::OK);
        return TDownloadedFile::Stop;
    }
    const QFileInfo fi(FileName);
    // "dir/GVQ-Setup.UPD" gives "dir/GVQ-Setup.exe"; completeBaseName drops only the last suffix.
    const QString setup = fi.path() + u'/' + fi.completeBaseName() + QStringLiteral(".exe");
    // An old setup file is removed first, since QFile::rename does not overwrite an existing
    // target.
    QFile::remove(setup);
    if (!DecryptFile(FileName, ProgramPassphrase())) {
        QFile::remove(FileName);
        Log(QStringLiteral("Update-Paket konnte nicht entschlüsselt werden"));
        Message(QStringLiteral("Update-Fehler!\r\rUpdate-Paket konnte nicht entschlüsselt werden.\r\r"
                               "Update-Paket wurde gelöscht."),
                ui::StandardMessageType::Error, ui::StandardButton::OK);
        return TDownloadedFile::Stop;
    }
    // FileName, as DecryptFile left it, becomes the setup file. A failed rename, or a missing
    // setup file afterwards, ends the update with Stop.
    if (!QFile::rename(FileName, setup) || !QFileInfo::exists(setup))
        return TDownloadedFile::Stop;
    TDownloadedFile outcome = TDownloadedFile::Stop;
    const QString program = UpdateProgramFile();
    QString error;
    if (!InstallProgramFile(setup, program, error)) {
        Log(QStringLiteral("Programm nicht ersetzt: ") + error);
        Message(QStringLiteral("Das Programm konnte nicht ersetzt werden: ") + error,
                ui::StandardMessageType::Error, ui::StandardButton::OK);
    } else {
        Log(QStringLiteral("Programm ersetzt: ") + program);
        outcome = TDownloadedFile::Installed;
        Message(QStringLiteral("Updatepaket erfolgreich überprüft - Updateprogramm wird jetzt gestartet ..."),
                ui::StandardMessageType::Information, ui::StandardButton::OK);
        // The new program starts only after this one has gone through its close path, which the
        // caller starts through TerminateProgram once this returns.
        const QStringList args = QCoreApplication::arguments().mid(1);
        // The lambda copies program and args, which hold the running program's arguments without
        // its own path. The launcher's bool result is not used.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [program, args] {
                if (launcherHandler())
                    launcherHandler()(program, args);
                else
                    QProcess::startDetached(program, args);
            },
            Qt::QueuedConnection);
    }
    // Reached in both branches: the setup file's bytes are either already in the program file or
    // were refused, so it is deleted either way.
    QFile::remove(setup);
    return outcome;
}
