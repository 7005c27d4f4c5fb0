// The dialog manager: the one owner of every dialog item the project or the
// scripts create. It knows items by name (case-insensitive hash), keeps the
// stack of open dialogs (bottom first), the keyboard focus, the item under the
// mouse, the active page and the full-screen dialog, and once per frame
// updates and draws every open dialog over the 3D scene. It also routes the
// window's keyboard, mouse, wheel, timer and input-method messages to the
// items (DlgSysInput.cpp) and runs the script hot keys.
//
// Items live in design coordinates of an 800 x 600 screen; mouse positions
// are divided by (screen width / 800, screen height / 600).
//
// Walk orders over the open trees:
//  1. bottom to top: open dialogs from the bottom of the stack, each tree in
//     pre-order (update, drawing);
//  2. top to bottom: the exact reverse of 1, topmost item first (hit tests,
//     the full-screen search, CloseAll);
//  3. registered order: the registered items from the first created.
// Each walk fetches its next node before visiting, so a visitor may close the
// dialog it visits.
#pragma once

#include <cstdint>
#include <string>

#include "core/GSObject.h"
#include "core/cNameHashTable.h"
#include "core/cPtrList.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgMouseState.h"
#include "platform/win/WinTypes.h"

class DlgContextMenu;
class GSInterpreter;
class ProjFile;
class ResItem;
class ResSys;
class TextItem;
struct IDirect3DDevice8;

// A script hot key: a key code with required key flags and a procedure.
struct DlgHotkey
{
    uint16_t m_uKey = 0;      // compared with the low 16 bits of wParam
    uint8_t m_uValue = 0;     // required flags, stored masked
    uint8_t m_uMask = 0;      // which flags are compared
    GSObject m_Procedure;
    int32_t m_iId = 0;
};

// Key flags of one key message.
enum : uint8_t
{
    DLG_KEYFLAG_CHAR = 1,
    DLG_KEYFLAG_DOWN = 2,
    DLG_KEYFLAG_CTRL = 4,
    DLG_KEYFLAG_ALT = 8,
    DLG_KEYFLAG_SHIFT = 16,
};

class DlgSys
{
public:
    static constexpr int32_t kDesignWidth = 800;
    static constexpr int32_t kDesignHeight = 600;
    static constexpr uint32_t kNameBuckets = 3221;

    DlgSys(GSInterpreter* pInterpreter, void* pSoundDevice, SIZE screen, uint32_t uNameBuckets = kNameBuckets,
           uint32_t uResourceBuckets = 1091, uint32_t uResourceBudget = 2000000);
    virtual ~DlgSys();
    DlgSys(const DlgSys&) = delete;
    DlgSys& operator=(const DlgSys&) = delete;

    GSInterpreter* GetInterpreter() const { return m_pInterpreter; }
    void* GetSoundDevice() const { return m_pSoundDevice; }

    // Sets the mouse scale always, and with apply the screen size, screen
    // rectangle and draw scale, which it also hands to the sprites as their
    // interface scale. A size of 0 or less in an axis keeps the scale 1 there.
    void SetScreenSize(SIZE screen, bool bApply);
    SIZE GetScreenSize() const { return m_ScreenSize; }
    const RECT& GetScreenRect() const { return m_ScreenRect; }
    float GetDrawScaleX() const { return m_fDrawScaleX; }
    float GetDrawScaleY() const { return m_fDrawScaleY; }
    float GetMouseScaleX() const { return m_fMouseScaleX; }
    float GetMouseScaleY() const { return m_fMouseScaleY; }

    // Reads a dialog project; false when it cannot be read.
    bool LoadProject(const char16_t* pPath);
    bool IsLoading() const { return m_bLoading != 0; }
    void SetLoading(bool b) { m_bLoading = b ? 1 : 0; }
    // Applies one [GLOBALS] key of a project (its index in the globals table).
    void ReadGlobal(ProjFile* pProject, int32_t iKey, const char16_t* pValue);

    // The current language's text of a token (a "T_" key), or null.
    static const char16_t* GetTokenText(const char16_t* pToken);
    // Replaces the text library and reloads the token table; a project's
    // folder is looked in first for both (see LoadTextLibraryFile).
    static void LoadTextLibrary(const char16_t* pFileName, const char16_t* pFolder = nullptr);
    static bool HasTextLibrary();

