/*
 * Plays samples and one music track through FSOUND, keeping its whole state in file-level statics.
 * Sound_LoadBank stacks sounds in soundStack; Sound_PlayV gives a sound a channel and a voice, and
 * the later calls reach it by its code through Sound_FindVoice. Sound_Update must run regularly,
 * because only it frees voices whose sound ended by itself. Music bypasses the voices:
 * Sound_PlayStream searches the disk with Sound_FindFile and keeps its own stream and channel.
 * Sound_Init comes first, and Sound_Deinit forgets all banks, voices and search results.
 */
#include "VNSound_FMod.h"

#include "Assert.h"
#include "File.h"
#include "FileSys.h"
#include "Heap.h"
#include "Str.h"
#include "TyndoIni.h"

#include <fsound.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#define SOUND_MIX_RATE 44100
// One more than MAX_VOICES, so 64 playing voices still leave a channel for the music stream.
#define SOUND_CHANNELS 65
// Codes start above SOUND_NO_VOICE (256) and 0, so neither can equal the code of a playing voice.
#define SOUND_FIRST_SEQUENCE 512
// A multiple of 256, so adding a voice index never disturbs the sequence part and the low byte of
// a code is the index alone.
#define SOUND_SEQUENCE_STEP 512
// The sequence restarts here, well below the int32 limit, because a negative code is taken as no
// voice.
#define SOUND_SEQUENCE_WRAP 0x70000000
#define SOUND_FIND_CACHE 32

// One loaded sound. Its index in soundStack equals its id, and a slot is cleared to zero when its
// bank goes.
struct SoundSlot
{
    int32 id;
    FSOUND_SAMPLE* sample;
    char name[SOUND_NAME_SIZE];
    uint8 bLoop : 1;
    uint8 bLoadOnUse : 1;
    uint8 bIsBankFirstSound : 1;
};

struct SoundVoice
{
    // A voice is in use exactly while this is not 0, and nmbrOfVoicesInUse counts on that.
    int32 soundId; // 0: free
    int32 channel; // -1: none
    int32 voiceCode;
};

// One search result of Sound_FindFile, kept for the run: a missing track is looked for once.
struct SoundFoundFile
{
    char directory[SOUND_PATH_SIZE];
    char fileName[SOUND_PATH_SIZE];
    bool bFound;
    // Filled only when bFound is set.
    char foundDirectory[SOUND_PATH_SIZE];
};

static bool bSoundInit = false;
static SoundSlot soundStack[MAX_SOUNDS];
// The next slot to fill, and one past the last used. It starts at 1 because id 0 means no sound.
static int32 nAllocatedSounds = 1;
static SoundVoice voices[MAX_VOICES];
static int32 nmbrOfVoicesInUse = 0;
static int32 sequence = SOUND_FIRST_SEQUENCE;
static FSOUND_STREAM* pStream = NULL;
// -1 while no track has been started or after a stop; pStream may still be open then.
static int32 streamChannel = -1;
// Already multiplied by musicFactor, and kept while no track plays so that the next one starts at
// it.
static uint8 musicVolume = 255;
static float effectsFactor = 1.0f;
static float musicFactor = 1.0f;
static SoundFoundFile foundFiles[SOUND_FIND_CACHE];
static int32 nmbrOfFoundFiles = 0;

// Only forgets pointers and releases nothing, so whatever the library holds must be closed before
// this runs.
static void Sound_ClearState()
{
    std::memset(soundStack, 0, sizeof(soundStack));
    nAllocatedSounds = 1;
    // Zeroing is not enough here: a free voice has channel -1, and channel 0 would read as a real
    // one.
    for (SoundVoice& voice : voices)
        voice = {0, -1, 0};
    nmbrOfVoicesInUse = 0;
    sequence = SOUND_FIRST_SEQUENCE;
    pStream = NULL;
    streamChannel = -1;
    musicVolume = 255;
    nmbrOfFoundFiles = 0;
}

void Sound_Init()
{
    ASSERT(!bSoundInit, "Sound_Init() - already initialised");
    // Going on would clear the slots and lose the samples and stream still open.
    if (bSoundInit)
        return;
    FSOUND_Init(SOUND_MIX_RATE, SOUND_CHANNELS, 0);
    FSOUND_SetSFXMasterVolume(255);
    Sound_ClearState();
    bSoundInit = true;
}

