#include "StandIns.h"

#include "Assert.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <new>

// ---- stand-in: call log ----
// Fixed size: the frame must not allocate; a full log stops recording.
static const char* standInCalls[STANDIN_MAX_CALLS];
static int32 nmbrOfStandInCalls = 0;

void StandIn_Record(const char* name)
{
    if (nmbrOfStandInCalls < STANDIN_MAX_CALLS)
        standInCalls[nmbrOfStandInCalls++] = name;
}

int32 StandIn_GetCallCount()
{
    return nmbrOfStandInCalls;
}

const char* StandIn_GetCall(int32 index)
{
    return (index >= 0 && index < nmbrOfStandInCalls) ? standInCalls[index] : NULL;
}

void StandIn_ClearCalls()
{
    nmbrOfStandInCalls = 0;
}

// Constant-initialised, so registrations from other files' static initialisers find it ready.
#define STANDIN_MAX_RESETS 32
static StandInResetFn standInResets[STANDIN_MAX_RESETS];
static int32 nmbrOfStandInResets = 0;

bool StandIn_AddReset(StandInResetFn reset)
{
    if (nmbrOfStandInResets < STANDIN_MAX_RESETS)
        standInResets[nmbrOfStandInResets++] = reset;
    return true;
}

void StandIn_ResetAll()
{
    StandIn_ClearCalls();
    for (int32 i = 0; i < nmbrOfStandInResets; i++)
        standInResets[i]();
}
// ---- end call log ----

// ---- stand-in: Debug ----
Font* gpDebugFont = NULL;
static bool bDebugInit = false;

void Debug_Init()
{
    StandIn_Record("Debug_Init");
    ASSERT(!bDebugInit, "Debug_Init called twice");
    bDebugInit = true;
}

void Debug_Deinit()
{
    StandIn_Record("Debug_Deinit");
    bDebugInit = false;
}

void Debug_SetFont(Font* pFont)
{
    StandIn_Record("Debug_SetFont");
    gpDebugFont = pFont;
}
static void Debug_StandInReset()
{
    bDebugInit = false;
    gpDebugFont = NULL;
}
static const bool Debug_StandInResetAdded = StandIn_AddReset(Debug_StandInReset);
// ---- end Debug ----

// ---- stand-in: DebugOptions ----
#define DEBUGOPTIONS_MAX_MENUS 16
static DebugMenu debugMenus[DEBUGOPTIONS_MAX_MENUS];
static int32 nmbrOfDebugMenus = 0;

void DebugOptions_Init()
{
    StandIn_Record("DebugOptions_Init");
    nmbrOfDebugMenus = 1;
    std::memset(&debugMenus[0], 0, sizeof(DebugMenu));
    debugMenus[0].title = "Engine";
}

void DebugOptions_Deinit()
{
    StandIn_Record("DebugOptions_Deinit");
    nmbrOfDebugMenus = 0;
}

void DebugOptions_UpdateMenu()
{
    StandIn_Record("DebugOptions_UpdateMenu");
}
void DebugOptions_DrawMenu()
{
    StandIn_Record("DebugOptions_DrawMenu");
}

DebugMenu* DebugOptions_GetEngineMenu()
{
    return nmbrOfDebugMenus ? &debugMenus[0] : NULL;
}

// An option made while the menu is not started (a module's test on its own) is kept nowhere.
static DebugOption* DebugOptions_Add(DebugMenu* pMenu, int32 type, const char* description,
                                     void (*callback)(void*) = NULL, void* pData = NULL, void* pData2 = NULL)
{
    static DebugOption unlisted;
    if (!pMenu)
        pMenu = DebugOptions_GetEngineMenu();
    DebugOption* pOption = &unlisted;
    if (pMenu)
    {
        ASSERT(pMenu->nmbrOfItems < DEBUGMENU_MAX_ITEMS, "debug menu full");
        pOption = &pMenu->items[pMenu->nmbrOfItems++];
    }
    std::memset(pOption, 0, sizeof(DebugOption));
    pOption->type = type;
    pOption->description = description;
    pOption->callback = callback;
    pOption->pData = pData;
    pOption->pData2 = pData2;
    return pOption;
}

