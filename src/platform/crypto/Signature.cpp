/*
 * Checks a detached Ed25519 signature with OpenSSL, folding every failure into false, from wrong
 * sizes to a key OpenSSL refuses.
 */
#include "platform/crypto/Signature.h"

#include <openssl/evp.h>

#include <memory>

namespace crypto {

bool verifyEd25519(const QByteArray &Data, const QByteArray &Signature, const QByteArray &PublicKey)
{
    // The sizes are checked first, so OpenSSL never sees a key or signature of the wrong length.
    if (PublicKey.size() != 32 || Signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(PublicKey.constData()), 32),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, hence the null digest here and the one-shot
    // EVP_DigestVerify below instead of update calls.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(Signature.constData()),
                            size_t(Signature.size()),
                            reinterpret_cast<const unsigned char *>(Data.constData()),
                            size_t(Data.size())) == 1;
}

} // namespace crypto
