// Word wrapping of text by the font's widths: at spaces, inside long words and at line breaks.
#include "ControlTesting.h"
#include "platform/Font.h"
#include "toolkit/WordWrap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace platform;
using namespace control_testing;

namespace {

// Lines are made of one repeated letter so that their widths are exact multiples.
struct WrapCase {
    const char* name;
    std::string text;
    std::string widthOf; // the lines may be as wide as this text
    std::vector<std::string> expected;
};

void PrintTo(const WrapCase& testCase, std::ostream* stream) {
    *stream << testCase.name;
}

class TextWrapping : public WithSdl, public testing::WithParamInterface<WrapCase> {};

TEST_P(TextWrapping, BreaksAtSpacesInsideLongWordsAndAtLineBreaks) {
    const Font& font = Font::Default();
    EXPECT_EQ(WrapText(font, GetParam().text, font.textWidth(GetParam().widthOf)),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextWrapping,
    testing::Values(
        WrapCase{"EmptyTextHasNoLines", "", "xxxx", {}},
        WrapCase{"FitsOnOneLine", "xx xx", "xx xx", {"xx xx"}},
        WrapCase{"BreaksAtTheLastSpaceThatFits", "xx xx xx", "xx xx", {"xx xx", "xx"}},
        WrapCase{"CutsAWordTooLongForALine", "xxxxxxxxxx", "xxxx", {"xxxx", "xxxx", "xx"}},
        WrapCase{"LongWordStartsOnANewLine", "xx xxxxxx", "xxxx", {"xx", "xxxx", "xx"}},
        WrapCase{"KeepsOneLetterOnLinesNarrowerThanIt", "xxx", "", {"x", "x", "x"}},
        WrapCase{"CutsBetweenMultiByteLetters", "ääääää", "ää", {"ää", "ää", "ää"}},
        WrapCase{"HonoursLineBreaks", "xx\nxx\r\n\nxx", "xxxxxxxx", {"xx", "xx", "", "xx"}},
        WrapCase{"SpacesAtABreakAreDropped", "xx    xx", "xxx", {"xx", "xx"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

} // namespace
