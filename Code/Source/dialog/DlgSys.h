// The dialog manager. Only what other subsystems already call is here so far:
// the text of a text token, finding items by name, and the calls of the
// graphics object that create and destroy the dialog system, which make none yet.
#pragma once

#include "platform/win/WinTypes.h"

#include <string>
#include <unordered_map>

class DlgItem;
class GSInterpreter;
struct IDirect3DDevice8;

class DlgSys
{
public:
    // Registers an item under its name (names compare without regard to case).
    void RegisterItem(DlgItem* pItem);
    void UnregisterItem(DlgItem* pItem);
    // The item registered under the name, or null.
    DlgItem* FindItem(const char16_t* pName, bool bSearchOpenDialogs);

    // The current language's text of a token (a "T_" key) in a shared buffer
    // that the next call overwrites; null when the token is null or has no text.
    // No text library is loaded yet, so every token answers null.
    static const char16_t* GetTokenText(const char16_t* pToken);

    // Reads a dialog project (".idp"); false when it cannot be read.
    bool LoadProject(const char16_t* pProjectFile);
    // The dialog system's own handling of a window message; true when consumed.
    bool HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Once per frame (DlgSysFrame.cpp): the update of the open dialogs, then
    // their drawing. No dialogs are shown yet: both do nothing.
    void UpdateFrame();
    HRESULT Draw();

    DlgItem* m_pFullScreenDialog = nullptr;  // the open dialog covering the screen, or null
    bool m_bHold = false;                    // raised while the screen fades out
    bool m_bProgressBarDone = false;         // set when the progress bar ends

private:
    std::unordered_map<std::u16string, DlgItem*> m_Items;   // keyed by the lower-cased name
};

extern DlgSys* g_pDlgSys;

// Destroys the dialog system *ppDlgSys holds and makes a new one. Dialog
// systems are not made yet: *ppDlgSys and g_pDlgSys stay null and the result
// is false.
bool CreateDlgSys(DlgSys** ppDlgSys, GSInterpreter* pInterpreter, IDirect3DDevice8* pDevice, int32_t reserved,
                  int32_t width, int32_t height, int32_t resourceBudget, int32_t itemBuckets,
                  int32_t resourceBuckets, int32_t reserved2, int32_t reserved3);
// Deletes the dialog system *ppDlgSys holds and clears it and g_pDlgSys.
void DestroyDlgSys(DlgSys** ppDlgSys);
// Binds the dialog script functions ("Dlg_...") and constants into the
// interpreter's systemdict. None exist yet: binds nothing and returns true.
bool RegisterDlgScriptFunctions(GSInterpreter* pInterpreter);
