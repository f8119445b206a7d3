// The Direct3D 8 device on OpenGL 4.5 (compatibility profile): an offscreen back buffer with depth, the fixed
// pipeline fed from the device's states, and Present blitting the back buffer into the window.
//
// Orientation: the back buffer is kept as OpenGL keeps any picture (bottom row first) and shown unflipped, so
// clip-space y points up as in Direct3D and a triangle's winding on screen is the same in both; only the viewport
// and scissor rectangles flip their y. Direct3D puts pixel centres at integer coordinates and OpenGL at
// half-integers: every draw is shifted by half a pixel right and down (D3D8Gl_HalfPixel) so that both sample the
// same spot. State goes to GL by groups, each only when a change has made it dirty; the framebuffer that draws go
// to (ChooseTarget) stays bound but inside Present.
#define GL_GLEXT_PROTOTYPES
#include "D3D8Local.h"

#include "../Win32/Win32Local.h"

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
D3D8Device* gpCurrent = nullptr;

bool MakeCurrent(D3D8Device* pDevice)
{
    SDL_Window* pWindow = Win32_GetSdlWindow(pDevice->hWnd);
    if (!pWindow || !pDevice->gl.context)
        return false;
    if (gpCurrent != pDevice || SDL_GL_GetCurrentContext() != pDevice->gl.context)
    {
        if (SDL_GL_MakeCurrent(pWindow, (SDL_GLContext)pDevice->gl.context) != 0)
            return false;
        gpCurrent = pDevice;
    }
    return true;
}

float FloatOf(DWORD bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void ColourOf(D3DCOLOR colour, float* rgba)
{
    rgba[0] = ((colour >> 16) & 0xFF) / 255.0f;
    rgba[1] = ((colour >> 8) & 0xFF) / 255.0f;
    rgba[2] = (colour & 0xFF) / 255.0f;
    rgba[3] = (colour >> 24) / 255.0f;
}

void MakeBackBuffer(D3D8Device* pDevice)
{
    D3D8Gl& gl = pDevice->gl;
    if (!gl.framebuffer)
    {
        glGenFramebuffers(1, &gl.framebuffer);
        glGenTextures(1, &gl.colourTexture);
        glGenRenderbuffers(1, &gl.depthBuffer);
    }
    glBindTexture(GL_TEXTURE_2D, gl.colourTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pDevice->width, pDevice->height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 NULL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, gl.depthBuffer);
    // D16 or better: the deeper buffer costs nothing here and keeps depth tests exact.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, pDevice->width, pDevice->height);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.colourTexture, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.depthBuffer);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, 0);
    // A new size and the masks above: everything goes to GL again.
    pDevice->dirty = D3D8_DIRTY_ALL;
}

// Where draws go until the next Present: straight into the window while the picture is exactly the window's
// drawable (a windowed device at the window's size, with a window depth buffer and no alpha to keep, which the
// window has not), so that Present only swaps; else into the back buffer's framebuffer, which Present copies. A
// change between frames is free: after a Present the back buffer's content is undefined, as Direct3D has it.
void ChooseTarget(D3D8Device* pDevice)
{
    D3D8Gl& gl = pDevice->gl;
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(Win32_GetSdlWindow(pDevice->hWnd), &windowWidth, &windowHeight);
    const D3DFORMAT format = pDevice->pp.BackBufferFormat;
    gl.bDirect = windowWidth == pDevice->width && windowHeight == pDevice->height &&
                 (gl.bWindowDepth || !pDevice->pp.EnableAutoDepthStencil) && format != D3DFMT_A8R8G8B8 &&
                 format != D3DFMT_A1R5G5B5;
    glBindFramebuffer(GL_FRAMEBUFFER, gl.bDirect ? 0 : gl.framebuffer);
}

// A black frame in the window so that the window's own buffers take its new size before the first real Present.
void ShowBlack(D3D8Device* pDevice)
{
    SDL_Window* pWindow = Win32_GetSdlWindow(pDevice->hWnd);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | (pDevice->gl.bWindowDepth ? GL_DEPTH_BUFFER_BIT : 0));
    SDL_GL_SwapWindow(pWindow);
    ChooseTarget(pDevice);
    pDevice->dirty |= D3D8_DIRTY_BLEND | D3D8_DIRTY_DEPTH;
}

// Turns h packed rows of w pixels upside down in place: GL keeps pictures bottom row first, Direct3D top first.
void SwapRows(DWORD* pPixels, int w, int h)
{
    for (int y = 0; y < h / 2; y++)
        std::swap_ranges(pPixels + (size_t)y * w, pPixels + (size_t)(y + 1) * w, pPixels + (size_t)(h - 1 - y) * w);
}

// Pixels written straight into the window's framebuffer, untouched by the device's state (no blending, tests,
// fog, texturing or program), which is put back afterwards.
void DrawPixelsInWindow(int x, int y, int w, int h, const DWORD* pPixels)
{
    GLint program = 0, activeTexture = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    glUseProgram(0);
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    for (int unit = 0; unit < D3D8_MAX_TEXTURESTAGES; unit++)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glDisable(GL_TEXTURE_2D);
    }
    static const GLenum tests[] = {GL_BLEND,        GL_ALPHA_TEST, GL_DEPTH_TEST,     GL_STENCIL_TEST,
                                   GL_SCISSOR_TEST, GL_FOG,        GL_COLOR_LOGIC_OP, GL_DITHER};
    for (GLenum test : tests)
        glDisable(test);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glWindowPos2i(x, y);
    glDrawPixels(w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pPixels);
    glPopAttrib();
    glActiveTexture((GLenum)activeTexture);
    glUseProgram((GLuint)program);
}

