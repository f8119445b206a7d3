/*
 * Builds and runs the pictures and models of a scene. ObjectType_ReadField fills a type from the
 * lines of an ini file, Object::Create copies that type into the object and loads a model or a
 * table of material frames, and from then on Update advances animation and flashing, Draw renders
 * and Collides tests points. Position, rotation and scale sit in arrays with one entry per
 * sub-object; materials use entry 0. An object whose loader gave up early has no sub-objects, and
 * the setters refuse it.
 */
#include "Object.h"

#include "Assert.h"
#include "Blitter.h"
#include "FileSys.h"
#include "GameData.h"
#include "Heap.h"
#include "Image.h"
#include "Animation.h"
#include "Material.h"
#include "Matrix.h"
#include "Model.h"
#include "ObjectManager.h"
#include "StandIns.h"
#include "Str.h"
#include "System.h"
#include "Texture.h"
#include "TyndoIni.h"
#include "View.h"

#include <cstring>

#define OBJECT_WARN(message) Assert_Fail("WARNING", (message), __FILE__, __LINE__)

// ---- Reading types ----

struct ObjectWord
{
    const char* word;
    uint32 value;
};

// A NULL word ends each of these tables, and the search stops at it. The word none adds no bit, so
// it can stand on a settings line that asks for nothing, whereas a line without values is
// reported.
static const ObjectWord objectSettingWords[] = {
    {"none", 0},
    {"collectable", OBJECT_SETTING_COLLECTABLE},
    {"collidable", OBJECT_SETTING_COLLIDABLE},
    {"animated", OBJECT_SETTING_ANIMATED},
    {"screenspace", OBJECT_SETTING_SCREENSPACE},
    {"hideoncollide", OBJECT_SETTING_HIDEONCOLLIDE},
    {"manualdraw", OBJECT_SETTING_MANUALDRAW},
    {"disablebilinearfilter", OBJECT_SETTING_DISABLEBILINEARFILTER},
    {"nozread", OBJECT_SETTING_NOZREAD},
    {"nozwrite", OBJECT_SETTING_NOZWRITE},
    {"perpixelcollision", OBJECT_SETTING_PERPIXELCOLLISION},
    {"languagefilenameconv", OBJECT_SETTING_LANGUAGEFILENAMECONV},
    {NULL, 0},
};
static const ObjectWord objectDataTypeWords[] = {
    {"model", OBJECT_DATATYPE_MODEL}, {"material", OBJECT_DATATYPE_MATERIAL}, {NULL, 0}};
static const ObjectWord objectAutoPlayWords[] = {
    {"once", OBJECT_ANIM_ONCE}, {"loop", OBJECT_ANIM_LOOP}, {"pingpong", OBJECT_ANIM_PINGPONG}, {NULL, 0}};
static const ObjectWord objectDirectionWords[] = {
    {"forward", OBJECT_ANIM_FORWARD}, {"backward", OBJECT_ANIM_BACKWARD}, {NULL, 0}};

static void ObjectType_BadData(const TyndoIniLine* pLine)
{
    OBJECT_WARN(Str_Printf("Field contains incorrect or missing field data. Line: %d", pLine->GetLineNumber()));
}

// Value `index` as one of the table's words; false (after the warning) when it is missing or not a word there.
static bool ObjectType_ReadWord(const TyndoIniLine* pLine, int32 index, const ObjectWord* pWords, uint32* pValue)
{
    const char* pText = NULL;
    if (pLine->ReadString(index, &pText))
    {
        for (const ObjectWord* pWord = pWords; pWord->word; pWord++)
        {
            if (FileSys_CompareNames(pText, pWord->word) == 0)
            {
                *pValue = pWord->value;
                return true;
            }
        }
    }
    ObjectType_BadData(pLine);
    return false;
}

static void ObjectType_ReadInt(const TyndoIniLine* pLine, int32* pValue)
{
    if (!pLine->ReadInt(0, pValue))
        ObjectType_BadData(pLine);
}

static void ObjectType_ReadFloat(const TyndoIniLine* pLine, float* pValue)
{
    if (!pLine->ReadFloat(0, pValue))
        ObjectType_BadData(pLine);
}

// A text field of at most OBJECT_TEXT_LENGTH characters; pTooLong is the message when it has more.
static void ObjectType_ReadText(const TyndoIniLine* pLine, char* pField, const char* pTooLong)
{
    const char* pText = NULL;
    if (!pLine->ReadString(0, &pText))
    {
        ObjectType_BadData(pLine);
        return;
    }
    // Text that is missing or too long leaves the field as it was. The limit is what makes the
    // strcpy fit, so OBJECT_TEXT_SIZE has to be at least OBJECT_TEXT_LENGTH + 1 for the final
    // zero.
    if (std::strlen(pText) > OBJECT_TEXT_LENGTH)
    {
        OBJECT_WARN(pTooLong);
        return;
    }
    std::memset(pField, 0, OBJECT_TEXT_SIZE);
    std::strcpy(pField, pText);
}

static void ObjectType_ReadString(const TyndoIniLine* pLine, char* pField)
{
    ObjectType_ReadText(pLine, pField,
                        Str_Printf("String is too long. Maximum of %d characters. Line: %d", OBJECT_TEXT_LENGTH,
                                   pLine->GetLineNumber()));
}

