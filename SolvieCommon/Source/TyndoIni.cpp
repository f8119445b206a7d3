/*
 * Turns an ini text into a table with one record for each line, whose section, key, values and
 * comment point straight into the text, cut up in place with zeros. Open loads the text and owns
 * it, while OpenText works on the caller's buffer, which must outlive the table; both start with
 * Close and end with Parse. Find then looks up a line and remembers it, so that a later search
 * without a section stays in the same one. The line's read methods pick a value by index, copy it
 * to the string cache and convert the copy.
 */
#include "TyndoIni.h"

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "Str.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>

static bool TyndoIni_IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '=' || c == ',';
}
static bool TyndoIni_IsEOL(char c)
{
    return c == '\r' || c == '\n';
}
static bool TyndoIni_IsValueSeparator(char c)
{
    // "=" is not in this set, so FindValue returns a value such as "a=b" whole.
    return c == ',' || c == ' ' || c == '\t';
}

// Numbers in data files always use "." whatever locale the program runs in.
static locale_t TyndoIni_CLocale()
{
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return cLocale;
}

template <typename T> static int TyndoIni_ScanC(const char* pText, const char* pFormat, T* pVal)
{
    // Switches the locale of this thread only and puts it back after the scan. Under a locale with
    // a decimal comma "1.5" would read as 1.
    locale_t previous = uselocale(TyndoIni_CLocale());
    int read = std::sscanf(pText, pFormat, pVal);
    uselocale(previous);
    return read;
}

// Number of lines as the parser counts them: CR, LF, CR LF and LF CR each end one line.
static int32 TyndoIni_CountLines(const char* pText, int32 size)
{
    // Starts at 1 because what follows the last line end is a line too, even when empty: "a\r\nb"
    // and "a\n" both give 2. Two equal bytes do not pair, so "\n\n" gives 3.
    int32 count = 1;
    for (int32 i = 0; i < size; i++)
    {
        if (TyndoIni_IsEOL(pText[i]))
        {
            count++;
            if (i + 1 < size && TyndoIni_IsEOL(pText[i + 1]) && pText[i + 1] != pText[i])
                i++;
        }
    }
    return count;
}

TyndoIni::TyndoIni()
    : pText(NULL), bOwnsText(0), size(0), pLines(NULL), nmbrOfLines(0), currentLine(0), nmbrOfSections(0)
{
    std::strcpy(fileName, "(NULL)");
}

TyndoIni::~TyndoIni()
{
    Close();
}