    // ----- interface resources -----------------------------------------------------
    ResSys* GetResSys() const { return m_pResSys; }
    // Creates or finds the resource of the path; the first font becomes the
    // default font when there is none yet.
    ResItem* CreateResource(const char16_t* pPath, int32_t iType);
    ResItem* FindResource(const char16_t* pName) const;
    // Attach or detach by resource name, then mark the item changed and update
    // it; false when no resource has the name (or for a null item).
    bool AssignResource(DlgItem* pItem, const char16_t* pName);
    bool DetachResource(DlgItem* pItem, const char16_t* pName);
    bool DetachResourceType(DlgItem* pItem, int32_t iType);
    // The font of the default text: the named font (empty: none); a name that
    // is not a font changes nothing.
    void SetDefaultFont(const char16_t* pName);
    TextItem* GetDefaultText() const { return m_pDefaultText; }
    ResItem* GetDefaultSound() const;

    // ----- items ------------------------------------------------------------------
    // A widget of the kind (0 panel ... 6 combo box) with the name, not
    // registered; null for another kind.
    DlgItem* NewItem(int32_t iKind, const char16_t* pName);
    // NewItem, then RegisterItem.
    DlgItem* CreateItem(int32_t iKind, const char16_t* pName);
    // Tells the item its owner, appends it to the registered items, names an
    // unnamed item uniquely after its class word and enters the name.
    void RegisterItem(DlgItem* pItem, bool bKeepName = false);
    // Closes, unlinks and deletes a registered item; false for another one.
    bool DeleteItem(DlgItem* pItem);
    // A registered copy of the item and its subtree; null for kinds outside 0..6.
    DlgItem* CopyItem(DlgItem* pItem);
    // The hash (newest of equal names), then with the flag the open trees by
    // name, then the registered item holding the very same text object.
    DlgItem* FindItem(const char16_t* pName, bool bSearchOpenTrees);
    // The name, or prefix + the first free number from its first digit on.
    std::u16string MakeUniqueName(const char16_t* pName);
    bool IsNameTaken(const char16_t* pName);
    // The name hash, kept by DlgItem::SetName.
    void EnterName(DlgItem* pItem);
    void ForgetName(DlgItem* pItem);
    const DlgItemList& RegisteredItems() const { return m_Registered; }

    // ----- dialogs -------------------------------------------------------------------
    // Puts the item on top of the open dialogs and opens its tree; an open
    // item stays where it is.
    bool OpenDialog(DlgItem* pItem);
    // Closes the direct children and the item and takes it off the stack;
    // false when it is not open. Every frame redraws everything, so the
    // clear-rectangle argument changes nothing.
    bool CloseDialog(DlgItem* pItem, bool bClearRect);
    void CloseAll();
    // Closes an open dialog as the script functions do: a closed current
    // dialog gives way to the topmost open one, a closed full-screen dialog
    // to the next. False when the item is not open.
    bool CloseAsScript(DlgItem* pItem);
    // Opens a dialog as the script functions do: it becomes the current
    // dialog, and the full-screen dialog is found again when it covers the
    // screen. False when it cannot be opened.
    bool OpenAsScript(DlgItem* pItem);
    // The topmost open dialog without a parent, or null.
    DlgItem* GetTopDialog();
    // Makes the item's dialog the current page (closing the others unless it
    // is a popup).
    void SetActiveDialog(DlgItem* pItem);
    DlgItem* GetActiveDialog() const { return m_pActiveDialog; }
    void UpdateFullScreenDialog();
    DlgItem* GetFullScreenDialog() const { return m_pFullScreenDialog; }
    bool HasFullScreenDialog() const { return m_pFullScreenDialog != nullptr; }
    void SetFocus(DlgItem* pItem);
    DlgItem* GetFocus() const { return m_pFocus; }
    void TabFocus(bool bShift);
    const DlgItemList& OpenDialogs() const { return m_Open; }

    // Offers an item to the containers of the open trees by its place.
    bool ReparentItem(DlgItem* pItem);
    // Moves the item and its subtree by delta.
    void MoveTree(DlgItem* pItem, const POINT& delta);

