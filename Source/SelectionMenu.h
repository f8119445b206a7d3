// The selection screen: the current rink with the chosen skater, eight tabs that open the screen's sections,
// back, forward and help. The sections are the states of a state machine over SCREENSECTION_TABLE; each section
// is a row of four handlers (enter, update, draw, exit) taking the screen object, and keeps its buttons and
// pictures in the fields below while it is on show. Sections never change the section: only the tabs do, once
// the narrator is silent. The shell runs the narrator's opening lines, idle lines and timed highlights.
#pragma once

#include "ScreenManager.h"
#include "ScrollBox.h"
#include "ScrollSystem.h"
#include "StateMachine.h"
#include "Types.h"
#include "Vector.h"

class Button;
class Object;
struct PlayerData;

enum ScreenSection
{
    SCREENSECTION_NONE = 0,
    SCREENSECTION_SELECTSKATER = 1,
    SCREENSECTION_SELECTCOSTUME = 2,
    SCREENSECTION_SELECTDIFFICULTY = 3,
    SCREENSECTION_SELECTLOCATION = 4,
    SCREENSECTION_SELECTROUTINE = 5,
    SCREENSECTION_CREATEROUTINE = 6,
    SCREENSECTION_SELECTICECOLOUR = 7,
    SCREENSECTION_PLACEPROPS = 8,
    SCREENSECTION_SELECTMUSIC = 9,
    SCREENSECTION_COUNT = 10,
};

// The tabs in the order of their fields.
enum SelectionTab
{
    SELECTIONTAB_SKATER = 0,
    SELECTIONTAB_COSTUME,
    SELECTIONTAB_DIFFICULTY,
    SELECTIONTAB_LOCATION,
    SELECTIONTAB_ROUTINE,
    SELECTIONTAB_ICECOLOUR,
    SELECTIONTAB_PLACEPROPS,
    SELECTIONTAB_MUSIC,
    SELECTIONTAB_COUNT,
};

#define SELECTION_SKATERS 3
#define SELECTION_LEVELS 5
#define SELECTION_COSTUMES_PER_LEVEL 5
#define SELECTION_SEGMENTS 4 // of the routine builder
#define SELECTION_DIFFICULTIES 4
#define SELECTION_CONTROL_PICTURES 6
#define SELECTION_ICE_COLOURS 8
#define SELECTION_PLACEMENTS 20

// The shared scene of the sections: the rink turned a sixth of a turn, seen from this camera.
#define SELECTION_CAMERA_X 0.35f
#define SELECTION_CAMERA_Y 1.45f
#define SELECTION_CAMERA_Z 9.0f
#define SELECTION_TARGET_X 0.35f
#define SELECTION_TARGET_Y 0.8f
#define SELECTION_TARGET_Z 0.0f
#define SELECTION_RINK_YAW 1.0471976f // pi/3

// The page arrows of a paged section.
#define SELECTION_SCROLL_LEFT_X 164.0f
#define SELECTION_SCROLL_RIGHT_X 504.0f
#define SELECTION_SCROLL_ARROW_Y 418.0f

class SelectionMenu
{
  public:
    Screen screen;

    // ---- the shell ----
    ScrollSystem* pScrollList; // the paged list of the section on show; its enter makes it, its exit frees it
    Button* pScrollLeft;
    Button* pScrollRight;
    Button* pBack;
    Button* pForward;
    Button* pHelp;
    Button* pTabs[SELECTIONTAB_COUNT];
    Object* pSelectionScroll[2];
    Object* pSelectionMask; // NULL when masks are not allowed

    // ---- skater and location ----
    Button* pSkaterButtons[SELECTION_SKATERS]; // kestine, solvie, avrine
    Button* pLevelButtons[SELECTION_LEVELS];
    int32 nPendingLocation; // -1 none

    // ---- costume ----
    Button** pCostumeButtons; // GetNumCostumes entries, engine heap
    int32 nCostumeChoices;    // counted modulo 3

    // ---- routine ----
    Object* pLargeScroll[2]; // also the routine builder's and the difficulty section's
    Button** pRoutineButtons;
    Object** pRoutineBig1;
    Object** pRoutineBig2;
    int32 nRoutinePage;

    // ---- create routine ----
    ScrollBox segmentLists[SELECTION_SEGMENTS];
    Button* pSegmentUp[SELECTION_SEGMENTS];
    Button* pSegmentDown[SELECTION_SEGMENTS];
    Object** pTrickIcons[SELECTION_SEGMENTS];
    Object* pSegmentSelect[2];

    // ---- difficulty ----
    Button* pDifficultyButtons[SELECTION_DIFFICULTIES]; // beginner, intermediate, advanced, freeskate
    Object* pDifficultyBig[SELECTION_DIFFICULTIES];
    // arrows_left_right, arrows_left_right_focus, arrows_up_down, arrows_up_down_focus, spacebar, spacebar_focus
    Object* pControlPictures[SELECTION_CONTROL_PICTURES];

    // ---- ice colour ----
    Object* pIceColourScroll[2];
    Button* pIceColourButtons[SELECTION_ICE_COLOURS];

