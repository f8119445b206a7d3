/*
 * Turns the language code in the settings file into a language number and hands it to the
 * translation module, which has to be initialised before that. Codes are matched through a fixed
 * table in which several may share a language.
 */
#include "SystemLanguage.h"

#include "Assert.h"
#include "FileSys.h"
#include "Str.h"
#include "Translation.h"
#include "TyndoIni.h"

static const struct
{
    const char* pCode;
    int32 language;
} gLanguageCodes[] = {
    {"EN", LANGUAGE_ENGLISH}, {"US", LANGUAGE_ENGLISH}, {"UK", LANGUAGE_ENGLISH},
    {"FR", LANGUAGE_FRENCH},  {"ES", LANGUAGE_SPANISH}, {"DE", LANGUAGE_GERMAN},
    {"IT", LANGUAGE_ITALIAN}, {"NL", LANGUAGE_DUTCH},   {"JP", LANGUAGE_JAPANESE},
};

void System_InitLanguage()
{
    Translation_Init();
    // A missing file, section, key or value reads as the empty code, which no language has.
    const char* pCode = "";
    TyndoIni ini;
    if (ini.Open("language.ini"))
    {
        TyndoIniLine* pLine = ini.Find("Localisation", "language");
        if (pLine)
            pLine->ReadString(0, &pCode);
    }
    // Stays -1 until a table entry matches, so -1 after the loop means an unknown code. "US" and
    // "UK" both end as LANGUAGE_ENGLISH.
    int32 language = -1;
    for (const auto& entry : gLanguageCodes)
    {
        if (FileSys_CompareNames(pCode, entry.pCode) == 0)
            language = entry.language;
    }
    ini.Close();
    if (language < 0)
    {
        ASSERT(false, Str_Printf("Invalid language identifier '%s' specified in gamedata.ini", pCode));
        return;
    }
    Translation_SetLanguage(language);
    ASSERT(Translation_IsLanguageAvailable(LANGUAGE_ENGLISH), "Language specified in gamedata.ini is unavailable");
}