    DlgItem* GetHoverItem() const { return m_pMouse->m_pHoverItem; }
    void SetHoverItem(DlgItem* pItem) { m_pMouse->m_pHoverItem = pItem; }
    DlgItem* GetCurrentDialog() const { return m_pCurrentDialog; }
    void SetCurrentDialog(DlgItem* pItem) { m_pCurrentDialog = pItem; }
    DlgItem* GetMouseInfo() const { return m_pMouse->m_pHoverItem; }
    DlgItem* GetHomePage() const { return m_pHomePage; }
    DlgMouseState* GetMouseState() const { return m_pMouse; }
    DlgHelpCtrl* GetHelpCtrl() const { return m_pHelpCtrl; }
    DlgItem* GetHelpItem() const { return m_pHelpItem; }
    bool IsPaused() const { return m_bPaused != 0; }
    void SetPaused(bool b) { m_bPaused = b ? 1 : 0; }
    bool IsTargeting() const { return m_bTargeting != 0; }
    void SetTargeting(bool b) { m_bTargeting = b ? 1 : 0; }
    // Set by the vassal assignment while its portrait is the cursor.
    bool IsAssigning() const { return m_bAssigning != 0; }
    void SetAssigning(bool b) { m_bAssigning = b ? 1 : 0; }
    bool IsDrawing() const { return m_bDrawing != 0; }
    uint8_t GetRedrawWord() const { return m_uRedraw; }
    void SetGridSize(int32_t x, int32_t y) { m_iGridX = x, m_iGridY = y; }
    int32_t GetGridX() const { return m_iGridX; }
    int32_t GetGridY() const { return m_iGridY; }
    // Default help delays in milliseconds.
    void SetDefaultDelay(int32_t iMs) { m_iDefaultDelay = m_iCurrentDelay = iMs; }
    int32_t GetDefaultDelay() const { return m_iDefaultDelay; }
    // The balloon delay in use (30 at start).
    int32_t GetCurrentDelay() const { return m_iCurrentDelay; }

    // Whether an item may take the mouse while the current dialog is modal:
    // inside that dialog's tree, or paused input on a paused game.
    bool IsBlockedByModal(const DlgItem* pItem) const;

    // ----- frame -----------------------------------------------------------------------
    void UpdateFrame();
    void UpdateHover();
    void UpdateHelp();
    // Shows the balloon of the item's help record.
    void ShowItemHelp(DlgItem* pItem);
    // A balloon a script opens, belonging to no item; and hiding it.
    DlgHelp* ShowHelpBalloon(const DlgHelpInfo* pRecord);
    void HideHelpBalloon();
    // Sets a button's state (nothing for another item); true when it changed.
    bool SetButtonState(DlgItem* pItem, int32_t iState, bool bHold);
    bool Draw();

    // Drawing helpers for items.
    bool SetAlphaBlend(int32_t iMode);
    bool SetTextured(bool bOn);
    // The part of the rectangle on the screen, false when they do not meet.
    bool ClipToScreen(const RECT& rect, RECT* pOut) const;

    // ----- project defaults ---------------------------------------------------------
    void SetHomePage(const char16_t* pName);
    void ResolveLinks();
    void SetDefaultSound(const char16_t* pName);
    const char16_t* GetDefaultSoundName() const { return m_pDefaultSound; }

    // ----- input (DlgSysInput.cpp) -----------------------------------------------------
    bool HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // A hot key: its id, or 0 when it cannot be added.
    int32_t AddHotkey(uint16_t uKey, uint8_t uValue, uint8_t uMask, const GSObject& procedure);
    bool RemoveHotkey(int32_t iId);
    DlgHotkey* GetCurrentHotkey() const { return m_pCurrentHotkey; }
    uint8_t GetCurrentKeyFlags() const { return m_uCurrentKeyFlags; }
    bool IsShiftDown() const { return m_bShift != 0; }
    bool IsCtrlDown() const { return m_bCtrl != 0; }
    bool IsAltDown() const { return m_bAlt != 0; }
    const std::u16string& GetCompositionString() const { return m_Composition; }
    // Draws the input-method composition string in the focus's font into a
    // strip at the top left of the screen (the renderer calls it after the
    // dialogs); false, drawing nothing, without a string or a focus with a font.
    bool DrawComposition();
    // Set once an input-method result has arrived.
    bool HasImeResult() const { return m_bImeResult != 0; }
    DlgItem* GetPressedItem() const { return m_pPressedItem; }
    // The context menu shown last (not owned).
    DlgContextMenu* GetContextMenu() const { return m_pContextMenu; }
    void SetContextMenu(DlgContextMenu* pMenu) { m_pContextMenu = pMenu; }
    DlgItem* GetReleasedItem() const { return m_pReleasedItem; }

