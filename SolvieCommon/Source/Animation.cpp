/*
 * Plays keyframed node animations: a file is checked, resolved into one block and shared as a
 * reference-counted template by the instances that name it. Animation_Init has to run before
 * Create. Tween mostly just notes the frame and weight wanted for each node; keys are sampled and
 * matrices built when GetNodeMatrix or ComputeMatrices asks, with two state bits telling whether
 * pose and matrix are up to date. Update steps the playing definition and calls Tween, and after
 * Play it blends over to the next definition.
 */
#include "Animation.h"

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "ImageFixup.h"
#include "PtrList.h"
#include "Str.h"
#include "System.h"

#include <cmath>
#include <cstdio>
#include <cstring>

static PtrList<Animation> gAnimationList;
static PtrList<AnimTemplate> gAnimTemplateList;
static bool bAnimationInit = false;
static float gAnimFrameRate = 60.0f;

void Animation_Init()
{
    ASSERT(!bAnimationInit, "Animation_Init: Module already initialised");
    gAnimationList.Init(ANIMATION_MAX_INSTANCES);
    gAnimTemplateList.Init(ANIMATION_MAX_TEMPLATES);
    gAnimFrameRate = DisplaySettings.refreshRate;
    bAnimationInit = true;
}

void Animation_Deinit()
{
    ASSERT(bAnimationInit, "Animation_Deinit: Module not initialised");
    if (!bAnimationInit)
        return;
    gAnimationList.Deinit();
    gAnimTemplateList.Deinit();
    bAnimationInit = false;
}

bool Animation_IsInitialised()
{
    return bAnimationInit;
}

float Animation_GetFrameRate()
{
    if (gAnimFrameRate == 0.0f)
        gAnimFrameRate = DisplaySettings.refreshRate;
    return gAnimFrameRate;
}

int32 Animation_GetNmbrOfInstances()
{
    return bAnimationInit ? gAnimationList.GetNmbrOfUsed() : 0;
}

int32 Animation_GetNmbrOfTemplates()
{
    return bAnimationInit ? gAnimTemplateList.GetNmbrOfUsed() : 0;
}

// ---- Loading ----

// Counts of the resolved block, found while the file is checked.
struct AnimLoadCounts
{
    // Nodes may point at the same key table and Animation_Resolve copies it for each of them, so
    // the total can pass what the file holds; 64 bits keep the sum from wrapping.
    int64 nmbrOfKeys;
};

// An offset field of the file; fields that become pointers must lie on a 4-byte boundary of the loaded image.
static bool Animation_ReadOffset(ImageFixup* pFixup, uint32 field, uint32* pOffset)
{
    const uint8* pField = pFixup->GetImage() + field;
    if (((uintptr_t)pField & 3) != 0)
    {
        Assert_Fail("(int(&x) & 3)==0", Str_Printf("Misaligned fixup pointer: %p", (const void*)pField), __FILE__,
                    __LINE__);
        return false;
    }
    return pFixup->ReadOffset(field, pOffset);
}

// Walks up from every node: a parent index outside the table or a chain of parents that comes back to a node
// would make the matrix build read past the table or never end.
static bool Animation_CheckParents(ImageFixup* pFixup, const int32* pParents, int32 nmbrOfNodes)
{
    // 0 not seen, 1 on the walk being made, 2 known to reach a root.
    uint8* pMarks = (uint8*)Heap_MemAlloc((size_t)nmbrOfNodes);
    std::memset(pMarks, 0, (size_t)nmbrOfNodes);
    bool ok = true;
    for (int32 i = 0; i < nmbrOfNodes && ok; i++)
    {
        // The walk stops at a root or at a node already marked. With parents {-1, 0, 1}, the walk
        // from node 1 stops at node 0, marked 2. With {1, 0}, the walk from 0 comes back to 0
        // while it is still marked 1, which is a loop.
        int32 k = i;
        while (k != -1 && pMarks[k] == 0)
        {
            pMarks[k] = 1;
            k = pParents[k];
        }
        if (k != -1 && pMarks[k] == 1)
            ok = pFixup->Fail("no parent loop", Str_Printf("node %d is its own ancestor", k));
        // Turns this walk's marks into 2; left at 1, they would look like a loop to the next walk
        // that meets them.
        for (k = i; k != -1 && pMarks[k] == 1; k = pParents[k])
            pMarks[k] = 2;
    }
    Heap_MemFree(pMarks);
    return ok;
}

