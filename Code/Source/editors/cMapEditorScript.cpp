// The map editor's script functions: the editor dialogs' scripts set the
// edit mode, tools, brushes and elevation, undo, keep castle layouts and fill
// the object palettes through them.
#include <string>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSlider.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "editors/cRiverEditor.h"
#include "maps/cMapObjectDatabase.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/ShellUtil.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
// Ends in a separator because the save and load paths append the file name directly to it.
constexpr const char16_t* kUserCastleFolder = u"User Defined Castles\\";
// Event number of the queued call by which SF_save_layout asks about overwriting a file.
constexpr int32_t kOverwriteLayoutCall = 55;
constexpr int32_t kResBitmap = 1;

// One number operand in its integer form; a missing one (error 6) or one of
// another type (error 14) reports the function's error text when it has one.
bool PopEditorInt(GSInterpreter* p, int32_t& out, const char16_t* pError)
{
    // The count is read before the pop, because the pop itself changes it. It separates a missing
    // operand from one of the wrong type, so error 14 is raised only for the latter.
    const bool had = p->OperandCount() > 0;
    const GSObject o = p->PopObject();
    if (had && GSObject::ToInteger(o, out))
        return true;
    if (had)
        p->RaiseErrorCode(14);
    if (pError)
        p->ReportError(pError);
    return false;
}

// The same in its float form.
bool PopEditorReal(GSInterpreter* p, float& out, const char16_t* pError)
{
    const bool had = p->OperandCount() > 0;
    const GSObject o = p->PopObject();
    int32_t i = 0, fixed = 0;
    // ToNumbers fills three forms of the value at once; only the float is kept, and the integer
    // and fixed results are dropped.
    if (had && GSObject::ToNumbers(o, i, fixed, out))
        return true;
    if (had)
        p->RaiseErrorCode(14);
    if (pError)
        p->ReportError(pError);
    return false;
}

cMapEditor& Editor() { return GetMapEditor(); }

// Gives null both when the dialog system does not exist and when it has no such item, so a
// non-null result also proves that g_pDlgSys can be used.
DlgItem* FindEditorItem(const char16_t* pName) { return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr; }

// A layout name cut at its first '.'.
std::u16string LayoutStem(const char16_t* pName)
{
    std::u16string name(pName);
    if (const size_t dot = name.find(u'.'); dot != std::u16string::npos)
        name.resize(dot);
    return name;
}

// The layout list read anew and the file dialog closed.
void AfterLayoutSaved()
{
    cCastleLayoutList::Get().LoadAll();
    // The g_pDlgSys call needs no null test of its own, since FindEditorItem finds nothing without
    // a dialog system.
    if (DlgItem* pFile = FindEditorItem(u"FileDlg"); pFile && pFile->IsOpen())
        g_pDlgSys->CloseDialog(pFile, true);
}

// A name the player typed that cannot be a file name: the invalid-name box.
bool RefuseLayoutName(const char16_t* pName)
{
    if (!IsInvalidFileName(pName, true))
        return false;
    const char16_t* pText = DlgSys::GetTokenText(u"T_ERROR_FilenameInvalidChars");
    ShowOkMessageBox(pText ? pText : u"T_ERROR_FilenameInvalidChars", false, false);
    return true;
}

// Operands come off the stack last first, so a script gives the mode and then the on flag. The
// mode is popped even when switching off, which keeps the stack balanced, but then it is ignored
// and mode 0 is set.
int32_t SF_seteditmode(GSInterpreter* p)
{
    int32_t on = 0, mode = 0;
    if (!PopEditorInt(p, on, u"SF_seteditmode") || !PopEditorInt(p, mode, u"SF_seteditmode"))
        return 0;
    if (on != 0)
    {
        // Entering a mode also drops the preview and the edit name left from earlier editing.
        gGame.SetMapEditorMode(mode);
        Editor().ReleasePreview();
        Editor().ClearEditName();
    }
    else
    {
        // Leaving the editor also turns the road display off, undoing whatever
        // SF_toggle_show_roads had set.
        gShowRoads = 0;
        gGame.SetMapEditorMode(0);
    }
    return 0;
}

