#include "shared/BaseUtils2Crypt.h"

#include "platform/crypto/Aes.h"
#include "platform/crypto/Base64.h"
#include "platform/os/Codec.h"

#include "BuildSecrets.h"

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