// The pair keys: exactly two integers into x and y.
static void ObjectType_ReadPair(const TyndoIniLine* pLine, Vector* pVector)
{
    if (pLine->GetNmbrOfValues() != 2)
    {
        OBJECT_WARN(
            Str_Printf("Field contains missing data. Must contain two variables. Line: %d", pLine->GetLineNumber()));
        return;
    }
    // Both numbers are read before either is stored, so a bad second value cannot leave half a
    // pair. z is not touched.
    int32 x = 0;
    int32 y = 0;
    if (!pLine->ReadInt(0, &x) || !pLine->ReadInt(1, &y))
    {
        ObjectType_BadData(pLine);
        return;
    }
    pVector->x = (float)x;
    pVector->y = (float)y;
}

static bool ObjectType_IsKey(const TyndoIniLine* pLine, const char* pKey)
{
    return FileSys_CompareNames(pLine->GetKey(), pKey) == 0;
}

// Handles one line at a time, so the keys may come in any order. Bad values and unknown keys are
// reported with their line number and do not stop the reading of further lines. A later line for
// the same key replaces the earlier value, except for settings.
void ObjectType_ReadField(ObjectType* pType, const TyndoIniLine* pLine)
{
    uint32 word = 0;
    if (ObjectType_IsKey(pLine, "dataType"))
    {
        if (ObjectType_ReadWord(pLine, 0, objectDataTypeWords, &word))
            pType->dataType = (int32)word;
    }
    else if (ObjectType_IsKey(pLine, "filename"))
        ObjectType_ReadText(
            pLine, pType->filename,
            Str_Printf("Field filename is too long. Maximum of 32 characters. Line: %d", pLine->GetLineNumber()));
    else if (ObjectType_IsKey(pLine, "settings"))
    {
        // Each value adds its bits to those already set, so several settings lines add up. A word
        // that is not in the table is reported without losing the others.
        for (int32 i = 0; i < pLine->GetNmbrOfValues(); i++)
        {
            if (ObjectType_ReadWord(pLine, i, objectSettingWords, &word))
                pType->settings |= word;
        }
        if (pLine->GetNmbrOfValues() == 0)
            ObjectType_BadData(pLine);
    }
    else if (ObjectType_IsKey(pLine, "modifiableSubObjects"))
    {
        int32 value = 0;
        if (pLine->ReadBool(0, &value))
            pType->modifiableSubObjects = value != 0;
        else
            ObjectType_BadData(pLine);
    }
    else if (ObjectType_IsKey(pLine, "materialFrameBegin"))
        ObjectType_ReadInt(pLine, &pType->materialFrameBegin);
    else if (ObjectType_IsKey(pLine, "materialFrameEnd"))
        ObjectType_ReadInt(pLine, &pType->materialFrameEnd);
    else if (ObjectType_IsKey(pLine, "materialAnimationAutoPlay"))
    {
        if (ObjectType_ReadWord(pLine, 0, objectAutoPlayWords, &word))
            pType->materialAnimationAutoPlay = (int32)word;
    }
    else if (ObjectType_IsKey(pLine, "materialAnimationDirectionAutoPlay"))
    {
        if (ObjectType_ReadWord(pLine, 0, objectDirectionWords, &word))
            pType->materialAnimationDirectionAutoPlay = (int32)word;
    }
    else if (ObjectType_IsKey(pLine, "materialClipMin"))
        ObjectType_ReadPair(pLine, &pType->clipMin);
    else if (ObjectType_IsKey(pLine, "materialClipMax"))
        ObjectType_ReadPair(pLine, &pType->clipMax);
    else if (ObjectType_IsKey(pLine, "materialDrawSize"))
        ObjectType_ReadPair(pLine, &pType->drawSize);
    else if (ObjectType_IsKey(pLine, "materialCollideMin"))
        ObjectType_ReadPair(pLine, &pType->collideMin);
    else if (ObjectType_IsKey(pLine, "materialCollideMax"))
        ObjectType_ReadPair(pLine, &pType->collideMax);
    else if (ObjectType_IsKey(pLine, "materialAliasFilename"))
        ObjectType_ReadString(pLine, pType->aliasFilename);
    else if (ObjectType_IsKey(pLine, "materialAliasModel"))
        ObjectType_ReadString(pLine, pType->aliasModel);
    else if (ObjectType_IsKey(pLine, "materialAliasUOffset"))
        ObjectType_ReadFloat(pLine, &pType->aliasUOffset);
    else if (ObjectType_IsKey(pLine, "materialAliasVOffset"))
        ObjectType_ReadFloat(pLine, &pType->aliasVOffset);
    else if (ObjectType_IsKey(pLine, "materialScrollFilename"))
        ObjectType_ReadString(pLine, pType->scrollFilename);
    else if (ObjectType_IsKey(pLine, "materialScrollURate"))
        ObjectType_ReadFloat(pLine, &pType->scrollURate);
    else if (ObjectType_IsKey(pLine, "materialScrollVRate"))
        ObjectType_ReadFloat(pLine, &pType->scrollVRate);
    else if (ObjectType_IsKey(pLine, "materialViewClipMin"))
    {
        ObjectType_ReadPair(pLine, &pType->viewClipMin);
        pType->viewClip = 1;
    }
    else if (ObjectType_IsKey(pLine, "materialViewClipMax"))
    {
        ObjectType_ReadPair(pLine, &pType->viewClipMax);
        pType->viewClip = 1;
    }
    else if (ObjectType_IsKey(pLine, "modelAnimationAutoPlay"))
        ObjectType_ReadString(pLine, pType->modelAnimationAutoPlay);
    else
        OBJECT_WARN(Str_Printf("Invalid field. Line: %d", pLine->GetLineNumber()));
}

