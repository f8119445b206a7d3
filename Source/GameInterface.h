// The interface shell every screen shares: the cursor, the front-end backdrops and borders, one object and one
// button manager for the screens' pictures and buttons, the voice-line queue, the music player and its fades,
// the screen-change request, the idle timer, the pause result, a 3D view and the cache of level, skater and
// prop models. A singleton made on first use; every screen's update begins with GameInterface::Update, which is
// also where a requested screen change is carried out.
#pragma once

#include "CharacterParticles.h"
#include "Types.h"
#include "VNAnimScript.h"
#include "View.h"

class Button;
class ButtonManager;
class EditBox;
class Font;
class Material;
class Model;
class Object;
class ObjectManager;
class ScrollSystem;
struct PlayerData;

// A handle of a playing sound (Sound_PlayV); a stale one reads as not playing.
typedef int32 voiceCode;

#define GAMEINTERFACE_MAX_OBJECTS 150
#define GAMEINTERFACE_MAX_BUTTONS 60
#define GAMEINTERFACE_IDLE_TIME 30.0f         // seconds of quiet before the idle line
#define GAMEINTERFACE_SCREEN_CHANGE_WAIT 2.0f // seconds a request waits for a voice line at most
#define GAMEINTERFACE_MUSIC_MAX_VOLUME 50
#define GAMEINTERFACE_BACKDROPS 6
#define GAMEINTERFACE_BORDERS 4
#define GAMEINTERFACE_FRONTEND_MUSIC "SolvieoniceIntro"
#define GAMEINTERFACE_PARTICLE_FIELD_OF_VIEW 0.62831855f // pi / 5

// Pause overlay results.
#define PAUSERESULT_CLOSED 0
#define PAUSERESULT_OPEN 1
#define PAUSERESULT_RESUME 2
#define PAUSERESULT_RESTART 3
#define PAUSERESULT_QUIT 4

// Fade modes of GameInterface::VoiceFade and GameInterface::FadeSound; any value but the fade-in one fades out.
#define GAMEINTERFACE_FADE_OUT 1
#define GAMEINTERFACE_FADE_IN 2

// The model cache.
#define SHELL_LEVELS 5
#define SHELL_LEVEL_SLOTS 4 // 0 rink, 1 never filled, 2 barrier, 3 sky
#define SHELL_SLOT_RINK 0
#define SHELL_SLOT_BARRIER 2
#define SHELL_SLOT_SKY 3
#define SHELL_SKATERS 3
#define SHELL_USER_PROPS 40
#define SHELL_PROPS_PER_GROUP 8

struct UserProp
{
    Object* object; // NULL when not loaded
    int32 footprintX;
    int32 footprintZ;
};

class GameInterface
{
  public:
    // The one instance, made on first use.
    static GameInterface* Get();
    static bool Exists();

    static void Init();
    // Tears the shell down, frees the instance and clears its pointer.
    static void Deinit();
    static void Clear();
    // One update step; every screen calls it first.
    static void Update(float dt);

    // The shell's pictures: the six backdrop tiles, the four borders, the checker over the whole screen that
    // darkens it behind a question box, the cursor (while shown) and the buttons of the shared manager.
    static void DrawBackdrop();
    static void DrawBorders();
    static void DrawCheckerOverlay();
    static void DrawCursor();
    static void DrawButtons();
    static ObjectManager* GetObjectManager();
    static ButtonManager* GetButtonManager();
    static View* GetView();

    // Voice lines: a one-slot queue (0 empties it; a second line replaces a queued one), started when no line
    // plays.
    static void QueueVoice(int32 soundId);
    static int32 GetQueuedVoice();
    static void SetVoiceHandle(voiceCode code);
    static voiceCode GetVoiceHandle();
    // A line being faded out.
    static void SetVoiceCut(voiceCode code);
    static voiceCode GetVoiceCut();
    static void SetCurrentVoice(int32 soundId);
    static int32 GetCurrentVoice();
    // One fade step of a voice line: mode GAMEINTERFACE_FADE_IN triples each side up to 255, any other takes
    // nine tenths; a line faded to silence is stopped.
    static void VoiceFade(voiceCode code, int32 mode);
    // One fade step of an effect sound: fading in triples each side up to 63, fading out takes one step a call.
    static void FadeSound(voiceCode code, int32 mode);

