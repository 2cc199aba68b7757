#include "convert/IntegerText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

using namespace std::string_view_literals;

namespace
{

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Appends the text by its size, so NUL bytes inside it are kept in the expected message.
std::string expectedMessage(std::string_view text)
{
    std::string message = "'";
    message += text;
    message += "' is not a valid integer value";
    return message;
}

// Readable form of a text with blanks, control and high bytes made visible.
std::string shown(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Made unsigned first: a plain char may be negative for bytes from 0x80, and the shift
        // below would then give a negative index into hex.
        const auto u = static_cast<unsigned char>(c);
        // Quotes and backslashes are escaped too, so the output cannot be mistaken for the
        // surrounding quotes or for an escape.
        if (u >= 0x20 && u < 0x7f && c != '"' && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
    }
    return out + "\"";
}

// The value parsed, or nullopt after checking that the error names the text exactly and says
// where it stands. what() is a C string, so for a text with a NUL it ends before the NUL.
std::optional<std::int32_t> parsed(std::string_view text)
{
    try {
        return parseInteger(text);
    } catch (const EConvertError &e) {
        const std::string expected = expectedMessage(text);
        EXPECT_EQ(e.message(), expected) << "text " << shown(text);
        // The offset and size must cut out the text alone, without the quotes the message puts
        // around it.
        EXPECT_EQ(e.message().substr(e.textOffset(), e.textSize()), text) << "text " << shown(text);
        EXPECT_STREQ(e.what(), expected.c_str()) << "text " << shown(text);
        return std::nullopt;
    }
}

// Names a table's row after its name field, so that adding a row renames none. The tables are
// kept from clang-format, which packs short rows into columns, so that a new row is one line.
constexpr auto rowName = [](const auto &info) { return std::string(info.param.name); };

// A row of a table: its name, the text, and the value parsed or `invalid`.
struct ParseCase {
    std::string_view name;
    std::string_view text;
    std::optional<std::int32_t> value;
};

constexpr std::nullopt_t invalid = std::nullopt;

// Lets a failing case show its text with blanks and control bytes readable.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << shown(c.text) << " -> ";
    if (c.value)
        *os << *c.value;
    else
        *os << "invalid";
}

class ParseIntegerCases : public testing::TestWithParam<ParseCase>
{
};

// Each text gives its value, or an error that names the text.
TEST_P(ParseIntegerCases, ParseInteger)
{
    const ParseCase c = GetParam();
    EXPECT_EQ(parsed(c.text), c.value) << "text " << shown(c.text);
}

// In the tables, an octal escape takes three digits at most: "\2401" is 0xa0, then '1'.
// clang-format off
const ParseCase blanks[] = {
    {"Space12", " 12", 12},
    {"SpaceSpaceSpaceSpaceMinus1", "    -1", -1},
    {"SpaceSpaceSpacePlus7", "   +7", 7},
    {"SpaceSpaceDollarff", "  $ff", 255},
    {"Empty", "", invalid},
    {"Space", " ", invalid},
    {"SpaceSpaceSpaceSpace", "    ", invalid},
    {"12Space", "12 ", invalid},
    {"Space12Space", " 12 ", invalid},
    {"1Space2", "1 2", invalid},
    {"MinusSpace1", "- 1", invalid},
    {"PlusSpace1", "+ 1", invalid},
    {"DollarSpace1", "$ 1", invalid},
    {"0xSpace1", "0x 1", invalid},
    {"Tab1", "\t1", invalid},
    {"1Tab", "1\t", invalid},
    {"SpaceTab1", " \t1", invalid},
    {"Newline1", "\n1", invalid},
    {"ByteA01", "\2401", invalid},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Blanks, ParseIntegerCases, testing::ValuesIn(blanks), rowName);

// clang-format off
const ParseCase signs[] = {
    {"Plus1", "+1", 1},
    {"Minus1", "-1", -1},
    {"Plus0", "+0", 0},
    {"Minus0", "-0", 0},
    {"Plus", "+", invalid},
    {"Minus", "-", invalid},
    {"SpaceMinus", " -", invalid},
    {"MinusMinus1", "--1", invalid},
    {"PlusMinus1", "+-1", invalid},
    {"MinusPlus1", "-+1", invalid},
    {"PlusPlus1", "++1", invalid},
    {"1Minus", "1-", invalid},
    {"1Plus", "1+", invalid},
    {"MinusDollarMinus1", "-$-1", invalid},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Signs, ParseIntegerCases, testing::ValuesIn(signs), rowName);

