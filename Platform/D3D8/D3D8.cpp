// Direct3D 8 objects: the adapter, the device's state, vertex buffers, textures and the back buffer's surface. Drawing
// goes to the GL back end (D3D8GL.cpp) unless the device is the null one of the tests.
#include "D3D8Local.h"
#include "D3D8Test.h"

#include "../Win32/Win32Local.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Switches and records for the tests, kept in one global that the game's calls consult too. The
// defaults leave the device on its ordinary path. A test sets a switch through a D3D8Test_
// function, makes its calls and then reads what was recorded. The SDK version, the device
// creations, the last present parameters and the present rectangle are recorded even while bLog is
// off.
struct TestState
{
    // Read once, when a device is created; devices that already exist keep the kind they have.
    bool bNullDevice = false;
    DWORD vertexShaderVersion = D3DVS_VERSION(1, 1);
    // Vertex processing flags that CreateDevice answers with D3DERR_NOTAVAILABLE. With the
    // hardware flag set here, a request for hardware processing fails while one for software
    // processing still succeeds.
    DWORD failCreateFlags = 0;
    // The behaviour flags of each CreateDevice call in order, refused calls included.
    std::vector<DWORD> createDeviceCalls;
    bool bCreateReturnsNull = false;
    bool bEntryPointMissing = false;
    UINT lastSdkVersion = 0;
    // D3DFMT_UNKNOWN means that the real desktop is asked for its depth, see DesktopFormat.
    D3DFORMAT desktopFormat = D3DFMT_UNKNOWN;
    std::vector<D3DFORMAT> fullscreenFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5};
    std::string adapterDescription = "Mesa OpenGL";
    // What TestCooperativeLevel returns. Anything but D3D_OK makes Present report a lost device,
    // and a successful Reset sets it back to D3D_OK.
    HRESULT cooperativeLevel = D3D_OK;
    bool bFailPresent = false;
    bool bFailCreateVertexBuffer = false;
    bool bFailLock = false;
    bool bFailCreateIndexBuffer = false;
    bool bFailCreateVertexShader = false;
    std::vector<D3DFORMAT> refusedTextureFormats;
    bool bCaptureWindow = false;
    // Draws and locks are logged, and calls counted, only for tests: the game never resets the controls, and a log
    // or a count kept for it would grow with every frame.
    bool bLog = false;
    D3D8TestCounters counters = {};
    D3DPRESENT_PARAMETERS lastPresentParameters = {};
    std::vector<D3D8TestDraw> draws;
    std::vector<D3D8TestLock> locks;
    // Where the last successful Present put the picture. D3D8_GetFullscreenPresent hands it out as
    // well, so it is kept up to date without the log.
    RECT presentRect = {};
    HWND hLastPresentWindow = NULL;
    // The window's pixels as the GL back end captured them in Present, windowWidth to a row. They
    // are filled while bCaptureWindow is set.
    std::vector<DWORD> windowPixels;
    int windowWidth = 0;
    int windowHeight = 0;
};

TestState gTest;
// Live devices in the order of their creation, so the back one is the newest. FreeDevice takes a
// device out before deleting it.
std::vector<D3D8Device*> gDevices;
// Objects that went through D3D8_Adopt and are not freed yet. Vertex programs are not counted
// here, since the device owns them directly.
int gLiveObjects = 0;

const DWORD VP_FLAGS =
    D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;

// The Self overloads go from a public interface to the object behind it. The casts are unchecked:
// they hold because the interfaces handed out here are made here, as these very types.
D3D8Object* Self(IDirect3D8* p)
{
    return static_cast<D3D8Object*>(p);
}
D3D8Device* Self(IDirect3DDevice8* p)
{
    return static_cast<D3D8Device*>(p);
}
D3D8VertexBuffer* Self(IDirect3DVertexBuffer8* p)
{
    return static_cast<D3D8VertexBuffer*>(p);
}
D3D8IndexBuffer* Self(IDirect3DIndexBuffer8* p)
{
    return static_cast<D3D8IndexBuffer*>(p);
}
D3D8Surface* Self(IDirect3DSurface8* p)
{
    return static_cast<D3D8Surface*>(p);
}
D3D8Texture* Self(IDirect3DBaseTexture8* p)
{
    // Every texture of this layer is a 2D one.
    return static_cast<D3D8Texture*>(static_cast<IDirect3DTexture8*>(p));
}

