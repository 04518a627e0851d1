// The placeholder filler used for every text whose pattern may come from a
// data file or a catalogue.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/TextFormat.h"

using namespace vh;

namespace {

// Checks pattern filling by comparing finished strings, and the cut from real to whole number by
// comparing integers. Each table row calls format_text while gtest builds its parameter list, so
// the result is already stored when a test body runs, and a crash in the filler would stop the
// program before any test reports. The tables share one test body and differ in what they pin
// down: filled placeholders, reals given for whole numbers, and text copied unchanged. Truncation
// is also tested directly, without a pattern around it.
struct FormatCase {
  // Becomes the last part of the gtest test name, so it must be non-empty, use only letters,
  // digits and underscores, and be unique within its table. Two tables may share a name, as with
  // "two_digits", because the table prefix keeps the full names apart.
  const char* name;
  // Holds the filler's output rather than the pattern and arguments, so a failure shows the
  // produced text but not the call behind it; the case name leads back to the row.
  std::string actual;
  std::string expected;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of FormatCase.
// Without it, gtest would fall back to dumping the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class TextFormatFill : public ::testing::TestWithParam<FormatCase> {};

TEST_P(TextFormatFill, FillsPattern) { EXPECT_EQ(GetParam().actual, GetParam().expected); }

// Patterns are read from left to right, with "%%" consumed as a pair: in "%%d %d" with 5, the pair
// gives "%", the "d" after it is plain text, and 5 goes to the second "%d", giving "%d 5".
INSTANTIATE_TEST_SUITE_P(
    Placeholders, TextFormatFill,
    ::testing::Values(
        FormatCase{"text", format_text("missing unit: %s", {"fighter"}), "missing unit: fighter"},
        FormatCase{"text_from_string", format_text("[%s]", {std::string("a b")}), "[a b]"},
        FormatCase{"text_empty", format_text("'%s'", {""}), "''"},
        FormatCase{"text_utf8", format_text("%s !", {"Château"}), "Château !"},
        FormatCase{"whole", format_text("got %d", {9}), "got 9"},
        FormatCase{"whole_negative", format_text("%d", {-42}), "-42"},
        FormatCase{"whole_64bit", format_text("%d", {int64_t{9000000000}}), "9000000000"},
        FormatCase{"whole_min", format_text("%d", {std::numeric_limits<long long>::min()}),
                   "-9223372036854775808"},
        FormatCase{"two_digits", format_text("%02d:%02d", {3, 7}), "03:07"},
        FormatCase{"two_digits_wider", format_text("%02d", {123}), "123"},
        FormatCase{"two_digits_zero", format_text("%02d", {0}), "00"},
        FormatCase{"signed_positive", format_text("%+d gold", {5}), "+5 gold"},
        FormatCase{"signed_zero", format_text("%+d", {0}), "+0"},
        FormatCase{"signed_negative", format_text("%+d", {-3}), "-3"},
        FormatCase{"one_decimal", format_text("%.1f s", {3.14159}), "3.1 s"},
        FormatCase{"one_decimal_rounds", format_text("%.1f", {2.96}), "3.0"},
        FormatCase{"one_decimal_of_whole", format_text("%.1f", {7}), "7.0"},
        FormatCase{"one_decimal_negative", format_text("%.1f", {-1.26}), "-1.3"},
        FormatCase{"percent", format_text("100%%", {}), "100%"},
        FormatCase{"percent_before_d_is_literal", format_text("%%d %d", {5}), "%d 5"},
        FormatCase{"percent_then_placeholder", format_text("%d%%", {40}), "40%"},
        FormatCase{"lone_percent_at_end", format_text("50%", {}), "50%"},
        FormatCase{"arguments_in_order",
                   format_text("%s grade #%d: expected id '%s'", {"fighter", 3, "silver_3"}),
                   "fighter grade #3: expected id 'silver_3'"},
        FormatCase{"extra_arguments_ignored", format_text("%d", {1, 2, 3}), "1"},
        FormatCase{"no_placeholder", format_text("plain text", {1}), "plain text"},
        FormatCase{"empty_pattern", format_text("", {1}), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A real given where a whole number is expected is cut towards zero, never rounded.
INSTANTIATE_TEST_SUITE_P(
    RealAsWhole, TextFormatFill,
    ::testing::Values(FormatCase{"positive", format_text("%d", {12.7}), "12"},
                      FormatCase{"negative", format_text("%d", {-12.7}), "-12"},
                      FormatCase{"small_negative", format_text("%d", {-0.5}), "0"},
                      FormatCase{"two_digits", format_text("%02d", {3.9}), "03"},
                      FormatCase{"signed", format_text("%+d", {-2.9}), "-2"},
                      FormatCase{"signed_positive", format_text("%+d", {2.9}), "+2"},
                      FormatCase{"huge_saturates", format_text("%d", {1e300}),
                                 "9223372036854775807"},
                      FormatCase{"nan_is_zero", format_text("%d", {std::numeric_limits<double>::quiet_NaN()}),
                                 "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// A placeholder left without an argument, and anything the filler does not
// know, are copied as written; such patterns never reach printf (which would
// print "%x" in hex or write through "%n").
INSTANTIATE_TEST_SUITE_P(
    CopiedAsWritten, TextFormatFill,
    ::testing::Values(
        FormatCase{"text_without_argument", format_text("hello %s", {}), "hello %s"},
        FormatCase{"second_without_argument", format_text("%d and %s", {5}), "5 and %s"},
        FormatCase{"every_kind_without_argument", format_text("%d %02d %+d %.1f", {}),
                   "%d %02d %+d %.1f"},
        FormatCase{"hex", format_text("%x", {255}), "%x"},
        FormatCase{"write_count", format_text("%n", {1}), "%n"},
        FormatCase{"write_count_no_argument", format_text("a%nb", {}), "a%nb"},
        FormatCase{"width", format_text("%5d", {1}), "%5d"},
        FormatCase{"other_precision", format_text("%.2f", {1.5}), "%.2f"},
        FormatCase{"long_modifier", format_text("%ld %lld", {1}), "%ld %lld"},
        FormatCase{"pointer", format_text("%p", {1}), "%p"},
        FormatCase{"unknown_takes_no_argument", format_text("%x then %d", {7}), "%x then 7"},
        FormatCase{"many_directives", format_text("%s%s%s%s%s%s%s%s%n", {"a"}),
                   "a%s%s%s%s%s%s%s%n"}),
    [](const auto& info) { return std::string(info.param.name); });

// C++ leaves the conversion of a NaN or an out-of-range double to an integer undefined, so these
// inputs need results fixed by the function itself. For example, 1e19 is above the int64_t maximum
// of about 9.22e18 and must give that maximum.
TEST(TextFormatTruncate, CutsTowardsZeroAndSaturates) {
  struct Case {
    double in;
    int64_t out;
  } cases[] = {
      {0.0, 0},
      {12.7, 12},
      {-12.7, -12},
      {-0.999, 0},
      {1e19, std::numeric_limits<int64_t>::max()},
      {-1e19, std::numeric_limits<int64_t>::min()},
      {std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::max()},
      {-std::numeric_limits<double>::infinity(), std::numeric_limits<int64_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  // A mismatch does not end the loop, so one run reports each wrong row, identified by its input.
  for (const Case& c : cases) EXPECT_EQ(truncate_real(c.in), c.out) << "input " << c.in;
}

}  // namespace