// Checks every offset, count, parent and key order of the file before anything is resolved.
static bool Animation_CheckImage(ImageFixup* pFixup, AnimLoadCounts* pCounts)
{
    pCounts->nmbrOfKeys = 0;
    if (pFixup->GetLength() < (int32)sizeof(AnmFileHeader))
        return pFixup->Fail("length >= 24", Str_Printf("the file is too short (%d bytes)", pFixup->GetLength()));
    uint32 nodesOffset, defsOffset;
    if (!Animation_ReadOffset(pFixup, offsetof(AnmFileHeader, nodesOffset), &nodesOffset) ||
        !Animation_ReadOffset(pFixup, offsetof(AnmFileHeader, animDefsOffset), &defsOffset))
        return false;
    int32 nmbrOfNodes = pFixup->ReadInt32(offsetof(AnmFileHeader, nmbrOfNodes));
    int32 nmbrOfDefs = pFixup->ReadInt32(offsetof(AnmFileHeader, nmbrOfAnimDefs));
    // A file without nodes gets its own check once it is loaded.
    if (nmbrOfNodes > 0 && !pFixup->CheckTable(nodesOffset, nmbrOfNodes, sizeof(AnmFileNode), "node table"))
        return false;
    if (!pFixup->CheckTable(defsOffset, nmbrOfDefs, sizeof(AnmFileAnimDef), "definition table"))
        return false;

    // The parents are gathered as a plain array for Animation_CheckParents. The loop below breaks
    // on failure instead of returning, so that the array is freed on every path.
    int32* pParents = nmbrOfNodes > 0 ? (int32*)Heap_MemAlloc(sizeof(int32) * (size_t)nmbrOfNodes) : NULL;
    bool ok = true;
    for (int32 n = 0; n < nmbrOfNodes && ok; n++)
    {
        uint32 node = nodesOffset + (uint32)(n * sizeof(AnmFileNode));
        uint32 otherOffset, keysOffset;
        ok = Animation_ReadOffset(pFixup, node + offsetof(AnmFileNode, otherOffset), &otherOffset) &&
             Animation_ReadOffset(pFixup, node + offsetof(AnmFileNode, keysOffset), &keysOffset);
        if (!ok)
            break;
        int32 parent = pFixup->ReadInt32(node + offsetof(AnmFileNode, parentIndex));
        int32 nmbrOfKeys = pFixup->ReadInt32(node + offsetof(AnmFileNode, nmbrOfKeys));
        pParents[n] = parent;
        if (parent < -1 || parent >= nmbrOfNodes)
        {
            ok = pFixup->Fail("parentIndex >= -1 && parentIndex < nmbrOfNodes",
                              Str_Printf("node %d has parent %d (%d nodes)", n, parent, nmbrOfNodes));
            break;
        }
        // Animation_ReadKeys reads the first and the last key without asking whether there are
        // any.
        if (nmbrOfKeys < 1)
        {
            ok = pFixup->Fail("nmbrOfKeys >= 1", Str_Printf("node %d has %d keys", n, nmbrOfKeys));
            break;
        }
        ok = pFixup->CheckTable(keysOffset, nmbrOfKeys, sizeof(AnmFileKey), "node %d key table", n);
        int32 lastFrame = 0;
        for (int32 k = 0; k < nmbrOfKeys && ok; k++)
        {
            uint32 key = keysOffset + (uint32)(k * sizeof(AnmFileKey));
            uint32 records[3];
            // A key is three offsets, to 16-byte records for position, rotation and scale; the
            // position record also carries the frame number.
            for (int32 r = 0; r < 3 && ok; r++)
            {
                ok = Animation_ReadOffset(pFixup, key + 4 * (uint32)r, &records[r]) &&
                     pFixup->CheckTable(records[r], 1, 16, "node %d key %d", n, k);
            }
            if (!ok)
                break;
            int32 frame = pFixup->ReadInt32(records[0] + offsetof(AnmFilePosition, frame));
            // Equal frames may follow each other, falling ones may not, as the halving search in
            // Animation_ReadKeys needs the order: 0, 10, 10, 20 passes and 0, 10, 5 fails.
            if (k > 0 && frame < lastFrame)
                ok = pFixup->Fail("frame(k) >= frame(k - 1)",
                                  Str_Printf("node %d key %d is at frame %d, before frame %d", n, k, frame, lastFrame));
            lastFrame = frame;
        }
        pCounts->nmbrOfKeys += nmbrOfKeys;
    }
    if (ok && nmbrOfNodes > 0)
        ok = Animation_CheckParents(pFixup, pParents, nmbrOfNodes);
    if (pParents)
        Heap_MemFree(pParents);

    for (int32 d = 0; d < nmbrOfDefs && ok; d++)
    {
        uint32 def = defsOffset + (uint32)(d * sizeof(AnmFileAnimDef));
        uint32 nameOffset;
        ok = Animation_ReadOffset(pFixup, def + offsetof(AnmFileAnimDef, nameOffset), &nameOffset) &&
             pFixup->CheckName(nameOffset, "definition %d", d);
    }
    return ok;
}

static size_t Animation_Align8(size_t size)
{
    return (size + 7) & ~(size_t)7;
}

