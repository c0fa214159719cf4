#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

// The boards' text formatter: printf-style formats ("%2.3f V", "%d rpm",
// "%02X") in the C locale whatever the process locale is. Fixed-point
// conversions round the value's shortest decimal form, and an exact half is
// rounded away from zero: 1.0625 with "%2.3f" gives "1.063".
//
// Conversions: d i u x X c s f F and %%; flags - + space 0 #; width and
// precision as digits; length modifiers (h l ll I64) are accepted and ignored.
// A missing argument formats as 0 or ""; an unknown conversion is copied.
namespace board {

class TextArg {
public:
    enum class Kind { Signed, Unsigned, Real, Text };

    template <typename T>
        requires std::is_integral_v<T>
    TextArg(T value)  // NOLINT(google-explicit-constructor)
    {
        if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_signed = value;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = value;
        }
    }
    TextArg(double value) : m_kind(Kind::Real), m_real(value) {}  // NOLINT(google-explicit-constructor)
    TextArg(const char* text) : m_kind(Kind::Text), m_text(text ? text : "") {}  // NOLINT
    TextArg(std::string_view text) : m_kind(Kind::Text), m_text(text) {}  // NOLINT
    TextArg(const std::string& text) : m_kind(Kind::Text), m_text(text) {}  // NOLINT

    Kind GetKind() const { return m_kind; }
    long long AsSigned() const;
    unsigned long long AsUnsigned() const;
    double AsReal() const;
    std::string_view AsText() const { return m_kind == Kind::Text ? m_text : std::string_view(); }

private:
    Kind m_kind;
    long long m_signed = 0;
    unsigned long long m_unsigned = 0;
    double m_real = 0.0;
    std::string_view m_text;
};

std::string FormatArgs(std::string_view format, std::initializer_list<TextArg> args);

template <typename... Args>
std::string Format(std::string_view format, const Args&... args)
{
    return FormatArgs(format, {TextArg(args)...});
}

// value with nDecimals digits after the point, halves away from zero ("%.Nf").
std::string FormatFixed(double value, int nDecimals);

}  // namespace board
