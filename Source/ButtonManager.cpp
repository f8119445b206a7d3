/*
 * Owns a fixed table of buttons, their types and the object manager behind their pictures. Init
 * must run first: it builds all three, and AddButton then fills free table slots with buttons made
 * from a named type. Each Update clears the old events, tests the cursor against the pictures and
 * then updates the buttons. The setters store one button per kind of event, which the getters
 * report until a later Update clears it. RemoveButton wipes every reference to a button before
 * freeing it, and Deinit tears everything down.
 */
#include "ButtonManager.h"

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "ObjectManager.h"
#include "StandIns.h"
#include "Str.h"
#include "TyndoIni.h"

#include <cstring>

#define BUTTONMANAGER_WARN(message) Assert_Fail("WARNING", (message), __FILE__, __LINE__)

void ButtonManager::Init(const char* pButtonPropertiesFile, const char* pObjectPropertiesFile, int32 maxButtonsIn)
{
    // Zeroing first means that an early return leaves null pointers and zero counts, which Deinit
    // tests for.
    std::memset(this, 0, sizeof(*this));
    if (!pButtonPropertiesFile || !pObjectPropertiesFile)
    {
        BUTTONMANAGER_WARN("Button and/or Object Properties equals NULL");
        return;
    }
    maxButtons = maxButtonsIn;
    objectManager = (ObjectManager*)Heap_MemAlloc(sizeof(ObjectManager));
    if (!objectManager)
    {
        BUTTONMANAGER_WARN("Could not allocate memory");
        return;
    }
    // Room for the largest case, a picture for every state of every button: 10 buttons need 60
    // objects.
    objectManager->Init(pObjectPropertiesFile, NULL, maxButtons * BUTTON_NMBR_OF_STATES);
    LoadButtonProperties(pButtonPropertiesFile);
    // At least one slot is requested, so a count of zero never asks for an empty block; the loops
    // still stop at maxButtons.
    buttons = (Button**)Heap_MemAlloc(sizeof(Button*) * (maxButtons > 0 ? maxButtons : 1));
    if (!buttons)
    {
        BUTTONMANAGER_WARN("Error allocating object array");
        return;
    }
    std::memset(buttons, 0, sizeof(Button*) * (maxButtons > 0 ? maxButtons : 1));
}

static void ButtonManager_ReadField(void* pType, const TyndoIniLine* pLine)
{
    ButtonType_ReadField((ButtonType*)pType, pLine);
}

void ButtonManager::LoadButtonProperties(const char* pFileName)
{
    // The reader is handed a record size and a callback but no layout, hence the check that the
    // name sits at offset 0.
    static_assert(offsetof(ButtonType, name) == 0, "a type begins with its name");
    types = (ButtonType*)PropertyFile_ReadTypes(pFileName, sizeof(ButtonType), ButtonManager_ReadField,
                                                "Button '%s' is already an button type", &typeCount);
}

void ButtonManager::Deinit()
{
    // Buttons go before the object manager, because each was given a pointer to it when created.
    RemoveAllButtons();
    if (buttons)
        Heap_MemFree(buttons);
    if (types)
        Heap_MemFree(types);
    if (objectManager)
    {
        objectManager->Deinit();
        if (objectManager)
            Heap_MemFree(objectManager);
    }
    std::memset(this, 0, sizeof(*this));
}

void ButtonManager::Update(float dt)
{
    selected = NULL;
    deselected = NULL;
    // Tested before the timer advances, so a release survives one reporting update. With steps of
    // 0.016, the update after the release brings the timer from 0 to 0.016 and the button is
    // reported; the update after that clears it.
    if (releaseTimer >= BUTTONMANAGER_RELEASE_DELAY)
        released = NULL;
    releaseTimer += dt;
    Vector cursor;
    std::memcpy(&cursor, GameInterface::GetMousePosition(), sizeof(cursor));
    objectManager->Update(dt, &cursor, 0);
    for (int32 i = 0; buttons && i < maxButtons; i++)
    {
        if (buttons[i])
            buttons[i]->Update(dt);
    }
}

void ButtonManager::Draw()
{
    for (int32 i = 0; buttons && i < maxButtons; i++)
    {
        if (buttons[i])
            buttons[i]->Draw();
    }
}

