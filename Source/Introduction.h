// The introduction, the first screen: three full-screen logos one after the other, each fading in from black,
// holding and fading out, then the movie, then the title with the front end's music and its voice line, which
// hands over to the name entry. A key skips a picture to its fade-out and skips the movie.
#pragma once

#include "ScreenManager.h"
#include "Types.h"

class Object;
struct Video;

#define INTRODUCTION_PICTURES 4 // franchise, publisher, developer, title
#define INTRODUCTION_TILES 6    // of 256 x 256 pixels each
#define INTRODUCTION_MOVIE "fmv/Solvie_IceIntro.bik"

enum IntroductionStage
{
    INTRO_STAGE_FRANCHISE = 0,
    INTRO_STAGE_PUBLISHER = 1,
    INTRO_STAGE_DEVELOPER = 2,
    INTRO_STAGE_MOVIE = 3,
    INTRO_STAGE_TITLE = 4,
    INTRO_STAGE_DONE = 5,
};

class Introduction
{
  public:
    Screen screen;
    Object* tiles[INTRODUCTION_PICTURES][INTRODUCTION_TILES];
    int32 stage;          // IntroductionStage
    float time;           // seconds into the current picture's timeline
    float skipBrightness; // where a key cut the fade-in short; 0 otherwise
    float fadeColour[4];  // of the current picture's tiles
    Video* video;

    void Register();
    // The registered screen (NULL before Register).
    static Introduction* Get();
    static void Clear();
    static void Init();
    static void Deinit();
    static void Update(float dt);
    static void Draw();
};
