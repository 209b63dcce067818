// Code page 949 both ways, fixed fields and locale-independent numbers.
#include <gtest/gtest.h>

#include <clocale>
#include <iostream>
#include <cmath>
#include <limits>
#include <locale>

#include "platform/text.h"

namespace {

using namespace platform::text;

const std::string kGaNa = "\xB0\xA1\xB3\xAA"; // "가나" in CP949

// Each invalid byte becomes its own U+FFFD. "\xB2\xAF\xFF\xFF" decodes one pair and then two
// replacement characters, and a lead byte with nothing after it yields one.
TEST(Cp949, DecodesAndReplacesBadBytesOneByOne)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain ASCII", "plain ASCII"},
        {kGaNa, "가나"},
        {"A" + kGaNa + "1", "A가나1"},
        {"\xB0\xA1\xB0", "가\uFFFD"},      // a lone lead byte at the end
        {"\xFF" "A", "\uFFFD" "A"},         // never valid
        {"\xB0", "\uFFFD"},
        {"\xC7\xD1\xB1\xDB", "한글"},
        {"\xB2\xAF\xFF\xFF", "껏\uFFFD\uFFFD"}, // a pair, then two bytes that are never valid
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp949ToUtf8(c.in), c.out) << c.out;
}

// A character CP949 cannot hold becomes one "?", and so does each byte that is not valid UTF-8.
// The emoji gives one "?" and the two-byte broken sequence gives two.
TEST(Cp949, EncodesAndMarksWhatItCannotHold)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"abc", "abc"},
        {"가나", kGaNa},
        {"x한글y", "x\xC7\xD1\xB1\xDBy"},
        {"\uFFFD", "?"},
        {"a\U0001F600b", "a?b"}, // an emoji
        {"a\xFF" "b", "a?b"},   // not UTF-8
        {"\xE0\x80", "??"},       // truncated/overlong sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8ToCp949(c.in), c.out) << c.in;
}

TEST(Cp949, BoundaryAndFixedFields)
{
    const std::string mixed = "A" + kGaNa; // A, 가, 나: 5 bytes
    const struct {
        std::size_t max;
        std::size_t cut;
    } cuts[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {9, 5}};
    // cp949Boundary gives the longest prefix of at most max bytes that splits no pair. For "A가나",
    // max 2 gives 1 because 가 spans bytes 1–2, max 4 gives 3, and any max from 5 up gives all 5.
    for (const auto& c : cuts)
        EXPECT_EQ(cp949Boundary(mixed, c.max), c.cut) << c.max;
    EXPECT_EQ(cp949Boundary("\xB0", 1), 1u); // a lone lead byte counts alone

    const struct {
        const char* text;
        std::size_t width;
        std::string bytes;
    } fields[] = {{"ABCDE", 4, "ABCD"}, {"AB", 4, "AB  "}, {"가나", 3, "\xB0\xA1 "}, {"A가", 2, "A "}, {"", 0, ""}};
    for (const auto& c : fields) {
        // The buffer is one byte wider than the span and filled with '#', so the trailing '#'
        // proves fillFixed writes nothing past the width. Short text is padded with spaces, and a
        // pair that does not fit leaves a space, as "가나" in 3 bytes shows.
        std::string buffer(c.width + 1, '#');
        fillFixed(std::span<char>(buffer.data(), c.width), c.text);
        EXPECT_EQ(buffer, c.bytes + "#") << c.text;
    }
    // cp949Cut keeps whole characters: 5 bytes of "가나다" hold only 가 and 나, which is 4 bytes.
    EXPECT_EQ(cp949Cut("가나다", 5), kGaNa);
}

TEST(Cp949, FixedNumbersAndTrimmedFields)
{
    const struct {
        long long v;
        const char* text;
    } numbers[] = {{12, "0012"}, {-12, "-012"}, {12345, "2345"}, {-12345, "-345"}, {0, "0000"}};
    // fillFixedNumber fills the whole field zero-padded and keeps the low digits when the value
    // does not fit. A minus sign takes the first place, so -12345 in 4 places becomes "-345".
    for (const auto& c : numbers) {
        char field[4];
        fillFixedNumber(field, c.v);
        EXPECT_EQ(std::string(field, 4), c.text) << c.v;
    }
    char wide[20];
    // Twenty places hold the smallest long long exactly, sign included.
    fillFixedNumber(wide, std::numeric_limits<long long>::min());
    EXPECT_EQ(std::string(wide, 20), "-9223372036854775808");

    // trimField stops at the first NUL, then drops leading and trailing whitespace and control
    // bytes. So "\t\x01 x " gives "x", and a field that starts with NUL is empty.
    EXPECT_EQ(trimField(std::string("  AB C \0junk", 12)), "AB C");
    EXPECT_EQ(trimField("\t\x01 x\x20"), "x");
    EXPECT_EQ(trimField(std::string("\0AB", 3)), "");
}

TEST(Utf16, LengthAndPadding)
{
    // utf16Length counts UTF-16 code units, so an emoji outside the BMP counts 2.
    EXPECT_EQ(utf16Length("ab가"), 3u);
    EXPECT_EQ(utf16Length("\U0001F600"), 2u);
    EXPECT_EQ(padUtf16("가", 3), "가  ");
    EXPECT_EQ(padUtf16("abcd", 2), "ab");
    // padUtf16 pads with spaces or cuts to that many code units. The emoji's two units would end
    // past 2, so it is dropped and a space takes its place.
    EXPECT_EQ(padUtf16("a\U0001F600", 2), "a "); // a pair that does not fit
}

