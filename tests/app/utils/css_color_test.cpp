/*
 * Checks the conversion between CSS colour texts and colours in both directions. Reading accepts
 * several notations and returns nothing for a text it cannot read; writing gives the shortest hex
 * form, which must read back as the same colour.
 */
#include "tessel_flow/utils/css_color.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

struct ReadCase {
    const char *text;
    // Alpha comes first here but last in CSS hex, so "#f008" is expected as 0x88ff0000.
    QRgb expected; // ARGB
};

TEST(CssColor, ReadsEveryNotation) {
    // Fractions are rounded to the nearest step: alpha 0.5 is 127.5 of 255 and gives 0x80, 0.25 is
    // 63.75 and gives 0x40. Letter case and spaces around the text do not matter.
    const ReadCase cases[] = {
        {"#f00", 0xffff0000},
        {"#F00", 0xffff0000},
        {"#f008", 0x88ff0000},
        {"#1a9dd9", 0xff1a9dd9},
        {"#0000ff80", 0x800000ff},
        {"  #ABCDEF  ", 0xffabcdef},
        {"rgb(255, 0, 0)", 0xffff0000},
        {"rgb(100%, 50%, 0%)", 0xffff8000},
        {"rgba(0, 0, 255, 0.5)", 0x800000ff},
        {"rgba(0,0,255,50%)", 0x800000ff},
        {"rgb(0 128 0 / 0.25)", 0x40008000},
        {"RGB(1, 2, 3)", 0xff010203},
        {"hsl(0, 100%, 50%)", 0xffff0000},
        {"hsl(120deg, 100%, 25%)", 0xff008000},
        {"hsla(240, 100%, 50%, 0.5)", 0x800000ff},
        {"hsl(210 50% 40%)", 0xff336699},
        {"red", 0xffff0000},
        {"CornflowerBlue", 0xff6495ed},
        {"rebeccapurple", 0xff663399},
        {"transparent", 0x00000000},
    };
    for (const ReadCase &c : cases) {
        const auto color = fromCssColor(QString::fromUtf8(c.text));
        // It has to be an ASSERT, since the next line reads the value.
        ASSERT_TRUE(color.has_value()) << c.text;
        EXPECT_EQ(color->rgba(), c.expected) << c.text << " gave " << std::hex << color->rgba();
    }
}

TEST(CssColor, RejectsWhatIsNotAColour) {
    // Among the refused texts are hex strings of the wrong length, hsl() without percent signs, a
    // trailing semicolon and a missing closing bracket.
    for (const char *text : {"", "#", "#12", "#12345", "#1234567", "#ggg", "rgb(1,2)", "rgb(a,b,c)",
                             "hsl(0, 1, 2)", "notacolour", "red;", "url(x)", "rgb(1,2,3"}) {
        EXPECT_FALSE(fromCssColor(QString::fromUtf8(text)).has_value()) << text;
    }
}

TEST(CssColor, WritesShortestHexWithAlphaLast) {
    struct Case {
        QRgb argb;
        const char *expected;
    };
    // One digit per channel is possible only if both digits of every written channel are equal:
    // alpha 0x88 gives "#f008", but 0x80 forces "#0000ff80". Alpha is left out only when it is
    // full, so 0xfe is still written.
    const Case cases[] = {
        {0xffff0000, "#f00"},    {0x800000ff, "#0000ff80"}, {0xff1a9dd9, "#1a9dd9"},
        {0x88ff0000, "#f008"},   {0xff000000, "#000"},      {0x00000000, "#0000"},
        {0xffabcdef, "#abcdef"}, {0xfe112233, "#112233fe"},
    };
    for (const Case &c : cases) {
        const QString text = toCssString(QColor::fromRgba(c.argb));
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
        EXPECT_EQ(fromCssColor(text)->rgba(), c.argb) << c.expected;
    }
}

} // namespace
} // namespace orv