// ---- Creating and releasing ----

static void Object_CopyName(char* pField, size_t size, const char* pName)
{
    std::memset(pField, 0, size);
    std::strncpy(pField, pName ? pName : "", size - 1);
}

void Object::Create(ObjectManager* pOwner, const char* pTypeName, const char* pName)
{
    // Clears the whole object as raw memory, so the class must stay free of virtual functions and
    // of members that need a constructor. On an object that still owns things this would lose
    // them: Release has to come first.
    std::memset(this, 0, sizeof(*this));
    ObjectType* pType = pOwner ? pOwner->GetObjectType(pTypeName) : NULL;
    if (!pType)
    {
        OBJECT_WARN(Str_Printf("Object type '%s' does not exist", pTypeName ? pTypeName : "(null)"));
        return;
    }
    // A copy, not a reference: LoadMaterial can rewrite its filename and SetViewClipEnabled its
    // clip flag without touching other objects of the type.
    type = *pType;
    owner = pOwner;
    Object_CopyName(typeName, sizeof(typeName), pTypeName);
    Object_CopyName(name, sizeof(name), pName);
    visible = 1;
    materialAnimDirection = 1;
    for (float& channel : colour)
        channel = 1.0f;

    if (type.dataType == OBJECT_DATATYPE_MODEL)
        LoadModel();
    else if (type.dataType == OBJECT_DATATYPE_MATERIAL)
        LoadMaterial();
    else
    {
        Assert_Fail("false", "Invalid object type", __FILE__, __LINE__);
        return;
    }

    // A count of 0 leaves the three arrays NULL. CheckSubObject then turns down any index, which
    // keeps the setters off them.
    if (subObjectCount < 1)
        return; // a load check failed and its report returned
    positions = (Vector*)Heap_MemAlloc(sizeof(Vector) * subObjectCount);
    rotations = (Vector*)Heap_MemAlloc(sizeof(Vector) * subObjectCount);
    scales = (Vector*)Heap_MemAlloc(sizeof(Vector) * subObjectCount);
    if (!positions || !rotations || !scales)
        Assert_Fail("false", "Could not allocate memory", __FILE__, __LINE__);
    for (int32 i = 0; i < subObjectCount; i++)
    {
        // No offset, no turn, scale 1. transformDirty stays 0, so a model keeps the matrices it
        // was loaded with until one of the setters is called.
        positions[i] = {0.0f, 0.0f, 0.0f, 0.0f};
        rotations[i] = {0.0f, 0.0f, 0.0f, 0.0f};
        scales[i] = {1.0f, 1.0f, 1.0f, 0.0f};
    }
}

static void Object_GetTextureOffset(const Material* pMaterial, float* pOffset)
{
    pOffset[0] = pMaterial->textureMatrix.m[3][0];
    pOffset[1] = pMaterial->textureMatrix.m[3][1];
}

static void Object_SetTextureOffset(Material* pMaterial, float u, float v)
{
    pMaterial->textureMatrix.m[3][0] = u;
    pMaterial->textureMatrix.m[3][1] = v;
    pMaterial->flags |= MATERIAL_FLAG_MATRIX;
}

static Material* Object_CreateMaterial(const char* pName)
{
    Material* pMaterial = Material::Create(pName);
    if (!pMaterial)
        OBJECT_WARN(Str_Printf("Could not load material '%s'", pName));
    return pMaterial;
}

void Object::LoadModel()
{
    bool bAnimated = HasSetting(OBJECT_SETTING_ANIMATED);
    model = Model::Create(type.filename, bAnimated ? type.filename : NULL);
    if (!model)
    {
        OBJECT_WARN(Str_Printf("Could not load model '%s'", type.filename));
        return;
    }
    if (type.modifiableSubObjects)
    {
        // One entry more than the model has sub-objects: with 3 of them the indexes run from 0 to
        // 3, and UpdateModel writes as many as there are matrices.
        subObjectCount = model->GetNmbrOfSubObjects() + 1;
        WARNING(model->GetNmbrOfSubObjects() <= model->GetNmbrOfMatrices(),
                "Matrices not equal to the sub object count. Object type has modifiable sub objects.");
    }
    else
        subObjectCount = 1;

    // The alias needs both names: while the model is drawn, the material named by aliasModel shows
    // the texture of the one named by aliasFilename. The target's own offset is saved here because
    // DrawModel overwrites it each time.
    if (type.aliasModel[0] && type.aliasFilename[0])
    {
        aliasTargetMaterial = Object_CreateMaterial(type.aliasModel);
        aliasSourceMaterial = Object_CreateMaterial(type.aliasFilename);
        if (aliasTargetMaterial)
            Object_GetTextureOffset(aliasTargetMaterial, savedAliasOffset);
    }
    if (type.scrollFilename[0])
    {
        scrollMaterial = Object_CreateMaterial(type.scrollFilename);
        if (scrollMaterial)
            Object_GetTextureOffset(scrollMaterial, savedScrollOffset);
        // Scrolling starts from the material's own offset rather than from 0. The saved copy stays
        // unchanged for DrawModel to put back.
        scrollOffset[0] = savedScrollOffset[0];
        scrollOffset[1] = savedScrollOffset[1];
    }
    if (bAnimated)
    {
        // Borrowed from the model, which is why Release sets it to NULL without destroying it.
        animation = model->pAnimation;
        WARNING(animation, "Could not retrive pointer to animation");
        if (animation && type.modelAnimationAutoPlay[0])
            PlayAnimation(type.modelAnimationAutoPlay);
    }
    const ModelSubObject* pBounds = model->GetSubObject(-1);
    localMin = pBounds->boxMinimum;
    localMax = pBounds->boxSize;
}