// The checked file as this build's records: one block holding the header, nodes, definitions, keys and the
// node stack; the image is kept for the definitions' names.
static AnimData* Animation_Resolve(ImageFixup* pFixup, const AnimLoadCounts* pCounts, uint8* pImage)
{
    int32 nmbrOfNodes = pFixup->ReadInt32(offsetof(AnmFileHeader, nmbrOfNodes));
    int32 nmbrOfDefs = pFixup->ReadInt32(offsetof(AnmFileHeader, nmbrOfAnimDefs));
    // A count of zero or less gets no node space, yet pData keeps the number as read, so that
    // Create can refuse it.
    size_t nodes = nmbrOfNodes > 0 ? (size_t)nmbrOfNodes : 0;
    size_t defs = (size_t)nmbrOfDefs;
    size_t nodesAt = Animation_Align8(sizeof(AnimData));
    size_t defsAt = nodesAt + Animation_Align8(nodes * sizeof(AnimNodeData));
    size_t keysAt = defsAt + Animation_Align8(defs * sizeof(AnimDef));
    size_t stackAt = keysAt + Animation_Align8((size_t)pCounts->nmbrOfKeys * sizeof(AnimKey));
    size_t size = stackAt + nodes * sizeof(int32);
    uint8* pBlock = (uint8*)Heap_MemAlloc(size);
    std::memset(pBlock, 0, size);

    AnimData* pData = (AnimData*)pBlock;
    pData->nmbrOfFrames = pFixup->ReadInt32(offsetof(AnmFileHeader, nmbrOfFrames));
    pData->nmbrOfNodes = nmbrOfNodes;
    pData->pNodes = nodes ? (AnimNodeData*)(pBlock + nodesAt) : NULL;
    pData->nmbrOfAnimDefs = nmbrOfDefs;
    pData->pAnimDefs = defs ? (AnimDef*)(pBlock + defsAt) : NULL;
    pData->pNodeStack = nodes ? (int32*)(pBlock + stackAt) : NULL;
    pData->pImage = pImage;

    uint32 nodesOffset = pFixup->ReadUInt32(offsetof(AnmFileHeader, nodesOffset));
    // Runs on through all nodes: with 3 keys in node 0 and 2 in node 1, node 1 starts at key 3.
    // The counts must be those summed by Animation_CheckImage, or the keys would run into the node
    // stack.
    AnimKey* pKey = (AnimKey*)(pBlock + keysAt);
    for (size_t n = 0; n < nodes; n++)
    {
        uint32 node = nodesOffset + (uint32)(n * sizeof(AnmFileNode));
        AnimNodeData* pNode = &pData->pNodes[n];
        pNode->pivot.x = pFixup->ReadFloat(node + 0);
        pNode->pivot.y = pFixup->ReadFloat(node + 4);
        pNode->pivot.z = pFixup->ReadFloat(node + 8);
        pNode->pivot.w = pFixup->ReadFloat(node + 12);
        pNode->parentIndex = pFixup->ReadInt32(node + offsetof(AnmFileNode, parentIndex));
        pNode->nmbrOfKeys = pFixup->ReadInt32(node + offsetof(AnmFileNode, nmbrOfKeys));
        pNode->pKeys = pKey;
        uint32 keysOffset = pFixup->ReadUInt32(node + offsetof(AnmFileNode, keysOffset));
        for (int32 k = 0; k < pNode->nmbrOfKeys; k++, pKey++)
        {
            uint32 key = keysOffset + (uint32)(k * sizeof(AnmFileKey));
            uint32 position = pFixup->ReadUInt32(key + offsetof(AnmFileKey, positionOffset));
            uint32 rotation = pFixup->ReadUInt32(key + offsetof(AnmFileKey, rotationOffset));
            uint32 scale = pFixup->ReadUInt32(key + offsetof(AnmFileKey, scaleOffset));
            for (uint32 i = 0; i < 3; i++)
                pKey->position[i] = pFixup->ReadFloat(position + 4 * i);
            pKey->frame = pFixup->ReadInt32(position + offsetof(AnmFilePosition, frame));
            pKey->rotation.x = pFixup->ReadFloat(rotation + 0);
            pKey->rotation.y = pFixup->ReadFloat(rotation + 4);
            pKey->rotation.z = pFixup->ReadFloat(rotation + 8);
            pKey->rotation.w = pFixup->ReadFloat(rotation + 12);
            for (uint32 i = 0; i < 4; i++)
                pKey->scale[i] = pFixup->ReadFloat(scale + 4 * i);
        }
    }

    uint32 defsOffset = pFixup->ReadUInt32(offsetof(AnmFileHeader, animDefsOffset));
    for (size_t d = 0; d < defs; d++)
    {
        uint32 def = defsOffset + (uint32)(d * sizeof(AnmFileAnimDef));
        AnimDef* pDef = &pData->pAnimDefs[d];
        pDef->pName = (const char*)pImage + pFixup->ReadUInt32(def + offsetof(AnmFileAnimDef, nameOffset));
        pDef->mode = pFixup->ReadInt32(def + offsetof(AnmFileAnimDef, mode));
        pDef->firstFrame = pFixup->ReadInt16(def + offsetof(AnmFileAnimDef, firstFrame));
        pDef->lastFrame = pFixup->ReadInt16(def + offsetof(AnmFileAnimDef, lastFrame));
        pDef->flags = pFixup->ReadUInt32(def + offsetof(AnmFileAnimDef, flags));
    }
    return pData;
}

static void Animation_FreeData(AnimData* pData)
{
    // Nodes, definitions, keys and stack lie inside pData's block and go with it. The image is a
    // block of its own and has to be freed while pData can still be read.
    Heap_MemFree(pData->pImage);
    Heap_MemFree(pData);
}