DebugMenu* DebugOptions_CreateMenu(DebugMenu* pParent, const char* title)
{
    StandIn_Record("DebugOptions_CreateMenu");
    ASSERT(nmbrOfDebugMenus > 0 && nmbrOfDebugMenus < DEBUGOPTIONS_MAX_MENUS, "too many debug menus");
    if (nmbrOfDebugMenus <= 0 || nmbrOfDebugMenus >= DEBUGOPTIONS_MAX_MENUS)
        return NULL; // the check returned: its options go to the engine menu
    DebugMenu* pMenu = &debugMenus[nmbrOfDebugMenus++];
    std::memset(pMenu, 0, sizeof(DebugMenu));
    pMenu->title = title;
    pMenu->pParent = pParent ? pParent : DebugOptions_GetEngineMenu();
    DebugOptions_Add(pMenu->pParent, DEBUGOPTION_MENU, title)->pSubMenu = pMenu;
    return pMenu;
}

void DebugOptions_Create(DebugMenu* pMenu, const char* description, void (*callback)(void*), int32* pData, int32 step,
                         void* pData2)
{
    StandIn_Record("DebugOptions_Create");
    DebugOptions_Add(pMenu, DEBUGOPTION_NUMBER, description, callback, pData, pData2)->step = step;
}

void DebugOptions_CreateToggle(DebugMenu* pMenu, const char* description, void (*callback)(void*), uint8* pData,
                               void* pData2)
{
    StandIn_Record("DebugOptions_CreateToggle");
    DebugOptions_Add(pMenu, DEBUGOPTION_TOGGLE, description, callback, pData, pData2);
}

void DebugOptions_CreateList(DebugMenu* pMenu, const char* description, void (*callback)(void*), int32* pIndex,
                             const char** strings, void* pData2)
{
    StandIn_Record("DebugOptions_CreateList");
    DebugOptions_Add(pMenu, DEBUGOPTION_LIST, description, callback, pIndex, pData2)->strings = strings;
}

DebugOption* DebugOptions_Find(DebugMenu* pMenu, const char* description)
{
    if (!pMenu)
        return NULL;
    for (int32 i = 0; i < pMenu->nmbrOfItems; i++)
    {
        DebugOption* pOption = &pMenu->items[i];
        if (pOption->description && std::strcmp(pOption->description, description) == 0)
            return pOption;
        if (pOption->pSubMenu)
        {
            DebugOption* pFound = DebugOptions_Find(pOption->pSubMenu, description);
            if (pFound)
                return pFound;
        }
    }
    return NULL;
}
static void DebugOptions_StandInReset()
{
    nmbrOfDebugMenus = 0;
}
static const bool DebugOptions_StandInResetAdded = StandIn_AddReset(DebugOptions_StandInReset);
// ---- end DebugOptions ----

// ---- stand-in: DebugInfo ----
void DebugInfo_Init()
{
    StandIn_Record("DebugInfo_Init");
}
void DebugInfo_Update()
{
    StandIn_Record("DebugInfo_Update");
}
void DebugInfo_Draw()
{
    StandIn_Record("DebugInfo_Draw");
}
void DebugInfo_Deinit()
{
    StandIn_Record("DebugInfo_Deinit");
}
void System_DrawDebugInfo()
{
    StandIn_Record("System_DrawDebugInfo");
}
// ---- end DebugInfo ----

// ---- stand-in: Camera ----
Camera::Camera() : mode(0), position{0, 0, 0}, target{0, 0, 0}, nmbrOfRepositions(0)
{
    StandIn_Record("Camera::Camera");
}

void Camera::Reposition(int32 newMode, const float* pPosition, const float* pTarget)
{
    StandIn_Record("Camera::Reposition");
    mode = newMode;
    std::memcpy(position, pPosition, sizeof(position));
    std::memcpy(target, pTarget, sizeof(target));
    nmbrOfRepositions++;
}

static bool bCameraModifierHeld = false;

void StandIn_SetCameraModifierHeld(bool bHeld)
{
    bCameraModifierHeld = bHeld;
}

