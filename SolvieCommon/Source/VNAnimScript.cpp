/*
 * Loads animation scripts into shared, use-counted blocks and plays them through small
 * per-character instances. VNAnimScript::Init looks the name up in the module's pool and, when it
 * is new, builds one block from the binary or the text form; both loaders count the records first,
 * allocate once, then fill. After that an instance only points into the block: GetAnim finds an
 * anim, SetAnim or TweenAnim starts it, and each update runs Advance, ApplyToAnimation and
 * GetEvent on the instance's own frame state. The module must be initialised before the first
 * Init, and Destroy gives the use back, the last one freeing the block.
 */
#include "VNAnimScript.h"

#include "Animation.h"
#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "ImageFixup.h"
#include "PtrListDL.h"
#include "Str.h"
#include "TyndoIni.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// One entry per loaded script name. Instances keep pointers to these entries, so an entry is
// removed only when its use count has run out or its load failed.
static PtrListDL<VNAnimScriptData> gScriptPool;

// A second call asserts and leaves the running pool as it is, so entries that instances point to
// survive it.
void VNAnimScript_InitModule()
{
    ASSERT(!gScriptPool.IsInitialised(), "VNAnimScript_InitModule: Module already initialised");
    if (gScriptPool.IsInitialised())
        return;
    gScriptPool.Init(VNANIMSCRIPT_MAX_SCRIPTS);
}

// Script blocks are freed by VNAnimScript::Destroy, not here, so instances have to be destroyed
// first; Destroy also still needs the pool to remove its entry.
void VNAnimScript_DeinitModule()
{
    gScriptPool.Deinit();
}

bool VNAnimScript_IsInitialised()
{
    return gScriptPool.IsInitialised();
}

int32 VNAnimScript_GetNmbrOfScripts()
{
    return gScriptPool.IsInitialised() ? gScriptPool.GetNmbrOfUsed() : 0;
}

// ---- The data block ----

// Records of a block: the header, then the anims, ranges and events, then the names.
struct ScriptCounts
{
    // The counts are 64-bit because the sums can outgrow 32 bits: up to 65535 anims may each name
    // up to 32767 ranges, and file tables may overlap, so the file's length does not bound them.
    int64 nmbrOfAnims;
    int64 nmbrOfRanges;
    int64 nmbrOfEvents;
    int64 nmbrOfChars;
};

// Pointers into one allocation. pHeader is its start, so freeing the header frees the anims,
// ranges, events and names with it.
struct ScriptBlock
{
    VNAnimScriptHeader* pHeader;
    VNAnimRange* pRanges;
    VNAnimEvent* pEvents;
    char* pChars;
};

// Lays the parts out one after another, the pointer-bearing records first and the chars, which
// need no alignment, last. With 8-byte pointers a header, an anim and a range take 24 bytes each
// and an event 16: 2 anims, 3 ranges and 4 events put the ranges at 72, the events at 144 and the
// names at 208.
static ScriptBlock VNAnimScript_AllocBlock(const ScriptCounts* pCounts)
{
    size_t rangesAt = sizeof(VNAnimScriptHeader) + (size_t)pCounts->nmbrOfAnims * sizeof(VNAnim);
    size_t eventsAt = rangesAt + (size_t)pCounts->nmbrOfRanges * sizeof(VNAnimRange);
    size_t charsAt = eventsAt + (size_t)pCounts->nmbrOfEvents * sizeof(VNAnimEvent);
    size_t size = charsAt + (size_t)pCounts->nmbrOfChars;
    uint8* pBlock = (uint8*)Heap_MemAlloc(size);
    // Both loaders rely on the zeroes: ranges and events that are absent stay NULL, the text
    // loader counts its anims, ranges and events up from 0, and an anim without a cycle line is
    // left at VNANIM_CYCLE_STOP.
    std::memset(pBlock, 0, size);
    ScriptBlock block;
    block.pHeader = (VNAnimScriptHeader*)pBlock;
    block.pRanges = (VNAnimRange*)(pBlock + rangesAt);
    block.pEvents = (VNAnimEvent*)(pBlock + eventsAt);
    block.pChars = (char*)(pBlock + charsAt);
    return block;
}

// ---- ".was": the prebuilt image, checked, then turned into the block; the names stay in a copy of it ----