int32_t SF_geteditmode(GSInterpreter* p)
{
    p->PushInteger(gGame.IsMapEditorActive());
    return 0;
}

int32_t SF_geteditcastlecomponent(GSInterpreter* p)
{
    p->PushInteger(Editor().m_iEditCastleComponent);
    return 0;
}

int32_t SF_seteditcastlecomponent(GSInterpreter* p)
{
    int32_t n;
    if (PopEditorInt(p, n, u"SF_seteditcastlecomponent"))
        Editor().m_iEditCastleComponent = n;
    return 0;
}

int32_t SF_geteditcastlecomponentrotation(GSInterpreter* p)
{
    p->PushInteger(Editor().m_iEditCastleComponentRotation);
    return 0;
}

int32_t SF_seteditcastlecomponentrotation(GSInterpreter* p)
{
    int32_t n;
    if (PopEditorInt(p, n, nullptr))
        Editor().m_iEditCastleComponentRotation = n;
    return 0;
}

int32_t SF_getbrushmode(GSInterpreter* p)
{
    p->PushInteger(Editor().m_cBrushSize);
    return 0;
}

int32_t SF_setbrushmode(GSInterpreter* p)
{
    int32_t n;
    // The pop is tested first so that n is never read unset. Sizes 0 to 4 are accepted, the same
    // range as the indices into m_Brushes; other values leave the size as it was.
    if (PopEditorInt(p, n, u"SF_setbrushmode") && n >= 0 && n < 5)
        Editor().m_cBrushSize = int8_t(n);
    return 0;
}

int32_t SF_setbrushshape(GSInterpreter* p)
{
    int32_t s;
    if (!PopEditorInt(p, s, nullptr))
        return 0;
    cMapEditor& editor = Editor();
    // The old shape is kept so that the panel's picture is swapped only when the requested shape
    // differs from it.
    const int32_t before = editor.m_iBrushShape;
    if (s >= 0 && s < 2)
        editor.m_iBrushShape = s;
    if (s != before && g_pDlgSys)
        if (DlgItem* pPanel = FindEditorItem(u"Map_Editor_Brush_Gfx"))
        {
            // The old bitmap is detached before the new one is assigned, so the panel does not
            // keep both.
            g_pDlgSys->DetachResourceType(pPanel, kResBitmap);
            g_pDlgSys->AssignResource(pPanel, s == 0 ? u"mapeditor_brushes_round" : u"mapeditor_brushes_square");
        }
    return 0;
}

// A script gives the brush index, the diameter and a third number, popped here in reverse. The
// third must be present and numeric, though its value has no effect.
int32_t SF_setbrushsize(GSInterpreter* p)
{
    int32_t unused, diameter, index;
    if (!PopEditorInt(p, unused, u"SF_setbrushsize") || !PopEditorInt(p, diameter, u"SF_setbrushsize") ||
        !PopEditorInt(p, index, u"SF_setbrushsize"))
        return 0;
    cMapEditor& editor = Editor();
    if (index >= 0 && index < 5)
        editor.m_Brushes[index].m_iDiameter = diameter;
    // The brush is rebuilt after its diameter is stored, so that the rebuild sees the new value.
    editor.RebuildBrush(index);
    return 0;
}

int32_t SF_setbrushelevation(GSInterpreter* p)
{
    int32_t a, b;
    if (PopEditorInt(p, b, u"SF_setbrushelevation"))
        PopEditorInt(p, a, u"SF_setbrushelevation");
    return 0;
}