// Float render states are stored as the bit pattern of the float inside a DWORD, so 1.0f becomes
// 0x3F800000. Copying the bytes avoids both a numeric conversion and an aliasing cast.
DWORD FloatBits(float f)
{
    DWORD bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// The state groups of the GL back end that a render state belongs to (0: states it does not issue).
uint32_t RenderStateGroups(DWORD state)
{
    switch (state)
    {
    case D3DRS_FILLMODE:
    case D3DRS_SHADEMODE:
    case D3DRS_CULLMODE:
    case D3DRS_ZBIAS:
    case D3DRS_POINTSIZE:
        return D3D8_DIRTY_RASTER;
    case D3DRS_ZENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_ZWRITEENABLE:
        return D3D8_DIRTY_DEPTH;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_COLORWRITEENABLE:
        return D3D8_DIRTY_BLEND;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
        return D3D8_DIRTY_FOG;
    case D3DRS_TEXTUREFACTOR:
        // Every stage's constant colour.
        return D3D8_DIRTY_ALL_STAGES;
    default:
        // The value is still stored and can be read back by GetRenderState, but no GL state is
        // issued again because of it.
        return 0;
    }
}

// The counterpart of RenderStateGroups for a stage's states. Samplers and combiners have a dirty
// bit for each stage, so changing stage 1 does not make stage 0 issue its state again.
uint32_t StageStateGroups(DWORD stage, DWORD type)
{
    switch (type)
    {
    case D3DTSS_TEXCOORDINDEX:
        // This state picks the coordinate set of the vertex that feeds the stage, so it touches
        // the vertex setup and not the stage's combiner.
        return D3D8_DIRTY_VERTICES;
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
    case D3DTSS_MIPFILTER:
        return D3D8_DIRTY_SAMPLER(stage);
    case D3DTSS_COLOROP:
    case D3DTSS_COLORARG0:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAOP:
    case D3DTSS_ALPHAARG0:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
        return D3D8_DIRTY_STAGE(stage);
    default:
        return 0;
    }
}

// Works out where each part of a vertex lies by walking the format's parts in the fixed order of
// Direct3D. Position, normal, point size, diffuse, specular and coordinate sets add to a running
// offset, which ends up as the vertex size. XYZ with DIFFUSE and one 2D set gives diffuse at 12,
// the set at 16 and a size of 24.
D3D8VertexLayout MakeLayout(DWORD fvf)
{
    D3D8VertexLayout layout;
    layout.fvf = fvf;
    // Handles of vertex programs are not formats.
    if (fvf & D3DFVF_RESERVED0)
        return layout;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    // Already transformed vertices (XYZRHW) get their sizes worked out but are marked as not
    // drawable, so StreamHolds refuses draws with them.
    layout.bDrawable = position != 0 && position != D3DFVF_XYZRHW;
    UINT offset = 0;
    if (position == D3DFVF_XYZRHW)
        offset = 16;
    else if (position != 0)
        // XYZ, then XYZB1..XYZB5: a blend weight more each.
        offset = 12 + 4 * (position >= 6 ? (position - 4) / 2 : 0);
    // The normal, the point size and the specular colour are stepped over without their offsets
    // being kept; they matter here for the position of what follows and for the size.
    if (fvf & D3DFVF_NORMAL)
        offset += 12;
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE)
    {
        layout.diffuse = (int)offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
        offset += 4;
    // The format's field can hold more than the 8 sets that Direct3D allows, so the count is
    // capped before it indexes the arrays.
    layout.nmbrOfSets = (int)std::min((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8u);
    for (int set = 0; set < layout.nmbrOfSets; set++)
    {
        // Two bits for each set, from bit 16 up, code its number of floats, and the codes are not
        // in numeric order: 0 means 2 floats, 1 means 3, 2 means 4 and 3 means 1. A format without
        // these bits therefore has plain 2D sets.
        static const int sizes[4] = {2, 3, 4, 1};
        layout.setSizes[set] = sizes[(fvf >> (16 + set * 2)) & 3];
        layout.setOffsets[set] = offset;
        offset += 4 * (UINT)layout.setSizes[set];
    }
    layout.size = offset;
    return layout;
}

// Layouts are worked out once per format and kept by the device. An index is returned and not a
// pointer, because adding a layout can move the vector's storage. Entries are appended and not
// removed here, so an index stays valid. The handle of a vertex program gets an entry too, one
// without sizes.
size_t LayoutOf(D3D8Device* pDevice, DWORD fvf)
{
    for (size_t i = 0; i < pDevice->layouts.size(); i++)
        if (pDevice->layouts[i].fvf == fvf)
            return i;
    pDevice->layouts.push_back(MakeLayout(fvf));
    return pDevice->layouts.size() - 1;
}

// Maps a transform state to its place in the device's array: the view at 0, the projection at 1,
// the texture matrices at 2 to 9 and the 256 world matrices at 10 to 265. D3DTS_WORLD is 256 and
// so lands at 10. Other states give -1, which the callers must test before indexing.
int TransformSlot(D3DTRANSFORMSTATETYPE state)
{
    if (state == D3DTS_VIEW)
        return 0;
    if (state == D3DTS_PROJECTION)
        return 1;
    if (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7)
        return 2 + (state - D3DTS_TEXTURE0);
    if ((int)state >= 256 && (int)state < 512)
        return 10 + ((int)state - 256);
    return -1;
}

// The desktop's format as a Direct3D one, unless a test has set its own. 24 and 32 bits are both
// reported as X8R8G8B8.
D3DFORMAT DesktopFormat()
{
    if (gTest.desktopFormat != D3DFMT_UNKNOWN)
        return gTest.desktopFormat;
    int bits = 0;
    Win32_GetDesktopMode(NULL, NULL, &bits, NULL);
    switch (bits)
    {
    case 32:
    case 24:
        return D3DFMT_X8R8G8B8;
    case 16:
        return D3DFMT_R5G6B5;
    case 15:
        return D3DFMT_X1R5G5B5;
    default:
        // An unexpected depth becomes a format that IsBackBufferFormat does not accept and that
        // LockFormatOf does not know.
        return D3DFMT_P8;
    }
}

// The formats a windowed device may ask for by name. They are the same ones LOCK_FORMATS lists, so
// keep the two in step: a format added only here would make a back buffer that cannot be locked.
bool IsBackBufferFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R8G8B8 ||
           format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 ||
           format == D3DFMT_X4R4G4B4;
}

bool FullscreenFormatSupported(D3DFORMAT format)
{
    return std::find(gTest.fullscreenFormats.begin(), gTest.fullscreenFormats.end(), format) !=
           gTest.fullscreenFormats.end();
}

// Present parameters the device can work with: a live window, a known back-buffer format, a full-screen size and
// format the adapter offers.
bool PresentParametersValid(const D3DPRESENT_PARAMETERS* pp, HWND hFocusWindow)
{
    if (!pp)
        return false;
    // The device window is optional; without one the picture goes to the focus window.
    // ApplyPresentParameters makes the same choice.
    HWND hWnd = pp->hDeviceWindow ? pp->hDeviceWindow : hFocusWindow;
    if (!Win32_GetSdlWindow(hWnd))
        return false;
    // A structure that was merely zeroed fails here, because the swap effects start at 1.
    if (pp->SwapEffect < D3DSWAPEFFECT_DISCARD || pp->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return false;
    // A window may leave the format unknown and its size 0, and both are filled in later from the
    // desktop and the client area. Full screen has nothing to take them from, so there they must
    // be given.
    if (pp->Windowed)
        return pp->BackBufferFormat == D3DFMT_UNKNOWN || IsBackBufferFormat(pp->BackBufferFormat);
    return pp->BackBufferWidth > 0 && pp->BackBufferHeight > 0 && FullscreenFormatSupported(pp->BackBufferFormat);
}

// Takes over parameters that PresentParametersValid has accepted, and fills in what was left open:
// window, format, buffer count and size. Both CreateDevice and Reset run it before
// D3D8_SetDefaultState, which reads the size and the depth setting from the device.
void ApplyPresentParameters(D3D8Device* pDevice, D3DPRESENT_PARAMETERS* pp, HWND hFocusWindow)
{
    pDevice->pp = *pp;
    if (!pDevice->pp.hDeviceWindow)
        pDevice->pp.hDeviceWindow = hFocusWindow;
    pDevice->hWnd = pDevice->pp.hDeviceWindow;
    if (pDevice->pp.BackBufferFormat == D3DFMT_UNKNOWN)
        pDevice->pp.BackBufferFormat = DesktopFormat();
    if (pDevice->pp.BackBufferCount == 0)
        pDevice->pp.BackBufferCount = 1;
    D3D8_BackBufferSize(pDevice, pDevice->pp, &pDevice->width, &pDevice->height);
    pDevice->pp.BackBufferWidth = (UINT)pDevice->width;
    pDevice->pp.BackBufferHeight = (UINT)pDevice->height;
    // As Direct3D does, the caller learns the sizes and counts that were filled in.
    *pp = pDevice->pp;
    // The pixel store is made for GL devices as well, since D3D8_OnWindowDestroyed can turn one
    // into a null device, whose Clear and LockRect index it without a check. It starts out zeroed
    // at the new size.
    pDevice->pixels.assign((size_t)pDevice->width * pDevice->height, 0);
}

void UnbindTextures(D3D8Device* pDevice)
{
    for (D3D8Texture*& pTexture : pDevice->textures)
        if (pTexture)
        {
            // The slot is emptied before the hold is dropped, because dropping it may free the
            // texture and would leave a dangling pointer in the stage.
            D3D8Texture* pHeld = pTexture;
            pTexture = nullptr;
            D3D8_Unbind(pHeld);
        }
}

void FreeObject(D3D8Counted* pObject)
{
    // The pointer must be cast back to the type that was created before the delete; each kind of
    // object therefore brings its own free function to D3D8_Adopt.
    delete static_cast<D3D8Object*>(pObject);
}

// Vertex programs are not reference counted: they live until DeleteVertexShader or until their
// device goes. The GL programs are deleted here, so this has to come before D3D8Gl_Destroy.
void FreeShaders(D3D8Device* pDevice)
{
    for (D3D8VertexShader* pShader : pDevice->shaders)
    {
        if (pShader->glProgram)
            D3D8Gl_DestroyProgram(pDevice, pShader);
        delete pShader;
    }
    pDevice->shaders.clear();
    pDevice->pShader = nullptr;
}

// A linear search by handle. Null means that the handle is not, or no longer, a program of this
// device.
D3D8VertexShader* ShaderOf(D3D8Device* pDevice, DWORD handle)
{
    for (D3D8VertexShader* pShader : pDevice->shaders)
        if (pShader->handle == handle)
            return pShader;
    return nullptr;
}

// Runs when the device's count has reached 0. Textures held by nothing but a stage are freed here,
// and FreeTexture still uses the device's list and GL state, so the order is textures, programs,
// GL and last the device itself.
void FreeDevice(D3D8Counted* pObject)
{
    D3D8Device* pDevice = static_cast<D3D8Device*>(pObject);
    // The stages' textures first, while their GL names can still be deleted.
    UnbindTextures(pDevice);
    FreeShaders(pDevice);
    // A device that became a null one when its window went has had its GL side destroyed already.
    if (!pDevice->bNull)
        D3D8Gl_Destroy(pDevice);
    gDevices.erase(std::find(gDevices.begin(), gDevices.end(), pDevice));
    delete pDevice;
}

// What freeing a vertex or an index buffer shares: the pool's count, the GL buffer, the live list.
void ForgetBuffer(D3D8Buffer* pBuffer)
{
    D3D8Device* pDevice = pBuffer->pDevice;
    // Undoes the count of AdoptBuffer. Reset refuses to run until it is back at 0.
    if (pBuffer->pool == D3DPOOL_DEFAULT)
        pDevice->defaultPoolResources--;
    if (pBuffer->glName)
        D3D8Gl_DestroyBuffer(pDevice, pBuffer);
    // The buffer must be in the list, where AdoptBuffer put it: erasing at the end iterator, which
    // a failed search returns, is undefined.
    pDevice->liveBuffers.erase(std::find(pDevice->liveBuffers.begin(), pDevice->liveBuffers.end(), pBuffer));
}

void FreeVertexBuffer(D3D8Counted* pObject)
{
    D3D8VertexBuffer* pBuffer = static_cast<D3D8VertexBuffer*>(pObject);
    D3D8Device* pDevice = pBuffer->pDevice;
    ForgetBuffer(pBuffer);
    // SetStreamSource takes no reference, so a buffer can be freed while it is still the stream.
    // The device then forgets it, and draws are refused until another stream is set.
    if (pDevice->pStream == pBuffer)
    {
        pDevice->pStream = nullptr;
        pDevice->dirty |= D3D8_DIRTY_VERTICES;
    }
    delete pBuffer;
}

void FreeIndexBuffer(D3D8Counted* pObject)
{
    D3D8IndexBuffer* pBuffer = static_cast<D3D8IndexBuffer*>(pObject);
    D3D8Device* pDevice = pBuffer->pDevice;
    ForgetBuffer(pBuffer);
    // As with the stream, the device does not hold its index buffer and must drop the pointer
    // here.
    if (pDevice->pIndices == pBuffer)
        pDevice->pIndices = nullptr;
    delete pBuffer;
}

// A new buffer of the device: its bytes, and for the managed pool its GL buffer.
void AdoptBuffer(D3D8Device* pDevice, D3D8Buffer* pBuffer, UINT length, DWORD usage, D3DPOOL pool, D3D8BufferKind kind)
{
    pBuffer->pDevice = pDevice;
    pBuffer->data.assign(length, 0);
    pBuffer->usage = usage;
    pBuffer->pool = pool;
    if (pool == D3DPOOL_DEFAULT)
        pDevice->defaultPoolResources++;
    // Together with the pool count this is what ForgetBuffer takes back, so a buffer that passed
    // through here must be freed through it.
    pDevice->liveBuffers.push_back(pBuffer);
    // Buffers of the other pools get no GL buffer at this point, and without a GL name
    // UnlockBuffer uploads nothing.
    if (pool == D3DPOOL_MANAGED && !pDevice->bNull)
        D3D8Gl_CreateBuffer(pDevice, pBuffer, kind);
}

// Lock and Unlock of either kind of buffer; an unlock hands a managed buffer's locked range to GL.
HRESULT LockBuffer(D3D8Buffer* pBuffer, UINT offset, UINT size, BYTE** ppbData, DWORD flags)
{
    if (!ppbData)
        return D3DERR_INVALIDCALL;
    *ppbData = NULL;
    // Size 0: from the offset to the end.
    if (gTest.bFailLock || pBuffer->bLocked || offset >= pBuffer->data.size() ||
        (uint64_t)offset + size > pBuffer->data.size())
        return D3DERR_INVALIDCALL;
    // Draws copy their vertices at once, so fresh storage on a discard changes nothing that was drawn.
    pBuffer->bLocked = true;
    // Kept for UnlockBuffer, which uploads just this range.
    pBuffer->lockOffset = offset;
    // The open-ended size is resolved now: offset 40 and size 0 in a buffer of 100 bytes become a
    // range of 60 bytes.
    pBuffer->lockSize = size ? size : (UINT)pBuffer->data.size() - offset;
    pBuffer->lockFlags = flags;
    *ppbData = pBuffer->data.data() + offset;
    return D3D_OK;
}

HRESULT UnlockBuffer(D3D8Buffer* pBuffer, D3D8BufferKind kind)
{
    // An unlock without a lock is an error and uploads nothing.
    if (!pBuffer->bLocked)
        return D3DERR_INVALIDCALL;
    pBuffer->bLocked = false;
    // After a read-only lock the GL copy still matches, so there is nothing to send.
    if (pBuffer->glName && !(pBuffer->lockFlags & D3DLOCK_READONLY))
        D3D8Gl_UploadBuffer(pBuffer->pDevice, pBuffer, kind, pBuffer->lockOffset, pBuffer->lockSize);
    return D3D_OK;
}

// Bytes a declaration type takes in a vertex; 0 for a type this layer does not read.
UINT DeclarationTypeSize(DWORD type)
{
    static const UINT sizes[8] = {4, 8, 12, 16, 4, 4, 4, 8};
    return type < 8 ? sizes[type] : 0;
}

// Reads a declaration: stream 0, its registers in order. False for anything else.
bool ReadDeclaration(const DWORD* pDeclaration, D3D8VertexShader* pShader)
{
    // The first token must select stream 0, the one stream that SetStreamSource keeps.
    if (!pDeclaration || pDeclaration[0] != D3DVSD_STREAM(0))
        return false;
    // Elements are packed without gaps, each starting where the one before it ended. A FLOAT3
    // followed by a D3DCOLOR gives offsets 0 and 12 and a vertex size of 16.
    UINT offset = 0;
    // One bit for each of the 16 input registers, set once the register has been declared, so that
    // a second declaration of it is refused.
    uint32_t registers = 0;
    for (const DWORD* pToken = pDeclaration + 1; *pToken != D3DVSD_END(); pToken++)
    {
        const DWORD token = *pToken;
        // A stream-data token carries the register in its low 16 bits, the data type above them
        // and the kind of token in the top 3 bits.
        const DWORD reg = token & 0xFFFF, type = (token >> 16) & 0xFFF;
        // The register's range is tested before it is used as a shift count. The limit on the
        // token count stops the walk through a declaration that lacks its end token. On failure
        // the inputs read so far stay in pShader, which CreateVertexShader then deletes.
        if ((token >> 29) != D3DVSD_TOKEN_STREAMDATA || reg >= 16 || !DeclarationTypeSize(type) ||
            (registers & (1u << reg)) || pToken - pDeclaration > 64)
            return false;
        registers |= 1u << reg;
        pShader->inputs.push_back({reg, type, offset});
        offset += DeclarationTypeSize(type);
    }
    // StreamHolds takes this as the smallest stride a draw with the program may use.
    pShader->size = offset;
    return true;
}

// A surface released while locked is unlocked first, so that what was written into it still
// reaches the back buffer. The device is alive at this point, because D3D8_Release lets go of the
// maker after the free function has run.
void FreeSurface(D3D8Counted* pObject)
{
    D3D8Surface* pSurface = static_cast<D3D8Surface*>(pObject);
    if (pSurface->bLocked)
        pSurface->UnlockRect();
    delete pSurface;
}

// Reached from D3D8_Release or D3D8_Unbind once no outside reference and no stage holds the
// texture. It uses the device, which must therefore outlive the call.
void FreeTexture(D3D8Counted* pObject)
{
    D3D8Texture* pTexture = static_cast<D3D8Texture*>(pObject);
    D3D8Device* pDevice = pTexture->pDevice;
    if (pTexture->glName)
        D3D8Gl_DestroyTexture(pDevice, pTexture);
    pDevice->liveTextures.erase(std::find(pDevice->liveTextures.begin(), pDevice->liveTextures.end(), pTexture));
    delete pTexture;
}

bool IsTextureFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A4R4G4B4 || format == D3DFMT_A1R5G5B5;
}

// Meant for the formats of IsTextureFormat, where all but A8R8G8B8 take 16 bits. Another format
// would get 2 without a warning.
UINT PixelSize(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 ? 4 : 2;
}

// A pixel format of the back buffer as a lock hands it out, and how a packed row of 0xAARRGGBB pixels goes into it
// and back. Fewer bits keep a channel's top bits; more are made by repeating them, so a value survives the round
// trip. The unused bits of an X format are 0 in a lock and read as full alpha.
struct D3D8LockFormat
{
    D3DFORMAT format;
    UINT bytes;
    // Both converters are null for the 4-byte formats; LockRect and UnlockRect test bytes before
    // calling them.
    void (*pack)(const DWORD* pFrom, BYTE* pTo, int w);
    // Writes full 0xAARRGGBB pixels, the form in which the null device's store and the GL back end
    // exchange them.
    void (*unpack)(const BYTE* pFrom, DWORD* pTo, int w);
};

// A, R, G, B: the channels' bits, from the top (0 for none).
template <int A, int R, int G, int B> void Pack16(const DWORD* pFrom, BYTE* pTo, int w)
{
    for (int x = 0; x < w; x++, pTo += 2)
    {
        // Each channel is cut to its top bits and moved to its place. In R5G6B5 the pixel
        // 0xFFFF8040 gives red 31, green 32 and blue 8, which makes 0xFC08, stored as the bytes 08
        // FC. The test of A is needed because shifting a 32-bit value by 32 is undefined.
        const DWORD c = pFrom[x];
        const DWORD value = (A ? ((c >> (32 - A)) << (R + G + B)) : 0) | ((((c >> 16) & 0xFF) >> (8 - R)) << (G + B)) |
                            ((((c >> 8) & 0xFF) >> (8 - G)) << B) | ((c & 0xFF) >> (8 - B));
        pTo[0] = (BYTE)value;
        pTo[1] = (BYTE)(value >> 8);
    }
}

// A channel of n bits widened to 8 by repeating its bits.
inline DWORD Widen(DWORD value, int n)
{
    // The value goes to the top of the byte, and the loop copies the filled bits down until all 8
    // are set. Five bits 10110 become 10110000 and then 10110101; the single bit 1 ends as 0xFF.
    // An n of 0 would loop without end, so Unpack16 does not call this for a missing alpha.
    DWORD wide = value << (8 - n);
    for (int filled = n; filled < 8; filled += n)
        wide |= wide >> filled;
    return wide & 0xFF;
}

// The reverse of Pack16. The colour channels need a mask to cut off what lies above them, while
// alpha is on top of the 16 bits and needs none. Green 32 of 6 bits comes back as 0x82, which
// packs to 32 again.
template <int A, int R, int G, int B> void Unpack16(const BYTE* pFrom, DWORD* pTo, int w)
{
    for (int x = 0; x < w; x++, pFrom += 2)
    {
        const DWORD value = pFrom[0] | ((DWORD)pFrom[1] << 8);
        const DWORD a = A ? Widen(value >> (R + G + B), A) : 0xFF;
        pTo[x] = (a << 24) | (Widen((value >> (G + B)) & ((1u << R) - 1), R) << 16) |
                 (Widen((value >> B) & ((1u << G) - 1), G) << 8) | Widen(value & ((1u << B) - 1), B);
    }
}

// Three bytes a pixel with blue first, which is 0xRRGGBB in little-endian order. Alpha is dropped
// here, and Unpack24 puts 0xFF in its place.
void Pack24(const DWORD* pFrom, BYTE* pTo, int w)
{
    for (int x = 0; x < w; x++, pTo += 3)
    {
        pTo[0] = (BYTE)pFrom[x];
        pTo[1] = (BYTE)(pFrom[x] >> 8);
        pTo[2] = (BYTE)(pFrom[x] >> 16);
    }
}

void Unpack24(const BYTE* pFrom, DWORD* pTo, int w)
{
    for (int x = 0; x < w; x++, pFrom += 3)
        pTo[x] = 0xFF000000u | ((DWORD)pFrom[2] << 16) | ((DWORD)pFrom[1] << 8) | pFrom[0];
}

// The 32-bit formats are handed out as they are kept.
const D3D8LockFormat LOCK_FORMATS[] = {
    {D3DFMT_X8R8G8B8, 4, nullptr, nullptr},
    {D3DFMT_A8R8G8B8, 4, nullptr, nullptr},
    {D3DFMT_R8G8B8, 3, Pack24, Unpack24},
    {D3DFMT_R5G6B5, 2, Pack16<0, 5, 6, 5>, Unpack16<0, 5, 6, 5>},
    {D3DFMT_X1R5G5B5, 2, Pack16<0, 5, 5, 5>, Unpack16<0, 5, 5, 5>},
    {D3DFMT_A1R5G5B5, 2, Pack16<1, 5, 5, 5>, Unpack16<1, 5, 5, 5>},
    {D3DFMT_X4R4G4B4, 2, Pack16<0, 4, 4, 4>, Unpack16<0, 4, 4, 4>},
};

// Null for a format that no lock can hand out. LockRect and UnlockRect give up on it, and GetDesc
// then counts 4 bytes a pixel.
const D3D8LockFormat* LockFormatOf(D3DFORMAT format)
{
    for (const D3D8LockFormat& lockFormat : LOCK_FORMATS)
        if (lockFormat.format == format)
            return &lockFormat;
    return nullptr;
}

// Levels of a full chain: halving the larger side down to 1.
UINT ChainLength(UINT width, UINT height)
{
    UINT levels = 1;
    // For 256 x 64 the larger side is halved 8 times, which gives 9 levels. The smaller side
    // reaches 1 earlier and stays there.
    for (UINT side = std::max(width, height); side > 1; side >>= 1)
        levels++;
    return levels;
}

// Vertices that a number of primitives uses up: a strip or fan of 4 triangles takes 6, a list of 4
// takes 12. DrawIndexedPrimitive uses the same figures as its number of indices. An unknown type
// gives 0, which StreamHolds then refuses.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return primitives;
    case D3DPT_LINELIST:
        return primitives * 2;
    case D3DPT_LINESTRIP:
        return primitives + 1;
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

// The stream can be drawn from: in a scene, a format this layer draws or a vertex program, a stride that holds a
// vertex, the vertices [first, first + count) inside the buffer, and something to draw.
bool StreamHolds(const D3D8Device* pDevice, UINT drawn, UINT first, UINT count)
{
    const D3D8VertexBuffer* pStream = pDevice->pStream;
    // The index is valid from the start, because D3D8_SetDefaultState points it at the layout of
    // format 0. That layout is not drawable, so a draw before SetVertexShader fails.
    const D3D8VertexLayout& layout = pDevice->layouts[pDevice->layout];
    const bool bDrawable = pDevice->pShader || layout.bDrawable;
    // A vertex program brings its own vertex size from its declaration; the layout kept for its
    // handle has none.
    const UINT size = pDevice->pShader ? pDevice->pShader->size : layout.size;
    // Drawn is what the primitives use up, while first and count give the range of vertices that
    // is read; an indexed draw has different numbers for the two. With a stride of 24, first 10
    // and count 4 need 14 * 24 = 336 bytes in the buffer. The 64-bit sum keeps large arguments
    // from wrapping round to a small one.
    return pDevice->bInScene && drawn > 0 && pStream && !pStream->bLocked && bDrawable && pDevice->stride >= size &&
           ((uint64_t)first + count) * pDevice->stride <= pStream->data.size();
}

// A draw as the log keeps it, with the constants when a vertex program draws.
D3D8TestDraw LoggedDraw(const D3D8Device* pDevice, D3DPRIMITIVETYPE type, UINT start, UINT primitives)
{
    D3D8TestDraw draw;
    draw.type = type;
    draw.startVertex = start;
    draw.primitiveCount = primitives;
    draw.vertexShader = pDevice->vertexShader;
    draw.pStream = pDevice->pStream;
    draw.stride = pDevice->stride;
    if (pDevice->pShader)
    {
        // A copy of all registers as one run of floats, four to a register, so that constants set
        // later do not change the logged draw.
        const float* pFirst = &pDevice->constants[0][0];
        draw.constants.assign(pFirst, pFirst + 4 * D3D8_MAX_VERTEXSHADER_CONSTANTS);
    }
    return draw;
}

// A vertex program about to draw gets the constants when they changed since it last had them.
void GiveConstants(D3D8Device* pDevice)
{
    // The device raises its version when a constant changes, and each program remembers the
    // version it was last given. Switching between two programs therefore uploads again only for
    // one that missed a change. Both draw calls must come through here before they reach GL.
    D3D8VertexShader* pShader = pDevice->pShader;
    if (!pShader || pShader->constantsVersion == pDevice->constantsVersion)
        return;
    // The whole set is uploaded and not just the changed registers, which is why the counter below
    // grows by the full number.
    D3D8Gl_UploadConstants(pDevice, pShader);
    pShader->constantsVersion = pDevice->constantsVersion;
    if (gTest.bLog)
        gTest.counters.constantsUploaded += D3D8_MAX_VERTEXSHADER_CONSTANTS;
}

// The function whose address D3D8_GetExport hands out, so that a caller who looks the entry point
// up by name ends in the same Direct3DCreate8 as one who calls it directly.
IDirect3D8* WINAPI CreateExport(UINT SDKVersion)
{
    return Direct3DCreate8(SDKVersion);
}
} // namespace