bool Camera::Update(int32 port, const float* pTargetPosition)
{
    (void)port;
    (void)pTargetPosition;
    StandIn_Record("Camera::Update");
    return bCameraModifierHeld;
}

static void Camera_StandInReset()
{
    bCameraModifierHeld = false;
}
static const bool Camera_StandInResetAdded = StandIn_AddReset(Camera_StandInReset);

void Camera::InitControls()
{
    StandIn_Record("Camera::InitControls");
}
// ---- end Camera ----

// ---- stand-in: Font ----
#define FONT_MAX_FONTS 4
static Font fonts[FONT_MAX_FONTS];
static bool fontUsed[FONT_MAX_FONTS];

void Font_Init()
{
    StandIn_Record("Font_Init");
}
void Font_Deinit()
{
    StandIn_Record("Font_Deinit");
}

Font* Font::Create(const char* name, const char* charMap, float spacing, float aspectRatio, float spaceWidth)
{
    (void)charMap;
    (void)spacing;
    (void)aspectRatio;
    (void)spaceWidth;
    StandIn_Record("Font::Create");
    for (int32 i = 0; i < FONT_MAX_FONTS; i++)
    {
        if (fontUsed[i])
            continue;
        fontUsed[i] = true;
        Font* pFont = &fonts[i];
        std::memset(pFont, 0, sizeof(Font));
        std::snprintf(pFont->name, sizeof(pFont->name), "%s", name);
        return pFont;
    }
    ASSERT(false, "Font::Create: too many fonts");
    return NULL;
}

void Font::Destroy()
{
    StandIn_Record("Font::Destroy");
    fontUsed[this - fonts] = false;
}

void Font::DrawText(const char* text, float x, float y, float scaleX, float scaleY, int32 justify, uint32 colour)
{
    (void)x;
    (void)y;
    (void)scaleX;
    (void)scaleY;
    (void)justify;
    std::snprintf(lastText, sizeof(lastText), "%s", text);
    lastColour = colour;
    nmbrOfDraws++;
}
static void Font_StandInReset()
{
    std::memset(fontUsed, 0, sizeof(fontUsed));
}
static const bool Font_StandInResetAdded = StandIn_AddReset(Font_StandInReset);
// ---- end Font ----

// ---- stand-in: DirectLight ----
void DirectLight_Init()
{
    StandIn_Record("DirectLight_Init");
}
void DirectLight_Deinit()
{
    StandIn_Record("DirectLight_Deinit");
}
// ---- end DirectLight ----

// ---- stand-in: View ----
static View defaultView;
static View* pDefaultView = NULL;
static View* pCurrentView = NULL;

View::View()
{
    SetViewport(0, 0, 639, 479);
    world.SetIdentity();
}
View::View(float left, float top, float right, float bottom)
{
    SetViewport(left, top, right, bottom);
    world.SetIdentity();
}

void View::Use()
{
    pCurrentView = this;
}

void View::SetWorldMatrix(const Matrix* pMatrix)
{
    if (pMatrix)
        world = *pMatrix;
    else
        world.SetIdentity();
}

void View::SetViewport(float left, float top, float right, float bottom)
{
    viewport[0] = left;
    viewport[1] = top;
    viewport[2] = right;
    viewport[3] = bottom;
}

void View_Init()
{
    StandIn_Record("View_Init");
    defaultView = View();
    pDefaultView = &defaultView;
}

void View_Deinit()
{
    StandIn_Record("View_Deinit");
    pDefaultView = NULL;
    pCurrentView = NULL;
}

View* View_GetDefault()
{
    return pDefaultView;
}
View* View_GetCurrent()
{
    return pCurrentView;
}
void StandIn_ForgetCurrentView()
{
    pCurrentView = NULL;
}
static void View_StandInReset()
{
    pDefaultView = NULL;
    pCurrentView = NULL;
}
static const bool View_StandInResetAdded = StandIn_AddReset(View_StandInReset);
// ---- end View ----

