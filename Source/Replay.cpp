/*
 * Keeps recorded replays in one store in memory, a grid of sections and slots, beside one
 * temporary replay that recording fills and playback reads. Init clears the store and then loads
 * one file per slot; Deinit writes the slots back and frees it. LoadCurrentSlot copies the current
 * slot into the temporary replay, and StoreTemporary copies the temporary replay into the first
 * unused slot. A slot counts as used while the first byte of its name is not 0; relative slot
 * numbers count just the used slots, absolute ones count them all.
 */
#include "Replay.h"

#include "Assert.h"
#include "GameData.h"
#include "Heap.h"
#include "Str.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <sys/stat.h>

static Replay* gpReplay = NULL;

// One replay file as stored.
static uint8 gFileImage[REPLAY_FILE_SIZE];

// Creates the store on first use, so no caller has to check for NULL. A call after Deinit makes a
// new store without the loaded replays.
Replay* Replay::Get()
{
    if (!gpReplay)
        gpReplay = new (Heap_MemAlloc(sizeof(Replay))) Replay();
    return gpReplay;
}

void Replay::Init()
{
    // Clearing has to come before LoadAll, because a slot whose file is missing is left as it is
    // by ReadFile.
    ClearAll();
    ClearTemporary();
    LoadAll();
    Get()->currentSlot = 0;
}

void Replay::Deinit()
{
    // Tests the pointer itself, as Get would create a store here just to save and free it.
    if (!gpReplay)
        return;
    SaveAll();
    // The store is freed at once: clearing its 3.7 MB first would change nothing.
    Heap_MemFree(gpReplay);
    gpReplay = NULL;
}

void Replay::ClearSlot(ReplayHeader* pHeader, ReplayPacket* pPackets)
{
    std::memset(pHeader, 0, sizeof(*pHeader));
    // Even an empty slot carries the valid version and size, so that the file SaveAll writes for
    // it passes the checks in ReadFile.
    pHeader->version = REPLAY_VERSION;
    pHeader->size = REPLAYHEADERSIZE;
    std::memset(pPackets, 0, sizeof(ReplayPacket) * MAX_REPLAY_PACKETS);
}

// Reports a bad section and also returns the result, so that callers can stop before they index
// the grid.
static bool Replay_CheckSection(int32 section)
{
    bool bValid = section >= 0 && section < REPLAY_SECTIONS;
    WARNING(bValid, Str_Printf("Replay section (%d) out of range (0-%d)", section, REPLAY_SECTIONS - 1));
    return bValid;
}

void Replay::ClearAll()
{
    Replay* pReplay = Get();
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
        ClearSection(section);
    std::memset(pReplay->sectionUsed, 0, sizeof(pReplay->sectionUsed));
}

void Replay::ClearSection(int32 section)
{
    Replay* pReplay = Get();
    if (!Replay_CheckSection(section))
        return;
    for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
    {
        ClearSlot(&pReplay->header[section][slot], pReplay->packets[section][slot]);
        // With the mark gone, the next SaveAll writes the emptied slot over its file.
        pReplay->bKeepFile[section][slot] = 0;
    }
}

void Replay::ClearTemporary()
{
    Replay* pReplay = Get();
    ClearSlot(&pReplay->tempHeader, pReplay->tempPackets);
    ResetPlayback();
}

// Puts the position back to the first packet without touching the packets. SetNextPacket and
// GetNextPacket share packetIndex, so this is needed between recording a replay and playing it.
void Replay::ResetPlayback()
{
    Replay* pReplay = Get();
    pReplay->packetIndex = 0;
    pReplay->repeatCount = 0;
}

const char* Replay::GetFileName(int32 section, int32 slot)
{
    return Str_Printf(REPLAY_FOLDER "/REPLAY%02d_%02d.DAT", section, slot);
}

// Writes the header field by field, since the player record in memory has a longer name than its
// stored form and a plain copy of the struct would shift what follows. ReadFile takes the same
// offsets apart again, so the two must change together.
void Replay::WriteHeader(const ReplayHeader* pHeader, uint8* pStored)
{
    std::memcpy(pStored, &pHeader->version, 4);
    std::memcpy(pStored + 4, &pHeader->size, 4);
    std::memcpy(pStored + REPLAYHEADER_STORED_NAME, pHeader->name, REPLAY_NAME_SIZE);
    PlayerData_Write(&pHeader->player, pStored + REPLAYHEADER_STORED_PLAYER);
}

