#include "shared/BaseUtils2Crypt.h"

#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/os/Codec.h"
#include "platform/os/Files.h"

#include "platform/ui/StandardMessage.h"
#include "shared/BaseUtils2Files.h"

#include "BuildSecrets.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// FN with its extension (from the last '.' of the name part on) replaced by NewExt, or NewExt
// appended when the name has none.
QString ChangeFileExt(const QString &FN, const QString &NewExt)
{
    const qsizetype slash = FN.lastIndexOf(u'/');
    const qsizetype dot = FN.lastIndexOf(u'.');
    return (dot > slash ? FN.left(dot) : FN) + NewExt;
}

// Renames From to To, but never over an existing To: a left-over file of that name may be the
// only copy of something.
bool RenameNoReplace(const QString &From, const QString &To)
{
    const QByteArray from = QFile::encodeName(From);
    const QByteArray to = QFile::encodeName(To);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: a hard link fails on an existing name.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    return ::unlink(from.constData()) == 0;
}

QByteArray ReadAll(const QString &FN)
{
    // errno still holds the cause of a failed open or read: Qt's own text of it is English.
    QFile f(FN);
    if (!f.open(QIODevice::ReadOnly))
        throw crypto::Error(os::systemErrorText(errno).toStdString());
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw crypto::Error(os::systemErrorText(errno).toStdString());
    return data;
}

// Writes FN anew and makes sure the bytes are on disk before the caller drops its other copy.
void WriteAllSynced(const QString &FN, const QByteArray &data)
{
    QFile f(FN);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw crypto::Error(os::systemErrorText(errno).toStdString());
    if (f.write(data) != data.size() || !f.flush() || ::fsync(f.handle()) != 0)
        throw crypto::Error(os::systemErrorText(errno).toStdString());
    f.close();
}

} // namespace

QString EncryptIniValue(const QString &S)
{
    return CryptIniValue(S, true);
}

QString DecryptIniValue(const QString &S)
{
    return CryptIniValue(S, false);
}

QString CryptIniValue(const QString &S, bool Encrypt)
{
    if (S.isEmpty())
        return S;
    const QByteArray key(buildsecrets::IniValueKey);
    if (Encrypt)
        return QString::fromLatin1(crypto::toBase64(crypto::aesEcbEncrypt(key, os::Codec::toAnsi(S))));
    for (QChar c : S)
        if (c.unicode() > 127)
            throw crypto::Error("Der verschlüsselte Wert ist kein Base64-Text");
    const std::optional<QByteArray> cipher = crypto::fromBase64(S.toLatin1());
    if (!cipher)
        throw crypto::Error("Der verschlüsselte Wert ist kein Base64-Text");
    return os::Codec::fromAnsi(crypto::aesEcbDecrypt(key, *cipher));
}

bool DecryptFile(const QString &FN, const QString &Key)
{
    return CryptFile(FN, Key, false);
}

bool CryptFile(const QString &FN, const QString &Key, bool Encrypt)
{
    if (!QFileInfo(FN).isFile())
        return false;
    const QString Tmp = ChangeFileExt(FN, QStringLiteral(".cry"));
    // A file that already carries the extension would be renamed onto itself and then emptied.
    if (Tmp == FN || !RenameNoReplace(FN, Tmp))
        return false;
    try {
        const QByteArray key = os::Codec::toAnsi(Key);
        const QByteArray in = ReadAll(Tmp);
        WriteAllSynced(FN, Encrypt ? crypto::aesEcbEncrypt(key, in) : crypto::aesEcbDecrypt(key, in));
    } catch (const std::exception &e) {
        ui::showStandardMessage(
            ui::StandardMessageType::Error,
            QStringLiteral("Fehler beim ") +
                (Encrypt ? QStringLiteral("verschl\u00fcsseln") : QStringLiteral("entschl\u00fcsseln")) +
                QStringLiteral(" der Datei: ") + FN + QStringLiteral("\n\nFehlermeldung:\n\n") +
                QString::fromStdString(e.what()),
            ui::StandardButton::OK);
        // Tmp goes only once its content is back under FN.
        MoveFileChecked(Tmp, FN);
        return false;
    }
    QFile::remove(Tmp);
    return true;
}
