/*
 * Checks the conversion of code page 1252 text to UTF-8 and back, and the message boxes, which
 * print title and text and return an answer without waiting.
 */
#include <windows.h>

#include "Win32Local.h"
#include "Win32Test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(Win32Text, CodePageBytesBecomeUtf8)
{
    EXPECT_EQ(Win32_ToUtf8("Caf\xe9"), "Caf\xc3\xa9");
    EXPECT_EQ(Win32_ToUtf8("\x80\x99\x9f"), "\xe2\x82\xac\xe2\x84\xa2\xc5\xb8");
    // 0x81 has no character in the code page and becomes U+FFFD, the replacement character.
    EXPECT_EQ(Win32_ToUtf8("\x81"), "\xef\xbf\xbd");
    EXPECT_EQ(Win32_ToUtf8("\xff"), "\xc3\xbf");
    EXPECT_EQ(Win32_ToUtf8(""), "");
    EXPECT_EQ(Win32_ToUtf8(NULL), "");
}

TEST(Win32Text, EveryDefinedByteComesBackFromUtf8)
{
    // Byte 0 is left out because it ends the string.
    for (int byte = 1; byte < 256; byte++)
    {
        const char text[2] = {(char)byte, 0};
        const std::string utf8 = Win32_ToUtf8(text);
        const char* p = utf8.c_str();
        const int back = Win32_FromUtf8Char(&p);
        const bool bUndefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
        EXPECT_EQ(back, bUndefined ? 0 : byte) << byte;
        // The pointer must have moved past the whole sequence, one to three bytes long, to the
        // terminator.
        EXPECT_EQ(*p, 0) << byte;
    }
    const char* stray = "\x80Z";
    EXPECT_EQ(Win32_FromUtf8Char(&stray), 0);
    // A stray continuation byte gives 0 but is still stepped over, so a caller's loop moves on.
    EXPECT_EQ(*stray, 'Z');
}

TEST(Win32Text, MessageBoxWritesToStandardErrorAndAnswersTheSafeButton)
{
    Win32Test_SetMessageBoxesQuiet(true); // as every test program sets it
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(NULL, "Line one", "Error", MB_YESNO | MB_ICONERROR), IDNO);
    EXPECT_EQ(MessageBoxA(NULL, "Gone", "Fatal", MB_OK | MB_TOPMOST), IDOK);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error\nLine one\nFatal\nGone\n");
}
