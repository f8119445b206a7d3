// What the Direct3D 8 stand-in's files share: the objects' real shape, their reference counts and the GL back end's
// entry points.
#pragma once

#include <d3d8.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
class D3D8Device;

// The reference count of every object of the layer. An object made by another (a device by Direct3D, a buffer or a
// texture by a device) keeps its maker alive while anyone but the maker's own bindings holds it, so that a texture
// left set on a stage does not keep its device, and so itself, alive for ever.
struct D3D8Counted
{
    ULONG refs = 1;
    // How many of the references are the maker's own (a stage holding a texture).
    ULONG bindings = 0;
    D3D8Counted* pMaker = nullptr;
    void (*pFree)(D3D8Counted* pObject) = nullptr;
};
// A new object, holding one reference (its creator's): its maker gains one, and the live count one.
void D3D8_Adopt(D3D8Counted* pObject, D3D8Counted* pMaker, void (*pFree)(D3D8Counted* pObject));
ULONG D3D8_AddRef(D3D8Counted* pObject);
ULONG D3D8_Release(D3D8Counted* pObject);
// The maker's own reference, taken when it starts holding the object and dropped when it lets go.
void D3D8_Bind(D3D8Counted* pObject);
void D3D8_Unbind(D3D8Counted* pObject);

class D3D8Object : public IDirect3D8, public D3D8Counted
{
};

// What vertex and index buffers share: their bytes in memory, the range of the lock open now, and for the managed
// pool a GL buffer object that each unlock hands the locked range to.
struct D3D8Buffer
{
    D3D8Device* pDevice = nullptr;
    std::vector<BYTE> data;
    DWORD usage = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool bLocked = false;
    UINT lockOffset = 0;
    UINT lockSize = 0;
    DWORD lockFlags = 0;
    // 0 outside the managed pool, on the null device and once the GL context is gone.
    unsigned int glName = 0;
};

class D3D8VertexBuffer : public IDirect3DVertexBuffer8, public D3D8Counted, public D3D8Buffer
{
  public:
    DWORD fvf = 0;
};

class D3D8IndexBuffer : public IDirect3DIndexBuffer8, public D3D8Counted, public D3D8Buffer
{
  public:
    D3DFORMAT format = D3DFMT_INDEX16;
};

// One register of a vertex program's declaration: where it lies in a vertex of stream 0.
struct D3D8ShaderInput
{
    DWORD reg = 0;
    DWORD type = 0;
    UINT offset = 0;
};

struct D3D8VertexShader
{
    DWORD handle = 0;
    std::vector<D3D8ShaderInput> inputs;
    UINT size = 0; // the bytes of a vertex that the declaration reads
    std::string source;
    // The linked GL program (0 on the null device), where its constants and pixel-centre shift go, and which of
    // the device's constant versions it holds.
    unsigned int glProgram = 0;
    int constantsLocation = -1;
    int halfPixelLocation = -1;
    uint64_t constantsVersion = 0;
};

class D3D8Surface : public IDirect3DSurface8, public D3D8Counted
{
  public:
    D3D8Device* pDevice = nullptr;
    bool bLocked = false;
    DWORD lockFlags = 0;
    RECT lockRect = {0, 0, 0, 0};
};

// One level of a texture: its pixels in memory, rows top first, pitch bytes apart.
struct D3D8Level
{
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0;
    std::vector<BYTE> bits;
    bool bLocked = false;
    DWORD lockFlags = 0;
};

class D3D8Texture : public IDirect3DTexture8, public D3D8Counted
{
  public:
    D3D8Device* pDevice = nullptr;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    std::vector<D3D8Level> levels;
    // The GL texture; 0 on the null device and once the GL context is gone.
    unsigned int glName = 0;
};