// ---- stand-in: Input ----
#define INPUT_PORTS 11
#define INPUT_IDS 26
static float inputValues[INPUT_PORTS][INPUT_IDS];
static bool inputPressed[INPUT_PORTS][INPUT_IDS];
static bool inputPressedNext[INPUT_PORTS][INPUT_IDS];
static bool inputReleased[INPUT_PORTS][INPUT_IDS];
static bool inputReleasedNext[INPUT_PORTS][INPUT_IDS];
static bool bKeyboardPad = true;

void Input_Init()
{
    StandIn_Record("Input_Init");
}

void Input_Update()
{
    StandIn_Record("Input_Update");
    std::memcpy(inputPressed, inputPressedNext, sizeof(inputPressed));
    std::memset(inputPressedNext, 0, sizeof(inputPressedNext));
    std::memcpy(inputReleased, inputReleasedNext, sizeof(inputReleased));
    std::memset(inputReleasedNext, 0, sizeof(inputReleasedNext));
}

static bool Input_InRange(int32 port, int32 id)
{
    return port >= 0 && port < INPUT_PORTS && id >= 0 && id < INPUT_IDS;
}

float Input_GetValue(int32 port, int32 id)
{
    return Input_InRange(port, id) ? inputValues[port][id] : 0.0f;
}
bool Input_Pressed(int32 port, int32 id)
{
    return Input_InRange(port, id) && inputPressed[port][id];
}
bool Input_Released(int32 port, int32 id, int32* pPortOut)
{
    (void)pPortOut;
    return Input_InRange(port, id) && inputReleased[port][id];
}
void Input_SetKeyboardPad(bool bOn)
{
    bKeyboardPad = bOn;
}
bool Input_GetKeyboardPad()
{
    return bKeyboardPad;
}

void StandIn_SetInput(int32 port, int32 id, float value, bool bPressed)
{
    if (!Input_InRange(port, id))
        return;
    inputValues[port][id] = value;
    inputPressedNext[port][id] = bPressed;
}
void StandIn_SetInputReleased(int32 port, int32 id)
{
    if (Input_InRange(port, id))
        inputReleasedNext[port][id] = true;
}
static void Input_StandInReset()
{
    std::memset(inputValues, 0, sizeof(inputValues));
    std::memset(inputPressed, 0, sizeof(inputPressed));
    std::memset(inputPressedNext, 0, sizeof(inputPressedNext));
    std::memset(inputReleased, 0, sizeof(inputReleased));
    std::memset(inputReleasedNext, 0, sizeof(inputReleasedNext));
    bKeyboardPad = true;
}
static const bool Input_StandInResetAdded = StandIn_AddReset(Input_StandInReset);
// ---- end Input ----

// ---- stand-in: Texture ----
// Names and sizes set by tests; a material's texture is made when the material is and lives with it.
#define STANDIN_MAX_TEXTURE_SIZES 64
struct StandInTextureSize
{
    char name[TEXTURE_NAME_SIZE];
    int32 width;
    int32 height;
};
static StandInTextureSize standInTextureSizes[STANDIN_MAX_TEXTURE_SIZES];
static int32 nmbrOfStandInTextureSizes = 0;

void Texture_Init()
{
    StandIn_Record("Texture_Init");
}
void Texture_Deinit()
{
    StandIn_Record("Texture_Deinit");
}
void Texture::Destroy()
{
    referenceCount--;
}
void StandIn_SetTextureSize(const char* name, int32 width, int32 height)
{
    for (int32 i = 0; i < nmbrOfStandInTextureSizes; i++)
    {
        if (strcasecmp(standInTextureSizes[i].name, name) == 0)
        {
            standInTextureSizes[i].width = width;
            standInTextureSizes[i].height = height;
            return;
        }
    }
    if (nmbrOfStandInTextureSizes == STANDIN_MAX_TEXTURE_SIZES)
        return;
    StandInTextureSize* pSize = &standInTextureSizes[nmbrOfStandInTextureSizes++];
    std::snprintf(pSize->name, sizeof(pSize->name), "%s", name);
    pSize->width = width;
    pSize->height = height;
}
static void Texture_StandInReset()
{
    nmbrOfStandInTextureSizes = 0;
}
static const bool Texture_StandInResetAdded = StandIn_AddReset(Texture_StandInReset);
// ---- end Texture ----

