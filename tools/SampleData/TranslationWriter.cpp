/*
 * Builds translation text line by line and uses that to produce the sample English file. The calls
 * that add a string, section or comment all end in Line, which appends the text and the chosen
 * line end and returns the writer for chaining. One static table feeds both the lookup by tag and
 * the generated file, so the two agree.
 */
#include "TranslationWriter.h"

#include "SampleData.h"

TranslationWriter& TranslationWriter::String(const std::string& tag, const std::string& text)
{
    // An empty text leaves the tag alone on its line, without a trailing space.
    return Line(text.empty() ? tag : tag + " " + text);
}

TranslationWriter& TranslationWriter::StringAt(const std::string& tag, int index, const std::string& text)
{
    return String(tag + "=" + std::to_string(index), text);
}

TranslationWriter& TranslationWriter::Section(const std::string& name)
{
    return Line("[" + name + "]");
}

TranslationWriter& TranslationWriter::Comment(const std::string& comment)
{
    return Line("# " + comment);
}

TranslationWriter& TranslationWriter::Line(const std::string& raw)
{
    text += raw;
    text += eol;
    return *this;
}

const std::vector<TranslationSampleString>& TranslationWriter_SampleStrings()
{
    // Keep the ids ascending, because TranslationWriter_SampleEnglish numbers the lines in this
    // order.
    static const std::vector<TranslationSampleString> strings = {
        {0, "TEXT_WindowTitle", "Frostella"},
        {3, "TEXT_MBoxError", "Error"},
        {4, "TEXT_DirectXError01", "Direct3D 8 could not be loaded."},
        {5, "TEXT_DirectXError02", "Direct3D 8 could not be started."},
        {6, "TEXT_DirectXError03", "No display format of this computer can be used."},
        {7, "TEXT_DirectXError04", "No Direct3D device could be created."},
        {8, "TEXT_DirectXError05", "Please check that the graphics card and its driver support Direct3D 8."},
        {9, "TEXT_Inteli810Warning01",
         "This graphics adapter cannot run the game on a 24-bit desktop. Please choose another colour depth."},
        {10, "TEXT_WrongDesktopBitdepth01", "The desktop must use at least 16 bits per pixel."},
    };
    return strings;
}

std::string TranslationWriter_SampleText(const std::string& tag)
{
    // The first match wins, should a tag appear twice.
    for (const TranslationSampleString& string : TranslationWriter_SampleStrings())
        if (tag == string.tag)
            return string.text;
    return "";
}

std::string TranslationWriter_SampleEnglish()
{
    TranslationWriter writer;
    writer.Comment("Sample data: the texts the engine shows.");
    // The id a line without an index would take. After id 0 it is 1, so id 3 is written as
    // "TEXT_MBoxError=3 Error"; id 4 then follows without an index.
    int next = 0;
    for (const TranslationSampleString& string : TranslationWriter_SampleStrings())
    {
        // Ids the engine does not read are left empty by numbering the next one.
        if (string.id == next)
            writer.String(string.tag, string.text);
        else
            writer.StringAt(string.tag, string.id, string.text);
        next = string.id + 1;
    }
    return writer.Text();
}

static void SampleData_WriteEnglishTranslation(const std::string& dataDir)
{
    SampleData_WriteText(dataDir, "Translations.English.txt", TranslationWriter_SampleEnglish());
}
SAMPLE_DATA_STEP("Translations.English.txt", SampleData_WriteEnglishTranslation);
