// Objects: every picture of the front end and every prop or level object of the show, made by name from an
// object type (one section of an object-properties file): a 3D model or a flat material picture, with frame
// animation, scrolling and aliased textures, flashing, a collision box and an optional per-pixel hit mask.
#pragma once

#include "Types.h"
#include "Vector.h"

class Animation;
class Material;
class Model;
class ObjectManager;
class TyndoIniLine;

// Characters of a name or file name in the property files; fields keep one more byte for the terminator.
#define OBJECT_TEXT_LENGTH 32
#define OBJECT_TEXT_SIZE (OBJECT_TEXT_LENGTH + 1)
// An object's own name has room for a button's state suffix ("_State_n") after a full-length button name.
#define OBJECT_NAME_SUFFIX_LENGTH 8
#define OBJECT_NAME_SIZE (OBJECT_TEXT_LENGTH + OBJECT_NAME_SUFFIX_LENGTH + 1)

#define OBJECT_DATATYPE_MODEL 1
#define OBJECT_DATATYPE_MATERIAL 2

// The "settings" bits.
#define OBJECT_SETTING_COLLECTABLE 0x1u
#define OBJECT_SETTING_COLLIDABLE 0x2u
#define OBJECT_SETTING_ANIMATED 0x4u
#define OBJECT_SETTING_SCREENSPACE 0x8u
#define OBJECT_SETTING_HIDEONCOLLIDE 0x10u
#define OBJECT_SETTING_MANUALDRAW 0x20u
#define OBJECT_SETTING_DISABLEBILINEARFILTER 0x40u
#define OBJECT_SETTING_NOZREAD 0x80u
#define OBJECT_SETTING_NOZWRITE 0x100u
#define OBJECT_SETTING_PERPIXELCOLLISION 0x200u
#define OBJECT_SETTING_LANGUAGEFILENAMECONV 0x400u

// Frame animation of material objects.
#define OBJECT_ANIM_ONCE 1
#define OBJECT_ANIM_LOOP 2
#define OBJECT_ANIM_PINGPONG 3
#define OBJECT_ANIM_FORWARD 1
#define OBJECT_ANIM_BACKWARD 2

// Seconds a flash lasts, and the flash's beats a second.
#define OBJECT_FLASH_TIME 1.3f
#define OBJECT_FLASH_RATE 3.0f

struct ObjectType
{
    char name[OBJECT_TEXT_SIZE];
    int32 dataType;
    char filename[OBJECT_TEXT_SIZE];
    uint32 settings;
    uint8 modifiableSubObjects;
    int32 materialFrameBegin;
    int32 materialFrameEnd;
    int32 materialAnimationAutoPlay;
    int32 materialAnimationDirectionAutoPlay;
    Vector clipMin; // texels; x, y used
    Vector clipMax;
    Vector drawSize;   // pixels on screen
    Vector collideMin; // texels
    Vector collideMax;
    char aliasFilename[OBJECT_TEXT_SIZE]; // material whose texture a model shows
    char aliasModel[OBJECT_TEXT_SIZE];    // the model's material that gets it
    float aliasUOffset;
    float aliasVOffset;
    char scrollFilename[OBJECT_TEXT_SIZE];
    float scrollURate; // texture units a second
    float scrollVRate;
    uint8 viewClip;
    Vector viewClipMin; // screen rectangle the object is clipped to
    Vector viewClipMax;
    char modelAnimationAutoPlay[OBJECT_TEXT_SIZE];
};

// Sets the type's field named by the line's key from the line's values; every fault is a warning naming the line.
void ObjectType_ReadField(ObjectType* pType, const TyndoIniLine* pLine);

class Object
{
  public:
    ObjectType type; // the object's own copy
    char typeName[OBJECT_TEXT_SIZE];
    char name[OBJECT_NAME_SIZE];
    int32 subObjectCount;
    uint8 collected;
    uint8 visible;
    Vector* positions; // subObjectCount of each, owned
    Vector* rotations; // pitch, yaw, roll
    Vector* scales;
    uint8 transformDirty;
    Animation* animation; // the model's
    uint8 materialAnimPlaying;
    int32 materialAnimMode;
    int32 currentFrame;
    int32 materialAnimDirection;
    Vector worldMin;
    Vector worldMax;
    Vector localMin;
    Vector localMax;
    uint8* pixelMask; // one bit a pixel, row by row, owned
    int32 pixelMaskWidth;
    int32 pixelMaskHeight;
    Model* model;              // owned
    Material** frameMaterials; // materialFrameEnd + 1, by frame number, owned
    Material* aliasSourceMaterial;
    Material* aliasTargetMaterial;
    float savedAliasOffset[2];
    Material* scrollMaterial;
    float scrollOffset[2];
    float savedScrollOffset[2];
    float colour[4];
    ObjectManager* owner;
    uint8 flashing;
    float flashTimer;

    void Create(ObjectManager* pOwner, const char* pTypeName, const char* pName);
    void Destroy();
    void Release();
    void Update(float dt);
    void UpdateModel(float dt);
    void UpdateMaterial(float dt);
    void Draw();
    void DrawModel();
    void DrawMaterial();

    void SetSubObjectPosition(const Vector* pPosition, int32 subObject);
    void SetSubObjectRotation(const Vector* pRotation, int32 subObject);
    void SetSubObjectScale(const Vector* pScale, int32 subObject);
    Vector* GetSubObjectPosition(int32 subObject);
    void SetVisible(bool bVisible);
    bool IsVisible();
    void SetCollected(bool bCollected);
    const char* GetName();
    Model* GetModel();
    void PlayAnimation(const char* pAnimName);
    void PlayMaterialAnimation(int32 mode, int32 direction);
    void SetViewClipEnabled(bool bEnabled);
    bool HasSetting(uint32 mask);
    // The flag is not used.
    bool Collides(const Vector* pPoint, int32 flag);
    float GetWidth();
    float GetHeight();
    void SetColour(const float* pRGBA);
    void GetColour(float* pRGBA);
    void SetFlashing(bool bFlashing);

  private:
    void LoadModel();
    void LoadMaterial();
    void LoadPixelMask();
    bool CheckSubObject(int32 subObject);
    bool IsMaterial();
    // The current frame's texture size; false (after the warning) when the frame has no texture.
    bool GetFrameTextureSize(float* pWidth, float* pHeight);
};
