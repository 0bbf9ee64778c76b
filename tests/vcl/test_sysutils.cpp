/*
 * Runs the number and file name helpers over tables of inputs with their expected results, and one
 * helper over real files in a temporary directory. A failing row prints its input and the loop
 * goes on, so one bad row does not hide the others. Integer parsing has two tables, accepted and
 * rejected texts, and a change to the parser has to satisfy both.
 */
#include "vcl_sysutils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct IntCase {
  const char *Text;
  int Value;
};

TEST(StrToInt, AcceptsDecimalAndHexForms) {
  // Decimal texts must fit a signed 32-bit int, while hex gives the bit pattern: 0x80000000 is
  // INT_MIN and 0xFFFFFFFF is -1.
  const IntCase Cases[] = {
      {"0", 0},
      {"-0", 0},
      {"+5", 5},
      {"007", 7},
      {"-123", -123},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"0x1f", 31},
      {"0X1F", 31},
      {"0xaBcD", 0xABCD},
      {"0x00000001", 1},
      {"0x7FFFFFFF", INT_MAX},
      {"0x80000000", INT_MIN},
      {"0xFFFFFFFF", -1},
      // Leading zeros never make a number too long; only its value does.
      {"0x000000000", 0},
      {"0x000000001", 1},
      {"0x0000000000000000FFFFFFFF", -1},
      {"000000000000", 0},
      {"-0000000000002147483648", INT_MIN},
      {"+000000000002147483647", INT_MAX},
  };
  for (const IntCase &C : Cases)
    EXPECT_EQ(vcl::StrToInt(C.Text), C.Value) << C.Text;
}

TEST(StrToInt, RejectsEverythingElseNamingTheText) {
  // The limit is on the value: 0x123456789 and 0x0100000000 both need more than 32 bits. A sign is
  // refused before 0x, though decimal accepts one.
  const std::string Cases[] = {
      "",      " 1",    "1 ",          "\t1",          "1.5",        "1e3",         "abc",
      "-",     "+",     "--1",         "+-1",          "0x",         "0X",          "0xG",
      "0x1g",  "x10",   "0x123456789", "0x0100000000", "2147483648", "-2147483649", "99999999999999999999",
      "-0x10", "+0x10", "0b101",
  };
  for (const std::string &S : Cases) {
    try {
      vcl::StrToInt(S);
      ADD_FAILURE() << "accepted '" << S << "'";
    } catch (const vcl::EConvertError &E) {
      EXPECT_EQ(E.Message(), "'" + S + "' is not a valid integer value");
    }
  }
  // A string that stops being digits at an embedded zero is not a number either.
  EXPECT_THROW(vcl::StrToInt(std::string("1\0", 2)), vcl::EConvertError);
  // The message names such a text whole, past its zero bytes.
  using namespace std::string_literals;
  // The second text is joined at run time because "\00x1" in one literal would take the first 0
  // into the octal escape.
  for (const std::string &S : {"1\0"s, "\0"s + "0x1"}) {
    try {
      vcl::StrToInt(S);
      ADD_FAILURE() << "accepted a text with a zero byte";
    } catch (const vcl::EConvertError &E) {
      EXPECT_EQ(E.Message(), "'" + S + "' is not a valid integer value");
    }
  }
}

TEST(IntToStr, PlainDecimalOverTheWholeRange) {
  EXPECT_EQ(vcl::IntToStr(0), "0");
  EXPECT_EQ(vcl::IntToStr(-42), "-42");
  EXPECT_EQ(vcl::IntToStr(4294967296LL), "4294967296");
  EXPECT_EQ(vcl::IntToStr(LLONG_MIN), "-9223372036854775808");
}

TEST(IntToHex, UpperCasePaddedAndTwosComplement) {
  // Digits is a minimum width and does not cut: 0x12345 with 2 keeps five digits. A negative int
  // is shown as 32 bits and then padded with zeros, so -2 with 10 gives 00FFFFFFFE.
  const struct {
    long long Value;
    int Digits;
    const char *Hex;
  } Cases[] = {
      {0, 0, "0"},
      {0, 4, "0000"},
      {255, 4, "00FF"},
      {0xABCDEF, 8, "00ABCDEF"},
      {0x12345, 2, "12345"},
      {-1, 8, "FFFFFFFF"},
      {-1, 0, "FFFFFFFF"},
      {-2, 10, "00FFFFFFFE"},
      {INT_MIN, 1, "80000000"},
      {0x1FFFFFFFFLL, 0, "1FFFFFFFF"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(vcl::IntToHex(C.Value, C.Digits), C.Hex) << C.Value << "/" << C.Digits;
}

TEST(FileExists, OnlyForRegularFiles) {
  char Template[] = "/tmp/vcl_sysutils_XXXXXX";
  ASSERT_NE(::mkdtemp(Template), nullptr);
  const std::filesystem::path Dir = Template;
  const std::filesystem::path File = Dir / "file.txt";
  std::ofstream(File) << "x";

  EXPECT_TRUE(vcl::FileExists(File.string()));
  EXPECT_FALSE(vcl::FileExists(Dir.string()));
  EXPECT_FALSE(vcl::FileExists((Dir / "missing").string()));
  EXPECT_FALSE(vcl::FileExists(""));

  std::filesystem::remove_all(Dir);
}

TEST(ExtractFileExt, LastDotOfTheLastPathElement) {
  // Slash and backslash both end a path element, so the dot in "a/b.c/d" belongs to a directory
  // and does not count. A trailing dot is itself the extension.
  const struct {
    const char *Name;
    const char *Ext;
  } Cases[] = {
      {"unit1.cpp", ".cpp"},
      {"x.tar.gz", ".gz"},
      {"noext", ""},
      {"a/b.c/d", ""},
      {"a\\b.c\\d", ""},
      {"dir.d/f.h", ".h"},
      {"dir.d\\f.h", ".h"},
      {"trailing.", "."},
      {"", ""},
      {"a/b.c/", ""},
      {"C:\\Proj\\Main.DPR", ".DPR"},
  };
  for (const auto &C : Cases)
    EXPECT_EQ(vcl::ExtractFileExt(C.Name), C.Ext) << C.Name;
}

} // namespace
