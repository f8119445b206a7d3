/*
 * Picks the spoken lines of a show from the skater's state and the profile, and plays them one
 * after another. The choosing functions build a clip name, look up its sound id and hand it to
 * GameInterface as the queued voice; GameVoice_UpdateQueue starts it once the line before has
 * stopped. Applause skips the queue and plays at once, and a compliment is left with the skater
 * instead. What has been said is remembered in GameInterface, the skater and the profile, so the
 * functions can run every update without repeating themselves.
 */
#include "GameVoice.h"

#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "PlayerData.h"
#include "Skater.h"
#include "StdMath.h"
#include "Str.h"
#include "VNSound_FMod.h"

#define GAMEVOICE_OPENING_CLIPS 4         // one per difficulty
#define GAMEVOICE_HEARD_OPENING_BIT 29    // heardPrompts bits 29 to 31: the opening lines of difficulties 0 to 2
#define GAMEVOICE_FREESKATE_HEARD_FLAG 1u // flags bit 0: the freeskate opening line
#define GAMEVOICE_REPLAY_OPENINGS 3
#define GAMEVOICE_IDLE_TIP 19

// Indexed by the profile's skater number. The replay lines and the follow-on opening lines name
// "S" outright, whoever is skating.
static const char* const GAMEVOICE_LETTERS[PLAYER_SKATERS] = {"S", "K", "A"};

// Puts the current language in front of the name. The argument is often itself a Str_Printf
// result, so that text must stay readable while this second Str_Printf runs.
int32 GameVoice_FindClip(const char* pClip)
{
    return Sound_FindSound(Str_Printf("%s_%s", GameData::GetLanguage(), pClip));
}

// No profile, or a skater number outside the table, falls back to the first letter, so callers can
// pass NULL.
const char* GameVoice_SkaterLetter(const PlayerData* pProfile)
{
    const int32 skater = pProfile ? pProfile->skater : 0;
    return skater >= 0 && skater < PLAYER_SKATERS ? GAMEVOICE_LETTERS[skater] : GAMEVOICE_LETTERS[0];
}

// Clips numbered n: "_0n" below 10, "_n" from 10 on.
static int32 GameVoice_Numbered(const char* pLetter, const char* pGroup, int32 n)
{
    // For example "K", "Tips" and 6 give "K_IG_Tips_06", before the language is added.
    return GameVoice_FindClip(Str_Printf("%s_IG_%s_%02d", pLetter, pGroup, n));
}

static bool GameVoice_IsLinePlaying()
{
    return Sound_IsVoicePlaying(GameInterface::GetVoiceHandle());
}

// The upper bound must be left out: the callers index six-entry tables with a draw of 0 to 6.
// Every draw uses the shared gGeneralSeed, not a seed of its own.
static int32 GameVoice_Draw(int32 min, int32 max)
{
    return Random(&gGeneralSeed, min, max);
}

// ---------------------------------------------------------------------------------------------------------------
// The opening

static int32 GameVoice_Opening(const char* pLetter, int32 difficulty)
{
    return GameVoice_FindClip(Str_Printf("%s_IG_Intro_%02d", pLetter, difficulty));
}

static bool GameVoice_IsOpening(const char* pLetter, int32 soundId)
{
    // Zero stands for "no line" in this file, so it is turned away before the comparisons, where a
    // lookup that gave 0 would match it.
    if (soundId == 0)
        return false;
    for (int32 d = 0; d < GAMEVOICE_OPENING_CLIPS; d++)
        if (GameVoice_Opening(pLetter, d) == soundId)
            return true;
    return false;
}

// Marks the difficulty's opening line heard; false when it was heard already.
static bool GameVoice_MarkOpeningHeard(PlayerData* pProfile, int32 difficulty)
{
    uint32* pBits = &pProfile->flags;
    uint32 bit = GAMEVOICE_FREESKATE_HEARD_FLAG;
    if (difficulty != DIFFICULTY_FREESKATE)
    {
        // Difficulty 1 uses bit 30, for instance. Freeskate has no room left in this word and
        // keeps its mark in flags; the caller has already checked the difficulty's range, which
        // the shift relies on.
        pBits = &pProfile->heardPrompts;
        bit = 1u << (GAMEVOICE_HEARD_OPENING_BIT + difficulty);
    }
    if (*pBits & bit)
        return false;
    *pBits |= bit;
    return true;
}

