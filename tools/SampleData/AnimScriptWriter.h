// Animation-script writers: one description of anims, ranges and events written as the prebuilt ".was" image or
// as ".bad" text. The two forms of one description load to the same script: the ".bad" text writes the mesh and
// skeleton first, then each anim as a section with its cycle, each range followed by its events; the ".was"
// image keeps its names in the order and spelling that the text's parse gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AnimScriptEventDesc
{
    std::string name;
    int16_t firstFrame;
    int16_t lastFrame;
};

struct AnimScriptRangeDesc
{
    int16_t firstFrame;
    int16_t endFrame;
    int16_t divisor;
    std::vector<AnimScriptEventDesc> events;
};

struct AnimScriptAnimDesc
{
    std::string name;
    uint8_t cycle; // VNANIM_CYCLE_*
    std::vector<AnimScriptRangeDesc> ranges;
};

struct AnimScriptDesc
{
    std::string mesh;     // written as given: the text form keeps only a ".mdl" extension
    std::string skeleton; // and only an ".anm" one
    std::vector<AnimScriptAnimDesc> anims;
};

std::vector<uint8_t> AnimScriptWriter_Was(const AnimScriptDesc& script);
std::string AnimScriptWriter_Bad(const AnimScriptDesc& script);