    // Screen changes: a request (NULL withdraws it) is carried out once no line, cut line, applause or faded
    // sound plays, or else after GAMEINTERFACE_SCREEN_CHANGE_WAIT seconds; "Credits" always waits for silence.
    static void SetNextScreen(const char* name);
    static const char* GetNextScreen();
    static void SwitchScreen(const char* name);

    // The music player, volume 0 to GAMEINTERFACE_MUSIC_MAX_VOLUME.
    static void PlayMusic(const char* name, bool bLoop, int32 startPosition);
    // One step of the player: fading out, starting a pending track, fading in, or from silence asking for the
    // start. The name is used only when the track starts.
    static void UpdateMusic(const char* name, bool bLoop, int32 startPosition, int32 outStep, int32 inStep);
    static void StepMusicVolume(int32 step);
    static bool IsMusicPlaying();
    static void StopMusic();
    static int32 GetMusicVolume();
    // The track of the current profile's show.
    static const char* GetRoutineMusic();
    static void SetMusicName(const char* name);
    static const char* GetMusicName();
    // Each sets its flag to b and the other two to not b.
    static void SetMusicFadeOut(bool b);
    static bool IsMusicFadingOut();
    static void SetMusicFadeIn(bool b);
    static bool IsMusicFadingIn();
    static void SetMusicStartPending(bool b);
    static bool IsMusicStartPending();

    // The cursor in screen pixels (x, y, z, w) and whether it moved in the last update.
    static float* GetMousePosition();
    static bool HasMouseMoved();
    static void SetCursorVisible(bool bVisible);
    static bool IsCursorVisible();
    static void SetCursorFlag(bool bFlag);
    static void SetMouseTrail(bool bOn);
    static bool IsMouseTrailOn();
    // Restarts the cursor trail (the show's restart).
    static void ResetMouseTrail();

    static bool AreMasksAllowed();
    static void SetPauseResult(int32 result);
    static int32 GetPauseResult();
    static void SetScreenState(int32 state);
    static int32 GetScreenState();
    // Set when a selectable button becomes selected.
    static void SetButtonPressed(bool bPressed);
    static bool IsButtonPressed();
    static void SetOpeningVoiceQueued(bool bQueued);
    static bool IsOpeningVoiceQueued();
    static void SetEndLineQueued(bool bQueued);
    static bool IsEndLineQueued();
    static void SetSparkleSound(voiceCode code);
    static voiceCode GetSparkleSound();
    static void SetApplauseHandle(voiceCode code);
    static voiceCode GetApplauseHandle();
    static void SetFadeSound(voiceCode code);
    static voiceCode GetFadeSound();
    static void SetFadeMode(int32 mode);
    static int32 GetFadeMode();
    static void SetIdleTimer(float seconds);
    static float GetIdleTimer();
    static void SetVoiceTime(float seconds);
    static float GetVoiceTime();

    // The model cache: level models (slot 0 rink, 2 barrier, 3 sky), one model and one reflection per skater
    // with its costume and accessories, and the user props.
    // Makes the shell's view current for a front-end 3D draw: cleared, with the projection, fog and light of the
    // current profile's level (level 0 without a profile).
    static void SetupView();
    static void LoadLevelModels(int32 level);
    static void UnloadLevelModels(int32 level);
    static Model* GetLevelModel(int32 level, int32 slot);
    // Sky (around the current view's camera), rink and barrier.
    static void DrawLevel(int32 level);
    // Bakes the two coloured ice lights into the vertex colours of the rink's ice strips.
    static void LightIce(PlayerData* pPlayer, Model* pRink);
    static void LoadSkaterModel(int32 skater);
    static void UnloadSkaterModel(int32 skater);
    static Model* GetSkaterModel(int32 skater, int32 which);
    // Shows a costume (id: style x 5 + colour, -1 the default) on the skater's model through its default costume
    // material's texture.
    static void SetCostume(int32 skater, int32 costumeId);
    static void SetAccessory(Model* pSkaterModel);
    static VNAnimScript* GetAnimScript();
    static void LoadUserProp(int32 id);
    static void UnloadUserProp(int32 id);
    static UserProp* GetUserProp(int32 id);