void Object::LoadMaterial()
{
    const int32 begin = type.materialFrameBegin;
    const int32 end = type.materialFrameEnd;
    // Frame numbers index the frame table: a negative one or a begin past the end would leave the first frame
    // drawn outside it or unset.
    if (begin < 0 || end < 0 || begin > end)
    {
        OBJECT_WARN(Str_Printf("Invalid material frame range %d to %d. Frames must be 0 or more and "
                               "materialFrameBegin not above materialFrameEnd",
                               begin, end));
        return;
    }
    // Indexed by the frame number itself, so frames 3 to 7 take 8 slots and slots 0 to 2 stay
    // NULL. The clearing below lets the later loops tell an unused or failed slot from a material.
    frameMaterials = (Material**)Heap_MemAlloc(sizeof(Material*) * (end + 1));
    if (!frameMaterials)
    {
        OBJECT_WARN("Error allocating material array");
        return;
    }
    std::memset(frameMaterials, 0, sizeof(Material*) * (end + 1));

    if (HasSetting(OBJECT_SETTING_ANIMATED))
    {
        // An animation needs at least two frames. This return, like the others here, comes before
        // subObjectCount is set and so marks the object as not loaded.
        if (begin == end)
        {
            OBJECT_WARN(
                "Settings declare this object is animated but materialFrameBegin and materialFrameEnd are zero");
            return;
        }
        for (int32 frame = begin; frame <= end; frame++)
        {
            // Four digits, padded with zeros: filename petal and frame 7 load petal0007. A frame
            // that cannot be loaded gives a warning and leaves its slot NULL.
            frameMaterials[frame] = Material::Create(Str_Printf("%s%04d", type.filename, frame));
            WARNING(frameMaterials[frame], "Could not load material");
        }
        currentFrame = begin;
        if (type.materialAnimationAutoPlay && type.materialAnimationDirectionAutoPlay)
            PlayMaterialAnimation(type.materialAnimationAutoPlay, type.materialAnimationDirectionAutoPlay);
    }
    else
    {
        if (begin != end)
        {
            OBJECT_WARN("Settings declare this object isn't animated but materialFrameBegin and materialFrameEnd "
                        "contain values");
            return;
        }
        // The language goes in front: if it is en, title becomes en_title. The result is stored in
        // the object's own type so that LoadPixelMask reads the same picture.
        if (HasSetting(OBJECT_SETTING_LANGUAGEFILENAMECONV))
            Object_CopyName(type.filename, sizeof(type.filename),
                            Str_Printf("%s_%s", GameData::GetLanguage(), type.filename));
        frameMaterials[0] = Material::Create(type.filename);
        WARNING(frameMaterials[0], "Could not load material");
    }

    uint32 materialFlags = 0;
    if (HasSetting(OBJECT_SETTING_NOZREAD))
        materialFlags |= MATERIAL_FLAG_NO_Z_READ;
    if (HasSetting(OBJECT_SETTING_NOZWRITE))
        materialFlags |= MATERIAL_FLAG_NO_Z_WRITE;
    if (HasSetting(OBJECT_SETTING_DISABLEBILINEARFILTER))
        materialFlags |= MATERIAL_FLAG_POINT_FILTER;
    for (int32 frame = 0; frame <= end; frame++)
    {
        if (frameMaterials[frame])
            frameMaterials[frame]->flags |= materialFlags;
    }
    subObjectCount = 1;

    // The box is measured from the object's position and takes its size from the first of three
    // sources that is set: the collide pair, the clip pair, the texture.
    if (HasSetting(OBJECT_SETTING_SCREENSPACE))
    {
        localMin = {0.0f, 0.0f, 0.0f, 0.0f};
        if (type.collideMax.x > 0.0f || type.collideMax.y > 0.0f)
        {
            // The pairs count in texture pixels, while the drawn quad starts at clipMin, so
            // clipMin is taken off. With clipMin.x 64 and a collide range of 80 to 112, the box
            // runs from 16 to 48 right of the object.
            localMin = {type.collideMin.x - type.clipMin.x, type.collideMin.y - type.clipMin.y,
                        type.collideMin.z - type.clipMin.z, 0.0f};
            localMax = {type.collideMax.x - type.clipMin.x, type.collideMax.y - type.clipMin.y,
                        type.collideMax.z - type.clipMin.z, 0.0f};
        }
        else if (type.clipMax.x > 0.0f || type.clipMax.y > 0.0f)
            localMax = {type.clipMax.x - type.clipMin.x, type.clipMax.y - type.clipMin.y, 0.0f, 0.0f};
        else
        {
            // The first frame: frame 0 of an animation that begins later has no material.
            const int32 savedFrame = currentFrame;
            currentFrame = HasSetting(OBJECT_SETTING_ANIMATED) ? begin : 0;
            float width = 0.0f;
            float height = 0.0f;
            if (GetFrameTextureSize(&width, &height))
                localMax = {width, height, 0.0f, 0.0f};
            currentFrame = savedFrame;
        }
        if (HasSetting(OBJECT_SETTING_PERPIXELCOLLISION))
            LoadPixelMask();
    }
    else
    {
        localMin = {0.0f, 0.0f, 0.0f, 0.0f};
        localMax = {1.0f, 1.0f, 1.0f, 0.0f};
    }
}

