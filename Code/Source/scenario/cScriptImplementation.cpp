/*
 * Keeps what a script library has changed in the game and carries that state through saving,
 * loading, ticking and resetting. Save and Load walk the same fields in the same order with no
 * tags between them, so a field added to one has to be added to the other at the same place. Load
 * brings the library back before anything that needs its functions; RestoreAfterLoad must follow
 * it to apply formations and camera animations, and the tutorial dialogs open again in the next
 * Update. Update also runs the waits, the end of a narration, the blinking and the queued
 * unbinding. The save helpers let a library put its own values into the same stream.
 */
#include "scenario/cScriptImplementation.h"

#include "core/NameHash.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/NameHash.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cBaseMap.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cHotType.h"
#include "scenario/cIEScript.h"
#include "scenario/cTriggerLibrary.h"
#include "scenario/cScriptLookups.h"
#include "sound/cSoundManager.h"
#include "shell/util_Game.h"

namespace
{
// The built-in interface stands in whenever no other one is set, so s_pCurrent is never null.
cScriptImplementation s_Interface;
cScriptImplementation* s_pCurrent = &s_Interface;

// Stands for an empty callback name in the save block; a callback really called "NULL" would come
// back as none.
const char* const kNoName = "NULL";

// These signatures must match the library's "save" and "load" exports, which are reached through
// untyped pointers and so are not checked by the compiler.
typedef void (*IELibrarySave)(cByteWriter* pOut);
typedef void (*IELibraryLoad)(cByteReader* pIn);

// --- writing ------------------------------------------------------------------

void WriteNarrow(cByteWriter& out, const std::string& name)
{
    // The reference keeps the temporary alive to the end of the function. An empty name goes out
    // as the five bytes of "NULL" and its closing zero; the zero is what marks the end, as no
    // length is written.
    const std::string& text = name.empty() ? std::string(kNoName) : name;
    out.WriteBytes(text.c_str(), text.size() + 1);
}

// The count is signed here, unlike the unsigned counts of the other lists; ReadIdList expects it
// so.
void WriteIdList(cByteWriter& out, const std::vector<int32_t>& list)
{
    out.WriteS32(int32_t(list.size()));
    for (int32_t id : list)
        out.WriteS32(id);
}

void WriteNames(cByteWriter& out, const std::vector<std::u16string>& names)
{
    out.WriteU32(uint32_t(names.size()));
    for (const std::u16string& name : names)
        out.WriteTextOrNone(name);
}

// A pan saves its velocity and start arrays, the other animations only a rate and the first start
// value, so bPan must be the same here and in ReadAnimation. A stopped animation is just its flag
// and its script reference.
void WriteAnimation(cByteWriter& out, const cScriptImplementation::sCameraAnimation& a, bool bPan, bool& bOk)
{
    out.WriteU8(a.bRunning ? 1 : 0);
    if (a.bRunning)
    {
        if (bPan)
        {
            for (float f : a.afVelocity)
                out.WriteF32(f);
            for (float f : a.afStart)
                out.WriteF32(f);
        }
        else
        {
            out.WriteF32(a.fRate);
            out.WriteF32(a.afStart[0]);
        }
        out.WriteF32(a.fStartTime);
        out.WriteF32(a.fDuration);
    }
    // The reference is written before bOk is looked at, so an earlier failure does not skip it,
    // and a later success does not hide that failure.
    bOk = WriteScriptRef(out, a.pScript) && bOk;
}

// --- reading ------------------------------------------------------------------

bool ReadNarrow(cByteReader& in, std::string& name)
{
    if (!ReadScriptName(in, name))
        return false;
    if (name == kNoName)
        name.clear();
    return true;
}

// A saved callback name, set (and so resolved only when the library named it).
bool ReadCallback(cByteReader& in, cScriptCallback& callback)
{
    std::string name;
    if (!ReadNarrow(in, name))
        return false;
    // A name the library has not registered yet is kept without a function;
    // cScriptCallback::Function looks it up again at each use until it is found.
    if (name.empty())
        callback.Clear();
    else
        callback.Set(name.c_str());
    return true;
}

// Any byte but zero counts as true. b is assigned even when the read fails, so the result has to
// be tested before b is relied on.
bool ReadFlag(cByteReader& in, bool& b)
{
    uint8_t v = 0;
    const bool ok = in.ReadU8(v);
    b = v != 0;
    return ok;
}

// A count of entries of at least minBytes each that the chunk can hold.
bool ReadCount(cByteReader& in, size_t minBytes, uint32_t& count)
{
    // Dividing the remaining bytes avoids the overflow that count * minBytes could have. With 40
    // bytes left and entries of at least 9, a count of 4 passes and 5 is refused, before any list
    // is sized by it.
    return in.ReadU32(count) && count <= in.Remaining() / minBytes;
}

bool ReadIdList(cByteReader& in, std::vector<int32_t>& list)
{
    list.clear();
    int32_t count = 0;
    // A negative count is refused before the cast to size_t would turn it into a huge one.
    if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / 4)
        return false;
    list.resize(size_t(count));
    // The single reads are not tested; the reader remembers a failure, and Failed() answers for
    // all of them below.
    for (int32_t& id : list)
        in.ReadS32(id);
    return !in.Failed();
}