static void Sound_CloseStream()
{
    if (!pStream)
        return;
    FSOUND_Stream_Stop(pStream);
    FSOUND_Stream_Close(pStream);
    pStream = NULL;
    streamChannel = -1;
}

// The stream is closed while the library is still running, and the state is cleared last because
// the steps before it need the voices and pStream.
void Sound_Deinit()
{
    if (!bSoundInit)
        return;
    Sound_StopAll();
    Sound_StopStream();
    Sound_CloseStream();
    // Closing frees every sample with it.
    FSOUND_Close();
    Sound_ClearState();
    bSoundInit = false;
}

bool Sound_IsInitialised()
{
    return bSoundInit;
}

// A window activation during start-up, or a fatal box after shutdown, may come while there is no sound.
void Sound_PauseAll()
{
    if (bSoundInit)
        FSOUND_SetPaused(FSOUND_ALL, true);
}

void Sound_ResumeAll()
{
    if (bSoundInit)
        FSOUND_SetPaused(FSOUND_ALL, false);
}

// The sample file of a sound name: ".wav", else ".ogg"; false when neither exists.
static bool Sound_SampleFile(const char* pName, char* pFile, size_t size)
{
    static const char* const extensions[2] = {".wav", ".ogg"};
    for (const char* pExtension : extensions)
    {
        std::snprintf(pFile, size, "%s%s", pName, pExtension);
        if (FileSys_Exists(pFile, NULL))
            return true;
    }
    return false;
}

// Sound_LoadBank calls this after filling in the slot's name and flags, since both the file name
// and the loop mode come from them.
void Sound_LoadSample(int32 slot)
{
    SoundSlot* pSlot = &soundStack[slot];
    if (pSlot->sample || pSlot->bLoadOnUse)
        return;
    // Room for 33 characters of name, a four-character extension and the closing zero.
    char file[SOUND_NAME_SIZE + 8];
    int32 length = 0;
    void* p = Sound_SampleFile(pSlot->name, file, sizeof(file)) ? FileSys_Load(file, &length, NULL, -1) : NULL;
    ASSERT(p, Str_Printf("Error loading sound file %s", pSlot->name));
    if (!p)
        return;
    const unsigned int mode = FSOUND_LOADMEMORY | FSOUND_2D | (pSlot->bLoop ? FSOUND_LOOP_NORMAL : 0);
    // Data that is not WAV or Ogg Vorbis leaves the slot without a sample: playing it starts nothing.
    pSlot->sample = FSOUND_Sample_Load(FSOUND_FREE, (const char*)p, mode, length);
    // Released before the result is checked, so a failed load does not leak the file's data.
    Heap_MemFree(p);
    if (pSlot->sample)
        FSOUND_Sample_SetDefaults(pSlot->sample, -1, 255, 127, -1);
}

int32 Sound_LoadBank(const char* pBankName)
{
    if (!pBankName || !pBankName[0])
        return -1;
    ASSERT(bSoundInit, "Sound_LoadBank() - sound not initialised");
    // Taken before anything is added: the first sound will land in this slot, so its id becomes
    // the bank's.
    const int32 bankId = nAllocatedSounds;
    TyndoIni ini;
    if (!ini.Open(Str_Printf("%s.ini", pBankName)))
        return -1;
    bool bAdded = false;
    for (int32 i = 0; i < ini.GetNmbrOfLines(); i++)
    {
        const TyndoIniLine* pLine = ini.GetLine(i);
        if (!pLine->pSection)
            continue;
        // Names longer than the slot's field are cut, and the sample is looked up under the cut name.
        char name[SOUND_NAME_SIZE];
        std::snprintf(name, sizeof(name), "%s", pLine->pSection);
        char file[SOUND_NAME_SIZE + 8];
        // A section without a sample uses up no slot, and its key lines are passed over by the
        // outer loop as they are no sections.
        if (!Sound_SampleFile(name, file, sizeof(file)))
            continue;
        ASSERT(nAllocatedSounds < MAX_SOUNDS,
               Str_Printf("Sound_LoadBank() - Maximum sounds (%d) already allocated!", MAX_SOUNDS));
        // The sounds added so far stay, and the bank can still be unloaded by its id.
        if (nAllocatedSounds >= MAX_SOUNDS)
            break;
        SoundSlot* pSlot = &soundStack[nAllocatedSounds];
        std::memset(pSlot, 0, sizeof(*pSlot));
        pSlot->id = nAllocatedSounds;
        std::memcpy(pSlot->name, name, sizeof(name));
        // Marks the first sound really added, not the first section: if section one has no sample,
        // section two gets the mark. Sound_UnloadBank accepts only a marked slot.
        pSlot->bIsBankFirstSound = !bAdded;
        // Reads the keys up to the next section. This must finish before Sound_LoadSample, which
        // acts on both flags.
        for (int32 j = i + 1; j < ini.GetNmbrOfLines() && !ini.GetLine(j)->pSection; j++)
        {
            const TyndoIniLine* pKeyLine = ini.GetLine(j);
            int32 value = 0;
            // Only a value above 0 sets a flag; 0, a negative or an unreadable one leaves it off.
            if (!pKeyLine->pKey || !pKeyLine->ReadInt(0, &value) || value <= 0)
                continue;
            if (FileSys_CompareNames(pKeyLine->pKey, "loop") == 0)
                pSlot->bLoop = 1;
            else if (FileSys_CompareNames(pKeyLine->pKey, "LoadOnUse") == 0)
                pSlot->bLoadOnUse = 1;
        }
        if (!pSlot->bLoadOnUse)
            Sound_LoadSample(nAllocatedSounds);
        nAllocatedSounds++;
        bAdded = true;
    }
    ini.Close();
    // A bank that added nothing is no bank: its id would name the next bank's first slot, and unloading it would
    // be fatal. The screens keep -1 and unload nothing.
    return bAdded ? bankId : -1;
}

