/*
 * Checks the translation module through the text files it reads: syntax, sections, table limits,
 * tag checks, choice of language and files that change after start-up. The files are written to a
 * scratch folder first, then the file system is started, Translation_Init finds the languages
 * there, and Translation_SetLanguage loads one into the table that the getters read. The current
 * language and the table are global, so each test or table row uses its own TranslationScratch,
 * whose destructor ends the modules. Faults in a file or a call end the process and are checked
 * with EXPECT_EXIT.
 */
#include "Translation.h"

#include "DataScratch.h"
#include "DebugOptions.h"
#include "TranslationWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A scratch data folder with translation files and the debug menu the "Language" option goes into; both
// modules end with it.
class TranslationScratch : public DataScratch
{
  public:
    TranslationScratch() { DebugOptions_Init(); }
    ~TranslationScratch()
    {
        // Ended in the reverse order of set-up, so the debug menu outlives the option in it. This
        // call also runs when a test has already called Translation_Deinit or never reached
        // Translation_Init, so it has to bear both.
        Translation_Deinit();
        DebugOptions_Deinit();
    }
    // Writes the English file, starts the file system and the module, and loads English.
    void LoadEnglish(const std::string& text)
    {
        // Written before Start and Init, so that the file is there when the languages are looked
        // for.
        Write("Translations.English.txt", text);
        Start();
        Translation_Init();
        Translation_SetLanguage(LANGUAGE_ENGLISH);
    }
};

// Turns the loaded table into one "tag|text" string per index, so a whole file is compared in one
// go. An index without text becomes (none), which keeps a skipped index, "|(none)", apart from a
// tag with empty text, "A|".
static std::vector<std::string> TranslationTest_Table()
{
    std::vector<std::string> table;
    for (int32 i = 0; i < Translation_GetNmbrOfStrings(); i++)
    {
        const char* pText = Translation_GetText(i);
        table.push_back(std::string(Translation_GetTag(i)) + "|" + (pText ? pText : "(none)"));
    }
    return table;
}