// Packs the picture's opacity into one bit a pixel, row after row, the first pixel in the highest
// bit. Any alpha above 0 counts as solid. Without pixels pixelMask stays NULL, and Collides then
// finds nothing solid.
void Object::LoadPixelMask()
{
    Image image;
    image.Init(type.filename);
    pixelMaskWidth = image.width;
    pixelMaskHeight = image.height;
    const int32 nmbrOfPixels = image.width * image.height;
    if (nmbrOfPixels > 0 && image.pImageData)
    {
        // Rounded up to whole bytes: 10 by 3 pixels are 30 bits and take 4 bytes.
        pixelMask = (uint8*)Heap_MemAlloc((nmbrOfPixels + 7) / 8);
        std::memset(pixelMask, 0, (nmbrOfPixels + 7) / 8);
        for (int32 i = 0; i < nmbrOfPixels; i++)
        {
            // With a palette a byte of image data is an index, and alpha is the top byte of that
            // entry; without one a pixel takes four bytes, alpha last.
            uint32 alpha = image.pPalette ? image.pPalette[image.pImageData[i]] >> 24 : image.pImageData[i * 4 + 3];
            // Pixel 10 sets 128 >> 2, that is 32, in byte 1. Collides has to read with the same
            // formula.
            if (alpha != 0)
                pixelMask[i / 8] |= (uint8)(128 >> (i % 8));
        }
    }
    image.Deinit();
}

void Object::Destroy()
{
    Release();
}

// Each pointer is NULL after its memory is freed, so a second call does nothing. The object has to
// go through Create again before it is placed or drawn.
void Object::Release()
{
    if (model)
    {
        model->Destroy();
        model = NULL;
        animation = NULL;
    }
    Material** materials[] = {&aliasSourceMaterial, &aliasTargetMaterial, &scrollMaterial};
    for (Material** ppMaterial : materials)
    {
        if (*ppMaterial)
            (*ppMaterial)->Destroy();
        *ppMaterial = NULL;
    }
    if (frameMaterials)
    {
        // The table's length is known only from materialFrameEnd, which therefore must not change
        // after loading.
        for (int32 frame = 0; frame <= type.materialFrameEnd; frame++)
        {
            if (frameMaterials[frame])
                frameMaterials[frame]->Destroy();
        }
        Heap_MemFree(frameMaterials);
        frameMaterials = NULL;
    }
    if (pixelMask)
        Heap_MemFree(pixelMask);
    pixelMask = NULL;
    if (positions)
        Heap_MemFree(positions);
    if (rotations)
        Heap_MemFree(rotations);
    if (scales)
        Heap_MemFree(scales);
    positions = rotations = scales = NULL;
}

// ---- Updating ----

void Object::Update(float dt)
{
    if (type.dataType == OBJECT_DATATYPE_MODEL)
        UpdateModel(dt);
    else if (type.dataType == OBJECT_DATATYPE_MATERIAL)
        UpdateMaterial(dt);
    else
        Assert_Fail("false", "Invalid object type", __FILE__, __LINE__);
}

void Object::UpdateModel(float dt)
{
    // The matrices are rebuilt only after a setter has changed something. Each starts from
    // identity again, so repeated updates do not pile up rotation or scale.
    if (transformDirty && model)
    {
        WARNING(model->pMatrices, "Model matrix null");
        if (model->pMatrices)
        {
            // A type may have one sub-object more than the model has matrices: the last has none to write.
            int32 count = type.modifiableSubObjects ? subObjectCount : 1;
            if (count > model->GetNmbrOfMatrices())
                count = model->GetNmbrOfMatrices();
            for (int32 i = 0; i < count; i++)
            {
                Matrix* pMatrix = &model->pMatrices[i];
                pMatrix->SetIdentity();
                pMatrix->SetRotationPYR(&rotations[i]);
                pMatrix->SetTranslation(&positions[i]);
                pMatrix->Scale(pMatrix, &scales[i]);
            }
        }
        transformDirty = 0;
    }
    if (scrollMaterial)
    {
        // Only the running offset changes here; the material itself is touched in DrawModel. A
        // rate of 0.5 moves the texture by its full width in 2 seconds.
        scrollOffset[0] += dt * type.scrollURate;
        scrollOffset[1] += dt * type.scrollVRate;
    }
    if (animation)
        animation->Update();
}

