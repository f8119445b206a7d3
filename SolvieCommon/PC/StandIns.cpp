#include "StandIns.h"

#include "Assert.h"

#include <cstdio>
#include <cstring>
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

static StandInText standInTexts[STANDIN_MAX_TEXTS];
static int32 nmbrOfStandInTexts = 0;

static void Font_NoteText(const char* text, float x, float y, int32 justify, uint32 colour, bool b3d)
{
    if (nmbrOfStandInTexts >= STANDIN_MAX_TEXTS)
        return;
    StandInText* pText = &standInTexts[nmbrOfStandInTexts++];
    std::snprintf(pText->text, sizeof(pText->text), "%s", text);
    pText->x = x;
    pText->y = y;
    pText->justify = justify;
    pText->colour = colour;
    pText->b3d = b3d;
}

void Font::DrawText(const char* text, float x, float y, float scaleX, float scaleY, int32 justify, uint32 colour)
{
    (void)scaleX;
    (void)scaleY;
    std::snprintf(lastText, sizeof(lastText), "%s", text);
    lastColour = colour;
    nmbrOfDraws++;
    Font_NoteText(text, x, y, justify, colour, false);
}

void Font::DrawText3d(const char* text, const Vector* pPos, float scaleX, float scaleY, int32 justify,
                      const Vector* pOffsets, int32 nmbrOfOffsets, int32 firstOffset, const uint32* pColours,
                      int32 nmbrOfColours, int32 firstColour)
{
    (void)scaleX;
    (void)scaleY;
    (void)pOffsets;
    (void)nmbrOfOffsets;
    (void)firstOffset;
    (void)pColours;
    (void)nmbrOfColours;
    (void)firstColour;
    Font_NoteText(text, pPos->x, pPos->y, justify, 0x80808080u, true);
}

float Font::GetHeight()
{
    return STANDIN_FONT_HEIGHT;
}

int32 StandIn_GetTextCount()
{
    return nmbrOfStandInTexts;
}

const StandInText* StandIn_GetText(int32 index)
{
    return index >= 0 && index < nmbrOfStandInTexts ? &standInTexts[index] : NULL;
}

void StandIn_ClearTexts()
{
    nmbrOfStandInTexts = 0;
}

static void Font_StandInReset()
{
    std::memset(fontUsed, 0, sizeof(fontUsed));
    nmbrOfStandInTexts = 0;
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

void View::Use()
{
    pCurrentView = this;
}

void View::SetWorldMatrix(const Matrix* pMatrix)
{
    (void)pMatrix;
}

void View::SetViewport(int32 x0, int32 y0, int32 x1, int32 y1)
{
    viewport[0] = x0;
    viewport[1] = y0;
    viewport[2] = x1;
    viewport[3] = y1;
}

void View_Init()
{
    StandIn_Record("View_Init");
    std::memset(&defaultView, 0, sizeof(defaultView));
    defaultView.camera.SetIdentity();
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
static bool bKeyboardPad = true;
static bool bJoystickConnected = false;

void Input_Init()
{
    StandIn_Record("Input_Init");
}

void Input_Update()
{
    StandIn_Record("Input_Update");
    std::memcpy(inputPressed, inputPressedNext, sizeof(inputPressed));
    std::memset(inputPressedNext, 0, sizeof(inputPressedNext));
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
int32 Input_GetPortStatus(int32 port)
{
    if (port == 9 || port == 10)
        return 0;
    return (port == 0 || port == 8) && bJoystickConnected ? 0 : 2;
}

void StandIn_SetJoystickConnected(bool bConnected)
{
    bJoystickConnected = bConnected;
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
static void Input_StandInReset()
{
    std::memset(inputValues, 0, sizeof(inputValues));
    std::memset(inputPressed, 0, sizeof(inputPressed));
    std::memset(inputPressedNext, 0, sizeof(inputPressedNext));
    bKeyboardPad = true;
    bJoystickConnected = false;
}
static const bool Input_StandInResetAdded = StandIn_AddReset(Input_StandInReset);
// ---- end Input ----

// ---- stand-in: Texture ----
void Texture_Init()
{
    StandIn_Record("Texture_Init");
}
void Texture_Deinit()
{
    StandIn_Record("Texture_Deinit");
}
// ---- end Texture ----

// ---- stand-in: Material ----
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

void Material_ResetCurrent(int32 id)
{
    (void)id;
    StandIn_Record("Material_ResetCurrent");
}

#define MATERIAL_MAX_MATERIALS 16
static Material materials[MATERIAL_MAX_MATERIALS];

Material* Material::Create(const char* pName)
{
    StandIn_Record("Material::Create");
    for (int32 i = 0; i < MATERIAL_MAX_MATERIALS; i++)
    {
        if (materials[i].referenceCount > 0 && std::strcmp(materials[i].name, pName) == 0)
        {
            materials[i].referenceCount++;
            return &materials[i];
        }
    }
    for (int32 i = 0; i < MATERIAL_MAX_MATERIALS; i++)
    {
        if (materials[i].referenceCount > 0)
            continue;
        std::snprintf(materials[i].name, sizeof(materials[i].name), "%s", pName);
        materials[i].referenceCount = 1;
        return &materials[i];
    }
    ASSERT(false, "Material::Create: too many materials");
    return NULL;
}

void Material::Destroy()
{
    StandIn_Record("Material::Destroy");
    if (referenceCount > 0)
        referenceCount--;
}

void Material::Use(int32 stage)
{
    (void)stage;
    StandIn_Record("Material::Use");
}

int32 StandIn_GetMaterialCount()
{
    int32 count = 0;
    for (int32 i = 0; i < MATERIAL_MAX_MATERIALS; i++)
        count += materials[i].referenceCount > 0 ? 1 : 0;
    return count;
}

static void Material_StandInReset()
{
    std::memset(materials, 0, sizeof(materials));
}
static const bool Material_StandInResetAdded = StandIn_AddReset(Material_StandInReset);
// ---- end Material ----

// ---- stand-in: Blitter ----
static void Blitter_StandInDraw(const char* name, int32 count)
{
    ASSERT(count >= 1, "Count is less than 1");
    StandIn_Record(name);
}
static BlitterBox lastBox;
static BlitterSphere lastSphere;
void BlitterBox::Draw(int32 count)
{
    Blitter_StandInDraw("BlitterBox::Draw", count);
    lastBox = *this;
}
void BlitterSphere::Draw(int32 count)
{
    Blitter_StandInDraw("BlitterSphere::Draw", count);
    lastSphere = *this;
}
const BlitterBox* StandIn_GetLastBox()
{
    return &lastBox;
}
const BlitterSphere* StandIn_GetLastSphere()
{
    return &lastSphere;
}
void Blitter_Line3D::Draw(int32 count)
{
    Blitter_StandInDraw("Blitter_Line3D::Draw", count);
}
void Blitter_Particle::Draw(int32 count)
{
    Blitter_StandInDraw("Blitter_Particle::Draw", count);
}
// ---- end Blitter ----

// ---- stand-in: Model ----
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
static bool bSoundPaused = false;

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
static void Sound_StandInReset()
{
    bSoundPaused = false;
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
