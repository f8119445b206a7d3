// The translation reader on arbitrary files served as the English file: load, then read every index.
#include "FuzzSupport.h"
#include "Translation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeFile("Translations.English.txt", pData, size);
    Translation_Init();
    if (Translation_IsLanguageAvailable(LANGUAGE_ENGLISH))
    {
        Translation_SetLanguage(LANGUAGE_ENGLISH);
        for (int32 i = -1; i <= Translation_GetNmbrOfStrings(); i++)
        {
            const char* pTag = Translation_GetTag(i);
            Translation_GetString(i, pTag ? pTag : "none");
        }
        Translation_OnLanguageChosen(NULL);
    }
    Translation_Deinit();
    return 0;
}
