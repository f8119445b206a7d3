/*
 * Loads one language's text file into a single buffer, cuts it in place into tags and texts, and
 * keeps pointers to them in two parallel arrays indexed by string number. Translation_Init must
 * come first: it measures the files and allocates the buffer, which Translation_SetLanguage then
 * fills and parses on each change of language. The lookups only read the arrays. A change of
 * language overwrites the buffer, so text pointers fetched earlier must not be kept across it.
 */
#include "Translation.h"

#include "Assert.h"
#include "DebugOptions.h"
#include "FileSys.h"
#include "Heap.h"
#include "Str.h"

#include <cstring>

LanguageInfo gLanguageInfo[LANGUAGE_NMBR_OF_LANGUAGES] = {
    {"English", "Translations.English.txt", 0}, {"American", "Translations.American.txt", 0},
    {"French", "Translations.French.txt", 0},   {"Spanish", "Translations.Spanish.txt", 0},
    {"German", "Translations.German.txt", 0},   {"Italian", "Translations.Italian.txt", 0},
    {"Dutch", "Translations.Dutch.txt", 0},     {"Japanese", "Translations.Japanese.txt", 0},
};

static char* gpTranslationBuffer = NULL;
static int32 gTranslationBufferSize = 0;
static int32 gCurrentLanguage = -1;
static int32 gNmbrOfStrings = 0;
// Entries count only below gNmbrOfStrings. They point into gpTranslationBuffer, apart from the
// empty literals and the NULL texts that fill gaps in the numbering.
static const char* gpEnumTagArray[MAX_TRANSLATION_STRINGS];
static const char* gpStringArray[MAX_TRANSLATION_STRINGS];

static const char* gpLanguageNames[LANGUAGE_NMBR_OF_LANGUAGES + 1];
// Turns a position in the list into a language id, as the list leaves out languages without a
// file. With only English and German present it starts 0, 4.
static int32 gLanguageNumbers[LANGUAGE_NMBR_OF_LANGUAGES];
static int32 gNmbrOfAvailableLanguages = 0;
static int32 gLanguageOption = 0;

bool Translation_IsInitialised()
{
    return gpTranslationBuffer != NULL;
}

void Translation_Init()
{
    ASSERT(gpTranslationBuffer == NULL, "Translation module already initialised");
    if (gpTranslationBuffer)
        return;
    int32 largest = 0;
    gNmbrOfAvailableLanguages = 0;
    for (int32 language = 0; language < LANGUAGE_NMBR_OF_LANGUAGES; language++)
    {
        int32 size = 0;
        // A missing file and an empty one both end with size 0, which is the mark of an
        // unavailable language from here on.
        if (!FileSys_Exists(gLanguageInfo[language].pFileName, &size) || size < 0)
            size = 0;
        gLanguageInfo[language].size = size;
        if (size == 0)
            continue;
        if (size > largest)
            largest = size;
        gpLanguageNames[gNmbrOfAvailableLanguages] = gLanguageInfo[language].pName;
        gLanguageNumbers[gNmbrOfAvailableLanguages] = language;
        gNmbrOfAvailableLanguages++;
    }
    gpLanguageNames[gNmbrOfAvailableLanguages] = NULL;
    // One more byte for the terminator; a size that leaves no room for it serves only up to that size.
    gTranslationBufferSize = largest < 0x7FFFFFFF ? largest + 1 : largest;
    gpTranslationBuffer = (char*)Heap_MemAlloc((size_t)gTranslationBufferSize);
    gpTranslationBuffer[0] = 0;
    gCurrentLanguage = -1;
    gNmbrOfStrings = 0;
    gLanguageOption = 0;
    DebugOptions_CreateList(DebugOptions_GetEngineMenu(), "Language", Translation_OnLanguageChosen, &gLanguageOption,
                            gpLanguageNames, NULL);
}

void Translation_Deinit()
{
    if (gpTranslationBuffer)
        Heap_MemFree(gpTranslationBuffer);
    gpTranslationBuffer = NULL;
    gTranslationBufferSize = 0;
    gCurrentLanguage = -1;
    // With the count at 0 the lookups return NULL instead of pointers into the freed buffer.
    gNmbrOfStrings = 0;
}

bool Translation_IsLanguageAvailable(int32 language)
{
    return language >= 0 && language < LANGUAGE_NMBR_OF_LANGUAGES && gLanguageInfo[language].size != 0;
}

int32 Translation_GetLanguage()
{
    return gCurrentLanguage;
}

static bool Translation_IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Ends a tag: blank, tab, line end, the text's end or a byte of 128 or more.
static bool Translation_EndsTag(char c)
{
    // The cast is needed where char is signed: byte 0xE9 would be negative there and fail the
    // comparison with 128.
    return c == ' ' || c == '\t' || c == '\n' || c == 0 || (uint8)c >= 128;
}

