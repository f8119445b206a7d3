/*
 * Runs a screen button that shows one object per state and turns mouse movement and clicks into
 * focus, presses and selection. ButtonType_ReadField fills a type from script lines; Create copies
 * such a type and has the object manager make the state objects, which Destroy gives back. Update
 * looks at the object last hit, asks the button manager to move the focus and calls Activate when
 * a click is completed. The flags for focus, selection, disabling and visibility decide which
 * state is shown, and a state change hides the old object before it shows the new one. The pulse
 * and the flash run on their own timers beside this.
 */
#include "Button.h"

#include "Assert.h"
#include "ButtonManager.h"
#include "FileSys.h"
#include "Input.h"
#include "ObjectManager.h"
#include "GameInterface.h"
#include "Str.h"
#include "TyndoIni.h"
#include "VNSound_FMod.h"

#include <cstring>

// Execution can go on after the report, so the code that uses this returns or skips the bad item
// itself.
#define BUTTON_WARN(message) Assert_Fail("WARNING", (message), __FILE__, __LINE__)

// ---- Reading types ----

static void ButtonType_BadData(const TyndoIniLine* pLine)
{
    BUTTON_WARN(Str_Printf("Field contains incorrect or missing field data. Line: %d", pLine->GetLineNumber()));
}

static bool ButtonType_IsKey(const TyndoIniLine* pLine, const char* pKey)
{
    return FileSys_CompareNames(pLine->GetKey(), pKey) == 0;
}

// Value `index` as a string (a temporary copy); NULL after the warning when it is missing.
static const char* ButtonType_ReadString(const TyndoIniLine* pLine, int32 index)
{
    const char* pText = NULL;
    if (!pLine->ReadString(index, &pText))
    {
        ButtonType_BadData(pLine);
        return NULL;
    }
    return pText;
}

// Handles one line, so a type is built up over several calls and a field without a line keeps the
// value it had. A bad line gives a warning and leaves the rest of the type alone.
void ButtonType_ReadField(ButtonType* pType, const TyndoIniLine* pLine)
{
    if (ButtonType_IsKey(pLine, "stateObjectTypes"))
    {
        if (pLine->GetNmbrOfValues() != BUTTON_NMBR_OF_STATES)
        {
            BUTTON_WARN(Str_Printf("Field contains missing data. Must contain %d variables. Line: %d",
                                   BUTTON_NMBR_OF_STATES, pLine->GetLineNumber()));
            return;
        }
        // Names are copied one at a time: if a later one is missing or too long, the earlier ones
        // have already replaced the old names.
        for (int32 i = 0; i < BUTTON_NMBR_OF_STATES; i++)
        {
            const char* pText = ButtonType_ReadString(pLine, i);
            if (!pText)
                return;
            if (std::strlen(pText) > OBJECT_TEXT_LENGTH)
            {
                BUTTON_WARN(Str_Printf("String is too long. Maximum of %d characters. Line: %d", OBJECT_TEXT_LENGTH,
                                       pLine->GetLineNumber()));
                return;
            }
            // The text is a temporary copy, so it has to be stored in the type before the next
            // value is read. Clearing the slot first leaves nothing of a longer old name behind
            // the new one.
            std::memset(pType->stateObjectTypes[i], 0, OBJECT_TEXT_SIZE);
            std::strcpy(pType->stateObjectTypes[i], pText);
        }
    }
    else if (ButtonType_IsKey(pLine, "selectable"))
    {
        // Any text other than "true" counts as false without a warning, while effectScaleEnabled
        // below accepts just the two words and otherwise keeps its value.
        if (const char* pText = ButtonType_ReadString(pLine, 0))
            pType->selectable = FileSys_CompareNames(pText, "true") == 0;
    }
    else if (ButtonType_IsKey(pLine, "group"))
    {
        if (!pLine->ReadInt(0, &pType->group))
            ButtonType_BadData(pLine);
    }
    else if (ButtonType_IsKey(pLine, "effectScaleEnabled"))
    {
        if (const char* pText = ButtonType_ReadString(pLine, 0))
        {
            if (FileSys_CompareNames(pText, "true") == 0)
                pType->effectScaleEnabled = 1;
            else if (FileSys_CompareNames(pText, "false") == 0)
                pType->effectScaleEnabled = 0;
            else
                ButtonType_BadData(pLine);
        }
    }
    else if (ButtonType_IsKey(pLine, "effectScaleSize"))
    {
        if (!pLine->ReadFloat(0, &pType->effectScaleSize))
            ButtonType_BadData(pLine);
    }
    else if (ButtonType_IsKey(pLine, "effectScaleTime"))
    {
        if (!pLine->ReadFloat(0, &pType->effectScaleTime))
            ButtonType_BadData(pLine);
    }
    else
        BUTTON_WARN(Str_Printf("Invalid field. Line: %d", pLine->GetLineNumber()));
}