Button* ButtonManager::AddButton(const char* pTypeName, const char* pName)
{
    if (!GetButtonType(pTypeName))
    {
        BUTTONMANAGER_WARN("Button type does not exist");
        return NULL;
    }
    if (FindButton(pName))
    {
        BUTTONMANAGER_WARN("Cannot add two buttons with the same name");
        return NULL;
    }
    // The first free slot is taken, so update and draw order follow slots, not age: after slot 1
    // of three is removed, the next button draws before the one in slot 2.
    for (int32 i = 0; buttons && i < maxButtons; i++)
    {
        if (buttons[i])
            continue;
        Button* pButton = (Button*)Heap_MemAlloc(sizeof(Button));
        if (!pButton)
        {
            BUTTONMANAGER_WARN("Error allocating button");
            return NULL;
        }
        // Stored before Create, so FindSlot already recognises the button if Create calls back
        // into the manager.
        buttons[i] = pButton;
        pButton->Create(this, objectManager, pTypeName, pName);
        buttonCount++;
        return pButton;
    }
    BUTTONMANAGER_WARN("Maximum button count reached. Could not add button");
    return NULL;
}

// Compares addresses without reading through them. A null argument would match the first free
// slot, so callers rule out null beforehand.
int32 ButtonManager::FindSlot(const Button* pButton)
{
    for (int32 i = 0; buttons && i < maxButtons; i++)
    {
        if (buttons[i] == pButton)
            return i;
    }
    return -1;
}

void ButtonManager::RemoveButton(Button* pButton)
{
    if (!pButton)
    {
        BUTTONMANAGER_WARN("Can not remove a NULL pointer");
        return;
    }
    const int32 slot = FindSlot(pButton);
    if (slot < 0)
    {
        BUTTONMANAGER_WARN("Button pointer is not owned by this button manager");
        return;
    }
    // Focus is dropped without calling Unfocus, as the button is about to be destroyed.
    if (focused == pButton)
        focused = NULL;
    // No event may outlive its button.
    if (released == pButton)
        released = NULL;
    if (selected == pButton)
        selected = NULL;
    if (deselected == pButton)
        deselected = NULL;
    pButton->Destroy();
    if (pButton)
        Heap_MemFree(pButton);
    buttons[slot] = NULL;
    buttonCount--;
}

void ButtonManager::RemoveAllButtons()
{
    for (int32 i = 0; buttons && i < maxButtons; i++)
    {
        if (buttons[i])
            RemoveButton(buttons[i]);
    }
    focused = NULL;
    buttonCount = 0;
}

Button* ButtonManager::FindButton(const char* pName)
{
    for (int32 i = 0; buttons && pName && i < maxButtons; i++)
    {
        if (buttons[i] && FileSys_CompareNames(buttons[i]->name, pName) == 0)
            return buttons[i];
    }
    return NULL;
}

ButtonType* ButtonManager::GetButtonType(const char* pName)
{
    for (int32 i = 0; pName && i < typeCount; i++)
    {
        if (FileSys_CompareNames(types[i].name, pName) == 0)
            return &types[i];
    }
    return NULL;
}

// Null simply clears the focus, while a button of another manager is refused and the present focus
// stays. During Unfocus the old button still counts as focused; during Focus the new one already
// does.
void ButtonManager::SetFocus(Button* pButton)
{
    if (pButton == focused)
        return;
    if (pButton && FindSlot(pButton) < 0)
    {
        BUTTONMANAGER_WARN("Button passed does not belong to the button manager");
        return;
    }
    if (focused)
        focused->Unfocus();
    focused = pButton;
    if (pButton)
        pButton->Focus();
}

Button* ButtonManager::GetFocusedButton()
{
    return focused;
}

Button* ButtonManager::GetReleasedButton()
{
    return releaseTimer > BUTTONMANAGER_RELEASE_DELAY ? released : NULL;
}

Button* ButtonManager::GetSelectedButton()
{
    return selected;
}

Button* ButtonManager::GetDeselectedButton()
{
    return deselected;
}

void ButtonManager::DeselectGroup(int32 group, Button* pExcept)
{
    for (int32 i = 0; buttons && i < maxButtons; i++)
    {
        Button* pButton = buttons[i];
        if (pButton && pButton != pExcept && pButton->GetGroup() == group && pButton->IsSelected())
            pButton->SetSelected(false);
    }
}

void ButtonManager::SetGroupInactive(int32 group, bool bInactive)
{
    for (int32 i = 0; buttons && i < maxButtons; i++)
    {
        if (buttons[i] && buttons[i]->GetGroup() == group)
            buttons[i]->SetInactive(bInactive);
    }
}

void ButtonManager::SetReleasedEvent(Button* pButton)
{
    if (!pButton)
    {
        BUTTONMANAGER_WARN("Button is NULL");
        return;
    }
    released = pButton;
    releaseTimer = 0.0f;
}

// One pointer holds the event, so a second selection before the next Update replaces the first.
void ButtonManager::SetSelectedEvent(Button* pButton)
{
    if (!pButton)
    {
        BUTTONMANAGER_WARN("Button is NULL");
        return;
    }
    selected = pButton;
}

void ButtonManager::SetDeselectedEvent(Button* pButton)
{
    if (!pButton)
    {
        BUTTONMANAGER_WARN("Button is NULL");
        return;
    }
    deselected = pButton;
}
