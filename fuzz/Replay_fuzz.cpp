// Replay files from arbitrary files: one slot's file and the temporary replay are loaded from the bytes, then
// the slot is listed, chosen and played back as the replay screens and the skater do.
#include "FuzzSupport.h"
#include "GameData.h"
#include "Replay.h"

#define FUZZ_SECTION 3
#define FUZZ_SLOT 7
// Update steps played back: enough to run past the end of a full recording of short runs.
#define FUZZ_STEPS 5000

static void Fuzz_CheckHeader(const ReplayHeader* pHeader)
{
    PlayerData player = pHeader->player;
    FUZZ_CHECK(std::memchr(pHeader->name, 0, sizeof(pHeader->name)) != NULL);
    FUZZ_CHECK(std::memchr(player.name, 0, sizeof(player.name)) != NULL);
    // The copy's replaySection is kept as read (the game never uses it): only the choices are repaired.
    FUZZ_CHECK(PlayerData_Repair(&player) == 0);
}

static void Fuzz_PlayBack()
{
    Replay::ResetPlayback();
    ReplayPacket packet = {};
    for (int32 step = 0; step < FUZZ_STEPS; step++)
    {
        Replay::GetNextPacket(&packet);
        FUZZ_CHECK(Replay::GetPacketIndex() >= 0 && Replay::GetPacketIndex() < MAX_REPLAY_PACKETS);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    Fuzz_ServeNothing();
    Fuzz_EnterScratchFolder();
    const char* pFile = Replay::GetFileName(FUZZ_SECTION, FUZZ_SLOT);
    Fuzz_WriteFile(pFile, pData, size);

    Replay::Init();
    Replay::SetCurrentSection(FUZZ_SECTION);
    int32 used = Replay::CountUsedSlots();
    FUZZ_CHECK(used == 0 || used == 1);
    for (int32 relative = 0; relative < used; relative++)
    {
        ReplayHeader* pHeader = Replay::GetHeader(relative);
        FUZZ_CHECK(pHeader != NULL);
        Fuzz_CheckHeader(pHeader);
        Replay::SetCurrentSlot(relative);
        FUZZ_CHECK(Replay::GetAbsoluteSlot(relative) == FUZZ_SLOT);
        Replay::LoadCurrentSlot();
        Fuzz_PlayBack();
    }
    Replay::ClearTemporary();
    Replay::LoadTemporary(pFile);
    Fuzz_CheckHeader(Replay::GetTemporaryHeader());
    Fuzz_PlayBack();
    return 0;
}