void Object::UpdateMaterial(float dt)
{
    // One frame is taken per call, whatever dt is, so the speed of the animation follows the
    // update rate.
    if (materialAnimPlaying)
    {
        const int32 begin = type.materialFrameBegin;
        const int32 end = type.materialFrameEnd;
        const bool bForward = materialAnimDirection == OBJECT_ANIM_FORWARD;
        switch (materialAnimMode)
        {
        // Stops on the far frame and leaves it showing: frames 0 to 3 forward give 0, 1, 2, 3 and
        // then stay at 3.
        case OBJECT_ANIM_ONCE:
            if (bForward)
            {
                currentFrame++;
                if (currentFrame >= end)
                {
                    currentFrame = end;
                    materialAnimPlaying = 0;
                }
            }
            else
            {
                currentFrame--;
                if (currentFrame <= begin)
                {
                    currentFrame = begin;
                    materialAnimPlaying = 0;
                }
            }
            break;
        // Reaching the far frame wraps in the same call. Started at 0, frames 0 to 3 show as 0, 1,
        // 2, 0, and backward from 3 as 3, 2, 1, 3.
        case OBJECT_ANIM_LOOP:
            if (bForward)
            {
                currentFrame++;
                if (currentFrame >= end)
                    currentFrame = begin;
            }
            else
            {
                currentFrame--;
                if (currentFrame <= begin)
                    currentFrame = end;
            }
            break;
        // The turn takes a step the other way in the same call, so an end frame is not held twice:
        // 0, 1, 2, 3, 2, 1, 0, 1.
        case OBJECT_ANIM_PINGPONG:
            if (bForward)
            {
                if (currentFrame >= end)
                {
                    materialAnimDirection = OBJECT_ANIM_BACKWARD;
                    currentFrame--;
                }
                else
                    currentFrame++;
            }
            else
            {
                if (currentFrame <= begin)
                {
                    materialAnimDirection = OBJECT_ANIM_FORWARD;
                    currentFrame++;
                }
                else
                    currentFrame--;
            }
            break;
        default:
            break;
        }
    }

    // Objects flash only while a voice line plays.
    if (GameInterface::GetVoiceHandle() == GameInterface::GetVoiceCut())
        flashing = 0;
    if (flashing)
    {
        flashTimer += dt;
        if (flashTimer > OBJECT_FLASH_TIME)
        {
            flashTimer = 0.0f;
            flashing = 0;
        }
    }
    // Alpha is set on every update, so one given through SetColour lasts only until then. Whole
    // steps of flashTimer * OBJECT_FLASH_RATE alternate: at 0.4 the alpha is 0.75, at 1.4 it is 1,
    // at 2.4 it is 0.75 again.
    colour[3] = (flashing && (int32)(flashTimer * OBJECT_FLASH_RATE) % 2 == 0) ? 0.75f : 1.0f;
}

// ---- Drawing ----

void Object::Draw()
{
    if (!visible)
        return;
    if (type.dataType == OBJECT_DATATYPE_MODEL)
        DrawModel();
    else if (type.dataType == OBJECT_DATATYPE_MATERIAL)
        DrawMaterial();
    else
        Assert_Fail("false", "Invalid object type", __FILE__, __LINE__);
}

static Texture* Object_MaterialTexture(const Material* pMaterial)
{
    return pMaterial->pCurrentTexture ? pMaterial->pCurrentTexture : pMaterial->pTexture;
}

// The view being drawn, with an identity world matrix; NULL (after the view's own check) outside the frame's draw.
static View* Object_BeginWorldDraw()
{
    View* pView = View_GetCurrent();
    if (pView)
        pView->SetWorldMatrix(NULL);
    return pView;
}

void Object::DrawModel()
{
    if (!Object_BeginWorldDraw())
        return;
    Texture* pTargetTexture = NULL;
    // Texture and offsets are lent to the materials for the one model->Draw below and put back
    // right after it, so that nothing else drawn with these materials sees them. The blocks before
    // and after the draw test the same conditions, since an unmatched change would stay.
    if (aliasSourceMaterial && aliasTargetMaterial)
    {
        pTargetTexture = aliasTargetMaterial->pTexture;
        aliasTargetMaterial->SetTexture(Object_MaterialTexture(aliasSourceMaterial));
        Object_SetTextureOffset(aliasTargetMaterial, type.aliasUOffset, type.aliasVOffset);
    }
    if (scrollMaterial)
        Object_SetTextureOffset(scrollMaterial, scrollOffset[0], scrollOffset[1]);
    if (!HasSetting(OBJECT_SETTING_SCREENSPACE) && model)
        model->Draw(NULL);
    if (scrollMaterial)
        Object_SetTextureOffset(scrollMaterial, savedScrollOffset[0], savedScrollOffset[1]);
    if (aliasSourceMaterial && aliasTargetMaterial)
    {
        aliasTargetMaterial->SetTexture(pTargetTexture);
        Object_SetTextureOffset(aliasTargetMaterial, savedAliasOffset[0], savedAliasOffset[1]);
    }
}

bool Object::GetFrameTextureSize(float* pWidth, float* pHeight)
{
    // currentFrame must lie between 0 and materialFrameEnd. On failure the caller's width and
    // height stay as they were, which is why the callers set them to 0 first.
    const Material* pMaterial = frameMaterials ? frameMaterials[currentFrame] : NULL;
    const Texture* pTexture = pMaterial ? Object_MaterialTexture(pMaterial) : NULL;
    if (!pTexture)
    {
        Assert_Fail("false", "Null texture pointer returned", __FILE__, __LINE__);
        return false;
    }
    *pWidth = (float)pTexture->width;
    *pHeight = (float)pTexture->height;
    return true;
}

