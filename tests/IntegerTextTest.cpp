/*
 * Tests parseInteger and formatInteger with tables of cases and with generated texts. For the
 * generated ones, model() works out the expected value by a separate method, and agreesWithModel()
 * compares it with what parsed() gets from parseInteger. One test feeds it every short text over
 * small alphabets, another random texts near the limits of 32 and 64 bits. Rejected texts also
 * have their error message checked, since parsed() does that on each call. The last test ties the
 * two functions together by formatting numbers and parsing them back.
 */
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

// Holds only a view, so the text must outlive the case; the tables below use string literals,
// which do.
struct ParseCase {
    std::string_view text;
    std::optional<std::int32_t> value; // nullopt: invalid
};

ParseCase ok(std::string_view text, std::int32_t value)
{
    return {text, value};
}
ParseCase bad(std::string_view text)
{
    return {text, std::nullopt};
}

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

TEST_P(ParseIntegerCases, GivesValueOrNamesTheText)
{
    const ParseCase c = GetParam();
    EXPECT_EQ(parsed(c.text), c.value) << "text " << shown(c.text);
}

// Only spaces count as blanks, and only before the sign: a tab, a trailing space or a space after
// the sign or prefix makes the text invalid. The literal with \xa0 is split because the escape
// would otherwise take the 1 as another hex digit.
INSTANTIATE_TEST_SUITE_P(Blanks, ParseIntegerCases,
                         testing::Values(ok(" 12", 12), ok("    -1", -1), ok("   +7", 7),
                                         ok("  $ff", 255), bad(""), bad(" "), bad("    "),
                                         bad("12 "), bad(" 12 "), bad("1 2"), bad("- 1"),
                                         bad("+ 1"), bad("$ 1"), bad("0x 1"), bad("\t1"),
                                         bad("1\t"), bad(" \t1"), bad("\n1"),
                                         bad("\xa0"
                                             "1")));

INSTANTIATE_TEST_SUITE_P(Signs, ParseIntegerCases,
                         testing::Values(ok("+1", 1), ok("-1", -1), ok("+0", 0), ok("-0", 0),
                                         bad("+"), bad("-"), bad(" -"), bad("--1"), bad("+-1"),
                                         bad("-+1"), bad("++1"), bad("1-"), bad("1+"),
                                         bad("-$-1")));

// A sign goes before the prefix, never after it, and one prefix is the limit: "$0x1" fails because
// x is no digit once $ is taken. Hex digits without a prefix, as in "ff", are invalid.
INSTANTIATE_TEST_SUITE_P(Prefixes, ParseIntegerCases,
                         testing::Values(ok("$ff", 255), ok("xff", 255), ok("Xff", 255),
                                         ok("0xff", 255), ok("0XFF", 255), ok("$aBcD", 0xabcd),
                                         ok("x1", 1), ok("X1", 1), ok("+$ff", 255), ok("-$1", -1),
                                         ok("-x10", -16), ok("+0x10", 16), ok(" -0X10", -16),
                                         bad("$"), bad("x"), bad("X"), bad("0x"), bad("0X"),
                                         bad("-$"), bad("+0x"), bad(" x"), bad("$-1"), bad("$+1"),
                                         bad("0x-1"), bad("00x1"), bad("0$1"), bad("1x1"),
                                         bad("$$1"), bad("0xx1"), bad("$0x1"), bad("x$1"),
                                         bad("xx1"), bad("ff"), bad("$g"), bad("0xg"), bad("$fg")));

// Leading zeros do not count towards the length limit, so eleven hex digits are accepted when only
// the last two matter.
INSTANTIATE_TEST_SUITE_P(LeadingZeros, ParseIntegerCases,
                         testing::Values(ok("0", 0), ok("00", 0), ok("007", 7), ok("-000", 0),
                                         ok("$0", 0), ok("$0000", 0), ok("$000000000ff", 255),
                                         ok("0x00000000000000000001", 1), ok("x00", 0)));

// The limit depends on the sign: 2147483648 is valid only with a minus. 4294967296 is 2^32 and
// 18446744073709551616 is 2^64; both would wrap to 0 in a sum of that width, so they show whether
// overflow is noticed before it happens.
INSTANTIATE_TEST_SUITE_P(
    DecimalRange, ParseIntegerCases,
    testing::Values(ok("2147483647", kMax), ok("+2147483647", kMax), ok("-2147483647", -kMax),
                    ok("-2147483648", kMin), ok("0000000000002147483647", kMax),
                    ok("-0000000000002147483648", kMin), ok("1000000000", 1000000000),
                    bad("2147483648"), bad("+2147483648"), bad("-2147483649"),
                    bad("0000000000002147483648"), bad("-0000000000002147483649"),
                    bad("2147483650"), bad("3000000000"), bad("4294967295"), bad("-4294967295"),
                    bad("4294967296"), bad("-4294967296"), bad("10000000000"), bad("21474836470"),
                    bad("18446744073709551616"), bad("99999999999999999999")));

// The digits are read as a 32-bit pattern first and negated afterwards: $ffffffff is -1, so
// -$ffffffff is 1. -$80000000 stays at the minimum, whose negation does not fit. A ninth
// significant digit is refused, whatever its value.
INSTANTIATE_TEST_SUITE_P(HexBits, ParseIntegerCases,
                         testing::Values(ok("$7fffffff", kMax), ok("$80000000", kMin),
                                         ok("$ffffffff", -1), ok("0XFFFFFFFF", -1),
                                         ok("$0000000ffffffff", -1), ok("$fffffffe", -2),
                                         ok("-$80000000", kMin), ok("-$ffffffff", 1),
                                         ok("-$7fffffff", -kMax), ok("-$0", 0), bad("$100000000"),
                                         bad("$000000000100000000"), bad("$fffffffff"),
                                         bad("-$100000000"), bad("$1000000000000000"),
                                         bad("$10000000000000000"), bad("x1ffffffff")));

// Includes the characters just outside each digit range: '/' ':' '@' 'G' '`' 'g'.
INSTANTIATE_TEST_SUITE_P(Junk, ParseIntegerCases,
                         testing::Values(bad("12a"), bad("1e5"), bad("0b1"), bad("1.0"), bad("1:"),
                                         bad("1/"), bad("$:"), bad("$@"), bad("$G"), bad("$`"),
                                         bad("1,000"), bad("1_000"), bad("\xc3\xa9"),
                                         bad("1\xc3\xa9"),
                                         bad("\xc3\xa9"
                                             "1"),
                                         bad("\x80"), bad("\xff"), bad("$\xff"),
                                         bad("1\0"
                                             "2"sv),
                                         bad("1\0"sv),
                                         bad("\0"
                                             "1"sv),
                                         bad("$f\0"sv), bad("\0"sv)));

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

TEST_P(FormatIntegerCases, GivesPlainDecimal)
{
    EXPECT_EQ(formatInteger(GetParam().value), GetParam().text);
}

// Includes kMin, whose magnitude does not fit a signed 32-bit integer, so plain negation before
// taking digits would overflow.
INSTANTIATE_TEST_SUITE_P(Values, FormatIntegerCases,
                         testing::Values(FormatCase{0, "0"}, FormatCase{7, "7"},
                                         FormatCase{-7, "-7"}, FormatCase{1000, "1000"},
                                         FormatCase{-10, "-10"}, FormatCase{kMax, "2147483647"},
                                         FormatCase{kMin, "-2147483648"}));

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