// [PS2] and [GCN] turn reading off; [XBOX], also in lower case, and [] turn it on. A section word
// counts even in the middle of an ignored line: in B two [XBOX] C three it turns reading on, the
// rest of that line is dropped as after any section word, and D is the first string stored.
TEST(Translation, FileSyntaxTable)
{
    const struct
    {
        const char* what;
        std::string text;
        // A tag with =n continues the numbering at n: after A=3 the indices 0 to 2 stay empty and
        // the plain tag B gets 4. B=1 after a single string names the index it would have had
        // anyway.
        std::vector<std::string> table; // "tag|text" per index
    } cases[] = {
        {"title with trailing blanks", "TEXT_WindowTitle   My Title \t \r\n", {"TEXT_WindowTitle|My Title"}},
        {"numbered in file order", "A one\nB two\nC three\n", {"A|one", "B|two", "C|three"}},
        {"comments, blank lines, leading blanks", "# note\n\n   \t A one\n  # B two\n", {"A|one"}},
        {"CR is read as LF", "A one\rB two\r\rC three", {"A|one", "B|two", "C|three"}},
        {"tag alone on an LF line", "A\nB two\n", {"A|", "B|two"}},
        {"tag alone on a CR LF line", "A\r\nB two\r\n", {"A|", "B|two"}},
        {"tag alone at the end", "A one\nB", {"A|one", "B|"}},
        {"tag with blanks only after it", "A   \nB two\n", {"A|", "B|two"}},
        {"tab ends the tag", "A\t\tone two\n", {"A|one two"}},
        {"high byte ends the tag and is dropped", "A\xA9one\n", {"A|one"}},
        {"numbered tag skips indices", "A=3 three\nB four\n", {"|(none)", "|(none)", "|(none)", "A|three", "B|four"}},
        {"numbered tag at the next index", "A zero\nB=1 one\n", {"A|zero", "B|one"}},
        {"PS2 and GCN lines add nothing", "A one\n[PS2]\nB two\n[GCN]\nC three\n[]\nD four\n", {"A|one", "D|four"}},
        {"xbox in lower case is read", "[PS2]\nB two\n[xbox]\nC three\n", {"C|three"}},
        {"a section word inside an ignored line", "[PS2]\nB two [XBOX] C three\nD four\n", {"D|four"}},
        {"a comment word inside an ignored line", "[PS2]\nB #two [XBOX]\n[]\nD four\n", {"D|four"}},
        {"rest of a section line is not read", "[XBOX] A one\nB two\n", {"B|two"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made inside the loop so that its destructor ends both modules before the next row starts
        // them again.
        TranslationScratch scratch;
        ASSERT_TRUE(scratch.Ok());
        // An empty file is no language at all; give it one byte of comment instead.
        scratch.LoadEnglish(c.text.empty() ? "#" : c.text);
        EXPECT_EQ(TranslationTest_Table(), c.table);
    }
}

TEST(Translation, StringsPastTheTableAreIgnored)
{
    TranslationScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    TranslationWriter writer("\n");
    // Plain tags past the end are dropped without a fault, whereas a numbered tag past the end,
    // such as A=1024, is a fatal check.
    for (int i = 0; i < MAX_TRANSLATION_STRINGS + 50; i++)
        writer.String("T" + std::to_string(i), "text " + std::to_string(i));
    scratch.LoadEnglish(writer.Text());
    EXPECT_EQ(Translation_GetNmbrOfStrings(), MAX_TRANSLATION_STRINGS);
    // The last index must keep its own text, which shows that the 50 extra strings did not
    // overwrite it.
    EXPECT_STREQ(Translation_GetString(1023, "T1023"), "text 1023");
}

// Numbers can only go forward: after A=5 the count is 6, so B=3 is refused and the message names
// 6. Zero, a missing number and 1024 are refused as well, which leaves 1 to 1023.
TEST(Translation, NumberedTagFaultsAreFatalChecks)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"A=5 five\nB=3 three\n", "value >= gNmbrOfStrings.*less than current string number\\(6\\)\\. B"},
        {"A=0 zero\n", "value > 0.*Tag value error\\. A"},
        {"A=x none\n", "Tag value error\\. A"},
        {"A=1024 over\n", "value < MAX_TRANSLATION_STRINGS.*greater than maximum number of strings\\. A"},
        {"[WII]\nA one\n", "Unknown section 'WII'"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        TranslationScratch scratch;
        ASSERT_TRUE(scratch.Ok());
        // Loading is what fails, so all of LoadEnglish runs in the child process. In this process
        // the translation module is never initialised.
        EXPECT_EXIT(scratch.LoadEnglish(c.text), ::testing::ExitedWithCode(1), c.message);
    }
}

TEST(Translation, ValidateChecksIndexAndTag)
{
    TranslationScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    // Placing the second string at 3 leaves 1 and 2 empty and makes the count 4, so index 4 is the
    // first one out of range.
    scratch.LoadEnglish(
        TranslationWriter().String("TEXT_WindowTitle", "Title").StringAt("TEXT_MBoxError", 3, "Err").Text());
    EXPECT_EQ(Translation_Validate(3, "TEXT_MBoxError"), 3);
    EXPECT_STREQ(Translation_GetString(0, "TEXT_WindowTitle"), "Title");
    EXPECT_STREQ(Translation_GetString(1, ""), ""); // a skipped index has an empty tag and no text
    EXPECT_EXIT(Translation_Validate(4, "TEXT_DirectXError01"), ::testing::ExitedWithCode(1),
                "index >= 0 && index < gNmbrOfStrings.*Index out of range: 4 \\(TEXT_DirectXError01\\)");
    EXPECT_EXIT(Translation_Validate(-1, "X"), ::testing::ExitedWithCode(1), "Index out of range: -1 \\(X\\)");
    // The index is valid here and only the case of the tag differs; tags are compared with strcmp,
    // so that is enough to fail.
    EXPECT_EXIT(Translation_GetString(3, "TEXT_mboxerror"), ::testing::ExitedWithCode(1),
                "strcmp\\(pIndexString,gpEnumTagArray\\[index\\]\\) == 0.*"
                "Enum tags don't match for enum id 3\\. Tag for TEXT_mboxerror should be TEXT_MBoxError");
}

