// The language file: plain text lines KEY=VALUE in the ANSI code page, from
// which every text the user reads is taken.
#pragma once

#include "framework/File.h"
#include "framework/String.h"

// Full path of the language file, set once at start-up.
extern CString g_strLanguageFile;

// A language is a plain file name of the Language folder: no separator, no
// drive or stream colon, nothing that Windows refuses in a file name. The
// empty name (the default) is one.
bool IsLanguageName(const CString& language);

// "<program folder>\Language\<language>.txt"; one trailing backslash of the
// folder is dropped. An empty language gives "...\Language\.txt".
CString MakeLanguageFilePath(const CString& programFolder, const CString& language);

// One line split at its first "=": blanks on both sides are kept. A line
// without "=" has an empty key.
struct LanguageLine {
    CString key;
    CString value;
};
LanguageLine SplitLanguageLine(const CString& line);

// Reads a language file line by line in text mode; a file error ends the
// reading quietly, as the end of the file does.
class LanguageFileReader {
public:
    bool Open(const char* path);
    bool Next(LanguageLine& line);

private:
    CStdioFile file_;
};

// Value of the first line whose key equals the key, ignoring case; "" when
// the key is empty, the file cannot be read or no line matches. The file is
// read again on every call.
CString GetLangString(CString file, CString key);

// The parts of a command text "prompt\ntooltip": the part after the last
// line feed (the whole text without one) and the part before the first.
CString GetPartAfterNewline(const CString& text);
CString GetPartBeforeNewline(const CString& text);
