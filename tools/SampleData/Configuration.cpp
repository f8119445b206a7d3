// Configuration files of the sample data.
#include "IniWriter.h"
#include "SampleData.h"

static void SampleData_WriteLanguageIni(const std::string& dataDir)
{
    IniWriter ini;
    ini.Comment("Sample data: picks the translation file.").Section("Localisation").Key("language", "EN");
    SampleData_WriteText(dataDir, "language.ini", ini.Text());
}
SAMPLE_DATA_STEP("language.ini", SampleData_WriteLanguageIni);