// Reads one file into a header and packets. A file that holds the whole header gives the whole packets it
// holds and zero for the rest; a shorter or unreadable one empties the slot.
ReplayFileRead Replay::ReadFile(const char* pFileName, ReplayHeader* pHeader, ReplayPacket* pPackets, bool bTemporary)
{
    char path[GAMEDATA_PATH_SIZE];
    // A missing file leaves the header and packets untouched; the caller sees what was there
    // before.
    if (!GameData_FindLocalPath(pFileName, path, sizeof(path)))
        return REPLAYFILE_MISSING;
    int32 loaded = GameData_LoadLocalFile(path, gFileImage, sizeof(gFileImage));
    if (loaded == -1)
        return REPLAYFILE_MISSING;
    if (loaded < REPLAYHEADERSIZE)
    {
        ClearSlot(pHeader, pPackets);
        // REPLAYFILE_KEPT means that a file exists but could not be used. LoadAll turns it into
        // bKeepFile, which stops SaveAll from writing the empty slot over that file.
        return REPLAYFILE_KEPT;
    }
    std::memcpy(&pHeader->version, gFileImage, 4);
    std::memcpy(&pHeader->size, gFileImage + 4, 4);
    bool bVersion = pHeader->version == REPLAY_VERSION;
    bool bSize = pHeader->size == REPLAYHEADERSIZE;
    if (!bVersion)
    {
        if (bTemporary)
            Assert_Fail("tempHeader.version == REPLAY_VERSION", "Error: Temporary replay file is too old, or corrupt.",
                        __FILE__, __LINE__);
        else
            Assert_Fail("header[section][slot].version == REPLAY_VERSION", "Error: Replay file is too old, or corrupt.",
                        __FILE__, __LINE__);
    }
    else if (!bSize)
    {
        if (bTemporary)
            Assert_Fail("tempHeader.size == REPLAYHEADERSIZE",
                        "Error: Temporary replay header size has changed since this replay was recorded\n"
                        "This replay needs to be re-recorded.",
                        __FILE__, __LINE__);
        else
            Assert_Fail("header[section][slot].size == REPLAYHEADERSIZE",
                        "Error: Replay header size has changed since this replay was recorded\n"
                        "This replay needs to be re-recorded.",
                        __FILE__, __LINE__);
    }
    // Reached when Assert_Fail returns: a replay of another version or header size is not
    // converted, its slot is emptied.
    if (!bVersion || !bSize)
    {
        ClearSlot(pHeader, pPackets);
        return REPLAYFILE_KEPT;
    }
    std::memset(pHeader->name, 0, sizeof(pHeader->name));
    std::memcpy(pHeader->name, gFileImage + REPLAYHEADER_STORED_NAME, REPLAY_NAME_SIZE);
    PlayerData_Read(&pHeader->player, gFileImage + REPLAYHEADER_STORED_PLAYER);
    // The copy's replay section is never read; it is written back as it came.
    PlayerData_Repair(&pHeader->player);
    // The division rounds down, so a packet cut off at the end of the file is dropped: a header
    // followed by two and a half packets gives 2. The memset below leaves the remaining packets at
    // count 0.
    int32 wholePackets = (loaded - REPLAYHEADERSIZE) / REPLAY_PACKET_SIZE;
    std::memset(pPackets, 0, sizeof(ReplayPacket) * MAX_REPLAY_PACKETS);
    std::memcpy(pPackets, gFileImage + REPLAYHEADERSIZE, sizeof(ReplayPacket) * wholePackets);
    return REPLAYFILE_LOADED;
}

void Replay::LoadAll()
{
    Replay* pReplay = Get();
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
    {
        for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
        {
            ReplayFileRead read = ReadFile(GetFileName(section, slot), &pReplay->header[section][slot],
                                           pReplay->packets[section][slot], false);
            pReplay->bKeepFile[section][slot] = read == REPLAYFILE_KEPT;
        }
    }
}