int32_t SF_seteditorelevation(GSInterpreter* p)
{
    float e;
    if (!PopEditorReal(p, e, u"SF_seteditorelevation"))
        return 0;
    Editor().m_fEditorElevation = e;
    // The field keeps the fraction while the reading is cut toward zero: 3.7 is stored as 3.7 and
    // shown as 3, and -3.7 is shown as -3.
    Editor().ShowElevationReading(int32_t(e));
    return 0;
}

int32_t SF_geteditorelevation(GSInterpreter* p)
{
    p->PushReal(Editor().m_fEditorElevation);
    return 0;
}

// Sets or clears bits in m_iEditActions and leaves the others alone. With actions 1, switching bit
// 4 on gives 5, and switching it off again gives 1.
int32_t SF_seteditaction(GSInterpreter* p)
{
    int32_t on, bit;
    if (!PopEditorInt(p, on, u"SF_seteditaction") || !PopEditorInt(p, bit, u"SF_seteditaction"))
        return 0;
    cMapEditor& editor = Editor();
    // Deleting a river is a command carried out at once, not a state: its bit is not stored and
    // the on flag is ignored. The editor goes on with the river properties action set.
    if (bit == EDIT_RIVER_DELETE)
    {
        editor.DeleteCurrentRiver();
        editor.m_iEditActions |= EDIT_RIVER_PROPERTIES;
    }
    else if (on != 0)
        editor.m_iEditActions |= bit;
    else
        editor.m_iEditActions &= ~bit;
    return 0;
}

int32_t SF_cleareditaction(GSInterpreter*)
{
    // The river editor must leave its mode before the actions are zeroed, because the properties
    // bit is what tells that it has to.
    if (Editor().m_iEditActions & EDIT_RIVER_PROPERTIES)
        Editor().m_pRiverEditor->LeaveMode();
    Editor().m_iEditActions = 0;
    return 0;
}

int32_t SF_iseditaction(GSInterpreter* p)
{
    int32_t bit;
    // True if at least one of the asked bits is set: with actions 2, asking for 3 answers true. A
    // bad operand pushes no answer.
    if (PopEditorInt(p, bit, u"SF_iseditaction"))
        p->PushBool((bit & Editor().m_iEditActions) != 0);
    return 0;
}

int32_t SF_setspritetypeid(GSInterpreter* p)
{
    int32_t n;
    if (PopEditorInt(p, n, u"SF_setspritetypeid"))
        Editor().m_iSpriteTypeID = n;
    return 0;
}

int32_t SF_getspritetypeid(GSInterpreter* p)
{
    p->PushInteger(Editor().m_iSpriteTypeID);
    return 0;
}

int32_t SF_seteditordensity(GSInterpreter* p)
{
    int32_t n;
    if (PopEditorInt(p, n, nullptr))
        Editor().m_iEditorDensity = n;
    return 0;
}

int32_t SF_undoedit(GSInterpreter*)
{
    Editor().m_pUndo->DoUndo();
    return 0;
}

int32_t SF_canundoedit(GSInterpreter* p)
{
    p->PushInteger(Editor().m_pUndo->CanUndo() ? 1 : 0);
    return 0;
}

int32_t SF_clearundo(GSInterpreter*)
{
    Editor().m_pUndo->Clear();
    return 0;
}

int32_t SF_editcallback(GSInterpreter* p)
{
    const GSObject o = p->PopObject();
    // A null object is refused and reported, so the callback set earlier stays in place.
    if (o.IsNull())
    {
        p->ReportError(u"SF_editcallback");
        return 0;
    }
    Editor().m_EditCallback = o;
    return 0;
}

int32_t SF_toggle_show_roads(GSInterpreter*)
{
    gShowRoads = gShowRoads ? 0 : 1;
    return 0;
}

int32_t SF_get_castle_script_dir(GSInterpreter* p)
{
    p->PushString(u"User Defined Castles");
    return 0;
}

