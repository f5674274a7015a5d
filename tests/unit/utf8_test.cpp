#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace tavro {
namespace {

TEST(Utf8, FrontCharacterOrNothing) {
  // clang-format off
  const std::pair<std::string_view, std::optional<Utf8Char>> cases[] = {
      {"a!", Utf8Char{U'a', 1}},
      {"\x7F", Utf8Char{0x7F, 1}},
      {"\xC3\xA9x", Utf8Char{0xE9, 2}},             // é
      {"\xE2\x82\xAC", Utf8Char{0x20AC, 3}},         // €
      {"\xF0\x9F\x98\x80", Utf8Char{0x1F600, 4}},
      {"", std::nullopt},
      {"\x80", std::nullopt},                        // a continuation byte alone
      {"\xC0\xAF", std::nullopt},                    // overlong "/"
      {"\xE0\x80\xAF", std::nullopt},                // overlong "/", three bytes
      {"\xE0\x82\x80", std::nullopt},                // overlong U+0080, three bytes
      {"\xE0\x83\xA9", std::nullopt},                // overlong é, three bytes
      {"\xE0\x9F\xBF", std::nullopt},                // overlong U+07FF, three bytes
      {"\xE0\xA0\x80", Utf8Char{0x800, 3}},          // the least in three bytes
      {"\xF0\x8F\xBF\xBF", std::nullopt},            // overlong U+FFFF, four bytes
      {"\xC1\xBF", std::nullopt},                    // overlong U+007F, two bytes
      {"\xC2\x80", Utf8Char{0x80, 2}},               // the least in two bytes
      {"\xED\xA0\x80", std::nullopt},                // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},            // past U+10FFFF
      {"\xE2\x82", std::nullopt},                    // cut short
      {"\xC3" "a", std::nullopt},                    // no continuation
      {"\xFF", std::nullopt},
  };
  // clang-format on
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    const auto got = FrontUtf8Char(text);
    ASSERT_EQ(got.has_value(), expected.has_value());
    if (got) {
      EXPECT_EQ(got->code, expected->code);
      EXPECT_EQ(got->length, expected->length);
    }
  }
}

TEST(Utf8, DecodingPassesOverBadBytesAndValidatingMarksThem) {
  EXPECT_EQ(DecodeUtf8("a\xFF\xC3\xA9"), (std::vector<char32_t>{U'a', 0xE9}));
  EXPECT_EQ(ValidUtf8("a\xFF\xC3\xA9\xE2\x82"), "a\uFFFD\u00E9\uFFFD\uFFFD");
  EXPECT_EQ(ValidUtf8("LEVEL1"), "LEVEL1");
}

TEST(Utf8, EncodingRoundTrips) {
  for (const char32_t c :
       {char32_t{0x41}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800},
        char32_t{0xFFFD}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    std::string text;
    AppendUtf8(text, c);
    const auto back = FrontUtf8Char(text);
    ASSERT_TRUE(back.has_value()) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(back->code, c);
    EXPECT_EQ(back->length, text.size());
  }
}

}  // namespace
}  // namespace tavro
