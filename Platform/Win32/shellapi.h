// Dropped files: a window that accepts them gets WM_DROPFILES with an HDROP naming them.
#pragma once

#include <windows.h>

void DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of files. Else copies file iFile (at most cch - 1 characters and a terminator) and
// returns its length without the terminator; lpszFile NULL returns the length needed.
UINT DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
void DragFinish(HDROP hDrop);
#define DragQueryFile DragQueryFileA