// Saves the layout under the player's typed name in the user castle folder. A new file is written
// at once; for an existing one only a question is queued and nothing is saved here, the writing
// being left to SF_do_save_layout.
int32_t SF_save_layout(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    if (!pName || RefuseLayoutName(pName))
        return 0;
    const std::u16string name = LayoutStem(pName);
    // A typed "keep.old" gives "User Defined Castles\keep.cas".
    const std::u16string path = WFormat(u"%s%s%s", kUserCastleFolder, name.c_str(), u".cas");
    if (cFileSystem::Exists(path))
    {
        auto pRecord = std::make_unique<DialogCallRecord>();
        pRecord->Init(nullptr);
        // The call carries two texts: the question with the layout's name filled in, then the full
        // path, which is the form SF_do_save_layout takes.
        pRecord->m_iEvent = kOverwriteLayoutCall;
        pRecord->m_iArgCount = 2;
        pRecord->m_Args[0].m_uType = kDialogArgText;
        const char16_t* pQuestion = DlgSys::GetTokenText(u"T_Overwrite_File");
        pRecord->m_Args[0].m_Text = WFormat(pQuestion ? pQuestion : u"T_Overwrite_File", name.c_str());
        pRecord->m_Args[1].m_uType = kDialogArgText;
        pRecord->m_Args[1].m_Text = path;
        // Put at the front, so it comes ahead of calls already waiting. The record's ownership
        // moves to the queue.
        g_DialogCallQueue.PushFront(std::move(pRecord));
        return 0;
    }
    cMapEditor& editor = Editor();
    // The dirty mark is cleared only if a layout exists and its save succeeded. The list is
    // reloaded and the file dialog closed either way.
    if (editor.m_pCastleLayout && editor.m_pCastleLayout->Save(path.c_str()))
        editor.m_bLayoutDirty = 0;
    AfterLayoutSaved();
    return 0;
}

// Takes a complete path instead of a name, so no folder or extension is added, and it writes
// without asking about an existing file.
int32_t SF_do_save_layout(GSInterpreter* p)
{
    const char16_t* pPath = p->PopString();
    cMapEditor& editor = Editor();
    if (pPath && editor.m_pCastleLayout)
        editor.m_pCastleLayout->Save(std::u16string(pPath).c_str());
    AfterLayoutSaved();
    editor.m_bLayoutDirty = 0;
    return 0;
}

int32_t SF_load_layout(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    // The name is checked as a saved one is: it names a file of the folder.
    if (!pName || RefuseLayoutName(pName))
        return 0;
    // The path is built as in SF_save_layout, so the same typed name finds the file that was saved
    // under it.
    const std::u16string path = WFormat(u"%s%s.cas", kUserCastleFolder, LayoutStem(pName).c_str());
    cMapEditor& editor = Editor();
    editor.LoadLayout(path.c_str());
    // A layout just loaded has no unsaved changes.
    editor.m_bLayoutDirty = 0;
    return 0;
}

int32_t SF_clear_layout(GSInterpreter*)
{
    if (Editor().m_pCastleLayout)
        Editor().m_pCastleLayout->Reset();
    return 0;
}

int32_t SF_destroybattleserver(GSInterpreter*)
{
    Editor().DestroyBattleServer();
    return 0;
}

// Passes the script's number on with -1 as the second argument, and pushes what FillMapObjectList
// returns. Without a valid operand nothing is pushed.
int32_t SF_fillmapobjectslist(GSInterpreter* p)
{
    int32_t n;
    if (PopEditorInt(p, n, nullptr))
        p->PushInteger(Editor().FillMapObjectList(n, -1));
    return 0;
}

int32_t SF_fillothermapobjectslist(GSInterpreter* p)
{
    int32_t n;
    // The operand only chooses between two fixed fills: nonzero gives 9 as the second argument,
    // zero gives 10.
    if (PopEditorInt(p, n, nullptr))
        p->PushInteger(n != 0 ? Editor().FillMapObjectList(0, 9) : Editor().FillMapObjectList(0, 10));
    return 0;
}

