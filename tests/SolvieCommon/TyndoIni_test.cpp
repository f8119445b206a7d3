/*
 * Checks the ini reader: how text is split into line records, how lookups and walks move through
 * them, how values are read as strings, numbers and booleans, and how files are opened. Most tests
 * use IniText, which holds a writable copy of the text beside the reader. A successful lookup also
 * sets the current section, which a later Find without a section searches, so the order of lookups
 * matters within a test. String values pass through the Str cache, whose cursor is shared, and
 * malformed text or a NULL destination ends the process.
 */
#include "TyndoIni.h"

#include "DataScratch.h"
#include "IniWriter.h"
#include "Str.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Parses text held by the test (the reader cuts it in place).
class IniText
{
  public:
    explicit IniText(const std::string& text, const char* pName = "test.ini") : buffer(text.begin(), text.end())
    {
        // The closing zero is not part of the size given to OpenText. It also means that the
        // buffer has one byte even for an empty text.
        buffer.push_back(0);
        ini.OpenText(pName, buffer.data(), (int32)text.size());
    }
    TyndoIni ini;

  private:
    std::vector<char> buffer;
};

// Reads from index 0 until ReadString fails, so it returns what can be read and not what
// GetNmbrOfValues counts. Each value is copied into a std::string, out of reach of later cache
// use. A NULL line gives an empty list.
static std::vector<std::string> IniValues(const TyndoIniLine* pLine)
{
    std::vector<std::string> values;
    const char* pValue;
    for (int32 i = 0; pLine && pLine->ReadString(i, &pValue); i++)
        values.push_back(pValue);
    return values;
}

// One lookup and its expected result. A NULL section searches the current one, which in fresh text
// is the part before the first header; a named section with a NULL key gives the section's own
// line.
struct IniSyntaxCase
{
    const char* what;
    const char* text;
    const char* section;
    const char* key;
    int32 nmbrOfValues; // -1: the lookup finds nothing
    // May hold fewer entries than nmbrOfValues: k a=b is counted as 2 but reads as the single
    // value a=b.
    std::vector<std::string> values;
};

TEST(TyndoIni, SyntaxTable)
{
    // Two slashes start a comment at the beginning of a line or after a blank, but stay part of a
    // word in ab//cd and a//b. Name followed by a blank opens a section as brackets do, while name
    // and a tab is an ordinary key. A lookup stays within the first section of that name, so y in
    // a second [A] is not found.
    const IniSyntaxCase cases[] = {
        {"equals then commas and blanks", "[S]\nkey = 1, 2  3\n", "S", "key", 3, {"1", "2", "3"}},
        {"tabs separate", "[S]\nkey\t4\t5\n", "S", "key", 2, {"4", "5"}},
        {"leading separators skipped", "[S]\n \t=, key 9\n", "S", "key", 1, {"9"}},
        {"comment after values", "[S]\nk 1 2 // a note\n", "S", "k", 2, {"1", "2"}},
        {"slashes inside a key", "[S]\nab//cd 1\n", "S", "ab//cd", 1, {"1"}},
        {"slashes inside a value", "[S]\nk a//b\n", "S", "k", 1, {"a//b"}},
        {"equals between two words", "[S]\nk a=b\n", "S", "k", 2, {"a=b"}},
        {"key without values", "[S]\nflag\n", "S", "flag", 0, {}},
        {"section and key compare without case", "[Level_Data]\nLevelNames x\n", "level_data", "LEVELNAMES", 1, {"x"}},
        {"blanks belong to a section name", "[Two Words]\nk 1\n", "Two Words", "k", 1, {"1"}},
        {"key on the section's own line", "[S] k 5 6\n", "S", NULL, 2, {"5", "6"}},
        {"Name and a blank opens a section", "NAME Skater\nspeed 3\n", "skater", "speed", 1, {"3"}},
        {"name and a tab is a key line", "[S]\nname\tfoo\n", "S", "name", 1, {"foo"}},
        {"key search ends at the next section", "[A]\nx 1\n[B]\ny 2\n", "A", "y", -1, {}},
        {"only the first of two same sections", "[A]\nx 1\n[B]\n[A]\ny 2\n", "A", "y", -1, {}},
        {"missing section", "[A]\nx 1\n", "B", "x", -1, {}},
        {"key before any section", "top 7\n[S]\nk 1\n", NULL, "top", 1, {"7"}},
        {"lone CR ends lines", "[S]\rk 1\rj 2", "S", "j", 1, {"2"}},
        {"LF CR is one line end", "[S]\n\rk 1\n\rj 2\n\r", "S", "j", 1, {"2"}},
        {"CR LF is one line end", "[S]\r\nk 1\r\nj 2\r\n", "S", "j", 1, {"2"}},
        {"last line without a line end", "[S]\nk 1, 2", "S", "k", 2, {"1", "2"}},
        {"comment line only", "// just a comment\n", "S", "k", -1, {}},
        {"empty file", "", NULL, "k", -1, {}},
    };
    for (const IniSyntaxCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Parsed afresh for each row, so no row depends on the current section left by another.
        IniText text(c.text);
        TyndoIniLine* pLine = text.ini.Find(c.section, c.key);
        // A key without values is a different case: it has 0 values, but its line is still
        // returned.
        if (c.nmbrOfValues < 0)
        {
            EXPECT_EQ(pLine, nullptr);
            continue;
        }
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->GetNmbrOfValues(), c.nmbrOfValues);
        EXPECT_EQ(IniValues(pLine), c.values);
    }
}

