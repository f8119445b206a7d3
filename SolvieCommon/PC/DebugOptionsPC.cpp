// Drawing of the debug options menu: a dark panel with a bar over the cursor's line, then the lines in the
// debug font.
#include "DebugOptions.h"

#include "Assert.h"
#include "Blitter.h"
#include "Debug.h"
#include "Font.h"
#include "Str.h"
#include "System.h"

#define DEBUGMENU_TOP 64.0f
#define DEBUGMENU_PANEL_LEFT 20.0f
#define DEBUGMENU_PANEL_RIGHT 620.0f
#define DEBUGMENU_BAR_LEFT 28.0f
#define DEBUGMENU_BAR_RIGHT 612.0f
#define DEBUGMENU_TITLE_X 300.0f
#define DEBUGMENU_TEXT_X 32.0f
#define DEBUGMENU_INDENT 16.0f             // per level of an open submenu listed under its menu
#define DEBUGMENU_PANEL_COLOUR 0x80000000u // device colours (ARGB)
#define DEBUGMENU_BAR_COLOUR 0x80FFFFFFu
#define DEBUGMENU_TITLE_COLOUR 0x80704040u // text colours (bytes red, green, blue, alpha; 128 full)
#define DEBUGMENU_OPTION_COLOUR 0x80707070u
#define DEBUGMENU_SUBMENU_COLOUR 0x80808020u

// Writes two triangles that share the diagonal from bottom left to top right, so pVertices needs
// room for six vertices.
static void DebugOptions_PutQuad(DX8Vertex* pVertices, float left, float top, float right, float bottom, DWORD colour)
{
    const float corners[6][2] = {{left, top},  {left, bottom}, {right, top},
                                 {right, top}, {left, bottom}, {right, bottom}};
    for (int32 i = 0; i < 6; i++)
    {
        pVertices[i].x = corners[i][0];
        pVertices[i].y = corners[i][1];
        pVertices[i].z = 0.0f;
        pVertices[i].colour = colour;
        pVertices[i].u = 0.0f;
        pVertices[i].v = 0.0f;
    }
}

// The panel over every line and the bar over the cursor's line, in the 2D screen.
static void DebugOptions_DrawPanel(int32 nmbrOfItems, int32 cursor, float lineHeight)
{
    // Two quads of six vertices in one triangle list; the panel is written first so that the bar
    // is drawn over it.
    const int32 nmbrOfVertices = 12;
    DX8Vertex* pVertices = Blitter_LockVertices(nmbrOfVertices, "result == D3D_OK",
                                                "DebugOptions_DrawDebugOptions: failed to lock pVerticeList");
    if (!pVertices)
        return;
    // One line more than the items, for the title: with 5 items and a line height of 10 the panel
    // runs from 64 to 124.
    DebugOptions_PutQuad(pVertices, DEBUGMENU_PANEL_LEFT, DEBUGMENU_TOP, DEBUGMENU_PANEL_RIGHT,
                         DEBUGMENU_TOP + (float)(nmbrOfItems + 1) * lineHeight, DEBUGMENU_PANEL_COLOUR);
    // Item 0 sits one line below the title. With a line height of 10, cursor 2 gives 94, and the
    // bar, drawn in by one unit at both edges, runs from 95 to 103.
    float barTop = DEBUGMENU_TOP + (float)(cursor + 1) * lineHeight;
    DebugOptions_PutQuad(pVertices + 6, DEBUGMENU_BAR_LEFT, barTop + 1.0f, DEBUGMENU_BAR_RIGHT,
                         barTop + lineHeight - 1.0f, DEBUGMENU_BAR_COLOUR);
    // The buffer must be unlocked before the device draws from it. The draw below starts at the
    // cursor, where these vertices were written, so no other lock may come in between.
    pVerticeList->Unlock();

    Blitter2D saved;
    Blitter_Begin2D(&saved);
    Blitter_SetStream();
    Blitter_DrawAtCursor(D3DPT_TRIANGLELIST, nmbrOfVertices, (UINT)nmbrOfVertices / 3);
    Blitter_End2D(&saved);
}

// The text of an option's line.
static const char* DebugOptions_OptionText(const DebugOption* pOption)
{
    // The type decides how pData is read: an int32 for a number or a list index, one float, one
    // byte for a toggle, four floats in a row for a point. A type that doesn't fit the variable
    // would read the wrong bytes.
    switch (pOption->type)
    {
    case DEBUGOPTION_NUMBER:
        return Str_Printf("%s %-6d", pOption->description, *(const int32*)pOption->pData);
    case DEBUGOPTION_FLOAT:
        return Str_Printf("%s %-9.5g", pOption->description, (double)*(const float*)pOption->pData);
    case DEBUGOPTION_TOGGLE:
        return Str_Printf("%s %s", pOption->description, *(const uint8*)pOption->pData ? "ON" : "OFF");
    case DEBUGOPTION_LIST:
    {
        // An index outside the list shows no choice rather than reading past its end.
        int32 index = *(const int32*)pOption->pData;
        const char* pChoice = "";
        // The strings end at a NULL entry, so they are walked up to the index: with "Low", "High",
        // NULL, index 1 gives "High" and index 2 leaves the choice empty.
        for (int32 i = 0; pOption->strings && pOption->strings[i] && index >= 0; i++)
        {
            if (i == index)
            {
                pChoice = pOption->strings[i];
                break;
            }
        }
        return Str_Printf("%s %-s", pOption->description, pChoice);
    }
    case DEBUGOPTION_POINT:
    {
        const float* pPoint = (const float*)pOption->pData;
        return Str_Printf("%s %1.2f,%1.2f (%1.2f,%1.2f)", pOption->description, (double)pPoint[0], (double)pPoint[1],
                          (double)pPoint[2], (double)pPoint[3]);
    }
    }
    return pOption->description;
}

void DebugOptions_DrawMenu()
{
    ASSERT(gpDebugFont != NULL, "Must set debug font!");
    DebugMenu* pMenu = DebugOptions_GetCurrentMenu();
    if (!gpDebugFont || !pMenu)
        return;
    DebugMenuItem items[DEBUGOPTIONS_MAX_ITEMS];
    int32 n = DebugOptions_GetItems(pMenu, items, DEBUGOPTIONS_MAX_ITEMS);
    float lineHeight = gpDebugFont->GetHeight();

    // Drawn before the text so that it lies behind it; both step by the same font height, which
    // keeps the bar on the cursor's line.
    DebugOptions_DrawPanel(n, DebugOptions_GetCursor(), lineHeight);

    float y = DEBUGMENU_TOP;
    gpDebugFont->DrawText(pMenu->title, DEBUGMENU_TITLE_X, y, 1.0f, 1.0f, 1, DEBUGMENU_TITLE_COLOUR);
    for (int32 i = 0; i < n; i++)
    {
        // Stepped before drawing, because the title has taken the first line.
        y += lineHeight;
        float x = DEBUGMENU_TEXT_X + (float)items[i].depth * DEBUGMENU_INDENT;
        // An item without an option stands for a submenu and shows that menu's title.
        if (items[i].pOption)
            gpDebugFont->DrawText(DebugOptions_OptionText(items[i].pOption), x, y, 1.0f, 1.0f, 0,
                                  DEBUGMENU_OPTION_COLOUR);
        else
            gpDebugFont->DrawText(items[i].pMenu->title, x, y, 1.0f, 1.0f, 0, DEBUGMENU_SUBMENU_COLOUR);
    }
}
