// Sound: short samples (effects and voice lines) loaded in banks and played on voices, and one music stream found
// by a search under the working folder, over the FSOUND-style sound library.
//
// A bank file ("<bank>.ini") names one sound a section; its sample is "<section>.wav", else "<section>.ogg", in the
// file system. Sounds fill slots from 1 upward (0 means no sound); a bank's id is the id of its first sound, and
// unloading it frees it and every bank loaded after it. A playing sample is named by a voice code (a sequence value
// plus the voice index); once the voice is freed or reused the code is stale and every call ignores it. 256 is the
// code of a sound that did not start.
#pragma once

#include "Types.h"

#define MAX_SOUNDS 256
#define MAX_VOICES 64
#define SOUND_NAME_SIZE 34
#define SOUND_NO_VOICE 256
#define SOUND_PATH_SIZE 260

void Sound_Init();
void Sound_Deinit();
bool Sound_IsInitialised();
// Every channel (the window procedure calls these on deactivation and activation); nothing before Sound_Init.
void Sound_PauseAll();
void Sound_ResumeAll();

// The bank id, or -1 when the name is NULL or empty, the bank file is missing, or it adds no sound.
int32 Sound_LoadBank(const char* pBankName);
// Frees the bank and every bank loaded after it; 0 and negative ids do nothing.
void Sound_UnloadBank(int32 bankId);
// The first sound of that name (without regard to case), or 0.
int32 Sound_FindSound(const char* pName);
// left and right 0..255. Returns the voice code, or 256 when every voice is busy or the sound has no sample.
int32 Sound_PlayV(int32 soundId, int32 left, int32 right);
int32 Sound_Play(int32 soundId);
void Sound_Stop(int32 voiceCode);
bool Sound_IsVoicePlaying(int32 voiceCode);
void Sound_SetVolume(int32 voiceCode, int32 left, int32 right);
void Sound_GetVolume(int32 voiceCode, uint8* pLeft, uint8* pRight);
void Sound_StopAll();
// Frees the voices whose sound has ended: once a frame and once an update step.
void Sound_Update();
// Voices in use.
int32 Sound_GetVoicesInUse();

// Plays "<name>.wav", else "<name>.ogg", found below the working folder; a name found in neither form (or one
// holding a separator or "..") stops the music and leaves silence. startPosition: sample frames into the track.
void Sound_PlayStream(const char* pName, bool bLoop, int32 startPosition);
void Sound_StopStream();
bool Sound_IsStreamPlaying();
void Sound_SetStreamVolume(int32 volume);
int32 Sound_GetStreamVolume();

// Loads the slot's sample unless it has one or is loaded on use. The bank loader's helper.
void Sound_LoadSample(int32 slot);
// Looks for the file in pDirectory (a path ending in "\"; "\" reads as "/") and then, depth first, in every folder
// below it whose name does not begin with "."; symbolic links are not followed. Names match without regard to
// case. On success pFoundDirectory (SOUND_PATH_SIZE bytes) gets the folder it is in, ending in "\". Results are
// kept per directory and name until Sound_Deinit.
bool Sound_FindFile(const char* pDirectory, const char* pFileName, char* pFoundDirectory);
