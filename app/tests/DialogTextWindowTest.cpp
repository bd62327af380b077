/*
 * Runs the window form of ApplyDialogTexts on a real dialog built from a resource template. The
 * test writes a language file and puts its path in the global g_strLanguageFile, then creates the
 * dialog, applies the texts and reads them back from the windows. The global is shared state, so
 * it is emptied again at the end.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/DialogTextApplier.h"
#include "app/LanguageFile.h"
#include "app/tests/LanguageTestFiles.h"
#include "testsupport/TempFolder.h"

namespace {

const int kTestDialog = 300;  // DialogTextWindowTest.rc

// FALSE leaves each message to the default dialog handling, so nothing but ApplyDialogTexts
// changes the resource texts.
INT_PTR CALLBACK TestDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::string WindowText(HWND window)
{
    char text[256] = {};
    GetWindowTextA(window, text, sizeof(text));
    return text;
}

TEST(DialogTextWindow, LanguageTextsReplaceTheResourceTexts)
{
    lumarq::test::TempFolder folder;
    g_strLanguageFile = WriteLanguageFile(folder.File("English.txt"),
                                          "Dialog50=Wrong caption\r\n"
                                          "Dialog5=Window caption\r\n"
                                          "Ok=Fine\r\n"
                                          "Cancel=Stop\r\n"
                                          "Page3=page text\r\n"
                                          "1207=\r\n"
                                          "1000=Hello\r\n"
                                          "4000=nobody has me\r\n")
                            .c_str();

    const HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kTestDialog),
                                           nullptr, TestDialogProc, 0);
    ASSERT_NE(nullptr, dialog);
    // This form takes no file name, so g_strLanguageFile has to be set before the call.
    ApplyDialogTexts(dialog, "Dialog5");

    EXPECT_EQ("Window caption", WindowText(dialog));
    EXPECT_EQ("Fine", WindowText(GetDlgItem(dialog, IDOK)));
    EXPECT_EQ("Stop", WindowText(GetDlgItem(dialog, IDCANCEL)));
    // Page3 is no line for control 3, and the empty value of 1207 must not blank its control, so
    // both keep their resource texts.
    EXPECT_EQ("Three", WindowText(GetDlgItem(dialog, 3)));
    EXPECT_EQ("Resource text", WindowText(GetDlgItem(dialog, 1207)));
    EXPECT_EQ("Hello", WindowText(GetDlgItem(dialog, 1000)));

    DestroyWindow(dialog);
    g_strLanguageFile.Empty();
}

}  // namespace