// Does not stop the channel, so callers stop it first or know it has ended. Freeing a free voice
// leaves the count alone.
static void Sound_FreeVoice(SoundVoice* pVoice)
{
    if (pVoice->soundId != 0)
        nmbrOfVoicesInUse--;
    *pVoice = {0, -1, 0};
}

// Slots work as a stack. With banks at ids 1, 5 and 9, unloading 5 clears slots 5 and up, bank 9
// included, and the next bank loaded gets id 5 again.
void Sound_UnloadBank(int32 bankId)
{
    if (bankId <= 0)
        return;
    ASSERT(bankId < nAllocatedSounds,
           Str_Printf("Sound_UnloadBank() - trying to free a bank that does not exist. bankId=%d nAllocatedSounds=%d",
                      bankId, nAllocatedSounds));
    if (bankId >= nAllocatedSounds)
        return;
    ASSERT(soundStack[bankId].bIsBankFirstSound, "Sound_UnloadBank() - not a valid bank ID");
    if (!soundStack[bankId].bIsBankFirstSound)
        return;
    // Voices go before samples, so that no channel is still playing a sample when it is freed.
    // Free voices hold 0 and never match, as bankId is at least 1.
    for (SoundVoice& voice : voices)
    {
        if (voice.soundId >= bankId)
        {
            FSOUND_StopSound(voice.channel);
            Sound_FreeVoice(&voice);
        }
    }
    for (int32 slot = nAllocatedSounds - 1; slot >= bankId; slot--)
    {
        if (soundStack[slot].sample)
            FSOUND_Sample_Free(soundStack[slot].sample);
        std::memset(&soundStack[slot], 0, sizeof(SoundSlot));
    }
    nAllocatedSounds = bankId;
}

int32 Sound_FindSound(const char* pName)
{
    if (!pName)
        return 0;
    // Searches in loading order, so of two sounds with the same name the earlier one is found.
    for (int32 id = 1; id < nAllocatedSounds; id++)
        if (FileSys_CompareNames(soundStack[id].name, pName) == 0)
            return id;
    return 0;
}

// The voice a code names while it is current; NULL for a negative, stale or free one. A free voice matches no
// code, so 0 ("no handle") changes nothing.
static SoundVoice* Sound_FindVoice(int32 voiceCode, const char* pMessage)
{
    if (voiceCode < 0)
        return NULL;
    // SOUND_NO_VOICE passes this far as index 0, but no voice ever holds code 256, so it ends as
    // NULL below.
    const int32 voice = voiceCode & 0xFF;
    ASSERT(voice < MAX_VOICES, pMessage);
    if (voice >= MAX_VOICES)
        return NULL;
    SoundVoice* pVoice = &voices[voice];
    // The full code must match, not just the index. If voice 3 was started as 1027 and later
    // reused as 1539, the old 1027 finds nothing.
    return pVoice->soundId != 0 && pVoice->voiceCode == voiceCode ? pVoice : NULL;
}