    // Pieces every front-end screen uses.
    // Sound ids of the current language's clips and banks: "<language>_<name>". A missing (or NULL) clip is 0, a
    // missing bank -1.
    static int32 FindVoice(const char* pClip);
    static int32 LoadVoiceBank(const char* pBank);
    // The front end's track: started (looping, from the start, volume 50) when no music plays; another track
    // playing is faded out, and the music update starts the front end's after it. The track already playing
    // goes on.
    static void StartFrontEndMusic();
    // The current view for the front-end particle layer: field of view pi / 5 unless given, planes 4 and 100,
    // identity world and camera matrices, made current. False when no view is current.
    static bool UseParticleView(float fieldOfView = GAMEINTERFACE_PARTICLE_FIELD_OF_VIEW);
    // A screen's start: no applause, voice cut, current or queued line, the opening line not queued, the idle
    // timer full and no screen requested.
    static void ResetScreenVoices();
    // A picture of the shell's object manager, its type and name alike, with sub-object 0 at (x, y, z); one
    // that cannot be added is the warning "Could not add object".
    static Object* AddPicture(const char* pName, float x, float y, float z = 0.0f);
    // A button of the shell's button manager of that type and name, at (x, y, 0); one that cannot be added is the
    // warning "Could not add button". The one without a type is of its name's type.
    static Button* AddButton(const char* pType, const char* pName, float x, float y);
    static Button* AddButton(const char* pName, float x, float y);
    // Gives back each picture of the array that is there; the array is left empty.
    static void RemovePictures(Object** pictures, int32 count);
    // Draws each picture of the array that is there, in order.
    static void DrawPictures(Object* const* pictures, int32 count);
    // The name screens' pieces: the font of the printable characters, the one-line name box (inactive, empty, at
    // most 32 characters and 205 font units) and the list of three 235 x 32 segments, 16 apart, from y 165 down,
    // its window's first segment centred at originX. Each free takes NULL and leaves NULL.
    static Font* CreateNameFont();
    static EditBox* CreateNameLine(Font* pFont);
    static void FreeNameLine(EditBox** ppEditBox);
    static ScrollSystem* CreateNameList(float originX, int32 count, int32 firstSelected);
    static void FreeNameList(ScrollSystem** ppList);
    // A name shown in the line; with the glitter over the whole text when the line showed another name.
    static void ShowNameInLine(EditBox* pEditBox, const char* pName);
    // The scroll buttons follow whether the list can scroll by one each way.
    static void FollowNameList(ScrollSystem* pList, Button* pUp, Button* pDown);
    // Whether the mouse's left button was released strictly inside the name line's area.
    static bool ClickedNameArea();
    // Enables or disables a button only when it is not so already (a change loses the button's focus).
    static void SetButtonEnabled(Button* pButton, bool bEnabled);
    // A screen's voice bank is given back when it is above 1.
    static void UnloadVoiceBank(int32 bank);
    // Whether the shell's voice line is playing.
    static bool IsVoicePlaying();

    Object* cursor;
    float cursorPosition[4];
    float previousCursorPosition[4];
    uint8 cursorVisible;
    uint8 cursorFlag; // set by screens beside cursorVisible; nothing reads it
    uint8 mouseTrailOn;
    int32 pauseResult;
    uint8 musicFadingOut;
    uint8 musicFadingIn;
    uint8 musicStartPending;
    const char* musicName; // the caller's string
    uint8 masksAllowed;
    Object* backdrops[GAMEINTERFACE_BACKDROPS];
    Object* borders[GAMEINTERFACE_BORDERS];
    Object* loadingChecker;
    View view;
    Model* levelModels[SHELL_LEVELS][SHELL_LEVEL_SLOTS];
    Model* skaterModels[SHELL_SKATERS][2]; // the model, its reflection
    Material* defaultCostumeMaterials[SHELL_SKATERS];
    Material* costumeMaterials[SHELL_SKATERS];
    VNAnimScript animScript;
    UserProp userProps[SHELL_USER_PROPS];
    ObjectManager* objectManager;
    ButtonManager* buttonManager;
    MouseTrail mouseTrail;
    voiceCode voiceHandle;
    voiceCode voiceCut;
    int32 queuedVoice;
    int32 currentVoice;
    int32 screenState;
    uint8 buttonPressed;
    uint8 openingVoiceQueued;
    uint8 endLineQueued;
    voiceCode sparkleSound;
    voiceCode applauseHandle;
    voiceCode fadeSound;
    int32 fadeMode;
    float idleTimer;
    float voiceTime;
    const char* nextScreen; // the caller's string
    float screenChangeDelay;

  private:
    static GameInterface* pInstance;
};

// Fatal warning unless 0 <= value < count, naming the field and its range; true when the value is in range.
bool GameInterface_CheckIndex(const char* pField, int32 value, int32 count);
