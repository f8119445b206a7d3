// The name entry: the player picks, creates and deletes profiles (at most ten) in a scrolling list of their
// names with a one-line edit box for a new one, and leaves for the main menu or, after a confirmed quit, for
// the credits. Whatever profile is selected when the screen is left becomes the current player.
#pragma once

#include "Confirmation.h"
#include "ScreenManager.h"
#include "Types.h"

class Button;
class EditBox;
class Font;
class Object;
class ScrollSystem;

#define NAMEENTRY_PORTRAITS 3
#define NAMEENTRY_EDITBOX_ART 2
#define NAMEENTRY_SELECTION_BOXES 4

// What the question box asks.
#define NAMEENTRY_CONFIRM_NONE 0
#define NAMEENTRY_CONFIRM_QUIT 1
#define NAMEENTRY_CONFIRM_DELETE 2

class NameEntry
{
  public:
    Screen screen;
    Button* pQuit;
    Button* pForward;
    Button* pHelp;
    Button* pScrollUp;
    Button* pScrollDown;
    Button* pDelete;
    Object* pPortraits[NAMEENTRY_PORTRAITS];
    Object* pEditBoxArt[NAMEENTRY_EDITBOX_ART];
    Object* pSelectionBoxes[NAMEENTRY_SELECTION_BOXES];
    Object* pMask;
    Font* pFont;
    ScrollSystem* pList; // one segment a profile; NULL while there is none
    EditBox* pEditBox;
    int32 selected; // the selected profile, -1 after the last was deleted
    Confirmation confirmation;
    int32 confirmationKind; // NAMEENTRY_CONFIRM_*
    int32 nBankId;

    void Register();
    // The registered screen (NULL before Register).
    static NameEntry* Get();
    static void Clear();
    static void Init();
    static void Deinit();
    static void Update(float dt);
    static void Draw();
    // Edit mode: the edit box takes the keyboard. Off: the list selects.
    static void SetEditMode(bool bOn);
    static void InitScroll();
    static void DeinitScroll();
    static void DrawProfileNames();
    static void OpenConfirmation(int32 kind);
    static void CloseConfirmation();
    static void UpdateConfirmation(float dt);
    static void DrawConfirmation();
    static void DeleteProfile();
};
