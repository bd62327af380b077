/*
 * Walks the language file once and sends each usable line to the caption, a button or a control of
 * the dialog. The key's prefix picks the target, and what is left is read as a control number. The
 * work goes through DialogTextTarget, so the same loop serves a real window or another
 * implementation.
 */
#include "app/DialogTextApplier.h"

#include <cstdlib>
#include <cstring>

#include "app/LanguageFile.h"

namespace {

bool StartsWith(const CString& text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Lines for controls this dialog lacks are skipped without an error.
void SetIfPresent(DialogTextTarget& dialog, int controlId, const CString& text)
{
    if (dialog.HasControl(controlId))
        dialog.SetControlText(controlId, text);
}

}  // namespace

bool WindowDialogTextTarget::HasControl(int controlId) const
{
    return GetDlgItem(dialog_, controlId) != nullptr;
}

void WindowDialogTextTarget::SetControlText(int controlId, const CString& text)
{
    SetWindowTextA(GetDlgItem(dialog_, controlId), text);
}

void WindowDialogTextTarget::SetCaption(const CString& text)
{
    SetWindowTextA(dialog_, text);
}

void ApplyDialogTexts(DialogTextTarget& dialog, const char* languageFile, const char* captionKey)
{
    LanguageFileReader reader;
    if (!reader.Open(languageFile))
        return;
    const bool hasCaptionKey = captionKey != nullptr && *captionKey != '\0';
    LanguageLine line;
    while (reader.Next(line)) {
        // An empty value keeps the text the dialog already has.
        if (line.value.IsEmpty() || StartsWith(line.key, "Page"))
            continue;
        if (StartsWith(line.key, "Dialog")) {
            // The whole key must match: with "Dialog3" as captionKey, a "Dialog38" line is passed
            // over here.
            if (hasCaptionKey && line.key == captionKey)
                dialog.SetCaption(line.value);
        } else if (StartsWith(line.key, "Ok")) {
            SetIfPresent(dialog, IDOK, line.value);
        } else if (StartsWith(line.key, "Cancel")) {
            SetIfPresent(dialog, IDCANCEL, line.value);
        } else {
            // atoi gives 0 for a key that does not start with a number, so such lines are dropped
            // by the test below.
            const int controlId = std::atoi(line.key);
            if (controlId > 0)
                SetIfPresent(dialog, controlId, line.value);
        }
    }
}

void ApplyDialogTexts(HWND dialog, const char* captionKey)
{
    WindowDialogTextTarget target(dialog);
    ApplyDialogTexts(target, g_strLanguageFile, captionKey);
}
