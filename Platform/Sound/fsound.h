// The FSOUND-style sound library the engine calls, on a software mixer of this layer's own fed by SDL's audio
// callback: software channels that play samples (WAV or Ogg Vorbis data decoded when loaded) and streams (WAV or
// Ogg Vorbis files decoded as they play), and one output channel of its own that other stand-ins push PCM into.
//
// Channels mix at the rate FSOUND_Init is given, in stereo. Volume 0..255 scales linearly. Pan 0 (left) .. 255
// (right) is a balance law: both sides at full below and at 127, then the left side falls linearly to 0 at 255
// (gain (255 - pan) / 128); above and at 127 the right side is full, below it falls linearly to 0 at 0 (gain
// pan / 127). Sounds of other rates are resampled by linear interpolation.
//
// A channel handle carries the channel's index and a generation that grows each time the channel starts a sound:
// once the channel is reused, a handle to its earlier sound reads as not playing and changes nothing. Calls with
// a NULL object, an unknown handle or before FSOUND_Init fail without effect. Every change to a channel is made
// under the audio lock, so the mixer never sees half of one.
//
// With no sound card the default audio driver cannot open a device: the library then runs on SDL's "dummy" driver
// (silent); FSOUND_Init does not fail for it.
#pragma once

typedef struct FSOUND_SAMPLE FSOUND_SAMPLE;
typedef struct FSOUND_STREAM FSOUND_STREAM;

// Channel arguments: any free channel (to start a sound), every channel (to pause).
#define FSOUND_FREE -1
#define FSOUND_ALL -3

// Modes of samples and streams.
#define FSOUND_LOOP_OFF 0x00000001u
#define FSOUND_LOOP_NORMAL 0x00000002u
#define FSOUND_2D 0x00002000u
#define FSOUND_LOADMEMORY 0x00008000u

// mixRate: output rate in Hz; maxSoftwareChannels: 1 to 256; flags: none are known. False when already started.
signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags);
// Stops everything, frees every sample and stream, and closes the device.
void FSOUND_Close();
// 0..255: scales every software channel.
void FSOUND_SetSFXMasterVolume(int volume);
// A channel handle, or FSOUND_ALL: every channel and the output channel.
signed char FSOUND_SetPaused(int channel, signed char paused);
signed char FSOUND_GetPaused(int channel);

// From memory only (FSOUND_LOADMEMORY): pData holds `length` bytes of a WAV (RIFF) or Ogg Vorbis file, told apart
// by their content; the data is copied out. index: FSOUND_FREE. NULL when the data does not decode.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* pData, unsigned int mode, int length);
// Defaults for channels that play the sample: frequency in Hz (its playback rate), volume, pan; -1 keeps one.
signed char FSOUND_Sample_SetDefaults(FSOUND_SAMPLE* pSample, int frequency, int volume, int pan, int priority);
// Stops the channels that play it.
void FSOUND_Sample_Free(FSOUND_SAMPLE* pSample);

// Starts the sample on a free channel (FSOUND_FREE) or on that channel index; returns the handle, -1 when no
// channel is free.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* pSample);
signed char FSOUND_StopSound(int channel);
// True from the start until the sound ends or is stopped; a paused channel plays.
signed char FSOUND_IsPlaying(int channel);
signed char FSOUND_SetVolume(int channel, int volume);
signed char FSOUND_SetPan(int channel, int pan);
int FSOUND_GetVolume(int channel);
int FSOUND_GetPan(int channel);
int FSOUND_GetChannelsPlaying();

// Opens a WAV or Ogg Vorbis file ("\" reads as "/") to be decoded while it plays; FSOUND_LOOP_NORMAL loops it.
// length: 0. NULL when the file does not open or decode.
FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* pPath, unsigned int mode, int length);
// Position in sample frames of the stream's own rate.
signed char FSOUND_Stream_SetPosition(FSOUND_STREAM* pStream, unsigned int position);
// Plays from the current position on a free channel; returns the handle or -1.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* pStream);
// Stops it and rewinds it to its start.
signed char FSOUND_Stream_Stop(FSOUND_STREAM* pStream);
signed char FSOUND_Stream_Close(FSOUND_STREAM* pStream);

// The output object for the movie library: valid from FSOUND_Init to FSOUND_Close, NULL otherwise.
void* FSOUND_GetOutputHandle();

// The output channel, beside the software channels and paused with them by FSOUND_SetPaused(FSOUND_ALL). Other
// stand-ins of this layer queue interleaved 16-bit PCM on it (1 or 2 channels at any rate; a new rate starts the
// queue afresh). Push returns the frames taken: fewer when the queue (about two seconds) is full.
int FSOUND_Output_Push(void* pOutput, const short* pPcm, int frames, int channels, int rate);
// Frames (of the pushed rate) still waiting to be heard.
int FSOUND_Output_GetQueued(void* pOutput);
void FSOUND_Output_SetVolume(void* pOutput, int volume);
void FSOUND_Output_Flush(void* pOutput);
