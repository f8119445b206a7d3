// The replay store: ten sections (one per profile) of ten recorded shows, plus the temporary replay that a
// show records into or plays back from, one run-length packet per change of the input byte. Each slot has
// its file "Replays/REPLAYss_nn.DAT" in the working folder; the demo show plays "Intro.dat".
#pragma once

#include "PlayerData.h"
#include "Types.h"

#define REPLAY_VERSION 4
#define REPLAYHEADERSIZE 4348 // stored bytes of a header
#define REPLAY_NAME_SIZE 32
#define MAX_REPLAY_PACKETS 4096
#define REPLAY_SECTIONS 10
#define REPLAY_SLOTS 10
#define REPLAY_PACKET_SIZE 8
#define REPLAY_FILE_SIZE (REPLAYHEADERSIZE + MAX_REPLAY_PACKETS * REPLAY_PACKET_SIZE) // 37,116 bytes
#define REPLAY_FOLDER "Replays"
#define REPLAY_INTRO_FILE "Intro.dat"

// What reading one replay file found.
enum ReplayFileRead
{
    REPLAYFILE_MISSING, // nothing was read
    REPLAYFILE_LOADED,
    REPLAYFILE_KEPT, // shorter than its header or unreadable: the slot is empty, the file stays as it is
};

// Input of one run of update steps; stored as it lies in memory.
struct ReplayPacket
{
    uint8 input; // bit 0 up, 1 down, 2 left, 3 right, bits 4 to 7 actions 0 to 3
    uint8 reserved[3];
    uint32 count; // update steps with this input; 0 only in an empty packet
};
static_assert(sizeof(ReplayPacket) == REPLAY_PACKET_SIZE && offsetof(ReplayPacket, count) == 4, "stored packet layout");

// In memory the name is terminated after its 32 stored bytes (as in PlayerData); the stored form is
// REPLAYHEADERSIZE bytes: version, size, name, the profile.
struct ReplayHeader
{
    uint32 version;
    uint32 size;
    char name[REPLAY_NAME_SIZE + PLAYERDATA_NAME_SLACK]; // the slot is in use when name[0] is not 0
    PlayerData player;                                   // the recording profile at the time of saving
};
#define REPLAYHEADER_STORED_NAME 8
#define REPLAYHEADER_STORED_PLAYER 40
static_assert(REPLAYHEADER_STORED_PLAYER + PLAYERDATA_SIZE == REPLAYHEADERSIZE, "stored header layout");

class Replay
{
  public:
    // Clears the store and the temporary replay and loads every replay file; the current slot is 0.
    static void Init();
    // Writes every replay file, then frees the store.
    static void Deinit();

    static void ClearAll();
    static void ClearSection(int32 section);
    static void ClearTemporary();
    static void ResetPlayback();

    // Reads every replay file that exists: a missing one leaves its slot as it was; one that ends inside its
    // packets gives the whole packets it holds, the rest zero. One shorter than its header, or unreadable,
    // empties its slot and is kept on disk as it is until a replay is stored into the slot or its section is
    // cleared.
    static void LoadAll();
    // Writes the 100 replay files (but those kept as they are), each through a temporary file renamed over the
    // old one, and only where the bytes differ from the file's; creates the folder when it is missing.
    static void SaveAll();

    // Reads a replay file of the working folder into the temporary replay (nothing when missing; as LoadAll
    // reads a slot). The playback position is kept.
    static void LoadTemporary(const char* pFileName);
    // Copies the current slot, as held in memory, into the temporary replay.
    static void LoadCurrentSlot();
    // Copies the temporary replay into the first free slot of the current section, which becomes the
    // current slot and is marked used (name "\1", for the caller to name). Returns its relative slot, or -1
    // when the section is full.
    static int32 StoreTemporary();

    // Relative slots are the used slots of the current section, counted from slot 0.
    static int32 CountUsedSlots();
    static void SetCurrentSlot(int32 relativeSlot);
    static int32 GetCurrentRelativeSlot();
    static int32 GetAbsoluteSlot(int32 relativeSlot);
    // The header of that used slot, NULL when there is none.
    static ReplayHeader* GetHeader(int32 relativeSlot);
    static void DeleteCurrentSlot();

    // The lowest section that no profile holds, -1 when all are held.
    static int32 FindFreeSection();

    // Set by the profile operations of GameData.
    static void SetCurrentSection(int32 section);
    static int32 GetCurrentSection();
    static void SetCurrentAbsoluteSlot(int32 slot);
    static int32 GetCurrentAbsoluteSlot();

    // One update step of recording or playback of the temporary replay.
    static void SetNextPacket(ReplayPacket* pPacket);
    static void GetNextPacket(ReplayPacket* pPacket);

    static ReplayHeader* GetTemporaryHeader();
    static ReplayPacket* GetTemporaryPackets();
    static int32 GetPacketIndex();
    static int32 GetRepeatCount();
    // A slot by section and absolute slot, whatever its use.
    static ReplayHeader* GetSlotHeader(int32 section, int32 slot);
    static ReplayPacket* GetSlotPackets(int32 section, int32 slot);

    // The stored form of a header: REPLAYHEADERSIZE bytes (the packets follow as they lie in memory).
    static void WriteHeader(const ReplayHeader* pHeader, uint8* pStored);
    // The file name of a slot, "Replays/REPLAYss_nn.DAT" (a temporary string).
    static const char* GetFileName(int32 section, int32 slot);

  private:
    ReplayHeader header[REPLAY_SECTIONS][REPLAY_SLOTS];
    ReplayPacket packets[REPLAY_SECTIONS][REPLAY_SLOTS][MAX_REPLAY_PACKETS];
    uint8 sectionUsed[REPLAY_SECTIONS];
    int32 packetIndex;
    int32 repeatCount;
    ReplayHeader tempHeader;
    ReplayPacket tempPackets[MAX_REPLAY_PACKETS];
    int32 currentSection;
    int32 currentSlot;
    // Slots whose file is left as it is on disk by SaveAll.
    uint8 bKeepFile[REPLAY_SECTIONS][REPLAY_SLOTS];

    static Replay* Get();
    static void ClearSlot(ReplayHeader* pHeader, ReplayPacket* pPackets);
    // Reads one file into a header and packets. A wrong version or size is fatal, with the messages of a slot
    // or of the temporary replay.
    static ReplayFileRead ReadFile(const char* pFileName, ReplayHeader* pHeader, ReplayPacket* pPackets,
                                   bool bTemporary);
};