TEST(TyndoIni, LineRecordsCarryTheirParts)
{
    IniText text("[S] k 1 // c1\r\nkey = a, b // c2\r\n\r\n// c3\r\n");
    TyndoIni& ini = text.ini;
    // Four line ends give five records, because the empty text after the last CR LF counts as a
    // line.
    EXPECT_EQ(ini.GetNmbrOfLines(), 5);
    TyndoIniLine* pLine = ini.GetLine(0);
    EXPECT_STREQ(pLine->GetSection(), "S");
    EXPECT_STREQ(pLine->GetKey(), "k");
    EXPECT_STREQ(pLine->GetValues(), "1");
    // The comment is kept without its slashes and the blank after them, and the values end before
    // the blank in front of the slashes.
    EXPECT_STREQ(pLine->GetComment(), "c1");
    pLine = ini.GetLine(1);
    // The section name is recorded on its header line alone; this line belongs to S by position
    // and reports none.
    EXPECT_EQ(pLine->GetSection(), nullptr);
    EXPECT_STREQ(pLine->GetKey(), "key");
    EXPECT_STREQ(pLine->GetValues(), "a, b");
    EXPECT_STREQ(pLine->GetComment(), "c2");
    EXPECT_EQ(ini.GetLine(2)->GetKey(), nullptr);
    EXPECT_STREQ(ini.GetLine(3)->GetComment(), "c3");
    // Valid indices are 0 to 4; one past the last record gives NULL.
    EXPECT_EQ(ini.GetLine(5), nullptr);
}

TEST(TyndoIni, LineTableFollowsEveryKindOfLineEnd)
{
    // Lone CRs, CR LF, LF CR and LF: one record per line whatever the ends.
    IniText text("a 1\rb 2\r\nc 3\n\rd 4\ne 5");
    EXPECT_EQ(text.ini.GetNmbrOfLines(), 5);
    const char* keys[] = {"a", "b", "c", "d", "e"};
    for (int32 i = 0; i < 5; i++)
    {
        TyndoIniLine* pLine = text.ini.Find(NULL, keys[i]);
        ASSERT_NE(pLine, nullptr) << keys[i];
        EXPECT_EQ(pLine->GetLineNumber(), i);
    }
}

