#pragma once
// Text at the edges of the system: code page 949 (the 8-bit Korean code page
// of files, records and peers) against UTF-8 inside, fixed byte-width fields,
// and number texts that never depend on the process locale.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/export.h"

namespace platform::text {

// CP949 bytes to UTF-8. Never fails: each byte of an invalid or truncated
// sequence becomes U+FFFD.
KIV_PLATFORM_API std::string cp949ToUtf8(std::string_view bytes);
// UTF-8 to CP949 bytes. A character CP949 cannot hold, and each byte of
// invalid UTF-8, becomes '?'.
KIV_PLATFORM_API std::string utf8ToCp949(std::string_view utf8);

// The longest prefix of CP949 bytes, at most maxBytes long, that ends on a
// whole character (a lead byte 0x81-0xFE starts a two-byte pair).
KIV_PLATFORM_API std::size_t cp949Boundary(std::string_view bytes, std::size_t maxBytes);
// The UTF-8 text as CP949, cut on a whole character to at most maxBytes.
KIV_PLATFORM_API std::string cp949Cut(std::string_view utf8, std::size_t maxBytes);

// Writes the text as CP949 into the whole field: cut after the last whole
// character that fits, the rest blank-filled. No terminating zero.
KIV_PLATFORM_API void fillFixed(std::span<char> field, std::string_view utf8);
// Writes v zero-filled into the whole field, the sign in byte 0; a number
// wider than the field keeps its last digits.
KIV_PLATFORM_API void fillFixedNumber(std::span<char> field, long long v);
// A fixed field read back: up to the first NUL, bytes 0x00-0x20 trimmed at
// both ends. The bytes stay CP949.
KIV_PLATFORM_API std::string trimField(std::string_view bytes);

// Length of the UTF-8 text in UTF-16 code units.
KIV_PLATFORM_API std::size_t utf16Length(std::string_view utf8);
// The text blank-padded, or cut on a whole character, to exactly `units`
// UTF-16 code units (a pair that would be split becomes a blank).
KIV_PLATFORM_API std::string padUtf16(std::string_view utf8, std::size_t units);

// "%.*n": "," groups thousands, "." is the decimal sign, exactly `digits`
// decimals (clamped to 0-18). Exact binary ties round half away from zero,
// everything else is correctly rounded; a zero result has no sign. NaN and
// infinities give the empty text.
KIV_PLATFORM_API std::string formatNumber(int digits, double v);
// "%.*f": as formatNumber without thousands separators.
KIV_PLATFORM_API std::string formatFixed(int digits, double v);
// Rounds to the nearest integer, halves to even (0.5 -> 0, 1.5 -> 2,
// 2.5 -> 2). NaN gives 0; values beyond the range saturate.
KIV_PLATFORM_API long long roundHalfEven(double v);
// The general float text: 15 significant digits, shortest form, "." as the
// decimal sign; fixed notation for 1e-5 <= |v| < 1e15, else "E" notation
// whose exponent has a sign only when negative ("1E20", "1.5E-7").
KIV_PLATFORM_API std::string formatFloatGeneral(double v);

// Optional leading blanks, an optional sign and decimal digits (and one "."
// in parseDouble); anything else, or out of range, gives nullopt.
KIV_PLATFORM_API std::optional<long long> parseInteger(std::string_view s);
KIV_PLATFORM_API std::optional<double> parseDouble(std::string_view s);
// The leading integer of a text (optional blanks and sign, then digits), or
// 0 when there is none; saturates at the int range.
KIV_PLATFORM_API int atoiPrefix(std::string_view s);

} // namespace platform::text
