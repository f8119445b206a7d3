// Key-frame animation of a model's nodes. A ".anm" file is loaded once per name into a shared, reference-counted
// template; each animated model owns an instance that writes one matrix per node into the model's matrix array
// (node k into element k + 1, element 0 being the model's root). An instance samples any fractional frame,
// blends from the pose it holds towards a new frame by a weight, and plays the named definitions of the file
// with a speed, loops and chains. Poses and matrices are computed lazily, when a matrix is asked for.
#pragma once

#include "Matrix.h"
#include "QuatRotation.h"
#include "Types.h"
#include "Vector.h"

#include <cstddef>

// ---- The ".anm" file (little-endian; offsets count bytes from the start of the file, 0 = none) ----
struct AnmFileHeader
{
    uint32 reserved;
    int32 nmbrOfFrames;
    int32 nmbrOfNodes;
    uint32 nodesOffset; // AnmFileNode[nmbrOfNodes]
    int32 nmbrOfAnimDefs;
    uint32 animDefsOffset; // AnmFileAnimDef[nmbrOfAnimDefs], sorted by name without regard to case
};
struct AnmFileNode
{
    float pivot[4];
    uint32 otherOffset; // converted at load, not read otherwise
    int32 parentIndex;  // -1 for a root node
    int32 nmbrOfKeys;   // at least 1
    uint32 keysOffset;  // AnmFileKey[nmbrOfKeys] in ascending frame order
};
struct AnmFileKey
{
    uint32 positionOffset; // AnmFilePosition
    uint32 rotationOffset; // quaternion x, y, z, w
    uint32 scaleOffset;    // scale x, y, z, w
};
struct AnmFilePosition
{
    float position[3];
    int32 frame;
};
struct AnmFileAnimDef
{
    uint32 nameOffset;
    int32 mode; // ANIMDEF_MODE_*
    int16 firstFrame;
    int16 lastFrame;
    uint32 flags; // ANIMDEF_FLAG_*
};
static_assert(sizeof(AnmFileHeader) == 24 && offsetof(AnmFileHeader, nodesOffset) == 12 &&
                  offsetof(AnmFileHeader, animDefsOffset) == 20,
              ".anm header layout");
static_assert(sizeof(AnmFileNode) == 32 && offsetof(AnmFileNode, otherOffset) == 16 &&
                  offsetof(AnmFileNode, keysOffset) == 28,
              ".anm node layout");
static_assert(sizeof(AnmFileKey) == 12 && sizeof(AnmFilePosition) == 16, ".anm key layout");
static_assert(sizeof(AnmFileAnimDef) == 16 && offsetof(AnmFileAnimDef, firstFrame) == 8 &&
                  offsetof(AnmFileAnimDef, flags) == 12,
              ".anm definition layout");

#define ANIMDEF_MODE_ONCE 1     // play once and hold the last frame
#define ANIMDEF_MODE_LOOP 2     // restart at the first frame
#define ANIMDEF_MODE_PINGPONG 3 // refused when played
#define ANIMDEF_FLAG_CHAIN 1    // past the last frame, go on into the next definition of the table

// ---- The template, resolved at load ----
struct AnimKey
{
    float position[3];
    int32 frame;
    QuatRotation rotation;
    float scale[4]; // the fourth is not read
};

struct AnimNodeData
{
    Vector pivot;
    int32 parentIndex;
    int32 nmbrOfKeys;
    const AnimKey* pKeys;
};

struct AnimDef
{
    const char* pName;
    int32 mode;
    int16 firstFrame;
    int16 lastFrame;
    uint32 flags;
};

struct AnimData
{
    int32 nmbrOfFrames;
    int32 nmbrOfNodes;
    AnimNodeData* pNodes;
    int32 nmbrOfAnimDefs;
    AnimDef* pAnimDefs;
    int32* pNodeStack; // room for one node index per node, for building a node's parents first
    uint8* pImage;     // the loaded file: the definitions' names point into it
};