void SetSwapInterval(const D3D8Device* pDevice)
{
    const bool bSync =
        !pDevice->pp.Windowed && pDevice->pp.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    SDL_GL_SetSwapInterval(bSync ? 1 : 0);
}

GLenum CompareFunc(DWORD func)
{
    static const GLenum table[] = {GL_NEVER,   GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return func < 9 ? table[func] : GL_ALWAYS;
}

GLenum BlendFactor(DWORD blend)
{
    switch (blend)
    {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_ONE:
        return GL_ONE;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    default:
        return GL_ONE;
    }
}

GLenum BlendEquation(DWORD op)
{
    switch (op)
    {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// One argument of a texture-environment combiner.
struct Arg
{
    GLenum source;
    GLenum operand;
};

GLenum Complement(GLenum operand)
{
    switch (operand)
    {
    case GL_SRC_COLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case GL_ONE_MINUS_SRC_COLOR:
        return GL_SRC_COLOR;
    case GL_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_SRC_ALPHA;
    }
}

GLenum SourceOf(DWORD arg)
{
    switch (arg & D3DTA_SELECTMASK)
    {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR:
        return GL_PRIMARY_COLOR;
    case D3DTA_TEXTURE:
        return GL_TEXTURE;
    case D3DTA_TFACTOR:
        return GL_CONSTANT;
    default:
        return GL_PREVIOUS;
    }
}

Arg ArgOf(DWORD arg, bool bAlpha)
{
    const bool bReplicate = bAlpha || (arg & D3DTA_ALPHAREPLICATE);
    GLenum operand = bReplicate ? GL_SRC_ALPHA : GL_SRC_COLOR;
    if (arg & D3DTA_COMPLEMENT)
        operand = Complement(operand);
    return {SourceOf(arg), operand};
}

Arg AlphaOf(DWORD arg)
{
    return ArgOf(arg & ~(DWORD)D3DTA_COMPLEMENT, true);
}

Arg Inverse(Arg arg)
{
    return {arg.source, Complement(arg.operand)};
}

// a0 * a1 + a2 * a3 (minus 0.5 when signed), times the scale: every stage operation but two fits this form.
struct Combiner
{
    bool bSigned = false;
    bool bSubtract = false;
    bool bDot3 = false;
    Arg a[4];
    float scale = 1.0f;
};

Combiner CombinerOf(DWORD op, DWORD arg0, DWORD arg1, DWORD arg2, bool bAlpha)
{
    const Arg one = {GL_ZERO, bAlpha ? (GLenum)GL_ONE_MINUS_SRC_ALPHA : (GLenum)GL_ONE_MINUS_SRC_COLOR};
    const Arg zero = {GL_ZERO, bAlpha ? (GLenum)GL_SRC_ALPHA : (GLenum)GL_SRC_COLOR};
    const Arg a0 = ArgOf(arg0, bAlpha), a1 = ArgOf(arg1, bAlpha), a2 = ArgOf(arg2, bAlpha);
    Combiner c;
    c.a[0] = a1;
    c.a[1] = one;
    c.a[2] = zero;
    c.a[3] = zero;
    switch (op)
    {
    case D3DTOP_DISABLE:
        c.a[0] = {GL_PREVIOUS, bAlpha ? (GLenum)GL_SRC_ALPHA : (GLenum)GL_SRC_COLOR};
        break;
    case D3DTOP_SELECTARG2:
        c.a[0] = a2;
        break;
    case D3DTOP_MODULATE4X:
        c.scale = 2.0f;
        // fall through
    case D3DTOP_MODULATE2X:
        c.scale *= 2.0f;
        // fall through
    case D3DTOP_MODULATE:
        c.a[1] = a2;
        break;
    case D3DTOP_ADDSIGNED2X:
        c.scale = 2.0f;
        // fall through
    case D3DTOP_ADDSIGNED:
        c.bSigned = true;
        // fall through
    case D3DTOP_ADD:
        c.a[2] = a2;
        c.a[3] = one;
        break;
    case D3DTOP_SUBTRACT:
        c.bSubtract = true;
        c.a[1] = a2;
        break;
    case D3DTOP_ADDSMOOTH:
        c.a[2] = a2;
        c.a[3] = Inverse(a1);
        break;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
    {
        const DWORD from = op == D3DTOP_BLENDDIFFUSEALPHA   ? D3DTA_DIFFUSE
                           : op == D3DTOP_BLENDTEXTUREALPHA ? D3DTA_TEXTURE
                           : op == D3DTOP_BLENDFACTORALPHA  ? D3DTA_TFACTOR
                                                            : D3DTA_CURRENT;
        c.a[1] = AlphaOf(from);
        c.a[2] = a2;
        c.a[3] = Inverse(AlphaOf(from));
        break;
    }
    case D3DTOP_BLENDTEXTUREALPHAPM:
        c.a[2] = a2;
        c.a[3] = Inverse(AlphaOf(D3DTA_TEXTURE));
        break;
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        c.a[2] = AlphaOf(arg1);
        c.a[3] = a2;
        break;
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        c.a[1] = a2;
        c.a[2] = AlphaOf(arg1);
        c.a[3] = one;
        break;
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        c.a[2] = Inverse(AlphaOf(arg1));
        c.a[3] = a2;
        break;
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        c.a[0] = Inverse(a1);
        c.a[1] = a2;
        c.a[2] = AlphaOf(arg1);
        c.a[3] = one;
        break;
    case D3DTOP_DOTPRODUCT3:
        c.bDot3 = true;
        c.a[1] = a2;
        break;
    case D3DTOP_MULTIPLYADD:
        c.a[1] = a2;
        c.a[2] = a0;
        c.a[3] = one;
        break;
    case D3DTOP_LERP:
        c.a[0] = a0;
        c.a[1] = a1;
        c.a[2] = Inverse(a0);
        c.a[3] = a2;
        break;
    default:
        // SELECTARG1, and what this layer does not do (bump mapping, premodulation): the first argument.
        break;
    }
    return c;
}

void SetCombiner(const Combiner& c, bool bAlpha, bool bCombine4)
{
    static const GLenum rgbSources[4] = {GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB, GL_SOURCE3_RGB_NV};
    static const GLenum rgbOperands[4] = {GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB, GL_OPERAND3_RGB_NV};
    static const GLenum alphaSources[4] = {GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA, GL_SOURCE3_ALPHA_NV};
    static const GLenum alphaOperands[4] = {GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA,
                                            GL_OPERAND3_ALPHA_NV};
    const GLenum* sources = bAlpha ? alphaSources : rgbSources;
    const GLenum* operands = bAlpha ? alphaOperands : rgbOperands;
    glTexEnvf(GL_TEXTURE_ENV, bAlpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, c.scale);
    const GLenum combine = bAlpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    if (bCombine4)
    {
        glTexEnvi(GL_TEXTURE_ENV, combine, c.bSigned ? GL_ADD_SIGNED : GL_ADD);
        for (int i = 0; i < 4; i++)
        {
            glTexEnvi(GL_TEXTURE_ENV, sources[i], (GLint)c.a[i].source);
            glTexEnvi(GL_TEXTURE_ENV, operands[i], (GLint)c.a[i].operand);
        }
        return;
    }
    // Plain combine: a0 with a1 (subtract, dot product, modulate) or a0 plus a2.
    GLenum func = GL_MODULATE;
    Arg first = c.a[0], second = c.a[1];
    if (c.bSubtract)
        func = GL_SUBTRACT;
    else if (c.bDot3)
        func = bAlpha ? GL_MODULATE : GL_DOT3_RGBA;
    else if (c.a[2].source != GL_ZERO)
    {
        func = c.bSigned ? GL_ADD_SIGNED : GL_ADD;
        second = c.a[2];
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, (GLint)func);
    glTexEnvi(GL_TEXTURE_ENV, sources[0], (GLint)first.source);
    glTexEnvi(GL_TEXTURE_ENV, operands[0], (GLint)first.operand);
    glTexEnvi(GL_TEXTURE_ENV, sources[1], (GLint)second.source);
    glTexEnvi(GL_TEXTURE_ENV, operands[1], (GLint)second.operand);
}

// How a texture format reaches GL: its internal format and the layout of its pixels in memory.
struct GlFormat
{
    GLenum internalFormat;
    GLenum type;
};

GlFormat GlFormatOf(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_A4R4G4B4:
        return {GL_RGBA4, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case D3DFMT_A1R5G5B5:
        return {GL_RGB5_A1, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    default:
        return {GL_RGBA8, GL_UNSIGNED_INT_8_8_8_8_REV};
    }
}

GLint AddressMode(DWORD address)
{
    switch (address)
    {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// Mip filter NONE samples level 0 alone; the texture's max level keeps a short chain from reaching missing levels.
GLint MinFilter(DWORD min, DWORD mip)
{
    const bool bLinear = min != D3DTEXF_NONE && min != D3DTEXF_POINT;
    if (mip == D3DTEXF_NONE)
        return bLinear ? GL_LINEAR : GL_NEAREST;
    if (mip == D3DTEXF_POINT)
        return bLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return bLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

void ApplySampler(D3D8Device* pDevice, int stage)
{
    const DWORD* ts = pDevice->stageStates[stage];
    const GLuint sampler = pDevice->gl.samplers[stage];
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(ts[D3DTSS_ADDRESSU]));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(ts[D3DTSS_ADDRESSV]));
    const bool bLinearMag = ts[D3DTSS_MAGFILTER] != D3DTEXF_NONE && ts[D3DTSS_MAGFILTER] != D3DTEXF_POINT;
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, bLinearMag ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilter(ts[D3DTSS_MINFILTER], ts[D3DTSS_MIPFILTER]));
}

// The stages before the first disabled one draw; a disabled colour operation ends the cascade, so that stage and
// every later one pass nothing on and their units are switched off. Stages past it keep their dirty bits until
// they draw again.
int ApplyStages(D3D8Device* pDevice)
{
    D3D8Gl& gl = pDevice->gl;
    int active = 0;
    while (active < D3D8_MAX_TEXTURESTAGES && pDevice->stageStates[active][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        active++;
    int issued = 0;
    bool bUnitChanged = false;
    for (int stage = 0; stage < std::max(active, gl.enabledStages); stage++)
    {
        const uint32_t bits = D3D8_DIRTY_STAGE(stage) | D3D8_DIRTY_TEXTURE(stage) | D3D8_DIRTY_SAMPLER(stage);
        const bool bSwitch = (stage < active) != (stage < gl.enabledStages);
        if (!bSwitch && (stage >= active || !(pDevice->dirty & bits)))
            continue;
        glActiveTexture(GL_TEXTURE0 + stage);
        bUnitChanged = true;
        if (stage >= active)
        {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        if (bSwitch)
            glEnable(GL_TEXTURE_2D);
        if (pDevice->dirty & D3D8_DIRTY_TEXTURE(stage))
        {
            // No texture samples as opaque white.
            const D3D8Texture* pTexture = pDevice->textures[stage];
            glBindTexture(GL_TEXTURE_2D, pTexture && pTexture->glName ? pTexture->glName : gl.whiteTexture);
            issued++;
        }
        if (pDevice->dirty & D3D8_DIRTY_SAMPLER(stage))
        {
            ApplySampler(pDevice, stage);
            issued++;
        }
        if (pDevice->dirty & D3D8_DIRTY_STAGE(stage))
        {
            const DWORD* ts = pDevice->stageStates[stage];
            float factor[4];
            ColourOf(pDevice->renderStates[D3DRS_TEXTUREFACTOR], factor);
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
            const Combiner rgb =
                CombinerOf(ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG0], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], false);
            const Combiner alpha =
                CombinerOf(ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG0], ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], true);
            const bool bCombine4 = gl.bCombine4 && !rgb.bSubtract && !rgb.bDot3 && !alpha.bSubtract;
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, bCombine4 ? GL_COMBINE4_NV : GL_COMBINE);
            SetCombiner(rgb, false, bCombine4);
            SetCombiner(alpha, true, bCombine4);
            issued++;
        }
        pDevice->dirty &= ~bits;
    }
    if (bUnitChanged)
        glActiveTexture(GL_TEXTURE0);
    gl.enabledStages = active;
    return issued;
}

void ApplyViewport(D3D8Device* pDevice)
{
    const D3DVIEWPORT8& vp = pDevice->viewport;
    glViewport((GLint)vp.X, pDevice->height - (GLint)(vp.Y + vp.Height), (GLsizei)vp.Width, (GLsizei)vp.Height);
    glDepthRange(vp.MinZ, vp.MaxZ);
}

void ApplyTransforms(D3D8Device* pDevice)
{
    // Row vectors times Direct3D matrices are column vectors times the same memory read column-major.
    const D3DMATRIX modelView = D3D8_Multiply(pDevice->transforms[10], pDevice->transforms[0]);
    float shift[2];
    D3D8Gl_HalfPixel(pDevice->viewport, shift);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(shift[0], shift[1], 0.0f);
    glMultMatrixf(&pDevice->transforms[1].m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&modelView.m[0][0]);
}

void ApplyRaster(D3D8Device* pDevice)
{
    const DWORD* rs = pDevice->renderStates;
    switch (rs[D3DRS_CULLMODE])
    {
    case D3DCULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    case D3DCULL_CCW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    const GLenum polygonMode = rs[D3DRS_FILLMODE] == D3DFILL_POINT       ? GL_POINT
                               : rs[D3DRS_FILLMODE] == D3DFILL_WIREFRAME ? GL_LINE
                                                                         : GL_FILL;
    glPolygonMode(GL_FRONT_AND_BACK, polygonMode);
    glShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    if (rs[D3DRS_ZBIAS])
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(0.0f, -(float)rs[D3DRS_ZBIAS]);
    }
    else
        glDisable(GL_POLYGON_OFFSET_FILL);
    glPointSize(std::max(1.0f, FloatOf(rs[D3DRS_POINTSIZE])));
}

void ApplyDepth(D3D8Device* pDevice)
{
    const DWORD* rs = pDevice->renderStates;
    if (rs[D3DRS_ZENABLE] != D3DZB_FALSE)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
    glDepthMask(rs[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
}

void ApplyBlend(D3D8Device* pDevice)
{
    const DWORD* rs = pDevice->renderStates;
    if (rs[D3DRS_ALPHATESTENABLE])
        glEnable(GL_ALPHA_TEST);
    else
        glDisable(GL_ALPHA_TEST);
    glAlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), (rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);
    if (rs[D3DRS_ALPHABLENDENABLE])
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    GLenum src = BlendFactor(rs[D3DRS_SRCBLEND]), dst = BlendFactor(rs[D3DRS_DESTBLEND]);
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA)
    {
        src = GL_SRC_ALPHA;
        dst = GL_ONE_MINUS_SRC_ALPHA;
    }
    else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA)
    {
        src = GL_ONE_MINUS_SRC_ALPHA;
        dst = GL_SRC_ALPHA;
    }
    glBlendFunc(src, dst);
    glBlendEquation(BlendEquation(rs[D3DRS_BLENDOP]));
    const DWORD mask = rs[D3DRS_COLORWRITEENABLE];
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
}

void ApplyFog(D3D8Device* pDevice)
{
    const DWORD* rs = pDevice->renderStates;
    // Pixel (table) fog when its mode is set, else vertex fog; both are distance fog here.
    const DWORD fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    if (rs[D3DRS_FOGENABLE] && fogMode != D3DFOG_NONE)
    {
        float colour[4];
        ColourOf(rs[D3DRS_FOGCOLOR], colour);
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, fogMode == D3DFOG_EXP ? GL_EXP : fogMode == D3DFOG_EXP2 ? GL_EXP2 : GL_LINEAR);
        glFogf(GL_FOG_START, FloatOf(rs[D3DRS_FOGSTART]));
        glFogf(GL_FOG_END, FloatOf(rs[D3DRS_FOGEND]));
        glFogf(GL_FOG_DENSITY, FloatOf(rs[D3DRS_FOGDENSITY]));
        glFogfv(GL_FOG_COLOR, colour);
    }
    else
        glDisable(GL_FOG);
}

