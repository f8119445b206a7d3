// Animation scripts: the named moves (anims) of an animated character, each a list of frame ranges of its
// key-frame animation with a rate, what happens at its end (stop, loop, rebound) and the named events that fire
// on its frames. Script data is loaded once per name, from a prebuilt "<name>.was" or else a text "<name>.bad",
// into one block of this build's records, and shared by use count; each character owns a small instance that
// starts, blends and advances anims, poses the character's Animation and reports the events it crossed.
#pragma once

#include "Types.h"

#include <cstddef>

class Animation;

// ---- The ".was" file (little-endian; every offset counts bytes from the start of the file) ----
struct WasFileHeader
{
    uint32 meshNameOffset;
    uint32 skeletonNameOffset;
    uint16 nmbrOfAnims; // WasFileAnim records follow the header
    uint8 reserved[6];
};
struct WasFileAnim
{
    uint32 nameOffset;
    int16 nmbrOfRanges; // 0 or below: the anim has no ranges
    uint16 totalFrames;
    int16 reserved0;
    uint8 cycle; // VNANIM_CYCLE_*
    uint8 reserved1;
    uint32 rangesOffset; // WasFileRange[nmbrOfRanges]
};
struct WasFileRange
{
    int16 firstFrame;
    int16 endFrame;
    int16 divisor;
    int16 nmbrOfEvents;
    uint32 eventsOffset; // WasFileEvent[nmbrOfEvents]
    uint32 otherOffset;  // converted at load, not read
};
struct WasFileEvent
{
    uint32 nameOffset;
    int16 firstFrame;
    int16 lastFrame;
};
static_assert(sizeof(WasFileHeader) == 16 && offsetof(WasFileHeader, nmbrOfAnims) == 8, ".was header layout");
static_assert(sizeof(WasFileAnim) == 16 && offsetof(WasFileAnim, cycle) == 10 &&
                  offsetof(WasFileAnim, rangesOffset) == 12,
              ".was anim layout");
static_assert(sizeof(WasFileRange) == 16 && offsetof(WasFileRange, eventsOffset) == 8, ".was range layout");
static_assert(sizeof(WasFileEvent) == 8, ".was event layout");

#define VNANIM_CYCLE_STOP 0
#define VNANIM_CYCLE_LOOP 1
#define VNANIM_CYCLE_REBOUND 2

// ---- The script data block, the same records whether read from ".was" or built from ".bad" ----
struct VNAnimEvent
{
    const char* pName;
    int16 firstFrame;
    int16 lastFrame;
};

struct VNAnimRange
{
    int16 firstFrame;
    int16 endFrame; // the range is left when the frame reaches it
    int16 divisor;  // plays at 1/divisor of the normal rate; 0 means 1
    int16 nmbrOfEvents;
    VNAnimEvent* pEvents;
    void* pReserved;
};

struct VNAnim
{
    const char* pName;
    int16 nmbrOfRanges;
    uint16 totalFrames; // the sum of (end - first) over its ranges
    int16 reserved0;
    uint8 cycle; // VNANIM_CYCLE_*
    uint8 reserved1;
    VNAnimRange* pAnimRanges; // NULL when it has no ranges
};

struct VNAnimScriptHeader
{
    const char* pMeshName;
    const char* pSkeletonName;
    uint16 nmbrOfAnims;
    uint8 reserved[6];
    // The anims follow the header.
    VNAnim* GetAnims() { return (VNAnim*)(this + 1); }
};
static_assert(sizeof(VNAnimScriptHeader) % alignof(VNAnim) == 0, "the anims follow the header");

#define VNANIMSCRIPT_NAME_SIZE 32
#define VNANIMSCRIPT_MAX_SCRIPTS 256

struct VNAnimScriptData
{
    char name[VNANIMSCRIPT_NAME_SIZE]; // the name given to VNAnimScript::Init, cut to 31 characters
    int32 useCount;
    int32 dataSize; // of the block as its file lays it out: a ".was" file's length, or the ".bad" figure
    int32 reserved[2];
    VNAnimScriptHeader* pData; // owned
};

class VNAnimScript
{
  public:
    VNAnimScriptData* pScript;
    VNAnim* pCurrentAnim; // NULL until SetAnim
    VNAnim* pTweenAnim;   // target of the running blend
    float currentFrame;
    float tweenFrame; // the tween anim's first frame
    float step;       // 1/divisor of the current range; its sign is the direction; 0 = stopped
    int16 loopCount;
    int16 lastWholeFrame; // the frame truncated at the start of the last Advance; -1 after SetAnim
    int16 tweenUpdates;   // updates left in the running blend
    uint16 rangeIndex;

    // Binds to the script of that name (used whole, extension included), loading it on first use.
    void Init(const char* pFilename);
    void Destroy();
    // The first anim of that name without regard to case; NULL for a missing or empty name.
    VNAnim* GetAnim(const char* pAnimName);
    // Starts an anim at once.
    void SetAnim(VNAnim* pVNAnim);
    // Blends from the current pose into the first frame of pToAnim over nmbrOfTweenFrames updates.
    void TweenAnim(VNAnim* pToAnim, int16 nmbrOfTweenFrames);
    // One update step.
    void Advance();
    // Poses the animation from the current frame, or one blend step towards the tween anim; the frame handed
    // over is clamped to the animation's frames.
    void ApplyToAnimation(Animation* pAnimation);
    // The n-th event (from 0) whose span holds the whole frame the last Advance moved to, or NULL.
    const char* GetEvent(int32 n);
};

void VNAnimScript_InitModule();
void VNAnimScript_DeinitModule();
bool VNAnimScript_IsInitialised();
int32 VNAnimScript_GetNmbrOfScripts();