// ---- Creating ----

void Button::Create(ButtonManager* pManager, ObjectManager* pObjects, const char* pTypeName, const char* pName)
{
    // Clearing the whole object sets the state pointers to NULL and the flags, timers and voices
    // to 0. When the type is unknown, the button stays in this empty state, with no managers set.
    std::memset(this, 0, sizeof(*this));
    const ButtonType* pType = pManager ? pManager->GetButtonType(pTypeName) : NULL;
    if (!pType || !pObjects)
    {
        BUTTON_WARN("Button type does not exist");
        return;
    }
    // The button keeps its own copy, so a later change to the manager's type does not reach it.
    type = *pType;
    std::strncpy(name, pName ? pName : "", OBJECT_TEXT_LENGTH);
    std::strncpy(typeName, pTypeName, OBJECT_TEXT_LENGTH);
    buttonManager = pManager;
    objectManager = pObjects;
    visible = 1;
    justCreated = 1;
    // UpdateScale takes a scale above 1 as a pulse still to be finished, so a new button has to
    // start at exactly 1.
    scale = 1.0f;
    CreateStateObjects();
}

void Button::CreateStateObjects()
{
    for (int32 i = 0; i < BUTTON_NMBR_OF_STATES; i++)
    {
        // The word "NULL" in the script marks a state without a picture. Its pointer stays NULL,
        // which is why the loops over the state objects test each one.
        if (FileSys_CompareNames(type.stateObjectTypes[i], "NULL") == 0)
            continue;
        // The index in the name keeps the objects of one button apart: state 2 of a button called
        // Play is named Play_State_2.
        stateObjects[i] = objectManager->AddObject(type.stateObjectTypes[i], Str_Printf("%s_State_%d", name, i));
        if (!stateObjects[i])
        {
            BUTTON_WARN("Could not add object");
            continue;
        }
        stateObjects[i]->SetVisible(false);
    }
    state = BUTTON_STATE_NORMAL;
    if (stateObjects[BUTTON_STATE_NORMAL])
        stateObjects[BUTTON_STATE_NORMAL]->SetVisible(true);
}

void Button::Destroy()
{
    for (Object*& pObject : stateObjects)
    {
        if (pObject)
            objectManager->RemoveObject(pObject);
        pObject = NULL;
    }
    // This pointed at one of the objects just removed, so it must not outlive them.
    pressedObject = NULL;
}

// ---- States ----

void Button::ChangeState(int32 newState)
{
    if (stateObjects[state])
        stateObjects[state]->SetVisible(false);
    state = newState;
    if (stateObjects[state] && visible)
        stateObjects[state]->SetVisible(true);
}

// For callers that pick a state by number: unlike ChangeState it refuses one that has no object.
// The focus, selection and disabled flags stay as they are, so a later change of one of them can
// replace the chosen state.
void Button::SetState(int32 newState)
{
    if (newState < 0 || newState >= BUTTON_NMBR_OF_STATES || !stateObjects[newState])
    {
        BUTTON_WARN("Cannot change to requested button state as the object does not exist");
        return;
    }
    if (stateObjects[state])
        stateObjects[state]->SetVisible(false);
    state = newState;
    stateObjects[state]->SetVisible(true);
}

int32 Button::GetState()
{
    return state;
}

// The state a button at rest shows for its focus, selection and enabling; a hidden button keeps its state.
int32 Button::RestingState()
{
    // The order of the tests is the priority: focus beats selection, and selection beats
    // disabling.
    if (focused)
        return selected ? BUTTON_STATE_FOCUSED_SELECTED : BUTTON_STATE_FOCUSED;
    if (selected && visible)
        return BUTTON_STATE_SELECTED;
    if (disabled)
        return BUTTON_STATE_DISABLED;
    return visible ? BUTTON_STATE_NORMAL : state;
}

// Changes this button alone. The manager records which button has the focus, so Update goes
// through its SetFocus instead of calling this directly.
void Button::Focus()
{
    if (disabled || !visible)
    {
        BUTTON_WARN("Cannot focus a disabled/hidden button");
        return;
    }
    ChangeState(type.selectable && selected ? BUTTON_STATE_FOCUSED_SELECTED : BUTTON_STATE_FOCUSED);
    focused = 1;
}