// ---- stand-in: Material ----
#define STANDIN_MAX_MATERIALS 256
struct StandInMaterial
{
    Material material;
    Texture texture;
};
static StandInMaterial standInMaterials[STANDIN_MAX_MATERIALS];
static Material* pCurrentMaterial = NULL;

void Material_InitModule()
{
    StandIn_Record("Material_InitModule");
}
void Material_DeinitModule()
{
    StandIn_Record("Material_DeinitModule");
}
void Material_Update()
{
    StandIn_Record("Material_Update");
}

Material* Material::Create(const char* pName)
{
    StandInMaterial* pFree = NULL;
    for (StandInMaterial& slot : standInMaterials)
    {
        if (slot.material.referenceCount > 0 && strncasecmp(slot.material.name, pName, MATERIAL_NAME_SIZE - 1) == 0)
        {
            slot.material.referenceCount++;
            return &slot.material;
        }
        if (!pFree && slot.material.referenceCount == 0)
            pFree = &slot;
    }
    ASSERT(pFree, "Material stand-in full");
    std::memset(pFree, 0, sizeof(*pFree));
    std::snprintf(pFree->material.name, sizeof(pFree->material.name), "%s", pName);
    std::snprintf(pFree->texture.name, sizeof(pFree->texture.name), "%s", pName);
    pFree->texture.width = 1;
    pFree->texture.height = 1;
    for (int32 i = 0; i < nmbrOfStandInTextureSizes; i++)
    {
        if (strncasecmp(standInTextureSizes[i].name, pName, TEXTURE_NAME_SIZE - 1) == 0)
        {
            pFree->texture.width = standInTextureSizes[i].width;
            pFree->texture.height = standInTextureSizes[i].height;
        }
    }
    pFree->texture.referenceCount = 1;
    pFree->material.pTexture = &pFree->texture;
    pFree->material.textureMatrix.SetIdentity();
    pFree->material.referenceCount = 1;
    return &pFree->material;
}
void Material::Destroy()
{
    if (--referenceCount == 0 && pCurrentMaterial == this)
        pCurrentMaterial = NULL;
}
void Material::SetTexture(Texture* pNewTexture)
{
    pCurrentTexture = pNewTexture == pTexture ? NULL : pNewTexture;
}
void Material::Use(int32 stage)
{
    (void)stage;
    pCurrentMaterial = this;
}
Material* Material_GetCurrent(int32 stage)
{
    (void)stage;
    return pCurrentMaterial;
}
void Material_ResetCurrent(int32 id)
{
    (void)id;
    StandIn_Record("Material_ResetCurrent");
    pCurrentMaterial = NULL;
}
int32 StandIn_GetNmbrOfMaterials()
{
    int32 count = 0;
    for (const StandInMaterial& slot : standInMaterials)
        count += slot.material.referenceCount > 0 ? 1 : 0;
    return count;
}
static void Material_StandInReset()
{
    std::memset(standInMaterials, 0, sizeof(standInMaterials));
    pCurrentMaterial = NULL;
}
static const bool Material_StandInResetAdded = StandIn_AddReset(Material_StandInReset);
// ---- end Material ----

// ---- stand-in: Image ----
#define STANDIN_MAX_IMAGES 16
struct StandInImage
{
    char name[32];
    int32 width;
    int32 height;
    const uint32* pPixels; // the caller's
};
static StandInImage standInImages[STANDIN_MAX_IMAGES];
static int32 nmbrOfStandInImages = 0;

Image::Image() : pPalette(NULL), pImageData(NULL), height(0), width(0), initialised(0) {}