int32_t SF_getmapobjectbuttonname(GSInterpreter* p)
{
    int32_t i;
    if (!PopEditorInt(p, i, nullptr))
        return 0;
    const std::vector<const char*>& list = Editor().m_ObjectList;
    // The sign is tested before the cast, so a negative index cannot turn into a huge unsigned
    // one. A listed name that the database does not know gives null as well, and so also an empty
    // text.
    const cMapObjectType* pType =
        i >= 0 && size_t(i) < list.size() ? GetMapObjectDatabase().FindObjectTypeByName(list[size_t(i)]) : nullptr;
    // An entry outside the list has no button: an empty text.
    p->PushString(pType ? pType->buttonText.c_str() : u"");
    return 0;
}

// Takes the elevation from the edit box's text instead of an operand, then moves the slider and
// the reading to match. Without the box or its text nothing changes.
int32_t SF_SetExactElevationFromMapEd(GSInterpreter*)
{
    const DlgItem* pBox = FindEditorItem(u"Map_Editor_ElevationDefine_Edit");
    const char16_t* pText = pBox ? pBox->GetText() : nullptr;
    if (!pText)
        return 0;
    const int32_t v = LeadingInteger(pText);
    // Values from -10 to 40 are accepted, both ends included; others are ignored without a
    // message.
    if (v < -10 || v > 40)
        return 0;
    if (DlgItem* pSlider = FindEditorItem(u"Map_Editor_Elevation_Height");
        pSlider && pSlider->GetItemType() == DLG_KIND_SLIDER)
        static_cast<DlgSlider*>(pSlider)->SetPosition(v + 10);
    Editor().ShowElevationReading(v);
    return 0;
}

}  // namespace

// Pairs each name as scripts write it with its handler; the two can differ, as in "canundoedit?".
// The null pair marks the end, so new entries go before it.
const GSOperatorEntry g_MapEditorFunctions[] = {
    {"seteditmode", SF_seteditmode},
    {"geteditmode", SF_geteditmode},
    {"geteditcastlecomponent", SF_geteditcastlecomponent},
    {"seteditcastlecomponent", SF_seteditcastlecomponent},
    {"geteditcastlecomponentrotation", SF_geteditcastlecomponentrotation},
    {"seteditcastlecomponentrotation", SF_seteditcastlecomponentrotation},
    {"getbrushmode", SF_getbrushmode},
    {"setbrushmode", SF_setbrushmode},
    {"setbrushshape", SF_setbrushshape},
    {"setbrushsize", SF_setbrushsize},
    {"setbrushelevation", SF_setbrushelevation},
    {"seteditorelevation", SF_seteditorelevation},
    {"geteditorelevation", SF_geteditorelevation},
    {"seteditaction", SF_seteditaction},
    {"cleareditaction", SF_cleareditaction},
    {"iseditaction", SF_iseditaction},
    {"setspritetypeid", SF_setspritetypeid},
    {"getspritetypeid", SF_getspritetypeid},
    {"seteditordensity", SF_seteditordensity},
    {"undoedit", SF_undoedit},
    {"canundoedit?", SF_canundoedit},
    {"clearundo", SF_clearundo},
    {"editcallback", SF_editcallback},
    {"toggle_show_roads", SF_toggle_show_roads},
    {"get_castle_script_dir", SF_get_castle_script_dir},
    {"save_layout", SF_save_layout},
    {"do_save_layout", SF_do_save_layout},
    {"load_layout", SF_load_layout},
    {"clear_layout", SF_clear_layout},
    {"destroybattleserver", SF_destroybattleserver},
    {"fillmapobjectslist", SF_fillmapobjectslist},
    {"fillothermapobjectslist", SF_fillothermapobjectslist},
    {"getmapobjectbuttonname", SF_getmapobjectbuttonname},
    {"SetExactElevationFromMapEd", SF_SetExactElevationFromMapEd},
    {nullptr, nullptr},
};

