// The sample data's models: per level a rink, a barrier (the ice, the boards, the prop placement points, the
// collision geometry) and a sky; the three skaters on their skeleton with the accessory sub-objects and blade
// reference points the game looks up, and their reflections; the trick-point flower, the direction arrow and the
// forty user props. All of it is plain procedural geometry.
#pragma once

#include "MaterialWriter.h"
#include "MdlWriter.h"

#include <cstdint>
#include <string>
#include <vector>

// Skater names in the game's order (0 Solvie, 1 Kestine, 2 Avrine).
const char* SampleModels_SkaterName(int skater);         // "act_01_solvie"
const char* SampleModels_SkaterMaterialBase(int skater); // "solvie"
std::string SampleModels_ReflectionName(int skater);     // "act_01_reflection"

// The accessory sub-objects of a skater, in the order of the costume accessory bits (bit 0 first).
extern const char* const SAMPLE_SKATER_ACCESSORIES[6];
// The blade reference points ("R_Blade_BR " has its trailing blank, as the game looks it up).
extern const char* const SAMPLE_SKATER_BLADES[4];

MdlWriterModel SampleModels_Skater(int skater, bool bReflection);
MdlWriterModel SampleModels_Rink(int level);
MdlWriterModel SampleModels_Barrier(int level);
MdlWriterModel SampleModels_Sky(int level);
MdlWriterModel SampleModels_Flower();
MdlWriterModel SampleModels_Arrow();
// User prop 0 to 39: "userprop_%02d_%02d" with id / 8 + 1 and id % 8 + 1.
std::string SampleModels_PropName(int id);
MdlWriterModel SampleModels_Prop(int id);

#define SAMPLE_PLACEMENT_POINTS 6

struct SampleModelFile
{
    std::string name; // without ".mdl"
    MdlWriterModel model;
};
// Every sample model, as written into the data folder's "models" folder.
std::vector<SampleModelFile> SampleModels_All();

// A material that the sample models' strips name, with the flat colour its texture should carry.
struct SampleModelMaterial
{
    std::string name;
    uint8_t rgb[3];
};
// Every material the sample models name, each once.
std::vector<SampleModelMaterial> SampleModels_Materials();
// Their sections of "global.mad" (the step that writes the file takes them), and their pictures are written by the
// models' own step.
std::vector<MaterialWriterSection> SampleModels_MaterialSections();
