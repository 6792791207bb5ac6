// What reaches the console cannot be split into lines by the values it carries.
#include <gtest/gtest.h>

#include "platform/Console.h"
#include "support/TestSupport.h"

using namespace ekyc;

TEST(Console, ControlCharactersAreEscaped) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {QString::fromUtf8("Đăng ký thành công"), QString::fromUtf8("Đăng ký thành công")},
        {"a\nAPI_RESPONSE: forged", "a\\nAPI_RESPONSE: forged"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {"\x1b[31mred", "\\u001b[31mred"},
        {QString("nul") + QChar(0) + "x", "nul\\u0000x"},
        {QString("del") + QChar(0x7F), "del\\u007f"},
        {QString("next") + QChar(0x85) + "line", "next\\u0085line"},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) EXPECT_EQ(Console::escaped(c.in), c.out) << c.in.toStdString();
}

// print escapes its whole text into one line. printLines joins its entries with real newlines but
// escapes any newline inside an entry, so each call gives exactly one captured line.
TEST(Console, PrintsEscapeWhatTheyCarry) {
    test::ConsoleCapture console;
    Console::print("SET-CONFIG result {\n\"x\": 1}");
    Console::printLines({"first", "second\nthird"});
    ASSERT_EQ(console.lines().size(), 2);
    EXPECT_EQ(console.lines()[0], "SET-CONFIG result {\\n\"x\": 1}");
    EXPECT_EQ(console.lines()[1], "first\nsecond\\nthird");
}

// A line is cut at kMaxLineChars printed characters, and leftOutNote(n) tells how many input
// characters were dropped. Example: kMax-1 'a's then "\nbbb": the escape needs 2 printed
// characters but only 1 is left, so the newline and "bbb" go, 4 in all. The smiley is two UTF-16
// units; only one would fit, so both go with "c", giving 3.
TEST(Console, ALongLineIsCutAndSaysHowMuchWasLeftOut) {
    constexpr qsizetype kMax = Console::kMaxLineChars;
    const QString smiley = QString::fromUtf8("😀");
    struct Case {
        const char* name;
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"at the bound", QString(kMax, 'a'), QString(kMax, 'a')},
        {"past the bound", QString(kMax + 5000, 'a'), QString(kMax, 'a') + Console::leftOutNote(5000)},
        {"an escape that does not fit", QString(kMax - 1, 'a') + "\nbbb",
         QString(kMax - 1, 'a') + Console::leftOutNote(4)},
        {"escapes count as they are printed", QString(kMax / 2, '\t') + "cc", QString(kMax / 2, '\t').replace("\t", "\\t") + Console::leftOutNote(2)},
        {"never half a character", QString(kMax - 1, 'a') + smiley + "c", QString(kMax - 1, 'a') + Console::leftOutNote(3)},
    };
    for (const Case& c : cases) {
        test::ConsoleCapture console;
        Console::print(c.in);
        // printLines applies the bound to each entry on its own, so "first" takes nothing from the
        // second entry's room.
        Console::printLines({"first", c.in});
        ASSERT_EQ(console.lines().size(), 2) << c.name;
        EXPECT_TRUE(console.lines()[0] == c.out) << c.name << ": " << console.lines()[0].right(80).toStdString();
        EXPECT_TRUE(console.lines()[1] == "first\n" + c.out) << c.name;
    }
}