static bool VNAnimScript_CheckWas(ImageFixup* pFixup, ScriptCounts* pCounts)
{
    std::memset(pCounts, 0, sizeof(*pCounts));
    // Has to come first: the header fields read below lie within these 16 bytes.
    if (pFixup->GetLength() < (int32)sizeof(WasFileHeader))
        return pFixup->Fail("length >= 16", Str_Printf("the file is too short (%d bytes)", pFixup->GetLength()));
    uint32 mesh, skeleton;
    if (!pFixup->ReadOffset(offsetof(WasFileHeader, meshNameOffset), &mesh) || !pFixup->CheckName(mesh, "mesh name") ||
        !pFixup->ReadOffset(offsetof(WasFileHeader, skeletonNameOffset), &skeleton) ||
        !pFixup->CheckName(skeleton, "skeleton name"))
        return false;
    int32 nmbrOfAnims = pFixup->ReadUInt16(offsetof(WasFileHeader, nmbrOfAnims));
    if (!pFixup->CheckTable(sizeof(WasFileHeader), nmbrOfAnims, sizeof(WasFileAnim), "anim table"))
        return false;
    pCounts->nmbrOfAnims = nmbrOfAnims;
    for (int32 a = 0; a < nmbrOfAnims; a++)
    {
        uint32 anim = (uint32)(sizeof(WasFileHeader) + (size_t)a * sizeof(WasFileAnim));
        uint32 name, ranges;
        if (!pFixup->ReadOffset(anim + offsetof(WasFileAnim, nameOffset), &name) ||
            !pFixup->CheckName(name, "anim %d", a) ||
            !pFixup->ReadOffset(anim + offsetof(WasFileAnim, rangesOffset), &ranges))
            return false;
        int32 nmbrOfRanges = pFixup->ReadInt16(anim + offsetof(WasFileAnim, nmbrOfRanges));
        // VNAnimScript_ResolveWas skips on the same condition; if one changed alone, the counts
        // and the filled records would no longer agree.
        if (nmbrOfRanges <= 0)
            continue; // stands still
        if (!pFixup->CheckTable(ranges, nmbrOfRanges, sizeof(WasFileRange), "anim %d ranges", a))
            return false;
        // Counted per reference: when two anims name the same range table it is added twice, and
        // each anim gets its own copy in the block.
        pCounts->nmbrOfRanges += nmbrOfRanges;
        for (int32 r = 0; r < nmbrOfRanges; r++)
        {
            uint32 range = ranges + (uint32)((size_t)r * sizeof(WasFileRange));
            // The value of other goes nowhere, but an offset that ReadOffset refuses still rejects
            // the file.
            uint32 events, other;
            if (!pFixup->ReadOffset(range + offsetof(WasFileRange, eventsOffset), &events) ||
                !pFixup->ReadOffset(range + offsetof(WasFileRange, otherOffset), &other))
                return false;
            int32 nmbrOfEvents = pFixup->ReadInt16(range + offsetof(WasFileRange, nmbrOfEvents));
            if (nmbrOfEvents <= 0)
                continue;
            if (!pFixup->CheckTable(events, nmbrOfEvents, sizeof(WasFileEvent), "anim %d range %d events", a, r))
                return false;
            pCounts->nmbrOfEvents += nmbrOfEvents;
            for (int32 e = 0; e < nmbrOfEvents; e++)
            {
                uint32 event = events + (uint32)((size_t)e * sizeof(WasFileEvent));
                if (!pFixup->ReadOffset(event + offsetof(WasFileEvent, nameOffset), &name) ||
                    !pFixup->CheckName(name, "anim %d range %d event %d", a, r, e))
                    return false;
            }
        }
    }
    // Room for the whole file, since the names are kept by copying the image entire; a name at
    // file offset 40 is then simply at pChars + 40.
    pCounts->nmbrOfChars = pFixup->GetLength();
    return true;
}