void Image::Init(const char* name)
{
    pPalette = NULL;
    pImageData = NULL;
    width = 0;
    height = 0;
    for (int32 i = 0; i < nmbrOfStandInImages; i++)
    {
        if (strcasecmp(standInImages[i].name, name) != 0)
            continue;
        width = standInImages[i].width;
        height = standInImages[i].height;
        pImageData = new uint8[(size_t)width * height * 4];
        std::memcpy(pImageData, standInImages[i].pPixels, (size_t)width * height * 4);
    }
    initialised = 1;
}
void Image::Deinit()
{
    delete[] pImageData;
    pImageData = NULL;
    initialised = 0;
}
void StandIn_SetImage(const char* name, int32 width, int32 height, const uint32* pPixels)
{
    if (nmbrOfStandInImages == STANDIN_MAX_IMAGES)
        return;
    StandInImage* pImage = &standInImages[nmbrOfStandInImages++];
    std::snprintf(pImage->name, sizeof(pImage->name), "%s", name);
    pImage->width = width;
    pImage->height = height;
    pImage->pPixels = pPixels;
}
static void Image_StandInReset()
{
    nmbrOfStandInImages = 0;
}
static const bool Image_StandInResetAdded = StandIn_AddReset(Image_StandInReset);
// ---- end Image ----

// ---- stand-in: Blitter ----
static StandInBlit standInBlits[STANDIN_MAX_BLITS];
static int32 nmbrOfStandInBlits = 0;

static StandInBlit* Blitter_StandInTake()
{
    if (nmbrOfStandInBlits == STANDIN_MAX_BLITS)
        return NULL;
    StandInBlit* pBlit = &standInBlits[nmbrOfStandInBlits++];
    std::memset(pBlit, 0, sizeof(*pBlit));
    pBlit->matrix.SetIdentity();
    pBlit->pMaterial = pCurrentMaterial;
    pBlit->pView = pCurrentView;
    if (pCurrentView)
        std::memcpy(pBlit->viewport, pCurrentView->viewport, sizeof(pBlit->viewport));
    return pBlit;
}
void Blitter_Particle::Draw(int32 count)
{
    ASSERT(count >= 1, "Count is less than 1");
    if (StandInBlit* pBlit = Blitter_StandInTake())
        pBlit->particle = *this;
}
void Blitter_Image::Draw(int32 count)
{
    ASSERT(count >= 1, "Count is less than 1");
    if (StandInBlit* pBlit = Blitter_StandInTake())
    {
        pBlit->bImage = 1;
        pBlit->image = *this;
    }
}
void Blitter_Image::Draw(int32 count, const Matrix* pMatrix)
{
    ASSERT(count >= 1, "Count is less than 1");
    ASSERT(pMatrix, "NULL pointer");
    if (StandInBlit* pBlit = Blitter_StandInTake())
    {
        pBlit->bImage = 1;
        pBlit->image = *this;
        pBlit->matrix = *pMatrix;
    }
}
int32 StandIn_GetNmbrOfBlits()
{
    return nmbrOfStandInBlits;
}
const StandInBlit* StandIn_GetBlit(int32 index)
{
    return index >= 0 && index < nmbrOfStandInBlits ? &standInBlits[index] : NULL;
}
void StandIn_ClearBlits()
{
    nmbrOfStandInBlits = 0;
}
static const bool Blitter_StandInResetAdded = StandIn_AddReset(StandIn_ClearBlits);
// ---- end Blitter ----

// ---- stand-in: Grass ----
void Grass_Init(const char* typesFile)
{
    (void)typesFile;
    StandIn_Record("Grass_Init");
}
// ---- end Grass ----

// ---- stand-in: Model ----
#define STANDIN_MAX_MODEL_SETUPS 16
struct StandInModelSetup
{
    char name[MODEL_NAME_SIZE];
    int32 nmbrOfSubObjects;
    int32 nmbrOfMatrices;
    ModelSubObject bounds;
};
static StandInModelSetup standInModelSetups[STANDIN_MAX_MODEL_SETUPS];
static int32 nmbrOfStandInModelSetups = 0;
static int32 nmbrOfStandInModels = 0;

void Model_InitModule()
{
    StandIn_Record("Model_InitModule");
}
void Model_DeinitModule()
{
    StandIn_Record("Model_DeinitModule");
}
void Model_FlushDestroyed()
{
    StandIn_Record("Model_FlushDestroyed");
}