static AnimData* Animation_Load(const char* pName)
{
    // Create lets through at most 31 characters, so the name, ".anm" and the final zero need no
    // more than 36.
    char fileName[40];
    std::snprintf(fileName, sizeof(fileName), "%s.anm", pName);
    int32 length = 0;
    uint8* pImage = (uint8*)FileSys_Load(fileName, &length, NULL, -1);
    if (!pImage)
        return NULL;
    ImageFixup fixup(pImage, length, Str_Printf("Animation::Create: %s", fileName), true);
    AnimLoadCounts counts;
    if (!Animation_CheckImage(&fixup, &counts))
    {
        // A refused image is freed here; an accepted one passes to the AnimData and goes with it
        // in Animation_FreeData.
        Heap_MemFree(pImage);
        return NULL;
    }
    return Animation_Resolve(&fixup, &counts, pImage);
}

// ---- Instances ----

Animation* Animation::Create(const char* pFilename, Matrix* pMatrices)
{
    if (!pFilename)
    {
        Assert_Fail("pFilename", "NULL pointer passed to Animation::Create", __FILE__, __LINE__);
        return NULL;
    }
    if (!(std::strlen(pFilename) < 32))
    {
        Assert_Fail("strlen(pFilename)<32", Str_Printf("Animation::Create() : Filename too long %s", pFilename),
                    __FILE__, __LINE__);
        return NULL;
    }
    ASSERT(bAnimationInit, "Animation::Create: Module not initialised");
    if (!bAnimationInit)
        return NULL;
    // Asked before a template is looked up, so that a refusal leaves no reference counted.
    if (gAnimationList.IsFull())
    {
        Assert_Fail("!IsFull()", "list full", __FILE__, __LINE__);
        return NULL;
    }
    char name[32];
    std::strcpy(name, pFilename);
    // Cut at the first dot, so "walk.anm" and "walk" name the same template.
    char* pDot = std::strchr(name, '.');
    if (pDot)
        *pDot = 0;

    AnimTemplate* pAnimTemplate = NULL;
    for (AnimTemplate** pp = gAnimTemplateList.GetFirst(); *pp; pp++)
    {
        if (FileSys_CompareNames((*pp)->name, name) == 0)
        {
            pAnimTemplate = *pp;
            break;
        }
    }
    if (pAnimTemplate)
        pAnimTemplate->referenceCount++;
    else
    {
        if (!FileSys_Exists(Str_Printf("%s.anm", name), NULL))
        {
            Assert_Fail("false", Str_Printf("Animation::Create: %s.anm does not exist", name), __FILE__, __LINE__);
            return NULL;
        }
        if (gAnimTemplateList.IsFull())
        {
            Assert_Fail("!IsFull()", "list full", __FILE__, __LINE__);
            return NULL;
        }
        AnimData* pData = Animation_Load(name);
        if (!pData)
            return NULL;
        // Checked before the template is kept, so that a check that returns leaves nothing behind.
        if (!(pData->nmbrOfNodes > 0))
        {
            Assert_Fail("pAnimTemplate->pAnimData->nmbrOfNodes > 0", Str_Printf("Animation '%s' has no nodes", name),
                        __FILE__, __LINE__);
            Animation_FreeData(pData);
            return NULL;
        }
        pAnimTemplate = (AnimTemplate*)Heap_MemAlloc(sizeof(AnimTemplate));
        std::memset(pAnimTemplate, 0, sizeof(AnimTemplate));
        std::strcpy(pAnimTemplate->name, name);
        pAnimTemplate->pAnimData = pData;
        pAnimTemplate->referenceCount = 1;
        gAnimTemplateList.Add(pAnimTemplate);
    }

    int32 nmbrOfNodes = pAnimTemplate->pAnimData->nmbrOfNodes;

    // The instance and its nodes share one block. Zeroed, it has no definitions, no blend running
    // and no valid pose or matrix.
    size_t size = sizeof(Animation) + (size_t)nmbrOfNodes * sizeof(AnimNode);
    Animation* pAnimation = (Animation*)Heap_MemAlloc(size);
    std::memset((void*)pAnimation, 0, size);
    gAnimationList.Add(pAnimation);
    pAnimation->pTemplate = pAnimTemplate;
    // The caller's array, kept and not copied. It needs one element more than there are nodes:
    // element 0 is the root matrix and node i writes element i + 1. It has to last as long as the
    // instance uses it.
    pAnimation->pMatrices = pMatrices;
    AnimNode* pNodes = pAnimation->GetNodes();
    for (int32 i = 0; i < nmbrOfNodes; i++)
    {
        pNodes[i].rotation.w = 1.0f;
        pNodes[i].pPivot = &pAnimTemplate->pAnimData->pNodes[i].pivot;
    }
    pAnimation->Tween(0.0f, 1.0f);
    pAnimation->SetSpeed(1.0f);
    return pAnimation;
}

void Animation::Destroy()
{
    if (!(pTemplate->referenceCount > 0))
    {
        Assert_Fail("pTemplate->referenceCount > 0",
                    Str_Printf("Animation::Destroy: Illegal reference count: %d", pTemplate->referenceCount), __FILE__,
                    __LINE__);
        return;
    }
    pTemplate->referenceCount--;
    // The last instance takes the template with it. This instance's pivots may point into that
    // data, so its nodes must not be used from here on, and the object itself is gone after the
    // last line. The matrices stay with the caller.
    if (pTemplate->referenceCount == 0)
    {
        gAnimTemplateList.Remove(pTemplate);
        Animation_FreeData(pTemplate->pAnimData);
        Heap_MemFree(pTemplate);
    }
    gAnimationList.Remove(this);
    Heap_MemFree(this);
}

