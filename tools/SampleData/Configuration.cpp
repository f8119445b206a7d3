// Configuration files of the sample data.
#include "SampleData.h"

static void SampleData_WriteLanguageIni(const std::string& dataDir)
{
    SampleData_WriteText(dataDir, "language.ini",
                         "// Sample data: picks the translation file.\r\n"
                         "[Localisation]\r\n"
                         "language = EN\r\n");
}
SAMPLE_DATA_STEP("language.ini", SampleData_WriteLanguageIni);
