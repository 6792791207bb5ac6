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

TEST(Console, PrintsEscapeWhatTheyCarry) {
    test::ConsoleCapture console;
    Console::print("SET-CONFIG result {\n\"x\": 1}");
    Console::printLines({"first", "second\nthird"});
    ASSERT_EQ(console.lines().size(), 2);
    EXPECT_EQ(console.lines()[0], "SET-CONFIG result {\\n\"x\": 1}");
    EXPECT_EQ(console.lines()[1], "first\nsecond\\nthird");
}