// clang-format off
const ParseCase prefixes[] = {
    {"Dollarff", "$ff", 255},
    {"xff", "xff", 255},
    {"Xff", "Xff", 255},
    {"0xff", "0xff", 255},
    {"0XFF", "0XFF", 255},
    {"DollaraBcD", "$aBcD", 0xabcd},
    {"x1", "x1", 1},
    {"X1", "X1", 1},
    {"PlusDollarff", "+$ff", 255},
    {"MinusDollar1", "-$1", -1},
    {"Minusx10", "-x10", -16},
    {"Plus0x10", "+0x10", 16},
    {"SpaceMinus0X10", " -0X10", -16},
    {"Dollar", "$", invalid},
    {"x", "x", invalid},
    {"X", "X", invalid},
    {"0x", "0x", invalid},
    {"0X", "0X", invalid},
    {"MinusDollar", "-$", invalid},
    {"Plus0x", "+0x", invalid},
    {"Spacex", " x", invalid},
    {"DollarMinus1", "$-1", invalid},
    {"DollarPlus1", "$+1", invalid},
    {"0xMinus1", "0x-1", invalid},
    {"00x1", "00x1", invalid},
    {"0Dollar1", "0$1", invalid},
    {"1x1", "1x1", invalid},
    {"DollarDollar1", "$$1", invalid},
    {"0xx1", "0xx1", invalid},
    {"Dollar0x1", "$0x1", invalid},
    {"xDollar1", "x$1", invalid},
    {"xx1", "xx1", invalid},
    {"ff", "ff", invalid},
    {"Dollarg", "$g", invalid},
    {"0xg", "0xg", invalid},
    {"Dollarfg", "$fg", invalid},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Prefixes, ParseIntegerCases, testing::ValuesIn(prefixes), rowName);