// The "=N" of a tag as a number; digits beyond what an index can be saturate.
static int32 Translation_ReadTagValue(const char* p)
{
    int32 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // Below 100,000,000 one more digit gives at most 999,999,999, which fits an int32. A
        // further digit pins the value at 1,000,000,000, which the caller refuses as beyond the
        // table.
        value = value < 100000000 ? value * 10 + (*p - '0') : 1000000000;
        p++;
    }
    return value;
}

enum
{
    TRANSLATION_SECTION_READ,   // the common section and "[XBOX]"
    TRANSLATION_SECTION_IGNORE, // "[PS2]" and "[GCN]"
};

static char* Translation_ReadSection(char* p, int32* pSection)
{
    // Enters on the "[" and cuts the name at "]" or at the line end. An empty name, "[]", returns
    // to the common section; after an unknown name the section in force stays as it was.
    char* pName = ++p;
    while (*p && *p != ']' && *p != '\n')
        p++;
    // Kept because the cut overwrites this byte, and the steps after it depend on whether it was
    // "]", a line end or the end of the text.
    char end = *p;
    *p = 0;
    if (pName[0] == 0 || FileSys_CompareNames(pName, "XBOX") == 0)
        *pSection = TRANSLATION_SECTION_READ;
    else if (FileSys_CompareNames(pName, "PS2") == 0 || FileSys_CompareNames(pName, "GCN") == 0)
        *pSection = TRANSLATION_SECTION_IGNORE;
    else
        ASSERT(false, Str_Printf("Unknown section '%s'", pName));
    // At the end of the text p must stay on the terminator, or the parse would read on beyond it.
    if (end == 0)
        return p;
    // The rest of the line is not read.
    p++;
    while (end != '\n' && *p && *p != '\n')
        p++;
    return p;
}

// Reads one string line starting at its tag; returns where the next line starts.
static char* Translation_ReadString(char* p)
{
    // The line "HELLO=5 Good day" gives the tag "HELLO" and the text "Good day" at index 5.
    // Without "=5" the string takes the next free index.
    char* pTag = p;
    while (!Translation_EndsTag(*p))
        p++;
    char end = *p;
    if (end != 0)
        *p++ = 0;
    // A tag with nothing after it gets an empty text, while an index skipped by the numbering gets
    // NULL.
    const char* pText = "";
    if (end != '\n' && end != 0)
    {
        while (Translation_IsBlank(*p))
            p++;
        char* pStart = p;
        while (*p && *p != '\n')
            p++;
        char* pEnd = p;
        while (pEnd > pStart && Translation_IsBlank(pEnd[-1]))
            pEnd--;
        // Step over the line end before the cut below. Without trailing blanks pEnd is this same
        // byte, and once it is zero the parser would take it for the end of the text.
        if (*p)
            p++;
        *pEnd = 0;
        pText = pStart;
    }

    // The tag is already cut off here, so an "=" in the text is not found.
    char* pEquals = std::strchr(pTag, '=');
    if (pEquals)
    {
        *pEquals = 0;
        int32 value = Translation_ReadTagValue(pEquals + 1);
        // An "=" without digits also reads as 0 and lands here. In this and the next two checks,
        // when Assert_Fail returns, the line is dropped and parsing goes on with the next one.
        if (value <= 0)
        {
            Assert_Fail("value > 0", Str_Printf("Translation_SetLanguage: Tag value error. %s", pTag), __FILE__,
                        __LINE__);
            return p;
        }
        // Numbers may only move forward, so a stored string is not overwritten. With 3 strings
        // stored, "=2" is refused and "=3" is simply the next index.
        if (value < gNmbrOfStrings)
        {
            Assert_Fail("value >= gNmbrOfStrings",
                        Str_Printf("Translation_SetLanguage: Tag value is less than current string number(%d). %s",
                                   gNmbrOfStrings, pTag),
                        __FILE__, __LINE__);
            return p;
        }
        if (value >= MAX_TRANSLATION_STRINGS)
        {
            Assert_Fail(
                "value < MAX_TRANSLATION_STRINGS",
                Str_Printf("Translation_SetLanguage: Tag value is greater than maximum number of strings. %s", pTag),
                __FILE__, __LINE__);
            return p;
        }
        // Fills the indices jumped over: with 3 strings stored, "=5" gives 3 and 4 an empty tag
        // and no text, and the new string goes to 5.
        while (gNmbrOfStrings < value)
        {
            gpEnumTagArray[gNmbrOfStrings] = "";
            gpStringArray[gNmbrOfStrings] = NULL;
            gNmbrOfStrings++;
        }
    }
    // A file with more strings than the table holds: the rest are not stored.
    if (gNmbrOfStrings < MAX_TRANSLATION_STRINGS)
    {
        gpEnumTagArray[gNmbrOfStrings] = pTag;
        gpStringArray[gNmbrOfStrings] = pText;
        gNmbrOfStrings++;
    }
    return p;
}