int32 Sound_PlayV(int32 soundId, int32 left, int32 right)
{
    ASSERT((soundId >= 1) && (soundId < nAllocatedSounds),
           Str_Printf("Sound_PlayV() - soundId %d is invalid", soundId));
    if (soundId < 1 || soundId >= nAllocatedSounds)
        return SOUND_NO_VOICE;
    // Out of voices is no error: the sound is skipped.
    if (nmbrOfVoicesInUse >= MAX_VOICES)
        return SOUND_NO_VOICE;
    // Takes the lowest free voice.
    int32 voice = 0;
    while (voice < MAX_VOICES && voices[voice].soundId != 0)
        voice++;
    if (voice == MAX_VOICES)
    {
        ASSERT(false, "Sound_PlayV() system says voices are free, but couldn't find one");
        return SOUND_NO_VOICE;
    }
    FSOUND_SAMPLE* pSample = soundStack[soundId].sample;
    const int32 channel = pSample ? FSOUND_PlaySound(FSOUND_FREE, pSample) : -1;
    // Nothing has been recorded yet, so a sound without a sample or a channel costs no voice.
    if (channel == -1)
        return SOUND_NO_VOICE;
    // For example sequence 1024 and voice 3 give 1027, and 1027 & 0xFF gives 3 back.
    const int32 voiceCode = sequence + voice;
    voices[voice] = {soundId, channel, voiceCode};
    sequence += SOUND_SEQUENCE_STEP;
    if (sequence >= SOUND_SEQUENCE_WRAP)
        sequence = SOUND_FIRST_SEQUENCE;
    // Works only once the voice entry is filled in, because it looks the voice up by its code.
    Sound_SetVolume(voiceCode, left, right);
    nmbrOfVoicesInUse++;
    return voiceCode;
}

int32 Sound_Play(int32 soundId)
{
    return Sound_PlayV(soundId, 255, 255);
}

void Sound_Stop(int32 voiceCode)
{
    SoundVoice* pVoice = Sound_FindVoice(voiceCode, "Sound_Stop() - invalid voiceCode");
    if (!pVoice)
        return;
    // Must come before Sound_FreeVoice, which overwrites the channel with -1.
    FSOUND_StopSound(pVoice->channel);
    Sound_FreeVoice(pVoice);
}

// Turns false as soon as the sound ends, though the voice stays counted until the next
// Sound_Update.
bool Sound_IsVoicePlaying(int32 voiceCode)
{
    const SoundVoice* pVoice = Sound_FindVoice(voiceCode, "Sound_IsVoicePlaying() - invalid voiceCode");
    return pVoice && FSOUND_IsPlaying(pVoice->channel);
}

// Turns two side volumes into the library's one volume and a pan from 0 (left) to 255 (right).
void Sound_SetVolume(int32 voiceCode, int32 left, int32 right)
{
    const SoundVoice* pVoice = Sound_FindVoice(voiceCode, "Sound_SetVolume() - invalid voiceCode");
    if (!pVoice)
        return;
    // The cast keeps only the low byte, so the scaled value has to stay within 0 to 255.
    const uint8 l = (uint8)(int32)((float)left * effectsFactor);
    const uint8 r = (uint8)(int32)((float)right * effectsFactor);
    // The average of both sides: 51 and 204 give 127, and so do 255 and 0.
    const int32 volume = (int32)((float)(l + r) / 510.0f * 255.0f);
    int32 pan;
    // Tested first so that two zeros give the centre. With 51 and 204 the last case gives 127 +
    // 153 / 2 = 203.
    if (l == r)
        pan = 127;
    else if (r == 0)
        pan = 0;
    else if (l == 0)
        pan = 255;
    else
        pan = 127 + (r - l) / 2;
    FSOUND_SetVolume(pVoice->channel, volume);
    FSOUND_SetPan(pVoice->channel, pan);
}

// Leaves both outputs untouched when the code is not current, so callers should set them
// beforehand. Either pointer may be NULL.
void Sound_GetVolume(int32 voiceCode, uint8* pLeft, uint8* pRight)
{
    const SoundVoice* pVoice = Sound_FindVoice(voiceCode, "Sound_SetVolume() - invalid voiceCode");
    if (!pVoice)
        return;
    const int32 v = FSOUND_GetVolume(pVoice->channel);
    const int32 p = FSOUND_GetPan(pVoice->channel);
    // The side the pan leans to gets the whole channel volume and the other a share. Volume 127 at
    // pan 203 gives left 127 * 52 / 127 = 52 and right 127.
    const float left = p > 127 ? (float)v * (float)(255 - p) / 127.0f : (float)v;
    const float right = p < 127 ? (float)v * (1.0f - (float)(127 - p) / 127.0f) : (float)v;
    if (pLeft)
        *pLeft = (uint8)(int32)left;
    if (pRight)
        *pRight = (uint8)(int32)right;
}