// clang-format off
const ParseCase leadingZeros[] = {
    {"0", "0", 0},
    {"00", "00", 0},
    {"007", "007", 7},
    {"Minus000", "-000", 0},
    {"Dollar0", "$0", 0},
    {"Dollar0000", "$0000", 0},
    {"Dollar000000000ff", "$000000000ff", 255},
    {"0x00000000000000000001", "0x00000000000000000001", 1},
    {"x00", "x00", 0},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(LeadingZeros, ParseIntegerCases, testing::ValuesIn(leadingZeros), rowName);

// clang-format off
const ParseCase decimalRange[] = {
    {"2147483647", "2147483647", kMax},
    {"Plus2147483647", "+2147483647", kMax},
    {"Minus2147483647", "-2147483647", -kMax},
    {"Minus2147483648", "-2147483648", kMin},
    {"0000000000002147483647", "0000000000002147483647", kMax},
    {"Minus0000000000002147483648", "-0000000000002147483648", kMin},
    {"1000000000", "1000000000", 1000000000},
    {"2147483648", "2147483648", invalid},
    {"Plus2147483648", "+2147483648", invalid},
    {"Minus2147483649", "-2147483649", invalid},
    {"0000000000002147483648", "0000000000002147483648", invalid},
    {"Minus0000000000002147483649", "-0000000000002147483649", invalid},
    {"2147483650", "2147483650", invalid},
    {"3000000000", "3000000000", invalid},
    {"4294967295", "4294967295", invalid},
    {"Minus4294967295", "-4294967295", invalid},
    {"4294967296", "4294967296", invalid},
    {"Minus4294967296", "-4294967296", invalid},
    {"10000000000", "10000000000", invalid},
    {"21474836470", "21474836470", invalid},
    {"18446744073709551616", "18446744073709551616", invalid},
    {"99999999999999999999", "99999999999999999999", invalid},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(DecimalRange, ParseIntegerCases, testing::ValuesIn(decimalRange), rowName);

// clang-format off
const ParseCase hexBits[] = {
    {"Dollar7fffffff", "$7fffffff", kMax},
    {"Dollar80000000", "$80000000", kMin},
    {"Dollarffffffff", "$ffffffff", -1},
    {"0XFFFFFFFF", "0XFFFFFFFF", -1},
    {"Dollar0000000ffffffff", "$0000000ffffffff", -1},
    {"Dollarfffffffe", "$fffffffe", -2},
    {"MinusDollar80000000", "-$80000000", kMin},
    {"MinusDollarffffffff", "-$ffffffff", 1},
    {"MinusDollar7fffffff", "-$7fffffff", -kMax},
    {"MinusDollar0", "-$0", 0},
    {"Dollar100000000", "$100000000", invalid},
    {"Dollar000000000100000000", "$000000000100000000", invalid},
    {"Dollarfffffffff", "$fffffffff", invalid},
    {"MinusDollar100000000", "-$100000000", invalid},
    {"Dollar1000000000000000", "$1000000000000000", invalid},
    {"Dollar10000000000000000", "$10000000000000000", invalid},
    {"x1ffffffff", "x1ffffffff", invalid},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(HexBits, ParseIntegerCases, testing::ValuesIn(hexBits), rowName);

// Includes the characters just outside each digit range: '/' ':' '@' 'G' '`' 'g'.
// clang-format off
const ParseCase junk[] = {
    {"12a", "12a", invalid},
    {"1e5", "1e5", invalid},
    {"0b1", "0b1", invalid},
    {"1Dot0", "1.0", invalid},
    {"1Colon", "1:", invalid},
    {"1Slash", "1/", invalid},
    {"DollarColon", "$:", invalid},
    {"DollarAt", "$@", invalid},
    {"DollarG", "$G", invalid},
    {"DollarBacktick", "$`", invalid},
    {"1Comma000", "1,000", invalid},
    {"1Underscore000", "1_000", invalid},
    {"ByteC3ByteA9", "\xc3\xa9", invalid},
    {"1ByteC3ByteA9", "1\xc3\xa9", invalid},
    {"ByteC3ByteA91", "\303\2511", invalid},
    {"Byte80", "\x80", invalid},
    {"ByteFF", "\xff", invalid},
    {"DollarByteFF", "$\xff", invalid},
    {"1Nul2", "1\0002"sv, invalid},
    {"1Nul", "1\0"sv, invalid},
    {"Nul1", "\0001"sv, invalid},
    {"DollarfNul", "$f\0"sv, invalid},
    {"Nul", "\0"sv, invalid},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Junk, ParseIntegerCases, testing::ValuesIn(junk), rowName);

// A second reading of the rules, built differently: the text is cut into blanks, sign, prefix
// and digits; the digit string is judged by its significant length and, for a decimal at the
// limit's length, by comparing it with the limit's digits; the value is then taken in 64 bits.
std::optional<std::int64_t> model(std::string_view s)
{
    // An empty text and one of spaces alone both end here, having nothing to start from.
    const std::size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    s.remove_prefix(start);

    bool negative = false;
    // Takes one sign at most; a second one stays in the text and fails the digit check.
    if (s.starts_with('-') || s.starts_with('+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    for (const std::string_view prefix : {"0x"sv, "0X"sv, "$"sv, "x"sv, "X"sv}) {
        if (s.starts_with(prefix)) {
            base = 16;
            s.remove_prefix(prefix.size());
            break;
        }
    }
    const std::string_view digits = base == 16 ? "0123456789abcdefABCDEF"sv : "0123456789"sv;
    // Empty at this point means a lone sign or prefix, such as "-" or "0x".
    if (s.empty() || s.find_first_not_of(digits) != std::string_view::npos)
        return std::nullopt;

    const std::size_t first = s.find_first_not_of('0');
    // A text of zeros alone keeps one, so that the conversion below has a digit to read.
    const std::string_view significant = first == std::string_view::npos ? "0"sv : s.substr(first);
    if (base == 16) {
        if (significant.size() > 8)
            return std::nullopt;
    } else {
        // Both limits have ten digits, and for digit strings of equal length the order of the
        // characters is the order of the values, so "3000000000" is refused without any
        // arithmetic.
        const std::string_view limit = negative ? "2147483648"sv : "2147483647"sv;
        if (significant.size() > limit.size() ||
            (significant.size() == limit.size() && significant > limit))
            return std::nullopt;
    }

    std::int64_t v = 0;
    // The result code can be ignored: at this point the text holds only digits of the base, at
    // most ten decimal or eight hexadecimal ones, which fit 64 bits.
    std::from_chars(significant.data(), significant.data() + significant.size(), v, base);
    if (base == 16) {
        // Bit 31 set means a negative number: $ffffffff is 4294967295, and less 2^32 it is -1.
        if (v >= (std::int64_t{1} << 31))
            v -= std::int64_t{1} << 32;
        // Negating kMin would give 2147483648 in 64 bits, a value the 32-bit result cannot hold,
        // so it is left as it is.
        if (negative)
            v = v == kMin ? v : -v;
    } else if (negative) {
        v = -v;
    }
    return v;
}

// Compares parseInteger with the model on one text; returns false (after reporting) on a mismatch.
bool agreesWithModel(std::string_view text)
{
    const std::optional<std::int64_t> want = model(text);
    const std::optional<std::int32_t> got = parsed(text);
    // Agreement means both reject the text or both give the same number. The model's value is
    // compared in 64 bits, so one outside the 32-bit range would count as a mismatch rather than
    // wrap.
    if (want.has_value() == got.has_value() && (!want || *want == *got))
        return true;
    ADD_FAILURE() << "text " << shown(text) << ": model "
                  << (want ? std::to_string(*want) : "invalid") << ", parseInteger "
                  << (got ? std::to_string(*got) : "invalid");
    return false;
}

struct SweepResult {
    std::size_t texts = 0;
    std::size_t valid = 0;
    std::size_t mismatches = 0;
};

// Checks every text of exactly `length` characters over `alphabet`, stopping after ten mismatches.
SweepResult sweep(std::string_view alphabet, std::size_t length)
{
    SweepResult r;
    // index[i] is the place of text[i] in the alphabet; the two must change together. The alphabet
    // must not be empty, as its first character fills the starting text.
    std::vector<std::size_t> index(length, 0);
    std::string text(length, alphabet[0]);
    for (;;) {
        ++r.texts;
        if (model(text))
            ++r.valid;
        // The count goes up only on a mismatch, because && skips its right side when the two
        // agree.
        if (!agreesWithModel(text) && ++r.mismatches >= 10)
            return r;
        // Next text, odometer style.
        std::size_t pos = 0;
        // The first character turns fastest; one that runs past the alphabet returns to its start
        // and carries to the next. Over "ab" with length 2 the texts are aa, ba, ab, bb.
        while (pos < length && ++index[pos] == alphabet.size()) {
            index[pos] = 0;
            text[pos] = alphabet[0];
            ++pos;
        }
        // A carry out of the last place means all texts have been seen. With length 0 this holds
        // at once, so the empty text is checked exactly once.
        if (pos == length)
            return r;
        text[pos] = alphabet[index[pos]];
    }
}

// Every rejected text costs an exception, so five characters get a smaller alphabet, one that
// still holds a blank, a sign, both kinds of prefix, digits and a non-digit.
TEST(ParseInteger, AgreesWithModelOnEveryShortText)
{
    struct Run {
        std::string_view alphabet;
        std::size_t length;
    };
    std::size_t texts = 0;
    std::size_t valid = 0;
    for (const Run run : {Run{" +-$xX019afFg", 0}, Run{" +-$xX019afFg", 1}, Run{" +-$xX019afFg", 2},
                          Run{" +-$xX019afFg", 3}, Run{" +-$xX019afFg", 4}, Run{" -$x01fg", 5}}) {
        const SweepResult r = sweep(run.alphabet, run.length);
        // Stops the test here, since a sweep cut short would also spoil the total checked below.
        ASSERT_EQ(r.mismatches, 0u) << "length " << run.length;
        texts += r.texts;
        valid += r.valid;
    }
    EXPECT_EQ(texts, 30941u + 32768u); // 13^0 + ... + 13^4, and 8^5
    EXPECT_GT(valid, texts / 100);     // guards the sweep from testing only rejections
}

// Numbers near the 31-, 32- and 64-bit edges, written in decimal or hexadecimal with random
// blanks, sign, prefix and leading zeros, and now and then one character replaced or added.
TEST(ParseInteger, AgreesWithModelOnRandomTextsNearTheLimits)
{
    static constexpr std::string_view anyChar = " +-$xX0123456789afAFg.\t/:@G`";
    static constexpr std::string_view prefixes[] = {"$", "x", "X", "0x", "0X"};
    const std::uint64_t edges[] = {0,           1,           0x7fffffff,         0x80000000,
                                   0xffffffff,  0x100000000, 999999999,          9999999999,
                                   10000000000, 4294967296,  0xffffffffffffffff, 0xfffffffff};
    // The fixed seed makes every run try the same texts, so a failure can be repeated.
    std::mt19937_64 rng(20240611);
    const auto pick = [&rng](std::uint64_t n) { return rng() % n; };

    std::size_t mismatches = 0;
    std::size_t valid = 0;
    constexpr int count = 60000;
    for (int k = 0; k < count && mismatches < 10; ++k) {
        // A quarter of the numbers are random, shifted by 0 to 63 bits to vary their length; the
        // others start from an edge.
        std::uint64_t number = pick(4) == 0 ? rng() >> pick(64) : edges[pick(std::size(edges))];
        // Moves the number by -3 to 3 in unsigned arithmetic, so from 0 it may wrap to
        // 18446744073709551613, which is a text to be rejected.
        number += pick(7) - 3;
        const bool hex = pick(2) == 0;

        char buffer[32];
        // Writes no terminating NUL, so the string is built from the end pointer; a 64-bit number
        // needs 20 decimal digits at most.
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, number, hex ? 16 : 10).ptr;
        std::string digits(buffer, end);
        if (hex && pick(2) == 0) {
            for (char &c : digits)
                c = (c >= 'a' && c <= 'f') ? static_cast<char>(c - 'a' + 'A') : c;
        }

        std::string text(pick(4) == 0 ? pick(3) : 0, ' ');
        const std::uint64_t sign = pick(3);
        if (sign > 0)
            text += sign == 1 ? '-' : '+';
        if (hex)
            text += prefixes[pick(std::size(prefixes))];
        text.append(pick(3) == 0 ? pick(12) : 0, '0');
        text += digits;

        if (pick(5) == 0) {
            // May equal the size, which stands for adding at the end; there is no character to
            // replace there, so the test below goes straight to the insertion.
            const std::size_t at = pick(text.size() + 1);
            const char c = anyChar[pick(anyChar.size())];
            if (at < text.size() && pick(2) == 0)
                text[at] = c;
            else
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c);
        }

        if (model(text))
            ++valid;
        if (!agreesWithModel(text))
            ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    // Makes sure that enough of the texts are valid for the values to be compared, not only the
    // rejections.
    EXPECT_GT(valid, count / 4);
}

struct FormatCase {
    std::string_view name;
    std::int32_t value;
    std::string_view text;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.value;
}

class FormatIntegerCases : public testing::TestWithParam<FormatCase>
{
};

// Each value gives its plain decimal text.
TEST_P(FormatIntegerCases, FormatInteger)
{
    EXPECT_EQ(formatInteger(GetParam().value), GetParam().text);
}

// clang-format off
const FormatCase values[] = {
    {"0", 0, "0"},
    {"7", 7, "7"},
    {"Minus7", -7, "-7"},
    {"1000", 1000, "1000"},
    {"Minus10", -10, "-10"},
    {"2147483647", kMax, "2147483647"},
    {"Minus2147483648", kMin, "-2147483648"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Values, FormatIntegerCases, testing::ValuesIn(values), rowName);

TEST(FormatInteger, RoundTripsThroughParseInteger)
{
    std::vector<std::int32_t> values = {0, 1, -1, kMax, kMin, kMax - 1, kMin + 1};
    // The 64-bit counter can step past 1000000000 to end the loop. Around each power of ten the
    // number of digits changes, as with 9, 10 and 11.
    for (std::int64_t p = 1; p <= 1000000000; p *= 10) {
        for (const auto v : {p - 1, p, p + 1})
            values.insert(values.end(),
                          {static_cast<std::int32_t>(v), static_cast<std::int32_t>(-v)});
    }
    std::mt19937 rng(7);
    for (int k = 0; k < 10000; ++k) {
        // The shift of 0 to 31 bits gives short numbers a fair share; unshifted values would
        // nearly all have nine or ten digits.
        const std::uint32_t bits = rng() >> (rng() % 32);
        // Odd rounds negate in unsigned arithmetic, which cannot overflow: 5 becomes 4294967291,
        // which the cast turns into -5.
        values.push_back(static_cast<std::int32_t>(k % 2 == 0 ? bits : 0u - bits));
    }

    for (const std::int32_t v : values) {
        const std::string text = formatInteger(v);
        // Compared with the standard library first, so that an error shared by both functions
        // cannot cancel out in the round trip.
        ASSERT_EQ(text, std::to_string(v));
        ASSERT_EQ(parseInteger(text), v) << "text " << text;
    }
}

} // namespace
