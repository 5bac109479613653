#include "platform/base/numtext.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {
// Decimal digits and exponent of the shortest round-trip text of |v|: v = 0.d1d2d3... * 10^exp10
struct Decimal {
    std::string digits; // no leading zeros, at least one digit
    int pointPos = 0;   // digits before the decimal point (may be <= 0 or > size)
};

Decimal shortestDecimal(double v)
{
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string s(buf, res.ptr);
    // form d.ddde[+-]xx
    const auto e = s.find('e');
    std::string mant = s.substr(0, e);
    const int exp = std::stoi(s.substr(e + 1));
    Decimal d;
    for (char c : mant)
        if (c != '.')
            d.digits += c;
    d.pointPos = exp + 1;
    return d;
}
}

QString NumText::fixed(double value, int decimals)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    if (decimals < 0)
        decimals = 0;
    const bool negative = std::signbit(value) && value != 0.0;
    if (value == 0.0) {
        QString z = QStringLiteral("0");
        if (decimals > 0)
            z += '.' + QString(decimals, '0');
        return z;
    }
    Decimal d = shortestDecimal(value);
    // integer part digits and fraction digits laid out on a fixed grid
    std::string intPart, frac;
    if (d.pointPos <= 0) {
        intPart = "0";
        frac = std::string(size_t(-d.pointPos), '0') + d.digits;
    } else if (size_t(d.pointPos) >= d.digits.size()) {
        intPart = d.digits + std::string(size_t(d.pointPos) - d.digits.size(), '0');
    } else {
        intPart = d.digits.substr(0, size_t(d.pointPos));
        frac = d.digits.substr(size_t(d.pointPos));
    }
    bool roundUp = frac.size() > size_t(decimals) && frac[size_t(decimals)] >= '5';
    frac.resize(size_t(decimals), '0');
    std::string all = intPart + frac;
    if (roundUp) {
        int i = int(all.size()) - 1;
        while (i >= 0) {
            if (all[size_t(i)] == '9') {
                all[size_t(i)] = '0';
                --i;
            } else {
                ++all[size_t(i)];
                break;
            }
        }
        if (i < 0)
            all.insert(all.begin(), '1');
    }
    std::string ip = all.substr(0, all.size() - size_t(decimals));
    std::string fp = all.substr(all.size() - size_t(decimals));
    std::string out = ip;
    if (decimals > 0)
        out += "." + fp;
    bool allZero = out.find_first_not_of("0.") == std::string::npos;
    if (negative && !allZero)
        out.insert(out.begin(), '-');
    return QString::fromStdString(out);
}

double NumText::fixedValue(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    if (value == 0.0)
        return 0.0; // "-0.00" is written "0.00"
    if (decimals < 0)
        decimals = 0;
    // the shortest digits d1d2d3... and the exponent of d1: |value| = d1.d2d3... * 10^exp
    char buf[64];
    const auto shortestText = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    char digits[32];
    int count = 0;
    const char* p = buf;
    for (; p < shortestText.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits[count++] = *p;
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), shortestText.ptr, exp);
    // digits kept: those before the point and `decimals` after it
    const int keep = exp + 1 + decimals;
    if (keep >= count)
        return value; // nothing to round: the text holds the shortest digits themselves
    if (keep < 0)
        return 0.0; // the first digit dropped is a zero before d1
    // the kept digits as a whole number, rounded half away from zero on the first dropped digit
    char whole[48];
    int n = 0;
    whole[n++] = '0'; // room for a carry
    for (int i = 0; i < keep; ++i)
        whole[n++] = digits[i];
    if (digits[keep] >= '5') {
        int i = n - 1;
        while (whole[i] == '9')
            whole[i--] = '0';
        ++whole[i];
    }
    bool zero = true;
    for (int i = 0; i < n; ++i)
        zero = zero && whole[i] == '0';
    if (zero)
        return 0.0;
    // whole * 10^-decimals, read as the text would be
    char text[96];
    char* t = text;
    if (value < 0)
        *t++ = '-';
    for (int i = 0; i < n; ++i)
        *t++ = whole[i];
    *t++ = 'e';
    t = std::to_chars(t, text + sizeof text, -decimals).ptr;
    double v = 0;
    std::from_chars(text, t, v);
    return v;
}

QString NumText::fixed(double value, int width, int decimals)
{
    QString s = fixed(value, decimals);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), ' '));
    return s;
}

QString NumText::shortest(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return fixed(value, 0);
    QString s = QString::number(value, 'g', 15);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

double NumText::shortestValue(double value)
{
    if (!std::isfinite(value) || value == 0)
        return 0; // "nan", "inf" are no number; "-0" is written "0"
    char buf[64];
    // a value whose shortest text has at most 15 digits is its own 15-digit rounding
    // (subnormal values, with fewer digits to them, take the long way)
    if (std::isnormal(value)) {
        const auto shortestText = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
        int digits = 0;
        for (const char* p = buf; p < shortestText.ptr && *p != 'e'; ++p)
            digits += *p >= '0' && *p <= '9';
        if (digits <= 15)
            return value;
    }
    // else the value rounded to 15 significant digits, as the text holds it
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    double v = 0;
    const auto res = std::from_chars(buf, written.ptr, v);
    if (res.ec != std::errc() || !std::isfinite(v))
        return 0;
    return v;
}

double NumText::toFloat(const QString& text, bool* ok)
{
    if (ok)
        *ok = false;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    qsizetype end = n;
    while (end > i && text[end - 1] == ' ')
        --end;
    std::string s;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            s += '-';
        ++i;
    }
    int digits = 0;
    bool point = false;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (c >= '0' && c <= '9') {
            s += char(c.unicode());
            ++digits;
        } else if (c == '.' && !point) {
            s += '.';
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return 0;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        s += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-'))
            s += char(text[i++].unicode());
        int expDigits = 0;
        for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits)
            s += char(text[i].unicode());
        if (expDigits == 0)
            return 0;
    }
    if (i != end)
        return 0;
    // from_chars, unlike strtod, never follows the machine's locale
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
        return 0;
    if (ok)
        *ok = true;
    return v;
}

float NumText::toSingle(const QString& text, bool* ok)
{
    bool good = false;
    const double d = toFloat(text, &good);
    const float f = float(d);
    if (!good || !std::isfinite(f)) {
        if (ok)
            *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    return f;
}

double NumText::decimalValue(float value)
{
    if (!std::isfinite(value) || value == 0)
        return double(value);
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    double d = 0;
    std::from_chars(buf, res.ptr, d);
    return d;
}