static void GameVoice_ReplayOpening()
{
    if (!GameVoice_IsLinePlaying())
    {
        // Drawn again each update until a line plays.
        const int32 n = GameVoice_Draw(0, GAMEVOICE_REPLAY_OPENINGS);
        GameInterface::QueueVoice(GameVoice_FindClip(Str_Printf("S_PB_InGame_%02d", n)));
        return;
    }
    // A line is playing. Go on only when it has been recorded as the current voice and nothing
    // waits behind it.
    const int32 current = GameInterface::GetCurrentVoice();
    if (current == 0 || GameInterface::GetQueuedVoice() != 0)
        return;
    // The drawn number is not kept, so the playing clip is recognised by comparing ids. Its
    // follow-up ends the sequence, and the mark makes GameVoice_OpeningLines return early from
    // then on.
    for (int32 n = 0; n < GAMEVOICE_REPLAY_OPENINGS; n++)
    {
        if (current == GameVoice_FindClip(Str_Printf("S_PB_InGame_%02d", n)))
        {
            GameInterface::QueueVoice(GameVoice_FindClip("S_PB_InGame_03"));
            GameInterface::SetOpeningVoiceQueued(1);
            return;
        }
    }
}

// Works as a chain over several updates: queue the first line, wait until GameVoice_UpdateQueue
// has made it the current voice, then queue the next. The current voice alone tells how far the
// chain has come.
void GameVoice_OpeningLines(PlayerData* pProfile, bool bReplayViewing)
{
    if (!pProfile || GameInterface::IsOpeningVoiceQueued())
        return;
    if (bReplayViewing)
    {
        GameVoice_ReplayOpening();
        return;
    }
    const int32 difficulty = pProfile->difficulty;
    if (difficulty < DIFFICULTY_BEGINNER || difficulty > DIFFICULTY_FREESKATE)
        return;
    const char* pLetter = GameVoice_SkaterLetter(pProfile);
    // The opening line is marked heard when it is queued, not when it ends. With the mark already
    // set nothing is queued here, and the follow-on lines stay silent too unless an opening line
    // is the current voice.
    if (GameVoice_MarkOpeningHeard(pProfile, difficulty))
        GameInterface::QueueVoice(GameVoice_Opening(pLetter, difficulty));

    // Covers the line queued just above as well: the chain moves on only after the queue has been
    // emptied.
    if (GameInterface::GetQueuedVoice() != 0)
        return;
    const int32 current = GameInterface::GetCurrentVoice();
    const bool bOpening = GameVoice_IsOpening(pLetter, current);
    // Freeskate has one step more: opening, then Intro_06, then Intro_04. The other difficulties
    // go straight from the opening to Intro_04.
    if (difficulty == DIFFICULTY_FREESKATE)
    {
        if (bOpening)
            GameInterface::QueueVoice(GameVoice_FindClip("S_IG_Intro_06"));
        else if (current != 0 && current == GameVoice_FindClip("S_IG_Intro_06"))
        {
            GameInterface::QueueVoice(GameVoice_FindClip("S_IG_Intro_04"));
            GameInterface::SetOpeningVoiceQueued(1);
        }
    }
    else if (bOpening)
    {
        GameInterface::QueueVoice(GameVoice_FindClip("S_IG_Intro_04"));
        GameInterface::SetOpeningVoiceQueued(1);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tips, compliments and missed lines

// n of the speed tip by required level, too fast (four choices; level 1 to 3) and too slow (level 1 to 4).
static const int32 GAMEVOICE_FAST_TIPS[3][4] = {{0, 7, 8, 12}, {0, 6, 9, 13}, {0, 5, 10, 14}};
// Rows are requiredLevel - 1. The last 0 in the first row is only filler, as that row draws from
// three choices.
static const int32 GAMEVOICE_SLOW_TIPS[4][4] = {{1, 8, 12, 0}, {1, 2, 9, 13}, {1, 3, 10, 14}, {1, 4, 11, 15}};
static const int32 GAMEVOICE_SLOW_TIP_CHOICES[4] = {3, 4, 4, 4};
// n of the missed line: too fast, too slow.
static const int32 GAMEVOICE_FAST_MISSES[6] = {1, 5, 7, 8, 9, 10};
static const int32 GAMEVOICE_SLOW_MISSES[6] = {0, 5, 7, 8, 9, 10};

// Called when the two levels differ. Speed 4 with level 3 required and a draw of 2 reads row {0,
// 5, 10, 14} and gives tip 10. A required level outside the tables gives tip 0.
static int32 GameVoice_SpeedTip(int32 speedLevel, int32 requiredLevel)
{
    if (speedLevel > requiredLevel)
    {
        const int32 r = GameVoice_Draw(0, 4);
        return requiredLevel >= 1 && requiredLevel <= 3 ? GAMEVOICE_FAST_TIPS[requiredLevel - 1][r] : 0;
    }
    if (requiredLevel < 1 || requiredLevel > 4)
        return 0;
    return GAMEVOICE_SLOW_TIPS[requiredLevel - 1][GameVoice_Draw(0, GAMEVOICE_SLOW_TIP_CHOICES[requiredLevel - 1])];
}

// A turn hint goes before a speed tip. Hint 1 gives tip 18 above speed level 2, otherwise 17 or
// 18; hint 2 gives 18, otherwise 16 or 18. With no hint and the right speed n stays -1, and the
// tip is not marked as given, so a later update can still give one.
static void GameVoice_Tip(Skater* pSkater, const char* pLetter)
{
    int32 n = -1;
    if (pSkater->turnHint == 1)
        n = 10 + (pSkater->speedLevel > 2 ? 8 : GameVoice_Draw(7, 9));
    else if (pSkater->turnHint == 2)
        n = 10 + (pSkater->speedLevel > 2 ? 8 : (GameVoice_Draw(0, 2) == 0 ? 6 : 8));
    else if (pSkater->speedLevel != pSkater->requiredLevel)
        n = GameVoice_SpeedTip(pSkater->speedLevel, pSkater->requiredLevel);
    if (n < 0)
        return;
    GameInterface::QueueVoice(GameVoice_Numbered(pLetter, "Tips", n));
    pSkater->SetTipGiven(1);
}

// A spin's compliment is never 7, a jump's never 2 or 8.
static int32 GameVoice_Compliment(int32 trickKind)
{
    if (trickKind == 1)
    {
        int32 n;
        // Drawing again until the number is allowed leaves the other clips' chances even, which
        // moving 7 to a neighbour would not.
        do
            n = GameVoice_Draw(0, 10);
        while (n == 7);
        return n;
    }
    if (trickKind == 2)
    {
        int32 n;
        do
            n = GameVoice_Draw(0, 10);
        while (n == 2 || n == 8);
        return n;
    }
    return 0;
}

static void GameVoice_Feedback(Skater* pSkater, const char* pLetter, bool bPractice)
{
    switch (pSkater->feedback)
    {
    case 1:
        // The compliment is stored on the skater rather than queued as a voice here.
        pSkater->SetQueuedCompliment(
            GameVoice_Numbered(pLetter, "Compliment", GameVoice_Compliment(pSkater->trickKind)));
        break;
    case 2: // early
        GameInterface::QueueVoice(GameVoice_Numbered(pLetter, "Missed", 3));
        break;
    case 3: // late
        GameInterface::QueueVoice(GameVoice_Numbered(pLetter, "Missed", 2));
        break;
    case 4:
        // Outside practice nothing is said, but the mark below is still set.
        if (bPractice)
            GameInterface::QueueVoice(GameVoice_Numbered(pLetter, "Missed", 4));
        break;
    default:
        return;
    }
    // Set after a compliment too, so that GameVoice_Missed does not add a missed line for the same
    // trick.
    pSkater->SetMissLineGiven(1);
}

static void GameVoice_Missed(Skater* pSkater, const char* pLetter, int32 difficulty)
{
    int32 n = 0;
    const bool bManual = difficulty == DIFFICULTY_INTERMEDIATE || difficulty == DIFFICULTY_ADVANCED;
    if (pSkater->speedLevel == pSkater->requiredLevel && bManual)
        n = GameVoice_Draw(0, 2) == 0 ? 2 : 4;
    else if (pSkater->turnHint != 0)
        n = GameVoice_Draw(6, 11);
    else if (pSkater->speedLevel > pSkater->requiredLevel)
        n = GAMEVOICE_FAST_MISSES[GameVoice_Draw(0, 6)];
    else if (pSkater->speedLevel < pSkater->requiredLevel)
        n = GAMEVOICE_SLOW_MISSES[GameVoice_Draw(0, 6)];
    GameInterface::QueueVoice(GameVoice_Numbered(pLetter, "Missed", n));
    pSkater->SetMissLineGiven(1);
}

void GameVoice_TrickLines(Skater* pSkater, const PlayerData* pProfile, bool bReplayViewing)
{
    const char* pLetter = GameVoice_SkaterLetter(pProfile);
    const bool bPractice = pProfile && pProfile->mode == PLAYERMODE_PRACTICE;
    // Tip and missed line become available again only once the skater has left the trick point and
    // the voice is silent.
    if (!pSkater->bNear && !GameVoice_IsLinePlaying())
    {
        pSkater->SetTipGiven(0);
        pSkater->SetMissLineGiven(0);
    }
    if (bPractice && pSkater->bNear && !pSkater->IsDoingTrick() && !pSkater->bFinished && !bReplayViewing &&
        !GameVoice_IsLinePlaying() && !pSkater->bTipGiven)
        GameVoice_Tip(pSkater, pLetter);

    // Nothing is said of the last real trick point before the end marker.
    const bool bBeforeLast = pSkater->currentNode < pSkater->lastNodeIndex - 1;
    const int32 state = pSkater->states.nCurrent;
    // The upper limit compares enum values, so adding or moving a skater state can change which
    // states get feedback.
    if (pSkater->feedback != 0 && !pSkater->IsDoingTrick() && state != SS_STARTIDLE && state != SS_START &&
        state <= SS_WHOOPSIE_WOBBLE_L && !bReplayViewing && bBeforeLast)
        GameVoice_Feedback(pSkater, pLetter, bPractice);
    // Comes after the feedback on purpose, since that may just have set bMissLineGiven.
    if (pSkater->bMissed && !pSkater->IsDoingTrick() && !bReplayViewing && bBeforeLast && !pSkater->bMissLineGiven)
        GameVoice_Missed(pSkater, pLetter, pProfile ? pProfile->difficulty : DIFFICULTY_BEGINNER);
}

// ---------------------------------------------------------------------------------------------------------------
// The close of the show

static voiceCode GameVoice_PlayApplause(const char* pName)
{
    // Applause names are looked up as they are, without the language prefix.
    return Sound_PlayV(Sound_FindSound(pName), GAMEVOICE_APPLAUSE_VOLUME, GAMEVOICE_APPLAUSE_VOLUME);
}

static void GameVoice_LongApplause()
{
    const int32 k = GameVoice_Draw(1, 3);
    GameInterface::SetApplauseHandle(GameVoice_PlayApplause(Str_Printf("applause_long_%02d", k)));
}

// Waits for the curtsey and for silence, then acts once per show.
void GameVoice_ClosingLine(Skater* pSkater, const PlayerData* pProfile)
{
    if (!pProfile || GameInterface::IsEndLineQueued() || pSkater->states.nCurrent != SS_CURTSEY ||
        GameVoice_IsLinePlaying())
        return;
    // The cast cuts off the fraction: progress 0.7 gives 2.1 and so 2, while 0.6 gives 1.8 and so
    // 1. The good ending thus starts at about two thirds.
    const int32 rating = (int32)(pSkater->GetProgress() * 3.0f);
    const char* pWord = "TA";
    const char* pGroup = NULL;
    int32 n = 0;
    if (rating >= 2)
    {
        pWord = "CS";
        switch (pProfile->mode)
        {
        case PLAYERMODE_SHOW:
            pGroup = "Show";
            // A show's line follows the level; one out of range uses clip 0.
            n = pProfile->level >= 0 && pProfile->level < PLAYER_LEVELS ? pProfile->level : 0;
            GameInterface::SetApplauseHandle(GameVoice_PlayApplause("applause_short"));
            break;
        case PLAYERMODE_EXHIBITION:
            pGroup = "ExCongrats";
            GameVoice_LongApplause();
            n = GameVoice_Draw(0, 4);
            break;
        case PLAYERMODE_PRACTICE:
            pGroup = "Practice";
            n = GameVoice_Draw(0, 3);
            break;
        default:
            GameVoice_LongApplause();
            break;
        }
    }
    else
    {
        // A low rating gets no applause, and in modes other than show and practice no line either.
        n = GameVoice_Draw(0, 3);
        if (pProfile->mode == PLAYERMODE_SHOW)
            pGroup = "Show";
        else if (pProfile->mode == PLAYERMODE_PRACTICE)
            pGroup = "Practice";
    }
    if (pGroup)
    {
        const char* pLetter = GameVoice_SkaterLetter(pProfile);
        // With letter "K", a good practice and a draw of 1 the name is "K_CS_Practice_01".
        GameInterface::QueueVoice(GameVoice_FindClip(Str_Printf("%s_%s_%s_%02d", pLetter, pWord, pGroup, n)));
    }
    // Set even when no line was queued; otherwise the applause would start again on the next
    // update.
    GameInterface::SetEndLineQueued(1);
}

// ---------------------------------------------------------------------------------------------------------------
// The queue

// One of the twelve opening lines, of any skater.
static bool GameVoice_IsAnyOpening(int32 soundId)
{
    // Tries every skater's letter because GameVoice_UpdateQueue is not given a profile.
    for (const char* pLetter : GAMEVOICE_LETTERS)
        if (GameVoice_IsOpening(pLetter, soundId))
            return true;
    return false;
}

// The order counts: fade a cut line, then start the queued one, then look at what is playing, so a
// line started in this update is already timed in it.
void GameVoice_UpdateQueue(Skater* pSkater, float dt)
{
    // Also true when both handles are 0. This is where the voice time goes back to 0, which the
    // highlight timing below depends on.
    if (GameInterface::GetVoiceCut() == GameInterface::GetVoiceHandle())
    {
        GameInterface::VoiceFade(GameInterface::GetVoiceCut(), GAMEINTERFACE_FADE_OUT);
        GameInterface::SetVoiceTime(0.0f);
    }
    if (Sound_IsVoicePlaying(GameInterface::GetFadeSound()))
        GameInterface::FadeSound(GameInterface::GetFadeSound(), GameInterface::GetFadeMode());
    if (!GameVoice_IsLinePlaying() && GameInterface::GetQueuedVoice() != 0)
    {
        const int32 queued = GameInterface::GetQueuedVoice();
        GameInterface::SetVoiceHandle(Sound_PlayV(queued, GAMEVOICE_VOLUME_FULL, GAMEVOICE_VOLUME_FULL));
        GameInterface::SetCurrentVoice(queued);
        // Emptying the queue keeps the line from starting again when it ends, and lets
        // GameVoice_OpeningLines queue the next one.
        GameInterface::QueueVoice(0);
    }
    if (!GameVoice_IsLinePlaying())
        GameInterface::SetVoiceHandle(0);
    else if (GameVoice_IsAnyOpening(GameInterface::GetCurrentVoice()))
    {
        GameInterface::SetVoiceTime(GameInterface::GetVoiceTime() + dt);
        // Whole seconds, so each highlight is set on every update of its second: a time of 1.4
        // gives 1 and highlight 2, and 5.0 up to 6.0 gives highlight 1.
        const int32 second = (int32)GameInterface::GetVoiceTime();
        if (second == 1)
            pSkater->SetSpeedBarHighlight(2);
        else if (second == 5)
            pSkater->SetSpeedBarHighlight(1);
    }
}

void GameVoice_IdleHint(Skater* pSkater, const PlayerData* pProfile, bool bReplayViewing)
{
    // Moving or speech refills the timer, so the hint needs the skater standing still and silent
    // for the full time.
    if (pSkater->speedLevel > 0 || GameVoice_IsLinePlaying())
        GameInterface::SetIdleTimer(GAMEVOICE_IDLE_TIME);
    if (!bReplayViewing && GameInterface::GetIdleTimer() <= 0.0f && !GameVoice_IsLinePlaying())
    {
        GameInterface::QueueVoice(GameVoice_Numbered(GameVoice_SkaterLetter(pProfile), "Tips", GAMEVOICE_IDLE_TIP));
        // Refilled at once, so the next update does not queue the hint again before it has
        // started.
        GameInterface::SetIdleTimer(GAMEVOICE_IDLE_TIME);
    }
    // Takes the speed bar highlight away when the current line is the one being cut, or when both
    // handles are 0.
    if (GameInterface::GetVoiceHandle() == GameInterface::GetVoiceCut())
        pSkater->SetSpeedBarHighlight(0);
}