void TyndoIni::SetFileName(const char* pFileName)
{
    const char* pBase = pFileName;
    for (const char* p = pFileName; *p; p++)
    {
        if (*p == '\\' || *p == '/')
            pBase = p;
    }
    std::strncpy(fileName, pBase, TYNDOINI_NAME_SIZE - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set here.
    fileName[TYNDOINI_NAME_SIZE - 1] = 0;
}

bool TyndoIni::Open(const char* pFileName)
{
    // Closing first means that a failed open leaves the object empty instead of still holding the
    // earlier text.
    Close();
    int32 length = 0;
    if (!pFileName || !FileSys_Exists(pFileName, &length) || length < 0 || length == 0x7FFFFFFF)
        return false;
    char* pBuffer = (char*)Heap_MemAllocAligned((size_t)length + 1, 64);
    int32 loaded = length;
    FileSys_Load(pFileName, &loaded, pBuffer, length);
    // A file that shrank since the index was built ends where its bytes end.
    if (loaded < 0 || loaded > length)
        loaded = length;
    pBuffer[loaded] = 0;
    pText = pBuffer;
    bOwnsText = 1;
    size = loaded;
    SetFileName(pFileName);
    Parse();
    return true;
}

bool TyndoIni::OpenText(const char* pFileName, char* pTextIn, int32 textSize)
{
    Close();
    if (!pTextIn || textSize < 0)
        return false;
    pText = pTextIn;
    // The terminator goes one byte past the text, so the caller's buffer must hold at least
    // textSize + 1 bytes.
    pText[textSize] = 0;
    bOwnsText = 0;
    size = textSize;
    SetFileName(pFileName ? pFileName : "(NULL)");
    Parse();
    return true;
}

void TyndoIni::Close()
{
    if (pLines)
        Heap_MemFree(pLines);
    // An owned text came from Heap_MemAllocAligned and must go back through the matching free. A
    // caller's buffer is left alone.
    if (pText && bOwnsText)
        Heap_MemFreeAligned(pText);
    pLines = NULL;
    pText = NULL;
    bOwnsText = 0;
    size = 0;
    nmbrOfLines = 0;
    currentLine = 0;
    nmbrOfSections = 0;
    std::strcpy(fileName, "(NULL)");
}

// The parse state: the text is cut in place between p and pEnd (pEnd holds the terminating NUL).
struct TyndoIniParser
{
    TyndoIni* pIni;
    char* p;
    char* pEnd;
    TyndoIniLine* pLine;
    int32 lineNumber;

    bool More() const { return p < pEnd; }
    bool IsEOL() const { return TyndoIni_IsEOL(*p); }
    bool IsComment() const { return p + 1 < pEnd && p[0] == '/' && p[1] == '/'; }
    bool AtLineEnd() const { return !More() || IsEOL(); }
    void SkipSeparators()
    {
        while (More() && TyndoIni_IsSeparator(*p))
            p++;
    }
    void RunToEOL()
    {
        while (More() && !IsEOL())
            p++;
    }
    // Enters on the first slash, whose place takes a zero. The comment's own end is the line end,
    // which EndLine clears later.
    void ReadComment()
    {
        *p = 0;
        p += 2;
        SkipSeparators();
        pLine->pComment = p;
        RunToEOL();
    }
    // The line "speed = 3, 4 // fast" gives the key "speed", pValues at "3, 4", a count of 2 and
    // the comment "fast". The separators between values stay in the text, and FindValue splits
    // them again on each read.
    void ReadKeyAndValues()
    {
        pLine->pKey = p;
        while (More() && !IsEOL() && *p != ' ' && *p != '\t' && *p != '=')
            p++;
        // A line end is not cut here: EndLine has to see it to know where the next line starts,
        // and clears it itself.
        if (More() && !IsEOL())
            *p++ = 0;
        SkipSeparators();
        char* pLastEnd = NULL;
        // A comment is looked for only where a value would start, so "5//x" is one value and "5
        // //x" is a value and a comment.
        while (More() && !IsEOL() && !IsComment())
        {
            if (!pLine->pValues)
                pLine->pValues = p;
            while (More() && !IsEOL() && !TyndoIni_IsSeparator(*p))
                p++;
            pLine->nmbrOfValues++;
            pLastEnd = p;
            SkipSeparators();
        }
        // Ends the value list after its last value, dropping trailing separators. At a line end or
        // the end of the text another zero does this job.
        if (pLastEnd && pLastEnd < pEnd && !TyndoIni_IsEOL(*pLastEnd))
            *pLastEnd = 0;
        if (More() && IsComment())
            ReadComment();
    }
    // After a section name: the same line may carry a key, values and a comment.
    void ReadAfterSection()
    {
        SkipSeparators();
        if (AtLineEnd())
            return;
        if (IsComment())
            ReadComment();
        else
            ReadKeyAndValues();
    }
    // Clears the line end (CR LF and LF CR count as one) and starts the next record.
    void EndLine()
    {
        // Also passes over whatever the line's reader left unread, such as the rest of a malformed
        // section line.
        RunToEOL();
        if (More())
        {
            char first = *p;
            *p++ = 0;
            if (More() && TyndoIni_IsEOL(*p) && *p != first)
                *p++ = 0;
        }
        lineNumber++;
        // The count must pair line ends exactly as TyndoIni_CountLines does, since that sized the
        // table. The test keeps pLine off the end record after the last line.
        if (lineNumber < pIni->nmbrOfLines)
        {
            pLine = &pIni->pLines[lineNumber];
            pLine->lineNumber = lineNumber;
        }
    }
};

void TyndoIni::Parse()
{
    nmbrOfLines = TyndoIni_CountLines(pText, size);
    // One record more than lines marks the table's end for line walks.
    pLines = (TyndoIniLine*)Heap_MemAlloc(sizeof(TyndoIniLine) * ((size_t)nmbrOfLines + 1));
    // Zeroed records mean no section, key, value or comment, which is how blank lines stay.
    std::memset(pLines, 0, sizeof(TyndoIniLine) * ((size_t)nmbrOfLines + 1));
    pLines[nmbrOfLines].bEndOfTable = true;
    pLines[nmbrOfLines].lineNumber = nmbrOfLines;
    // The records share the object's own name array, so they are good only while the object lives.
    for (int32 i = 0; i <= nmbrOfLines; i++)
        pLines[i].pFileName = fileName;
    currentLine = 0;

    TyndoIniParser parser = {this, pText, pText + size, &pLines[0], 0};
    while (parser.lineNumber < nmbrOfLines)
    {
        parser.SkipSeparators();
        if (!parser.More())
            break;
        TyndoIniLine* pLine = parser.pLine;
        char* p = parser.p;
        if (parser.IsEOL())
        {
        }
        else if (parser.IsComment())
        {
            parser.ReadComment();
        }
        else if (*p == '[')
        {
            nmbrOfSections++;
            parser.p++;
            // Set before the closing bracket is checked, so if the failed check returns, the
            // record still names a section that runs to the line end.
            pLine->pSection = parser.p;
            while (parser.More() && !parser.IsEOL() && *parser.p != ']')
                parser.p++;
            bool bClosed = parser.More() && *parser.p == ']';
            if (!bClosed)
                Assert_Fail("pChar[0] == ']'",
                            Str_Printf("File %s, Malformed secton name, line %d", fileName, parser.lineNumber),
                            __FILE__, __LINE__);
            else
            {
                *parser.p++ = 0;
                parser.ReadAfterSection();
            }
        }
        else if (parser.pEnd - p > 4 && (p[0] | 0x20) == 'n' && (p[1] | 0x20) == 'a' && (p[2] | 0x20) == 'm' &&
                 (p[3] | 0x20) == 'e' && p[4] == ' ')
        {
            // "Name Foo" opens a section as "[Foo]" does, in upper or lower case, since setting
            // bit 0x20 turns "N" into "n". The space is required: "name=x" is an ordinary key, but
            // "name = x" opens section "x", because the "=" is skipped as a separator.
            parser.p += 5;
            parser.SkipSeparators();
            bool more = parser.More();
            if (!(more && !parser.IsEOL() && !parser.IsComment()))
            {
                Assert_Fail("more && !IsEOL() && !IsComment()",
                            Str_Printf("File %s, Malformed section name, line %d", fileName, parser.lineNumber),
                            __FILE__, __LINE__);
            }
            else
            {
                pLine->pSection = parser.p;
                while (parser.More() && !parser.IsEOL() && *parser.p != ' ' && *parser.p != '\t')
                    parser.p++;
                if (parser.More() && !parser.IsEOL())
                    *parser.p++ = 0;
                parser.ReadAfterSection();
            }
        }
        else
        {
            parser.ReadKeyAndValues();
        }
        parser.EndLine();
    }
}

TyndoIniLine* TyndoIni::Find(const char* pSection, const char* pKey)
{
    if (!pText || nmbrOfLines == 0)
        return NULL;
    // With neither name given, this rewinds to the first line, and later searches without a
    // section start from there.
    if (!pSection && !pKey)
    {
        currentLine = 0;
        return &pLines[0];
    }
    int32 start;
    if (pSection)
    {
        // Searches from the top whatever the current line is, so of two sections with the same
        // name the first one is found.
        int32 i = 0;
        while (i < nmbrOfLines && !(pLines[i].pSection && FileSys_CompareNames(pLines[i].pSection, pSection) == 0))
            i++;
        if (i == nmbrOfLines)
            return NULL;
        if (!pKey)
        {
            currentLine = i;
            return &pLines[i];
        }
        start = i + 1;
    }
    else
    {
        int32 i = currentLine < nmbrOfLines ? currentLine : nmbrOfLines - 1;
        while (i >= 0 && !pLines[i].pSection)
            i--;
        start = i + 1;
    }
    for (int32 i = start; i < nmbrOfLines; i++)
    {
        // The next section ends the search. A failed search leaves currentLine as it was.
        if (pLines[i].pSection)
            return NULL;
        if (pLines[i].pKey && FileSys_CompareNames(pLines[i].pKey, pKey) == 0)
        {
            currentLine = i;
            return &pLines[i];
        }
    }
    return NULL;
}

TyndoIniLine* TyndoIniLine::GetNext()
{
    // Passes over blank and comment lines and stops at the next section or the end record. It
    // looks at the record after this one, so it must not be called on the end record itself.
    for (TyndoIniLine* pLine = this + 1; !pLine->bEndOfTable; pLine++)
    {
        if (pLine->pSection)
            return NULL;
        if (pLine->pKey)
            return pLine;
    }
    return NULL;
}

bool TyndoIniLine::FindValue(int32 index, const char** ppValue, int32* pLength) const
{
    if (index < 0 || index >= nmbrOfValues || !pValues)
        return false;
    // Walks from the first value on each call: in "3, 4" index 1 passes "3" and the separators and
    // returns "4" with length 1. The result is not terminated, which is why callers copy it.
    const char* p = pValues;
    for (int32 i = 0;; i++)
    {
        while (*p && TyndoIni_IsValueSeparator(*p))
            p++;
        if (!*p)
            return false;
        const char* pStart = p;
        while (*p && !TyndoIni_IsValueSeparator(*p))
            p++;
        if (i == index)
        {
            *ppValue = pStart;
            *pLength = (int32)(p - pStart);
            return true;
        }
    }
}

bool TyndoIniLine::ReadString(int32 index, const char** pString) const
{
    ASSERT(pString != NULL, "pString pointer is NULL");
    const char* pValue;
    int32 length;
    // On failure *pString keeps its old value, unlike the number readers, which store 0 for a
    // missing value.
    if (!pString || !FindValue(index, &pValue, &length))
        return false;
    *pString = length > 0 ? Copy(pValue, length) : "";
    return true;
}

const char* TyndoIniLine::CopyValue(int32 index) const
{
    const char* pValue;
    int32 length;
    return FindValue(index, &pValue, &length) ? Copy(pValue, length) : NULL;
}

const char* TyndoIniLine::Copy(const char* pValue, int32 length) const
{
    // Tested ahead of Str_CopyN so that the failure names the file and line. If the check returns,
    // the copy still runs and is cut to the space left.
    if (!Str_Fits(length))
        Assert_Fail("Str_Fits(length)",
                    Str_Printf("File %s, value too long for the string cache, line %d", pFileName, lineNumber),
                    __FILE__, __LINE__);
    return Str_CopyN(pValue, length);
}

// A missing value clears the destination; one that does not scan leaves it as it was.
template <typename T> static bool TyndoIni_ReadNumber(const char* pCopy, const char* pFormat, T* pVal)
{
    if (!pVal)
        return false;
    if (!pCopy)
    {
        *pVal = 0;
        return false;
    }
    // True once a number is read at the start, so "12abc" gives 12. The format must match T, as
    // the compiler cannot check it here.
    return TyndoIni_ScanC(pCopy, pFormat, pVal) == 1;
}

bool TyndoIniLine::ReadInt(int32 index, int32* pVal) const
{
    ASSERT(pVal, "pVal Pointer is NULL");
    // With a null destination no value is copied, so no slot of the string cache is used.
    return TyndoIni_ReadNumber(pVal ? CopyValue(index) : NULL, "%d", pVal);
}

bool TyndoIniLine::ReadFloat(int32 index, float* pVal) const
{
    ASSERT(pVal, "pVal pointer is NULL");
    return TyndoIni_ReadNumber(pVal ? CopyValue(index) : NULL, "%g", pVal);
}

bool TyndoIniLine::ReadBool(int32 index, int32* pVal) const
{
    ASSERT(pVal, "pVal pointer is NULL");
    const char* pCopy = pVal ? CopyValue(index) : NULL;
    if (pCopy && (FileSys_CompareNames(pCopy, "on") == 0 || FileSys_CompareNames(pCopy, "true") == 0))
    {
        *pVal = 1;
        return true;
    }
    if (pCopy && (FileSys_CompareNames(pCopy, "off") == 0 || FileSys_CompareNames(pCopy, "false") == 0))
    {
        *pVal = 0;
        return true;
    }
    // Other values are read as a number and stored as they are, so "2" gives 2 and not 1. A
    // missing value also comes here and stores 0 with a false result.
    return TyndoIni_ReadNumber(pCopy, "%d", pVal);
}
