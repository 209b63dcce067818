/*
 * Converts text between CP949 and UTF-8 with per-thread iconv converters, putting U+FFFD or '?'
 * where bytes cannot convert, and cuts or pads text to fixed byte or UTF-16 widths for fixed-size
 * fields. It also formats and parses numbers: fixed-point with exact ties rounded away from zero
 * and optional thousands grouping, a 15-significant-digit general form, half-even rounding, and
 * strict or lenient parsing. The UTF-8 helpers utf8SequenceLength and nextCodePoint serve both the
 * conversion fallbacks and the UTF-16 measures. fixedDigits is shared by formatNumber and
 * formatFixed. Each thread's converter is reset before every conversion, so no shift state carries
 * over from an earlier call.
 */
#include "platform/text.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::text {

namespace {

// One converter per thread and direction: iconv_t keeps shift state and is
// not safe to share.
class Converter {
public:
    // iconv_open returns (iconv_t)-1 on failure; valid() checks for that, and the callers then
    // fall back to a plain per-byte mapping.
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Calling iconv with null buffers returns the converter to its initial shift state.
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

    // Converts as much as it can; returns false with `in` at the failing
    // sequence (errno EILSEQ or EINVAL) when the conversion stops early.
    bool convert(std::string_view& in, std::string& out)
    {
        char buffer[1024];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            std::size_t srcLeft = in.size();
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            const int err = errno;
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            in.remove_prefix(in.size() - srcLeft);
            if (rc == static_cast<std::size_t>(-1) && err != E2BIG) {
                errno = err;
                return false;
            }
        }
        return true;
    }

private:
    iconv_t cd_;
};

// Opened lazily on each thread's first use and closed by its destructor when that thread exits.
Converter& decoder()
{
    thread_local Converter c("UTF-8", "CP949");
    return c;
}

Converter& encoder()
{
    thread_local Converter c("CP949", "UTF-8");
    return c;
}

// ASCII bytes are the same in CP949 and UTF-8, so such input is returned unchanged; an empty
// string also counts as ASCII.
bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// Length of the well-formed UTF-8 sequence at the start of s, or 0.
std::size_t utf8SequenceLength(std::string_view s)
{
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len = 0;
    char32_t cp = 0;
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() < len)
        return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return len;
}

// Decodes one UTF-8 code point at the start of s; returns its length (1 for
// an invalid byte, which then counts as one unit of its own).
std::size_t nextCodePoint(std::string_view s, char32_t& cp)
{
    const std::size_t len = utf8SequenceLength(s);
    if (len == 0) {
        cp = 0xFFFD;
        return 1;
    }
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (len == 1) {
        cp = b0;
        return 1;
    }
    cp = b0 & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < len; ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return len;
}

// Fixed-point digits of |v| with exactly `digits` decimals, rounded as
// formatNumber says. Returns false for NaN and infinities.
bool fixedDigits(int digits, double v, std::string& intPart, std::string& fracPart, bool& negative)
{
    if (!std::isfinite(v))
        return false;
    digits = std::clamp(digits, 0, 18);
    negative = std::signbit(v);
    const double a = std::fabs(v);

    // An exact tie (|v| x 10^digits ends in exactly .5) has a terminating
    // decimal expansion with digits + 1 decimals: v = odd x 2^-(digits+1)
    // once the mantissa's trailing zero bits are taken out.
    bool tie = false;
    if (a != 0.0) {
        int exp = 0;
        const double f = std::frexp(a, &exp);
        // f lies in [0.5, 1), so f x 2^53 is the 53-bit integer mantissa and a = mantissa x
        // 2^(exp-53); taking out the trailing zero bits leaves the odd factor.
        const auto mantissa = static_cast<std::uint64_t>(std::ldexp(f, 53));
        const int e = exp - 53 + std::countr_zero(mantissa);
        tie = (e == -(digits + 1));
    }

    char buffer[512];
    std::string text;
    if (tie) {
        // With digits + 1 decimals a tie prints exactly, so the last character is always the 5.
        // Example: 9.5 with digits 0 prints "9.5", becomes "9.", carries to "10." and ends as
        // "10".
        auto r = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::fixed, digits + 1);
        text.assign(buffer, r.ptr);
        text.pop_back(); // the final '5'
        // Round away from zero: add one unit in the last kept place.
        int i = static_cast<int>(text.size()) - 1;
        for (; i >= 0; --i) {
            if (text[i] == '.')
                continue;
            if (text[i] == '9') {
                text[i] = '0';
                continue;
            }
            ++text[i];
            break;
        }
        if (i < 0)
            text.insert(text.begin(), '1');
        // With digits 0 the carry step leaves a trailing dot, which is removed here.
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    } else {
        auto r = std::to_chars(buffer, buffer + sizeof buffer, a, std::chars_format::fixed, digits);
        if (r.ec != std::errc())
            return false;
        text.assign(buffer, r.ptr);
    }
    const auto dot = text.find('.');
    intPart = text.substr(0, dot);
    fracPart = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    // A negative value that rounds to all zeros, such as -0.004 with 2 decimals, or -0.0, prints
    // as "0.00" without a minus.
    const bool allZero = std::all_of(text.begin(), text.end(), [](char c) { return c == '0' || c == '.'; });
    if (allZero)
        negative = false;
    return true;
}