bool ReadNames(cByteReader& in, std::vector<std::u16string>& names)
{
    names.clear();
    uint32_t count = 0;
    // Even an empty text takes the 4 bytes of its length, which makes 4 the smallest entry.
    if (!ReadCount(in, 4, count))
        return false;
    names.resize(count);
    for (std::u16string& name : names)
        if (!in.ReadText(name))
            return false;
    return true;
}

// Counterpart of WriteAnimation. The animation is set to its defaults first, so the values a
// stopped animation or a non-pan one does not save are not left over from before.
bool ReadAnimation(cByteReader& in, cScriptImplementation::sCameraAnimation& a, bool bPan)
{
    a = {};
    if (!ReadFlag(in, a.bRunning))
        return false;
    if (a.bRunning)
    {
        if (bPan)
        {
            for (float& f : a.afVelocity)
                in.ReadF32(f);
            for (float& f : a.afStart)
                in.ReadF32(f);
        }
        else
        {
            in.ReadF32(a.fRate);
            in.ReadF32(a.afStart[0]);
        }
        in.ReadF32(a.fStartTime);
        in.ReadF32(a.fDuration);
    }
    return !in.Failed() && ReadScriptRef(in, a.pScript);
}

void LogScriptStateFailure(const char16_t* pWhat, const std::u16string& path)
{
    LogPrintf(kMessagesLog, u"a", u"cScriptImplementation::Load - %s \"%s\"\n", pWhat, path.c_str());
}
}  // namespace

cScriptImplementation& GetScriptInterface() { return *s_pCurrent; }
// Null puts the built-in interface back. The pointer is kept, not owned: whoever sets an interface
// must set another one before destroying it.
void SetScriptInterface(cScriptImplementation* p) { s_pCurrent = p ? p : &s_Interface; }

// Gives the bare file name of a library path, or an empty string when the path is not directly in
// the library folder. The folder is compared with case; for a path of the folder plus "a.dll" the
// result is "a.dll", for the folder plus "sub\a.dll" it is empty.
std::u16string GetTriggerLibraryName(const std::u16string& path)
{
    const std::u16string folder = kTriggerLibraryFolder;
    // The size test also refuses the folder alone, which would leave an empty name.
    if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
        return {};
    const std::u16string name = path.substr(folder.size());
    // Separators and a colon would lead out of the folder or into a subfolder. Two dots are
    // refused anywhere in the name, so "a..dll" fails too.
    if (name.find_first_of(u"\\/:") != std::u16string::npos || name.find(u"..") != std::u16string::npos)
        return {};
    return name;
}

// ---------------------------------------------------------------------------
// The save block

