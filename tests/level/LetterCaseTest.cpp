// The letter-case rule that file names and picture names share.
#include "level/LetterCase.h"

#include <gtest/gtest.h>

#include <string>

namespace level {
namespace {

TEST(LetterCaseTest, OnlyAsciiLettersFold) {
    const struct {
        std::string text;
        std::string folded;
    } cases[] = {
        {"Level.PKR", "level.pkr"},
        {"AZaz", "azaz"},
        // The bytes on either side of the capital letters stay.
        {"@[`{", "@[`{"},
        {"_09-~ ", "_09-~ "},
        // UTF-8 capitals (Ä, Ω) are bytes above 0x7F: left as they are.
        {"\xC3\x84\xCE\xA9X", "\xC3\x84\xCE\xA9x"},
        {"", ""},
    };
    for (const auto& [text, folded] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FoldCase(text), folded);
        EXPECT_TRUE(EqualIgnoringCase(text, folded));
        EXPECT_TRUE(EqualIgnoringCase(folded, text));
    }
}

TEST(LetterCaseTest, NamesThatDifferInMoreThanCaseAreNotEqual) {
    const struct {
        std::string a;
        std::string b;
    } cases[] = {
        {"cells", "cell"}, {"cells", "cellsx"}, {"@", "`"}, {"[", "{"}, {"\xC3\x84", "\xC3\xA4"},
    };
    for (const auto& [a, b] : cases) {
        SCOPED_TRACE(a + " / " + b);
        EXPECT_FALSE(EqualIgnoringCase(a, b));
        EXPECT_FALSE(EqualIgnoringCase(b, a));
    }
}

} // namespace
} // namespace level