    // ---- place props ----
    Button* pCameraPrev;
    Button* pCameraNext;
    Button* pRemoveProp;
    Button** pPropButtons;
    int32 nPlacements;
    Vector placementObjectPos[SELECTION_PLACEMENTS];
    Vector placementCameraPos[SELECTION_PLACEMENTS];
    int32 nCurrentPlacement; // kept while the screen lives
    Vector lookPoint;
    Vector cameraBase;
    int32 nPropListFirst; // kept across visits of the section
    int32 nPropChoices;

    // ---- music ----
    Button** pSongButtons;

    // ---- the shell ----
    int32 nShownSection; // ScreenSection last handed to the state machine
    int32 nBankId;       // the mode's voice bank
    int32 nRequestedSection;
    tStateMachine<SelectionMenu> stateMachine;

    void Register();
    // The screen on show (the one registered), NULL before Register.
    static SelectionMenu* Get();

    static void Init();
    static void Deinit();
    static void Update(float dt);
    static void Draw();
    static void Clear();

    // The sections' handlers, one row of SCREENSECTION_TABLE each.
    static void SelectSkater_Init(SelectionMenu* pMenu);
    static void SelectSkater_Update(SelectionMenu* pMenu, float dt);
    static void SelectSkater_Draw(SelectionMenu* pMenu); // also draws SELECTLOCATION
    static void SelectSkater_Deinit(SelectionMenu* pMenu);
    static void SelectLocation_Init(SelectionMenu* pMenu);
    static void SelectLocation_Update(SelectionMenu* pMenu, float dt);
    static void SelectLocation_Deinit(SelectionMenu* pMenu);
    static void SelectCostume_Init(SelectionMenu* pMenu);
    static void SelectCostume_Update(SelectionMenu* pMenu, float dt);
    static void SelectCostume_Deinit(SelectionMenu* pMenu);
    static void SelectDifficulty_Init(SelectionMenu* pMenu);
    static void SelectDifficulty_Update(SelectionMenu* pMenu, float dt);
    static void SelectDifficulty_Draw(SelectionMenu* pMenu);
    static void SelectDifficulty_Deinit(SelectionMenu* pMenu);
    static void SelectRoutine_Init(SelectionMenu* pMenu);
    static void SelectRoutine_Update(SelectionMenu* pMenu, float dt);
    static void SelectRoutine_Draw(SelectionMenu* pMenu);
    static void SelectRoutine_Deinit(SelectionMenu* pMenu);
    static void CreateRoutine_Init(SelectionMenu* pMenu);
    static void CreateRoutine_Update(SelectionMenu* pMenu, float dt);
    static void CreateRoutine_Draw(SelectionMenu* pMenu);
    static void CreateRoutine_Deinit(SelectionMenu* pMenu);
    static void SelectIceColour_Init(SelectionMenu* pMenu);
    static void SelectIceColour_Update(SelectionMenu* pMenu, float dt);
    static void SelectIceColour_Draw(SelectionMenu* pMenu);
    static void SelectIceColour_Deinit(SelectionMenu* pMenu);
    static void PlaceProps_Init(SelectionMenu* pMenu);
    static void PlaceProps_Update(SelectionMenu* pMenu, float dt);
    static void PlaceProps_Draw(SelectionMenu* pMenu);
    static void PlaceProps_Deinit(SelectionMenu* pMenu);
    static void SelectMusic_Init(SelectionMenu* pMenu);
    static void SelectMusic_Update(SelectionMenu* pMenu, float dt);
    static void SelectMusic_Draw(SelectionMenu* pMenu); // also draws SELECTCOSTUME
    static void SelectMusic_Deinit(SelectionMenu* pMenu);

    // Choices and counts the sections and the narrator share; each reads the current profile.
    static int32 GetNumCostumes();
    static int32 GetCurrentCostume();
    static void SetCostume(int32 choice);
    // The localised name of a clip ("%s_%s" with the language code), a temporary string.
    static const char* GetSoundName(const char* pClip);
    static int32 GetNumRoutines(); // also the number of songs
    static int32 GetCurrentRoutine();
    static void SetRoutine(int32 index);
    static int32 GetNumTricks();
    static int32 GetSegmentTrick(int32 segment);
    static void SetSegmentTrick(int32 segment, int32 trick);
    static int32 GetNumProps();
    static void SetProp(int32 index);
    static int32 GetCurrentSong();
    static void SetSong(int32 index);

  private:
    static SelectionMenu* pInstance;
};

extern const tState<SelectionMenu> SCREENSECTION_TABLE[SCREENSECTION_COUNT];

// ---- Pieces the sections share ----

// The current profile; a fatal check when there is none.
PlayerData* SelectionMenu_GetPlayer();
// True in both exhibition modes.
bool SelectionMenu_IsExhibition(const PlayerData* pPlayer);
// Queues a clip of the language; a clip that is in no bank is never played and leaves the queue as it is.
void SelectionMenu_QueueClip(const char* pClip);
// Removes the button or picture when it exists and clears the field.
void SelectionMenu_RemoveButton(Button** ppButton);
void SelectionMenu_RemoveObject(Object** ppObject);
// The scene of the sections: the shell view's camera, the current rink turned by SELECTION_RINK_YAW (and set
// back to the identity), then the chosen skater's model.
void SelectionMenu_DrawScene();