// Groups of device state that the GL back end issues together, each re-issued at the next draw only when a Set* has
// changed a value in it (or Clear, Present or a reset has touched the GL state behind it).
enum : uint32_t
{
    D3D8_DIRTY_VIEWPORT = 1u << 0,
    D3D8_DIRTY_TRANSFORMS = 1u << 1,
    // Culling, fill and shade modes, depth bias, point size.
    D3D8_DIRTY_RASTER = 1u << 2,
    D3D8_DIRTY_DEPTH = 1u << 3,
    // Blending, colour writes and the alpha test.
    D3D8_DIRTY_BLEND = 1u << 4,
    D3D8_DIRTY_FOG = 1u << 5,
    // Stream, stride, format and each stage's texture-coordinate set.
    D3D8_DIRTY_VERTICES = 1u << 6,
    // One bit a stage from here: its operations and arguments, its texture, its sampler state.
    D3D8_DIRTY_STAGE0 = 1u << 8,
    D3D8_DIRTY_TEXTURE0 = 1u << 16,
    D3D8_DIRTY_SAMPLER0 = 1u << 24,
    D3D8_DIRTY_ALL = 0xFFFFFFFFu
};
#define D3D8_DIRTY_STAGE(stage) (D3D8_DIRTY_STAGE0 << (stage))
#define D3D8_DIRTY_TEXTURE(stage) (D3D8_DIRTY_TEXTURE0 << (stage))
#define D3D8_DIRTY_SAMPLER(stage) (D3D8_DIRTY_SAMPLER0 << (stage))
#define D3D8_DIRTY_ALL_STAGES (0xFFu * D3D8_DIRTY_STAGE0)

// Where a flexible vertex format keeps what this layer reads, worked out once a format.
struct D3D8VertexLayout
{
    DWORD fvf = 0;
    // Untransformed positions, as this layer draws them (not XYZRHW, not none).
    bool bDrawable = false;
    UINT size = 0;
    int diffuse = -1;
    int nmbrOfSets = 0;
    UINT setOffsets[8] = {};
    int setSizes[8] = {};
};

// Transforms kept: view, projection, eight texture matrices and 256 world matrices.
enum
{
    D3D8_TRANSFORM_SLOTS = 2 + 8 + 256
};

// The GL side of a device; all zero on the null device.
struct D3D8Gl
{
    void* context = nullptr;
    unsigned int framebuffer = 0;
    unsigned int colourTexture = 0;
    unsigned int depthBuffer = 0;
    unsigned int whiteTexture = 0;
    // Sampler state is per stage in Direct3D: one sampler object a texture unit.
    unsigned int samplers[D3D8_MAX_TEXTURESTAGES] = {};
    bool bCombine4 = false;
    // The window's own framebuffer has a depth buffer; draws go straight into it (see ChooseTarget in D3D8GL.cpp).
    bool bWindowDepth = false;
    bool bDirect = false;
    // Texture units [0, this) have texturing on: those of the stages before the first disabled one.
    int enabledStages = 0;
    // The arrays that reach GL: the fixed-function ones, or while a vertex program draws the generic attributes in
    // this mask.
    bool bProgramArrays = false;
    uint32_t attributeMask = 0;
};

class D3D8Device : public IDirect3DDevice8, public D3D8Counted
{
  public:
    D3D8Object* pD3D = nullptr;
    HWND hWnd = nullptr;
    DWORD behaviour = 0;
    D3DPRESENT_PARAMETERS pp = {};
    bool bNull = false;
    bool bInScene = false;
    int defaultPoolResources = 0;

    DWORD renderStates[D3D8_MAX_RENDERSTATES] = {};
    DWORD stageStates[D3D8_MAX_TEXTURESTAGES][D3D8_MAX_STAGESTATES] = {};
    D3DMATRIX transforms[D3D8_TRANSFORM_SLOTS];
    D3DVIEWPORT8 viewport = {};
    // Each set texture holds a binding reference.
    D3D8Texture* textures[D3D8_MAX_TEXTURESTAGES] = {};
    std::vector<D3D8Texture*> liveTextures;
    D3D8VertexBuffer* pStream = nullptr;
    UINT stride = 0;
    DWORD vertexShader = 0;
    D3D8IndexBuffer* pIndices = nullptr;
    UINT baseVertexIndex = 0;
    // The buffers alive, for their GL names when the context goes.
    std::vector<D3D8Buffer*> liveBuffers;
    // Vertex programs by handle; the current one (NULL while a format is set).
    std::vector<D3D8VertexShader*> shaders;
    DWORD nextShaderSerial = 1;
    D3D8VertexShader* pShader = nullptr;
    float constants[D3D8_MAX_VERTEXSHADER_CONSTANTS][4] = {};
    // Raised by every constant change; a program holding another version is given them all at its next draw.
    uint64_t constantsVersion = 1;
    // Every format set so far; layout indexes the current one's.
    std::vector<D3D8VertexLayout> layouts;
    size_t layout = 0;
    uint32_t dirty = D3D8_DIRTY_ALL;

    // The back buffer: its size and, on the null device, a CPU copy, rows top first.
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
    // A lock of the back buffer: the locked rectangle's pixels as 0xAARRGGBB (rows top first, packed) and, for
    // formats of other sizes, in the back buffer's format as handed out. Both are kept from lock to lock.
    std::vector<DWORD> lockPixels;
    std::vector<BYTE> lockBits;
    D3D8Gl gl;
};

