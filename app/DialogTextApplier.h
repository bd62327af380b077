// Applies the language file to a dialog when it opens: its caption from its
// own "Dialog<n>" key, the buttons IDOK and IDCANCEL from "Ok" and "Cancel",
// and every other control from the line keyed by its numeric identifier.
#pragma once

#include <windows.h>

#include "framework/String.h"

// What the applier needs of a dialog.
class DialogTextTarget {
public:
    virtual ~DialogTextTarget() = default;
    virtual bool HasControl(int controlId) const = 0;
    virtual void SetControlText(int controlId, const CString& text) = 0;
    virtual void SetCaption(const CString& text) = 0;
};

// A dialog window and its child controls.
class WindowDialogTextTarget : public DialogTextTarget {
public:
    explicit WindowDialogTextTarget(HWND dialog) : dialog_(dialog) {}

    bool HasControl(int controlId) const override;
    void SetControlText(int controlId, const CString& text) override;
    void SetCaption(const CString& text) override;

private:
    HWND dialog_;
};

// A null or empty caption key leaves the caption alone. Later lines for the
// same control overwrite earlier ones; a file that cannot be read changes
// nothing.
void ApplyDialogTexts(DialogTextTarget& dialog, const char* languageFile,
                      const char* captionKey = nullptr);

// What every dialog calls from its initialisation, with g_strLanguageFile.
void ApplyDialogTexts(HWND dialog, const char* captionKey = nullptr);