struct AnimTemplate
{
    char name[32]; // cut at the first "."
    int32 referenceCount;
    AnimData* pAnimData;
};

// ---- The instance ----
#define ANIMNODE_MATRIX_VALID 1
#define ANIMNODE_POSE_VALID 2
#define ANIMNODE_USE_LOCAL_MATRIX 4  // the local matrix is applied before the node's own transform
#define ANIMNODE_USE_PARENT_MATRIX 8 // the node takes its parent's matrix instead of its own transform

#define ANIMBLEND_ADVANCE_CURRENT 1 // keep advancing the current definition during a blend
#define ANIMBLEND_ADVANCE_NEXT 2    // advance the definition being blended in

struct AnimNode
{
    float position[3];
    float poseFrame;
    QuatRotation rotation;
    float scale[4]; // the fourth is not read
    Matrix localMatrix;
    const Vector* pPivot; // x, y, z read: the file's node, or the model's anim-node record
    uint32 state;         // ANIMNODE_*
    float targetFrame;
    float weight;
};

class Animation
{
  public:
    AnimTemplate* pTemplate;
    Matrix* pMatrices; // the model's: node k writes element k + 1
    float currentFrame;
    AnimDef* pCurrentDef; // NULL until the first blend has ended
    float nextFrame;
    AnimDef* pNextDef;
    float speed; // frames per update
    int32 blendFrames;
    uint32 blendFlags; // ANIMBLEND_*

    // Loads or shares the template "<name>.anm" (the name cut at its first ".") and makes an instance that
    // writes into pMatrices. NULL only after a failed check that returned.
    static Animation* Create(const char* pFilename, Matrix* pMatrices);
    void Destroy();

    // Asks for the pose at frameNmbr blended in by weight (clamped to [0, 1]); nothing is sampled until a
    // matrix is built.
    void Tween(float frameNmbr, float weight);
    // The node's matrix, built first (with the parents it needs) when it is not valid.
    Matrix* GetNodeMatrix(int32 nodeIndex);
    // Builds every node's matrix, valid or not (the model drawing does this before drawing).
    void ComputeMatrices();
    // Every node's matrix becomes stale (after the root matrix changed).
    void InvalidateMatrices();
    // Node k takes its pivot from pPivot (x, y, z read) instead of the file's node record.
    void SetNodePivot(int32 nodeIndex, const Vector* pPivot);

    int32 GetNmbrOfNodes() const;
    int32 GetNmbrOfFrames() const;
    const char* GetName() const;
    AnimNode* GetNodes() { return (AnimNode*)(this + 1); }

    AnimDef* GetAnimDef(const char* pName);
    // Blends into the definition over blendSeconds (at least one update).
    void Play(AnimDef* pAnimDef, float blendSeconds, uint32 flags);
    // Frames per update = (30 / frame rate) x factor.
    void SetSpeed(float factor);
    // One update step of the played definitions.
    void Update();

  private:
    void SampleNode(AnimNode* pNode, const AnimNodeData* pData);
    void BuildNodeMatrix(int32 nodeIndex);
    void BuildWithParents(int32 nodeIndex);
    void Advance(float* pFrame, AnimDef** ppDef);
};
// The node records follow the instance in its block.
static_assert(sizeof(Animation) % alignof(AnimNode) == 0, "node records follow the instance");

#define ANIMATION_MAX_INSTANCES 512
#define ANIMATION_MAX_TEMPLATES 256

void Animation_Init();
void Animation_Deinit();
bool Animation_IsInitialised();
// The frame rate the speeds and blends are counted in (the display's refresh rate).
float Animation_GetFrameRate();
int32 Animation_GetNmbrOfInstances();
int32 Animation_GetNmbrOfTemplates();

// Normalised blend of two quaternions by t: through the negated a when their w components differ by 1 or more.
// A result of zero length gives b.
void Quat_Blend(const QuatRotation* pA, const QuatRotation* pB, float t, QuatRotation* pResult);