bool cScriptImplementation::Save(cByteWriter& out)
{
    // Everything is gathered in a separate block and copied to out only when all parts succeeded,
    // so a failed Save adds nothing to the caller's stream.
    cByteWriter block;
    block.WriteS32(kScriptInterfaceVersion);
    const char16_t* pPath = GetTriggerLibraryPath();
    // Without a library the block is just the version and the text "NULL"; Load stops at that
    // text, so nothing may follow it.
    if (!pPath)
    {
        block.WriteText(u"NULL");
        out.WriteBytes(block.Data(), block.Size());
        return true;
    }
    block.WriteText(pPath);
    bool ok = GetEntityRegistry().Save(block);
    // The library writes straight into the block with no length in front, so its "load" must take
    // exactly the bytes its "save" wrote, or everything after them is read from the wrong place.
    if (auto pSave = reinterpret_cast<IELibrarySave>(GetTriggerFunction("save")))
        pSave(&block);
    ok = ok && GetScriptWaitList().Save(block);

    // Only the item's name and the callback's name are saved. The procedures the item had before
    // are taken from the dialogs again when Load binds it.
    block.WriteU32(uint32_t(m_Bindings.size()));
    for (const auto& [pItem, binding] : m_Bindings)
    {
        // A length of zero reads back as an empty text, which Load passes over.
        if (binding.name.empty())
            block.WriteU32(0);
        else
            block.WriteText(binding.name);
        WriteNarrow(block, binding.callback.m_Name);
    }
    WriteNarrow(block, m_DialogCallback.m_Name);
    WriteNarrow(block, m_OkCallback.m_Name);
    WriteNarrow(block, m_CancelCallback.m_Name);
    ok = ok && WriteScriptRef(block, m_pDialogButtonScript) && WriteScriptRef(block, m_pItemClickScript);
    // The order of these flags is the format: a flag is one byte without a name, so exchanging two
    // of them would silently swap their meaning in saved games.
    for (bool b : {m_bTroopMovementDisabled, m_bMiniMapMovementDisabled, m_bFacingDisabled, m_bCompanySelectionDisabled})
        block.WriteU8(b ? 1 : 0);
    WriteIdList(block, m_CompanyListOne);
    WriteIdList(block, m_CompanyListZero);
    block.WriteU8(m_bCompanyDeselectionDisabled ? 1 : 0);
    block.WriteU8(m_bArmySelectionDisabled ? 1 : 0);
    WriteIdList(block, m_ArmyListOne);
    WriteIdList(block, m_ArmyListZero);
    for (bool b : {m_bArmyDeselectionDisabled, m_bBattleViewDisabled, m_bVassalDragDisabled, m_bReservedFlag,
                   m_bKeyboardRestricted, m_bSimulationPaused, m_bCameraControlDisabled})
        block.WriteU8(b ? 1 : 0);
    // The speeds are there only when the flag just written says so; Load tests the same flag
    // before reading them.
    if (m_bCameraControlDisabled)
        for (float f : m_afSavedCameraSpeeds)
            block.WriteF32(f);
    WriteAnimation(block, m_Turn, false, ok);
    WriteAnimation(block, m_Pan, true, ok);
    WriteAnimation(block, m_Zoom, false, ok);
    WriteAnimation(block, m_Tilt, false, ok);

    block.WriteU32(uint32_t(m_BlinkingArmies.size()));
    for (const sBlinkingArmy& a : m_BlinkingArmies)
    {
        block.WriteS32(a.iKnightId);
        block.WriteU8(a.bSteady ? 1 : 0);
    }
    block.WriteU32(uint32_t(m_BlinkingCompanies.size()));
    for (const sBlinkingCompany& c : m_BlinkingCompanies)
    {
        block.WriteS32(c.iCompanyId);
        block.WriteU8(c.bLeaderOnly ? 1 : 0);
        block.WriteU8(c.bSteady ? 1 : 0);
    }
    block.WriteU32(uint32_t(m_TileMarkers.size()));
    for (const sTileMarker& m : m_TileMarkers)
    {
        block.WriteS32(m.x);
        block.WriteS32(m.y);
        block.WriteU8(m.bMapDrawn ? 1 : 0);
        // A map-drawn marker takes 13 bytes, one with an arrow 9: the arrow is a live object and
        // is started anew on loading.
        if (m.bMapDrawn)
            block.WriteS32(m.iData);
    }
    WriteNames(block, m_FlashingButtons);
    block.WriteU32(uint32_t(m_BlinkingParcels.size()));
    for (int32_t i : m_BlinkingParcels)
        block.WriteS32(i);
    // Both sets go out in this order, each with its own count; Load lists them in the same order.
    for (const std::set<int32_t>* pSet : {&m_BorderParcels, &m_BorderRegions})
    {
        block.WriteU32(uint32_t(pSet->size()));
        for (int32_t id : *pSet)
            block.WriteS32(id);
    }
    WriteNames(block, m_DisabledItems);
    ok = ok && WriteScriptRef(block, m_pNarrationScript);
    WriteNarrow(block, m_MapClickCallback.m_Name);
    block.WriteU8(m_bTutorialDialogsLeft ? 1 : 0);
    block.WriteU8(m_bNoButtonDialogShown ? 1 : 0);
    // A dialog's text follows its flag only while the dialog is shown, here and for the one-button
    // dialog below.
    if (m_bNoButtonDialogShown)
        block.WriteText(m_NoButtonText);
    block.WriteU8(m_bOneButtonDialogShown ? 1 : 0);
    if (m_bOneButtonDialogShown)
    {
        block.WriteText(m_OneButtonText);
        block.WriteText(m_OneButtonOkText);
    }
    block.WriteU8(m_bResourceInterfaceUpdate ? 1 : 0);
    block.WriteU32(uint32_t(m_DisabledFormations.size()));
    for (const sDisabledFormation& f : m_DisabledFormations)
    {
        block.WriteS32(f.iCompanyId);
        block.WriteS32(f.iFormation);
    }
    block.WriteU8(m_bScriptGoalComplete ? 1 : 0);
    block.WriteU8(m_bScriptGoalFailed ? 1 : 0);
    if (!ok)
        return false;
    out.WriteBytes(block.Data(), block.Size());
    return true;
}