// Puts a comma before each digit whose count of remaining digits is a multiple of 3, so "1234567"
// becomes "1,234,567". It expects digits only, without a sign.
std::string groupThousands(const std::string& digits)
{
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// Skips leading blanks and tabs and then one sign; returns whether it was
// a minus.
bool takeSign(std::string_view& s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    return negative;
}

// The fixed-point text of v with `digits` decimals, its integer digits
// grouped by thousands when asked; "" for NaN and infinities.
std::string fixedText(int digits, double v, bool grouped)
{
    std::string intPart, fracPart;
    bool negative = false;
    if (!fixedDigits(digits, v, intPart, fracPart, negative))
        return {};
    std::string out = negative ? "-" : "";
    out += grouped ? groupThousands(intPart) : intPart;
    if (!fracPart.empty())
        out += '.' + fracPart;
    return out;
}

} // namespace

// Without a working converter, ASCII bytes are kept and every other byte becomes U+FFFD. With one,
// each failure adds one U+FFFD and skips one byte, unless the converter already took in the rest
// of the input.
std::string cp949ToUtf8(std::string_view bytes)
{
    if (isAscii(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 4);
    Converter& c = decoder();
    if (!c.valid()) {
        for (char ch : bytes)
            out += static_cast<unsigned char>(ch) < 0x80 ? std::string_view(&ch, 1) : kReplacement;
        return out;
    }
    // The thread's converter is reused across calls, so any state left by an earlier call is
    // cleared first.
    c.reset();
    while (!bytes.empty()) {
        if (c.convert(bytes, out))
            break;
        // Invalid or truncated: one replacement per byte, then go on. (A
        // converter may stop with the bad sequence already taken in.)
        out += kReplacement;
        if (bytes.empty())
            break;
        bytes.remove_prefix(1);
        c.reset();
    }
    return out;
}

// Without a working converter, each non-ASCII code point and each malformed byte becomes '?'. With
// one, each failure adds one '?' and skips the whole UTF-8 sequence, or one byte when the sequence
// is malformed.
std::string utf8ToCp949(std::string_view utf8)
{
    if (isAscii(utf8))
        return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    Converter& c = encoder();
    if (!c.valid()) {
        while (!utf8.empty()) {
            char32_t cp;
            const std::size_t len = nextCodePoint(utf8, cp);
            out += cp < 0x80 ? static_cast<char>(cp) : '?';
            utf8.remove_prefix(len);
        }
        return out;
    }
    c.reset();
    while (!utf8.empty()) {
        if (c.convert(utf8, out))
            break;
        // A character CP949 cannot hold, or bytes that are not UTF-8.
        const std::size_t len = utf8SequenceLength(utf8);
        out += '?';
        utf8.remove_prefix(len == 0 ? 1 : len);
        c.reset();
    }
    return out;
}

// A byte in 0x81..0xFE with a byte after it counts as a two-byte pair, so a cut never splits a
// pair; such a byte at the very end counts alone. Example: "A" followed by a pair, with maxBytes
// 2, returns 1. The result is never above maxBytes or the input size.
std::size_t cp949Boundary(std::string_view bytes, std::size_t maxBytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        const std::size_t len = (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size()) ? 2 : 1;
        if (i + len > maxBytes)
            break;
        i += len;
    }
    return i;
}

std::string cp949Cut(std::string_view utf8, std::size_t maxBytes)
{
    std::string bytes = utf8ToCp949(utf8);
    bytes.resize(cp949Boundary(bytes, maxBytes));
    return bytes;
}

// The text is cut to fit, padded on the right with spaces, and not NUL-terminated.
void fillFixed(std::span<char> field, std::string_view utf8)
{
    const std::string bytes = cp949Cut(utf8, field.size());
    std::fill(field.begin(), field.end(), ' ');
    std::copy(bytes.begin(), bytes.end(), field.begin());
}

// Right-aligned and zero-filled, with '-' in field[0] for a negative value; digits that do not fit
// are lost from the left. Field 5 with -42 gives "-0042", and field 4 with 123456 gives "3456".
void fillFixedNumber(std::span<char> field, long long v)
{
    if (field.empty())
        return;
    std::fill(field.begin(), field.end(), '0');
    const bool negative = v < 0;
    // The magnitude as unsigned, so that LLONG_MIN is handled too.
    unsigned long long m = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    const std::size_t first = negative ? 1 : 0;
    for (std::size_t i = field.size(); i > first && m != 0; --i) {
        field[i - 1] = static_cast<char>('0' + m % 10);
        m /= 10;
    }
    if (negative)
        field[0] = '-';
}

