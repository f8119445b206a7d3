/*
 * Plays a fixed run of full-screen pictures and one movie on a single clock. Init loads the tiles
 * and the movie, Update runs either the movie step or Introduction_StepPicture by the stage, and
 * Draw paints that stage with the brightness Update left in fadeColour. The callbacks are static
 * and reach their state through gpIntroduction, so Register must come before them. During a
 * picture a key moves only the clock; during the movie it changes the stage.
 */
#include "Introduction.h"

#include "Assert.h"
#include "GameInterface.h"
#include "Input.h"
#include "Object.h"
#include "ObjectManager.h"
#include "Str.h"
#include "VNSound_FMod.h"
#include "Video.h"

#define INTRO_FADE_IN_END 1.0f  // seconds
#define INTRO_HOLD_END 5.0f     // seconds
#define INTRO_FADE_OUT_END 5.5f // seconds
#define INTRO_FADE_OUT_RATE 2.0f
#define INTRO_TITLE_HOLD_SLOWDOWN 3.0f // the title holds three times as long
#define INTRO_MUSIC_FADE_OUT -3
#define INTRO_MUSIC_FADE_IN 3
#define INTRO_BANK "im_sounds"
#define INTRO_OPENING_LINE "S_IM_Intro_03"

static Introduction* gpIntroduction = NULL;

// Indexed by picture, not by stage: the movie has no tiles, so the title is row 3 here while its
// stage is 4.
static const char* const INTRO_PICTURE_NAMES[INTRODUCTION_PICTURES] = {"franchise", "publisher", "developer", "title"};
// The right-hand column comes last, so tiles 04 and 05 sit at x 512; the order must match the
// numbers in the picture names.
static const float INTRO_TILE_POSITIONS[INTRODUCTION_TILES][2] = {{0, 0},     {256, 0}, {0, 256},
                                                                  {256, 256}, {512, 0}, {512, 256}};

void Introduction::Register()
{
    gpIntroduction = this;
    Screen_Fill(&screen, Init, Deinit, Screen_NullHandler, Update, Draw, "Introduction");
}

Introduction* Introduction::Get()
{
    return gpIntroduction;
}

// Forgets the pointers and frees nothing, so the tiles and movie of an earlier run must have gone
// through Deinit first.
void Introduction::Clear()
{
    Introduction* p = gpIntroduction;
    for (Object** pictureTiles : p->tiles)
        for (int32 i = 0; i < INTRODUCTION_TILES; i++)
            pictureTiles[i] = NULL;
    p->stage = INTRO_STAGE_FRANCHISE;
    p->time = 0.0f;
    p->skipBrightness = 0.0f;
    p->fadeColour[0] = p->fadeColour[1] = p->fadeColour[2] = 0.0f;
    p->video = NULL;
    GameInterface::SetApplauseHandle(0);
    GameInterface::SetNextScreen(NULL);
}

void Introduction::Init()
{
    Clear();
    Introduction* p = gpIntroduction;
    Sound_SetStreamVolume(GAMEINTERFACE_MUSIC_MAX_VOLUME);
    Video_Init();
    p->video = Video_Create(INTRODUCTION_MOVIE);
    GameInterface::SetMouseTrail(false);
    for (int32 picture = 0; picture < INTRODUCTION_PICTURES; picture++)
        for (int32 tile = 0; tile < INTRODUCTION_TILES; tile++)
            p->tiles[picture][tile] =
                GameInterface::AddPicture(Str_Printf("%s_%.2d", INTRO_PICTURE_NAMES[picture], tile),
                                          INTRO_TILE_POSITIONS[tile][0], INTRO_TILE_POSITIONS[tile][1]);
}

void Introduction::Deinit()
{
    Introduction* p = gpIntroduction;
    for (Object** pictureTiles : p->tiles)
        GameInterface::RemovePictures(pictureTiles, INTRODUCTION_TILES);
    if (p->video)
        Video_Destroy(p->video);
    p->video = NULL;
}