// Stops the voices only; the music has its own channel and plays on.
void Sound_StopAll()
{
    // Voices that ended by themselves may still be marked in use after this return; Sound_Update
    // frees them.
    if (FSOUND_GetChannelsPlaying() == 0)
        return;
    for (SoundVoice& voice : voices)
    {
        if (voice.channel != -1)
        {
            FSOUND_StopSound(voice.channel);
            Sound_FreeVoice(&voice);
        }
    }
}

// Without regular calls ended sounds would keep their voices, and after 64 of them Sound_PlayV
// would start nothing more. A looping sample keeps its voice until it is stopped.
void Sound_Update()
{
    // Only voices in use: a free one has no channel and must not lower the count.
    for (SoundVoice& voice : voices)
    {
        if (voice.soundId != 0 && !FSOUND_IsPlaying(voice.channel))
            Sound_FreeVoice(&voice);
    }
}

int32 Sound_GetVoicesInUse()
{
    return nmbrOfVoicesInUse;
}

// A track's name from data: one holding a separator or ".." would reach outside the folders searched.
static bool Sound_IsPlainName(const char* pName)
{
    return pName && pName[0] && !std::strchr(pName, '/') && !std::strchr(pName, '\\') && !std::strstr(pName, "..");
}

void Sound_PlayStream(const char* pName, bool bLoop, int32 startPosition)
{
    if (!bSoundInit)
        return;
    char fileName[SOUND_PATH_SIZE];
    char directory[SOUND_PATH_SIZE];
    bool bFound = false;
    static const char* const extensions[2] = {".wav", ".ogg"};
    for (const char* pExtension : extensions)
    {
        // bFound is tested first, so after a hit the name is not rebuilt and fileName keeps the
        // extension that matched. A name that would be cut is skipped.
        if (bFound || !Sound_IsPlainName(pName) ||
            std::snprintf(fileName, sizeof(fileName), "%s%s", pName, pExtension) >= (int)sizeof(fileName))
            continue;
        bFound = Sound_FindFile(".\\", fileName, directory);
    }
    // A missing track leaves silence: the old one must not fade back in under the new name.
    Sound_CloseStream();
    if (!bFound)
        return;
    char path[SOUND_PATH_SIZE * 2];
    char hostPath[SOUND_PATH_SIZE * 2];
    // The found directory ends in a separator, so the two parts simply join.
    std::snprintf(path, sizeof(path), "%s%s", directory, fileName);
    if (!File_FindHostPath(path, hostPath, sizeof(hostPath)))
        return;
    pStream = FSOUND_Stream_OpenFile(hostPath, FSOUND_2D | (bLoop ? FSOUND_LOOP_NORMAL : 0), 0);
    if (startPosition != 0)
        FSOUND_Stream_SetPosition(pStream, (unsigned int)startPosition);
    streamChannel = FSOUND_Stream_Play(FSOUND_FREE, pStream);
    // Each start takes a new channel, so the remembered volume has to be applied again.
    FSOUND_SetVolume(streamChannel, musicVolume);
}

// Keeps the stream open; the next Sound_PlayStream or Sound_Deinit closes it.
void Sound_StopStream()
{
    if (!pStream)
        return;
    FSOUND_Stream_Stop(pStream);
    streamChannel = -1;
}

bool Sound_IsStreamPlaying()
{
    return streamChannel != -1 && FSOUND_IsPlaying(streamChannel);
}

void Sound_SetStreamVolume(int32 volume)
{
    // Stored even with no track playing. Video_Create also reads it, through
    // Sound_GetStreamVolume, to set a movie's volume.
    musicVolume = (uint8)(int32)((float)volume * musicFactor);
    if (streamChannel != -1)
        FSOUND_SetVolume(streamChannel, musicVolume);
}

int32 Sound_GetStreamVolume()
{
    return musicVolume;
}