// Reads what Save wrote and stops with false at the first read that fails; the fields read up to
// then keep their new values. Lists are cleared through the functions that also undo their effect
// on dialogs, buttons and markers, before the saved entries replace them.
bool cScriptImplementation::Load(cByteReader& in)
{
    int32_t iVersion = 0;
    std::u16string path;
    if (!in.ReadS32(iVersion) || !in.ReadText(path))
        return false;
    // With no library saved, the cleared flag makes RestoreAfterLoad do nothing.
    if (path == u"NULL")
    {
        m_bLibraryRestored = false;
        return true;
    }
    // Only the scenario's own library, by a plain name in the library folder.
    const std::u16string name = GetTriggerLibraryName(path);
    if (name.empty() || !NameEqualsNoCase(name.c_str(), gScenarioTriggerLibrary))
    {
        LogScriptStateFailure(u"refuses the library path", path);
        return false;
    }
    // The library has to be in place before the rest is read: its "load" function is looked up
    // next, and the callback names further down are resolved against the functions registered for
    // it.
    UnloadTriggerLibrary();
    if (!LoadTriggerLibrary(path.c_str()) || !IsTriggerLibraryLoaded())
    {
        LogScriptStateFailure(u"cannot load the library", path);
        return false;
    }
    m_bLibraryRestored = true;
    if (!GetEntityRegistry().Load(in))
        return false;
    // The library's function returns nothing, so whether its reads went well is learned from the
    // reader's Failed() below.
    if (auto pLoad = reinterpret_cast<IELibraryLoad>(GetTriggerFunction("load")))
        pLoad(&in);
    if (in.Failed() || !GetScriptWaitList().Load(in))
        return false;

    uint32_t count = 0;
    // Bindings: an item the dialogs do not know is passed over.
    if (!ReadCount(in, 4, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::u16string item;
        std::string callback;
        if (!in.ReadText(item) || !ReadNarrow(in, callback))
            return false;
        // Both texts were read before the item is looked up, so an unknown item does not shift the
        // reading of the next one. An item without a callback is bound all the same, and its
        // events go on to its own procedures.
        if (DlgItem* pItem = item.empty() ? nullptr : scriptlookup::FindDialogItem(item.c_str()))
            BindDialogItemEvents(pItem, callback.empty() ? nullptr : callback.c_str());
    }
    if (!ReadCallback(in, m_DialogCallback) || !ReadCallback(in, m_OkCallback) || !ReadCallback(in, m_CancelCallback) ||
        !ReadScriptRef(in, m_pDialogButtonScript) || !ReadScriptRef(in, m_pItemClickScript))
        return false;
    if (!ReadFlag(in, m_bTroopMovementDisabled) || !ReadFlag(in, m_bMiniMapMovementDisabled) ||
        !ReadFlag(in, m_bFacingDisabled) || !ReadFlag(in, m_bCompanySelectionDisabled) ||
        !ReadIdList(in, m_CompanyListOne) || !ReadIdList(in, m_CompanyListZero) ||
        !ReadFlag(in, m_bCompanyDeselectionDisabled) || !ReadFlag(in, m_bArmySelectionDisabled) ||
        !ReadIdList(in, m_ArmyListOne) || !ReadIdList(in, m_ArmyListZero) ||
        !ReadFlag(in, m_bArmyDeselectionDisabled) || !ReadFlag(in, m_bBattleViewDisabled) ||
        !ReadFlag(in, m_bVassalDragDisabled) || !ReadFlag(in, m_bReservedFlag) ||
        !ReadFlag(in, m_bKeyboardRestricted) || !ReadFlag(in, m_bSimulationPaused) ||
        !ReadFlag(in, m_bCameraControlDisabled))
        return false;
    if (m_bCameraControlDisabled)
    {
        // The speeds are read after this call, so m_afSavedCameraSpeeds ends up with the saved
        // game's values whatever the call leaves there.
        StopPlayerCamera();
        for (float& f : m_afSavedCameraSpeeds)
            in.ReadF32(f);
    }
    if (in.Failed() || !ReadAnimation(in, m_Turn, false) || !ReadAnimation(in, m_Pan, true) ||
        !ReadAnimation(in, m_Zoom, false) || !ReadAnimation(in, m_Tilt, false))
        return false;

    // An entry is at least 4 bytes of ID and 1 of flag; companies have a second flag and so take
    // 6.
    if (!ReadCount(in, 5, count))
        return false;
    m_BlinkingArmies.assign(count, {});
    for (sBlinkingArmy& a : m_BlinkingArmies)
        if (!in.ReadS32(a.iKnightId) || !ReadFlag(in, a.bSteady))
            return false;
    if (!ReadCount(in, 6, count))
        return false;
    m_BlinkingCompanies.assign(count, {});
    for (sBlinkingCompany& c : m_BlinkingCompanies)
        if (!in.ReadS32(c.iCompanyId) || !ReadFlag(in, c.bLeaderOnly) || !ReadFlag(in, c.bSteady))
            return false;
    // Two coordinates and a flag make 9 bytes; the 4 bytes of data come only with map-drawn
    // markers and so do not count towards the minimum.
    if (!ReadCount(in, 9, count))
        return false;
    // Deletes the arrows of the present markers; assigning over the list alone would lose the only
    // pointers to them kept here.
    ClearTileMarkers();
    m_TileMarkers.assign(count, {});
    for (sTileMarker& m : m_TileMarkers)
    {
        if (!in.ReadS32(m.x) || !in.ReadS32(m.y) || !ReadFlag(in, m.bMapDrawn) || (m.bMapDrawn && !in.ReadS32(m.iData)))
            return false;
        // Makes the arrow again from the tile. For a map-drawn marker, or a tile outside the
        // current map, it only leaves the arrow pointer null.
        StartMarkerArrow(m);
    }
    // The names are read into a list of their own because FlashButtons fills m_FlashingButtons
    // itself, leaving out the buttons it cannot find.
    std::vector<std::u16string> flashing;
    if (!ReadNames(in, flashing) || !ReadCount(in, 4, count))
        return false;
    // This also empties the blinking parcels and the border sets, so it must come before they are
    // filled below.
    ClearScriptHighlights();
    FlashButtons(flashing);
    m_BlinkingParcels.assign(count, 0);
    for (int32_t& i : m_BlinkingParcels)
        in.ReadS32(i);
    for (std::set<int32_t>* pSet : {&m_BorderParcels, &m_BorderRegions})
    {
        pSet->clear();
        if (!ReadCount(in, 4, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            int32_t id = 0;
            in.ReadS32(id);
            pSet->insert(id);
        }
    }
    // Makes the items disabled until now selectable again and empties the list; without it they
    // would stay disabled though no longer listed.
    EnableAllDialogItems();
    std::vector<std::u16string> disabled;
    if (in.Failed() || !ReadNames(in, disabled))
        return false;
    for (const std::u16string& name : disabled)
        if (DlgItem* pItem = scriptlookup::FindDialogItem(name.c_str()))
        {
            pItem->SetUnselectable();
            // Only items that were found are listed, so a name the dialogs do not know drops out
            // of the next save.
            m_DisabledItems.push_back(name);
        }
    if (!ReadScriptRef(in, m_pNarrationScript) ||
        !ReadCallback(in, m_MapClickCallback) || !ReadFlag(in, m_bTutorialDialogsLeft) ||
        !ReadFlag(in, m_bNoButtonDialogShown))
        return false;
    if (m_bNoButtonDialogShown && !in.ReadText(m_NoButtonText))
        return false;
    if (!ReadFlag(in, m_bOneButtonDialogShown))
        return false;
    if (m_bOneButtonDialogShown && (!in.ReadText(m_OneButtonText) || !in.ReadText(m_OneButtonOkText)))
        return false;
    // The dialogs open again at the first world tick after the load.
    if (m_bNoButtonDialogShown)
        scriptlookup::SetItemTextKey(u"TINoButtonTextbox", m_NoButtonText);
    if (m_bOneButtonDialogShown)
    {
        scriptlookup::SetItemTextKey(u"TIOneButtonTextbox", m_OneButtonText);
        scriptlookup::SetItemTextKey(u"TIOneButtonOKButton", m_OneButtonOkText);
    }
    if (!ReadFlag(in, m_bResourceInterfaceUpdate) || !ReadCount(in, 8, count))
        return false;
    // The saved formations are only stored here; RestoreAfterLoad disables them one by one.
    ClearDisabledFormations();
    m_DisabledFormations.assign(count, {});
    for (sDisabledFormation& f : m_DisabledFormations)
    {
        in.ReadS32(f.iCompanyId);
        in.ReadS32(f.iFormation);
    }
    if (!ReadFlag(in, m_bScriptGoalComplete))
        return false;
    // Blocks written before the failed flag was saved end here.
    if (in.Remaining() > 0 && !ReadFlag(in, m_bScriptGoalFailed))
        return false;
    return !in.Failed();
}

// Blinking armies and companies are kept by knight and company ID, so they
// are found again as they blink.
void cScriptImplementation::RestoreAfterLoad()
{
    // The flag is set once Load has the library back; without a library there is nothing to apply.
    if (!m_bLibraryRestored)
        return;
    // The entries are moved out first, so the loop does not walk a list that the clearing or
    // SetFormationDisabled may change.
    const std::vector<sDisabledFormation> formations = std::move(m_DisabledFormations);
    ClearDisabledFormations();
    for (const sDisabledFormation& f : formations)
        SetFormationDisabled(f.iCompanyId, f.iFormation, true);
    // The sets are refilled by the two Blink calls. A moved-from set has no guaranteed content, so
    // both are cleared explicitly before that.
    const std::set<int32_t> parcels = std::move(m_BorderParcels), regions = std::move(m_BorderRegions);
    m_BorderParcels.clear();
    m_BorderRegions.clear();
    for (const int32_t id : parcels)
        BlinkParcelBorders(id);
    for (const int32_t id : regions)
        BlinkRegionBorders(id);
    FinishLoadedCameraAnimations();
    // Opening the dialogs is left to the next Update.
    m_bReshowDialogs = true;
}

// Expects one call for each server tick: a second call within the same tick could toggle the
// blinking highlights back.
void cScriptImplementation::Update(float fSeconds)
{
    GetScriptWaitList().Tick(fSeconds);
    // The script held by PlayNarrationAndWait goes on here. If the narration did not start, for
    // instance with sound off, and nothing else plays on the voice stream, it goes on at the next
    // Update instead of waiting forever.
    if (m_pNarrationScript && !GetSoundManager().IsStreamPlaying(kVoiceStream))
        scriptlookup::ReleaseScript(m_pNarrationScript);
    const cServerGame& server = GetServerGame();
    // At 15 ticks a second the half is 7, so the highlights toggle at ticks 0, 7, 14, 21 and so
    // on. At 1 tick a second the half is 0, and the test keeps the remainder from dividing by
    // zero.
    const int32_t iHalfSecond = server.m_iTicksPerSecond / 2;
    if (iHalfSecond > 0 && server.m_iTick % iHalfSecond == 0)
        ToggleBlinkingHighlights();
    // ReleaseClickWait queues items instead of unbinding them, because it runs inside the very
    // event handler that unbinding may destroy. An item queued twice does no harm: the second call
    // finds no binding and returns. The pointer serves only as a key until the item's name has
    // been checked.
    const std::vector<DlgItem*> unbind = std::move(m_UnbindQueue);
    m_UnbindQueue.clear();
    for (DlgItem* pItem : unbind)
        UnbindDialogItem(pItem);
    if (m_bReshowDialogs)
    {
        // Cleared before the dialogs are opened, so this happens once for each load.
        m_bReshowDialogs = false;
        if (m_bNoButtonDialogShown)
            OpenTutorialNoButtonDialog();
        if (m_bOneButtonDialogShown)
            OpenTutorialOneButtonDialog();
        HideFormationButtons();
    }
}

void cScriptImplementation::Reset()
{
    StopNarration();
    // Each call erases the binding it is given, so the loop ends; begin() is taken anew since the
    // erased entry's iterator is no longer valid.
    while (!m_Bindings.empty())
        UnbindDialogItem(m_Bindings.begin()->first);
    m_UnbindQueue.clear();
    m_DialogCallback.Clear();
    m_OkCallback.Clear();
    m_CancelCallback.Clear();
    m_ArmyListOne.clear();
    m_ArmyListZero.clear();
    // Held scripts are dropped here, not released: they must not go on while the state is being
    // cleared.
    m_pDialogButtonScript = nullptr;
    m_pItemClickScript = nullptr;
    m_bTroopMovementDisabled = m_bMiniMapMovementDisabled = m_bFacingDisabled = m_bArmyDeselectionDisabled = false;
    m_CompanyListOne.clear();
    m_CompanyListZero.clear();
    m_bArmySelectionDisabled = m_bCompanyDeselectionDisabled = m_bCompanySelectionDisabled = false;
    EnableCameraControl(true);
    m_bBattleViewDisabled = m_bVassalDragDisabled = m_bTabKeyDisabled = m_bKeyboardRestricted = false;
    m_bSimulationPaused = false;
    // Starts as true, unlike the flags around it.
    m_bReservedFlag = true;
    m_Turn = m_Pan = m_Zoom = m_Tilt = sCameraAnimation{};
    ClearTileMarkers();
    StopBlinkingUnits();
    // Takes the highlight off the border posts while the border sets still name them, then empties
    // the sets.
    StopAllHighlights();
    EnableAllDialogItems();
    m_pNarrationScript = nullptr;
    m_MapClickCallback.Clear();
    m_bTutorialDialogsLeft = true;
    // The shown flags decide on closing, so they are still needed here; the close functions clear
    // them.
    if (m_bNoButtonDialogShown)
        CloseNoButtonDialog();
    if (m_bOneButtonDialogShown)
        CloseTutorialOneButtonDialog();
    m_NoButtonText.clear();
    m_OneButtonText.clear();
    m_OneButtonOkText.clear();
    m_bScriptGoalComplete = m_bScriptGoalFailed = false;
    ClearDisabledFormations();
    SetBattleInterfaceScripted(false);
    EnableResourceInterfaceUpdate(true);
    m_bLibraryRestored = m_bReshowDialogs = false;
    // Comes last, when the script pointers held above are already cleared, so none of them is left
    // pointing to a deleted script.
    if (cEntity* pWorld = GetEntityRegistry().GetWorld())
        pWorld->DeleteAllScripts();
}

// A failed goal counts as complete too. Callers that see IsScriptGoalComplete return true must ask
// IsScriptGoalFailed to tell failure from success.
bool cScriptImplementation::FailScriptGoal()
{
    m_bScriptGoalComplete = true;
    m_bScriptGoalFailed = true;
    return true;
}

void cScriptImplementation::RegisterScriptBuilder(const char* pName)
{
    RegisterTriggerFunction(pName);
}

// To be called before a script is destroyed, so that no held pointer outlives it. Every slot is
// compared, as one script may be held in several; the wait list is not touched here.
void cScriptImplementation::ForgetScript(const cIEScript* pScript)
{
    for (cIEScript** pp : {&m_pDialogButtonScript, &m_pItemClickScript, &m_pNarrationScript, &m_Turn.pScript,
                           &m_Pan.pScript, &m_Zoom.pScript, &m_Tilt.pScript})
        if (*pp == pScript)
            *pp = nullptr;
}

// ---------------------------------------------------------------------------
// Save helpers

void cScriptImplementation::LoadTilePos(cTilePos* pPos, cByteReader* pIn)
{
    // The position changes only when both coordinates were read, so a short stream does not leave
    // a new x with an old y.
    int32_t x = 0, y = 0;
    if (pPos && pIn && pIn->ReadS32(x) && pIn->ReadS32(y))
        *pPos = {x, y};
}
// Takes no bytes from the stream, just as SaveDirtyInt writes none; the two must stay alike or the
// values after them would shift.
void cScriptImplementation::LoadDirtyInt(cDirtyInt*, cByteReader*) {}
void cScriptImplementation::LoadHotFloat(cHotFloat* pValue, cByteReader* pIn)
{
    // The value is read into a local and handed over through Set only on success, so a failed read
    // leaves the variable as it was.
    float f = 0.0f;
    if (pValue && pIn && pIn->ReadF32(f))
        pValue->Set(f);
}
void cScriptImplementation::LoadTimerInt(cTimerInt* pValue, cByteReader* pIn)
{
    // The timer reads its own format, matching the Save it is given in SaveTimerInt.
    if (pValue && pIn)
        pValue->Load(*pIn);
}
void cScriptImplementation::LoadPeriodicInt(cPeriodicInt* pValue, cByteReader* pIn)
{
    if (pValue && pIn)
        pValue->Load(*pIn);
}
void cScriptImplementation::LoadHotInt(cHotInt* pValue, cByteReader* pIn)
{
    int32_t i = 0;
    if (pValue && pIn && pIn->ReadS32(i))
        pValue->Set(i);
}
void cScriptImplementation::LoadBool(bool* pValue, cByteReader* pIn)
{
    if (pValue && pIn)
        ReadFlag(*pIn, *pValue);
}
void cScriptImplementation::LoadDouble(double* pValue, cByteReader* pIn)
{
    if (pValue && pIn)
        pIn->ReadF64(*pValue);
}
void cScriptImplementation::LoadUInt(unsigned* pValue, cByteReader* pIn)
{
    uint32_t u = 0;
    if (pValue && pIn && pIn->ReadU32(u))
        *pValue = u;
}
void cScriptImplementation::LoadInt(int* pValue, cByteReader* pIn)
{
    int32_t i = 0;
    if (pValue && pIn && pIn->ReadS32(i))
        *pValue = i;
}
// Each save helper writes what the load helper of the same type reads. A null value writes nothing
// and its load reads nothing, so a library has to pass null on both sides or on neither.
void cScriptImplementation::SaveTilePos(const cTilePos* pPos, cByteWriter* pOut)
{
    if (pPos && pOut)
    {
        pOut->WriteS32(pPos->x);
        pOut->WriteS32(pPos->y);
    }
}
void cScriptImplementation::SaveDirtyInt(const cDirtyInt*, cByteWriter*) {}
void cScriptImplementation::SaveHotFloat(const cHotFloat* pValue, cByteWriter* pOut)
{
    if (pValue && pOut)
        pOut->WriteF32(pValue->Get());
}
void cScriptImplementation::SaveTimerInt(const cTimerInt* pValue, cByteWriter* pOut)
{
    // The cast is there to call the value's own Save through the const pointer the library hands
    // in.
    if (pValue && pOut)
        const_cast<cTimerInt*>(pValue)->Save(*pOut);
}
void cScriptImplementation::SavePeriodicInt(const cPeriodicInt* pValue, cByteWriter* pOut)
{
    if (pValue && pOut)
        const_cast<cPeriodicInt*>(pValue)->Save(*pOut);
}
void cScriptImplementation::SaveHotInt(const cHotInt* pValue, cByteWriter* pOut)
{
    if (pValue && pOut)
        pOut->WriteS32(pValue->Get());
}
void cScriptImplementation::SaveBool(const bool* pValue, cByteWriter* pOut)
{
    if (pValue && pOut)
        pOut->WriteU8(*pValue ? 1 : 0);
}
void cScriptImplementation::SaveDouble(const double* pValue, cByteWriter* pOut)
{
    if (pValue && pOut)
        pOut->WriteF64(*pValue);
}
void cScriptImplementation::SaveUInt(const unsigned* pValue, cByteWriter* pOut)
{
    if (pValue && pOut)
        pOut->WriteU32(*pValue);
}
void cScriptImplementation::SaveInt(const int* pValue, cByteWriter* pOut)
{
    if (pValue && pOut)
        pOut->WriteS32(*pValue);
}

// ---------------------------------------------------------------------------
// Variables, entities, waits

cHotType* cScriptImplementation::CreateHotVariable(const char* pName, const char* pTypeName)
{
    return CreateHotType(FindHotTypeName(pTypeName), pName);
}

void cScriptImplementation::DeleteHotVariable(const char* pTypeName, cHotType* pValue)
{
    // With an unknown type name the value is not deleted and stays with the caller.
    if (FindHotTypeName(pTypeName) < 0 || !pValue)
        return;
    // Taken off the registry's changed values before the delete, so the registry is not left with
    // a pointer to freed memory.
    GetEntityRegistry().RemoveChangedValue(pValue);
    delete pValue;
}

cEntity* cScriptImplementation::GetEntity(const char* pName)
{
    return GetEntityRegistry().GetEntity(pName);
}

int32_t cScriptImplementation::Wait(float fSeconds, cIEScript* pScript)
{
    // The wait list counts the time down in Update and is saved with the block, so a wait carries
    // over into a loaded game.
    return GetScriptWaitList().Add(fSeconds, pScript);
}

// ---------------------------------------------------------------------------
// The script goal

bool cScriptImplementation::IsScriptGoalComplete() const { return m_bScriptGoalComplete; }
bool cScriptImplementation::IsScriptGoalFailed() const { return m_bScriptGoalFailed; }
// Leaves the failed flag alone: a goal that has failed stays failed when it is completed
// afterwards, until Reset or a load changes it.
void cScriptImplementation::CompleteScriptGoal() { m_bScriptGoalComplete = true; }
void cScriptImplementation::Nop() {}
void cScriptImplementation::DebugPrint(const char*) {}
void cScriptImplementation::SetDebugLevel(int32_t) {}