// Row i of a times column j of b. With the row vectors of Direct3D the product applies a first and
// b second, so the order of the arguments matters.
D3DMATRIX D3D8_Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Turns a picture upside down, since GL counts rows from the bottom and Direct3D from the top.
// With 3 rows, row 0 of the target is row 2 of the source. The two buffers must not overlap,
// because rows are copied straight across.
void D3D8_FlipRows(const DWORD* pFrom, DWORD* pTo, int w, int h)
{
    for (int y = 0; y < h; y++)
        std::copy(pFrom + (size_t)(h - 1 - y) * w, pFrom + (size_t)(h - y) * w, pTo + (size_t)y * w);
}

// Makes an object counted: it records who made it and how to free it, and holds the maker, so that
// a device cannot go while an object of it is held from outside. The adapter has no maker. An
// object that fails before this call can simply be deleted, as CreateDevice does.
void D3D8_Adopt(D3D8Counted* pObject, D3D8Counted* pMaker, void (*pFree)(D3D8Counted* pObject))
{
    pObject->pMaker = pMaker;
    pObject->pFree = pFree;
    if (pMaker)
        D3D8_AddRef(pMaker);
    gLiveObjects++;
}

// Here refs counts all holds and bindings the part of them that comes from texture stages; the
// difference is what outside callers hold. The maker is held for as long as that difference is
// above 0, not once for each reference.
ULONG D3D8_AddRef(D3D8Counted* pObject)
{
    // Held again from outside after only its maker held it: the maker is held again too.
    if (pObject->refs == pObject->bindings && pObject->pMaker)
        D3D8_AddRef(pObject->pMaker);
    return ++pObject->refs;
}