void Button::Unfocus()
{
    // A disabled or hidden button loses the flag but keeps its state, so a disabled one goes on
    // showing its disabled object.
    if (!disabled && visible)
        ChangeState(type.selectable && selected ? BUTTON_STATE_SELECTED : BUTTON_STATE_NORMAL);
    focused = 0;
}

void Button::SetDisabled(bool bDisabled)
{
    if (!visible)
    {
        BUTTON_WARN("Cannot disable a hidden button");
        return;
    }
    // Both directions drop focus and selection, so a button that was selected before it was
    // disabled comes back unselected in the normal state.
    focused = 0;
    selected = 0;
    disabled = bDisabled;
    ChangeState(bDisabled ? BUTTON_STATE_DISABLED : BUTTON_STATE_NORMAL);
}

bool Button::IsDisabled()
{
    return disabled != 0;
}

void Button::SetSelected(bool bSelected)
{
    if (!type.selectable)
    {
        BUTTON_WARN("Button is not a selectable type");
        return;
    }
    // Only selecting needs a visible button; a hidden one can still be deselected. No manager
    // event is raised and no voice is queued here, in contrast to a click handled by Activate.
    if (bSelected && !visible)
    {
        BUTTON_WARN("Cannot select a hidden button");
        return;
    }
    selected = bSelected;
    if (bSelected)
        ChangeState(focused ? BUTTON_STATE_FOCUSED_SELECTED : BUTTON_STATE_SELECTED);
    else
        ChangeState(focused ? BUTTON_STATE_FOCUSED : (disabled ? BUTTON_STATE_DISABLED : BUTTON_STATE_NORMAL));
}

bool Button::IsSelected()
{
    return selected != 0;
}

void Button::SetVisible(bool bVisible)
{
    if ((visible != 0) == bVisible)
        return;
    // The focus has to go while visible is still set, because Unfocus changes the state only of a
    // visible button. Otherwise the button would come back later with its focused picture.
    if (!bVisible)
    {
        if (buttonManager->GetFocusedButton() == this)
            buttonManager->SetFocus(NULL);
        else
            Unfocus();
    }
    visible = bVisible;
    if (stateObjects[state])
        stateObjects[state]->SetVisible(bVisible);
}

bool Button::IsVisible()
{
    return visible != 0;
}

void Button::SetFlashing(bool bFlashing)
{
    // Asking again for a flash that is already running does nothing, so the timer is not
    // restarted.
    if (!visible || (flashing != 0) == bFlashing)
        return;
    flashing = bFlashing;
    flashTimer = 0.0f;
    flashState = type.selectable && state == BUTTON_STATE_SELECTED ? BUTTON_STATE_SELECTED : BUTTON_STATE_NORMAL;
}

// Inactive stops just the mouse handling in Update; the pulse and the flash go on.
void Button::SetInactive(bool bInactive)
{
    inactive = bInactive;
}

void Button::SetFirstVoicePlayed(bool bPlayed)
{
    firstVoicePlayed = bPlayed;
}

// Any number other than the first and activate slots means the hover slot, so a caller's number
// cannot index outside the array.
static int32 Button_VoiceSlot(int32 slot)
{
    return slot == BUTTON_VOICE_FIRST || slot == BUTTON_VOICE_ACTIVATE ? slot : BUTTON_VOICE_HOVER;
}

void Button::SetVoice(int32 slot, int32 soundId)
{
    voices[Button_VoiceSlot(slot)] = soundId;
}

int32 Button::GetVoice(int32 slot)
{
    return voices[Button_VoiceSlot(slot)];
}

int32 Button::GetGroup()
{
    return type.group;
}

// Hidden states are set too, so the setting holds when the button changes state.
void Button::SetViewClipEnabled(bool bEnabled)
{
    for (Object* pObject : stateObjects)
    {
        if (pObject)
            pObject->SetViewClipEnabled(bEnabled);
    }
}

Object* Button::GetStateObject(int32 stateIndex)
{
    return stateIndex >= 0 && stateIndex < BUTTON_NMBR_OF_STATES ? stateObjects[stateIndex] : NULL;
}

bool Button::OwnsObject(Object* pObject)
{
    for (Object* pOwn : stateObjects)
    {
        if (pOwn && pOwn == pObject)
            return true;
    }
    return false;
}