void Object::DrawMaterial()
{
    Material* pMaterial = frameMaterials ? frameMaterials[currentFrame] : NULL;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
    // Success also means that the table, the frame and its texture exist, so pMaterial needs no
    // test of its own below.
    if (!GetFrameTextureSize(&textureWidth, &textureHeight))
        return;
    pMaterial->Use(0);

    if (!HasSetting(OBJECT_SETTING_SCREENSPACE))
    {
        // In the world the material becomes a sprite: scale x alone gives its size and rotation x
        // its turn, and the clip and draw size settings are not used.
        Blitter_Particle sprite;
        sprite.position = positions[0];
        sprite.colour = {colour[0], colour[1], colour[2], colour[3]};
        sprite.size = scales[0].x;
        sprite.rotation = rotations[0].x;
        if (Object_BeginWorldDraw())
            sprite.Draw(1);
        return;
    }

    View clipView;
    View* pPreviousView = View_GetCurrent();
    float savedScreenWidth = DisplaySettings.screenWidth;
    float savedScreenHeight = DisplaySettings.screenHeight;
    float x0 = positions[0].x;
    float y0 = positions[0].y;
    if (type.viewClip)
    {
        // The view clip makes a small view over the rectangle and moves the object by its corner,
        // so that it stays at the same place on the screen. With x from 100 to 500 the view is 400
        // wide, and an object at 250 is drawn at 150.
        clipView.SetViewport(type.viewClipMin.x, type.viewClipMin.y, type.viewClipMax.x, type.viewClipMax.y);
        DisplaySettings.screenWidth = type.viewClipMax.x - type.viewClipMin.x;
        DisplaySettings.screenHeight = type.viewClipMax.y - type.viewClipMin.y;
        clipView.Use();
        x0 -= type.viewClipMin.x;
        y0 -= type.viewClipMin.y;
    }

    // The size comes from the clip range, or from the texture when there is none. A draw size
    // replaces width and height together on the strength of its x alone, so a type has to give
    // both.
    float width = type.clipMax.x > 0.0f ? type.clipMax.x - type.clipMin.x : textureWidth;
    float height = type.clipMax.y > 0.0f ? type.clipMax.y - type.clipMin.y : textureHeight;
    if (type.drawSize.x > 0.0f)
    {
        width = type.drawSize.x;
        height = type.drawSize.y;
    }
    Blitter_Image quad;
    quad.left = x0;
    quad.top = y0;
    quad.right = x0 + width;
    quad.bottom = y0 + height;
    quad.z = positions[0].z;
    // Clip pixels become fractions of the texture. On one 256 wide, a clip of 64 to 128 gives 0.25
    // to 0.5 and a quad 64 wide; a draw size of 128 shows the same part at twice the width.
    quad.tu0 = type.clipMin.x > 0.0f ? type.clipMin.x / textureWidth : 0.0f;
    quad.tv0 = type.clipMin.y > 0.0f ? type.clipMin.y / textureHeight : 0.0f;
    quad.tu1 = type.clipMax.x > 0.0f ? type.clipMax.x / textureWidth : 1.0f;
    quad.tv1 = type.clipMax.y > 0.0f ? type.clipMax.y / textureHeight : 1.0f;
    quad.colour = {colour[0], colour[1], colour[2], colour[3]};

    // Turned and scaled about the quad's centre.
    const Vector centre = {(quad.left + quad.right) * 0.5f, (quad.top + quad.bottom) * 0.5f, quad.z, 0.0f};
    Matrix transform;
    transform.SetIdentity();
    // The scale is applied first, so the offset that brings the centre to the origin is multiplied
    // by it. A quad from 100 to 200 at scale 2 goes to -100 to 100, is rotated there, and without
    // a turn ends at 50 to 250 once the centre, 150, is added back.
    transform.m[0][0] = scales[0].x;
    transform.m[1][1] = scales[0].y;
    transform.m[2][2] = scales[0].z;
    transform.m[3][0] = -centre.x * scales[0].x;
    transform.m[3][1] = -centre.y * scales[0].y;
    transform.m[3][2] = -centre.z * scales[0].z;
    transform.RotatePYR(&transform, &rotations[0]);
    transform.Translate(&transform, &centre);
    quad.Draw(1, &transform);

    if (type.viewClip)
    {
        DisplaySettings.screenWidth = savedScreenWidth;
        DisplaySettings.screenHeight = savedScreenHeight;
        // clipView ends with this function, so another view has to be in use before it returns.
        // That view is set to the whole display.
        View* pView = pPreviousView ? pPreviousView : pDefaultView;
        pView->SetViewport(0.0f, 0.0f, (float)(DisplaySettings.displayWidth - 1),
                           (float)(DisplaySettings.displayHeight - 1));
        pView->Use();
    }
}

// ---- Queries and settings ----

bool Object::CheckSubObject(int32 subObject)
{
    // Index 0 is open to any type; higher ones need modifiableSubObjects. The range test below
    // also catches an object that failed to load, whose count is 0.
    if (subObject != 0 && !type.modifiableSubObjects)
    {
        OBJECT_WARN("Sub objects are set to be unmodifiable");
        return false;
    }
    if (subObject < 0 || subObject >= subObjectCount)
    {
        Assert_Fail("false", "Sub object reference out of bounds", __FILE__, __LINE__);
        return false;
    }
    return true;
}

bool Object::IsMaterial()
{
    if (type.dataType == OBJECT_DATATYPE_MATERIAL)
        return true;
    OBJECT_WARN("Object data type is not a material");
    return false;
}

void Object::SetSubObjectPosition(const Vector* pPosition, int32 subObject)
{
    if (!CheckSubObject(subObject))
        return;
    positions[subObject] = *pPosition;
    transformDirty = 1;
    // Of the setters only this one moves the collision box, so an object must be placed once
    // before Collides is of use. Rotation and scale do not change the box.
    worldMin = {localMin.x + pPosition->x, localMin.y + pPosition->y, localMin.z + pPosition->z, 0.0f};
    worldMax = {localMax.x + pPosition->x, localMax.y + pPosition->y, localMax.z + pPosition->z, 0.0f};
}