// The arrays a vertex program reads: its declared registers as generic attributes from the stream (its GL buffer
// when it has one), with the fixed-function arrays off.
void ApplyProgramVertices(D3D8Device* pDevice)
{
    D3D8Gl& gl = pDevice->gl;
    if (!gl.bProgramArrays)
    {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        for (int stage = 0; stage < D3D8_MAX_TEXTURESTAGES; stage++)
        {
            glClientActiveTexture(GL_TEXTURE0 + stage);
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        glClientActiveTexture(GL_TEXTURE0);
        gl.bProgramArrays = true;
    }
    const D3D8VertexShader* pShader = pDevice->pShader;
    glUseProgram(pShader->glProgram);
    const D3D8VertexBuffer* pStream = pDevice->pStream;
    glBindBuffer(GL_ARRAY_BUFFER, pStream ? pStream->glName : 0);
    // With a buffer object bound the attribute pointers are offsets into it, else addresses in memory.
    const uintptr_t base = pStream && !pStream->glName ? (uintptr_t)pStream->data.data() : 0;
    uint32_t mask = 0;
    for (const D3D8ShaderInput& input : pShader->inputs)
    {
        // Colours are B, G, R, A bytes read as normalised R, G, B, A; shorts are plain numbers.
        static const GLint sizes[8] = {1, 2, 3, 4, GL_BGRA, 4, 2, 4};
        static const GLenum types[8] = {GL_FLOAT,         GL_FLOAT,         GL_FLOAT, GL_FLOAT,
                                        GL_UNSIGNED_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_SHORT};
        glVertexAttribPointer(input.reg, sizes[input.type], types[input.type],
                              input.type == D3DVSDT_D3DCOLOR ? GL_TRUE : GL_FALSE, (GLsizei)pDevice->stride,
                              (const void*)(base + input.offset));
        glEnableVertexAttribArray(input.reg);
        mask |= 1u << input.reg;
    }
    for (GLuint reg = 0; reg < 16; reg++)
        if ((gl.attributeMask & ~mask) & (1u << reg))
            glDisableVertexAttribArray(reg);
    gl.attributeMask = mask;
}

// The stream's vertices as GL arrays, laid out by the current format (the draw has checked that it fits the stride),
// or the vertex program's.
void ApplyVertices(D3D8Device* pDevice)
{
    if (pDevice->pShader)
    {
        ApplyProgramVertices(pDevice);
        return;
    }
    D3D8Gl& gl = pDevice->gl;
    if (gl.bProgramArrays)
    {
        for (GLuint reg = 0; reg < 16; reg++)
            if (gl.attributeMask & (1u << reg))
                glDisableVertexAttribArray(reg);
        gl.attributeMask = 0;
        glUseProgram(0);
        glEnableClientState(GL_VERTEX_ARRAY);
        gl.bProgramArrays = false;
    }
    // Fixed-function draws read the stream's bytes in memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const D3D8VertexLayout& layout = pDevice->layouts[pDevice->layout];
    const BYTE* base = pDevice->pStream ? pDevice->pStream->data.data() : nullptr;
    const GLsizei stride = (GLsizei)pDevice->stride;
    glVertexPointer(3, GL_FLOAT, stride, base);
    if (layout.diffuse >= 0)
    {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + layout.diffuse);
    }
    else
    {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    for (int stage = 0; stage < D3D8_MAX_TEXTURESTAGES; stage++)
    {
        glClientActiveTexture(GL_TEXTURE0 + stage);
        const int set = (int)(pDevice->stageStates[stage][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        if (set < layout.nmbrOfSets)
        {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(layout.setSizes[set], GL_FLOAT, stride, base + layout.setOffsets[set]);
        }
        else
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
}

// The state groups and how each reaches GL (stages, textures and samplers go stage by stage).
struct StateGroup
{
    uint32_t bit;
    void (*apply)(D3D8Device* pDevice);
};
const StateGroup STATE_GROUPS[] = {
    {D3D8_DIRTY_VIEWPORT, ApplyViewport}, {D3D8_DIRTY_TRANSFORMS, ApplyTransforms}, {D3D8_DIRTY_RASTER, ApplyRaster},
    {D3D8_DIRTY_DEPTH, ApplyDepth},       {D3D8_DIRTY_BLEND, ApplyBlend},           {D3D8_DIRTY_FOG, ApplyFog},
    {D3D8_DIRTY_VERTICES, ApplyVertices},
};

int ApplyState(D3D8Device* pDevice)
{
    int issued = 0;
    if (!pDevice->dirty)
        return 0;
    for (const StateGroup& group : STATE_GROUPS)
        if (pDevice->dirty & group.bit)
        {
            group.apply(pDevice);
            pDevice->dirty &= ~group.bit;
            issued++;
        }
    if (pDevice->dirty)
        issued += ApplyStages(pDevice);
    return issued;
}
} // namespace

bool D3D8Gl_Create(D3D8Device* pDevice)
{
    SDL_Window* pWindow = Win32_GetSdlWindow(pDevice->hWnd);
    if (!pWindow || !Win32_VideoHasGL() || !(SDL_GetWindowFlags(pWindow) & SDL_WINDOW_OPENGL))
        return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth in the window too, for drawing straight into it (where the visual was chosen with the window, as on
    // X11, the window has what it has: it is asked below).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GLContext context = SDL_GL_CreateContext(pWindow);
    if (!context)
        return false;
    pDevice->gl.context = context;
    gpCurrent = pDevice;
    GLint depthBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    pDevice->gl.bWindowDepth = depthBits >= 16;
    pDevice->gl.bCombine4 = SDL_GL_ExtensionSupported("GL_NV_texture_env_combine4") == SDL_TRUE;

    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // Every format has a position; lighting is not done here (the engine draws fixed-function unlit).
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_LIGHTING);
    // Flat shading takes the first vertex's colour, as Direct3D does.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    const DWORD white = 0xFFFFFFFFu;
    glGenTextures(1, &pDevice->gl.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, pDevice->gl.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glCreateSamplers(D3D8_MAX_TEXTURESTAGES, pDevice->gl.samplers);
    for (int stage = 0; stage < D3D8_MAX_TEXTURESTAGES; stage++)
        glBindSampler(stage, pDevice->gl.samplers[stage]);
    Win32_SetFullscreen(pDevice->hWnd, !pDevice->pp.Windowed);
    MakeBackBuffer(pDevice);
    SetSwapInterval(pDevice);
    // The first pixels written into the window cost a program build (tens of milliseconds): paid here, not at the
    // first frame of a movie. ShowBlack clears the pixel away.
    const DWORD black = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawPixelsInWindow(0, 0, 1, 1, &black);
    ShowBlack(pDevice);
    return true;
}

void D3D8Gl_Destroy(D3D8Device* pDevice)
{
    if (!pDevice->gl.context)
        return;
    // Deleting the context frees every object in it; the textures and buffers keep their bytes in memory.
    for (D3D8Texture* pTexture : pDevice->liveTextures)
        pTexture->glName = 0;
    for (D3D8Buffer* pBuffer : pDevice->liveBuffers)
        pBuffer->glName = 0;
    for (D3D8VertexShader* pShader : pDevice->shaders)
        pShader->glProgram = 0;
    if (SDL_GL_GetCurrentContext() == pDevice->gl.context)
        SDL_GL_MakeCurrent(Win32_GetSdlWindow(pDevice->hWnd), NULL);
    SDL_GL_DeleteContext((SDL_GLContext)pDevice->gl.context);
    pDevice->gl = D3D8Gl();
    if (gpCurrent == pDevice)
        gpCurrent = nullptr;
}

void D3D8Gl_Resize(D3D8Device* pDevice)
{
    Win32_SetFullscreen(pDevice->hWnd, !pDevice->pp.Windowed);
    if (!MakeCurrent(pDevice))
        return;
    MakeBackBuffer(pDevice);
    SetSwapInterval(pDevice);
    ShowBlack(pDevice);
}

void D3D8Gl_Clear(D3D8Device* pDevice, const D3DRECT& rect, DWORD flags, D3DCOLOR colour, float z)
{
    if (!MakeCurrent(pDevice))
        return;
    // A rectangle short of the whole buffer needs the scissor; the whole buffer clears faster without it.
    const bool bWhole = rect.x1 == 0 && rect.y1 == 0 && rect.x2 == pDevice->width && rect.y2 == pDevice->height;
    if (!bWhole)
    {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x1, pDevice->height - rect.y2, rect.x2 - rect.x1, rect.y2 - rect.y1);
    }
    GLbitfield bits = 0;
    // The write masks a clear needs are the draws' state too: the groups that set them are issued again.
    if (flags & D3DCLEAR_TARGET)
    {
        float rgba[4];
        ColourOf(colour, rgba);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        pDevice->dirty |= D3D8_DIRTY_BLEND;
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER)
    {
        glClearDepth(std::min(std::max(z, 0.0f), 1.0f));
        glDepthMask(GL_TRUE);
        pDevice->dirty |= D3D8_DIRTY_DEPTH;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    glClear(bits);
    if (!bWhole)
        glDisable(GL_SCISSOR_TEST);
}

namespace
{
// Before a vertex program draws: the pixel-centre shift of the viewport.
void ApplyHalfPixel(D3D8Device* pDevice)
{
    const D3D8VertexShader* pShader = pDevice->pShader;
    if (!pShader || pShader->halfPixelLocation < 0)
        return;
    float shift[2];
    D3D8Gl_HalfPixel(pDevice->viewport, shift);
    glProgramUniform2f(pShader->glProgram, pShader->halfPixelLocation, shift[0], shift[1]);
}

const GLenum PRIMITIVE_MODES[7] = {GL_POINTS,    GL_POINTS,         GL_LINES,       GL_LINE_STRIP,
                                   GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
} // namespace

int D3D8Gl_Draw(D3D8Device* pDevice, D3DPRIMITIVETYPE type, UINT startVertex, UINT vertexCount)
{
    if (!MakeCurrent(pDevice))
        return 0;
    const int issued = ApplyState(pDevice);
    ApplyHalfPixel(pDevice);
    glDrawArrays(PRIMITIVE_MODES[type], (GLint)startVertex, (GLsizei)vertexCount);
    return issued;
}

int D3D8Gl_DrawIndexed(D3D8Device* pDevice, D3DPRIMITIVETYPE type, UINT startIndex, UINT indexCount)
{
    if (!MakeCurrent(pDevice))
        return 0;
    const int issued = ApplyState(pDevice);
    ApplyHalfPixel(pDevice);
    const D3D8IndexBuffer* pIndices = pDevice->pIndices;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, pIndices->glName);
    // An offset into the bound buffer object, or the address of the indices in memory.
    const uintptr_t first = (pIndices->glName ? 0 : (uintptr_t)pIndices->data.data()) + 2 * (uintptr_t)startIndex;
    glDrawElementsBaseVertex(PRIMITIVE_MODES[type], (GLsizei)indexCount, GL_UNSIGNED_SHORT, (const void*)first,
                             (GLint)pDevice->baseVertexIndex);
    return issued;
}

void D3D8Gl_CreateBuffer(D3D8Device* pDevice, D3D8Buffer* pBuffer, D3D8BufferKind kind)
{
    (void)kind;
    if (!MakeCurrent(pDevice))
        return;
    glCreateBuffers(1, &pBuffer->glName);
    glNamedBufferData(pBuffer->glName, (GLsizeiptr)pBuffer->data.size(), pBuffer->data.data(), GL_STATIC_DRAW);
}

void D3D8Gl_UploadBuffer(D3D8Device* pDevice, D3D8Buffer* pBuffer, D3D8BufferKind kind, UINT offset, UINT size)
{
    (void)kind;
    if (!MakeCurrent(pDevice))
        return;
    glNamedBufferSubData(pBuffer->glName, (GLintptr)offset, (GLsizeiptr)size, pBuffer->data.data() + offset);
}

void D3D8Gl_DestroyBuffer(D3D8Device* pDevice, D3D8Buffer* pBuffer)
{
    if (MakeCurrent(pDevice))
        glDeleteBuffers(1, &pBuffer->glName);
    pBuffer->glName = 0;
}

namespace
{
// Whether a shader compiled or a program linked; when not, the compiler's report goes to standard error.
bool Built(GLuint name, GLenum status, void (*getIv)(GLuint, GLenum, GLint*),
           void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*), const char* what)
{
    GLint ok = GL_FALSE;
    getIv(name, status, &ok);
    if (ok)
        return true;
    char log[2048] = "";
    getLog(name, sizeof(log), NULL, log);
    std::fprintf(stderr, "Direct3D 8 stand-in: a vertex program does not %s:\n%s\n", what, log);
    return false;
}

GLuint CompileShader(const char* pText)
{
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glShaderSource(shader, 1, &pText, NULL);
    glCompileShader(shader);
    if (Built(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, "compile"))
        return shader;
    glDeleteShader(shader);
    return 0;
}
} // namespace

bool D3D8Gl_CreateProgram(D3D8Device* pDevice, D3D8VertexShader* pShader)
{
    if (!MakeCurrent(pDevice))
        return false;
    // The program's main is renamed and called from the layer's own, which adds the pixel-centre shift. Both take
    // the program's #version line.
    std::string version, body = pShader->source;
    if (body.compare(0, 8, "#version") == 0)
    {
        const size_t end = body.find('\n');
        version = body.substr(0, end == std::string::npos ? body.size() : end + 1);
        body = end == std::string::npos ? "" : body.substr(end + 1);
    }
    const std::string program = version + "#define main d3d8_program_main\n" + body;
    const std::string wrapper = version + "uniform vec2 d3d8_halfPixel;\n"
                                          "void d3d8_program_main();\n"
                                          "void main()\n"
                                          "{\n"
                                          "    d3d8_program_main();\n"
                                          "    gl_Position.xy += d3d8_halfPixel * gl_Position.w;\n"
                                          "}\n";
    const GLuint programShader = CompileShader(program.c_str());
    const GLuint wrapperShader = CompileShader(wrapper.c_str());
    if (!programShader || !wrapperShader)
    {
        glDeleteShader(programShader);
        glDeleteShader(wrapperShader);
        return false;
    }
    const GLuint name = glCreateProgram();
    glAttachShader(name, programShader);
    glAttachShader(name, wrapperShader);
    for (GLuint reg = 0; reg < 16; reg++)
    {
        char attribute[8];
        std::snprintf(attribute, sizeof(attribute), "v%u", reg);
        glBindAttribLocation(name, reg, attribute);
    }
    glLinkProgram(name);
    glDeleteShader(programShader);
    glDeleteShader(wrapperShader);
    if (!Built(name, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "link"))
    {
        glDeleteProgram(name);
        return false;
    }
    pShader->glProgram = name;
    pShader->constantsLocation = glGetUniformLocation(name, "c");
    pShader->halfPixelLocation = glGetUniformLocation(name, "d3d8_halfPixel");
    pShader->constantsVersion = 0;
    return true;
}

void D3D8Gl_DestroyProgram(D3D8Device* pDevice, D3D8VertexShader* pShader)
{
    if (pDevice->pShader == pShader)
        pDevice->dirty |= D3D8_DIRTY_VERTICES;
    if (MakeCurrent(pDevice))
    {
        if (pDevice->gl.bProgramArrays)
            glUseProgram(0);
        glDeleteProgram(pShader->glProgram);
    }
    pShader->glProgram = 0;
}

void D3D8Gl_UploadConstants(D3D8Device* pDevice, D3D8VertexShader* pShader)
{
    if (!pShader->glProgram || pShader->constantsLocation < 0 || !MakeCurrent(pDevice))
        return;
    glProgramUniform4fv(pShader->glProgram, pShader->constantsLocation, D3D8_MAX_VERTEXSHADER_CONSTANTS,
                        &pDevice->constants[0][0]);
}

void D3D8Gl_HalfPixel(const D3DVIEWPORT8& viewport, float shift[2])
{
    // Normalised device coordinates span 2 across the viewport: half a pixel is 1 / size; y runs up in them.
    shift[0] = 1.0f / (float)viewport.Width;
    shift[1] = -1.0f / (float)viewport.Height;
}

namespace
{
// The window's picture as it is about to be shown (the window's framebuffer bound), rows top first.
void Capture(bool bCapture, std::vector<DWORD>* pCapture, int* pCaptureWidth, int* pCaptureHeight, int windowWidth,
             int windowHeight)
{
    if (!bCapture)
        return;
    std::vector<DWORD> rows((size_t)windowWidth * windowHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    pCapture->resize(rows.size());
    D3D8_FlipRows(rows.data(), pCapture->data(), windowWidth, windowHeight);
    *pCaptureWidth = windowWidth;
    *pCaptureHeight = windowHeight;
}
} // namespace

RECT D3D8Gl_Present(D3D8Device* pDevice, bool bCapture, std::vector<DWORD>* pCapture, int* pCaptureWidth,
                    int* pCaptureHeight)
{
    RECT target = {0, 0, 0, 0};
    SDL_Window* pWindow = Win32_GetSdlWindow(pDevice->hWnd);
    if (!pWindow || !MakeCurrent(pDevice))
        return target;
    int windowWidth = 0, windowHeight = 0;
    SDL_GL_GetDrawableSize(pWindow, &windowWidth, &windowHeight);
    const int w = pDevice->width, h = pDevice->height;
    if (pDevice->pp.Windowed)
        target = {0, 0, w, h};
    else
    {
        // Scaled to fill the window with the picture's own proportions; the rest stays black.
        const float scale = std::min((float)windowWidth / w, (float)windowHeight / h);
        const int scaledWidth = (int)(w * scale + 0.5f), scaledHeight = (int)(h * scale + 0.5f);
        target.left = (windowWidth - scaledWidth) / 2;
        target.top = (windowHeight - scaledHeight) / 2;
        target.right = target.left + scaledWidth;
        target.bottom = target.top + scaledHeight;
    }
    if (pDevice->gl.bDirect)
    {
        // The picture is in the window already.
        Capture(bCapture, pCapture, pCaptureWidth, pCaptureHeight, windowWidth, windowHeight);
        SDL_GL_SwapWindow(pWindow);
        ChooseTarget(pDevice);
        return target;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, pDevice->gl.framebuffer);
    // Black only where the picture does not reach: the bands above, below, left and right of it.
    const RECT bands[4] = {{0, 0, windowWidth, target.top},
                           {0, target.bottom, windowWidth, windowHeight},
                           {0, target.top, target.left, target.bottom},
                           {target.right, target.top, windowWidth, target.bottom}};
    bool bScissor = false;
    for (const RECT& band : bands)
    {
        const int bandWidth = std::min<int>(band.right, windowWidth) - band.left;
        const int bandHeight = std::min<int>(band.bottom, windowHeight) - band.top;
        if (bandWidth <= 0 || bandHeight <= 0)
            continue;
        if (!bScissor)
        {
            glEnable(GL_SCISSOR_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0, 0, 0, 1);
            pDevice->dirty |= D3D8_DIRTY_BLEND;
            bScissor = true;
        }
        glScissor(band.left, windowHeight - band.top - bandHeight, bandWidth, bandHeight);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (bScissor)
        glDisable(GL_SCISSOR_TEST);
    const bool bSameSize = target.right - target.left == w && target.bottom - target.top == h;
    glBlitFramebuffer(0, 0, w, h, target.left, windowHeight - target.bottom, target.right, windowHeight - target.top,
                      GL_COLOR_BUFFER_BIT, bSameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Capture(bCapture, pCapture, pCaptureWidth, pCaptureHeight, windowWidth, windowHeight);
    SDL_GL_SwapWindow(pWindow);
    ChooseTarget(pDevice);
    return target;
}

void D3D8Gl_ReadRect(D3D8Device* pDevice, const RECT& rect, DWORD* pPixels)
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!MakeCurrent(pDevice))
    {
        std::fill(pPixels, pPixels + (size_t)w * h, 0);
        return;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(rect.left, pDevice->height - rect.bottom, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pPixels);
    SwapRows(pPixels, w, h);
}

void D3D8Gl_WriteRect(D3D8Device* pDevice, const RECT& rect, DWORD* pPixels)
{
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!MakeCurrent(pDevice))
        return;
    SwapRows(pPixels, w, h);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Drawn into the window, the pixels go there as they are (a blit from the back buffer's texture would cost a
    // shader compile at the first lock); else into the texture behind the back buffer's framebuffer.
    if (pDevice->gl.bDirect)
        DrawPixelsInWindow(rect.left, pDevice->height - rect.bottom, w, h, pPixels);
    else
        glTextureSubImage2D(pDevice->gl.colourTexture, 0, rect.left, pDevice->height - rect.bottom, w, h, GL_BGRA,
                            GL_UNSIGNED_INT_8_8_8_8_REV, pPixels);
}

DWORD D3D8Gl_ReadPixel(D3D8Device* pDevice, int x, int y)
{
    DWORD pixel = 0;
    if (!MakeCurrent(pDevice))
        return 0;
    glReadPixels(x, pDevice->height - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
    return pixel;
}

void D3D8Gl_CreateTexture(D3D8Device* pDevice, D3D8Texture* pTexture)
{
    if (!MakeCurrent(pDevice))
        return;
    const GLsizei nmbrOfLevels = (GLsizei)pTexture->levels.size();
    glCreateTextures(GL_TEXTURE_2D, 1, &pTexture->glName);
    glTextureStorage2D(pTexture->glName, nmbrOfLevels, GlFormatOf(pTexture->format).internalFormat,
                       (GLsizei)pTexture->levels[0].width, (GLsizei)pTexture->levels[0].height);
    glTextureParameteri(pTexture->glName, GL_TEXTURE_MAX_LEVEL, nmbrOfLevels - 1);
    for (GLsizei level = 0; level < nmbrOfLevels; level++)
        D3D8Gl_UploadLevel(pDevice, pTexture, (UINT)level);
}

void D3D8Gl_UploadLevel(D3D8Device* pDevice, D3D8Texture* pTexture, UINT level)
{
    if (!MakeCurrent(pDevice))
        return;
    const D3D8Level& l = pTexture->levels[level];
    // Rows are packed: a 16-bit level of odd width has rows of two bytes' alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTextureSubImage2D(pTexture->glName, (GLint)level, 0, 0, (GLsizei)l.width, (GLsizei)l.height, GL_BGRA,
                        GlFormatOf(pTexture->format).type, l.bits.data());
}

void D3D8Gl_DestroyTexture(D3D8Device* pDevice, D3D8Texture* pTexture)
{
    if (MakeCurrent(pDevice))
        glDeleteTextures(1, &pTexture->glName);
    pTexture->glName = 0;
}