// The replay folder, found without regard to case, or made when there is none.
static bool Replay_MakeFolder()
{
    char path[GAMEDATA_PATH_SIZE];
    if (!GameData_FindLocalPath(REPLAY_FOLDER, path, sizeof(path)))
        return false;
    struct stat info;
    if (stat(path, &info) == 0)
        return S_ISDIR(info.st_mode);
    // Makes just the last folder of the path; if its parent does not exist, mkdir fails and
    // SaveAll writes nothing.
    return mkdir(path, 0755) == 0;
}

void Replay::SaveAll()
{
    Replay* pReplay = Get();
    // Without the folder no file can be written; the slots stay in memory for the next save.
    if (!Replay_MakeFolder())
        return;
    // Unused slots are written too, which is how a deletion reaches the disk: the file then holds
    // a name that starts with 0.
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
    {
        for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
        {
            char path[GAMEDATA_PATH_SIZE];
            if (pReplay->bKeepFile[section][slot] ||
                !GameData_FindLocalPath(GetFileName(section, slot), path, sizeof(path)))
                continue;
            // Packets are stored as they lie in memory.
            WriteHeader(&pReplay->header[section][slot], gFileImage);
            const GameDataBytes parts[2] = {{gFileImage, REPLAYHEADERSIZE},
                                            {pReplay->packets[section][slot], REPLAY_FILE_SIZE - REPLAYHEADERSIZE}};
            // A file that cannot be written keeps its old contents; nothing is reported.
            GameData_SaveLocalFileParts(path, parts, 2);
        }
    }
}

// Playback starts at the first packet only after ResetPlayback, as loading does not move the
// position. A NULL name or a missing file leaves the earlier temporary replay in place.
void Replay::LoadTemporary(const char* pFileName)
{
    Replay* pReplay = Get();
    if (!pFileName)
        return;
    ReadFile(pFileName, &pReplay->tempHeader, pReplay->tempPackets, true);
}

// Copies the slot, so later changes to the temporary replay do not reach the stored one. An
// invalid section or slot changes nothing.
void Replay::LoadCurrentSlot()
{
    Replay* pReplay = Get();
    if (!Replay_CheckSection(pReplay->currentSection) || pReplay->currentSlot < 0 ||
        pReplay->currentSlot >= REPLAY_SLOTS)
        return;
    pReplay->tempHeader = pReplay->header[pReplay->currentSection][pReplay->currentSlot];
    std::memcpy(pReplay->tempPackets, pReplay->packets[pReplay->currentSection][pReplay->currentSlot],
                sizeof(pReplay->tempPackets));
}

static bool Replay_IsUsed(const ReplayHeader* pHeader)
{
    return pHeader->name[0] != 0;
}

// Returns the relative number of the new replay, or -1 when the section is invalid or has no
// unused slot.
int32 Replay::StoreTemporary()
{
    Replay* pReplay = Get();
    if (!Replay_CheckSection(pReplay->currentSection))
        return -1;
    for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
    {
        ReplayHeader* pHeader = &pReplay->header[pReplay->currentSection][slot];
        if (Replay_IsUsed(pHeader))
            continue;
        pReplay->currentSlot = slot;
        // The slot may be empty because its file could not be used; now that it holds a new
        // replay, SaveAll has to write it.
        pReplay->bKeepFile[pReplay->currentSection][slot] = 0;
        *pHeader = pReplay->tempHeader;
        std::memcpy(pReplay->packets[pReplay->currentSection][slot], pReplay->tempPackets,
                    sizeof(pReplay->tempPackets));
        // Marks the slot as used even if the temporary name is empty. This must come before
        // GetCurrentRelativeSlot, which returns -1 for an unused slot.
        pHeader->name[0] = 1;
        return GetCurrentRelativeSlot();
    }
    return -1;
}

int32 Replay::CountUsedSlots()
{
    Replay* pReplay = Get();
    int32 used = 0;
    for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
        used += Replay_IsUsed(&pReplay->header[pReplay->currentSection][slot]) ? 1 : 0;
    return used;
}