    bool m_bHold = false;                    // raised while the screen fades out
    bool m_bProgressBarDone = false;         // set when the progress bar ends

private:
    template <typename Visitor>
    void WalkBottomUp(Visitor&& visit, DlgItem* pStart = nullptr);
    template <typename Visitor>
    bool WalkTopDown(Visitor&& visit);
    void ForgetItem(DlgItem* pItem);
    DlgItem* CopyTree(DlgItem* pItem, DlgItem* pParent);
    void SetDrawFilter(const DlgItem* pItem);
    bool RunHotkeys(UINT message, WPARAM wParam);

    GSInterpreter* m_pInterpreter;
    void* m_pSoundDevice;
    DlgItemList m_Registered;
    DlgItemList m_Open;
    cPtrList<DlgHotkey*> m_Hotkeys;
    uint8_t m_uRedraw = 1;
    DlgItem* m_pHomePage = nullptr;
    DlgItem* m_pActiveDialog = nullptr;
    DlgMouseState* m_pMouse = nullptr;
    int32_t m_iGridX = 8;
    int32_t m_iGridY = 8;
    DlgItem* m_pFocus = nullptr;
    DlgHotkey* m_pCurrentHotkey = nullptr;
    uint8_t m_uCurrentKeyFlags = 0;
    DlgHelpCtrl* m_pHelpCtrl = nullptr;
    char16_t* m_pDefaultSound = nullptr;
    uint8_t m_bTargeting = 0;
    uint8_t m_bAssigning = 0;
    cNameHashTable<DlgItem*> m_Names;
    ResSys* m_pResSys = nullptr;
    TextItem* m_pDefaultText = nullptr;

    // State beside the manager's own fields.
    DlgItem* m_pHelpItem = nullptr;
    DlgItem* m_pLastHelpItem = nullptr;
    DlgItem* m_pCurrentDialog = nullptr;
    DlgItem* m_pFullScreenDialog = nullptr;
    uint8_t m_bPaused = 0;
    SIZE m_ScreenSize{kDesignWidth, kDesignHeight};
    RECT m_ScreenRect{0, 0, kDesignWidth, kDesignHeight};
    float m_fDrawScaleX = 1.0f, m_fDrawScaleY = 1.0f;
    float m_fMouseScaleX = 1.0f, m_fMouseScaleY = 1.0f;
    uint8_t m_bDrawing = 0;
    uint8_t m_bShift = 0, m_bCtrl = 0, m_bAlt = 0;
    uint8_t m_bLoading = 0;
    int32_t m_iDefaultDelay = 30;
    int32_t m_iCurrentDelay = 30;
    int32_t m_iNextHotkeyId = 1;
    DlgItem* m_pPressedItem = nullptr;
    DlgItem* m_pReleasedItem = nullptr;
    // The mouse position the hover item was last found for (UpdateHover).
    POINT m_HoverTestPosition{-1, -1};
    std::u16string m_Composition;
    uint8_t m_bImeResult = 0;
    DlgContextMenu* m_pContextMenu = nullptr;
};

extern DlgSys* g_pDlgSys;

// Deletes the dialog system *ppDlgSys holds and makes a new one for the
// screen size; stores it in *ppDlgSys and g_pDlgSys. The budget and resource
// bucket count are the resource manager's.
bool CreateDlgSys(DlgSys** ppDlgSys, GSInterpreter* pInterpreter, IDirect3DDevice8* pDevice, void* pSoundDevice,
                  int32_t width, int32_t height, int32_t resourceBudget, int32_t itemBuckets,
                  int32_t resourceBuckets, int32_t reserved2, int32_t reserved3);
// Deletes the dialog system *ppDlgSys holds and clears it and g_pDlgSys.
void DestroyDlgSys(DlgSys** ppDlgSys);
// Binds the dialog script functions ("Dlg_...", "Res_..." and
// performcontextaction) and their constants into the interpreter's
// systemdict; true (DlgScriptFunctions.cpp).
bool RegisterDlgScriptFunctions(GSInterpreter* pInterpreter);