// All states move together, so the button does not jump when another state's object is shown.
void Button::SetPosition(const Vector* pPosition)
{
    for (Object* pObject : stateObjects)
    {
        if (pObject)
            pObject->SetSubObjectPosition(pPosition, 0);
    }
}

// Object 0's position, or the first state object's where state 0 has none.
Vector* Button::GetPosition()
{
    for (Object* pObject : stateObjects)
    {
        if (pObject)
            return pObject->GetSubObjectPosition(0);
    }
    return NULL;
}

// The value is not kept in the button, and the pulse writes its own scale through here, replacing
// one set by a caller.
void Button::SetScale(const Vector* pScale)
{
    for (Object* pObject : stateObjects)
    {
        if (pObject)
            pObject->SetSubObjectScale(pScale, 0);
    }
}

// ---- Updating and drawing ----

// Whether the shell's voice line plays a sound other than the given ones; such a line is cut.
static bool Button_OtherLinePlays(int32 keep1, int32 keep2)
{
    if (!GameInterface::IsVoicePlaying())
        return false;
    const int32 current = GameInterface::GetCurrentVoice();
    return current != keep1 && current != keep2;
}

static void Button_CutLine()
{
    // The current handle is marked as cut before the queue is touched. UpdateFlash compares these
    // two handles and ends a flash when they are equal.
    GameInterface::SetVoiceCut(GameInterface::GetVoiceHandle());
    GameInterface::QueueVoice(0);
}

static void Button_PlayPress()
{
    const int32 soundId = Sound_FindSound(BUTTON_PRESS_SOUND);
    if (soundId)
        Sound_PlayV(soundId, BUTTON_PRESS_VOLUME, BUTTON_PRESS_VOLUME);
}

// The events are raised while selected still holds its old value. Deselecting returns early, so it
// plays neither the press sound nor a voice.
void Button::Activate()
{
    if (!type.selectable)
    {
        ChangeState(BUTTON_STATE_FOCUSED);
        buttonManager->SetReleasedEvent(this);
    }
    else if (selected)
    {
        ChangeState(BUTTON_STATE_FOCUSED);
        buttonManager->SetDeselectedEvent(this);
        selected = 0;
        return;
    }
    else
    {
        ChangeState(BUTTON_STATE_FOCUSED_SELECTED);
        buttonManager->SetSelectedEvent(this);
        selected = 1;
        GameInterface::SetButtonPressed(true);
    }

    // The first voice replaces the activate voice once, until SetFirstVoicePlayed(false) allows it
    // again. With first voice 12 and hover voice 7, a playing 7 is left alone and 12 is queued,
    // while a playing 30 is cut first.
    if (voices[BUTTON_VOICE_FIRST] > 0 && !firstVoicePlayed)
    {
        if (Button_OtherLinePlays(voices[BUTTON_VOICE_FIRST], voices[BUTTON_VOICE_HOVER]))
            Button_CutLine();
        Button_PlayPress();
        GameInterface::QueueVoice(voices[BUTTON_VOICE_FIRST]);
        firstVoicePlayed = 1;
    }
    else
    {
        // Just the button's own hover line is spared here, hence the same id twice. A button
        // without an activate voice still cuts another line, and an activate voice that is already
        // playing is cut and queued again.
        if (Button_OtherLinePlays(voices[BUTTON_VOICE_HOVER], voices[BUTTON_VOICE_HOVER]))
            Button_CutLine();
        Button_PlayPress();
        if (voices[BUTTON_VOICE_ACTIVATE] > 0)
            GameInterface::QueueVoice(voices[BUTTON_VOICE_ACTIVATE]);
    }
}

