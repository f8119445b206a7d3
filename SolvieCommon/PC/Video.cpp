#include "Video.h"

#include "Assert.h"
#include "Heap.h"
#include "Str.h"
#include "System.h"
#include "VNSound_FMod.h"

#include <fsound.h>

#include <d3d8.h>

#define VIDEO_FULL_VOLUME 32768

void Video_Init()
{
    BinkSetSoundSystem(BinkOpenDirectSound, FSOUND_GetOutputHandle());
}

int32 Video_MovieVolume(int32 musicVolume)
{
    // Multiplied first: volume / 255 alone is 0 for every volume below full.
    return musicVolume * VIDEO_FULL_VOLUME / 255;
}

Video* Video_Create(const char* pFileName)
{
    Video* pVideo = (Video*)Heap_MemAlloc(sizeof(Video));
    pVideo->bink = BinkOpen(pFileName, 0);
    ASSERT(pVideo->bink, "Video_Create: Could not create bink video");
    pVideo->pFrameBuffer = Heap_MemAlloc((size_t)pVideo->bink->Width * pVideo->bink->Height * 4);
    BinkSetVolume(pVideo->bink, Video_MovieVolume(Sound_GetStreamVolume()));
    pVideo->lastFrame = 0;
    return pVideo;
}

bool Video_IsPlaying(Video* pVideo)
{
    if (pVideo->lastFrame > pVideo->bink->FrameNum)
    {
        pVideo->lastFrame = 0;
        return false;
    }
    pVideo->lastFrame = pVideo->bink->FrameNum;
    return true;
}

// What a copy into each back-buffer format needs: the library's copy flags and the bits to set in every copied
// pixel (the unused ones of the X formats).
struct VideoCopy
{
    D3DFORMAT format;
    uint32 flags;
    int32 bytes;
    uint32 setBits;
};
static const VideoCopy VIDEO_COPIES[] = {
    {D3DFMT_R8G8B8, 0x80000001u, 3, 0},         {D3DFMT_X8R8G8B8, 0x80000003u, 4, 0xFF000000u},
    {D3DFMT_R5G6B5, 0x8000000Au, 2, 0},         {D3DFMT_X1R5G5B5, 0x80000009u, 2, 0x8000u},
    {D3DFMT_X4R4G4B4, 0x80000007u, 2, 0xF000u},
};

// Sets the bits in every pixel of the copied rectangle, row by row by the pitch, and nowhere else.
static void Video_SetBits(const VideoCopy& copy, BYTE* pBits, INT pitch, uint32 width, uint32 height)
{
    for (uint32 y = 0; y < height; y++)
    {
        BYTE* pRow = pBits + (ptrdiff_t)y * pitch;
        if (copy.bytes == 4)
            for (uint32 x = 0; x < width; x++)
                pRow[x * 4 + 3] = 0xFF;
        else
            for (uint32 x = 0; x < width; x++)
                pRow[x * 2 + 1] |= (BYTE)(copy.setBits >> 8);
    }
}

// A failed device call is the fatal check; false so that the draw stops when the report returns.
static bool Video_Succeeded(HRESULT result)
{
    if (SUCCEEDED(result))
        return true;
    Assert_Fail("SUCCEEDED(result)", "Video_draw", __FILE__, __LINE__);
    return false;
}

void Video_Draw(Video* pVideo, int32 unused)
{
    (void)unused;
    HBINK bink = pVideo->bink;
    while (BinkWait(bink))
    {
    }
    IDirect3DSurface8* pBackBuffer = NULL;
    if (!Video_Succeeded(pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer)))
        return;
    D3DSURFACE_DESC desc;
    RECT rect;
    D3DLOCKED_RECT locked;
    bool bLocked = false;
    if (Video_Succeeded(pBackBuffer->GetDesc(&desc)))
    {
        rect.left = ((int32)desc.Width - (int32)bink->Width) / 2;
        rect.top = ((int32)desc.Height - (int32)bink->Height) / 2;
        rect.right = rect.left + (int32)bink->Width;
        rect.bottom = rect.top + (int32)bink->Height;
        bLocked = Video_Succeeded(pBackBuffer->LockRect(&locked, &rect, D3DLOCK_NOSYSLOCK));
    }
    if (bLocked)
    {
        BinkDoFrame(bink);
        const VideoCopy* pCopy = NULL;
        for (const VideoCopy& copy : VIDEO_COPIES)
            if (copy.format == desc.Format)
                pCopy = &copy;
        if (!pCopy)
            Assert_Fail("false", Str_Printf("Video_Draw - Unhandled backbuffer format %d", (int)desc.Format), __FILE__,
                        __LINE__);
        else
        {
            BinkCopyToBuffer(bink, locked.pBits, locked.Pitch, bink->Height, 0, 0, pCopy->flags);
            if (pCopy->setBits)
                Video_SetBits(*pCopy, (BYTE*)locked.pBits, locked.Pitch, bink->Width, bink->Height);
        }
        Video_Succeeded(pBackBuffer->UnlockRect());
    }
    pBackBuffer->Release();
    if (bLocked)
        BinkNextFrame(bink);
}

void Video_Destroy(Video* pVideo)
{
    if (!pVideo)
        return;
    BinkClose(pVideo->bink);
    Heap_MemFree(pVideo->pFrameBuffer);
    Heap_MemFree(pVideo);
}