// Cuts at the first NUL, then strips bytes at or below 0x20 from both ends; bytes of 0x80 and
// above are kept, so CP949 pairs stay whole.
std::string trimField(std::string_view bytes)
{
    const auto nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!bytes.empty() && blank(bytes.front()))
        bytes.remove_prefix(1);
    while (!bytes.empty() && blank(bytes.back()))
        bytes.remove_suffix(1);
    return std::string(bytes);
}

// Code points above 0xFFFF count as two units (a surrogate pair). Each malformed byte counts as
// one unit, the U+FFFD it would decode to.
std::size_t utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    while (!utf8.empty()) {
        char32_t cp;
        utf8.remove_prefix(nextCodePoint(utf8, cp));
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

// Copies whole code points while they fit and writes U+FFFD for malformed bytes. Example: units 3
// with "ab" and then a supplementary character stops after "ab", because 2 + 2 > 3, and adds one
// space. The output is UTF-8 of exactly units UTF-16 units.
std::string padUtf16(std::string_view utf8, std::size_t units)
{
    std::string out;
    std::size_t used = 0;
    while (!utf8.empty() && used < units) {
        char32_t cp;
        const std::size_t len = nextCodePoint(utf8, cp);
        const std::size_t w = cp >= 0x10000 ? 2 : 1;
        if (used + w > units)
            break;
        if (utf8SequenceLength(utf8) == 0)
            out += kReplacement;
        else
            out.append(utf8.substr(0, len));
        used += w;
        utf8.remove_prefix(len);
    }
    out.append(units - used, ' ');
    return out;
}

// Both formatters return an empty string for NaN and infinities.
std::string formatNumber(int digits, double v) { return fixedText(digits, v, true); }

std::string formatFixed(int digits, double v) { return fixedText(digits, v, false); }

long long roundHalfEven(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= 9223372036854775807.0)
        return LLONG_MAX;
    if (r <= -9223372036854775808.0)
        return LLONG_MIN;
    return static_cast<long long>(r);
}

// Prints 14 decimals in scientific form, which is 15 significant digits, and strips trailing
// zeros. For example, 1234.5 gives digits "12345" with exponent 3, so "1234.5". Exponents of 15
// and up, or below -5, use E form: 1e15 gives "1E15" and 1e-6 gives "1E-6". Negative zero gives
// "0".
std::string formatFloatGeneral(double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    if (v == 0.0)
        return "0";
    // 15 significant digits, correctly rounded, then the shortest form.
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific, 14);
    std::string sci(buffer, r.ptr);
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::stoi(sci.substr(ePos + 1));
    const bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -5) {
        out += digits[0];
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out += digits.substr(0, intDigits) + '.' + digits.substr(intDigits);
    }
    return out;
}

// Leading blanks and one sign are allowed, and then only digits, with nothing after them. The
// magnitude is parsed unsigned so that -9223372036854775808 fits. from_chars fails on digits
// beyond unsigned long long, and "", "+" and "-" return nullopt.
std::optional<long long> parseInteger(std::string_view s)
{
    const bool negative = takeSign(s);
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    unsigned long long m = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), m);
    if (r.ec != std::errc())
        return std::nullopt;
    if (negative) {
        if (m > 9223372036854775808ULL)
            return std::nullopt;
        return static_cast<long long>(0ULL - m);
    }
    if (m > static_cast<unsigned long long>(LLONG_MAX))
        return std::nullopt;
    return static_cast<long long>(m);
}

// Accepts only digits and at most one dot, with at least one digit, so "5." and ".5" are allowed
// but exponents are not. Values that overflow to infinity are rejected. The sign is applied last,
// so "-0" gives -0.0.
std::optional<double> parseDouble(std::string_view s)
{
    const bool negative = takeSign(s);
    int digitCount = 0;
    int dots = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            ++digitCount;
        else if (c == '.')
            ++dots;
        else
            return std::nullopt;
    }
    if (digitCount == 0 || dots > 1)
        return std::nullopt;
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

// Lenient: reads digits up to the first non-digit, and none gives 0. m is capped at INT_MAX + 1 on
// each step, so "-2147483648" gives INT_MIN and "99999999999" gives INT_MAX without overflow.
int atoiPrefix(std::string_view s)
{
    const bool negative = takeSign(s);
    long long m = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        m = std::min<long long>(m * 10 + (c - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative)
        return static_cast<int>(std::max<long long>(-m, INT_MIN));
    return static_cast<int>(std::min<long long>(m, INT_MAX));
}

} // namespace platform::text
