/*
 * Checks how the lines of a language file end up as texts on a dialog, with an in-memory dialog in
 * place of a window. Each test writes a small language file into a temporary folder, or names one
 * that is absent, and runs ApplyDialogTexts on the fake. It then compares the caption and the
 * control texts that the fake recorded. A line may change something only if its key names the
 * caption asked for, a button or a control the dialog has.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/DialogTextApplier.h"
#include "app/tests/LanguageTestFiles.h"
#include "testsupport/TempFolder.h"

namespace {

// A dialog with a caption and some controls; every text set is recorded.
class FakeDialog : public DialogTextTarget {
public:
    explicit FakeDialog(std::set<int> controls) : controls_(std::move(controls)) {}

    bool HasControl(int controlId) const override { return controls_.count(controlId) != 0; }
    void SetControlText(int controlId, const CString& text) override
    {
        // Lines for ids outside controls_, such as 4000, must be dropped before this call; one
        // that gets through fails the test here.
        EXPECT_TRUE(HasControl(controlId)) << "text set on missing control " << controlId;
        texts[controlId] = text.GetString();
    }
    void SetCaption(const CString& text) override { caption = text.GetString(); }

    // Starts with a text of its own, so a test can tell an untouched caption from one that was
    // set.
    std::string caption = "resource caption";
    std::map<int, std::string> texts;

private:
    std::set<int> controls_;
};

class DialogTextApplierTest : public testing::Test {
protected:
    std::string Language(const std::string& content)
    {
        return WriteLanguageFile(folder_.File("English.txt"), content);
    }

    lumarq::test::TempFolder folder_;
    FakeDialog dialog_{{IDOK, IDCANCEL, 3, 5, 6, 1000, 1207}};
};

TEST_F(DialogTextApplierTest, CaptionComesOnlyFromTheExactCaptionKey)
{
    // Dialog10 stands before Dialog1 and Dialog12 after it, so a match on the start of the key
    // would pick up Ten or Twelve, whichever end wins.
    const std::string file = Language("Dialog10=Ten\nDialog1=One\nDialog12=Twelve\n");
    ApplyDialogTexts(dialog_, file.c_str(), "Dialog1");
    EXPECT_EQ("One", dialog_.caption);

    FakeDialog other({IDOK});
    ApplyDialogTexts(other, Language("Dialog10=Ten\n").c_str(), "Dialog1");
    EXPECT_EQ("resource caption", other.caption);
}

TEST_F(DialogTextApplierTest, DialogWithoutCaptionKeySkipsEveryDialogLine)
{
    // The bare Dialog key must not match when the caption key is left out or empty.
    const std::string file = Language("Dialog1=One\nDialog=Bare\n");
    ApplyDialogTexts(dialog_, file.c_str());
    ApplyDialogTexts(dialog_, file.c_str(), "");
    EXPECT_EQ("resource caption", dialog_.caption);
    EXPECT_TRUE(dialog_.texts.empty());
}

TEST_F(DialogTextApplierTest, SetsButtonsAndNumberedControls)
{
    // The value is all that follows the first equals sign, so 5 gets "a=b" and 6 keeps its leading
    // spaces. Of the two lines for 1000 the later one stands.
    const std::string file = Language(
        "Ok=Fine\r\n"
        "Cancel=Stop\r\n"
        "5=a=b\r\n"
        "6=  padded\r\n"
        "1000=first\r\n"
        "1000=second\r\n"
        "4000=nobody has me\r\n");
    ApplyDialogTexts(dialog_, file.c_str(), "Dialog3");
    const std::map<int, std::string> expected{
        {IDOK, "Fine"}, {IDCANCEL, "Stop"}, {5, "a=b"}, {6, "  padded"}, {1000, "second"}};
    EXPECT_EQ(expected, dialog_.texts);
}

TEST_F(DialogTextApplierTest, IgnoresPageKeysEmptyValuesAndNonNumericKeys)
{
    // Controls 3, 5 and 1207 exist in dialog_, so taking Page3 for 3, String5 or -5 for 5, or the
    // empty 1207 line for a text would show up in texts.
    const std::string file = Language(
        "Page3=page\n"
        "1207=\n"
        "String5=message\n"
        "-5=negative\n"
        "0=zero\n"
        "no equals sign\n"
        "=no key\n"
        "Dialog3=\n");
    ApplyDialogTexts(dialog_, file.c_str(), "Dialog3");
    EXPECT_TRUE(dialog_.texts.empty());
    EXPECT_EQ("resource caption", dialog_.caption);
}

TEST_F(DialogTextApplierTest, MissingFileChangesNothing)
{
    ApplyDialogTexts(dialog_, folder_.File("Absent.txt").c_str(), "Dialog3");
    EXPECT_TRUE(dialog_.texts.empty());
    EXPECT_EQ("resource caption", dialog_.caption);
}

}  // namespace
