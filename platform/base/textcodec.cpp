/*
 * Converts between UTF-8 and GB18030 with iconv, and chooses between them for legacy files. The
 * lenient calls turn bad bytes into U+FFFD; the strict ones return nothing instead.
 */
#include "platform/base/textcodec.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>

namespace {
// Converts with iconv; an invalid or cut-off byte becomes U+FFFD, or ends the conversion with
// *bad set when `bad` is given.
QByteArray convert(const char* to, const char* from, const QByteArray& in, bool* bad = nullptr)
{
    iconv_t cd = iconv_open(to, from);
    // When iconv cannot open a converter, the result is an empty array, flagged as bad only when
    // the caller asked.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (bad)
            *bad = true;
        return {};
    }
    QByteArray out;
    // Leaves room for four bytes per input byte plus 16. Any iconv error other than EILSEQ or
    // EINVAL, a full buffer included, ends the loop and keeps what was written.
    out.resize(in.size() * 4 + 16);
    char* inp = const_cast<char*>(in.constData());
    size_t inLeft = size_t(in.size());
    char* outp = out.data();
    size_t outLeft = size_t(out.size());
    while (inLeft > 0) {
        size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        if (r == size_t(-1)) {
            // With `bad` given, an invalid sequence (EILSEQ) or a cut-off one (EINVAL) stops at
            // once, and the strict caller discards the partial text.
            if ((errno == EILSEQ || errno == EINVAL) && bad) {
                *bad = true;
                break;
            }
            if (errno == EILSEQ || errno == EINVAL) {
                // an invalid byte: keep going with a replacement character
                ++inp;
                --inLeft;
                if (outLeft >= 3) {
                    const char repl[] = "\xEF\xBF\xBD";
                    memcpy(outp, repl, 3);
                    outp += 3;
                    outLeft -= 3;
                }
                continue;
            }
            break;
        }
    }
    iconv_close(cd);
    // outLeft is the unused tail, so this trims the buffer to the bytes actually converted.
    out.resize(out.size() - qsizetype(outLeft));
    return out;
}
}

bool TextCodec::isValidUtf8(const QByteArray& bytes)
{
    // Stateless decoding judges the array on its own, so a sequence cut off at the end counts as
    // an error instead of waiting for more bytes.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = dec.decode(bytes);
    return !dec.hasError();
}

QString TextCodec::fromGb18030(const QByteArray& bytes)
{
    return QString::fromUtf8(convert("UTF-8", "GB18030", bytes));
}

std::optional<QString> TextCodec::fromGb18030Strict(const QByteArray& bytes)
{
    bool bad = false;
    const QByteArray utf8 = convert("UTF-8", "GB18030", bytes, &bad);
    if (bad)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

QByteArray TextCodec::toGb18030(const QString& text)
{
    return convert("GB18030", "UTF-8", text.toUtf8());
}

QString TextCodec::decodeLegacy(const QByteArray& bytes)
{
    QByteArray b = bytes;
    // Only a UTF-8 byte-order mark is dropped, and both the validity check and the GB18030
    // fallback see the bytes after it.
    if (b.startsWith("\xEF\xBB\xBF"))
        b.remove(0, 3);
    if (isValidUtf8(b))
        return QString::fromUtf8(b);
    return fromGb18030(b);
}

QString TextCodec::nameOf(Encoding e)
{
    return e == Encoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("GB18030");
}

std::optional<TextCodec::Encoding> TextCodec::encodingNamed(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("UTF-8") || n == QLatin1String("UTF8"))
        return Encoding::Utf8;
    if (n == QLatin1String("GB18030") || n == QLatin1String("GBK") || n == QLatin1String("GB2312"))
        return Encoding::Gb18030;
    return std::nullopt;
}

std::optional<QString> TextCodec::decodeStrict(const QByteArray& bytes, Encoding e)
{
    if (e == Encoding::Gb18030)
        return fromGb18030Strict(bytes);
    if (!isValidUtf8(bytes))
        return std::nullopt;
    return QString::fromUtf8(bytes);
}
