/*
 * Turns one script description into either INI-like text or a binary image. The text form is
 * written straight through in one pass. The binary form needs two: the first collects every name
 * in a pool and counts ranges and events, which fixes where each table starts, and the second
 * fills in the records with absolute offsets. Both passes must walk anims, ranges and events in
 * the same order, since names are matched to records by running indices.
 */
#include "AnimScriptWriter.h"

#include "FileSys.h"
#include "IniWriter.h"
#include "VNAnimScript.h"

#include <cstring>

std::string AnimScriptWriter_Bad(const AnimScriptDesc& script)
{
    static const char* const cycleNames[] = {"stop", "loop", "rebound"};
    IniWriter ini;
    ini.Comment("Animation script: anims, their frame ranges (first-end,divisor) and events.");
    if (!script.mesh.empty())
        ini.Key("mesh", script.mesh);
    if (!script.skeleton.empty())
        ini.Key("skeleton", script.skeleton);
    for (const AnimScriptAnimDesc& anim : script.anims)
    {
        ini.Section(anim.name);
        // A cycle value of 3 or more is written as "stop" so that the name table is not read past
        // its end.
        ini.Key("cycle", cycleNames[anim.cycle < 3 ? anim.cycle : 0]);
        for (const AnimScriptRangeDesc& range : anim.ranges)
        {
            // A range from frame 0 to 10 with divisor 2 becomes the line "0-10,2".
            ini.Line(std::to_string(range.firstFrame) + "-" + std::to_string(range.endFrame) + "," +
                     std::to_string(range.divisor));
            for (const AnimScriptEventDesc& event : range.events)
                ini.Key("event",
                        {event.name, std::to_string(event.firstFrame) + "-" + std::to_string(event.lastFrame)});
        }
    }
    return ini.Text();
}

// The names in the order the text's parse meets them, each spelling once without regard to case.
class WasNamePool
{
  public:
    // Returns the name's offset in the pool, adding the name only when no equal one is there.
    // After "walk" at 0, "run" goes to 5 because the terminator counts, and "WALK" gives 0 again
    // with the first spelling kept.
    uint32_t Add(const std::string& name)
    {
        for (size_t i = 0; i < names.size(); i++)
        {
            if (FileSys_CompareNames(names[i].c_str(), name.c_str()) == 0)
                return offsets[i];
        }
        names.push_back(name);
        offsets.push_back(size);
        size += (uint32_t)name.size() + 1;
        return offsets.back();
    }
    std::vector<std::string> names;
    std::vector<uint32_t> offsets; // from the start of the pool
    uint32_t size = 0;
};

// Copies the raw bytes of a record, which avoids any alignment demand on the target. The buffer
// must already reach at + sizeof(T), as nothing here grows it.
template <typename T> static void AnimScriptWriter_Put(std::vector<uint8_t>* pBytes, size_t at, const T& value)
{
    std::memcpy(pBytes->data() + at, &value, sizeof(T));
}

std::vector<uint8_t> AnimScriptWriter_Was(const AnimScriptDesc& script)
{
    WasNamePool pool;
    // Empty names point at the pool's closing empty string.
    const uint32_t none = 0xFFFFFFFF;
    // The order of these Add calls decides the pool's layout: mesh, skeleton, then each anim
    // followed by the events of its ranges.
    uint32_t mesh = script.mesh.empty() ? none : pool.Add(script.mesh);
    uint32_t skeleton = script.skeleton.empty() ? none : pool.Add(script.skeleton);
    std::vector<uint32_t> animNames;
    // One entry per event across the whole script, including repeated names, so the second pass
    // can index it with a plain counter.
    std::vector<uint32_t> eventNames;
    size_t nmbrOfRanges = 0;
    for (const AnimScriptAnimDesc& anim : script.anims)
    {
        animNames.push_back(pool.Add(anim.name));
        for (const AnimScriptRangeDesc& range : anim.ranges)
        {
            nmbrOfRanges++;
            for (const AnimScriptEventDesc& event : range.events)
                eventNames.push_back(pool.Add(event.name));
        }
    }

    // The tables follow one another without gaps. The pool has to be complete here, because its
    // size sets the end of the image.
    size_t animsAt = sizeof(WasFileHeader);
    size_t rangesAt = animsAt + script.anims.size() * sizeof(WasFileAnim);
    size_t eventsAt = rangesAt + nmbrOfRanges * sizeof(WasFileRange);
    size_t poolAt = eventsAt + eventNames.size() * sizeof(WasFileEvent);
    size_t closingAt = poolAt + pool.size;
    // As long as the text form's figure: one byte past the closing empty string.
    std::vector<uint8_t> bytes(closingAt + 2, 0);
    auto poolOffset = [&](uint32_t at) { return (uint32_t)(at == none ? closingAt : poolAt + at); };

    WasFileHeader header = {};
    header.meshNameOffset = poolOffset(mesh);
    header.skeletonNameOffset = poolOffset(skeleton);
    header.nmbrOfAnims = (uint16_t)script.anims.size();
    AnimScriptWriter_Put(&bytes, 0, header);

    // These two count across all anims and are not reset per anim, since each table is one flat
    // array for the whole script.
    size_t range = 0;
    size_t event = 0;
    for (size_t a = 0; a < script.anims.size(); a++)
    {
        const AnimScriptAnimDesc& anim = script.anims[a];
        WasFileAnim record = {};
        record.nameOffset = poolOffset(animNames[a]);
        record.nmbrOfRanges = (int16_t)anim.ranges.size();
        record.cycle = anim.cycle;
        record.rangesOffset = (uint32_t)(rangesAt + range * sizeof(WasFileRange));
        for (const AnimScriptRangeDesc& r : anim.ranges)
        {
            // The end frame is not counted: ranges 0-10 and 20-25 add up to 15 frames. The sum is
            // kept in 16 bits.
            record.totalFrames = (uint16_t)(record.totalFrames + (r.endFrame - r.firstFrame));
            WasFileRange rangeRecord = {};
            rangeRecord.firstFrame = r.firstFrame;
            rangeRecord.endFrame = r.endFrame;
            rangeRecord.divisor = r.divisor;
            rangeRecord.nmbrOfEvents = (int16_t)r.events.size();
            // A range without events gets the position where the next event would go, with a count
            // of zero.
            rangeRecord.eventsOffset = (uint32_t)(eventsAt + event * sizeof(WasFileEvent));
            AnimScriptWriter_Put(&bytes, rangesAt + range * sizeof(WasFileRange), rangeRecord);
            range++;
            for (const AnimScriptEventDesc& e : r.events)
            {
                WasFileEvent eventRecord = {poolOffset(eventNames[event]), e.firstFrame, e.lastFrame};
                AnimScriptWriter_Put(&bytes, eventsAt + event * sizeof(WasFileEvent), eventRecord);
                event++;
            }
        }
        // Written after the loop over the ranges, because totalFrames is complete only then.
        AnimScriptWriter_Put(&bytes, animsAt + a * sizeof(WasFileAnim), record);
    }
    // The extra byte copies each name's terminator, which the pool offsets already allow for.
    for (size_t i = 0; i < pool.names.size(); i++)
        std::memcpy(bytes.data() + poolAt + pool.offsets[i], pool.names[i].c_str(), pool.names[i].size() + 1);
    return bytes;
}