struct NumberCase {
    int digits;
    double value;
    const char* text;
};

const NumberCase kNumberCases[] = {
    {0, 1234567.5, "1,234,568"}, {2, 1234.5, "1,234.50"}, {2, -1234.567, "-1,234.57"}, {0, 2.5, "3"},
    {0, -2.5, "-3"},             {2, 0.125, "0.13"},      {2, 1.005, "1.00"},         {2, -0.001, "0.00"},
    {0, 999.5, "1,000"},         {0, 0.4, "0"},           {1, 0.05, "0.1"},           {3, 1e6, "1,000,000.000"},
    {0, -0.0, "0"},              {0, 123, "123"},         {0, 1234, "1,234"},         {25, 1.5, "1.500000000000000000"},
    {-2, 7.5, "8"},
};

void ExpectNumberTable()
{
    for (const auto& c : kNumberCases)
        EXPECT_EQ(formatNumber(c.digits, c.value), c.text) << c.digits << " " << c.value;
    // NaN and infinity format as the empty string. formatFixed rounds the same way but writes no
    // group separators.
    EXPECT_EQ(formatNumber(2, std::numeric_limits<double>::quiet_NaN()), "");
    EXPECT_EQ(formatNumber(2, std::numeric_limits<double>::infinity()), "");
    EXPECT_EQ(formatFixed(2, 1234.5), "1234.50");
    EXPECT_EQ(formatFixed(0, -1234567.5), "-1234568");
}

TEST(Numbers, FormatNumberTable)
{
    ExpectNumberTable();
}

// Decimal comma and dot grouping, as a German locale has them.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(Numbers, FormatNumberIgnoresTheProcessLocale)
{
    // The C++ global locale is switched to the comma-decimal facet, and the C locale to German
    // when it is installed. The table uses EXPECT only, so both locales are restored even when a
    // row fails.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const bool haveGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    ExpectNumberTable();
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    if (!haveGerman)
        std::cout << "(de_DE.UTF-8 not installed: C locale functions were not switched)\n";
}

// Halves go to the even neighbour for both signs. NaN gives 0, and values beyond the range
// saturate at the long long maximum.
TEST(Numbers, RoundHalfEven)
{
    const struct {
        double in;
        long long out;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {93015.5, 93016}, {-0.4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
    EXPECT_EQ(roundHalfEven(std::nan("")), 0);
    EXPECT_EQ(roundHalfEven(1e300), std::numeric_limits<long long>::max());
}

TEST(Numbers, GeneralFloatText)
{
    const struct {
        double v;
        const char* text;
    } cases[] = {{0.0, "0"},        {1.0, "1"},          {-2.5, "-2.5"},
                 {0.1, "0.1"},      {1.0 / 3, "0.333333333333333"}, {123456789012345.0, "123456789012345"},
                 {1e15, "1E15"},    {1e20, "1E20"},      {0.00001, "0.00001"},
                 {1.5e-7, "1.5E-7"}, {1234.5678, "1234.5678"}, {-1e-6, "-1E-6"},
                 {2.0 / 3, "0.666666666666667"}};
    // Output keeps up to 15 significant digits, so a 15-digit integer stays plain. 1e15, 1.5e-7
    // and -1e-6 switch to E notation with no plus sign or exponent padding, while 0.00001 stays
    // plain.
    for (const auto& c : cases)
        EXPECT_EQ(formatFloatGeneral(c.v), c.text) << c.v;
}

TEST(Numbers, Parsing)
{
    // parseInteger accepts leading spaces and one sign. It rejects trailing spaces, fractions, a
    // hex prefix and anything outside long long.
    EXPECT_EQ(parseInteger("42"), 42);
    EXPECT_EQ(parseInteger("  -7"), -7);
    EXPECT_EQ(parseInteger("+8"), 8);
    EXPECT_EQ(parseInteger("-9223372036854775808"), std::numeric_limits<long long>::min());
    for (const char* bad : {"", " ", "-", "12a", "1.5", "12 ", "9223372036854775808", "0x10"})
        EXPECT_EQ(parseInteger(bad), std::nullopt) << bad;

    EXPECT_EQ(parseDouble("1.5"), 1.5);
    EXPECT_EQ(parseDouble(" -0.25"), -0.25);
    EXPECT_EQ(parseDouble("3"), 3.0);
    // parseDouble accepts a bare leading point but rejects exponents, commas, nan and inf.
    EXPECT_EQ(parseDouble(".5"), 0.5);
    for (const char* bad : {"", ".", "1.2.3", "1e5", "1,5", "nan", "inf", "--1"})
        EXPECT_EQ(parseDouble(bad), std::nullopt) << bad;

    const struct {
        const char* in;
        int out;
    } prefixes[] = {{"12abc", 12}, {"abc", 0}, {" -34x", -34}, {"", 0}, {"99999999999999999999", 2147483647},
                    {"-99999999999999999999", -2147483648}, {"123456789012345", 2147483647}};
    // atoiPrefix reads the leading integer and ignores what follows. It gives 0 when there is none
    // and clamps to the int range.
    for (const auto& c : prefixes)
        EXPECT_EQ(atoiPrefix(c.in), c.out) << c.in;
}

} // namespace