void Button::Update(float dt)
{
    if (!inactive)
    {
        Object* pUnder = objectManager->GetLastCollided();
        const bool bOwnUnder = pUnder && OwnsObject(pUnder);
        const bool bHeld = Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT) != 0;

        // Focus follows the mouse only when it moves, so a resting mouse does not override a focus
        // set in another way. When another button's object is hit, this button does nothing and
        // leaves the change to that button.
        if (GameInterface::HasMouseMoved())
        {
            if (!pUnder)
                buttonManager->SetFocus(NULL);
            else if (bOwnUnder && !focused)
            {
                if (!disabled && visible)
                {
                    // A button that appears under the mouse stays quiet in its first update, and a
                    // hover line does not interrupt one that is playing.
                    if (!justCreated && voices[BUTTON_VOICE_HOVER] > 0 && !GameInterface::IsVoicePlaying())
                        GameInterface::QueueVoice(voices[BUTTON_VOICE_HOVER]);
                    if (!bHeld)
                        buttonManager->SetFocus(this);
                }
                else
                    buttonManager->SetFocus(NULL);
            }
        }

        if (GameInterface::IsCursorVisible() && bHeld && !pressLatch)
        {
            if (!pUnder)
            {
                // Holding the mouse button over nothing latches this button until the release. A
                // press that starts on empty space, or slides off onto it, is therefore ignored
                // even if the mouse ends up on the button.
                pressLatch = 1;
                ChangeState(RestingState());
            }
            else if (bOwnUnder && focused)
            {
                pressedObject = pUnder;
                ChangeState(type.selectable && selected ? BUTTON_STATE_FOCUSED_SELECTED : BUTTON_STATE_PRESSED);
            }
        }

        if (GameInterface::IsCursorVisible() && Input_Released(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT))
        {
            if (!pressLatch)
            {
                if (!pUnder)
                {
                    if (focused || selected || disabled || visible)
                        ChangeState(RestingState());
                }
                else if (bOwnUnder && OwnsObject(pressedObject) && focused)
                    Activate();
            }
            pressLatch = 0;
        }
    }
    UpdateScale(dt);
    UpdateFlash(dt);
    justCreated = 0;
}

void Button::UpdateScale(float dt)
{
    // A pulse of no length would divide by zero: such a type does not pulse.
    if (!type.effectScaleEnabled || type.effectScaleTime <= 0.0f)
        return;
    // With size 1.2 and time 0.5, growth is 0.2. At a timer of 0.125, x is 0.05, so the scale is
    // 1.05 while growing and 1.15 while shrinking.
    const float growth = type.effectScaleSize - 1.0f;
    if (buttonManager->GetFocusedButton() == this)
    {
        scaleTimer += dt;
        const float x = scaleTimer / type.effectScaleTime * growth;
        scale = scaleDirection == 1 ? type.effectScaleSize - x : 1.0f + x;
        const Vector scaleVector = {scale, scale, 0.0f, 0.0f};
        SetScale(&scaleVector);
        if (scaleTimer >= type.effectScaleTime)
        {
            scaleDirection = scaleDirection == 1 ? 0 : 1;
            scaleTimer = 0.0f;
        }
    }
    else if (scale > 1.0f)
    {
        scaleTimer += dt;
        scale = type.effectScaleSize - scaleTimer / type.effectScaleTime * growth;
        const Vector scaleVector = {scale, scale, 0.0f, 0.0f};
        SetScale(&scaleVector);
        if (scaleTimer >= type.effectScaleTime)
        {
            scaleDirection = 0;
            scale = 1.0f;
            scaleTimer = 0.0f;
        }
    }
}

void Button::UpdateFlash(float dt)
{
    // Buttons flash only while a voice line plays.
    if (GameInterface::GetVoiceHandle() == GameInterface::GetVoiceCut())
        flashing = 0;
    if (flashing)
    {
        flashTimer += dt;
        if (flashTimer >= OBJECT_FLASH_TIME)
        {
            flashTimer = 0.0f;
            flashing = 0;
        }
    }
    // The timer is cut into steps that alternate between the highlighted and the plain state. At a
    // rate of 4, for example, 0.3 seconds gives 1.2, cut to 1, which is odd and so plain.
    const bool bEven = (int32)(flashTimer * OBJECT_FLASH_RATE) % 2 == 0;
    if (type.selectable && state == BUTTON_STATE_SELECTED)
        flashState = bEven ? BUTTON_STATE_FOCUSED_SELECTED : BUTTON_STATE_SELECTED;
    else
        flashState = bEven ? BUTTON_STATE_FOCUSED : BUTTON_STATE_NORMAL;
}

void Button::Draw()
{
    if (!visible)
        return;
    // A flash state without an object shows the button's own state.
    Object* pFlash = flashing ? stateObjects[flashState] : NULL;
    if (pFlash)
    {
        // The flash object normally belongs to a hidden state, so it is shown for this draw only.
        // Restoring its flag keeps the state changes right, as they hide just the object of the
        // current state.
        const bool bWasVisible = pFlash->IsVisible();
        pFlash->SetVisible(true);
        pFlash->Draw();
        pFlash->SetVisible(bWasVisible);
    }
    else if (stateObjects[state])
        stateObjects[state]->Draw();
}
