/*
 * Checks how the language code in "language.ini" selects the translation that the engine loads,
 * and which settings end the program instead. Each case writes its own small data folder through
 * LanguageScratch, calls Start once the files are in place, and then runs System_InitLanguage.
 * Failures are checked with EXPECT_EXIT, which runs the call in a child process and matches its
 * message. The last test uses the real sample data to confirm that the texts needed at start-up
 * are there.
 */
#include "SystemLanguage.h"

#include "DataScratch.h"
#include "DebugOptions.h"
#include "IniWriter.h"
#include "SampleData.h"
#include "Translation.h"
#include "TranslationWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Ties the debug options and translations to the life of one scratch folder. The destructor body
// runs before the base class is destroyed, so both modules are closed while the DataScratch part
// still exists.
class LanguageScratch : public DataScratch
{
  public:
    LanguageScratch() { DebugOptions_Init(); }
    ~LanguageScratch()
    {
        Translation_Deinit();
        DebugOptions_Deinit();
    }
    void WriteLanguageIni(const std::string& code)
    {
        Write("language.ini", IniWriter().Section("Localisation").Key("language", code).Text());
    }
    // The title is the only string in the file, so reading it back tells which file was loaded.
    void WriteLanguage(const char* pFileName, const char* pTitle)
    {
        Write(pFileName, TranslationWriter().String("TEXT_WindowTitle", pTitle).Text());
    }
};

TEST(SystemLanguage, CodesSelectTheirLanguage)
{
    const struct
    {
        const char* code;
        int32 language;
    } cases[] = {
        {"EN", LANGUAGE_ENGLISH}, {"us", LANGUAGE_ENGLISH}, {"Uk", LANGUAGE_ENGLISH},
        {"FR", LANGUAGE_FRENCH},  {"es", LANGUAGE_SPANISH}, {"DE", LANGUAGE_GERMAN},
        {"it", LANGUAGE_ITALIAN}, {"NL", LANGUAGE_DUTCH},   {"jp", LANGUAGE_JAPANESE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        // A new folder for each code, so nothing written or loaded for one case carries over to
        // the next.
        LanguageScratch scratch;
        ASSERT_TRUE(scratch.Ok());
        scratch.WriteLanguageIni(c.code);
        // Every language gets a file titled with its own name; picking the wrong one would
        // therefore show up in the title check. The loop relies on language values running from 0
        // and indexing gLanguageInfo.
        for (int32 language = 0; language < LANGUAGE_NMBR_OF_LANGUAGES; language++)
            scratch.WriteLanguage(gLanguageInfo[language].pFileName, gLanguageInfo[language].pName);
        scratch.Start();
        System_InitLanguage();
        EXPECT_EQ(Translation_GetLanguage(), c.language);
        EXPECT_STREQ(Translation_GetString(0, "TEXT_WindowTitle"), gLanguageInfo[c.language].pName);
    }
}

TEST(SystemLanguage, MissingOrUnknownCodeIsTheInvalidIdentifierCheck)
{
    const struct
    {
        const char* what;
        std::string ini; // empty: no "language.ini"
        // The text expected between the quotes of the message: the code as written, or nothing
        // when no value could be read from the section.
        const char* value;
    } cases[] = {
        {"unknown code", IniWriter().Section("Localisation").Key("language", "xx").Text(), "xx"},
        {"no file", "", ""},
        {"no section", IniWriter().Section("Other").Key("language", "EN").Text(), ""},
        {"no key", IniWriter().Section("Localisation").Key("lang", "EN").Text(), ""},
        {"no value", IniWriter().Section("Localisation").Key("language").Text(), ""},
        {"key before the section", IniWriter().Key("language", "EN").Section("Localisation").Text(), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        LanguageScratch scratch;
        ASSERT_TRUE(scratch.Ok());
        if (!c.ini.empty())
            scratch.Write("language.ini", c.ini);
        // The English file is present in each case, so only the language code can be the cause of
        // the exit.
        scratch.WriteLanguage("Translations.English.txt", "English");
        scratch.Start();
        EXPECT_EXIT(System_InitLanguage(), ::testing::ExitedWithCode(1),
                    std::string("Failed Condition: \\(false\\).*Invalid language identifier '") + c.value +
                        "' specified in gamedata.ini");
    }
}

TEST(SystemLanguage, EnglishMustBeAvailable)
{
    LanguageScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    // French is both selected and available, yet start-up must still fail, because English is
    // required whatever the chosen language.
    scratch.WriteLanguageIni("FR");
    scratch.WriteLanguage("Translations.French.txt", "French");
    scratch.Start();
    EXPECT_EXIT(System_InitLanguage(), ::testing::ExitedWithCode(1),
                "Translation_IsLanguageAvailable\\(LANGUAGE_ENGLISH\\).*Language specified in gamedata.ini is "
                "unavailable");
}

// Runs the named sample-data step into the scratch folder.
static void SystemLanguageTest_WriteStep(const DataScratch& scratch, const char* pName)
{
    // A name that matches no step writes nothing and reports nothing; the test then fails later,
    // when the data is read.
    for (const SampleDataStep& step : SampleData_Steps())
    {
        if (std::strcmp(step.name, pName) == 0)
            step.write(scratch.Dir());
    }
}

TEST(SystemLanguage, SampleDataGivesEveryTextTheEngineReads)
{
    LanguageScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    SystemLanguageTest_WriteStep(scratch, "language.ini");
    SystemLanguageTest_WriteStep(scratch, "Translations.English.txt");
    scratch.Start();
    System_InitLanguage();
    EXPECT_EQ(Translation_GetLanguage(), LANGUAGE_ENGLISH);
    // The window title and the start-up failure boxes, each read with its id and tag.
    const struct
    {
        int32 id;
        const char* tag;
    } used[] = {
        {0, "TEXT_WindowTitle"},    {3, "TEXT_MBoxError"},          {4, "TEXT_DirectXError01"},
        {5, "TEXT_DirectXError02"}, {6, "TEXT_DirectXError03"},     {7, "TEXT_DirectXError04"},
        {8, "TEXT_DirectXError05"}, {9, "TEXT_Inteli810Warning01"}, {10, "TEXT_WrongDesktopBitdepth01"},
    };
    // Keeps the table and the sample data the same size: a string added to one without the other
    // fails here, before the lookups.
    ASSERT_EQ(TranslationWriter_SampleStrings().size(), sizeof(used) / sizeof(used[0]));
    for (const auto& u : used)
    {
        SCOPED_TRACE(u.tag);
        const char* pText = Translation_GetString(u.id, u.tag);
        EXPECT_GT(std::strlen(pText), 0u);
    }
    EXPECT_STREQ(Translation_GetString(3, "TEXT_MBoxError"), "Error");
    EXPECT_STREQ(Translation_GetString(0, "TEXT_WindowTitle"), "Frostella");
}