// The folder's entries in the engine's name order (the listing's own order depends on the file system).
static std::vector<std::string> Sound_ListFolder(const char* pHostFolder)
{
    std::vector<std::string> names;
    DIR* pFolder = opendir(pHostFolder);
    // A folder that cannot be opened counts as empty, so the search just moves on.
    if (!pFolder)
        return names;
    while (struct dirent* pEntry = readdir(pFolder))
    {
        // "\" separates this engine's paths, so a name holding one cannot be searched.
        const char* pName = pEntry->d_name;
        if (std::strcmp(pName, ".") != 0 && std::strcmp(pName, "..") != 0 && !std::strchr(pName, '\\'))
            names.push_back(pName);
    }
    closedir(pFolder);
    // A fixed order makes the search pick the same folder whatever order the file system lists
    // them in.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b)
              { return FileSys_CompareNames(a.c_str(), b.c_str()) < 0; });
    return names;
}

// Files of this folder are tried before any subfolder, so the copy nearest the top of a branch
// wins. pDirectory must end in a separator, as names are appended directly.
static bool Sound_SearchFolder(const char* pDirectory, const char* pFileName, char* pFoundDirectory)
{
    std::string host = pDirectory;
    std::replace(host.begin(), host.end(), '\\', '/');
    const std::vector<std::string> names = Sound_ListFolder(host.c_str());
    struct stat info;
    for (const std::string& name : names)
    {
        const std::string path = host + name;
        // stat follows links, so a link to a regular file is accepted here, unlike a link to a
        // folder below.
        if (FileSys_CompareNames(name.c_str(), pFileName) != 0 || stat(path.c_str(), &info) != 0 ||
            !S_ISREG(info.st_mode))
            continue;
        // Opened only to prove it can be read; an unreadable match is passed over and the search
        // continues.
        FILE* pFile = std::fopen(path.c_str(), "rb");
        if (!pFile)
            continue;
        std::fclose(pFile);
        std::snprintf(pFoundDirectory, SOUND_PATH_SIZE, "%s", pDirectory);
        return true;
    }
    for (const std::string& name : names)
    {
        // Hidden folders are skipped, and links are not followed: a link back up would never end.
        const std::string path = host + name;
        if (name[0] == '.' || lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        char sub[SOUND_PATH_SIZE];
        // A path too long for the buffer is skipped, since a cut one would name another folder.
        if (std::snprintf(sub, sizeof(sub), "%s%s\\", pDirectory, name.c_str()) >= (int)sizeof(sub))
            continue;
        if (Sound_SearchFolder(sub, pFileName, pFoundDirectory))
            return true;
    }
    return false;
}

bool Sound_FindFile(const char* pDirectory, const char* pFileName, char* pFoundDirectory)
{
    // Longer strings would not fit the cache fields, and a cut entry could answer for the wrong
    // file.
    if (!pDirectory || !pFileName || std::strlen(pDirectory) >= SOUND_PATH_SIZE ||
        std::strlen(pFileName) >= SOUND_PATH_SIZE)
        return false;
    // Misses are answered from here too, so a file added after a failed search stays unfound until
    // Sound_Deinit. The directory must match exactly, the file name only without regard to case.
    for (int32 i = 0; i < nmbrOfFoundFiles; i++)
    {
        const SoundFoundFile& found = foundFiles[i];
        if (std::strcmp(found.directory, pDirectory) == 0 && FileSys_CompareNames(found.fileName, pFileName) == 0)
        {
            if (found.bFound)
                std::memcpy(pFoundDirectory, found.foundDirectory, SOUND_PATH_SIZE);
            return found.bFound;
        }
    }
    const bool bFound = Sound_SearchFolder(pDirectory, pFileName, pFoundDirectory);
    // When the cache is full, further names are still found but searched for each time. An Ogg
    // track takes two entries, the miss for ".wav" and the hit, so 16 such tracks fill all 32.
    if (nmbrOfFoundFiles < SOUND_FIND_CACHE)
    {
        SoundFoundFile& found = foundFiles[nmbrOfFoundFiles++];
        std::snprintf(found.directory, sizeof(found.directory), "%s", pDirectory);
        std::snprintf(found.fileName, sizeof(found.fileName), "%s", pFileName);
        found.bFound = bFound;
        // Copies the full SOUND_PATH_SIZE bytes, so the caller's buffer must really be that large.
        if (bFound)
            std::memcpy(found.foundDirectory, pFoundDirectory, SOUND_PATH_SIZE);
    }
    return bFound;
}