Model* Model::Create(const char* pMeshName, const char* pAnimName)
{
    for (int32 i = 0; i < nmbrOfStandInModelSetups; i++)
    {
        const StandInModelSetup* pSetup = &standInModelSetups[i];
        if (strcasecmp(pSetup->name, pMeshName) != 0)
            continue;
        Model* pModel = new Model();
        std::snprintf(pModel->name, sizeof(pModel->name), "%s", pMeshName);
        pModel->nmbrOfSubObjects = pSetup->nmbrOfSubObjects;
        pModel->nmbrOfMatrices = pSetup->nmbrOfMatrices;
        pModel->bounds = pSetup->bounds;
        if (pSetup->nmbrOfMatrices > 0)
        {
            pModel->pMatrices = new Matrix[pSetup->nmbrOfMatrices];
            for (int32 m = 0; m < pSetup->nmbrOfMatrices; m++)
                pModel->pMatrices[m].SetIdentity();
        }
        if (pAnimName)
            pModel->pAnimation = new Animation();
        nmbrOfStandInModels++;
        return pModel;
    }
    return NULL;
}
void Model::Destroy()
{
    delete pAnimation;
    delete[] pMatrices;
    delete this;
    nmbrOfStandInModels--;
}
ModelSubObject* Model::GetSubObject(int32 index)
{
    (void)index;
    return &bounds;
}
int32 Model::GetNmbrOfMatrices()
{
    return nmbrOfMatrices;
}
int32 Model::GetNmbrOfSubObjects()
{
    return nmbrOfSubObjects;
}
bool Model::Draw(const uint16* pList)
{
    (void)pList;
    nmbrOfDraws++;
    return true;
}
void StandIn_SetModel(const char* name, int32 nmbrOfSubObjects, int32 nmbrOfMatrices, const Vector* pBoxMinimum,
                      const Vector* pBoxSize)
{
    if (nmbrOfStandInModelSetups == STANDIN_MAX_MODEL_SETUPS)
        return;
    StandInModelSetup* pSetup = &standInModelSetups[nmbrOfStandInModelSetups++];
    std::snprintf(pSetup->name, sizeof(pSetup->name), "%s", name);
    pSetup->nmbrOfSubObjects = nmbrOfSubObjects;
    pSetup->nmbrOfMatrices = nmbrOfMatrices;
    pSetup->bounds.boxMinimum = *pBoxMinimum;
    pSetup->bounds.boxSize = *pBoxSize;
}
int32 StandIn_GetNmbrOfModels()
{
    return nmbrOfStandInModels;
}
static void Model_StandInReset()
{
    nmbrOfStandInModelSetups = 0;
    nmbrOfStandInModels = 0;
}
static const bool Model_StandInResetAdded = StandIn_AddReset(Model_StandInReset);
// ---- end Model ----

// ---- stand-in: Animation ----
void Animation_Init()
{
    StandIn_Record("Animation_Init");
}
void Animation_Deinit()
{
    StandIn_Record("Animation_Deinit");
}
AnimDef* Animation::GetAnimDef(const char* pName)
{
    def.pName = pName;
    return &def;
}
void Animation::Play(AnimDef* pAnimDef, float blendSecondsIn, uint32 flags)
{
    (void)flags;
    pNextDef = pAnimDef;
    blendSeconds = blendSecondsIn;
}
void Animation::Update()
{
    nmbrOfUpdates++;
}
// ---- end Animation ----

// ---- stand-in: VNAnimScript ----
void VNAnimScript_InitModule()
{
    StandIn_Record("VNAnimScript_InitModule");
}
void VNAnimScript_DeinitModule()
{
    StandIn_Record("VNAnimScript_DeinitModule");
}
// ---- end VNAnimScript ----

// ---- stand-in: Collision ----
void Collision_InitDebug()
{
    StandIn_Record("Collision_InitDebug");
}
void Collision_DeinitDebug()
{
    StandIn_Record("Collision_DeinitDebug");
}
void Collision_DrawDebugRays()
{
    StandIn_Record("Collision_DrawDebugRays");
}
// ---- end Collision ----