static float Introduction_Clamp(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

static void Introduction_CutVoice()
{
    voiceCode line = GameInterface::GetVoiceHandle();
    if (Sound_IsVoicePlaying(line))
        GameInterface::SetVoiceCut(line);
}

// One step of a picture's timeline; false when the update ends here.
static bool Introduction_StepPicture(Introduction* p, float dt, bool bKey)
{
    // The last branch sets no brightness, so this value carries over: black after a finished
    // fade-out.
    float brightness = p->fadeColour[0];
    if (p->time < INTRO_FADE_IN_END)
    {
        p->time += dt;
        brightness = p->time < 1.0f ? p->time : 1.0f;
        if (bKey)
        {
            // A key at 0.4 keeps 0.4 here and puts the clock just past 5. The fade-out then starts
            // from 1 - (1 - 0.4) = 0.4, so the picture does not jump to full brightness first.
            p->skipBrightness = p->time;
            p->time = INTRO_HOLD_END + dt;
            Introduction_CutVoice();
        }
    }
    else if (p->time < INTRO_HOLD_END)
    {
        // The title's four seconds of hold last 4 x 3 = 12 real seconds: with dt 0.03 the clock
        // gains 0.01.
        p->time += p->stage == INTRO_STAGE_TITLE ? dt / INTRO_TITLE_HOLD_SLOWDOWN : dt;
        if (bKey)
        {
            p->time = INTRO_HOLD_END + dt;
            Introduction_CutVoice();
        }
    }
    else if (p->time < INTRO_FADE_OUT_END)
    {
        // The title is never faded: it stays until the shell switches.
        if (p->stage == INTRO_STAGE_TITLE)
        {
            // The clock stands still here, so the request repeats each update; returning false
            // also makes Update skip the music step.
            GameInterface::SetNextScreen("NameEntry");
            return false;
        }
        p->time += dt;
        // At 5.25 this gives 1 - 2 x 0.25 = 0.5, and 0 at 5.5. After a fade-in cut at 0.4 zero is
        // already reached at 5.2, hence the clamp below.
        brightness = 1.0f - INTRO_FADE_OUT_RATE * (p->time - INTRO_HOLD_END);
        if (p->skipBrightness > 0.0f)
            brightness -= 1.0f - p->skipBrightness;
        brightness = Introduction_Clamp(brightness);
    }
    else
    {
        p->time = 0.0f;
        p->skipBrightness = 0.0f;
        // The title gets here only when one update carries the clock from below 5 to 5.5 or
        // beyond; the next screen is then requested below.
        p->stage++;
        if (p->stage == INTRO_STAGE_DONE)
            GameInterface::SetNextScreen("NameEntry");
    }
    p->fadeColour[0] = p->fadeColour[1] = p->fadeColour[2] = brightness;
    p->fadeColour[3] = 1.0f;
    return true;
}

void Introduction::Update(float dt)
{
    Introduction* p = gpIntroduction;
    GameInterface::Update(dt);
    const bool bKey = Input_AnyPressed();
    bool bTitleStarts = false;
    if (p->stage == INTRO_STAGE_MOVIE)
    {
        if (!Video_IsPlaying(p->video) || bKey)
        {
            p->time = 0.0f;
            p->skipBrightness = 0.0f;
            p->stage = INTRO_STAGE_TITLE;
            bTitleStarts = true;
        }
    }
    // The key that ended the movie does not also skip the title's fade-in.
    else if (!Introduction_StepPicture(p, dt, bKey))
        return;

    if (p->stage != INTRO_STAGE_TITLE)
        return;
    if (bTitleStarts)
        GameInterface::StartFrontEndMusic();
    GameInterface::UpdateMusic(GAMEINTERFACE_FRONTEND_MUSIC, true, 0, INTRO_MUSIC_FADE_OUT, INTRO_MUSIC_FADE_IN);
    // The flag keeps the line from being queued again on each update of the title.
    if (!GameInterface::IsOpeningVoiceQueued())
    {
        GameInterface::LoadVoiceBank(INTRO_BANK); // stays loaded after the screen
        GameInterface::QueueVoice(GameInterface::FindVoice(INTRO_OPENING_LINE));
        GameInterface::SetOpeningVoiceQueued(true);
    }
}

void Introduction::Draw()
{
    Introduction* p = gpIntroduction;
    GameInterface::SetupView();
    if (p->stage == INTRO_STAGE_MOVIE)
    {
        Video_Draw(p->video, 0);
        return;
    }
    // INTRO_STAGE_DONE is 5 and would index past the tiles.
    if (p->stage < 0 || p->stage >= INTRODUCTION_PICTURES + 1)
        return;
    Object** pictureTiles = p->tiles[p->stage == INTRO_STAGE_TITLE ? 3 : p->stage];
    for (int32 i = 0; i < INTRODUCTION_TILES; i++)
        if (pictureTiles[i])
        {
            pictureTiles[i]->SetColour(p->fadeColour);
            pictureTiles[i]->Draw();
        }
}
