// The Bink-style movie library the engine calls, on FFmpeg: a movie file is opened by its content (any format
// FFmpeg reads, Bink 1 among them), decoded a frame at a time into a picture of the movie's size, and copied into
// a caller's buffer in one of the back-buffer formats. Its sound goes to the sound library's output channel as
// each frame is decoded, so it is heard only while frames are.
//
// Frames are numbered from 1. BinkNextFrame after the last frame (or after the last frame that decodes, when the
// file breaks off) goes back to frame 1: a caller sees the end as FrameNum falling. BinkWait paces the frames at
// the movie's rate on timeGetTime, from the first frame waited for.
#pragma once

typedef struct BINK
{
    unsigned int Width;
    unsigned int Height;
    // Frames in the file as its header says (0 when it does not say); the end is where decoding ends.
    unsigned int Frames;
    // The current frame, 1 .. the last.
    unsigned int FrameNum;
    // Frames a second: FrameRate / FrameRateDiv.
    unsigned int FrameRate;
    unsigned int FrameRateDiv;
    struct BinkPlayer* pPlayer;
} BINK, *HBINK;

// The sound system: BinkSetSoundSystem(BinkOpenDirectSound, FSOUND_GetOutputHandle()) sends the sound of movies
// opened afterwards to the sound library's output channel. A NULL handle leaves them silent. Returns 1 when the
// system took the handle.
typedef int (*BINKSOUNDSYSTEM)(void* pParam);
int BinkOpenDirectSound(void* pOutput);
int BinkSetSoundSystem(BINKSOUNDSYSTEM open, void* pParam);

// pName: a path; "\" reads as "/" and each part is found without regard to case. flags: 0. NULL when the file is
// missing, is no movie FFmpeg can read, has no video, or a picture above 4096 x 4096; BinkGetError says why.
HBINK BinkOpen(const char* pName, unsigned int flags);
void BinkClose(HBINK bink);
const char* BinkGetError();

// 0 silent, 32768 as recorded, up to 65536 louder.
void BinkSetVolume(HBINK bink, int volume);

// 1 while the current frame is not yet due, 0 once it is. The first call starts the movie's clock. A caller more
// than a quarter of a second late (a paused window) restarts the clock from the current frame.
int BinkWait(HBINK bink);
// Makes the current frame's picture and sends its sound (up to the end of its display time, a little ahead).
// Returns 0.
int BinkDoFrame(HBINK bink);
void BinkNextFrame(HBINK bink);

// Copy flags: the destination's pixel format in the low four bits, and the bit that copies every pixel (this
// library always does).
#define BINKCOPY_R8G8B8 0x1u
#define BINKCOPY_X8R8G8B8 0x3u
#define BINKCOPY_X4R4G4B4 0x7u
#define BINKCOPY_X1R5G5B5 0x9u
#define BINKCOPY_R5G6B5 0xAu
#define BINKCOPY_FORMAT_MASK 0xFu
#define BINKCOPY_ALL 0x80000000u
// Copies the picture to (destX, destY) of the buffer, pitch bytes a row, clipped to destHeight rows. The unused
// bits (the X of X8R8G8B8, X1R5G5B5 and X4R4G4B4) are written as 0. Returns 0, or 1 (nothing copied) for an
// unknown format or a NULL buffer.
int BinkCopyToBuffer(HBINK bink, void* pDest, int destPitch, unsigned int destHeight, unsigned int destX,
                     unsigned int destY, unsigned int flags);