TEST(TyndoIni, FindWithoutSectionSearchesTheCurrentSection)
{
    IniText text("top 0\n[A]\nx 1\ny 2\n[B]\nx 3\n");
    TyndoIni& ini = text.ini;
    // Found because no lookup has moved on yet and top stands before the first header.
    EXPECT_EQ(ini.Find(NULL, "top")->GetLineNumber(), 0);
    ASSERT_NE(ini.Find("B", "x"), nullptr);
    int32 value = 0;
    // The same call gives 3 here and 1 further down: the lookup before it made B current, and
    // later finding y makes A current.
    EXPECT_TRUE(ini.Find(NULL, "x")->ReadInt(0, &value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(ini.Find(NULL, "y"), nullptr); // y is in A, the current line is in B
    ASSERT_NE(ini.Find("A", "y"), nullptr);
    EXPECT_TRUE(ini.Find(NULL, "x")->ReadInt(0, &value));
    EXPECT_EQ(value, 1);
    // With neither section nor key the result is the first line of the text, although A is the
    // current section at this point.
    EXPECT_EQ(ini.Find(NULL, NULL), ini.GetLine(0));
}

TEST(TyndoIni, WalksASectionLineByLine)
{
    IniWriter writer("\n");
    writer.Section("Ice_Colours")
        .Key("colour", {"1", "2", "3"})
        .Comment("skipped")
        .Blank()
        .Key("colour", {"4", "5", "6"})
        .Line("name Next")
        .Key("other", 9);
    // The lines are 0 the header, 1 the first colour, 2 the comment, 3 the blank, 4 the second
    // colour, 5 name Next and 6 other. Hence 1 and 4 below.
    IniText text(writer.Text());
    std::vector<int32> lineNumbers;
    std::vector<int32> firsts;
    // GetNext gives NULL at the next section header, so the walk ends before Next and never meets
    // the key other.
    for (TyndoIniLine* pLine = text.ini.FindSection("ice_colours"); pLine; pLine = pLine->GetNext())
    {
        // Comment and blank lines are part of the walk, as is the header, and have no key; a
        // caller has to skip them itself.
        if (!pLine->GetKey())
            continue;
        int32 value = 0;
        EXPECT_TRUE(pLine->ReadInt(0, &value));
        EXPECT_EQ(pLine->GetNmbrOfValues(), 3);
        firsts.push_back(value);
        lineNumbers.push_back(pLine->GetLineNumber());
    }
    EXPECT_EQ(firsts, (std::vector<int32>{1, 4}));
    EXPECT_EQ(lineNumbers, (std::vector<int32>{1, 4}));
    TyndoIniLine* pNext = text.ini.FindSection("Next");
    ASSERT_NE(pNext, nullptr);
    ASSERT_NE(pNext->GetNext(), nullptr);
    EXPECT_STREQ(pNext->GetNext()->GetKey(), "other");
    EXPECT_EQ(pNext->GetNext()->GetNext(), nullptr); // end of the table
    EXPECT_EQ(text.ini.FindSection("Missing"), nullptr);
}

// Expected outcome of the three typed reads of one value. Where a read fails, the expected value
// is 99, the number the test put there beforehand.
struct IniReadCase
{
    const char* value;
    bool intOk;
    int32 intValue;
    bool floatOk;
    float floatValue;
    bool boolOk;
    int32 boolValue;
};

TEST(TyndoIni, TypedReadsTable)
{
    // Numbers are read as far as they go: ReadInt takes 1 from 1.5 and 3 from 3e2, while ReadFloat
    // understands the exponent and gives 300. ReadBool knows true, on, off and false in any of the
    // spellings here and otherwise takes the integer as it is, so 12 stays 12 and does not become
    // 1.
    const IniReadCase cases[] = {
        {"12", true, 12, true, 12.0f, true, 12},       {"-7", true, -7, true, -7.0f, true, -7},
        {"1.5", true, 1, true, 1.5f, true, 1},         {"TRUE", false, 99, false, 99.0f, true, 1},
        {"on", false, 99, false, 99.0f, true, 1},      {"Off", false, 99, false, 99.0f, true, 0},
        {"false", false, 99, false, 99.0f, true, 0},   {"2", true, 2, true, 2.0f, true, 2},
        {"maybe", false, 99, false, 99.0f, false, 99}, {"3e2", true, 3, true, 300.0f, true, 3},
    };
    for (const IniReadCase& c : cases)
    {
        SCOPED_TRACE(c.value);
        IniText text(std::string("k ") + c.value + "\n");
        TyndoIniLine* pLine = text.ini.Find(NULL, "k");
        ASSERT_NE(pLine, nullptr);
        // A value that is present but cannot be converted makes the read return false and leaves
        // the destination as it was, so 99 must survive.
        int32 i = 99, b = 99;
        float f = 99.0f;
        EXPECT_EQ(pLine->ReadInt(0, &i), c.intOk);
        EXPECT_EQ(i, c.intValue);
        EXPECT_EQ(pLine->ReadFloat(0, &f), c.floatOk);
        EXPECT_EQ(f, c.floatValue);
        EXPECT_EQ(pLine->ReadBool(0, &b), c.boolOk);
        EXPECT_EQ(b, c.boolValue);
    }
}

TEST(TyndoIni, MissingValuesReadAsMissing)
{
    IniText text("k a=b\nj\n");
    TyndoIniLine* pLine = text.ini.Find(NULL, "k");
    ASSERT_NE(pLine, nullptr);
    // Two values are counted but the reads see one: index 1 is missing, never past the values.
    int32 i = 5, b = 5;
    float f = 5.0f;
    const char* pString = "untouched";
    EXPECT_FALSE(pLine->ReadString(1, &pString));
    EXPECT_STREQ(pString, "untouched");
    EXPECT_FALSE(pLine->ReadInt(1, &i));
    // A missing value sets a numeric destination to 0, here from 5, while ReadString leaves its
    // pointer alone. A default stored beforehand is therefore lost for numbers, and the caller has
    // to go by the return value.
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(pLine->ReadBool(7, &b));
    EXPECT_EQ(b, 0);
    // Indices below 0 count as missing, just like those past the end.
    EXPECT_FALSE(pLine->ReadFloat(-1, &f));
    EXPECT_EQ(f, 0.0f);
    TyndoIniLine* pEmpty = text.ini.Find(NULL, "j");
    ASSERT_NE(pEmpty, nullptr);
    // A key without values has no index 0 either.
    EXPECT_FALSE(pEmpty->ReadString(0, &pString));
}

TEST(TyndoIni, MalformedSectionsAreFatalChecks)
{
    EXPECT_EXIT(IniText("ok 1\n[Open\n", "bad.ini"), ::testing::ExitedWithCode(1),
                "pChar\\[0\\] == '\\]'.*File bad.ini, Malformed secton name, line 1");
    // The blank after name already commits the line to being a section, so an empty rest is a
    // fault and not a key without values. A rest that is only a comment, as in the next check,
    // counts as empty too.
    EXPECT_EXIT(IniText("name \n"), ::testing::ExitedWithCode(1),
                "more && !IsEOL\\(\\) && !IsComment\\(\\).*Malformed section name, line 0");
    EXPECT_EXIT(IniText("k 1\r\nName // only a comment\r\n"), ::testing::ExitedWithCode(1),
                "Malformed section name, line 1");
}

TEST(TyndoIni, NullDestinationsAreFatalChecks)
{
    IniText text("k 1\n");
    // The value at index 0 exists, so the NULL destination is the one thing wrong in each call
    // below.
    TyndoIniLine* pLine = text.ini.Find(NULL, "k");
    ASSERT_NE(pLine, nullptr);
    EXPECT_EXIT(pLine->ReadString(0, NULL), ::testing::ExitedWithCode(1), "pString pointer is NULL");
    EXPECT_EXIT(pLine->ReadInt(0, NULL), ::testing::ExitedWithCode(1), "pVal Pointer is NULL");
    EXPECT_EXIT(pLine->ReadFloat(0, NULL), ::testing::ExitedWithCode(1), "pVal pointer is NULL");
}

TEST(TyndoIni, ValueThatDoesNotFitTheStringCacheIsTheReadersCheck)
{
    // The cache takes a value while its slot ends before the cache's end: from the highest resting cursor
    // (15,360, after 960 results of 16 bytes) 1,007 characters, from the start 16,367.
    struct Case
    {
        int32 resultsBefore;
        int32 length;
        bool bFits;
    } cases[] = {{960, 1007, true}, {960, 1008, false}, {0, 16367, true}, {0, 16368, false}};
    // Both limits are the same place in the cache: 15,360 + 1,007 = 16,367, the longest value that
    // fits from the start. One character more fails in both cases.
    for (const Case& c : cases)
    {
        IniText text("first 1\n\nk " + std::string((size_t)c.length, 'x') + "\n", "long.ini");
        TyndoIniLine* pLine = text.ini.Find(NULL, "k");
        ASSERT_NE(pLine, nullptr);
        // The cursor is shared by all users of the cache, so every case starts it from the
        // beginning and then moves it on with short results.
        Str_ResetCursor();
        for (int32 i = 0; i < c.resultsBefore; i++)
            Str_Printf("%d", i);
        const char* pString = NULL;
        int32 value = 0;
        if (c.bFits)
        {
            EXPECT_TRUE(pLine->ReadString(0, &pString)) << c.length;
            EXPECT_EQ(std::string((size_t)c.length, 'x'), pString) << c.length;
            EXPECT_FALSE(pLine->ReadInt(0, &value)) << c.length; // read, but not a number
        }
        else
        {
            const char* pMessage =
                "Failed Condition: \\(Str_Fits\\(length\\)\\)\nFile long.ini, value too long for the string cache, "
                "line 2\n";
            // The failing reads run in child processes, so the cursor in this process is still
            // where the loop left it when the second one is checked.
            EXPECT_EXIT(pLine->ReadString(0, &pString), ::testing::ExitedWithCode(1), pMessage) << c.length;
            EXPECT_EXIT(pLine->ReadInt(0, &value), ::testing::ExitedWithCode(1), pMessage) << c.length;
        }
    }
    // Leaves the cursor at the start, so the tests that follow do not depend on the cases above.
    Str_ResetCursor();
}

TEST(TyndoIni, OpensThroughTheFileSystem)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("configs/gamedata.ini", IniWriter().Section("Level_Data").Key("levelNames", {"a", "b"}).Text());
    scratch.Start();
    TyndoIni ini;
    // The file is found although the call leaves out its folder and uses another case. The name
    // kept is the one given here.
    EXPECT_TRUE(ini.Open("GameData.ini"));
    EXPECT_STREQ(ini.GetFileName(), "GameData.ini");
    TyndoIniLine* pLine = ini.Find("Level_Data", "levelNames");
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(IniValues(pLine), (std::vector<std::string>{"a", "b"}));
    ini.Close();
    // After Close there are no lines to search, so even the lookup that otherwise gives the first
    // line returns NULL. The file name then reads as the text "(NULL)", which can still be
    // printed.
    EXPECT_EQ(ini.Find(NULL, NULL), nullptr);
    EXPECT_STREQ(ini.GetFileName(), "(NULL)");

    // A missing file and a NULL name are ordinary failures, not fatal checks, and leave the reader
    // as empty as Close does.
    EXPECT_FALSE(ini.Open("missing.ini"));
    EXPECT_FALSE(ini.Open(NULL));
    EXPECT_STREQ(ini.GetFileName(), "(NULL)");
    EXPECT_EQ(ini.Find(NULL, NULL), nullptr);
    EXPECT_EQ(ini.Find("Level_Data", NULL), nullptr);
}

TEST(TyndoIni, FileNameIsCutToItsField)
{
    // Of a path, the last separator and what follows it are kept, with either kind of slash. The
    // result is then cut to 31 characters, as the last row shows.
    const struct
    {
        const char* given;
        const char* kept;
    } cases[] = {
        {"plain.ini", "plain.ini"},
        {"levels\\level01.ini", "\\level01.ini"},
        {"a/b/c.ini", "/c.ini"},
        {"a_file_name_that_is_far_too_long_for_the_field.ini", "a_file_name_that_is_far_too_lon"},
    };
    for (const auto& c : cases)
    {
        // An array and not a string literal, because the reader writes into the text. The length 3
        // leaves out the closing zero.
        char text[] = "k 1";
        TyndoIni ini;
        ini.OpenText(c.given, text, 3);
        EXPECT_STREQ(ini.GetFileName(), c.kept);
    }
}

TEST(TyndoIni, LooseFileThatChangedIsReadAtItsRealEnd)
{
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("shrinks.ini", "[S]\nk 1\nlongkey 2 3 4 5 6 7\n");
    scratch.Write("grows.ini", "[S]\nk 1\n");
    scratch.Start();
    // Rewritten after Start, so the index still has the old sizes: 28 bytes for shrinks.ini and 8
    // for grows.ini.
    scratch.Write("shrinks.ini", "[S]\nk 1\n");
    scratch.Write("grows.ini", "[S]\nk 1\nlater 2\n");

    TyndoIni ini;
    ASSERT_TRUE(ini.Open("shrinks.ini"));
    // The size is what was really read, "[S]\n" and "k 1\n" with 4 bytes each, and not the 28 of
    // the index; otherwise the parser would run on past the file's contents.
    EXPECT_EQ(ini.size, 8);
    EXPECT_NE(ini.Find("S", "k"), nullptr);
    EXPECT_EQ(ini.Find("S", "longkey"), nullptr);
    ini.Close();

    // The buffer was sized from the index: the bytes added since are not read.
    ASSERT_TRUE(ini.Open("grows.ini"));
    // The file now has 16 bytes, but the read stops at the 8 known from the index, just before the
    // line with later.
    EXPECT_EQ(ini.size, 8);
    EXPECT_NE(ini.Find("S", "k"), nullptr);
    EXPECT_EQ(ini.Find("S", "later"), nullptr);
}