// Turns the file's offsets into pointers. It may run only after VNAnimScript_CheckWas has accepted
// the same image and produced these counts.
static VNAnimScriptHeader* VNAnimScript_ResolveWas(ImageFixup* pFixup, const ScriptCounts* pCounts)
{
    ScriptBlock block = VNAnimScript_AllocBlock(pCounts);
    std::memcpy(block.pChars, pFixup->GetImage(), (size_t)pFixup->GetLength());
    // Names point into the block's copy and not into the fixup's image, because the caller frees
    // that image right after this.
    const char* pImage = block.pChars;
    VNAnimScriptHeader* pHeader = block.pHeader;
    pHeader->pMeshName = pImage + pFixup->ReadUInt32(offsetof(WasFileHeader, meshNameOffset));
    pHeader->pSkeletonName = pImage + pFixup->ReadUInt32(offsetof(WasFileHeader, skeletonNameOffset));
    pHeader->nmbrOfAnims = pFixup->ReadUInt16(offsetof(WasFileHeader, nmbrOfAnims));
    // The two cursors run on across all anims, which makes each anim's ranges and each range's
    // events consecutive in the block.
    VNAnimRange* pRange = block.pRanges;
    VNAnimEvent* pEvent = block.pEvents;
    for (int32 a = 0; a < pHeader->nmbrOfAnims; a++)
    {
        uint32 anim = (uint32)(sizeof(WasFileHeader) + (size_t)a * sizeof(WasFileAnim));
        VNAnim* pAnim = &pHeader->GetAnims()[a];
        pAnim->pName = pImage + pFixup->ReadUInt32(anim + offsetof(WasFileAnim, nameOffset));
        pAnim->nmbrOfRanges = pFixup->ReadInt16(anim + offsetof(WasFileAnim, nmbrOfRanges));
        pAnim->totalFrames = pFixup->ReadUInt16(anim + offsetof(WasFileAnim, totalFrames));
        pAnim->reserved0 = pFixup->ReadInt16(anim + offsetof(WasFileAnim, reserved0));
        pAnim->cycle = pFixup->ReadUInt8(anim + offsetof(WasFileAnim, cycle));
        pAnim->reserved1 = pFixup->ReadUInt8(anim + offsetof(WasFileAnim, reserved1));
        // The count is stored as the file has it, possibly negative, and pAnimRanges stays NULL;
        // the playing code therefore tests for a count above 0 before touching the ranges.
        if (pAnim->nmbrOfRanges <= 0)
            continue;
        pAnim->pAnimRanges = pRange;
        uint32 ranges = pFixup->ReadUInt32(anim + offsetof(WasFileAnim, rangesOffset));
        for (int32 r = 0; r < pAnim->nmbrOfRanges; r++, pRange++)
        {
            uint32 range = ranges + (uint32)((size_t)r * sizeof(WasFileRange));
            pRange->firstFrame = pFixup->ReadInt16(range + offsetof(WasFileRange, firstFrame));
            pRange->endFrame = pFixup->ReadInt16(range + offsetof(WasFileRange, endFrame));
            pRange->divisor = pFixup->ReadInt16(range + offsetof(WasFileRange, divisor));
            pRange->nmbrOfEvents = pFixup->ReadInt16(range + offsetof(WasFileRange, nmbrOfEvents));
            if (pRange->nmbrOfEvents <= 0)
                continue;
            pRange->pEvents = pEvent;
            uint32 events = pFixup->ReadUInt32(range + offsetof(WasFileRange, eventsOffset));
            for (int32 e = 0; e < pRange->nmbrOfEvents; e++, pEvent++)
            {
                uint32 event = events + (uint32)((size_t)e * sizeof(WasFileEvent));
                pEvent->pName = pImage + pFixup->ReadUInt32(event + offsetof(WasFileEvent, nameOffset));
                pEvent->firstFrame = pFixup->ReadInt16(event + offsetof(WasFileEvent, firstFrame));
                pEvent->lastFrame = pFixup->ReadInt16(event + offsetof(WasFileEvent, lastFrame));
            }
        }
    }
    return pHeader;
}

static VNAnimScriptHeader* VNAnimScript_LoadWas(const char* pFileName, int32* pDataSize)
{
    int32 length = 0;
    uint8* pImage = (uint8*)FileSys_Load(pFileName, &length, NULL, -1);
    if (!pImage)
        return NULL;
    VNAnimScriptHeader* pHeader = NULL;
    {
        // The inner scope ends the fixup, which works on pImage, before the image is freed.
        ImageFixup fixup(pImage, length, Str_Printf("VNAnimScript::Init: %s", pFileName), false);
        ScriptCounts counts;
        if (VNAnimScript_CheckWas(&fixup, &counts))
            pHeader = VNAnimScript_ResolveWas(&fixup, &counts);
    }
    Heap_MemFree(pImage);
    *pDataSize = length;
    return pHeader;
}

// ---- ".bad": the text form, read with the INI reader in two passes over its lines ----

// Names of a ".bad" script: each distinct name once (compared without regard to case, the first spelling
// kept), found through a hash of the folded name.
struct BadStringPool
{
    // The character area of the script block, so pooled names live as long as the script; only the
    // slots are temporary.
    char* pChars;
    int32 used;
    int32* pSlots; // offsets into pChars, -1 free
    // The number of slots less one. The number is a power of two, so a hash ANDed with the mask is
    // a valid slot.
    uint32 mask;
};

