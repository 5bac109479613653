/*
 * Turns a password into uppercase hex text with AES-128 in CBC mode under the fixed key and
 * vector, and turns such text back. Both directions go through run(), which drives one OpenSSL
 * cipher context from start to finish.
 */
#include "platform/cipher/secu.h"

#include <openssl/evp.h>

#include <memory>

namespace {
// Fixed key and initial vector: the stored form must be the same on every station.
const unsigned char kKey[16] = {0x57, 0x65, 0x69, 0x67, 0x68, 0x53, 0x74, 0x61,
                                0x74, 0x69, 0x6f, 0x6e, 0x4b, 0x65, 0x79, 0x31};
const unsigned char kIv[16] = {0x3a, 0x91, 0x5c, 0x07, 0xe2, 0x48, 0xbd, 0x16,
                               0x7f, 0xc3, 0x29, 0x84, 0x0b, 0x65, 0xda, 0x52};

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

bool run(bool encrypt, const QByteArray& in, QByteArray* out)
{
    Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, kKey, kIv, encrypt ? 1 : 0) != 1)
        return false;
    // Padding adds at most one 16-byte block, so this leaves room. The final resize keeps only
    // what was written; a 5-byte password, for example, gives 16 bytes.
    out->resize(in.size() + 32);
    int len1 = 0, len2 = 0;
    auto* o = reinterpret_cast<unsigned char*>(out->data());
    if (EVP_CipherUpdate(ctx.get(), o, &len1, reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) != 1)
        return false;
    // On decryption this fails when the padding of the last block does not check out, which
    // DecryStrDES turns into an empty result.
    if (EVP_CipherFinal_ex(ctx.get(), o + len1, &len2) != 1)
        return false;
    out->resize(len1 + len2);
    return true;
}
}

QString EncryStrDES(const QString& plain)
{
    QByteArray out;
    if (!run(true, plain.toUtf8(), &out))
        return {};
    return QString::fromLatin1(out.toHex().toUpper());
}

QString DecryStrDES(const QString& stored)
{
    const QString s = stored.trimmed();
    // Each 16-byte block is 32 hex digits, so any text EncryStrDES made has a length that is a
    // multiple of 32.
    if (s.isEmpty() || s.size() % 32 != 0)
        return {};
    for (QChar c : s)
        if (!c.isDigit() && !(c.toUpper() >= 'A' && c.toUpper() <= 'F'))
            return {};
    QByteArray out;
    if (!run(false, QByteArray::fromHex(s.toLatin1()), &out))
        return {};
    return QString::fromUtf8(out);
}
