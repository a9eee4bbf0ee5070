// File input quoted in messages: whole when short, cut with "…" when long, never inside a character.

#include <gtest/gtest.h>

#include <string>

#include "wheelbase/uCappedInput.h"

namespace brevak {
namespace {

struct TCapCase {
  std::string text, shown;
};

class CappedInputTest : public ::testing::TestWithParam<TCapCase> {};

TEST_P(CappedInputTest, ShortTextWholeLongTextCut) { EXPECT_EQ(CappedInput(GetParam().text), GetParam().shown); }

std::string Repeated(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CappedInputTest,
    ::testing::Values(TCapCase{"", ""}, TCapCase{"fast", "fast"},
                      TCapCase{Repeated("x", MaxQuotedChars), Repeated("x", MaxQuotedChars)},
                      TCapCase{Repeated("x", MaxQuotedChars + 1), Repeated("x", MaxQuotedChars) + "\u2026"},
                      TCapCase{std::string(50'000'000, '7'), Repeated("7", MaxQuotedChars) + "\u2026"},
                      // two-byte characters: 40 of them shown, the 41st left out whole
                      TCapCase{Repeated("\u00e9", MaxQuotedChars + 1), Repeated("\u00e9", MaxQuotedChars) + "\u2026"}));

}  // namespace
}  // namespace brevak
