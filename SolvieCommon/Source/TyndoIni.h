// The INI reader of every text configuration file: loads a file through the file system, cuts it in place
// into one record per line (section, key, values, comment) and finds keys in sections; typed reads take the
// n-th value of a line. A reader lives on the caller's stack: Open, any number of Finds and reads, Close.
//
// Walking a section line by line (the game's own readers do this):
//
//     for (TyndoIniLine* pLine = ini.FindSection("Ice_Colours"); pLine; pLine = pLine->GetNext())
//     {
//         if (!pLine->GetKey())
//             continue; // the section's own line carries a key only when one follows its "]"
//         pLine->ReadInt(0, &value); ... pLine->GetLineNumber() ...
//     }
//
// FindSection returns the line that opens the section; GetNext returns the section's next line that has a
// key, skipping empty and comment-only lines, and NULL at the next section or the end of the file.
#pragma once

#include "Types.h"

#define TYNDOINI_NAME_SIZE 32

class TyndoIniLine
{
  public:
    char* pComment; // after "//", separators skipped
    char* pSection; // the section this line opens
    char* pKey;
    char* pValues; // from the first value to the end of the last one
    int32 nmbrOfValues;
    int32 lineNumber;      // from 0
    bool bEndOfTable;      // the record after the last line
    const char* pFileName; // the reader's file name, for messages

    // Each returns false when the value at `index` (from 0) is missing; the read values are separated by
    // commas, blanks and tabs. Numbers are read in the C locale.
    bool ReadString(int32 index, const char** pString) const; // a temporary copy (Str_CopyN)
    bool ReadInt(int32 index, int32* pVal) const;             // "%d"; 0 when missing
    bool ReadFloat(int32 index, float* pVal) const;           // "%g"; 0.0 when missing
    bool ReadBool(int32 index, int32* pVal) const; // "on"/"true" 1, "off"/"false" 0, else "%d"; 0 when missing

    const char* GetKey() const { return pKey; }
    const char* GetSection() const { return pSection; }
    const char* GetComment() const { return pComment; }
    const char* GetValues() const { return pValues; }
    int32 GetNmbrOfValues() const { return nmbrOfValues; }
    int32 GetLineNumber() const { return lineNumber; }
    // The next line of this line's section that has a key, or NULL.
    TyndoIniLine* GetNext();

  private:
    // The value at `index` and its length; false when missing.
    bool FindValue(int32 index, const char** ppValue, int32* pLength) const;
    // The value at `index` as a temporary copy, or NULL when missing.
    const char* CopyValue(int32 index) const;
    // A temporary copy of a value; one that does not fit the string cache is the reader's fatal check.
    const char* Copy(const char* pValue, int32 length) const;
};

class TyndoIni
{
  public:
    char fileName[TYNDOINI_NAME_SIZE];
    char* pText;
    uint8 bOwnsText;
    int32 size;
    TyndoIniLine* pLines;
    int32 nmbrOfLines;
    int32 currentLine;
    int32 nmbrOfSections;

    TyndoIni();
    ~TyndoIni();
    TyndoIni(const TyndoIni&) = delete;
    TyndoIni& operator=(const TyndoIni&) = delete;

    // Loads and parses the file; false (and an empty reader) when the name is NULL or the file is not found.
    bool Open(const char* pFileName);
    // Parses text the caller owns: pText holds `textSize` bytes and one more for the terminating NUL. The text
    // is cut in place and must outlive the reader's use.
    bool OpenText(const char* pFileName, char* pText, int32 textSize);
    void Close();

    // Finds the key in the section (see below); the line found becomes the current line. NULL when missing.
    //   Find(NULL, NULL)   the first line;
    //   Find(s, NULL)      the line opening section s (a key on that line is read through it);
    //   Find(s, k)         key k among the lines after section s's line and before the next section;
    //   Find(NULL, k)      key k in the section of the current line.
    // Sections and keys compare without regard to case; of two sections with one name only the first counts.
    TyndoIniLine* Find(const char* pSection, const char* pKey);
    // The line opening the section, or NULL; start of a line walk (see the top of this file).
    TyndoIniLine* FindSection(const char* pSection) { return Find(pSection, NULL); }

    const char* GetFileName() const { return fileName; }
    int32 GetNmbrOfLines() const { return nmbrOfLines; }
    TyndoIniLine* GetLine(int32 index) { return index >= 0 && index < nmbrOfLines ? &pLines[index] : NULL; }

  private:
    void SetFileName(const char* pFileName);
    void Parse();
};