int32 Animation::GetNmbrOfNodes() const
{
    return pTemplate->pAnimData->nmbrOfNodes;
}

int32 Animation::GetNmbrOfFrames() const
{
    return pTemplate->pAnimData->nmbrOfFrames;
}

const char* Animation::GetName() const
{
    return pTemplate->name;
}

void Animation::SetNodePivot(int32 nodeIndex, const Vector* pPivot)
{
    if (nodeIndex < 0 || nodeIndex >= GetNmbrOfNodes() || !pPivot)
    {
        Assert_Fail("nodeIndex >= 0 && nodeIndex < nmbrOfNodes && pPivot",
                    Str_Printf("Animation::SetNodePivot: Node index %d out of range (%d)", nodeIndex, GetNmbrOfNodes()),
                    __FILE__, __LINE__);
        return;
    }
    // The pointer is kept, so the vector has to live as long as the animation uses it. Matrices
    // already built take the new pivot only when they are next built.
    GetNodes()[nodeIndex].pPivot = pPivot;
}

// ---- Poses ----

void Quat_Blend(const QuatRotation* pA, const QuatRotation* pB, float t, QuatRotation* pResult)
{
    // Copies, since pResult may be one of the inputs, as it is in SampleNode.
    const QuatRotation a = *pA;
    const QuatRotation b = *pB;
    float s = 1.0f - t;
    QuatRotation q;
    // q and -q are the same rotation, so a is negated when the w parts lie far apart. With a.w =
    // 0.9, b.w = -0.9 and t = 0.5 this gives w = -0.9 before the length is divided out, where a
    // plain sum would give 0.
    if (std::fabs(a.w - b.w) >= 1.0f)
    {
        q.x = t * b.x - s * a.x;
        q.y = t * b.y - s * a.y;
        q.z = t * b.z - s * a.z;
        q.w = t * b.w - s * a.w;
    }
    else
    {
        q.x = t * b.x + s * a.x;
        q.y = t * b.y + s * a.y;
        q.z = t * b.z + s * a.z;
        q.w = t * b.w + s * a.w;
    }
    float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Inputs can cancel out, as x = 1 and x = -1 do at t = 0.5 with the other parts zero; b is
    // then taken, as there is no length to divide by.
    if (length == 0.0f)
    {
        *pResult = b;
        return;
    }
    pResult->x = q.x / length;
    pResult->y = q.y / length;
    pResult->z = q.z / length;
    pResult->w = q.w / length;
}

static float Animation_Lerp(float from, float to, float t)
{
    return (to - from) * t + from;
}

// The node's keys at frame f: position, rotation and scale.
static void Animation_ReadKeys(const AnimNodeData* pData, float f, float* pPosition, QuatRotation* pRotation,
                               float* pScale)
{
    const AnimKey* pKeys = pData->pKeys;
    int32 lo = 0;
    int32 hi = pData->nmbrOfKeys - 1;
    // Narrows to two neighbouring keys: frames 0, 10, 20, 30 and f = 15 end at 10 and 20. Where
    // keys share a frame, as in 0, 10, 10, 20, f = 10 ends with lo on the second of them while 9.9
    // still blends towards the first, so such a pair makes a jump.
    while (hi - lo > 1)
    {
        int32 mid = (lo + hi) / 2;
        if (f < (float)pKeys[mid].frame)
            hi = mid;
        else
            lo = mid;
    }
    const AnimKey* pLo = &pKeys[lo];
    const AnimKey* pHi = &pKeys[hi];
    const AnimKey* pTake = NULL;
    // With a single key lo and hi are the same, so one of these three cases holds and the node
    // keeps that key at every frame.
    if ((float)pLo->frame == f)
        pTake = pLo;
    else if ((float)pHi->frame == f)
        pTake = pHi;
    else if (pLo->frame == pHi->frame)
        pTake = pLo; // keys on one frame: no span to divide by
    if (pTake)
    {
        std::memcpy(pPosition, pTake->position, sizeof(pTake->position));
        *pRotation = pTake->rotation;
        std::memcpy(pScale, pTake->scale, sizeof(pTake->scale));
        return;
    }
    // For keys at 10 and 20, f = 15 gives t = 0.5. Past the last key t goes above 1 and carries
    // the last span on.
    float t = (f - (float)pLo->frame) / ((float)pHi->frame - (float)pLo->frame);
    for (int32 i = 0; i < 3; i++)
        pPosition[i] = Animation_Lerp(pLo->position[i], pHi->position[i], t);
    Quat_Blend(&pLo->rotation, &pHi->rotation, t, pRotation);
    for (int32 i = 0; i < 4; i++)
        pScale[i] = Animation_Lerp(pLo->scale[i], pHi->scale[i], t);
}

