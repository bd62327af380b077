/*
 * Finds the user's texts in a KEY=VALUE file and checks and builds that file's name. GetLangString
 * drives the reading: it opens a LanguageFileReader, which splits line after line, and stops at
 * the first matching key. The reader lives for one lookup, so the file is closed again before the
 * result is used.
 */
#include "app/LanguageFile.h"

CString g_strLanguageFile;

bool IsLanguageName(const CString& language)
{
    if (language.FindOneOf("\\/:*?\"<>|") >= 0)
        return false;
    for (int i = 0; i < language.GetLength(); ++i) {
        // Without the cast, ANSI letters from 0x80 up would be negative where char is signed and
        // would be refused as control characters.
        if (static_cast<unsigned char>(language[i]) < 0x20)
            return false;
    }
    // A device name ("COM1.txt" opens the serial port) is no file name.
    CString base = language;
    // Cut at the first dot, since a device name counts with any extension: "nul.a.b" is tested as
    // "nul".
    const int dot = base.Find('.');
    if (dot >= 0)
        base = base.Left(dot);
    base.TrimRight();
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
        if (base.CompareNoCase(device) == 0)
            return false;
    }
    if (base.GetLength() == 4 && base[3] >= '1' && base[3] <= '9' &&
        (base.Left(3).CompareNoCase("COM") == 0 || base.Left(3).CompareNoCase("LPT") == 0))
        return false;
    return true;
}

CString MakeLanguageFilePath(const CString& programFolder, const CString& language)
{
    CString folder = programFolder;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '\\')
        folder = folder.Left(folder.GetLength() - 1);
    CString path;
    path.Format("%s\\Language\\%s.txt", folder.GetString(), language.GetString());
    return path;
}

LanguageLine SplitLanguageLine(const CString& line)
{
    const int equals = line.Find('=');
    if (equals < 0)
        return {CString(), line};
    // Later equals signs belong to the value: "A=B=C" gives "A" and "B=C".
    return {line.Left(equals), line.Mid(equals + 1)};
}

bool LanguageFileReader::Open(const char* path)
{
    return file_.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeText) != FALSE;
}

bool LanguageFileReader::Next(LanguageLine& line)
{
    CString text;
    try {
        if (!file_.ReadString(text))
            return false;
    } catch (const CFileException&) {
        return false;
    }
    line = SplitLanguageLine(text);
    return true;
}

CString GetLangString(CString file, CString key)
{
    // Lines without "=" have an empty key, so an empty search key would match the first of them.
    if (key.IsEmpty())
        return CString();
    LanguageFileReader reader;
    if (!reader.Open(file))
        return CString();
    LanguageLine line;
    while (reader.Next(line)) {
        if (line.key.CompareNoCase(key) == 0)
            return line.value;
    }
    return CString();
}

CString GetPartAfterNewline(const CString& text)
{
    // With two line feeds the middle part is in neither result: "a\nb\nc" gives "c" here and "a"
    // below.
    const int last = text.ReverseFind('\n');
    return last < 0 ? text : text.Mid(last + 1);
}

CString GetPartBeforeNewline(const CString& text)
{
    const int first = text.Find('\n');
    return first < 0 ? text : text.Left(first);
}
