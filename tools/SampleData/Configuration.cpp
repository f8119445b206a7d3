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

// The grass types: a "default" section that the types after it start from, and one type. No model carries
// grass, so nothing draws them; start-up reads them and prepares their blades.
static void SampleData_WriteGrassTypes(const std::string& dataDir)
{
    IniWriter ini;
    ini.Comment("Sample data: grass types (distances and sizes in world units).")
        .Section("default")
        .Key("highDetailRadius", "50")
        .Key("maxVisibleRadius", "100")
        .Key("clumpSize", 16)
        .Key("density", 1)
        .Key("width", "0.2")
        .Blank()
        .Section("rink_edge")
        .Key("minHeight", "0.3")
        .Key("maxHeight", "0.9")
        .Key("movement", "0.05")
        .Key("material", "grass_rink_edge");
    SampleData_WriteText(dataDir, "grass_types.ini", ini.Text());
}
SAMPLE_DATA_STEP("grass_types.ini", SampleData_WriteGrassTypes);