static void Translation_Parse(char* p)
{
    int32 section = TRANSLATION_SECTION_READ;
    while (*p)
    {
        while (Translation_IsBlank(*p))
            p++;
        if (*p == '\n')
        {
            p++;
            continue;
        }
        if (*p == 0)
            break;
        if (*p == '#')
        {
            // Stops on the line end and leaves it to the top of the loop. A "#" inside a string's
            // text never gets here, as Translation_ReadString takes the whole line.
            while (*p && *p != '\n')
                p++;
            continue;
        }
        if (*p == '[')
        {
            p = Translation_ReadSection(p, &section);
            continue;
        }
        if (section == TRANSLATION_SECTION_READ)
        {
            p = Translation_ReadString(p);
            continue;
        }
        // Outside the read sections every word is a tag that is dropped.
        while (!Translation_EndsTag(*p))
            p++;
        // The byte that ended the word must be stepped over: one of 128 or more is not a blank,
        // and the loop would stand still on it.
        if (*p && *p != '\n')
            p++;
    }
}

void Translation_SetLanguage(int32 language)
{
    ASSERT(gpTranslationBuffer, "Translation module not initialised");
    ASSERT(language >= LANGUAGE_ENGLISH && language < LANGUAGE_NMBR_OF_LANGUAGES,
           Str_Printf("Language id %d is invalid", language));
    // Tests the same conditions as the checks above, so that nothing is loaded if those return.
    if (!gpTranslationBuffer || language < LANGUAGE_ENGLISH || language >= LANGUAGE_NMBR_OF_LANGUAGES)
        return;
    ASSERT(gLanguageInfo[language].size != 0,
           Str_Printf("Translation_SetLanguage: Language %s in not available", gLanguageInfo[language].pName));
    if (gLanguageInfo[language].size == 0)
        return;

    // The old entries point into the buffer that the load is about to overwrite, so the table is
    // emptied first.
    gNmbrOfStrings = 0;
    gCurrentLanguage = language;
    // The buffer was sized at Translation_Init: a file that grew since is read only as far as it holds.
    int32 space = gTranslationBufferSize - 1;
    int32 length = 0;
    FileSys_Load(gLanguageInfo[language].pFileName, &length, gpTranslationBuffer, space);
    if (length < 0 || length > space)
        length = space;
    gpTranslationBuffer[length] = 0;
    // Makes CR, LF and CR LF all end a line. CR LF becomes two line ends, and the parser skips the
    // empty line between them.
    for (int32 i = 0; i < length; i++)
    {
        if (gpTranslationBuffer[i] == '\r')
            gpTranslationBuffer[i] = '\n';
    }
    Translation_Parse(gpTranslationBuffer);

    // Keeps the debug list on the right entry when the language was set by a direct call.
    for (int32 i = 0; i < gNmbrOfAvailableLanguages; i++)
    {
        if (gLanguageNumbers[i] == language)
            gLanguageOption = i;
    }
}

int32 Translation_Validate(int32 index, const char* pIndexString)
{
    // A null tag counts as an empty one, which matches the entries that fill gaps in the
    // numbering.
    if (!pIndexString)
        pIndexString = "";
    if (!(index >= 0 && index < gNmbrOfStrings))
    {
        Assert_Fail("index >= 0 && index < gNmbrOfStrings",
                    Str_Printf("Translation_Validate: Index out of range: %d (%s)", index, pIndexString), __FILE__,
                    __LINE__);
        return index;
    }
    if (std::strcmp(pIndexString, gpEnumTagArray[index]) != 0)
        Assert_Fail("strcmp(pIndexString,gpEnumTagArray[index]) == 0",
                    Str_Printf("Translation_Validate: Enum tags don't match for enum id %d. Tag for %s should be %s",
                               index, pIndexString, gpEnumTagArray[index]),
                    __FILE__, __LINE__);
    return index;
}

const char* Translation_GetString(int32 id, const char* pTag)
{
    // The index comes back unchanged even when a check failed. Out of range it yields "" through
    // the bounds test in Translation_GetText; with a wrong tag the text at that index is still
    // returned.
    int32 index = Translation_Validate(id, pTag);
    const char* pText = Translation_GetText(index);
    return pText ? pText : "";
}

int32 Translation_GetNmbrOfStrings()
{
    return gNmbrOfStrings;
}

const char* Translation_GetTag(int32 index)
{
    return index >= 0 && index < gNmbrOfStrings ? gpEnumTagArray[index] : NULL;
}

const char* Translation_GetText(int32 index)
{
    return index >= 0 && index < gNmbrOfStrings ? gpStringArray[index] : NULL;
}

const char** Translation_GetLanguageList()
{
    return gpLanguageNames;
}

int32 Translation_GetLanguageListLanguage(int32 listIndex)
{
    return listIndex >= 0 && listIndex < gNmbrOfAvailableLanguages ? gLanguageNumbers[listIndex] : -1;
}

int32* Translation_GetLanguageOption()
{
    return &gLanguageOption;
}

void Translation_OnLanguageChosen(void*)
{
    // A list index out of range gives -1, which is not available. In that case only the option
    // goes back to 0; the loaded language stays.
    int32 language = Translation_GetLanguageListLanguage(gLanguageOption);
    if (Translation_IsLanguageAvailable(language))
        Translation_SetLanguage(language);
    else
        gLanguageOption = 0;
}
