#include "shared/WebUpdate.h"

#include "BuildInfo.h"
#include "BuildSecrets.h"
#include "jet/Seam.h"
#include "platform/crypto/Signature.h"
#include "platform/os/Files.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace {

ProgramFileHandler &programFileHandler()
{
    static ProgramFileHandler h;
    return h;
}

} // namespace

TUpdateSettings &UpdateSettings()
{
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
    Info = TUpdateInfo();
    bool hasHash = false;
    for (QByteArray line : Text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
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
            hasHash = Info.Sha256.size() == 32;
        } else if (key == "news")
            Info.News.append(value);
    }
    static const QRegularExpression versionForm(QStringLiteral("^\\d+(\\.\\d+){0,3}$"));
    if (!versionForm.match(Info.Version).hasMatch())
        return false;
    return Info.Package.isEmpty() || hasHash;
}

int CompareVersions(const QString &A, const QString &B)
{
    const QStringList a = A.split(u'.');
    const QStringList b = B.split(u'.');
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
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
        Error = src.errorString();
        return false;
    }
    const QByteArray data = src.readAll();
    // Only a program file that is there is replaced; a missing one is no program to update.
    struct stat st {};
    if (::stat(QFile::encodeName(Target).constData(), &st) != 0) {
        Error = os::systemErrorText(errno);
        return false;
    }
    return os::writeFileReplacing(Target, data, &Error);
}
