/*
 * Implements the boards' printf-style formatter with std::to_chars instead of printf, so the
 * output does not depend on the process locale. TextArg stores one argument by kind and converts
 * it on demand to what a conversion asks for. FormatArgs walks the format once: it parses each
 * specification into a Spec, takes the next argument, builds digits with IntegerDigits or
 * FixedDigits and pads them with Pad. FixedDigits rounds a double's shortest decimal form rather
 * than its exact binary value, and FormatFixed offers that rounding for plain "%.Nf" use.
 */
#include "board/BoardText.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace board {

long long TextArg::AsSigned() const
{
    switch (m_kind) {
    case Kind::Signed: return m_signed;
    case Kind::Unsigned: return static_cast<long long>(m_unsigned);
    // Reals truncate toward zero (-2.7 gives -2); NaN and infinities give 0, as does a text
    // argument.
    case Kind::Real: return std::isfinite(m_real) ? static_cast<long long>(m_real) : 0;
    case Kind::Text: break;
    }
    return 0;
}

unsigned long long TextArg::AsUnsigned() const
{
    switch (m_kind) {
    case Kind::Signed:  // an int prints as the 32-bit pattern, as printf does
        // Here -1 gives 4294967295, so "%X" of -1 prints "FFFFFFFF"; values outside the int range
        // keep their 64-bit pattern.
        if (m_signed >= INT32_MIN && m_signed <= INT32_MAX)
            return static_cast<std::uint32_t>(static_cast<std::int32_t>(m_signed));
        return static_cast<unsigned long long>(m_signed);
    case Kind::Unsigned: return m_unsigned;
    // A real goes through AsSigned first: -2.7 becomes -2, then takes its 64-bit unsigned pattern.
    case Kind::Real: return static_cast<unsigned long long>(AsSigned());
    case Kind::Text: break;
    }
    return 0;
}

double TextArg::AsReal() const
{
    switch (m_kind) {
    case Kind::Signed: return static_cast<double>(m_signed);
    case Kind::Unsigned: return static_cast<double>(m_unsigned);
    case Kind::Real: return m_real;
    case Kind::Text: break;
    }
    return 0.0;
}

namespace {

// Digits of |value| with nDecimals after the point, without a sign.
std::string FixedDigits(double magnitude, int nDecimals)
{
    if (std::isnan(magnitude)) return "nan";
    if (std::isinf(magnitude)) return "inf";
    // Fixed format without a precision writes the shortest digits that read back to the same
    // double; 400 characters hold the largest double's 309 whole digits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
    std::string shortest(buffer, result.ptr);
    const auto point = shortest.find('.');
    std::string whole = point == std::string::npos ? shortest : shortest.substr(0, point);
    std::string fraction = point == std::string::npos ? std::string() : shortest.substr(point + 1);

    const auto decimals = static_cast<std::size_t>(nDecimals);
    bool roundUp = false;
    // Example: 1.0625 with 3 decimals splits into whole "1" and fraction "0625"; the cut digit is
    // 5, so "062" is rounded up below to "063".
    if (fraction.size() > decimals) {
        roundUp = fraction[decimals] >= '5';  // the shortest form: a 5 here is at least a half
        fraction.resize(decimals);
    } else {
        // Fewer digits than asked are padded with zeros: 2.5 with 3 decimals gives fraction "500".
        fraction.append(decimals - fraction.size(), '0');
    }
    std::string digits = whole + fraction;
    // The carry runs over whole and fraction digits together: 9.995 with 2 decimals gives "999",
    // which carries to "000" and gains a leading 1, so the result is "10.00".
    if (roundUp) {
        std::size_t i = digits.size();
        while (i > 0) {
            --i;
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
            if (i == 0) {
                digits.insert(digits.begin(), '1');
                break;
            }
        }
    }
    // The fraction keeps exactly decimals digits even after a carry, so everything before them is
    // the whole part.
    const std::size_t wholeLength = digits.size() - decimals;
    std::string text = digits.substr(0, wholeLength);
    // With 0 decimals no point is written: 2.5 gives "3".
    if (decimals > 0) text += '.' + digits.substr(wholeLength);
    return text;
}

// One parsed conversion specification; precision -1 means none was given, while "%.f" sets it to
// 0.
struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    int width = 0;
    int precision = -1;
};

// Width counts the sign (or the 0x prefix) and the body together. Left alignment beats the zero
// flag, and zeros go between sign and body only for numeric output: "-" and "5" in width 4 with
// the 0 flag give "-005".
std::string Pad(const std::string& sign, const std::string& body, const Spec& spec, bool numeric)
{
    const std::size_t length = sign.size() + body.size();
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    if (length >= width) return sign + body;
    const std::size_t fill = width - length;
    if (spec.left) return sign + body + std::string(fill, ' ');
    if (spec.zero && numeric) return sign + std::string(fill, '0') + body;
    return std::string(fill, ' ') + sign + body;
}