// FNV-1a over the name with A-Z folded to a-z. Names that FileSys_CompareNames treats as equal
// must hash alike, or VNAnimScript_PoolAdd would start its search in the wrong slot and store a
// second copy.
static uint32 VNAnimScript_HashName(const char* pName)
{
    uint32 hash = 2166136261u;
    for (const unsigned char* p = (const unsigned char*)pName; *p; p++)
    {
        unsigned char c = (*p >= 'A' && *p <= 'Z') ? (unsigned char)(*p + ('a' - 'A')) : *p;
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// Open addressing with linear probing. The search ends because VNAnimScript_LoadBad makes at least
// twice as many slots as names, so a free one is always met. Adding "walk", "run" and "Walk"
// stores the first two at offsets 0 and 5, leaves used at 9 and returns the first entry for the
// third.
static const char* VNAnimScript_PoolAdd(BadStringPool* pPool, const char* pName)
{
    uint32 i = VNAnimScript_HashName(pName) & pPool->mask;
    while (pPool->pSlots[i] >= 0)
    {
        const char* pEntry = pPool->pChars + pPool->pSlots[i];
        if (FileSys_CompareNames(pEntry, pName) == 0)
            return pEntry;
        i = (i + 1) & pPool->mask;
    }
    pPool->pSlots[i] = pPool->used;
    char* pEntry = pPool->pChars + pPool->used;
    size_t length = std::strlen(pName);
    std::memcpy(pEntry, pName, length + 1);
    pPool->used += (int32)length + 1;
    return pEntry;
}

// What the parse of one line needs; pass 1 (pBlock NULL) only counts.
struct BadParse
{
    const char* pFileName;
    // Upper limits for the block: repeated names are counted each time, and events are counted
    // even when pass 2 ends up ignoring them.
    ScriptCounts counts;
    int64 nmbrOfNames;
    ScriptBlock* pBlock;
    BadStringPool pool;
    // Set in pass 2 only. Ranges, events and cycles go to this anim, the last one started.
    VNAnim* pCurAnim;
    VNAnim* pNextAnim;
    VNAnimRange* pNextRange;
    VNAnimEvent* pNextEvent;
};

static bool VNAnimScript_KeyIs(const char* pKey, const char* pName)
{
    return FileSys_CompareNames(pKey, pName) == 0;
}

// Reads up to three numbers written "first-end,divisor" as "%d-%d,%d" would; returns how many were read.
static int32 VNAnimScript_ReadFrames(const char* pText, int32* pValues)
{
    // "10-25,2" gives 10, 25, 2 and returns 3; "10" returns 1; "10,2" also returns 1, because a
    // "-" has to come before the second number. Entries past the returned count are left unset, so
    // callers must test it.
    int32 count = 0;
    const char* p = pText;
    const char separators[3] = {0, '-', ','};
    for (int32 i = 0; i < 3; i++)
    {
        if (i > 0)
        {
            if (*p != separators[i])
                break;
            p++;
        }
        char* pEnd;
        long value = std::strtol(p, &pEnd, 10);
        if (pEnd == p)
            break;
        // Where long is 64 bits wide a number can exceed int32; it is clamped before the cast so
        // that it does not wrap.
        if (value > INT_MAX)
            value = INT_MAX;
        if (value < INT_MIN)
            value = INT_MIN;
        pValues[count++] = (int32)value;
        p = pEnd;
    }
    return count;
}

// In pass 1 the name is only measured, terminator included, and the result is NULL; in pass 2 it
// is the pooled copy, which replaces the reader's temporary string.
static const char* VNAnimScript_AddName(BadParse* pParse, const char* pName)
{
    if (!pParse->pBlock)
    {
        pParse->counts.nmbrOfChars += (int64)std::strlen(pName) + 1;
        pParse->nmbrOfNames++;
        return NULL;
    }
    return VNAnimScript_PoolAdd(&pParse->pool, pName);
}

// Reached both from a section line and from an "anim" key, so the two spellings build the same
// record. Making the new anim current closes the earlier one, which keeps the ranges of each anim
// consecutive.
static void VNAnimScript_StartAnim(BadParse* pParse, const char* pName)
{
    const char* pPooled = VNAnimScript_AddName(pParse, pName);
    if (!pParse->pBlock)
    {
        pParse->counts.nmbrOfAnims++;
        return;
    }
    VNAnim* pAnim = pParse->pNextAnim++;
    pAnim->pName = pPooled;
    pParse->pBlock->pHeader->nmbrOfAnims++;
    pParse->pCurAnim = pAnim;
}

// A mesh or skeleton name: the text from its last "." is dropped unless it is the kept extension.
static const char* VNAnimScript_FileName(BadParse* pParse, const char* pValue, const char* pKeep)
{
    char name[1024];
    std::snprintf(name, sizeof(name), "%s", pValue);
    // With ".mdl" kept, "body.mdl" stays whole, "body.tmp" becomes "body", and a name without a
    // dot is unchanged. Both passes cut the name alike, so the length counted is the length
    // stored.
    char* pDot = std::strrchr(name, '.');
    if (pDot && FileSys_CompareNames(pDot, pKeep) != 0)
        *pDot = 0;
    return VNAnimScript_AddName(pParse, name);
}

static bool VNAnimScript_AddRange(BadParse* pParse, const char* pKey)
{
    if (!pParse->pBlock)
    {
        pParse->counts.nmbrOfRanges++;
        return true;
    }
    // Pass 1 counts without asking for an anim, so a misplaced range is reported once, in pass 2.
    VNAnim* pCurAnim = pParse->pCurAnim;
    if (!(pCurAnim != NULL))
    {
        Assert_Fail("pCurAnim != NULL", Str_Printf("A range was found before an anim keyword in %s", pParse->pFileName),
                    __FILE__, __LINE__);
        return false;
    }
    int32 values[3];
    // VNAnimScript_ParseLine sends only keys that begin with a digit, so at least the first number
    // is always read and values[0] is set.
    int32 count = VNAnimScript_ReadFrames(pKey, values);
    VNAnimRange* pRange = pParse->pNextRange++;
    pRange->firstFrame = (int16)values[0];
    // A lone number gives an empty range, end equal to first, which adds nothing to totalFrames
    // and which Advance leaves on its next moving step.
    pRange->endFrame = (int16)(count >= 2 ? values[1] : values[0]);
    pRange->divisor = (int16)(count >= 3 ? values[2] : 1);
    // Set before any event is known; the events that follow this line are written from here on.
    pRange->pEvents = pParse->pNextEvent;
    if (pCurAnim->nmbrOfRanges <= 0)
        pCurAnim->pAnimRanges = pRange;
    pCurAnim->nmbrOfRanges++;
    // Frames are summed without regard to the divisor: "0-10" and "20-25,2" make 10 + 5 = 15.
    pCurAnim->totalFrames = (uint16)(pCurAnim->totalFrames + (pRange->endFrame - pRange->firstFrame));
    return true;
}

static bool VNAnimScript_AddEvent(BadParse* pParse, const TyndoIniLine* pLine)
{
    const char* pName;
    const char* pFrames;
    bool bHasName = pLine->ReadString(0, &pName);
    if (!pParse->pBlock)
    {
        if (bHasName)
            VNAnimScript_AddName(pParse, pName);
        // Counted before its frames are looked at, so an event that pass 2 ignores merely leaves
        // an unused record in the block.
        pParse->counts.nmbrOfEvents++;
        return true;
    }
    VNAnim* pCurAnim = pParse->pCurAnim;
    if (!(pCurAnim != NULL))
    {
        Assert_Fail("pCurAnim != NULL", "An event was found before an anim keyword", __FILE__, __LINE__);
        return false;
    }
    int32 values[3];
    // Frames are read only when both the name and the second value exist; otherwise the count is 0
    // and the line is dropped before values or pFrames is used.
    int32 count = bHasName && pLine->ReadString(1, &pFrames) ? VNAnimScript_ReadFrames(pFrames, values) : 0;
    if (count < 1)
        return true; // no frames: ignored
    int32 first = values[0];
    int32 last = count >= 2 ? values[1] : values[0];
    for (int32 i = 0; i < pCurAnim->nmbrOfRanges; i++)
    {
        // The first range that holds the whole span takes the event, both ends included. With
        // ranges 0-10 and 10-20, an event 2-4 goes to the first, while 8-12 fits neither and is
        // dropped.
        VNAnimRange* pRange = &pCurAnim->pAnimRanges[i];
        if (pRange->firstFrame > first || pRange->endFrame < last)
            continue;
        // Events are written in file order, so a range's events must follow it and come before the next range.
        if (!(pParse->pNextEvent == &pRange->pEvents[pRange->nmbrOfEvents]))
        {
            // Event lines belong directly below their range. If 0-10 and 10-20 are listed
            // together, both start at the same event record; once 0-10 has taken an event, one at
            // frame 15 lands here and the load fails.
            Assert_Fail("pNextEvent == &pCurAnim->pAnimRanges[i].pEvents[pCurAnim->pAnimRanges[i].nmbrOfEvents]",
                        "Internal Error", __FILE__, __LINE__);
            return false;
        }
        VNAnimEvent* pEvent = pParse->pNextEvent++;
        pEvent->pName = VNAnimScript_AddName(pParse, pName);
        pEvent->firstFrame = (int16)first;
        pEvent->lastFrame = (int16)last;
        pRange->nmbrOfEvents++;
        return true;
    }
    return true; // no range holds it: ignored
}

static bool VNAnimScript_SetCycle(BadParse* pParse, const TyndoIniLine* pLine)
{
    if (!pParse->pBlock)
        return true;
    if (!(pParse->pCurAnim != NULL))
    {
        Assert_Fail("pCurAnim != NULL", "A cycle was found before an anim keyword", __FILE__, __LINE__);
        return false;
    }
    // A line without a value keeps the empty string, which matches no cycle type and so ends in
    // the failing branch below.
    const char* pValue = "";
    pLine->ReadString(0, &pValue);
    if (VNAnimScript_KeyIs(pValue, "loop"))
        pParse->pCurAnim->cycle = VNANIM_CYCLE_LOOP;
    else if (VNAnimScript_KeyIs(pValue, "rebound"))
        pParse->pCurAnim->cycle = VNANIM_CYCLE_REBOUND;
    else if (VNAnimScript_KeyIs(pValue, "stop"))
        pParse->pCurAnim->cycle = VNANIM_CYCLE_STOP;
    else
    {
        // Returning false stops pass 2, and VNAnimScript_LoadBad then gives up the whole script.
        Assert_Fail("0", Str_Printf("Warning: unknown cycle type: %s", pValue), __FILE__, __LINE__);
        return false;
    }
    return true;
}

static bool VNAnimScript_ParseLine(BadParse* pParse, const TyndoIniLine* pLine)
{
    // The section comes before the key of the same line, so that a key written after the "]"
    // already applies to the anim just opened.
    if (pLine->GetSection())
        VNAnimScript_StartAnim(pParse, pLine->GetSection());
    const char* pKey = pLine->GetKey();
    if (!pKey)
        return true;
    const char* pValue;
    if (VNAnimScript_KeyIs(pKey, "anim"))
    {
        // An anim without a name is still created and collects its ranges, but GetAnim never
        // returns it, since it turns empty names away.
        if (!pLine->ReadString(0, &pValue))
            pValue = "";
        VNAnimScript_StartAnim(pParse, pValue);
    }
    else if (VNAnimScript_KeyIs(pKey, "mesh") || VNAnimScript_KeyIs(pKey, "skeleton"))
    {
        if (!pLine->ReadString(0, &pValue))
            return true;
        bool bMesh = VNAnimScript_KeyIs(pKey, "mesh");
        const char* pName = VNAnimScript_FileName(pParse, pValue, bMesh ? ".mdl" : ".anm");
        if (pParse->pBlock && bMesh)
            pParse->pBlock->pHeader->pMeshName = pName;
        else if (pParse->pBlock)
            pParse->pBlock->pHeader->pSkeletonName = pName;
    }
    else if (pKey[0] >= '0' && pKey[0] <= '9')
        return VNAnimScript_AddRange(pParse, pKey);
    else if (VNAnimScript_KeyIs(pKey, "event"))
        return VNAnimScript_AddEvent(pParse, pLine);
    else if (VNAnimScript_KeyIs(pKey, "cycle"))
        return VNAnimScript_SetCycle(pParse, pLine);
    // Lines with an unknown key end here too and are passed over.
    return true;
}

// Runs the same line handling for both passes; pBlock alone tells them apart. The first failing
// line ends the pass.
static bool VNAnimScript_ParsePass(TyndoIni* pIni, BadParse* pParse)
{
    for (int32 i = 0; i < pIni->GetNmbrOfLines(); i++)
    {
        if (!VNAnimScript_ParseLine(pParse, pIni->GetLine(i)))
            return false;
    }
    return true;
}

static VNAnimScriptHeader* VNAnimScript_LoadBad(const char* pFileName, int32* pDataSize)
{
    TyndoIni ini;
    if (!ini.Open(pFileName))
        return NULL;
    BadParse parse;
    std::memset(&parse, 0, sizeof(parse));
    parse.pFileName = pFileName;
    // The result can be left aside: with pBlock NULL the range, event and cycle handlers all
    // return true.
    VNAnimScript_ParsePass(&ini, &parse);

    ScriptCounts counts = parse.counts;
    counts.nmbrOfChars += 1; // the pool ends in an empty string
    ScriptBlock block = VNAnimScript_AllocBlock(&counts);
    // The table is kept at most half full to keep probing short and finite: 5 names stay at 16
    // slots, 10 names need 20 and get 32.
    size_t nmbrOfSlots = 16;
    while ((int64)nmbrOfSlots < 2 * parse.nmbrOfNames)
        nmbrOfSlots *= 2;
    parse.pool.pChars = block.pChars;
    parse.pool.pSlots = (int32*)Heap_MemAlloc(nmbrOfSlots * sizeof(int32));
    // Filling the bytes with 0xFF makes every int32 slot -1, the mark of a free one.
    std::memset(parse.pool.pSlots, 0xFF, nmbrOfSlots * sizeof(int32));
    parse.pool.mask = (uint32)(nmbrOfSlots - 1);
    parse.pBlock = &block;
    parse.pNextAnim = block.pHeader->GetAnims();
    parse.pNextRange = block.pRanges;
    parse.pNextEvent = block.pEvents;
    bool ok = VNAnimScript_ParsePass(&ini, &parse);
    // The slots serve only the search during the parse; the names themselves are in the block.
    Heap_MemFree(parse.pool.pSlots);
    ini.Close();
    if (!ok)
    {
        Heap_MemFree(block.pHeader);
        return NULL;
    }
    // As the block lays out in the file form: 16-byte header, anims and ranges, 8-byte events, then the pool.
    int64 closingAt =
        16 + 16 * counts.nmbrOfAnims + 16 * counts.nmbrOfRanges + 8 * counts.nmbrOfEvents + parse.pool.used;
    *pDataSize = (int32)(closingAt + 2);
    return block.pHeader;
}

// ---- Instances ----

void VNAnimScript::Init(const char* pFilename)
{
    // Cleared before anything can fail, so every early return leaves an unbound instance. An
    // instance that is still bound needs Destroy first, as its pScript is overwritten here without
    // the use being given back.
    pScript = NULL;
    pCurrentAnim = NULL;
    pTweenAnim = NULL;
    currentFrame = 0.0f;
    tweenFrame = 0.0f;
    step = 0.0f;
    loopCount = 0;
    lastWholeFrame = 0;
    tweenUpdates = 0;
    rangeIndex = 0;
    if (!pFilename)
    {
        Assert_Fail("pFilename", "VNAnimScript ::Init pFilename is NULL", __FILE__, __LINE__);
        return;
    }
    ASSERT(gScriptPool.IsInitialised(), "VNAnimScript::Init: Module not initialised");
    if (!gScriptPool.IsInitialised())
        return;
    // Names are kept, and so compared, up to their 31st character.
    char name[VNANIMSCRIPT_NAME_SIZE];
    std::snprintf(name, sizeof(name), "%s", pFilename);
    // The pool's pointer list ends with a NULL. A hit only raises the use count and touches no
    // file.
    for (VNAnimScriptData** pp = gScriptPool.GetFirst(); *pp; pp++)
    {
        if (FileSys_CompareNames((*pp)->name, name) == 0)
        {
            pScript = *pp;
            pScript->useCount++;
            return;
        }
    }

    // The entry is taken before loading, so a pool that cannot give one costs no file work; a
    // failed load hands it back below.
    VNAnimScriptData* pData = gScriptPool.Add();
    if (!pData)
        return;
    std::memset(pData, 0, sizeof(*pData));
    // Own copies: reading a file goes through many temporary strings.
    size_t length = std::strlen(pFilename);
    // Five more bytes hold either extension and its terminating NUL; ".bad" later overwrites
    // ".was" in place.
    char* pFileName = (char*)Heap_MemAlloc(length + 5);
    std::memcpy(pFileName, pFilename, length);
    std::memcpy(pFileName + length, ".was", 5);
    // The prebuilt form wins when both exist. If it exists but fails to load, the text form is not
    // tried.
    if (FileSys_Exists(pFileName, NULL))
        pData->pData = VNAnimScript_LoadWas(pFileName, &pData->dataSize);
    else
    {
        std::memcpy(pFileName + length, ".bad", 5);
        if (FileSys_Exists(pFileName, NULL))
            pData->pData = VNAnimScript_LoadBad(pFileName, &pData->dataSize);
        else
            Assert_Fail("false", Str_Printf("Neither %s%s nor %s.bad in contents.toc", pFilename, ".was", pFilename),
                        __FILE__, __LINE__);
    }
    Heap_MemFree(pFileName);
    if (!pData->pData)
    {
        gScriptPool.Remove(pData);
        return;
    }
    // The cut name is stored, the same form the search above compares with.
    std::memcpy(pData->name, name, sizeof(name));
    pData->useCount = 1;
    pScript = pData;
}

void VNAnimScript::Destroy()
{
    if (!pScript)
        return;
    // Other instances may still be playing from the block, so it is freed only when the last use
    // is gone.
    pScript->useCount--;
    if (pScript->useCount <= 0)
    {
        Heap_MemFree(pScript->pData);
        pScript->pData = NULL;
        gScriptPool.Remove(pScript);
    }
    // The anim pointers lead into the block and must not outlive the binding. With pScript NULL a
    // second Destroy does nothing.
    pScript = NULL;
    pCurrentAnim = NULL;
    pTweenAnim = NULL;
}

// A linear search from the front. The anim returned belongs to the shared block and is valid only
// while the script stays loaded.
VNAnim* VNAnimScript::GetAnim(const char* pAnimName)
{
    if (!pAnimName)
    {
        Assert_Fail("pAnimName", "VNAnimScript::GetAnim(char*) passed a NULL", __FILE__, __LINE__);
        return NULL;
    }
    if (!pAnimName[0] || !pScript)
        return NULL;
    VNAnimScriptHeader* pHeader = pScript->pData;
    for (int32 i = 0; i < pHeader->nmbrOfAnims; i++)
    {
        VNAnim* pAnim = &pHeader->GetAnims()[i];
        if (FileSys_CompareNames(pAnim->pName, pAnimName) == 0)
            return pAnim;
    }
    return NULL;
}

// Divisor 2 gives 0.5 and divisor 0 counts as 1, which avoids the division by zero.
static float VNAnimScript_Step(const VNAnimRange* pRange)
{
    return pRange->divisor != 0 ? 1.0f / (float)pRange->divisor : 1.0f;
}

void VNAnimScript::SetAnim(VNAnim* pVNAnim)
{
    if (!pVNAnim)
    {
        Assert_Fail("pVNAnim", "VNAnimScript::SetAnim passed a NULL", __FILE__, __LINE__);
        return;
    }
    pCurrentAnim = pVNAnim;
    rangeIndex = 0;
    // No frame of the anim truncates to -1 at its start unless it begins there, so GetEvent can
    // report events on the first frame even before the first Advance.
    lastWholeFrame = -1;
    if (pVNAnim->nmbrOfRanges > 0)
    {
        currentFrame = (float)pVNAnim->pAnimRanges[0].firstFrame;
        step = VNAnimScript_Step(&pVNAnim->pAnimRanges[0]);
    }
    else
    {
        // No ranges: the anim stands still.
        currentFrame = 0.0f;
        step = 0.0f;
    }
    tweenUpdates = 0;
    pTweenAnim = NULL;
    loopCount = 0;
}

// The current anim stays current and Advance keeps moving it until the blend is over. The count
// must be 1 or more, because pToAnim is started only when ApplyToAnimation counts down to 0.
void VNAnimScript::TweenAnim(VNAnim* pToAnim, int16 nmbrOfTweenFrames)
{
    if (!pToAnim)
    {
        Assert_Fail("pToAnim", "VNAnimScript::TweenAnim passed a NULL", __FILE__, __LINE__);
        return;
    }
    pTweenAnim = pToAnim;
    tweenUpdates = nmbrOfTweenFrames;
    loopCount = 0;
    tweenFrame = pToAnim->nmbrOfRanges > 0 ? (float)pToAnim->pAnimRanges[0].firstFrame : 0.0f;
}

void VNAnimScript::Advance()
{
    // Stored before the early return, so that a stopped anim sees an unchanged frame and GetEvent
    // does not repeat its events on every update.
    lastWholeFrame = (int16)(int32)currentFrame;
    if (step == 0.0f || !pCurrentAnim || pCurrentAnim->nmbrOfRanges <= 0)
        return;
    VNAnimRange* pRanges = pCurrentAnim->pAnimRanges;
    VNAnimRange* pRange = &pRanges[rangeIndex];
    // One call moves half a step. A range 10-12 with divisor 1 shows 10, 10.5, 11 and 11.5; the
    // next value, 12, is no longer inside, since the end frame is excluded.
    float f = currentFrame + 0.5f * step;
    if ((float)pRange->firstFrame <= f && f < (float)pRange->endFrame)
    {
        currentFrame = f;
        return;
    }
    // The next range starts exactly at its first frame, with its own rate; what f overshot is not
    // carried over.
    if (step > 0.0f && rangeIndex + 1 < pCurrentAnim->nmbrOfRanges)
    {
        rangeIndex++;
        currentFrame = (float)pRanges[rangeIndex].firstFrame;
        step = VNAnimScript_Step(&pRanges[rangeIndex]);
        return;
    }
    if (step < 0.0f && rangeIndex > 0)
    {
        // Stepping back enters the previous range at its first frame.
        rangeIndex--;
        currentFrame = (float)pRanges[rangeIndex].firstFrame;
        step = VNAnimScript_Step(&pRanges[rangeIndex]);
        return;
    }
    // Reached only when no further range lies in the direction of play, so the cycle applies to
    // the anim as a whole and not to each range.
    switch (pCurrentAnim->cycle)
    {
    case VNANIM_CYCLE_STOP:
        // currentFrame keeps its last value inside the range, and the zero step makes later calls
        // return early.
        step = 0.0f;
        break;
    case VNANIM_CYCLE_LOOP:
        rangeIndex = 0;
        currentFrame = (float)pRanges[0].firstFrame;
        step = VNAnimScript_Step(&pRanges[0]);
        loopCount++;
        break;
    case VNANIM_CYCLE_REBOUND:
        step = -step;
        // Counted on the turn back to forward play, so one loop is a full trip there and back.
        if (step > 0.0f)
            loopCount++;
        currentFrame = f; // up to half a step outside the range; the next step comes back into it
        break;
    default:
        currentFrame = f;
        break;
    }
}

// A frame the animation accepts: within [0, its last frame].
static float VNAnimScript_ClampFrame(float frame, const Animation* pAnimation)
{
    // The upper limit is applied first and the lower one last: an animation with no frames has a
    // last frame of -1, and the result is still 0.
    float lastFrame = (float)((int64)pAnimation->GetNmbrOfFrames() - 1);
    if (frame > lastFrame)
        frame = lastFrame;
    if (frame < 0.0f)
        frame = 0.0f;
    return frame;
}

void VNAnimScript::ApplyToAnimation(Animation* pAnimation)
{
    if (!pAnimation)
    {
        Assert_Fail("pAnimation", "pAnimation is NULL", __FILE__, __LINE__);
        return;
    }
    if (tweenUpdates == 0)
    {
        pAnimation->Tween(VNAnimScript_ClampFrame(currentFrame, pAnimation), 1.0f);
        return;
    }
    int16 n = tweenUpdates;
    // The weight is one over the updates left: a blend of 4 passes 1/4, 1/3, 1/2 and finally 1, so
    // the last update goes all the way to the tween frame.
    pAnimation->Tween(VNAnimScript_ClampFrame(tweenFrame, pAnimation), 1.0f / (float)n);
    tweenUpdates = (int16)(n - 1);
    // SetAnim starts the target at the first frame the blend has just reached, and clears the
    // blend state.
    if (tweenUpdates == 0 && pTweenAnim)
        SetAnim(pTweenAnim);
}

// Meant to be called after Advance with n = 0, 1, 2 and so on until it returns NULL.
const char* VNAnimScript::GetEvent(int32 n)
{
    int32 i = (int32)currentFrame;
    // Half steps often stay on one whole frame: going from 10 to 10.5 reports nothing, going from
    // 10.5 to 11 reports the events on 11. The rangeIndex test also covers an anim without ranges.
    if (!pCurrentAnim || i == lastWholeFrame || rangeIndex >= pCurrentAnim->nmbrOfRanges)
        return NULL;
    VNAnimRange* pRange = &pCurrentAnim->pAnimRanges[rangeIndex];
    int32 found = 0;
    for (int32 e = 0; e < pRange->nmbrOfEvents; e++)
    {
        VNAnimEvent* pEvent = &pRange->pEvents[e];
        // Both ends count, so an event spanning 3-5 is reported anew on each of the whole frames
        // 3, 4 and 5 as play reaches them.
        if (pEvent->firstFrame <= i && i <= pEvent->lastFrame)
        {
            if (found == n)
                return pEvent->pName;
            found++;
        }
    }
    return NULL;
}
