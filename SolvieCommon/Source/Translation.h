// Translation: one language's text file loaded into a table of strings indexed by number, each with the tag
// written beside it in the file; callers name both the index and the tag they expect, so a file that does not
// match the program is caught. The language is chosen at start-up and from the debug menu's "Language" list.
#pragma once

#include "Types.h"

enum
{
    LANGUAGE_ENGLISH = 0,
    LANGUAGE_AMERICAN,
    LANGUAGE_FRENCH,
    LANGUAGE_SPANISH,
    LANGUAGE_GERMAN,
    LANGUAGE_ITALIAN,
    LANGUAGE_DUTCH,
    LANGUAGE_JAPANESE,
    LANGUAGE_NMBR_OF_LANGUAGES
};

#define MAX_TRANSLATION_STRINGS 1024

struct LanguageInfo
{
    const char* pName;
    const char* pFileName;
    int32 size; // 0 when the file was not found at Translation_Init
};

extern LanguageInfo gLanguageInfo[LANGUAGE_NMBR_OF_LANGUAGES];

// Finds the language files, sizes the text buffer for the largest and creates the "Language" debug list.
void Translation_Init();
void Translation_Deinit();
bool Translation_IsInitialised();

// Loads and parses that language's file. Unknown or unavailable languages are fatal checks.
void Translation_SetLanguage(int32 language);
bool Translation_IsLanguageAvailable(int32 language);
// -1 when none.
int32 Translation_GetLanguage();

// Checks that `index` is in the table and carries `pTag`; returns the index. Either fault is a fatal check.
int32 Translation_Validate(int32 index, const char* pTag);
// The text at `id` once Translation_Validate(id, pTag) holds ("" for an index that has no text).
const char* Translation_GetString(int32 id, const char* pTag);

int32 Translation_GetNmbrOfStrings();
// Tag and text at an index of the table, without checks of the caller's tag (NULL outside the table).
const char* Translation_GetTag(int32 index);
const char* Translation_GetText(int32 index);

// The "Language" list: available language names in language order (NULL-terminated) and the option's index.
const char** Translation_GetLanguageList();
int32 Translation_GetLanguageListLanguage(int32 listIndex);
int32* Translation_GetLanguageOption();
// The list's change callback: switches to the chosen language, or back to the first entry.
void Translation_OnLanguageChosen(void* pData);
