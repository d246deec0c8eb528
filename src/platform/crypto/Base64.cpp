#include "platform/crypto/Base64.h"

namespace crypto {

QByteArray toBase64(const QByteArray &data)
{
    return data.toBase64(QByteArray::Base64Encoding);
}

std::optional<QByteArray> fromBase64(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    // Only complete quartets are Base64 as the program writes it; Qt would accept a missing
    // "=" tail, which no file of ours ever has.
    if (t.size() % 4 != 0)
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(t, QByteArray::Base64Encoding |
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

} // namespace crypto