void Animation::SampleNode(AnimNode* pNode, const AnimNodeData* pData)
{
    float position[3];
    QuatRotation rotation;
    float scale[4];
    Animation_ReadKeys(pData, pNode->targetFrame, position, &rotation, scale);
    // At full weight the old pose plays no part. Otherwise the blend starts from it: a position of
    // 0, a key value of 10 and weight 0.25 give 2.5.
    if (pNode->weight == 1.0f)
    {
        std::memcpy(pNode->position, position, sizeof(position));
        pNode->rotation = rotation;
        std::memcpy(pNode->scale, scale, sizeof(scale));
    }
    else
    {
        for (int32 i = 0; i < 3; i++)
            pNode->position[i] = Animation_Lerp(pNode->position[i], position[i], pNode->weight);
        Quat_Blend(&pNode->rotation, &rotation, pNode->weight, &pNode->rotation);
        for (int32 i = 0; i < 4; i++)
            pNode->scale[i] = Animation_Lerp(pNode->scale[i], scale[i], pNode->weight);
    }
    pNode->poseFrame = pNode->targetFrame;
    pNode->state |= ANIMNODE_POSE_VALID;
    pNode->state &= ~(uint32)ANIMNODE_MATRIX_VALID;
}

void Animation::Tween(float frameNmbr, float weight)
{
    if (weight < 0.0f)
        weight = 0.0f;
    if (weight > 1.0f)
        weight = 1.0f;
    AnimData* pData = pTemplate->pAnimData;
    int64 lastFrame = (int64)pData->nmbrOfFrames - 1;
    // Written as a negated range so that a frame that is not a number is refused too; the pose
    // then stays as it was. With 60 frames, 0 to 59 are accepted.
    if (!(frameNmbr >= 0.f && frameNmbr <= (float)lastFrame))
    {
        Assert_Fail("frameNmbr >= 0.f && frameNmbr <= pTemplate->pAnimData->nmbrOfFrames-1",
                    Str_Printf("Animation::Tween: %s frameNmbr (%1.2f) out of range (last frame is %lld)",
                               pTemplate->name, frameNmbr, (long long)lastFrame),
                    __FILE__, __LINE__);
        return;
    }
    AnimNode* pNodes = GetNodes();
    for (int32 i = 0; i < pData->nmbrOfNodes; i++)
    {
        AnimNode* pNode = &pNodes[i];
        // A blend starts from the pose asked for before, sampled now if it is still pending.
        if (!(pNode->state & ANIMNODE_POSE_VALID) && weight != 1.0f)
            SampleNode(pNode, &pData->pNodes[i]);
        pNode->targetFrame = frameNmbr;
        pNode->weight = weight;
        pNode->state &= ~(uint32)(ANIMNODE_MATRIX_VALID | ANIMNODE_POSE_VALID);
    }
}

// ---- Matrices ----

void Animation::BuildNodeMatrix(int32 nodeIndex)
{
    AnimData* pData = pTemplate->pAnimData;
    AnimNode* pNode = &GetNodes()[nodeIndex];
    const AnimNodeData* pNodeData = &pData->pNodes[nodeIndex];
    // The parent's matrix must be valid already, which BuildWithParents sees to; only this node's
    // own pose is brought up to date here.
    if (!(pNode->state & ANIMNODE_POSE_VALID))
        SampleNode(pNode, pNodeData);
    int32 parent = pNodeData->parentIndex;
    const Matrix* pParentMatrix = &pMatrices[parent + 1]; // element 0, the root, for a root node

    Matrix m;
    // With ANIMNODE_USE_PARENT_MATRIX the pose and pivot are left out: the node takes the parent's
    // matrix, with its local matrix applied first if that flag is set too.
    if (!(pNode->state & ANIMNODE_USE_PARENT_MATRIX))
    {
        // Scaling by the square root of 2 makes each product come out doubled, as the matrix of a
        // unit quaternion needs. A quarter turn about z, with z = w = 0.7071, becomes z = w = 1
        // and gives the rows (0, -1, 0) and (1, 0, 0).
        const float root2 = 1.41421356f;
        float x = pNode->rotation.x * root2;
        float y = pNode->rotation.y * root2;
        float z = pNode->rotation.z * root2;
        float w = pNode->rotation.w * root2;
        float sx = pNode->scale[0];
        float sy = pNode->scale[1];
        float sz = pNode->scale[2];
        m.m[0][0] = (1.0f - (y * y + z * z)) * sx;
        m.m[0][1] = (x * y - w * z) * sx;
        m.m[0][2] = (x * z + w * y) * sx;
        m.m[0][3] = 0.0f;
        m.m[1][0] = (x * y + w * z) * sy;
        m.m[1][1] = (1.0f - (x * x + z * z)) * sy;
        m.m[1][2] = (y * z - w * x) * sy;
        m.m[1][3] = 0.0f;
        m.m[2][0] = (x * z - w * y) * sz;
        m.m[2][1] = (y * z + w * x) * sz;
        m.m[2][2] = (1.0f - (x * x + y * y)) * sz;
        m.m[2][3] = 0.0f;
        // Turning and scaling about the pivot.
        const Vector* pPivot = pNode->pPivot;
        const float p[3] = {pPivot->x, pPivot->y, pPivot->z};
        // The offset that keeps the pivot in place. With pivot (10, 0, 0), that quarter turn and
        // no scaling, the pivot is sent to (0, -10, 0), so the offset is (10, 10, 0) and brings it
        // back.
        for (int32 j = 0; j < 3; j++)
            m.m[3][j] = p[j] - (p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j]);
        m.m[3][3] = 1.0f;
        if (pNode->position[0] != 0.0f || pNode->position[1] != 0.0f || pNode->position[2] != 0.0f)
        {
            if (parent != -1)
            {
                // Under a parent the position is measured from the parent's pivot: pivots at 5 and
                // 2 and a position of 4 put this pivot at 5 + 4 - (5 - 2) = 6, which is 2 + 4. A
                // position of all zeros skips this and leaves the pivot in place.
                const Vector* pParentPivot = GetNodes()[parent].pPivot;
                const float pp[3] = {pParentPivot->x, pParentPivot->y, pParentPivot->z};
                for (int32 j = 0; j < 3; j++)
                    m.m[3][j] = (m.m[3][j] + pNode->position[j]) - (p[j] - pp[j]);
            }
            else
            {
                for (int32 j = 0; j < 3; j++)
                    m.m[3][j] = m.m[3][j] + pNode->position[j];
            }
        }
        // Points are row vectors, so the local matrix acts first, then the pose, then the parent.
        // Multiply4x4 has to allow its result to be one of its operands, here and in the next
        // call.
        if (pNode->state & ANIMNODE_USE_LOCAL_MATRIX)
            m.Multiply4x4(&pNode->localMatrix, &m);
        m.Multiply4x4(&m, pParentMatrix);
    }
    else if (pNode->state & ANIMNODE_USE_LOCAL_MATRIX)
        m.Multiply4x4(&pNode->localMatrix, pParentMatrix);
    else
        m = *pParentMatrix;
    pMatrices[nodeIndex + 1] = m;
    pNode->state |= ANIMNODE_MATRIX_VALID;
}

