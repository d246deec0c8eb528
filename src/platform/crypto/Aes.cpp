/*
 * Wraps OpenSSL's AES in ECB mode for the program's encrypted files. The key length picks AES-128
 * or AES-256, and runBlocks pushes whole blocks through an EVP context with OpenSSL's own padding
 * turned off. The two public functions add and check PKCS #7 padding around it. Every failure,
 * from a bad key size to a bad padding byte, surfaces as crypto::Error.
 */
#include "platform/crypto/Aes.h"

#include <openssl/evp.h>

#include <memory>

namespace crypto {

namespace {

constexpr int BlockSize = 16;

// Only 16- and 32-byte keys are accepted; a 24-byte key falls to the default and raises.
const EVP_CIPHER *cipherFor(const QByteArray &key)
{
    switch (key.size()) {
    case 16:
        return EVP_aes_128_ecb();
    case 32:
        return EVP_aes_256_ecb();
    default:
        throw Error("Ungültige Schlüssellänge für AES (" + std::to_string(key.size()) + " Bytes)");
    }
}

// Runs whole blocks through the cipher. Padding is handled by the callers so that the
// decryption can check every padding byte and say what was wrong.
QByteArray runBlocks(const QByteArray &key, const QByteArray &input, bool encrypt)
{
    const EVP_CIPHER *cipher = cipherFor(key);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw Error("AES nicht verfügbar");
    const auto *keyBytes = reinterpret_cast<const unsigned char *>(key.constData());
    // With padding switched off, EVP neither adds nor strips bytes, so the input must already be
    // whole blocks and the output has exactly its length.
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        throw Error("AES nicht verfügbar");

    QByteArray out(input.size(), Qt::Uninitialized);
    auto *outBytes = reinterpret_cast<unsigned char *>(out.data());
    const auto *inBytes = reinterpret_cast<const unsigned char *>(input.constData());
    int written = 0;
    // EVP lengths are int; process in chunks so very large files cannot overflow them.
    constexpr qsizetype Chunk = qsizetype(1) << 28;
    for (qsizetype pos = 0; pos < input.size(); pos += Chunk) {
        const int len = int(std::min(Chunk, input.size() - pos));
        if (EVP_CipherUpdate(ctx.get(), outBytes + pos, &written, inBytes + pos, len) != 1 || written != len)
            throw Error("AES-Verarbeitung fehlgeschlagen");
    }
    int tail = 0;
    // With padding off, finalising must yield no bytes; a tail would mean a partial block was left
    // over.
    if (EVP_CipherFinal_ex(ctx.get(), outBytes + input.size(), &tail) != 1 || tail != 0)
        throw Error("AES-Verarbeitung fehlgeschlagen");
    return out;
}

} // namespace

QByteArray aesEcbEncrypt(const QByteArray &key, const QByteArray &plain)
{
    // Always 1 to 16: a 20-byte plain text gives 20 % 16 = 4, so pad 12 and 32 bytes; a 32-byte
    // one gives pad 16 and 48 bytes.
    const int pad = BlockSize - int(plain.size() % BlockSize);
    QByteArray padded = plain;
    padded.append(pad, char(pad));
    return runBlocks(key, padded, true);
}

QByteArray aesEcbDecrypt(const QByteArray &key, const QByteArray &cipher)
{
    // Called for its check alone, so a wrong key size is reported before the length of the data.
    cipherFor(key);
    if (cipher.isEmpty() || cipher.size() % BlockSize != 0)
        throw Error("Die verschlüsselten Daten sind keine ganze Zahl von 16-Byte-Blöcken (" +
                    std::to_string(cipher.size()) + " Bytes)");
    QByteArray plain = runBlocks(key, cipher, false);
    const int pad = static_cast<unsigned char>(plain.back());
    // The data is at least one block, so a pad of at most 16 keeps every index of the loop inside
    // plain.
    bool ok = pad >= 1 && pad <= BlockSize;
    for (int i = 1; ok && i <= pad; ++i)
        ok = static_cast<unsigned char>(plain.at(plain.size() - i)) == pad;
    if (!ok)
        throw Error(
            "Ungültiges Auffüllmuster nach dem Entschlüsseln (falscher Schlüssel oder beschädigte Daten)");
    plain.chop(pad);
    return plain;
}

} // namespace crypto