// Drops an outside reference. A texture with refs 2 and bindings 1 goes to refs 1: it lives on in
// its stage but no longer holds the device. Without this split the device would hold the texture
// and the texture the device, and neither would ever be freed.
ULONG D3D8_Release(D3D8Counted* pObject)
{
    const ULONG refs = --pObject->refs;
    // The maker and the comparison are read before the free function runs, since pObject no longer
    // exists after it.
    D3D8Counted* pMaker = pObject->pMaker;
    const bool bLastOutside = refs == pObject->bindings;
    if (refs == 0)
    {
        pObject->pFree(pObject);
        gLiveObjects--;
    }
    // Comes after the free, because freeing an object still uses its device. This may free the
    // maker in turn, and so on up to the adapter.
    if (bLastOutside && pMaker)
        D3D8_Release(pMaker);
    return refs;
}

// A hold by a texture stage. It raises both counts, so it does not hold the maker as D3D8_AddRef
// may.
void D3D8_Bind(D3D8Counted* pObject)
{
    pObject->bindings++;
    pObject->refs++;
}

void D3D8_Unbind(D3D8Counted* pObject)
{
    // Both counts fall together, so whether the maker is held does not change.
    pObject->bindings--;
    // Reaches 0 when the stage was the last to hold the texture. The maker is not released here,
    // because that happened when the last outside reference went.
    if (--pObject->refs == 0)
    {
        pObject->pFree(pObject);
        gLiveObjects--;
    }
}

// The size a back buffer will have. A windowed device may leave either side 0 and gets that side
// from the client area: 640 x 0 in a client area of 800 x 600 becomes 640 x 600. The result is at
// least 1 x 1, so a window without a client area still gives a buffer.
void D3D8_BackBufferSize(const D3D8Device* pDevice, const D3DPRESENT_PARAMETERS& pp, int* pWidth, int* pHeight)
{
    int w = (int)pp.BackBufferWidth, h = (int)pp.BackBufferHeight;
    if (pp.Windowed && (w == 0 || h == 0))
    {
        RECT client = {0, 0, 0, 0};
        GetClientRect(pp.hDeviceWindow ? pp.hDeviceWindow : pDevice->hWnd, &client);
        if (w == 0)
            w = client.right;
        if (h == 0)
            h = client.bottom;
    }
    *pWidth = std::max(w, 1);
    *pHeight = std::max(h, 1);
}

// Puts the device into the state of a fresh Direct3D device, after creation and after each
// successful Reset. The size and present parameters must already be in place. The created vertex
// programs and their constants are left alone; just the selection of a program is undone.
void D3D8_SetDefaultState(D3D8Device* pDevice)
{
    DWORD* rs = pDevice->renderStates;
    std::fill(rs, rs + D3D8_MAX_RENDERSTATES, 0u);
    // Depth testing starts switched on only if the device has a depth buffer of its own.
    rs[D3DRS_ZENABLE] = pDevice->pp.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = 1;
    rs[D3DRS_STENCILZFAIL] = 1;
    rs[D3DRS_STENCILPASS] = 1;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatBits(0.0f);
    rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
    rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    rs[D3DRS_PATCHSEGMENTS] = FloatBits(1.0f);
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONORDER] = 3;
    rs[D3DRS_NORMALORDER] = 1;

    for (int stage = 0; stage < D3D8_MAX_TEXTURESTAGES; stage++)
    {
        DWORD* ts = pDevice->stageStates[stage];
        std::fill(ts, ts + D3D8_MAX_STAGESTATES, 0u);
        // Stage 0 modulates texture and vertex colour, and the stages after it are off until the
        // program enables them.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // By default each stage reads the coordinate set with its own number.
        ts[D3DTSS_TEXCOORDINDEX] = (DWORD)stage;
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
        ts[D3DTSS_MAXANISOTROPY] = 1;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    // The stages' holds have to be given back one by one; clearing the pointers alone would leave
    // the textures' counts too high for good.
    UnbindTextures(pDevice);
    for (D3DMATRIX& m : pDevice->transforms)
    {
        std::memset(&m, 0, sizeof(m));
        m._11 = m._22 = m._33 = m._44 = 1.0f;
    }
    pDevice->viewport = {0, 0, (DWORD)pDevice->width, (DWORD)pDevice->height, 0.0f, 1.0f};
    pDevice->pStream = nullptr;
    pDevice->stride = 0;
    pDevice->vertexShader = 0;
    pDevice->pShader = nullptr;
    pDevice->pIndices = nullptr;
    pDevice->baseVertexIndex = 0;
    pDevice->layout = LayoutOf(pDevice, 0);
    // Whatever GL was told before no longer counts, so the next draw has to issue all groups.
    pDevice->dirty = D3D8_DIRTY_ALL;
}

// Stands in for a lookup in the library. One name is known, and a test can make it missing too, as
// on a system without Direct3D 8.
FARPROC D3D8_GetExport(const char* name)
{
    if (std::strcmp(name, "Direct3DCreate8") == 0 && !gTest.bEntryPointMissing)
        return (FARPROC)&CreateExport;
    return NULL;
}

void D3D8_OnWindowDestroyed(HWND hWnd)
{
    // The device outlives its window as a null one: state is kept, nothing is drawn any more.
    for (D3D8Device* pDevice : gDevices)
        if (pDevice->hWnd == hWnd && !pDevice->bNull)
        {
            // GL goes first and the flag follows. From then on draws are still checked and
            // answered, FreeDevice does not destroy the GL side a second time, and the device
            // stays in the list until it is released.
            D3D8Gl_Destroy(pDevice);
            pDevice->bNull = true;
        }
}

// Gives NULL for any SDK version but the one of the headers. The version asked for is recorded
// first, so a test sees it for a refused call as well.
IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion)
{
    gTest.lastSdkVersion = SDKVersion;
    if (gTest.bCreateReturnsNull || SDKVersion != D3D_SDK_VERSION)
        return NULL;
    D3D8Object* pD3D = new D3D8Object;
    D3D8_Adopt(pD3D, nullptr, FreeObject);
    return pD3D;
}

// IDirect3D8

ULONG IDirect3D8::AddRef()
{
    return D3D8_AddRef(Self(this));
}

ULONG IDirect3D8::Release()
{
    return D3D8_Release(Self(this));
}

HRESULT IDirect3D8::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (Adapter != 0 || !pMode)
        return D3DERR_INVALIDCALL;
    int w = 0, h = 0, refresh = 0;
    Win32_GetDesktopMode(&w, &h, NULL, &refresh);
    pMode->Width = (UINT)w;
    pMode->Height = (UINT)h;
    pMode->RefreshRate = (UINT)refresh;
    // The same source that CheckDeviceType compares with for windowed devices, so the format
    // reported here passes that check.
    pMode->Format = DesktopFormat();
    return D3D_OK;
}

HRESULT IDirect3D8::GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER8* pIdentifier)
{
    if (Adapter != 0 || !pIdentifier)
        return D3DERR_INVALIDCALL;
    // Clearing the structure first also ends the strings: at most one character less than the
    // buffer is copied, and strncpy adds no terminator to a text that fills its limit.
    std::memset(pIdentifier, 0, sizeof(*pIdentifier));
    std::strncpy(pIdentifier->Driver, "opengl", MAX_DEVICE_IDENTIFIER_STRING - 1);
    std::strncpy(pIdentifier->Description, gTest.adapterDescription.c_str(), MAX_DEVICE_IDENTIFIER_STRING - 1);
    pIdentifier->WHQLLevel = (Flags & D3DENUM_NO_WHQL_LEVEL) ? 0 : 1;
    return D3D_OK;
}