// Builds the node after every ancestor whose matrix is not valid, top down, without recursion.
void Animation::BuildWithParents(int32 nodeIndex)
{
    AnimData* pData = pTemplate->pAnimData;
    AnimNode* pNodes = GetNodes();
    // The stack belongs to the template, so instances that share one must not build at the same
    // time. Its one entry for each node is enough, as Animation_CheckParents has ruled out loops
    // and a chain holds a node only once.
    int32* pStack = pData->pNodeStack;
    int32 depth = 0;
    pStack[depth++] = nodeIndex;
    // Stops at the first valid ancestor. In a chain 0, 1, 2 with only 0 valid, asking for 2 pushes
    // 2 and 1 and builds 1 before 2, so each reads a finished parent matrix.
    for (int32 k = pData->pNodes[nodeIndex].parentIndex; k != -1 && !(pNodes[k].state & ANIMNODE_MATRIX_VALID);
         k = pData->pNodes[k].parentIndex)
        pStack[depth++] = k;
    while (depth > 0)
        BuildNodeMatrix(pStack[--depth]);
}

Matrix* Animation::GetNodeMatrix(int32 nodeIndex)
{
    int32 nmbrOfNodes = pTemplate->pAnimData->nmbrOfNodes;
    if (!(nodeIndex >= 0 && nodeIndex < nmbrOfNodes))
    {
        Assert_Fail("nodeIndex >= 0 && nodeIndex < pTemplate->pAnimData->nmbrOfNodes",
                    Str_Printf("Animation::GetNodeMatrix: Node index %d out of range (%d)", nodeIndex, nmbrOfNodes),
                    __FILE__, __LINE__);
        return &pMatrices[0];
    }
    if (!(GetNodes()[nodeIndex].state & ANIMNODE_MATRIX_VALID))
        BuildWithParents(nodeIndex);
    return &pMatrices[nodeIndex + 1];
}

void Animation::ComputeMatrices()
{
    int32 nmbrOfNodes = pTemplate->pAnimData->nmbrOfNodes;
    // BuildWithParents builds the node it is given whatever its state, so valid matrices are made
    // again too.
    for (int32 i = 0; i < nmbrOfNodes; i++)
        BuildWithParents(i);
}

void Animation::InvalidateMatrices()
{
    AnimNode* pNodes = GetNodes();
    int32 nmbrOfNodes = pTemplate->pAnimData->nmbrOfNodes;
    // Poses stay valid, so no keys are read again. Needed after a change that the state bits do
    // not follow, such as a new root matrix in element 0 or a new pivot.
    for (int32 i = 0; i < nmbrOfNodes; i++)
        pNodes[i].state &= ~(uint32)ANIMNODE_MATRIX_VALID;
}

// ---- Definitions ----

