// The pictures and materials that the engine itself opens by name: each picture a flat colour with a frame and a
// short label, every side below 16 or a multiple of 16.
#include "ImageWriter.h"
#include "MaterialWriter.h"
#include "ParticleArt.h"
#include "SampleData.h"
#include "SampleModels.h"
#include "ShellArt.h"

#include <iterator>

struct EngineArtPicture
{
    const char* name;
    int32_t width, height;
    uint32_t fill, frame;
    const char* label;
};

static const EngineArtPicture engineArtPictures[] = {
    // The debug overlay's particles, drawn additively.
    {"DebugParticle", 16, 16, ImageWriter_Rgba(255, 200, 40), ImageWriter_Rgba(120, 60, 0), "DP"},
};

static const MaterialWriterSection engineArtMaterials[] = {
    {"DebugParticle", {"blend additive", "zwrite 0"}},
};

static void SampleData_WriteEngineArt(const std::string& dataDir)
{
    for (const EngineArtPicture& picture : engineArtPictures)
    {
        const std::vector<uint8_t> tga =
            ImageWriter_PictureTga(picture.width, picture.height, picture.fill, picture.frame, picture.label);
        SampleData_WriteFile(dataDir, std::string(picture.name) + ".tga", tga.data(), tga.size());
    }
}
SAMPLE_DATA_STEP("engine pictures", SampleData_WriteEngineArt);

static void SampleData_WriteMaterials(const std::string& dataDir)
{
    std::vector<MaterialWriterSection> sections(std::begin(engineArtMaterials), std::end(engineArtMaterials));
    for (const MaterialWriterSection& section : SampleModels_MaterialSections())
        sections.push_back(section);
    for (const MaterialWriterSection& section : ShellArt_Materials())
        sections.push_back(section);
    const std::vector<MaterialWriterSection> particles = ParticleArt_Materials();
    sections.insert(sections.end(), particles.begin(), particles.end());
    SampleData_WriteText(dataDir, "global.mad", MaterialWriter_Text(sections));
}
SAMPLE_DATA_STEP("global.mad", SampleData_WriteMaterials);