// The absolute slot of the n-th used slot of the current section, -1 when there is none.
static int32 Replay_FindUsedSlot(ReplayHeader* pSection, int32 relativeSlot)
{
    if (relativeSlot < 0)
        return -1;
    for (int32 slot = 0; slot < REPLAY_SLOTS; slot++)
    {
        // The number goes down at used slots only, because && skips the decrement for the others.
        // With slots 0, 2 and 5 used and relativeSlot 1, slot 0 lowers it to 0, slot 1 is passed
        // over and slot 2 is returned.
        if (Replay_IsUsed(&pSection[slot]) && relativeSlot-- == 0)
            return slot;
    }
    return -1;
}

// An invalid relative number leaves the current slot as it was.
void Replay::SetCurrentSlot(int32 relativeSlot)
{
    Replay* pReplay = Get();
    int32 slot = Replay_FindUsedSlot(pReplay->header[pReplay->currentSection], relativeSlot);
    WARNING(slot >= 0, "The function calling Replay::SetCurrentSlot()\nrequested an invalid relative replay slot");
    if (slot >= 0)
        pReplay->currentSlot = slot;
}

// The reverse of Replay_FindUsedSlot: counts the used slots before the current one. With slots 0,
// 2 and 5 used and slot 5 current, the result is 2.
int32 Replay::GetCurrentRelativeSlot()
{
    Replay* pReplay = Get();
    ReplayHeader* pSection = pReplay->header[pReplay->currentSection];
    bool bUsed = pReplay->currentSlot >= 0 && pReplay->currentSlot < REPLAY_SLOTS &&
                 Replay_IsUsed(&pSection[pReplay->currentSlot]);
    WARNING(bUsed, "The function calling Replay::GetCurrentRelativeSlot()\nrequested an invalid relative replay slot");
    if (!bUsed)
        return -1;
    int32 before = 0;
    for (int32 slot = 0; slot < pReplay->currentSlot; slot++)
        before += Replay_IsUsed(&pSection[slot]) ? 1 : 0;
    return before;
}

int32 Replay::GetAbsoluteSlot(int32 relativeSlot)
{
    Replay* pReplay = Get();
    int32 slot = Replay_FindUsedSlot(pReplay->header[pReplay->currentSection], relativeSlot);
    WARNING(slot >= 0, "The function calling Replay::GetAbsoluteSlot()\nrequested an invalid relative replay slot");
    return slot;
}

// Gives NULL past the last used slot, without a warning. The pointer leads into the store itself,
// so it is valid until Deinit and writes through it change the slot.
ReplayHeader* Replay::GetHeader(int32 relativeSlot)
{
    Replay* pReplay = Get();
    int32 slot = Replay_FindUsedSlot(pReplay->header[pReplay->currentSection], relativeSlot);
    return slot >= 0 ? &pReplay->header[pReplay->currentSection][slot] : NULL;
}

// Clears just the byte that marks the slot as used; the packets stay until the slot is filled
// again. The relative numbers of later used slots drop by one.
void Replay::DeleteCurrentSlot()
{
    Replay* pReplay = Get();
    if (pReplay->currentSlot >= 0 && pReplay->currentSlot < REPLAY_SLOTS)
        pReplay->header[pReplay->currentSection][pReplay->currentSlot].name[0] = 0;
}

// Rebuilds sectionUsed from the player profiles on each call and returns the lowest section none
// of them holds: with 0, 1 and 3 taken it is 2. Nothing is reserved, so the same section comes
// back until a profile carries it. -1 means that all are taken.
int32 Replay::FindFreeSection()
{
    Replay* pReplay = Get();
    std::memset(pReplay->sectionUsed, 0, sizeof(pReplay->sectionUsed));
    for (int32 i = 0; i < GameData::GetPlayerCount(); i++)
    {
        int32 section = GameData::GetPlayer(i)->replaySection;
        if (PlayerData_IsSectionValid(section))
            pReplay->sectionUsed[section] = 1;
    }
    for (int32 section = 0; section < REPLAY_SECTIONS; section++)
    {
        if (!pReplay->sectionUsed[section])
            return section;
    }
    return -1;
}

// The current slot number stays the same and then refers to the new section, where that slot may
// be unused.
void Replay::SetCurrentSection(int32 section)
{
    if (Replay_CheckSection(section))
        Get()->currentSection = section;
}

int32 Replay::GetCurrentSection()
{
    return Get()->currentSection;
}