AnimDef* Animation::GetAnimDef(const char* pName)
{
    if (!(pTemplate != NULL))
    {
        Assert_Fail("pTemplate != NULL", "Animation::GetAnimDef(char*) - animation has no template", __FILE__,
                    __LINE__);
        return NULL;
    }
    AnimData* pData = pTemplate->pAnimData;
    AnimDef* pResult = NULL;
    int32 lo = 0;
    int32 hi = pData->nmbrOfAnimDefs - 1;
    // A halving search, so the table has to be sorted in the order of FileSys_CompareNames. An
    // empty table starts with hi = -1 and is not read. The result points into the template's
    // table, shared by its instances, and goes with the template; NULL means not found.
    while (lo <= hi)
    {
        int32 mid = lo + (hi - lo) / 2;
        int32 order = FileSys_CompareNames(pName, pData->pAnimDefs[mid].pName);
        if (order == 0)
        {
            pResult = &pData->pAnimDefs[mid];
            break;
        }
        if (order < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (!(pResult != NULL))
        Assert_Fail("pResult != NULL", Str_Printf("Animation::GetAnimDef: Animation '%s' not found", pName), __FILE__,
                    __LINE__);
    return pResult;
}

void Animation::Play(AnimDef* pAnimDef, float blendSeconds, uint32 flags)
{
    // The current definition stays in place until the blend is over; Update then makes this one
    // current. NULL blends to frame 0 and stands still there, as Advance does nothing without a
    // definition.
    pNextDef = pAnimDef;
    nextFrame = pAnimDef ? (float)pAnimDef->firstFrame : 0.0f;
    float frames = Animation_GetFrameRate() * blendSeconds;
    // At 60 updates a second, 0.25 seconds gives 15 updates, and 0 seconds gives 1, a full switch
    // in the next Update. The bound is the largest float below 2 to the 31st, from where on a
    // conversion to int32 is undefined.
    if (frames >= 1.0f)
        blendFrames = frames < 2147483520.0f ? (int32)frames : INT32_MAX;
    else
        blendFrames = 1; // below one update, and a rate or time that is not a number

    blendFlags = flags;
}

void Animation::SetSpeed(float factor)
{
    // Factor 1 plays 30 frames a second: on a 60 Hz display each update moves half a frame.
    speed = (30.0f / Animation_GetFrameRate()) * factor;
}

void Animation::Advance(float* pFrame, AnimDef** ppDef)
{
    AnimDef* pDef = *ppDef;
    if (!pDef ||
        (pDef->mode != ANIMDEF_MODE_ONCE && pDef->mode != ANIMDEF_MODE_LOOP && pDef->mode != ANIMDEF_MODE_PINGPONG))
        return;
    if (pDef->mode == ANIMDEF_MODE_PINGPONG)
    {
        Assert_Fail("false", "PINGPONG not supported yet", __FILE__, __LINE__);
        return;
    }
    // The last definition of the table has nothing to chain into.
    AnimData* pData = pTemplate->pAnimData;
    // Compared as numbers because the definition may come from another table, and pointers into
    // different arrays have no order to rely on. Such a definition plays but does not chain.
    uintptr_t tableEnd = (uintptr_t)(pData->pAnimDefs + pData->nmbrOfAnimDefs);
    bool bInTable =
        pData->nmbrOfAnimDefs > 0 && (uintptr_t)pDef >= (uintptr_t)pData->pAnimDefs && (uintptr_t)pDef < tableEnd;
    float frame = *pFrame + speed;
    // The overshoot carries into the next definition: 10.3 at the end of 0 to 10 goes on at 20.3
    // in one of 20 to 30. This is a loop because one step may pass over a short definition whole.
    while (frame > (float)pDef->lastFrame && (pDef->flags & ANIMDEF_FLAG_CHAIN) && bInTable &&
           (uintptr_t)(pDef + 1) < tableEnd)
    {
        frame -= (float)pDef->lastFrame;
        pDef++;
        frame += (float)pDef->firstFrame;
    }
    // Without a chain, ONCE stays on its last frame and LOOP restarts exactly on its first,
    // dropping the overshoot: 10.3 in 0 to 10 becomes 0.
    if (frame > (float)pDef->lastFrame)
    {
        if (pDef->mode == ANIMDEF_MODE_ONCE)
            frame = (float)pDef->lastFrame;
        else if (pDef->mode == ANIMDEF_MODE_LOOP)
            frame = (float)pDef->firstFrame;
    }
    *pFrame = frame;
    *ppDef = pDef;
}

void Animation::Update()
{
    if (blendFrames == 0)
    {
        Advance(&currentFrame, &pCurrentDef);
        Tween(currentFrame, 1.0f);
        return;
    }
    // Makes the current definition's pose the start of this step again, so the next one's share is
    // then 1 / n itself.
    if (blendFlags & ANIMBLEND_ADVANCE_CURRENT)
    {
        Advance(&currentFrame, &pCurrentDef);
        Tween(currentFrame, 1.0f);
    }
    if (blendFlags & ANIMBLEND_ADVANCE_NEXT)
        Advance(&nextFrame, &pNextDef);
    int32 n = blendFrames;
    blendFrames = n - 1;
    // If the current definition is not advanced, each step starts from the last result: for 4
    // updates the weights 1/4, 1/3, 1/2 and 1 give the next definition shares of 1/4, 1/2, 3/4 and
    // 1, an even blend.
    Tween(nextFrame, 1.0f / (float)n);
    // The last weight was 1, so the pose is wholly the next definition's and it can take over
    // without a jump.
    if (blendFrames == 0)
    {
        currentFrame = nextFrame;
        pCurrentDef = pNextDef;
    }
}