// a x b, row vectors (Direct3D's order).
D3DMATRIX D3D8_Multiply(const D3DMATRIX& a, const D3DMATRIX& b);
// Copies h rows of w pixels, the last row first: GL keeps pictures bottom row first, Direct3D top first.
void D3D8_FlipRows(const DWORD* pFrom, DWORD* pTo, int w, int h);

// Puts every state back to its default and the viewport over the whole back buffer.
void D3D8_SetDefaultState(D3D8Device* pDevice);
// The back buffer's size for these present parameters (windowed 0 x 0: the window's client size).
void D3D8_BackBufferSize(const D3D8Device* pDevice, const D3DPRESENT_PARAMETERS& pp, int* pWidth, int* pHeight);

// GL back end. Create makes the context and the back buffer on the device's window; false when GL is not there.
bool D3D8Gl_Create(D3D8Device* pDevice);
void D3D8Gl_Destroy(D3D8Device* pDevice);
// After a reset: new back-buffer size, the window in or out of full screen.
void D3D8Gl_Resize(D3D8Device* pDevice);
void D3D8Gl_Clear(D3D8Device* pDevice, const D3DRECT& rect, DWORD flags, D3DCOLOR colour, float z);
// Returns how many state groups it had to issue first.
int D3D8Gl_Draw(D3D8Device* pDevice, D3DPRIMITIVETYPE type, UINT startVertex, UINT vertexCount);
// Direct3D puts pixel centres at integer coordinates and GL at half-integers: every draw moves clip-space x and y by
// this much times w (half a pixel of the viewport right and down, in normalised device coordinates). This is the
// rule's one home: fixed-function draws take it on the projection stack, and vertex programs are to add
// "gl_Position.xy += uHalfPixel * gl_Position.w;" after their own code, with uHalfPixel set from it.
void D3D8Gl_HalfPixel(const D3DVIEWPORT8& viewport, float shift[2]);
// Shows the back buffer in the window; returns where it went (client coordinates, top left origin).
RECT D3D8Gl_Present(D3D8Device* pDevice, bool bCapture, std::vector<DWORD>* pCapture, int* pCaptureWidth,
                    int* pCaptureHeight);
// A rectangle of the back buffer as 0xAARRGGBB, packed rows top first; and back again after a lock (the rows are
// left in another order: they are the lock's scratch). Only the rectangle moves.
void D3D8Gl_ReadRect(D3D8Device* pDevice, const RECT& rect, DWORD* pPixels);
void D3D8Gl_WriteRect(D3D8Device* pDevice, const RECT& rect, DWORD* pPixels);
DWORD D3D8Gl_ReadPixel(D3D8Device* pDevice, int x, int y);
// A managed buffer's GL side: made at its size, given a range of its bytes, let go.
enum D3D8BufferKind
{
    D3D8_VERTEX_BUFFER,
    D3D8_INDEX_BUFFER
};
void D3D8Gl_CreateBuffer(D3D8Device* pDevice, D3D8Buffer* pBuffer, D3D8BufferKind kind);
void D3D8Gl_UploadBuffer(D3D8Device* pDevice, D3D8Buffer* pBuffer, D3D8BufferKind kind, UINT offset, UINT size);
void D3D8Gl_DestroyBuffer(D3D8Device* pDevice, D3D8Buffer* pBuffer);
// A vertex program's GL side: false (with the compiler's report on standard error) when it does not compile or link.
bool D3D8Gl_CreateProgram(D3D8Device* pDevice, D3D8VertexShader* pShader);
void D3D8Gl_DestroyProgram(D3D8Device* pDevice, D3D8VertexShader* pShader);
// Hands the device's 96 constant registers to the program.
void D3D8Gl_UploadConstants(D3D8Device* pDevice, D3D8VertexShader* pShader);
// An indexed draw from the index buffer set; returns how many state groups it had to issue first.
int D3D8Gl_DrawIndexed(D3D8Device* pDevice, D3DPRIMITIVETYPE type, UINT startIndex, UINT indexCount);
// A texture's GL side: made with all its levels, one level handed over after a lock, let go.
void D3D8Gl_CreateTexture(D3D8Device* pDevice, D3D8Texture* pTexture);
void D3D8Gl_UploadLevel(D3D8Device* pDevice, D3D8Texture* pTexture, UINT level);
void D3D8Gl_DestroyTexture(D3D8Device* pDevice, D3D8Texture* pTexture);