// ---- stand-in: Sound ----
#define STANDIN_MAX_SOUNDS 32
#define STANDIN_MAX_VOICES 64
static bool bSoundPaused = false;
static char standInSoundNames[STANDIN_MAX_SOUNDS][32];
static int32 nmbrOfStandInSounds = 0;
static int32 standInPlayedSounds[STANDIN_MAX_VOICES];
static bool standInVoicePlaying[STANDIN_MAX_VOICES];
static int32 nmbrOfStandInPlayed = 0;
// Voice codes are 512 + the index of the play, so 0 and stale codes match nothing.
#define STANDIN_VOICE_BASE 512

void Sound_Init()
{
    StandIn_Record("Sound_Init");
}
void Sound_Deinit()
{
    StandIn_Record("Sound_Deinit");
}
void Sound_Update()
{
    StandIn_Record("Sound_Update");
}

void Sound_PauseAll()
{
    StandIn_Record("Sound_PauseAll");
    bSoundPaused = true;
}

void Sound_ResumeAll()
{
    StandIn_Record("Sound_ResumeAll");
    bSoundPaused = false;
}

bool StandIn_IsSoundPaused()
{
    return bSoundPaused;
}
int32 Sound_FindSound(const char* pName)
{
    for (int32 i = 0; i < nmbrOfStandInSounds; i++)
    {
        if (strcasecmp(standInSoundNames[i], pName) == 0)
            return i + 1;
    }
    return 0;
}
int32 Sound_PlayV(int32 soundId, int32 left, int32 right)
{
    (void)left;
    (void)right;
    if (soundId <= 0 || nmbrOfStandInPlayed == STANDIN_MAX_VOICES)
        return 0;
    standInPlayedSounds[nmbrOfStandInPlayed] = soundId;
    standInVoicePlaying[nmbrOfStandInPlayed] = true;
    return STANDIN_VOICE_BASE + nmbrOfStandInPlayed++;
}
static int32 Sound_StandInVoice(int32 voiceCode)
{
    int32 index = voiceCode - STANDIN_VOICE_BASE;
    return index >= 0 && index < nmbrOfStandInPlayed ? index : -1;
}
void Sound_Stop(int32 voiceCode)
{
    StandIn_SetVoicePlaying(voiceCode, false);
}
bool Sound_IsVoicePlaying(int32 voiceCode)
{
    int32 index = Sound_StandInVoice(voiceCode);
    return index >= 0 && standInVoicePlaying[index];
}
int32 StandIn_AddSound(const char* name)
{
    if (nmbrOfStandInSounds == STANDIN_MAX_SOUNDS)
        return 0;
    std::snprintf(standInSoundNames[nmbrOfStandInSounds], sizeof(standInSoundNames[0]), "%s", name);
    return ++nmbrOfStandInSounds;
}
int32 StandIn_GetNmbrOfPlayedSounds()
{
    return nmbrOfStandInPlayed;
}
int32 StandIn_GetPlayedSound(int32 index)
{
    return index >= 0 && index < nmbrOfStandInPlayed ? standInPlayedSounds[index] : 0;
}
void StandIn_SetVoicePlaying(int32 voiceCode, bool bPlaying)
{
    int32 index = Sound_StandInVoice(voiceCode);
    if (index >= 0)
        standInVoicePlaying[index] = bPlaying;
}
static void Sound_StandInReset()
{
    bSoundPaused = false;
    nmbrOfStandInSounds = 0;
    nmbrOfStandInPlayed = 0;
}
static const bool Sound_StandInResetAdded = StandIn_AddReset(Sound_StandInReset);
// ---- end Sound ----

// ---- stand-in: Video ----
void Video_Init()
{
    StandIn_Record("Video_Init");
}
// ---- end Video ----

// ---- stand-in: ParticleSystemManager ----
void ParticleSystemManager::Init(int32 maxSystems, int32 maxParticles)
{
    (void)maxSystems;
    (void)maxParticles;
    StandIn_Record("ParticleSystemManager::Init");
}

void ParticleSystemManager::Update()
{
    StandIn_Record("ParticleSystemManager::Update");
}
void ParticleSystemManager::Deinit()
{
    StandIn_Record("ParticleSystemManager::Deinit");
}
// ---- end ParticleSystemManager ----
