/*
 * Runs a modal question from a description that the owner fills in. Init takes over the
 * description's arrays and adds the picture and the buttons to the shell's managers. Update then
 * queues the question once and turns a released button into an index, which GetResult hands out,
 * and Deinit takes it all down again. A button's index in the description is also its index in the
 * answer.
 */
#include "Confirmation.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "GameInterface.h"
#include "Heap.h"
#include "Object.h"
#include "ObjectManager.h"
#include "VNSound_FMod.h"

#include <cstring>

#define CONFIRMATION_BOX "confirmationbox"

void ConfirmationDesc::Alloc(int32 nmbrOfButtons)
{
    count = nmbrOfButtons;
    buttonNames = (char(*)[CONFIRMATION_NAME_SIZE])Heap_MemAlloc(sizeof(*buttonNames) * (size_t)count);
    buttonPositions = (Vector*)Heap_MemAlloc(sizeof(Vector) * (size_t)count);
    hoverVoices = (int32*)Heap_MemAlloc(sizeof(int32) * (size_t)count);
    selectVoices = (int32*)Heap_MemAlloc(sizeof(int32) * (size_t)count);
    WARNING(buttonNames && buttonPositions && hoverVoices && selectVoices, "Could not allocate memory");
    std::memset(buttonNames, 0, sizeof(*buttonNames) * (size_t)count);
    std::memset(buttonPositions, 0, sizeof(Vector) * (size_t)count);
    std::memset(hoverVoices, 0, sizeof(int32) * (size_t)count);
    std::memset(selectVoices, 0, sizeof(int32) * (size_t)count);
    boxVoice = 0;
}

// Index 0 is no and index 1 is yes, which are the values GetResult gives for them. The activation
// lines and the question keep the 0 from Alloc; an owner that wants them sets them between this
// call and Init.
void ConfirmationDesc::AllocNoYes(int32 noHoverVoice, int32 yesHoverVoice)
{
    Alloc(2);
    boxPosition = {200.0f, 175.0f, 0.0f, 0.0f};
    std::strcpy(buttonNames[0], "No");
    std::strcpy(buttonNames[1], "Yes");
    buttonPositions[0] = {250.0f, 200.0f, 0.0f, 0.0f};
    buttonPositions[1] = {340.0f, 200.0f, 0.0f, 0.0f};
    hoverVoices[0] = noHoverVoice;
    hoverVoices[1] = yesHoverVoice;
}

// The pointers are cleared once released, so a second call finds nothing to free.
void ConfirmationDesc::Free()
{
    void* arrays[] = {buttonNames, buttonPositions, hoverVoices, selectVoices};
    for (void* pArray : arrays)
        if (pArray)
            Heap_MemFree(pArray);
    buttonNames = NULL;
    buttonPositions = NULL;
    hoverVoices = selectVoices = NULL;
}

Confirmation::Confirmation()
{
    Clear();
}

// Zeroes the description without freeing its arrays, so it is meant for a box that is not open.
void Confirmation::Clear()
{
    initialised = 0;
    std::memset(&desc, 0, sizeof(desc));
    result = -1;
    buttons = NULL;
    box = NULL;
    boxVoiceQueued = 0;
}

// The copy is shallow: from here on the arrays belong to the box, and the owner must not free them
// through its own description. A call on an open box returns before the copy and leaves the arrays
// with the caller.
void Confirmation::Init(const ConfirmationDesc* pDesc)
{
    ASSERT(initialised == false, "Confirmation is already initialised!");
    if (initialised)
        return;
    desc = *pDesc;
    boxVoiceQueued = 0;
    if (!GameInterface::IsVoicePlaying())
        GameInterface::SetVoiceCut(0);
    if (Sound_IsVoicePlaying(GameInterface::GetApplauseHandle()))
        GameInterface::SetFadeMode(GAMEINTERFACE_FADE_OUT);

    ButtonManager* pButtons = GameInterface::GetButtonManager();
    buttons = (Button**)Heap_MemAlloc(sizeof(Button*) * (size_t)desc.count);
    WARNING(buttons != NULL, "Could not allocate memory");
    for (int32 i = 0; i < desc.count; i++)
    {
        buttons[i] = pButtons->AddButton(desc.buttonNames[i], desc.buttonNames[i]);
        WARNING(buttons[i] != NULL, "Could not add button");
        // A failed button keeps its NULL slot, so the later indexes still match the description.
        if (!buttons[i])
            continue;
        buttons[i]->SetPosition(&desc.buttonPositions[i]);
        buttons[i]->SetVoice(BUTTON_VOICE_HOVER, desc.hoverVoices[i]);
        buttons[i]->SetVoice(BUTTON_VOICE_ACTIVATE, desc.selectVoices[i]);
    }
    box = GameInterface::GetObjectManager()->AddObject(CONFIRMATION_BOX, CONFIRMATION_BOX);
    WARNING(box != NULL, "Could not add object");
    if (box)
        box->SetSubObjectPosition(&desc.boxPosition, 0);
    initialised = 1;
}

// Leaves result alone, so the last answer can still be read after closing.
void Confirmation::Deinit()
{
    ASSERT(initialised == true, "Confirmation is not initialised!");
    if (!initialised)
        return;
    for (int32 i = 0; i < desc.count; i++)
        if (buttons[i])
            GameInterface::GetButtonManager()->RemoveButton(buttons[i]);
    Heap_MemFree(buttons);
    buttons = NULL;
    if (box)
        GameInterface::GetObjectManager()->RemoveObject(box);
    box = NULL;
    desc.Free();
    initialised = 0;
}

void Confirmation::Update(float dt)
{
    (void)dt;
    if (!GameInterface::IsVoicePlaying() && !boxVoiceQueued)
    {
        GameInterface::SetVoiceCut(0);
        GameInterface::QueueVoice(desc.boxVoice);
        boxVoiceQueued = 1;
    }
    // Cleared on each update, so a release is reported only until the next one; the owner has to
    // read it in between.
    result = -1;
    Button* pReleased = GameInterface::GetButtonManager()->GetReleasedButton();
    // Testing pReleased keeps "nothing released" from matching the NULL slot of a button that
    // could not be added.
    for (int32 i = 0; pReleased && i < desc.count; i++)
        if (buttons[i] == pReleased)
            result = i;
}

void Confirmation::Draw()
{
    GameInterface::DrawCheckerOverlay();
    if (box)
        box->Draw();
    for (int32 i = 0; i < desc.count; i++)
        if (buttons[i])
            buttons[i]->Draw();
}

int32 Confirmation::GetResult()
{
    return result;
}

// True before the first Update suppresses the question; false has it queued again at the next
// Update that finds no voice playing.
void Confirmation::SetVoicePlayed(bool bPlayed)
{
    boxVoiceQueued = bPlayed;
}

bool Confirmation::IsVoicePlayed()
{
    return boxVoiceQueued != 0;
}