// Unlike SetCurrentSlot, this accepts an unused slot; a number out of range is ignored.
void Replay::SetCurrentAbsoluteSlot(int32 slot)
{
    if (slot >= 0 && slot < REPLAY_SLOTS)
        Get()->currentSlot = slot;
}

int32 Replay::GetCurrentAbsoluteSlot()
{
    return Get()->currentSlot;
}

// Records one step, joining equal inputs in a row into one packet: the inputs A, A, B become A
// with count 2 and B with count 1. The count passed in is ignored. Recording should follow
// ClearTemporary, because the first step is recognised by packetIndex 0 and a count of 0.
void Replay::SetNextPacket(ReplayPacket* pPacket)
{
    Replay* pReplay = Get();
    if (!pPacket)
    {
        Assert_Fail("pPacket", "Replay::SetNextPacket was passed a NULL packet pointer", __FILE__, __LINE__);
        return;
    }
    ReplayPacket* pLast = &pReplay->tempPackets[pReplay->packetIndex];
    if (pReplay->packetIndex == 0 && pLast->count == 0)
    {
        *pLast = *pPacket;
        pLast->count = 1;
    }
    else if (pPacket->input != pLast->input && pReplay->packetIndex < MAX_REPLAY_PACKETS - 1)
    {
        pReplay->packetIndex++;
        pReplay->tempPackets[pReplay->packetIndex] = *pPacket;
        pReplay->tempPackets[pReplay->packetIndex].count = 1;
    }
    else if (pLast->count < UINT32_MAX)
    {
        // The same input goes on; in a full table the last run takes every later step, whatever its input.
        pLast->count++;
    }
}

// Plays one step per call. During a repeat pPacket is not written, so the caller has to pass the
// same packet with its input unchanged. For A with count 2 and B with count 1, the first call
// copies A, the second just raises repeatCount to 2, and the third finds the count reached and
// copies B.
void Replay::GetNextPacket(ReplayPacket* pPacket)
{
    Replay* pReplay = Get();
    if (!pPacket)
    {
        Assert_Fail("pPacket", "Replay::GetNextPacket was passed a NULL packet pointer", __FILE__, __LINE__);
        return;
    }
    const ReplayPacket* pCurrent = &pReplay->tempPackets[pReplay->packetIndex];
    // Both values are 0 only before the first step after ResetPlayback, when packet 0 still has to
    // be handed out.
    if (pReplay->packetIndex == 0 && pReplay->repeatCount == 0)
    {
        *pPacket = *pCurrent;
        pReplay->repeatCount = 1;
    }
    else if ((uint32)pReplay->repeatCount != pCurrent->count)
    {
        // The same input repeats (an empty packet's count is never reached: its input 0 goes on).
        if (pReplay->repeatCount < INT32_MAX)
            pReplay->repeatCount++;
    }
    else if (pReplay->packetIndex < MAX_REPLAY_PACKETS - 1)
    {
        pReplay->packetIndex++;
        *pPacket = pReplay->tempPackets[pReplay->packetIndex];
        pReplay->repeatCount = 1;
    }
    else
    {
        std::memset(pPacket, 0, sizeof(*pPacket)); // past the end of a full recording
    }
}

ReplayHeader* Replay::GetTemporaryHeader()
{
    return &Get()->tempHeader;
}
ReplayPacket* Replay::GetTemporaryPackets()
{
    return Get()->tempPackets;
}
int32 Replay::GetPacketIndex()
{
    return Get()->packetIndex;
}
int32 Replay::GetRepeatCount()
{
    return Get()->repeatCount;
}

// Takes absolute numbers and does not depend on the current section or slot. Unused slots give a
// pointer too; NULL is returned only for numbers out of range.
ReplayHeader* Replay::GetSlotHeader(int32 section, int32 slot)
{
    if (!Replay_CheckSection(section) || slot < 0 || slot >= REPLAY_SLOTS)
        return NULL;
    return &Get()->header[section][slot];
}

ReplayPacket* Replay::GetSlotPackets(int32 section, int32 slot)
{
    if (!Replay_CheckSection(section) || slot < 0 || slot >= REPLAY_SLOTS)
        return NULL;
    return Get()->packets[section][slot];
}