HRESULT IDirect3D8::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                    D3DFORMAT BackBufferFormat, BOOL Windowed)
{
    if (Adapter != 0)
        return D3DERR_INVALIDCALL;
    if (CheckType != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    // The back buffer must have the display's format, except that it may add an alpha channel to
    // X8R8G8B8.
    const bool bSameFamily =
        BackBufferFormat == DisplayFormat || (DisplayFormat == D3DFMT_X8R8G8B8 && BackBufferFormat == D3DFMT_A8R8G8B8);
    if (!bSameFamily)
        return D3DERR_NOTAVAILABLE;
    // A windowed device has to live with the desktop's format, while a full-screen one may switch
    // to any format on offer.
    if (Windowed)
        return DisplayFormat == DesktopFormat() ? D3D_OK : D3DERR_NOTAVAILABLE;
    return FullscreenFormatSupported(DisplayFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// A capability that is not set below stays 0, which tells the caller that it is not supported.
HRESULT IDirect3D8::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps)
{
    if (Adapter != 0 || !pCaps)
        return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    std::memset(pCaps, 0, sizeof(*pCaps));
    pCaps->DeviceType = D3DDEVTYPE_HAL;
    pCaps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    // CreateTexture refuses larger sides with a limit of its own, so the two have to change
    // together.
    pCaps->MaxTextureWidth = 4096;
    pCaps->MaxTextureHeight = 4096;
    pCaps->MaxTextureRepeat = 8192;
    pCaps->MaxTextureAspectRatio = 4096;
    pCaps->MaxAnisotropy = 16;
    pCaps->MaxVertexW = 1e10f;
    pCaps->MaxTextureBlendStages = D3D8_MAX_TEXTURESTAGES;
    pCaps->MaxSimultaneousTextures = D3D8_MAX_TEXTURESTAGES;
    pCaps->MaxActiveLights = 8;
    pCaps->MaxUserClipPlanes = 6;
    pCaps->MaxPointSize = 64.0f;
    pCaps->MaxPrimitiveCount = 0xFFFFF;
    pCaps->MaxVertexIndex = 0xFFFFFF;
    pCaps->MaxStreams = 16;
    pCaps->MaxStreamStride = 255;
    // Can be lowered by a test, to lead a caller down its path without vertex programs.
    pCaps->VertexShaderVersion = gTest.vertexShaderVersion;
    pCaps->MaxVertexShaderConst = 96;
    // Version 0.0 says that there are no pixel shaders.
    pCaps->PixelShaderVersion = D3DPS_VERSION(0, 0);
    return D3D_OK;
}

HRESULT IDirect3D8::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                                 IDirect3DDevice8** ppReturnedDeviceInterface)
{
    // Recorded before any check, so that the attempts of a caller who tries several kinds of
    // vertex processing can all be seen.
    gTest.createDeviceCalls.push_back(BehaviorFlags);
    if (gTest.bLog)
        gTest.counters.createDevice++;
    if (pPresentationParameters)
        gTest.lastPresentParameters = *pPresentationParameters;
    if (!ppReturnedDeviceInterface)
        return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = NULL;
    // Exactly one of the three kinds of vertex processing must be asked for; none or a mixture is
    // an invalid call.
    const DWORD vp = BehaviorFlags & VP_FLAGS;
    if (Adapter != 0 || (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
                         vp != D3DCREATE_MIXED_VERTEXPROCESSING))
        return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    if (!PresentParametersValid(pPresentationParameters, hFocusWindow))
        return D3DERR_INVALIDCALL;
    if (gTest.failCreateFlags & vp)
        return D3DERR_NOTAVAILABLE;

    D3D8Device* pDevice = new D3D8Device;
    // A plain pointer, valid because D3D8_Adopt below makes the device hold the adapter.
    pDevice->pD3D = Self(this);
    pDevice->behaviour = BehaviorFlags;
    pDevice->bNull = gTest.bNullDevice;
    // Comes before D3D8Gl_Create, so that the GL back end finds the window and the size in the
    // device.
    ApplyPresentParameters(pDevice, pPresentationParameters, hFocusWindow);
    if (!pDevice->bNull && !D3D8Gl_Create(pDevice))
    {
        // A plain delete is right here: the device is not adopted yet, so it holds no adapter, is
        // not counted as live and is not in gDevices.
        delete pDevice;
        return D3DERR_NOTAVAILABLE;
    }
    D3D8_Adopt(pDevice, Self(this), FreeDevice);
    gDevices.push_back(pDevice);
    D3D8_SetDefaultState(pDevice);
    *ppReturnedDeviceInterface = pDevice;
    return D3D_OK;
}

// IDirect3DDevice8

ULONG IDirect3DDevice8::AddRef()
{
    return D3D8_AddRef(Self(this));
}

ULONG IDirect3DDevice8::Release()
{
    return D3D8_Release(Self(this));
}

HRESULT IDirect3DDevice8::TestCooperativeLevel()
{
    return gTest.cooperativeLevel;
}

HRESULT IDirect3DDevice8::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
        gTest.counters.reset++;
    if (pPresentationParameters)
        gTest.lastPresentParameters = *pPresentationParameters;
    // A lost device cannot be reset yet. With any other level the reset goes on and ends the loss
    // below.
    if (gTest.cooperativeLevel == D3DERR_DEVICELOST)
        return D3DERR_DEVICELOST;
    // Resources of the default pool must be gone first, as Direct3D demands.
    if (!PresentParametersValid(pPresentationParameters, pDevice->hWnd) || pDevice->defaultPoolResources > 0)
        return D3DERR_INVALIDCALL;
    // The device's present window serves as the fallback, so a caller may leave hDeviceWindow
    // empty in a reset.
    ApplyPresentParameters(pDevice, pPresentationParameters, pDevice->hWnd);
    if (!pDevice->bNull)
        D3D8Gl_Resize(pDevice);
    else
        Win32_SetFullscreen(pDevice->hWnd, !pDevice->pp.Windowed);
    D3D8_SetDefaultState(pDevice);
    // A reset in the middle of a scene ends that scene; the caller starts over with BeginScene.
    pDevice->bInScene = false;
    gTest.cooperativeLevel = D3D_OK;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Present(const RECT*, const RECT*, HWND hDestWindowOverride, const RGNDATA*)
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
    {
        gTest.counters.present++;
        gTest.hLastPresentWindow = hDestWindowOverride;
    }
    if (gTest.bFailPresent || gTest.cooperativeLevel != D3D_OK)
        return D3DERR_DEVICELOST;
    // Presenting is refused between BeginScene and EndScene.
    if (pDevice->bInScene)
        return D3DERR_INVALIDCALL;
    // The null device shows nothing and reports the picture as placed at its own size in the
    // corner.
    if (pDevice->bNull)
        gTest.presentRect = {0, 0, pDevice->width, pDevice->height};
    else
        gTest.presentRect =
            D3D8Gl_Present(pDevice, gTest.bCaptureWindow, &gTest.windowPixels, &gTest.windowWidth, &gTest.windowHeight);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer)
{
    if (!ppBackBuffer || BackBuffer >= Self(this)->pp.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    // Each call makes a new surface object, and all of them stand for the device's one back
    // buffer. The caller has to release each. They are not counted in defaultPoolResources, so a
    // surface still held does not stop a Reset.
    D3D8Surface* pSurface = new D3D8Surface;
    pSurface->pDevice = Self(this);
    D3D8_Adopt(pSurface, Self(this), FreeSurface);
    *ppBackBuffer = pSurface;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::ResourceManagerDiscardBytes(DWORD)
{
    if (gTest.bLog)
        gTest.counters.discardBytes++;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetDeviceCaps(D3DCAPS8* pCaps)
{
    // Asks the adapter, so that both interfaces give the same answer, changes made by a test
    // included.
    return Self(this)->pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, pCaps);
}

HRESULT IDirect3DDevice8::BeginScene()
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
        gTest.counters.beginScene++;
    if (pDevice->bInScene)
        return D3DERR_INVALIDCALL;
    pDevice->bInScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::EndScene()
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
        gTest.counters.endScene++;
    if (!pDevice->bInScene)
        return D3DERR_INVALIDCALL;
    pDevice->bInScene = false;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD)
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
        gTest.counters.clear++;
    if ((Count > 0 && !pRects) || (Flags & ~(DWORD)(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return D3DERR_INVALIDCALL;
    // Without a depth buffer of the device there is nothing to clear, and the call fails as a
    // whole before any colour is cleared.
    if ((Flags & D3DCLEAR_ZBUFFER) && !pDevice->pp.EnableAutoDepthStencil)
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT8& vp = pDevice->viewport;
    // The viewport limits what is cleared, even when no rectangles are given.
    const D3DRECT whole = {(LONG)vp.X, (LONG)vp.Y, (LONG)(vp.X + vp.Width), (LONG)(vp.Y + vp.Height)};
    // Without rectangles the loop runs once, for the viewport. An array with a count of 0 clears
    // nothing.
    const DWORD nmbrOfRects = pRects ? Count : 1;
    for (DWORD i = 0; i < nmbrOfRects; i++)
    {
        D3DRECT r = whole;
        if (pRects)
        {
            // Cuts the rectangle to the viewport. With a viewport of 640 x 480 at the corner, the
            // rectangle 600, 400 to 700, 500 is cleared up to 640, 480. SetViewport keeps the
            // viewport inside the back buffer, so the fill below stays inside the pixels.
            r.x1 = std::max(r.x1, pRects[i].x1);
            r.y1 = std::max(r.y1, pRects[i].y1);
            r.x2 = std::min(r.x2, pRects[i].x2);
            r.y2 = std::min(r.y2, pRects[i].y2);
        }
        if (r.x1 >= r.x2 || r.y1 >= r.y2)
            continue;
        if (pDevice->bNull)
        {
            // The null device keeps colour alone; depth and stencil clears are accepted and do
            // nothing.
            if (Flags & D3DCLEAR_TARGET)
                for (LONG y = r.y1; y < r.y2; y++)
                    std::fill(pDevice->pixels.begin() + (size_t)y * pDevice->width + r.x1,
                              pDevice->pixels.begin() + (size_t)y * pDevice->width + r.x2, Color);
        }
        else
            D3D8Gl_Clear(pDevice, r, Flags, Color, Z);
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    D3D8Device* pDevice = Self(this);
    const int slot = TransformSlot(State);
    if (slot < 0 || !pMatrix)
        return D3DERR_INVALIDCALL;
    D3DMATRIX& m = pDevice->transforms[slot];
    // A game sets the same matrices again and again, and an unchanged one must not make GL issue
    // its transforms again. The bytes are compared, so 0.0 and -0.0 count as different, which
    // costs no more than one needless update.
    if (std::memcmp(&m, pMatrix, sizeof(m)) == 0)
        return D3D_OK;
    m = *pMatrix;
    // Only the view, the projection and the first world matrix reach GL.
    if (State == D3DTS_VIEW || State == D3DTS_PROJECTION || State == D3DTS_WORLD)
        pDevice->dirty |= D3D8_DIRTY_TRANSFORMS;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    const int slot = TransformSlot(State);
    if (slot < 0 || !pMatrix)
        return D3DERR_INVALIDCALL;
    *pMatrix = Self(this)->transforms[slot];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetViewport(const D3DVIEWPORT8* pViewport)
{
    D3D8Device* pDevice = Self(this);
    // The rectangle must lie inside the back buffer.
    if (!pViewport || pViewport->Width == 0 || pViewport->Height == 0 ||
        (uint64_t)pViewport->X + pViewport->Width > (uint64_t)pDevice->width ||
        (uint64_t)pViewport->Y + pViewport->Height > (uint64_t)pDevice->height)
        return D3DERR_INVALIDCALL;
    if (std::memcmp(&pDevice->viewport, pViewport, sizeof(*pViewport)) == 0)
        return D3D_OK;
    pDevice->viewport = *pViewport;
    // The half-pixel shift follows the viewport's size.
    pDevice->dirty |= D3D8_DIRTY_VIEWPORT | D3D8_DIRTY_TRANSFORMS;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetViewport(D3DVIEWPORT8* pViewport)
{
    if (!pViewport)
        return D3DERR_INVALIDCALL;
    *pViewport = Self(this)->viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    D3D8Device* pDevice = Self(this);
    if ((DWORD)State >= D3D8_MAX_RENDERSTATES)
        return D3DERR_INVALIDCALL;
    // Setting the value a state already has leaves the dirty bits alone and so costs nothing at
    // the next draw. States that GL does not use are stored too, for GetRenderState.
    if (pDevice->renderStates[State] != Value)
    {
        pDevice->renderStates[State] = Value;
        pDevice->dirty |= RenderStateGroups(State);
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    if ((DWORD)State >= D3D8_MAX_RENDERSTATES || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = Self(this)->renderStates[State];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    D3D8Device* pDevice = Self(this);
    if (Stage >= D3D8_MAX_TEXTURESTAGES || (DWORD)Type >= D3D8_MAX_STAGESTATES)
        return D3DERR_INVALIDCALL;
    if (pDevice->stageStates[Stage][Type] != Value)
    {
        pDevice->stageStates[Stage][Type] = Value;
        pDevice->dirty |= StageStateGroups(Stage, Type);
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (Stage >= D3D8_MAX_TEXTURESTAGES || (DWORD)Type >= D3D8_MAX_STAGESTATES || !pValue)
        return D3DERR_INVALIDCALL;
    *pValue = Self(this)->stageStates[Stage][Type];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture)
{
    D3D8Device* pDevice = Self(this);
    // A texture belongs to the device that made it, and its GL name and place in the live list
    // mean nothing to another one.
    if (Stage >= D3D8_MAX_TEXTURESTAGES || (pTexture && Self(pTexture)->pDevice != pDevice))
        return D3DERR_INVALIDCALL;
    D3D8Texture* pNew = pTexture ? Self(pTexture) : nullptr;
    D3D8Texture* pOld = pDevice->textures[Stage];
    // The stage already holds this texture, so its counts must stay as they are.
    if (pNew == pOld)
        return D3D_OK;
    // The new one is held before the old one goes, so that nothing is freed that is still wanted.
    if (pNew)
        D3D8_Bind(pNew);
    pDevice->textures[Stage] = pNew;
    if (pOld)
        D3D8_Unbind(pOld);
    pDevice->dirty |= D3D8_DIRTY_TEXTURE(Stage);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture)
{
    if (Stage >= D3D8_MAX_TEXTURESTAGES || !ppTexture)
        return D3DERR_INVALIDCALL;
    D3D8Texture* pTexture = Self(this)->textures[Stage];
    // The caller gets a reference of its own and has to release it. If the stage was the only
    // holder, D3D8_AddRef holds the device again as well. An empty stage gives back null and still
    // succeeds.
    if (pTexture)
        D3D8_AddRef(pTexture);
    *ppTexture = pTexture;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                        D3DPOOL Pool, IDirect3DTexture8** ppTexture)
{
    D3D8Device* pDevice = Self(this);
    if (!ppTexture)
        return D3DERR_INVALIDCALL;
    *ppTexture = NULL;
    // For a size of 0 this gives 1 and is harmless; the size itself is refused right below.
    const UINT chain = ChainLength(Width, Height);
    if (Width == 0 || Height == 0 || Width > 4096 || Height > 4096 || Levels > chain || Usage != 0 ||
        Pool != D3DPOOL_MANAGED || !IsTextureFormat(Format))
        return D3DERR_INVALIDCALL;
    if (std::find(gTest.refusedTextureFormats.begin(), gTest.refusedTextureFormats.end(), Format) !=
        gTest.refusedTextureFormats.end())
        return D3DERR_INVALIDCALL;
    D3D8Texture* pTexture = new D3D8Texture;
    pTexture->pDevice = pDevice;
    pTexture->format = Format;
    // Levels 0 asks for the full chain, so 256 x 64 gets 9 levels. A smaller number cuts the chain
    // short, and a larger one was refused above.
    pTexture->levels.resize(Levels == 0 ? chain : Levels);
    for (size_t i = 0; i < pTexture->levels.size(); i++)
    {
        D3D8Level& level = pTexture->levels[i];
        // The shorter side stops at 1: level 7 of a 256 x 64 texture is 2 x 1. Rows are packed
        // without padding, and the bits stay in memory for later locks beside the copy in GL.
        level.width = std::max(Width >> i, 1u);
        level.height = std::max(Height >> i, 1u);
        level.pitch = level.width * PixelSize(Format);
        level.bits.assign((size_t)level.pitch * level.height, 0);
    }
    D3D8_Adopt(pTexture, pDevice, FreeTexture);
    pDevice->liveTextures.push_back(pTexture);
    // The levels must exist by now, since the back end is handed the finished texture. Their
    // storage keeps its size from here on, which lets a lock give out pointers into it.
    if (!pDevice->bNull)
        D3D8Gl_CreateTexture(pDevice, pTexture);
    *ppTexture = pTexture;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                             IDirect3DVertexBuffer8** ppVertexBuffer)
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
        gTest.counters.createVertexBuffer++;
    if (!ppVertexBuffer)
        return D3DERR_INVALIDCALL;
    *ppVertexBuffer = NULL;
    // At most 64 MB. A dynamic buffer in the managed pool is refused, as Direct3D does.
    if (Length == 0 || Length > (64u << 20) || Pool == D3DPOOL_SCRATCH ||
        ((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    if (gTest.bFailCreateVertexBuffer)
        return D3DERR_OUTOFVIDEOMEMORY;
    D3D8VertexBuffer* pBuffer = new D3D8VertexBuffer;
    pBuffer->fvf = FVF;
    // Two steps: AdoptBuffer gives the buffer its bytes and its place in the device, and
    // D3D8_Adopt gives it its maker and the matching free function.
    AdoptBuffer(pDevice, pBuffer, Length, Usage, Pool, D3D8_VERTEX_BUFFER);
    D3D8_Adopt(pBuffer, pDevice, FreeVertexBuffer);
    *ppVertexBuffer = pBuffer;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride)
{
    D3D8Device* pDevice = Self(this);
    // Streams 1 to 15 are accepted without effect, because the device keeps a single stream.
    // Higher numbers do not exist.
    if (StreamNumber != 0)
        return StreamNumber < 16 ? D3D_OK : D3DERR_INVALIDCALL;
    D3D8VertexBuffer* pStream = pStreamData ? Self(pStreamData) : nullptr;
    if (pDevice->pStream != pStream || pDevice->stride != Stride)
    {
        // The device does not hold the buffer; FreeVertexBuffer clears this pointer when the
        // buffer goes.
        pDevice->pStream = pStream;
        pDevice->stride = Stride;
        pDevice->dirty |= D3D8_DIRTY_VERTICES;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetVertexShader(DWORD Handle)
{
    D3D8Device* pDevice = Self(this);
    D3D8VertexShader* pShader = nullptr;
    // The lowest bit tells the two meanings of the handle apart: with it the handle names a
    // program, which must exist, and without it the handle is a vertex format. For a format
    // pShader stays null, which switches the program off.
    if ((Handle & D3DFVF_RESERVED0) && !(pShader = ShaderOf(pDevice, Handle)))
        return D3DERR_INVALIDCALL;
    if (pDevice->vertexShader != Handle)
    {
        pDevice->vertexShader = Handle;
        pDevice->pShader = pShader;
        pDevice->layout = LayoutOf(pDevice, Handle);
        pDevice->dirty |= D3D8_DIRTY_VERTICES;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
        gTest.counters.drawPrimitive++;
    // Logged before the checks, so the log also holds draws that are then refused.
    if (gTest.bLog)
        gTest.draws.push_back(LoggedDraw(pDevice, PrimitiveType, StartVertex, PrimitiveCount));
    const UINT vertexCount = VertexCount(PrimitiveType, PrimitiveCount);
    // A format this layer can draw (or a vertex program), a stride that holds it, and every vertex drawn inside the
    // stream's buffer.
    if (!StreamHolds(pDevice, vertexCount, StartVertex, vertexCount))
        return D3DERR_INVALIDCALL;
    // The null device has checked the draw like a real one and ends here.
    if (!pDevice->bNull)
    {
        GiveConstants(pDevice);
        const int groups = D3D8Gl_Draw(pDevice, PrimitiveType, StartVertex, vertexCount);
        if (gTest.bLog)
            gTest.counters.stateGroupsIssued += groups;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DIndexBuffer8** ppIndexBuffer)
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
        gTest.counters.createIndexBuffer++;
    if (!ppIndexBuffer)
        return D3DERR_INVALIDCALL;
    *ppIndexBuffer = NULL;
    // Only 16-bit indices are supported, and a buffer must hold at least one of them.
    if (Length < 2 || Length > (64u << 20) || Format != D3DFMT_INDEX16 || Pool == D3DPOOL_SCRATCH ||
        ((Usage & D3DUSAGE_DYNAMIC) && Pool == D3DPOOL_MANAGED))
        return D3DERR_INVALIDCALL;
    if (gTest.bFailCreateIndexBuffer)
        return D3DERR_OUTOFVIDEOMEMORY;
    D3D8IndexBuffer* pBuffer = new D3D8IndexBuffer;
    pBuffer->format = Format;
    AdoptBuffer(pDevice, pBuffer, Length, Usage, Pool, D3D8_INDEX_BUFFER);
    D3D8_Adopt(pBuffer, pDevice, FreeIndexBuffer);
    *ppIndexBuffer = pBuffer;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex)
{
    D3D8Device* pDevice = Self(this);
    // No reference is taken, as with the stream. The base is added to the indices of later draws
    // and takes effect together with the buffer.
    pDevice->pIndices = pIndexData ? Self(pIndexData) : nullptr;
    pDevice->baseVertexIndex = BaseVertexIndex;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT MinIndex, UINT NumVertices,
                                               UINT StartIndex, UINT PrimitiveCount)
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
    {
        gTest.counters.drawIndexedPrimitive++;
        D3D8TestDraw draw = LoggedDraw(pDevice, PrimitiveType, StartIndex, PrimitiveCount);
        draw.bIndexed = true;
        draw.minIndex = MinIndex;
        draw.numVertices = NumVertices;
        draw.baseVertexIndex = pDevice->baseVertexIndex;
        draw.pIndices = pDevice->pIndices;
        gTest.draws.push_back(draw);
    }
    const UINT indexCount = VertexCount(PrimitiveType, PrimitiveCount);
    const D3D8IndexBuffer* pIndices = pDevice->pIndices;
    // The first vertex of the stream that can be read. With a base of 100, MinIndex 4 and
    // NumVertices 8, the stream must hold the vertices 104 to 111.
    const UINT first = pDevice->baseVertexIndex + MinIndex;
    if (!pIndices || pIndices->bLocked || ((uint64_t)StartIndex + indexCount) * 2 > pIndices->data.size() ||
        !StreamHolds(pDevice, indexCount, first, NumVertices))
        return D3DERR_INVALIDCALL;
    // Every index inside the range the caller gave, so that no draw reads a vertex past the stream.
    const uint16_t* pIndex = (const uint16_t*)pIndices->data.data() + StartIndex;
    // The base is left out here, since MinIndex counts as the indices themselves do: in the
    // example above, 4 to 11 are accepted. The lower bound is tested first, so the subtraction
    // cannot go below 0. This reads each index of the draw on the CPU, also for the null device.
    for (UINT i = 0; i < indexCount; i++)
        if (pIndex[i] < MinIndex || pIndex[i] - MinIndex >= NumVertices)
            return D3DERR_INVALIDCALL;
    if (!pDevice->bNull)
    {
        GiveConstants(pDevice);
        const int groups = D3D8Gl_DrawIndexed(pDevice, PrimitiveType, StartIndex, indexCount);
        if (gTest.bLog)
            gTest.counters.stateGroupsIssued += groups;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                                             DWORD Usage)
{
    D3D8Device* pDevice = Self(this);
    if (gTest.bLog)
        gTest.counters.createVertexShader++;
    if (!pHandle || !pFunction || (Usage & ~(DWORD)D3DUSAGE_SOFTWAREPROCESSING))
        return D3DERR_INVALIDCALL;
    *pHandle = 0;
    D3D8VertexShader* pShader = new D3D8VertexShader;
    // The function is taken as program text, not as the shader tokens of Direct3D.
    pShader->source = (const char*)pFunction;
    // The switch of the tests, the declaration and the GL program are tried in this order, and the
    // first failure ends the call. The GL program comes last, so a failure before it leaves
    // nothing in GL to clean up.
    if (gTest.bFailCreateVertexShader || !ReadDeclaration(pDeclaration, pShader) ||
        (!pDevice->bNull && !D3D8Gl_CreateProgram(pDevice, pShader)))
    {
        delete pShader;
        return D3DERR_INVALIDCALL;
    }
    // Odd, so that no format code is ever taken for a program's handle.
    pShader->handle = (pDevice->nextShaderSerial++ << 8) | D3DFVF_RESERVED0;
    pDevice->shaders.push_back(pShader);
    *pHandle = pShader->handle;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::DeleteVertexShader(DWORD Handle)
{
    D3D8Device* pDevice = Self(this);
    D3D8VertexShader* pShader = ShaderOf(pDevice, Handle);
    if (!pShader)
        return D3DERR_INVALIDCALL;
    // The current program is unset before it is deleted. The device falls back to format 0, which
    // cannot be drawn, so draws fail until another shader is set.
    if (pDevice->pShader == pShader)
    {
        pDevice->pShader = nullptr;
        pDevice->vertexShader = 0;
        pDevice->layout = LayoutOf(pDevice, 0);
        pDevice->dirty |= D3D8_DIRTY_VERTICES;
    }
    if (pShader->glProgram)
        D3D8Gl_DestroyProgram(pDevice, pShader);
    pDevice->shaders.erase(std::find(pDevice->shaders.begin(), pDevice->shaders.end(), pShader));
    delete pShader;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetVertexShaderConstant(DWORD Register, const void* pConstantData, DWORD ConstantCount)
{
    D3D8Device* pDevice = Self(this);
    if (!pConstantData || (uint64_t)Register + ConstantCount > D3D8_MAX_VERTEXSHADER_CONSTANTS)
        return D3DERR_INVALIDCALL;
    // Values already there change nothing, and no program is given them again.
    const size_t bytes = sizeof(pDevice->constants[0]) * ConstantCount;
    if (std::memcmp(pDevice->constants[Register], pConstantData, bytes) != 0)
    {
        std::memcpy(pDevice->constants[Register], pConstantData, bytes);
        // Nothing is sent to GL now. GiveConstants compares this number at the next draw, so many
        // changes between two draws cost a single upload.
        pDevice->constantsVersion++;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetVertexShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount)
{
    D3D8Device* pDevice = Self(this);
    if (!pConstantData || (uint64_t)Register + ConstantCount > D3D8_MAX_VERTEXSHADER_CONSTANTS)
        return D3DERR_INVALIDCALL;
    std::memcpy(pConstantData, pDevice->constants[Register], sizeof(pDevice->constants[0]) * ConstantCount);
    return D3D_OK;
}

// IDirect3DIndexBuffer8

ULONG IDirect3DIndexBuffer8::AddRef()
{
    return D3D8_AddRef(Self(this));
}

ULONG IDirect3DIndexBuffer8::Release()
{
    return D3D8_Release(Self(this));
}

HRESULT IDirect3DIndexBuffer8::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags)
{
    return LockBuffer(Self(this), OffsetToLock, SizeToLock, ppbData, Flags);
}

HRESULT IDirect3DIndexBuffer8::Unlock()
{
    return UnlockBuffer(Self(this), D3D8_INDEX_BUFFER);
}

HRESULT IDirect3DIndexBuffer8::GetDesc(D3DINDEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    D3D8IndexBuffer* pBuffer = Self(this);
    *pDesc = {pBuffer->format, D3DRTYPE_INDEXBUFFER, pBuffer->usage, pBuffer->pool, (UINT)pBuffer->data.size()};
    return D3D_OK;
}

// IDirect3DVertexBuffer8

ULONG IDirect3DVertexBuffer8::AddRef()
{
    return D3D8_AddRef(Self(this));
}

ULONG IDirect3DVertexBuffer8::Release()
{
    return D3D8_Release(Self(this));
}

HRESULT IDirect3DVertexBuffer8::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags)
{
    if (gTest.bLog)
        gTest.locks.push_back({this, OffsetToLock, SizeToLock, Flags});
    return LockBuffer(Self(this), OffsetToLock, SizeToLock, ppbData, Flags);
}

HRESULT IDirect3DVertexBuffer8::Unlock()
{
    return UnlockBuffer(Self(this), D3D8_VERTEX_BUFFER);
}

HRESULT IDirect3DVertexBuffer8::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    D3D8VertexBuffer* pBuffer = Self(this);
    *pDesc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER,      pBuffer->usage,
              pBuffer->pool,     (UINT)pBuffer->data.size(), pBuffer->fvf};
    return D3D_OK;
}

// IDirect3DSurface8 (the back buffer)

ULONG IDirect3DSurface8::AddRef()
{
    return D3D8_AddRef(Self(this));
}

ULONG IDirect3DSurface8::Release()
{
    return D3D8_Release(Self(this));
}

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc)
        return D3DERR_INVALIDCALL;
    D3D8Device* pDevice = Self(this)->pDevice;
    // The size follows the format that locks hand out, not the 4 bytes a pixel in which the device
    // keeps its picture.
    const D3D8LockFormat* pFormat = LockFormatOf(pDevice->pp.BackBufferFormat);
    *pDesc = {pDevice->pp.BackBufferFormat,
              D3DRTYPE_SURFACE,
              D3DUSAGE_RENDERTARGET,
              D3DPOOL_DEFAULT,
              (UINT)(pDevice->width * pDevice->height * (pFormat ? pFormat->bytes : 4)),
              D3DMULTISAMPLE_NONE,
              (UINT)pDevice->width,
              (UINT)pDevice->height};
    return D3D_OK;
}

HRESULT IDirect3DSurface8::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    D3D8Surface* pSurface = Self(this);
    D3D8Device* pDevice = pSurface->pDevice;
    const D3D8LockFormat* pFormat = LockFormatOf(pDevice->pp.BackBufferFormat);
    // The back buffer can be locked only if the device was created or last reset with the lockable
    // flag.
    if (!pLockedRect || pSurface->bLocked || !(pDevice->pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) || !pFormat)
        return D3DERR_INVALIDCALL;
    RECT r = {0, 0, pDevice->width, pDevice->height};
    if (pRect)
    {
        // An empty rectangle is refused as well, so the width and height below are at least 1.
        if (pRect->left < 0 || pRect->top < 0 || pRect->right > pDevice->width || pRect->bottom > pDevice->height ||
            pRect->left >= pRect->right || pRect->top >= pRect->bottom)
            return D3DERR_INVALIDCALL;
        r = *pRect;
    }
    // Only the rectangle is read, into buffers that grow to the largest lock and stay.
    const int w = r.right - r.left, h = r.bottom - r.top;
    pDevice->lockPixels.resize((size_t)w * h);
    DWORD* pPixels = pDevice->lockPixels.data();
    if (pDevice->bNull)
        for (int y = 0; y < h; y++)
            std::copy_n(pDevice->pixels.data() + (size_t)(r.top + y) * pDevice->width + r.left, w,
                        pPixels + (size_t)y * w);
    else
        D3D8Gl_ReadRect(pDevice, r, pPixels);
    // pBits points at the rectangle's first pixel, and the pitch is that of the rectangle and not
    // of the back buffer. The storage belongs to the device, so the pointer is good until the
    // unlock.
    if (pFormat->bytes == 4)
    {
        pLockedRect->Pitch = w * 4;
        pLockedRect->pBits = pPixels;
    }
    else
    {
        // Rows of whole 32-bit words, as a surface has.
        const int pitch = (w * pFormat->bytes + 3) & ~3;
        // The pitch above rounds up to a multiple of 4: 5 pixels of R8G8B8 take 15 bytes and get
        // 16, 3 pixels of R5G6B5 take 6 and get 8.
        pDevice->lockBits.resize((size_t)pitch * h);
        for (int y = 0; y < h; y++)
            pFormat->pack(pPixels + (size_t)y * w, pDevice->lockBits.data() + (size_t)y * pitch, w);
        pLockedRect->Pitch = pitch;
        pLockedRect->pBits = pDevice->lockBits.data();
    }
    pSurface->bLocked = true;
    pSurface->lockFlags = Flags;
    // Kept because UnlockRect gets no rectangle and has to write back to the same place.
    pSurface->lockRect = r;
    return D3D_OK;
}

HRESULT IDirect3DSurface8::UnlockRect()
{
    D3D8Surface* pSurface = Self(this);
    if (!pSurface->bLocked)
        return D3DERR_INVALIDCALL;
    pSurface->bLocked = false;
    D3D8Device* pDevice = pSurface->pDevice;
    const D3D8LockFormat* pFormat = LockFormatOf(pDevice->pp.BackBufferFormat);
    // A reset in between has changed the back buffer: what was locked is gone with it.
    const RECT& r = pSurface->lockRect;
    // Nothing is written back after a read-only lock.
    if ((pSurface->lockFlags & D3DLOCK_READONLY) || !pFormat || r.right > pDevice->width || r.bottom > pDevice->height)
        return D3D_OK;
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (pDevice->lockPixels.size() < (size_t)w * h)
        return D3D_OK;
    DWORD* pPixels = pDevice->lockPixels.data();
    if (pFormat->bytes != 4)
    {
        // Must be the same formula as in LockRect, or the rows would be read from the wrong
        // places.
        const int pitch = (w * pFormat->bytes + 3) & ~3;
        // The whole rectangle is converted back, including pixels the caller did not touch. With
        // fewer than 8 bits a channel these are rounded too: a green of 0x80 in R5G6B5 comes back
        // as 0x82. A lock meant just for reading should therefore pass D3DLOCK_READONLY.
        for (int y = 0; y < h; y++)
            pFormat->unpack(pDevice->lockBits.data() + (size_t)y * pitch, pPixels + (size_t)y * w, w);
    }
    else if (pFormat->format == D3DFMT_X8R8G8B8)
        for (size_t i = 0; i < (size_t)w * h; i++)
            pPixels[i] |= 0xFF000000u;
    if (pDevice->bNull)
        for (int y = 0; y < h; y++)
            std::copy_n(pPixels + (size_t)y * w, w,
                        pDevice->pixels.data() + (size_t)(r.top + y) * pDevice->width + r.left);
    else
        D3D8Gl_WriteRect(pDevice, r, pPixels);
    return D3D_OK;
}

// IDirect3DBaseTexture8, IDirect3DTexture8

ULONG IDirect3DBaseTexture8::AddRef()
{
    return D3D8_AddRef(Self(this));
}

ULONG IDirect3DBaseTexture8::Release()
{
    return D3D8_Release(Self(this));
}

D3DRESOURCETYPE IDirect3DBaseTexture8::GetType()
{
    return D3DRTYPE_TEXTURE;
}

DWORD IDirect3DBaseTexture8::GetLevelCount()
{
    return (DWORD)Self(this)->levels.size();
}

HRESULT IDirect3DTexture8::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    D3D8Texture* pTexture = Self(this);
    if (!pDesc || Level >= pTexture->levels.size())
        return D3DERR_INVALIDCALL;
    const D3D8Level& level = pTexture->levels[Level];
    *pDesc = {pTexture->format,        D3DRTYPE_SURFACE,    0,           D3DPOOL_MANAGED,
              (UINT)level.bits.size(), D3DMULTISAMPLE_NONE, level.width, level.height};
    return D3D_OK;
}

HRESULT IDirect3DTexture8::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    D3D8Texture* pTexture = Self(this);
    // Each level has its own lock, so several levels of a texture can be locked at the same time.
    if (!pLockedRect || Level >= pTexture->levels.size())
        return D3DERR_INVALIDCALL;
    D3D8Level& level = pTexture->levels[Level];
    RECT r = {0, 0, (LONG)level.width, (LONG)level.height};
    if (pRect)
    {
        if (pRect->left < 0 || pRect->top < 0 || pRect->right > r.right || pRect->bottom > r.bottom ||
            pRect->left >= pRect->right || pRect->top >= pRect->bottom)
            return D3DERR_INVALIDCALL;
        r = *pRect;
    }
    if (level.bLocked)
        return D3DERR_INVALIDCALL;
    level.bLocked = true;
    level.lockFlags = Flags;
    pLockedRect->Pitch = (INT)level.pitch;
    // The pointer goes straight into the level's bits, at the rectangle's first pixel. In a 64
    // pixel wide A4R4G4B4 level the pitch is 128, so left 8 and top 2 give 2 * 128 + 8 * 2 = 272.
    // The pitch stays that of the whole level.
    pLockedRect->pBits = level.bits.data() + (size_t)r.top * level.pitch + (size_t)r.left * PixelSize(pTexture->format);
    return D3D_OK;
}

HRESULT IDirect3DTexture8::UnlockRect(UINT Level)
{
    D3D8Texture* pTexture = Self(this);
    if (Level >= pTexture->levels.size() || !pTexture->levels[Level].bLocked)
        return D3DERR_INVALIDCALL;
    D3D8Level& level = pTexture->levels[Level];
    level.bLocked = false;
    // LockRect does not keep the rectangle, so the whole level is sent to GL however little of it
    // was locked.
    if (pTexture->glName && !(level.lockFlags & D3DLOCK_READONLY))
        D3D8Gl_UploadLevel(pTexture->pDevice, pTexture, Level);
    return D3D_OK;
}

// Test controls

void D3D8Test_Reset()
{
    gTest = TestState();
    gTest.bLog = true;
}

// Has to be called before CreateDevice, and again after D3D8Test_Reset, which clears it.
void D3D8Test_UseNullDevice(bool bOn)
{
    gTest.bNullDevice = bOn;
}

void D3D8Test_KeepLog(bool bOn)
{
    gTest.bLog = bOn;
}

void D3D8Test_SetVertexShaderVersion(int major, int minor)
{
    gTest.vertexShaderVersion = D3DVS_VERSION((DWORD)major, (DWORD)minor);
}

void D3D8Test_FailCreateDevice(DWORD behaviorFlag, bool bFail)
{
    if (bFail)
        gTest.failCreateFlags |= behaviorFlag & VP_FLAGS;
    else
        gTest.failCreateFlags &= ~behaviorFlag;
}

const std::vector<DWORD>& D3D8Test_GetCreateDeviceCalls()
{
    return gTest.createDeviceCalls;
}

void D3D8Test_SetCreateReturnsNull(bool bNull)
{
    gTest.bCreateReturnsNull = bNull;
}

void D3D8Test_SetEntryPointMissing(bool bMissing)
{
    gTest.bEntryPointMissing = bMissing;
}

UINT D3D8Test_GetLastSdkVersion()
{
    return gTest.lastSdkVersion;
}

void D3D8Test_SetDesktopFormat(D3DFORMAT format)
{
    // D3DFMT_UNKNOWN returns to the real desktop's format.
    gTest.desktopFormat = format;
}

void D3D8Test_SetSupportedFullscreenFormats(const std::vector<D3DFORMAT>& formats)
{
    // Affects what CheckDeviceType and PresentParametersValid accept for full screen from the next
    // call on. An empty list refuses every full-screen mode.
    gTest.fullscreenFormats = formats;
}

void D3D8Test_SetAdapterDescription(const char* description)
{
    gTest.adapterDescription = description ? description : "";
}

void D3D8Test_SetCooperativeLevel(HRESULT result)
{
    gTest.cooperativeLevel = result;
}

void D3D8Test_FailPresent(bool bFail)
{
    gTest.bFailPresent = bFail;
}

void D3D8Test_FailCreateVertexBuffer(bool bFail)
{
    gTest.bFailCreateVertexBuffer = bFail;
}

void D3D8Test_FailCreateIndexBuffer(bool bFail)
{
    gTest.bFailCreateIndexBuffer = bFail;
}

void D3D8Test_FailCreateVertexShader(bool bFail)
{
    gTest.bFailCreateVertexShader = bFail;
}

void D3D8Test_FailVertexBufferLock(bool bFail)
{
    // Index buffers fail as well, since both kinds share LockBuffer. Texture and surface locks do
    // not look at this switch.
    gTest.bFailLock = bFail;
}

void D3D8Test_RefuseTextureFormat(D3DFORMAT format, bool bRefuse)
{
    std::vector<D3DFORMAT>& refused = gTest.refusedTextureFormats;
    // The format is taken out first in either case, so refusing it twice leaves one entry and a
    // single call allows it again. Textures that exist already are not affected.
    refused.erase(std::remove(refused.begin(), refused.end(), format), refused.end());
    if (bRefuse)
        refused.push_back(format);
}

const D3D8TestCounters& D3D8Test_GetCounters()
{
    // A reference to the live counters, which go on changing. A test that wants to compare before
    // and after has to copy them.
    return gTest.counters;
}

const D3DPRESENT_PARAMETERS& D3D8Test_GetLastPresentParameters()
{
    return gTest.lastPresentParameters;
}

const std::vector<D3D8TestDraw>& D3D8Test_GetDraws()
{
    // Also the live log: the next logged draw can move its elements, and D3D8Test_ClearLogs
    // empties it.
    return gTest.draws;
}

const std::vector<D3D8TestLock>& D3D8Test_GetLocks()
{
    return gTest.locks;
}

void D3D8Test_ClearLogs()
{
    // The counters are kept; D3D8Test_Reset is what sets them back to 0.
    gTest.draws.clear();
    gTest.locks.clear();
}

IDirect3DDevice8* D3D8Test_GetDevice()
{
    // The newest device alive, without a reference added, so the caller must not release it.
    return gDevices.empty() ? NULL : gDevices.back();
}

const BYTE* D3D8Test_GetIndexBufferData(IDirect3DIndexBuffer8* pBuffer)
{
    return pBuffer ? Self(pBuffer)->data.data() : NULL;
}

unsigned int D3D8Test_GetGlBuffer(IDirect3DVertexBuffer8* pBuffer)
{
    // 0 also for a buffer without a GL buffer, for example one of the null device.
    return pBuffer ? Self(pBuffer)->glName : 0;
}

bool D3D8Test_IsVertexShader(DWORD handle)
{
    // Looks through all live devices, because a handle alone does not say which one made it.
    for (D3D8Device* pDevice : gDevices)
        if (ShaderOf(pDevice, handle))
            return true;
    return false;
}

const BYTE* D3D8Test_GetVertexBufferData(IDirect3DVertexBuffer8* pBuffer)
{
    return pBuffer ? Self(pBuffer)->data.data() : NULL;
}

int D3D8Test_GetLiveObjectCount()
{
    // Adapters, devices, buffers, textures and surfaces. A test can compare the number before and
    // after to find objects that were not released.
    return gLiveObjects;
}

DWORD D3D8Test_ReadPixel(int x, int y)
{
    D3D8Device* pDevice = gDevices.empty() ? NULL : gDevices.back();
    // 0 stands for a point outside the back buffer or for no device at all. A8R8G8B8 can also hold
    // such a pixel, so the value alone does not prove an error.
    if (!pDevice || x < 0 || y < 0 || x >= pDevice->width || y >= pDevice->height)
        return 0;
    const DWORD pixel =
        pDevice->bNull ? pDevice->pixels[(size_t)y * pDevice->width + x] : D3D8Gl_ReadPixel(pDevice, x, y);
    // Formats without 8 bits of alpha read as opaque, whatever the pixel store or GL holds in that
    // byte.
    return pDevice->pp.BackBufferFormat == D3DFMT_A8R8G8B8 ? pixel : pixel | 0xFF000000u;
}

bool D3D8_GetFullscreenPresent(HWND hWnd, RECT* pTarget, int* pWidth, int* pHeight)
{
    // Takes the first device that is full screen on the window. The rectangle is the one of the
    // last Present of any device, and the size is that of the back buffer, so a caller can map
    // points between the two. False leaves the outputs untouched.
    for (const D3D8Device* pDevice : gDevices)
        if (pDevice->hWnd == hWnd && !pDevice->pp.Windowed)
        {
            *pTarget = gTest.presentRect;
            *pWidth = pDevice->width;
            *pHeight = pDevice->height;
            return true;
        }
    return false;
}

HWND D3D8Test_GetLastPresentWindow()
{
    return gTest.hLastPresentWindow;
}

RECT D3D8Test_GetPresentRect()
{
    return gTest.presentRect;
}

void D3D8Test_CaptureWindow(bool bOn)
{
    gTest.bCaptureWindow = bOn;
}

DWORD D3D8Test_ReadWindowPixel(int x, int y)
{
    // Before the first capture the size is 0 x 0, so any point gives 0 and the empty vector is not
    // indexed.
    if (x < 0 || y < 0 || x >= gTest.windowWidth || y >= gTest.windowHeight)
        return 0;
    return gTest.windowPixels[(size_t)y * gTest.windowWidth + x];
}