std::string SignOf(bool negative, const Spec& spec)
{
    // A minus sign overrides the + and space flags, and + overrides space.
    if (negative) return "-";
    if (spec.plus) return "+";
    if (spec.space) return " ";
    return {};
}

std::string IntegerDigits(unsigned long long magnitude, int base, bool upper, const Spec& spec)
{
    char buffer[32];
    // 32 characters hold the 20 decimal digits of the largest 64-bit value.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
    std::string digits(buffer, result.ptr);
    if (upper)
        for (char& c : digits)
            if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    if (spec.precision >= 0) {
        // As in printf, precision 0 prints nothing for zero, and a larger precision pads with
        // zeros: "%.3d" of 7 gives "007".
        if (spec.precision == 0 && magnitude == 0) digits.clear();
        if (digits.size() < static_cast<std::size_t>(spec.precision))
            digits.insert(0, static_cast<std::size_t>(spec.precision) - digits.size(), '0');
    }
    return digits;
}

}  // namespace

std::string FormatFixed(double value, int nDecimals)
{
    // A negative count falls back to 6 decimals, printf's default.
    if (nDecimals < 0) nDecimals = 6;
    const std::string digits = FixedDigits(std::fabs(value), nDecimals);
    // The sign comes from signbit, so -0.0 and -0.004 with 2 decimals both give "-0.00"; NaN never
    // gets a sign.
    return std::signbit(value) && !std::isnan(value) ? "-" + digits : digits;
}

std::string FormatArgs(std::string_view format, std::initializer_list<TextArg> args)
{
    std::string out;
    const TextArg* next = args.begin();
    // Missing arguments read as a signed 0, which prints as 0, or through AsText as an empty
    // string.
    const TextArg none(0);
    auto take = [&]() -> const TextArg& { return next != args.end() ? *next++ : none; };

    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        const std::size_t start = i - 1;
        Spec spec;
        for (; i < format.size(); ++i) {
            const char f = format[i];
            if (f == '-') spec.left = true;
            else if (f == '+') spec.plus = true;
            else if (f == ' ') spec.space = true;
            else if (f == '0') spec.zero = true;
            else if (f == '#') spec.alternate = true;
            else break;
        }
        for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
            spec.width = spec.width * 10 + (format[i] - '0');
        // A point with no digits after it sets precision 0.
        if (i < format.size() && format[i] == '.') {
            spec.precision = 0;
            for (++i; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i)
                spec.precision = spec.precision * 10 + (format[i] - '0');
        }
        while (i < format.size() && (format[i] == 'h' || format[i] == 'l' || format[i] == 'L')) ++i;
        // Length modifiers, including I64, are skipped; the argument's own kind decides its width.
        if (format.substr(i, 3) == "I64") i += 3;
        // A specification cut off by the end of the format is copied as it stands.
        if (i >= format.size()) {
            out += format.substr(start);
            break;
        }
        const char conversion = format[i++];
        switch (conversion) {
        // "%%" consumes no argument.
        case '%': out += '%'; break;
        case 'd':
        case 'i': {
            const long long value = take().AsSigned();
            const unsigned long long magnitude =
                value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
            out += Pad(SignOf(value < 0, spec), IntegerDigits(magnitude, 10, false, spec), spec,
                       spec.precision < 0);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long long value = take().AsUnsigned();
            const int base = conversion == 'u' ? 10 : 16;
            std::string prefix;
            // The prefix is passed as the sign, so zero padding goes after it: "%#06x" of 255
            // gives "0x00ff"; zero gets no prefix.
            if (spec.alternate && base == 16 && value != 0) prefix = conversion == 'x' ? "0x" : "0X";
            out += Pad(prefix, IntegerDigits(value, base, conversion == 'X', spec), spec, spec.precision < 0);
            break;
        }
        case 'c': {
            // The argument is truncated to char; a text argument gives a NUL character.
            const std::string body(1, static_cast<char>(take().AsSigned()));
            out += Pad({}, body, spec, false);
            break;
        }
        case 's': {
            std::string body(take().AsText());
            // The precision cuts the string to that many characters.
            if (spec.precision >= 0 && body.size() > static_cast<std::size_t>(spec.precision))
                body.resize(static_cast<std::size_t>(spec.precision));
            out += Pad({}, body, spec, false);
            break;
        }
        case 'f':
        case 'F': {
            const double value = take().AsReal();
            const bool negative = std::signbit(value) && !std::isnan(value);
            const std::string body = FixedDigits(std::fabs(value), spec.precision < 0 ? 6 : spec.precision);
            // Only finite values are zero-padded; "inf" and "nan" are padded with spaces.
            out += Pad(SignOf(negative, spec), body, spec, std::isfinite(value));
            break;
        }
        // Any other conversion character is copied with its whole specification and consumes no
        // argument.
        default: out += format.substr(start, i - start); break;
        }
    }
    return out;
}

}  // namespace board