TEST(Translation, LanguagesAreFoundAtInitAndChosenFromTheList)
{
    TranslationScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    // The files lie both in the top folder and in lang, and have to be found in both.
    scratch.Write("Translations.English.txt", TranslationWriter().String("TEXT_WindowTitle", "Skating").Text());
    scratch.Write("lang/Translations.German.txt", TranslationWriter().String("TEXT_WindowTitle", "Eislauf").Text());
    scratch.Write("lang/Translations.French.txt", TranslationWriter().String("TEXT_WindowTitle", "Patinage").Text());
    scratch.Start();
    Translation_Init();
    // Init finds the languages but loads none; -1 stands for no current language.
    EXPECT_EQ(Translation_GetLanguage(), -1);
    EXPECT_TRUE(Translation_IsLanguageAvailable(LANGUAGE_ENGLISH));
    EXPECT_FALSE(Translation_IsLanguageAvailable(LANGUAGE_AMERICAN));
    EXPECT_TRUE(Translation_IsLanguageAvailable(LANGUAGE_FRENCH));
    EXPECT_TRUE(Translation_IsLanguageAvailable(LANGUAGE_GERMAN));
    EXPECT_FALSE(Translation_IsLanguageAvailable(-1));
    EXPECT_FALSE(Translation_IsLanguageAvailable(LANGUAGE_NMBR_OF_LANGUAGES));
    // The list ends with NULL and holds the available languages only. The language option is a
    // position in this list, not a LANGUAGE_ id, so German is 2 here.
    const char** pList = Translation_GetLanguageList();
    std::vector<std::string> names;
    for (int32 i = 0; pList[i]; i++)
        names.push_back(pList[i]);
    EXPECT_EQ(names, (std::vector<std::string>{"English", "French", "German"}));

    Translation_SetLanguage(LANGUAGE_GERMAN);
    EXPECT_STREQ(Translation_GetString(0, "TEXT_WindowTitle"), "Eislauf");
    EXPECT_EQ(*Translation_GetLanguageOption(), 2);
    *Translation_GetLanguageOption() = 1;
    // The option was changed through the returned pointer; the callback then turns position 1 into
    // French and loads it.
    Translation_OnLanguageChosen(NULL);
    EXPECT_EQ(Translation_GetLanguage(), LANGUAGE_FRENCH);
    EXPECT_STREQ(Translation_GetString(0, "TEXT_WindowTitle"), "Patinage");
    *Translation_GetLanguageOption() = 7; // not in the list: back to the first entry
    // Position 7 is past the three entries. The option goes back to 0, but the loaded language
    // stays French although entry 0 is English.
    Translation_OnLanguageChosen(NULL);
    EXPECT_EQ(*Translation_GetLanguageOption(), 0);
    EXPECT_EQ(Translation_GetLanguage(), LANGUAGE_FRENCH);

    // Two separate refusals: Dutch is a known language without a file in this folder, while 8 is
    // not a language id at all.
    EXPECT_EXIT(Translation_SetLanguage(LANGUAGE_DUTCH), ::testing::ExitedWithCode(1),
                "Translation_SetLanguage: Language Dutch in not available");
    EXPECT_EXIT(Translation_SetLanguage(8), ::testing::ExitedWithCode(1), "Language id 8 is invalid");
    Translation_Deinit();
    EXPECT_EQ(Translation_GetLanguage(), -1);
    EXPECT_EXIT(Translation_SetLanguage(LANGUAGE_ENGLISH), ::testing::ExitedWithCode(1),
                "gpTranslationBuffer.*Translation module not initialised");
}

TEST(Translation, FileThatChangedAfterInitStaysWithinTheBuffer)
{
    const struct
    {
        const char* what;
        std::string after;
        std::vector<std::string> table;
    } cases[] = {
        {"grew", "A one\nB two\nC three and a long tail that does not fit\n", {"A|one", "B|two"}}, // the first 12 bytes
        {"shrank", "A 1\n", {"A|1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TranslationScratch scratch;
        ASSERT_TRUE(scratch.Ok());
        // Two lines of 6 bytes make 12, and this size, known before the file is rewritten, is the
        // limit for the later read. Of the longer text only the lines A and B fit in it.
        scratch.Write("Translations.English.txt", "A one\nB two\n");
        scratch.Start();
        Translation_Init();
        // Rewritten between Init and SetLanguage, so the load meets new contents with the old
        // size. The shorter text has 4 bytes, and nothing may appear after them.
        scratch.Write("Translations.English.txt", c.after);
        Translation_SetLanguage(LANGUAGE_ENGLISH);
        EXPECT_EQ(TranslationTest_Table(), c.table);
    }
}