void Object::SetSubObjectRotation(const Vector* pRotation, int32 subObject)
{
    if (!CheckSubObject(subObject))
        return;
    rotations[subObject] = *pRotation;
    transformDirty = 1;
}

void Object::SetSubObjectScale(const Vector* pScale, int32 subObject)
{
    if (!CheckSubObject(subObject))
        return;
    scales[subObject] = *pScale;
    transformDirty = 1;
}

Vector* Object::GetSubObjectPosition(int32 subObject)
{
    // Points into the array. Writing through it would neither mark the matrices for rebuilding nor
    // shift the collision box, so move the object with SetSubObjectPosition. NULL for an index
    // that is turned down.
    return CheckSubObject(subObject) ? &positions[subObject] : NULL;
}

void Object::SetVisible(bool bVisible)
{
    visible = bVisible;
}

bool Object::IsVisible()
{
    return visible != 0;
}

void Object::SetCollected(bool bCollected)
{
    if (!HasSetting(OBJECT_SETTING_COLLECTABLE))
        return;
    collected = bCollected;
    // Collecting hides the object, but taking it back does not show it again; that needs
    // SetVisible.
    if (bCollected)
        visible = 0;
}

const char* Object::GetName()
{
    return name;
}

Model* Object::GetModel()
{
    return model;
}

void Object::PlayAnimation(const char* pAnimName)
{
    if (type.dataType == OBJECT_DATATYPE_MODEL && animation)
        animation->Play(animation->GetAnimDef(pAnimName), 1.0f, 0);
}

void Object::PlayMaterialAnimation(int32 mode, int32 direction)
{
    if (!IsMaterial())
        return;
    materialAnimPlaying = 1;
    materialAnimMode = mode;
    materialAnimDirection = direction;
    // Starts over at the first frame of the direction, even when it was already playing: frames 2
    // to 9 begin at 2 forward and at 9 backward.
    currentFrame = direction == OBJECT_ANIM_FORWARD ? type.materialFrameBegin : type.materialFrameEnd;
}

void Object::SetViewClipEnabled(bool bEnabled)
{
    type.viewClip = bEnabled;
}

bool Object::HasSetting(uint32 mask)
{
    // All bits of the mask have to be set, not just one, which is why Collides asks for its two
    // settings separately.
    return (type.settings & mask) == mask;
}

bool Object::Collides(const Vector* pPoint, int32 flag)
{
    (void)flag;
    if (!visible || (!HasSetting(OBJECT_SETTING_COLLIDABLE) && !HasSetting(OBJECT_SETTING_COLLECTABLE)))
        return false;
    if (!HasSetting(OBJECT_SETTING_SCREENSPACE))
        return pPoint->x >= worldMin.x && pPoint->x <= worldMax.x && pPoint->y >= worldMin.y &&
               pPoint->y <= worldMax.y && pPoint->z >= worldMin.z && pPoint->z <= worldMax.z;
    if (!(worldMin.x < pPoint->x && pPoint->x < worldMax.x && worldMin.y < pPoint->y && pPoint->y < worldMax.y))
        return false;
    if (!HasSetting(OBJECT_SETTING_PERPIXELCOLLISION))
        return true;
    // Outside the mask's picture counts as transparent.
    const int32 column = (int32)pPoint->x - (int32)positions[0].x;
    const int32 row = (int32)pPoint->y - (int32)positions[0].y;
    if (!pixelMask || column < 0 || row < 0 || column >= pixelMaskWidth || row >= pixelMaskHeight)
        return false;
    // The mask's first pixel lies at the object's position and one pixel covers one unit, without
    // regard to scale. In a mask 10 wide, row 2 and column 3 give bit 23, which is the lowest bit
    // of byte 2.
    const int32 bit = row * pixelMaskWidth + column;
    return (pixelMask[bit / 8] & (128 >> (bit % 8))) != 0;
}

// Gives the width of the clipped part, or of the current frame's texture without a clip; draw size
// and scale are left out. The result is 0 for a model or when the texture is missing.
float Object::GetWidth()
{
    if (!IsMaterial())
        return 0.0f;
    if (type.clipMax.x > 0.0f)
        return type.clipMax.x - type.clipMin.x;
    float width = 0.0f;
    float height = 0.0f;
    GetFrameTextureSize(&width, &height);
    return width;
}

float Object::GetHeight()
{
    if (!IsMaterial())
        return 0.0f;
    if (type.clipMax.y > 0.0f)
        return type.clipMax.y - type.clipMin.y;
    float width = 0.0f;
    float height = 0.0f;
    GetFrameTextureSize(&width, &height);
    return height;
}

void Object::SetColour(const float* pRGBA)
{
    if (IsMaterial())
        std::memcpy(colour, pRGBA, sizeof(colour));
}

void Object::GetColour(float* pRGBA)
{
    if (IsMaterial())
        std::memcpy(pRGBA, colour, sizeof(colour));
}

// Restarts the flash even when one is running, so a caller that repeats this each frame keeps it
// near its beginning. Switching it off takes effect on the alpha at the next UpdateMaterial.
void Object::SetFlashing(bool bFlashing)
{
    flashing = bFlashing;
    if (bFlashing)
        flashTimer = 0.0f;
}
