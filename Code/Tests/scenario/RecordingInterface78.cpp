// The recording interface's version-78 side: the one file of the tests that
// sees the interface in the older order (it is compiled alone, outside any
// unity batch, and that view of the class has a name of its own), so that the
// library calls land on the operations it was built for.
#define IE_SCRIPT_INTERFACE_VERSION 78

#include "scenario/RecordingInterface78.h"
#include "scenario/VirtualSlot.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <list>

#include "core/ByteStream.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cHotType.h"
#include "scenario/cIEScript.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cScriptInterface.h"

// These checks depend on the version macro being set before the first include. If a header had
// already brought in the interface with another order, the overrides in sImpl would fill different
// virtual slots and a library call would land on the wrong operation. The build stops here
// instead.
static_assert(kScriptInterfaceTableVersion == 78, "the recorder offers the older order");
// An operation added to or taken from the older order changes this count, which is the signal to
// bring sImpl and the hand-written list in SlotOf into line.
static_assert(kScriptInterfaceOperationCount == 196, "the older order has two operations fewer");

namespace scripttest
{
// Builds the one text form that CallTexts, Called and CalledInOrder compare, so a change of
// punctuation here breaks every expectation written as text. SelectCompany with 7 gives
// "SelectCompany(7)", and two arguments are parted by a comma and a space, as in
// "EnablePlayerAI(1, true)".
std::string sRecordedCall::Text() const
{
    // A call without recorded arguments is its bare name, "ClearSelection" and not
    // "ClearSelection()". Some operations also leave out a pointer they were given, so a bare name
    // does not prove that the call had no parameters.
    if (args.empty())
        return name;
    std::string text = name + "(";
    for (size_t i = 0; i < args.size(); ++i)
        text += (i ? ", " : "") + args[i];
    return text + ")";
}

// Arguments are kept only as text, so a number is parsed back on demand. "12" gives 12, while
// "1.5", "true" and "null" give 0, the same as an index past the end. A test that must tell a real
// 0 from a missing argument has to look at args itself.
int32_t sRecordedCall::Int(size_t i) const
{
    if (i >= args.size())
        return 0;
    char* pEnd = nullptr;
    const long l = std::strtol(args[i].c_str(), &pEnd, 10);
    // The whole text must be consumed: for "1.5" parsing stops at the point, *pEnd is '.', and the
    // result is 0 rather than 1.
    return pEnd && *pEnd == 0 ? int32_t(l) : 0;
}

namespace
{
// The Arg overloads decide how each kind of argument reads in a recorded call. They must stand
// before the template Note, since for built-in types a template finds only the functions declared
// ahead of it. A pointer type with no fitting overload would turn silently into bool and be
// recorded as "true", so a new pointer type needs its own overload.
std::string Arg(const char* p) { return p ? p : "null"; }
std::string Arg(bool b) { return b ? "true" : "false"; }
std::string Arg(int32_t i) { return std::to_string(i); }
std::string Arg(unsigned u) { return std::to_string(u); }
// Six significant digits hide the rounding of a float: 0.1f widened to double is about
// 0.100000001, yet reads "0.1", and 2.0 reads "2". Values that differ only beyond the sixth digit
// give the same text, and large ones turn to exponent form, 1234567 becoming "1.23457e+06".
std::string Arg(double d)
{
    char ac[32];
    std::snprintf(ac, sizeof ac, "%g", d);
    return ac;
}
std::string Arg(float f) { return Arg(double(f)); }
// A tile at x 5, y 6 reads "(5, 6)" and counts as one argument, although its text holds the same
// comma that parts arguments.
std::string Arg(const cTilePos* p)
{
    return p ? "(" + std::to_string(p->x) + ", " + std::to_string(p->y) + ")" : "null";
}
// A hot variable is recorded under its name and not its value, so the expected text stays the same
// whatever the variable holds at the time.
std::string Arg(const cHotType* p) { return p ? p->GetName() : "null"; }

// Copies the bytes out, so the result stays good after the local writer that produced it is gone.
std::vector<uint8_t> Bytes(const cByteWriter& out) { return std::vector<uint8_t>(out.Data(), out.Data() + out.Size()); }

// The signatures of the library's exports. dlsym returns an untyped address, so neither compiler
// nor linker notices when one of these differs from what the library was built with; a change on
// either side must be made on both.
typedef int32_t (*VersionFn)();
typedef void (*AttachFn)(cScriptInterface*);
typedef void (*SaveFn)(cByteWriter*);
typedef void (*LoadFn)(cByteReader*);
typedef void (*BuildFn)();
typedef bool (*MapClickFn)(int32_t, int32_t, bool);
typedef bool (*ItemFn)(int32_t);
typedef void (*DialogFn)(int32_t);
}  // namespace

// The interface the library is given: every operation of the older order.
struct cRecordingInterface78::sImpl final : public cScriptInterface
{
    // Null while no library is loaded. Symbol then finds nothing, so the facade methods that look
    // up an export fall back to -1, null, false or an empty result.
    void* hLibrary = nullptr;
    // Kept through Unload, because LoadGame loads the same library again from it. A failed Load
    // empties it.
    std::string path;
    // Mutable because the const queries are recorded as well, and their place among the other
    // calls is part of what a test can check.
    mutable std::vector<sRecordedCall> calls;
    // Keyed by the bare operation name, so one answer serves all argument values of that operation
    // unless its function looks at the call. Neither Unload nor ClearCalls removes an answer.
    std::map<std::string, AnswerFn> answers;
    // A list because its elements never move: the library may still hold a c_str() pointer from an
    // earlier answer when the next text is added. In a growing vector, short strings would be
    // moved together with their characters and the older pointers would dangle.
    mutable std::list<std::string> texts;  // texts answered, kept alive
    // One entry stands for one AddWait on the script, and the operation's name lets ReleaseHeld
    // end the waits of one kind only. A script waiting on two operations has two entries and needs
    // both released.
    struct sHeld
    {
        cIEScript* pScript;
        std::string operation;
    };
    std::vector<sHeld> held;
    // The callbacks are kept as names of library exports, empty for none, and are looked up when
    // the event is played. They can therefore be saved as plain text and still work after the
    // library has been loaded again at another address.
    std::string mapCallback;
    std::map<std::string, std::string> itemCallbacks;
    std::string dialogCallback;  // of the one-button dialog
    // Names of the exports that rebuild a script. LoadGame calls an export for a saved script only
    // if its name is in this list.
    std::vector<std::string> builders;

    // Turns the arguments to text at once, so the record does not change when a tile or variable
    // does later. The returned reference points into the calls vector and is good only until the
    // next call is recorded; the operations here use it up within the same statement.
    template <class... A>
    const sRecordedCall& Note(const char* pName, const A&... args) const
    {
        calls.push_back(sRecordedCall{pName, {Arg(args)...}});
        return calls.back();
    }
    // An operation the test gave no answer for gets a default-built sRecordedAnswer, so a test
    // sets only the answers it cares about.
    sRecordedAnswer Answered(const sRecordedCall& call) const
    {
        const auto it = answers.find(call.name);
        return it == answers.end() ? sRecordedAnswer() : it->second(call);
    }
    // Converts the one kind of answer to the operation's return type. Any value but 0 is true for
    // a bool, and an integer drops the fraction, so 2.9 answers as 2. Pointers other than text are
    // answered with null.
    template <class R>
    R Answer(const sRecordedCall& call) const
    {
        const sRecordedAnswer a = Answered(call);
        if constexpr (std::is_same_v<R, const char*>)
        {
            // Without a text the answer is null, not an empty string; a test that wants "" has to
            // give it.
            if (!a.text)
                return nullptr;
            texts.push_back(*a.text);
            return texts.back().c_str();
        }
        else if constexpr (std::is_pointer_v<R>)
            return nullptr;
        else if constexpr (std::is_same_v<R, bool>)
            return a.value != 0.0;
        else
            return R(a.value);
    }
    // Serves the operations that return a tile through a pointer from the caller. The tile comes
    // from x and y of the answer, not from its value, and the same pointer is handed back, null
    // included.
    cTilePos* AnswerTile(cTilePos* pOut, const sRecordedCall& call) const
    {
        const sRecordedAnswer a = Answered(call);
        if (pOut)
            *pOut = cTilePos{a.x, a.y};
        return pOut;
    }
    // Makes the script wait until the test calls ReleaseHeld, in place of the dialog, click, sound
    // or camera move that would end the wait in a game. The AddWait here is matched by one
    // ReleaseWait there. With a null script the call is still recorded, but nothing is held.
    void Hold(cIEScript* pScript, const sRecordedCall& call)
    {
        if (!pScript)
            return;
        pScript->AddWait();
        held.push_back(sHeld{pScript, call.name});
    }
    void Forget(cIEScript* pScript)
    {
        held.erase(std::remove_if(held.begin(), held.end(), [&](const sHeld& h) { return h.pScript == pScript; }),
                   held.end());
    }
    // Answers null for a missing library, a null name and an unknown export alike, which lets each
    // caller get by with a single test.
    void* Symbol(const char* pName) const { return hLibrary && pName ? dlsym(hLibrary, pName) : nullptr; }

    // --- the game's own: the save block, variables, the entity, timed waits
    bool Save(cByteWriter&) override { return Answer<bool>(Note("Save")); }
    bool Load(cByteReader&) override { return Answer<bool>(Note("Load")); }
    // This and the operations below do real work besides being noted, so that a saved block can be
    // read back. Each Load must take exactly the bytes its Save partner wrote, or every later
    // value in the block shifts.
    void LoadTilePos(cTilePos* pPos, cByteReader* pIn) override
    {
        Note("LoadTilePos");
        // x comes before y, as SaveTilePos writes them. If x cannot be read, the && leaves y
        // unread too.
        if (pPos && pIn)
            pIn->ReadS32(pPos->x) && pIn->ReadS32(pPos->y);
    }
    // Reads nothing, and SaveDirtyInt writes nothing. The two must stay alike: bytes handled on
    // only one side would put the rest of the block out of step.
    void LoadDirtyInt(cDirtyInt* p, cByteReader*) override { Note("LoadDirtyInt", (const cHotType*)p); }
    void LoadHotFloat(cHotFloat* p, cByteReader* pIn) override
    {
        Note("LoadHotFloat", (const cHotType*)p);
        float f = 0.0f;
        // Set runs only after a successful read, so a block that ends early leaves the variable at
        // the value it had.
        if (p && pIn && pIn->ReadF32(f))
            p->Set(f);
    }
    void LoadTimerInt(cTimerInt* p, cByteReader* pIn) override
    {
        Note("LoadTimerInt", (const cHotType*)p);
        // The timer reads its own layout, as SaveTimerInt lets it write its own; the periodic
        // integer below does the same.
        if (p && pIn)
            p->Load(*pIn);
    }
    void LoadPeriodicInt(cPeriodicInt* p, cByteReader* pIn) override
    {
        Note("LoadPeriodicInt", (const cHotType*)p);
        if (p && pIn)
            p->Load(*pIn);
    }
    void LoadHotInt(cHotInt* p, cByteReader* pIn) override
    {
        Note("LoadHotInt", (const cHotType*)p);
        int32_t i = 0;
        if (p && pIn && pIn->ReadS32(i))
            p->Set(i);
    }
    // One byte in the block, where any value but 0 counts as true. SaveBool writes 1 or 0.
    void LoadBool(bool* p, cByteReader* pIn) override
    {
        Note("LoadBool");
        uint8_t u = 0;
        if (p && pIn && pIn->ReadU8(u))
            *p = u != 0;
    }
    void LoadDouble(double* p, cByteReader* pIn) override
    {
        Note("LoadDouble");
        if (p && pIn)
            pIn->ReadF64(*p);
    }
    void LoadUInt(unsigned* p, cByteReader* pIn) override
    {
        Note("LoadUInt");
        uint32_t u = 0;
        if (p && pIn && pIn->ReadU32(u))
            *p = u;
    }
    void LoadInt(int* p, cByteReader* pIn) override
    {
        Note("LoadInt");
        int32_t i = 0;
        if (p && pIn && pIn->ReadS32(i))
            *p = i;
    }
    void SaveTilePos(const cTilePos* p, cByteWriter* pOut) override
    {
        Note("SaveTilePos", p);
        if (p && pOut)
        {
            pOut->WriteS32(p->x);
            pOut->WriteS32(p->y);
        }
    }
    void SaveDirtyInt(const cDirtyInt* p, cByteWriter*) override { Note("SaveDirtyInt", (const cHotType*)p); }
    void SaveHotFloat(const cHotFloat* p, cByteWriter* pOut) override
    {
        Note("SaveHotFloat", (const cHotType*)p);
        if (p && pOut)
            pOut->WriteF32(p->Get());
    }
    void SaveTimerInt(const cTimerInt* p, cByteWriter* pOut) override
    {
        Note("SaveTimerInt", (const cHotType*)p);
        // The operation receives a const pointer; the cast lets the timer's own Save be called
        // through it.
        if (p && pOut)
            const_cast<cTimerInt*>(p)->Save(*pOut);
    }
    void SavePeriodicInt(const cPeriodicInt* p, cByteWriter* pOut) override
    {
        Note("SavePeriodicInt", (const cHotType*)p);
        if (p && pOut)
            const_cast<cPeriodicInt*>(p)->Save(*pOut);
    }
    void SaveHotInt(const cHotInt* p, cByteWriter* pOut) override
    {
        Note("SaveHotInt", (const cHotType*)p);
        if (p && pOut)
            pOut->WriteS32(p->Get());
    }
    void SaveBool(const bool* p, cByteWriter* pOut) override
    {
        // A null pointer is noted as false, just like a real false, but writes no byte. The number
        // operations below do the same with 0.
        Note("SaveBool", p ? *p : false);
        if (p && pOut)
            pOut->WriteU8(*p ? 1 : 0);
    }
    void SaveDouble(const double* p, cByteWriter* pOut) override
    {
        Note("SaveDouble", p ? *p : 0.0);
        if (p && pOut)
            pOut->WriteF64(*p);
    }
    void SaveUInt(const unsigned* p, cByteWriter* pOut) override
    {
        Note("SaveUInt", p ? *p : 0u);
        if (p && pOut)
            pOut->WriteU32(*p);
    }
    void SaveInt(const int* p, cByteWriter* pOut) override
    {
        Note("SaveInt", p ? int32_t(*p) : 0);
        if (p && pOut)
            pOut->WriteS32(*p);
    }
    // Makes a real variable and not a canned answer, so the library can set and read it and a test
    // can watch the same object through HotInt and Variable.
    cHotType* CreateHotVariable(const char* pName, const char* pTypeName) override
    {
        Note("CreateHotVariable", pName, pTypeName);
        return CreateHotType(FindHotTypeName(pTypeName), pName);
    }
    void DeleteHotVariable(const char* pTypeName, cHotType* p) override
    {
        Note("DeleteHotVariable", pTypeName, (const cHotType*)p);
        // The call is noted either way, but an unknown type name or a null variable deletes
        // nothing.
        if (FindHotTypeName(pTypeName) < 0 || !p)
            return;
        // Must come before the delete: the registry's list of changed values would otherwise keep
        // a pointer to freed memory.
        GetEntityRegistry().RemoveChangedValue(p);
        delete p;
    }
    // Answered from the real registry, so an answer set by a test for "GetEntity" has no effect.
    cEntity* GetEntity(const char* pName) override
    {
        Note("GetEntity", pName);
        return GetEntityRegistry().GetEntity(pName);
    }
    // Goes to the real wait list instead of Hold. Such a wait is therefore not part of HeldCount,
    // and ReleaseHeld does not end it.
    int32_t Wait(float fSeconds, cIEScript* pScript) override
    {
        Note("Wait", fSeconds);
        return GetScriptWaitList().Add(fSeconds, pScript);
    }

    // --- the callbacks
    void SetMapClickCallback(const char* p) override
    {
        Note("SetMapClickCallback", p);
        // A null name takes the callback away, after which MapClick returns false.
        mapCallback = p ? p : "";
    }
    void SetDialogItemCallback(const char* pItem, const char* p) override
    {
        Note("SetDialogItemCallback", pItem, p);
        if (!pItem)
            return;
        // A null callback removes the item's entry, the same result as ClearDialogItemCallback.
        // Setting a second callback for an item replaces the first.
        if (p)
            itemCallbacks[pItem] = p;
        else
            itemCallbacks.erase(pItem);
    }
    void ClearDialogItemCallback(const char* pItem) override
    {
        Note("ClearDialogItemCallback", pItem);
        if (pItem)
            itemCallbacks.erase(pItem);
    }
    void RegisterScriptBuilder(const char* p) override
    {
        Note("RegisterScriptBuilder", p);
        // A name is kept once however often the library registers it. The comparison is by
        // content, so two different pointers to the same text count as one.
        if (p && std::find(builders.begin(), builders.end(), p) == builders.end())
            builders.push_back(p);
    }

    // --- the rest: noted, with the test's answers
    void RestoreAfterLoad() override { Note("RestoreAfterLoad"); }
    void Update(float fSeconds) override { Note("Update", fSeconds); }
    // From here on most operations only leave a record and return the test's answer; no game state
    // changes. An order such as MoveCompanyTo does not alter what GetCompanyPosition answers
    // later, unless the test changes that answer itself.
    bool IsScriptGoalComplete() const override { return Answer<bool>(Note("IsScriptGoalComplete")); }
    bool IsScriptGoalFailed() const override { return Answer<bool>(Note("IsScriptGoalFailed")); }
    void ApplyUnitBlink() override { Note("ApplyUnitBlink"); }
    void BeginTileMarkerIteration() override { Note("BeginTileMarkerIteration"); }
    // Neither output is written or recorded; only the yes or no comes from the test. A fixed "yes"
    // never turns into "no", so a caller that loops until the markers run out needs an answer
    // function that changes.
    bool GetNextTileMarker(cTilePos*, void**) override { return Answer<bool>(Note("GetNextTileMarker")); }
    bool IsTroopMovementDisabled() const override { return Answer<bool>(Note("IsTroopMovementDisabled")); }
    bool IsMiniMapMovementDisabled() const override { return Answer<bool>(Note("IsMiniMapMovementDisabled")); }
    bool IsFacingDisabled() const override { return Answer<bool>(Note("IsFacingDisabled")); }
    // The army is left out of the record: the text is "IsArmySelectionBlocked(true)" or "(false)"
    // for every army, after the list flag alone. IsCompanySelectionBlocked treats its company the
    // same way.
    bool IsArmySelectionBlocked(const cServerResourceArmy*, bool bListOne) const override
    {
        return Answer<bool>(Note("IsArmySelectionBlocked", bListOne));
    }
    bool IsArmyDeselectDisabled() const override { return Answer<bool>(Note("IsArmyDeselectDisabled")); }
    bool IsCompanySelectionBlocked(const cClientCompany*, bool bListOne) const override
    {
        return Answer<bool>(Note("IsCompanySelectionBlocked", bListOne));
    }
    bool IsCompanyDeselectDisabled() const override { return Answer<bool>(Note("IsCompanyDeselectDisabled")); }
    bool IsCameraControlDisabled() const override { return Answer<bool>(Note("IsCameraControlDisabled")); }
    bool IsBattleViewDisabled() const override { return Answer<bool>(Note("IsBattleViewDisabled")); }
    bool IsVassalDragDisabled() const override { return Answer<bool>(Note("IsVassalDragDisabled")); }
    bool IsReservedFlagSet() const override { return Answer<bool>(Note("IsReservedFlagSet")); }
    bool IsTabKeyDisabled() const override { return Answer<bool>(Note("IsTabKeyDisabled")); }
    bool IsKeyboardRestricted() const override { return Answer<bool>(Note("IsKeyboardRestricted")); }
    bool IsSimulationPaused() const override { return Answer<bool>(Note("IsSimulationPaused")); }
    void SetRightDragFlag(bool b) override { Note("SetRightDragFlag", b); }
    bool IsCameraYawAnimating() const override { return Answer<bool>(Note("IsCameraYawAnimating")); }
    void UpdateCameraYawAnimation(float f) override { Note("UpdateCameraYawAnimation", f); }
    bool IsCameraPanAnimating() const override { return Answer<bool>(Note("IsCameraPanAnimating")); }
    void UpdateCameraPanAnimation(float f) override { Note("UpdateCameraPanAnimation", f); }
    bool IsCameraZoomAnimating() const override { return Answer<bool>(Note("IsCameraZoomAnimating")); }
    void UpdateCameraZoomAnimation(float f) override { Note("UpdateCameraZoomAnimation", f); }
    bool IsCameraPitchAnimating() const override { return Answer<bool>(Note("IsCameraPitchAnimating")); }
    void UpdateCameraPitchAnimation(float f) override { Note("UpdateCameraPitchAnimation", f); }
    bool OnMapClick(int32_t x, int32_t y, bool bLeft) override { return Answer<bool>(Note("OnMapClick", x, y, bLeft)); }
    void Reset() override { Note("Reset"); }
    int32_t GetParcelVassalID(int32_t iParcel) override { return Answer<int32_t>(Note("GetParcelVassalID", iParcel)); }
    int32_t GetRegionOwnerByName(const char* pRegion) override
    {
        return Answer<int32_t>(Note("GetRegionOwnerByName", pRegion));
    }
    int32_t GetRegionControllerByName(const char* pRegion) override
    {
        return Answer<int32_t>(Note("GetRegionControllerByName", pRegion));
    }
    float GetPlayerHoldingsRatio(int32_t iHouseA, int32_t iHouseB) override
    {
        return Answer<float>(Note("GetPlayerHoldingsRatio", iHouseA, iHouseB));
    }
    float GetPlayerHoldingsShare(int32_t iHouse) override
    {
        return Answer<float>(Note("GetPlayerHoldingsShare", iHouse));
    }
    void SetAIPersonality(int32_t iHouse, const char* pName) override { Note("SetAIPersonality", iHouse, pName); }
    void PostUIMessage(const char* pText) override { Note("PostUIMessage", pText); }
    bool SetReservedFlag(bool b) override { return Answer<bool>(Note("SetReservedFlag", b)); }
    bool EnableTabKey(bool b) override { return Answer<bool>(Note("EnableTabKey", b)); }
    void SetTutorialDialogOnLeft(bool b) override { Note("SetTutorialDialogOnLeft", b); }
    void ShowOneButtonDialog(const char* pTextKey, const char* pButtonKey, const char* pCallback,
                             cIEScript* pScript) override
    {
        // The script is not among the noted arguments, here and in the other waiting operations.
        // Which script waits can be seen only in the held entries, which SaveGame writes out by
        // name.
        Hold(pScript, Note("ShowOneButtonDialog", pTextKey, pButtonKey, pCallback));
        // Only the newest dialog's callback is remembered, and a null callback clears the one
        // before. PressDialogButton reads it.
        dialogCallback = pCallback ? pCallback : "";
    }
    void ShowNoButtonDialog(const char* pTextKey) override { Note("ShowNoButtonDialog", pTextKey); }
    void CloseNoButtonDialog() override { Note("CloseNoButtonDialog"); }
    void DisableDialogItem(const char* pItem) override { Note("DisableDialogItem", pItem); }
    void EnableDialogItem(const char* pItem) override { Note("EnableDialogItem", pItem); }
    void EnableAllDialogItems() override { Note("EnableAllDialogItems"); }
    void ReapplyDisabledDialogItems() override { Note("ReapplyDisabledDialogItems"); }
    void EnableResourceInterfaceUpdate(bool b) override { Note("EnableResourceInterfaceUpdate", b); }
    void SetResourceInterfaceLocked(bool b) override { Note("SetResourceInterfaceLocked", b); }
    void SetBattleInterfaceScripted(bool b) override { Note("SetBattleInterfaceScripted", b); }
    void SetResourceInterfaceScripted(bool b) override { Note("SetResourceInterfaceScripted", b); }
    bool OrderArmyAttackArmy(int32_t iKnight, int32_t iTargetKnight) override
    {
        return Answer<bool>(Note("OrderArmyAttackArmy", iKnight, iTargetKnight));
    }
    void HideFormationButtons() override { Note("HideFormationButtons"); }
    int32_t GetParcelUnderCursor() override { return Answer<int32_t>(Note("GetParcelUnderCursor")); }
    // Playing the click with DialogEvent does not end this wait, since that runs only the item's
    // callback. The test has to call ReleaseHeld with the name of the operation.
    void WaitOnDialogItemClick(const char* pItem, bool bLeft, cIEScript* pScript) override
    {
        Hold(pScript, Note("WaitOnDialogItemClick", pItem, bLeft));
    }
    void WaitOnDialogItemLeftClick(const char* pItem, cIEScript* pScript) override
    {
        Hold(pScript, Note("WaitOnDialogItemLeftClick", pItem));
    }
    void WaitOnDialogItemRightClick(const char* pItem, cIEScript* pScript) override
    {
        Hold(pScript, Note("WaitOnDialogItemRightClick", pItem));
    }
    int32_t HighlightDialogButton(const char* pItem) override
    {
        return Answer<int32_t>(Note("HighlightDialogButton", pItem));
    }
    void StopAllHighlights() override { Note("StopAllHighlights"); }
    bool EnableKeyboard(bool b) override { return Answer<bool>(Note("EnableKeyboard", b)); }
    bool IsBattleLevel() override { return Answer<bool>(Note("IsBattleLevel")); }
    bool IsResourceLevel() override { return Answer<bool>(Note("IsResourceLevel")); }
    bool GetRightDragFlag() override { return Answer<bool>(Note("GetRightDragFlag")); }
    void SelectCompany(int32_t iCompany) override { Note("SelectCompany", iCompany); }
    void SelectArmy(int32_t iKnight) override { Note("SelectArmy", iKnight); }
    const char* GetCompanyButtonName(int32_t iCompany) override
    {
        // The answer's text is needed here; an answer with only a number gives the library a null
        // name.
        return Answer<const char*>(Note("GetCompanyButtonName", iCompany));
    }
    const char* GetFormationButtonName(int32_t iCompany, int32_t iFormation) override
    {
        return Answer<const char*>(Note("GetFormationButtonName", iCompany, iFormation));
    }
    bool IsCompanyMoving(int32_t iCompany) override { return Answer<bool>(Note("IsCompanyMoving", iCompany)); }
    void EnableBattleAI(bool b) override { Note("EnableBattleAI", b); }
    void EnablePlayerAI(int32_t iHouse, bool b) override { Note("EnablePlayerAI", iHouse, b); }
    int32_t SetFormationDisabled(int32_t iCompany, int32_t iFormation, bool bDisabled) override
    {
        return Answer<int32_t>(Note("SetFormationDisabled", iCompany, iFormation, bDisabled));
    }
    bool IsFormationDisabled(int32_t iCompany, int32_t iFormation) override
    {
        return Answer<bool>(Note("IsFormationDisabled", iCompany, iFormation));
    }
    void DeselectAllCompanies() override { Note("DeselectAllCompanies"); }
    void ClearSelection() override { Note("ClearSelection"); }
    void EnableCameraControl(bool b) override { Note("EnableCameraControl", b); }
    bool EnableTroopMovement(bool b) override { return Answer<bool>(Note("EnableTroopMovement", b)); }
    bool EnableMiniMapMovement(bool b) override { return Answer<bool>(Note("EnableMiniMapMovement", b)); }
    bool EnableFacing(bool b) override { return Answer<bool>(Note("EnableFacing", b)); }
    void EnableCompanySelection(bool b) override { Note("EnableCompanySelection", b); }
    void SetCompanyException(int32_t iCompany, bool b) override { Note("SetCompanyException", iCompany, b); }
    void SetCompanyListOneException(int32_t iCompany, bool b) override
    {
        Note("SetCompanyListOneException", iCompany, b);
    }
    void EnableCompanyDeselection(bool b) override { Note("EnableCompanyDeselection", b); }
    void EnableArmySelection(bool b) override { Note("EnableArmySelection", b); }
    void SetArmyException(int32_t iKnight, bool b) override { Note("SetArmyException", iKnight, b); }
    void EnableArmyDeselection(bool b) override { Note("EnableArmyDeselection", b); }
    bool EnableBattleView(bool b) override { return Answer<bool>(Note("EnableBattleView", b)); }
    void CompleteScriptGoal() override { Note("CompleteScriptGoal"); }
    bool FailScriptGoal() override { return Answer<bool>(Note("FailScriptGoal")); }
    void PauseSimulation(bool b) override { Note("PauseSimulation", b); }
    void PlayNarration(const char* pFile, int32_t iLoops) override { Note("PlayNarration", pFile, iLoops); }
    void PlayNarrationAndWait(const char* pFile, int32_t iLoops, cIEScript* pScript) override
    {
        // No sound is played and no time is measured, so the script waits through any number of
        // ticks until ReleaseHeld is called.
        Hold(pScript, Note("PlayNarrationAndWait", pFile, iLoops));
    }
    bool StopNarration() override { return Answer<bool>(Note("StopNarration")); }
    int32_t GetBattleCompanyID(int32_t iKnight) override
    {
        return Answer<int32_t>(Note("GetBattleCompanyID", iKnight));
    }
    void SetCompanyFormation(int32_t iCompany, int32_t iFormation) override
    {
        Note("SetCompanyFormation", iCompany, iFormation);
    }
    void EnableCompanyIdleOrders(bool b) override { Note("EnableCompanyIdleOrders", b); }
    float GetCameraYaw() override { return Answer<float>(Note("GetCameraYaw")); }
    float GetCameraDistance() override { return Answer<float>(Note("GetCameraDistance")); }
    float GetCameraPitch() override { return Answer<float>(Note("GetCameraPitch")); }
    cTilePos* GetCompanyPosition(cTilePos* pOut, int32_t iCompany) override
    {
        // Until the test gives coordinates, the position is that of a default-built answer,
        // whichever company is asked for. An answer function can tell companies apart by reading
        // the id with Int(0).
        return AnswerTile(pOut, Note("GetCompanyPosition", iCompany));
    }
    cTilePos* GetArmyPosition(cTilePos* pOut, int32_t iKnight) override
    {
        return AnswerTile(pOut, Note("GetArmyPosition", iKnight));
    }
    cTilePos* GetCompanyEntryPosition(cTilePos* pOut, int32_t iCompany) override
    {
        return AnswerTile(pOut, Note("GetCompanyEntryPosition", iCompany));
    }
    int32_t MoveCompanyTo(int32_t iCompany, const cTilePos* pTile, int32_t iFacing) override
    {
        return Answer<int32_t>(Note("MoveCompanyTo", iCompany, pTile, iFacing));
    }
    void OrderCompanyAttackTile(int32_t iCompany, const cTilePos* pTile) override
    {
        Note("OrderCompanyAttackTile", iCompany, pTile);
    }
    void HaltCompany(int32_t iCompany) override { Note("HaltCompany", iCompany); }
    int32_t MoveArmyTo(int32_t iKnight, const cTilePos* pTile) override
    {
        return Answer<int32_t>(Note("MoveArmyTo", iKnight, pTile));
    }
    void CancelArmyOrders(int32_t iKnight) override { Note("CancelArmyOrders", iKnight); }
    bool IsCompanyVisible(int32_t iCompany) override { return Answer<bool>(Note("IsCompanyVisible", iCompany)); }
    bool IsArmyVisible(int32_t iKnight) override { return Answer<bool>(Note("IsArmyVisible", iKnight)); }
    bool IsCompanySelected(int32_t iCompany) override { return Answer<bool>(Note("IsCompanySelected", iCompany)); }
    bool IsArmySelected(int32_t iKnight) override { return Answer<bool>(Note("IsArmySelected", iKnight)); }
    int32_t GetSelectedObjectID() override { return Answer<int32_t>(Note("GetSelectedObjectID")); }
    int32_t GetSelectedArmyID() override { return Answer<int32_t>(Note("GetSelectedArmyID")); }
    void SetShowTypeNone() override { Note("SetShowTypeNone"); }
    void SetShowTypeVassal() override { Note("SetShowTypeVassal"); }
    void SetShowTypeArmies() override { Note("SetShowTypeArmies"); }
    void SetShowTypeMercs() override { Note("SetShowTypeMercs"); }
    void SetShowTypeThree() override { Note("SetShowTypeThree"); }
    int32_t GetVassalKnightID(int32_t iVassal) override { return Answer<int32_t>(Note("GetVassalKnightID", iVassal)); }
    void SetArmyScriptState(int32_t iKnight, int32_t iValue) override { Note("SetArmyScriptState", iKnight, iValue); }
    void HighlightArmyCompanies(int32_t iKnight, bool b) override { Note("HighlightArmyCompanies", iKnight, b); }
    void HighlightCompanyLeader(int32_t iCompany, bool b) override { Note("HighlightCompanyLeader", iCompany, b); }
    void HighlightCompany(int32_t iCompany, bool b) override { Note("HighlightCompany", iCompany, b); }
    bool IsCompanyNear(int32_t iCompany, const cTilePos* pTile, int32_t iRadius) override
    {
        return Answer<bool>(Note("IsCompanyNear", iCompany, pTile, iRadius));
    }
    bool IsArmyNear(int32_t iKnight, const cTilePos* pTile, int32_t iRadius) override
    {
        return Answer<bool>(Note("IsArmyNear", iKnight, pTile, iRadius));
    }
    bool IsWithinRadius(const cTilePos* pA, const cTilePos* pB, int32_t iRadius) override
    {
        return Answer<bool>(Note("IsWithinRadius", pA, pB, iRadius));
    }
    bool IsCompanyLeaderAlive(int32_t iCompany) override
    {
        return Answer<bool>(Note("IsCompanyLeaderAlive", iCompany));
    }
    bool IsCompanyAlive(int32_t iCompany) override { return Answer<bool>(Note("IsCompanyAlive", iCompany)); }
    bool IsObjectAlive(int32_t iKnight) override { return Answer<bool>(Note("IsObjectAlive", iKnight)); }
    bool IsCompanyAttackingTile(int32_t iCompany, const cTilePos* pTile) override
    {
        return Answer<bool>(Note("IsCompanyAttackingTile", iCompany, pTile));
    }
    bool IsCompanyAttackingCompany(int32_t iCompany, int32_t iTargetCompany) override
    {
        return Answer<bool>(Note("IsCompanyAttackingCompany", iCompany, iTargetCompany));
    }
    bool IsTargetAtTile(const cTilePos* pTile) override { return Answer<bool>(Note("IsTargetAtTile", pTile)); }
    bool IsTargetAtTileActive(const cTilePos* pTile) override
    {
        return Answer<bool>(Note("IsTargetAtTileActive", pTile));
    }
    float GetTargetHealthAtTile(const cTilePos* pTile) override
    {
        return Answer<float>(Note("GetTargetHealthAtTile", pTile));
    }
    int32_t GetArmyBattleID(int32_t iKnight) override { return Answer<int32_t>(Note("GetArmyBattleID", iKnight)); }
    void EnterBattleView(int32_t iCombat) override { Note("EnterBattleView", iCombat); }
    bool LeaveBattleView() override { return Answer<bool>(Note("LeaveBattleView")); }
    void ToggleFogOfWar() override { Note("ToggleFogOfWar"); }
    void SetParcelVisible(int32_t iParcel, bool b) override { Note("SetParcelVisible", iParcel, b); }
    void BlinkRegionBorders(int32_t iRegion) override { Note("BlinkRegionBorders", iRegion); }
    void BlinkParcelBorders(int32_t iParcel) override { Note("BlinkParcelBorders", iParcel); }
    void BlinkParcel(int32_t iParcel) override { Note("BlinkParcel", iParcel); }
    cTilePos* GetParcelSitePosition(cTilePos* pOut, int32_t iParcel) override
    {
        return AnswerTile(pOut, Note("GetParcelSitePosition", iParcel));
    }
    bool ClearResourceSelection() override { return Answer<bool>(Note("ClearResourceSelection")); }
    bool SelectVassal(int32_t iVassal) override { return Answer<bool>(Note("SelectVassal", iVassal)); }
    bool SelectParcel(int32_t iParcel) override { return Answer<bool>(Note("SelectParcel", iParcel)); }
    int32_t GetParcelAtTile(const cTilePos* pTile) override { return Answer<int32_t>(Note("GetParcelAtTile", pTile)); }
    bool EnableVassalDrag(bool b) override { return Answer<bool>(Note("EnableVassalDrag", b)); }
    int32_t AssignVassalToParcel(int32_t iVassal, int32_t iParcel) override
    {
        return Answer<int32_t>(Note("AssignVassalToParcel", iVassal, iParcel));
    }
    int32_t GetKnightArmyID(int32_t iKnight) override { return Answer<int32_t>(Note("GetKnightArmyID", iKnight)); }
    void SetCameraYaw(float fRadians) override { Note("SetCameraYaw", fRadians); }
    void RotateCameraTo(float fRadians, float fSeconds, bool bNegative, cIEScript* pScript) override
    {
        // The seconds are only noted. Ticking for longer than the move's duration does not let the
        // script go on; this holds for the pan, zoom and tilt below as well.
        Hold(pScript, Note("RotateCameraTo", fRadians, fSeconds, bNegative));
    }
    void CenterCameraOnTile(const cTilePos* pTile) override { Note("CenterCameraOnTile", pTile); }
    void PanCameraToTile(const cTilePos* pTile, float fSeconds, cIEScript* pScript) override
    {
        Hold(pScript, Note("PanCameraToTile", pTile, fSeconds));
    }
    void SetCameraDistance(float fDistance) override { Note("SetCameraDistance", fDistance); }
    void ZoomCameraTo(float fDistance, float fSeconds, cIEScript* pScript) override
    {
        Hold(pScript, Note("ZoomCameraTo", fDistance, fSeconds));
    }
    void SetCameraPitch(float fRadians) override { Note("SetCameraPitch", fRadians); }
    void TiltCameraTo(float fRadians, float fSeconds, cIEScript* pScript) override
    {
        Hold(pScript, Note("TiltCameraTo", fRadians, fSeconds));
    }
    void DebugPrint(const char* pText) override { Note("DebugPrint", pText); }
    void SetDebugLevel(int32_t iLevel) override { Note("SetDebugLevel", iLevel); }
    int32_t ShowTileMarker(const cTilePos* pTile, bool bMapDrawn, void*) override
    {
        // The untyped pointer is left out of the record, since an address would differ from run to
        // run and no expected text could match it.
        return Answer<int32_t>(Note("ShowTileMarker", pTile, bMapDrawn));
    }
    int32_t BlinkArmy(int32_t iKnight, bool bSteady) override
    {
        return Answer<int32_t>(Note("BlinkArmy", iKnight, bSteady));
    }
    int32_t BlinkCompanyLeader(int32_t iCompany, bool bSteady) override
    {
        return Answer<int32_t>(Note("BlinkCompanyLeader", iCompany, bSteady));
    }
    int32_t BlinkCompany(int32_t iCompany, bool bSteady) override
    {
        return Answer<int32_t>(Note("BlinkCompany", iCompany, bSteady));
    }
    void StopBlinkingUnits() override { Note("StopBlinkingUnits"); }
    void ClearTileMarkers() override { Note("ClearTileMarkers"); }
    void EnableBattleRouting(bool b) override { Note("EnableBattleRouting", b); }
};

// ---------------------------------------------------------------------------
// The facade

cRecordingInterface78::cRecordingInterface78() : m_pWorld(NewWorld()), m_pImpl(std::make_unique<sImpl>()) {}

// Unload comes first because it needs both the implementation, which has the library handle, and
// the world, whose scripts and rules it deletes. The world made by the constructor goes last.
cRecordingInterface78::~cRecordingInterface78()
{
    Unload();
    m_pImpl.reset();
    DeleteWorld(m_pWorld);
}

// Tries both spellings of the folder, which are different folders where the file system minds
// letter case. The first one that has the file is taken.
std::string cRecordingInterface78::StagedLibrary(const char* pFile)
{
    // The stage's scenario folder has the letter case of Data/'s.
    for (const char* pFolder : {"/stage/scenarios/IEScripts/", "/stage/Scenarios/IEScripts/"})
    {
        const std::string path = std::string(GAME_BINARY_DIR) + pFolder + pFile;
        if (std::filesystem::exists(path))
            return path;
    }
    // With the file in neither folder a path is still returned, so the failure shows up as Load
    // returning false.
    return std::string(GAME_BINARY_DIR "/stage/Scenarios/IEScripts/") + pFile;
}

// Does not check that the file exists; a wrong name is noticed only when Load fails.
std::string cRecordingInterface78::TestLibrary(const char* pFile)
{
    return std::string(GAME_BINARY_DIR "/ietest/Scenarios/IEScripts/") + pFile;
}

// Loading does not connect the library to the recorder: Attach must follow before the library can
// call it. The library loaded before is unloaded first, along with its scripts, waits and
// callbacks.
bool cRecordingInterface78::Load(const std::string& path)
{
    Unload();
    // RTLD_NOW resolves every function the library needs at once, so one that is missing fails the
    // load instead of ending the test at a later call. RTLD_LOCAL keeps its exports out of the
    // lookup of other libraries, which may export the same names, such as "Attach" or "save".
    m_pImpl->hLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    m_pImpl->path = m_pImpl->hLibrary ? path : "";
    return m_pImpl->hLibrary != nullptr;
}

// Returns -1 both with no library loaded and with one that lacks the export. It needs no Attach
// before it.
int32_t cRecordingInterface78::Version()
{
    auto p = reinterpret_cast<VersionFn>(Export("GetSIVersion"));
    return p ? p() : -1;
}

// Hands over the same sImpl object on every load, so the calls and answers of a test run on across
// a reload. Without the export nothing happens, and no error is reported.
void cRecordingInterface78::Attach()
{
    if (auto p = reinterpret_cast<AttachFn>(Export("Attach")))
        p(m_pImpl.get());
}

// Drops all that came from the library but keeps the recorded calls, the test's answers and the
// path, so a test can still look at the calls after unloading and LoadGame can load again.
void cRecordingInterface78::Unload()
{
    // With no library loaded the world is left alone too: scripts and rules that a test made
    // itself stay.
    if (!m_pImpl->hLibrary)
        return;
    dlclose(m_pImpl->hLibrary);
    // From here on Export finds nothing, so a later MapClick or DialogEvent cannot run code that
    // is gone.
    m_pImpl->hLibrary = nullptr;
    // What the game clears after unloading a library.
    if (cEntity* pWorld = GetEntityRegistry().GetWorld())
    {
        pWorld->DeleteAllScripts();
        pWorld->GetEngine()->DeleteAllRules();
    }
    // These waits and the held entries below belong to scripts deleted just above. They are
    // dropped without ReleaseWait, which would touch a deleted script.
    GetScriptWaitList().Clear();
    m_pImpl->held.clear();
    m_pImpl->mapCallback.clear();
    m_pImpl->itemCallbacks.clear();
    m_pImpl->dialogCallback.clear();
    m_pImpl->builders.clear();
}

void* cRecordingInterface78::Export(const char* pName) const { return m_pImpl->Symbol(pName); }

// The library keeps its variables in exported pointers, so the symbol is the address of a pointer
// and has to be followed once: "Gold" looks up "g_pGold" and returns what that points to. Null
// means there is no such export or its pointer is not set.
cHotInt* cRecordingInterface78::HotInt(const char* pName) const
{
    auto pp = static_cast<cHotInt**>(Export(("g_p" + std::string(pName)).c_str()));
    return pp ? *pp : nullptr;
}

// -1 stands for a missing variable, but a variable may also hold -1; use HotInt where the
// difference matters.
int32_t cRecordingInterface78::Variable(const char* pName) const
{
    const cHotInt* p = HotInt(pName);
    return p ? p->Get() : -1;
}

// For plain integers exported under their own names. Unlike HotInt it adds no "g_p", and the
// symbol is the address of the number itself.
int32_t cRecordingInterface78::IntExport(const char* pName) const
{
    auto p = static_cast<const int32_t*>(Export(pName));
    return p ? *p : -1;
}

// The result says only that the export was found and run, not that it built anything. It may be
// used only for exports that take no arguments, because the cast cannot check this.
bool cRecordingInterface78::CallExport(const char* pName)
{
    auto p = reinterpret_cast<BuildFn>(Export(pName));
    if (p)
        p();
    return p != nullptr;
}

// The held entries are cleaned after every single tick and not once at the end, so no entry for a
// deleted script is carried into the next tick.
void cRecordingInterface78::Tick(int32_t n, float fSeconds)
{
    for (int32_t i = 0; i < n; ++i)
    {
        TickWorld(fSeconds);
        // Scripts the world deleted hold nothing any more.
        const std::vector<cIEScript*>& live = GetEntityRegistry().GetWorld()->GetScripts();
        auto& held = m_pImpl->held;
        // Only compares addresses with those of the live scripts. It must not follow h.pScript,
        // since the script may just have been deleted.
        held.erase(std::remove_if(held.begin(), held.end(),
                                  [&](const sImpl::sHeld& h)
                                  { return std::find(live.begin(), live.end(), h.pScript) == live.end(); }),
                   held.end());
    }
}

void cRecordingInterface78::RunSeconds(float fSeconds)
{
    // Rounds up to whole ticks. A time of 2.5 ticks gives 2.5 + 0.999 = 3.499, so 3; exactly 3
    // ticks gives 3.999, so still 3. Adding a full 1 would make that 4, and the small gap also
    // absorbs float errors of less than a thousandth of a tick.
    const int32_t n = int32_t(fSeconds / kTickSeconds + 0.999f);
    Tick(n);
}

// Ends the waits of one operation, or of all when pOperation is null. A name that nothing waits on
// changes nothing.
void cRecordingInterface78::ReleaseHeld(const char* pOperation)
{
    auto& held = m_pImpl->held;
    for (auto it = held.begin(); it != held.end();)
        if (!pOperation || it->operation == pOperation)
        {
            // Uses the entry before it is erased. The loop then goes on from the iterator that
            // erase returns, as the old one is no longer valid.
            it->pScript->ReleaseWait();
            it = held.erase(it);
        }
        else
            ++it;
}

// Plays the click on the one-button dialog: first the library's callback, then the scripts waiting
// on the dialog. Those are released even when the dialog had no callback.
void cRecordingInterface78::PressDialogButton()
{
    // The name is taken out before the callback runs. If the callback opens another dialog, that
    // one's name is stored in the member and must not be wiped afterwards. The clear is needed
    // because a moved-from string may still hold text.
    const std::string callback = std::move(m_pImpl->dialogCallback);
    m_pImpl->dialogCallback.clear();
    if (auto p = callback.empty() ? nullptr : reinterpret_cast<DialogFn>(Export(callback.c_str())))
        p(0);
    ReleaseHeld("ShowOneButtonDialog");
}

// Counts waits and not scripts: one script waiting on two operations counts twice. Timed waits are
// not included.
size_t cRecordingInterface78::HeldCount() const { return m_pImpl->held.size(); }

// Keeps the world's order, with an empty string for a script without a name, so the positions
// match the world's own list.
std::vector<std::string> cRecordingInterface78::Scripts() const
{
    std::vector<std::string> names;
    for (const cIEScript* p : GetEntityRegistry().GetWorld()->GetScripts())
        names.push_back(p->GetName() ? p->GetName() : "");
    return names;
}

// Runs the library's callback directly, so no OnMapClick appears in the recorded calls. False can
// mean that no callback is set, that its export is missing, or that the callback itself returned
// false.
bool cRecordingInterface78::MapClick(int32_t x, int32_t y, bool bLeft)
{
    auto p = reinterpret_cast<MapClickFn>(Export(m_pImpl->mapCallback.c_str()));
    return !m_pImpl->mapCallback.empty() && p && p(x, y, bLeft);
}

// Like MapClick, false covers both a missing callback and one that returned false. iCode is passed
// on unchanged.
bool cRecordingInterface78::DialogEvent(const char* pItem, int32_t iCode)
{
    const std::string callback = DialogItemCallback(pItem);
    auto p = callback.empty() ? nullptr : reinterpret_cast<ItemFn>(Export(callback.c_str()));
    return p && p(iCode);
}

const std::string& cRecordingInterface78::MapClickCallback() const { return m_pImpl->mapCallback; }

// Returns an empty string for an item without a callback and for a null item, and a copy
// otherwise, so the callback may change or remove its own entry while DialogEvent runs it.
std::string cRecordingInterface78::DialogItemCallback(const char* pItem) const
{
    const auto it = m_pImpl->itemCallbacks.find(pItem ? pItem : "");
    return it == m_pImpl->itemCallbacks.end() ? std::string() : it->second;
}

// Lets the library write its block. Each Save operation it uses on the interface is recorded as
// well, so a test that counts calls should take its starting index after this. A library without
// the export gives an empty block.
std::vector<uint8_t> cRecordingInterface78::SaveBlock()
{
    cByteWriter out;
    if (auto p = reinterpret_cast<SaveFn>(Export("save")))
        p(&out);
    return Bytes(out);
}

// The reader works on the caller's bytes and lives only during this call, so the library must read
// all it needs before "load" returns.
void cRecordingInterface78::LoadBlock(const std::vector<uint8_t>& block)
{
    cByteReader in(block.data(), block.size());
    if (auto p = reinterpret_cast<LoadFn>(Export("load")))
        p(&in);
}

// Takes a snapshot without changing the world or the waits. It stores names and bytes but no
// pointers, because LoadGame builds new scripts at new addresses.
sRecordedGame cRecordingInterface78::SaveGame()
{
    sRecordedGame game;
    cByteWriter scripts;
    GetEntityRegistry().GetWorld()->Save(scripts);
    game.scripts = Bytes(scripts);
    cByteWriter waits;
    GetScriptWaitList().Save(waits);
    game.waits = Bytes(waits);
    for (const sImpl::sHeld& h : m_pImpl->held)
        game.held.emplace_back(h.pScript->GetName() ? h.pScript->GetName() : "", h.operation);
    game.mapCallback = m_pImpl->mapCallback;
    game.itemCallbacks = m_pImpl->itemCallbacks;
    game.dialogCallback = m_pImpl->dialogCallback;
    game.library = SaveBlock();
    return game;
}

// The steps depend on each other: loading clears the old state, attaching lets the library
// register its builders, scripts come before the waits that belong to them, and the saved
// callbacks go last. A false return partway leaves the state partly restored, so the recorder
// should not be used further as if it held the saved game.
bool cRecordingInterface78::LoadGame(const sRecordedGame& game)
{
    const std::string path = m_pImpl->path;
    if (!Load(path))
        return false;
    // Load has emptied the list of builders, so only names registered again by the time of the
    // loop below count as known.
    Attach();
    // The world's scripts: each built again by the export of its name (when
    // the library registered it) and put back at its step.
    cEntity& world = *GetEntityRegistry().GetWorld();
    // The block is a count followed by a name and a state for each script. A negative count is
    // refused.
    cByteReader in(game.scripts.data(), game.scripts.size());
    int32_t iCount = 0;
    if (!in.ReadS32(iCount) || iCount < 0)
        return false;
    for (int32_t i = 0; i < iCount; ++i)
    {
        std::string name;
        if (!ReadScriptName(in, name))
            return false;
        const auto& builders = m_pImpl->builders;
        const bool bKnown = std::find(builders.begin(), builders.end(), name) != builders.end();
        // The identity of the newest script before the builder runs. If that is 7 and the builder
        // adds 8 and 9, only those two can be taken as the rebuilt script; an older one with the
        // same name is passed over. An empty world starts from 0.
        const uint64_t uLatest = world.GetScripts().empty() ? 0 : world.GetScripts().back()->GetIdentity();
        cIEScript* pScript = nullptr;
        if (bKnown && CallExport(name.c_str()))
            for (cIEScript* p : world.GetScripts())
                if (p->GetIdentity() > uLatest && p->GetName() && name == p->GetName())
                    pScript = p;
        // The bytes of a script that could not be rebuilt must still be passed over, or the next
        // name would be read from the middle of this state. The 8 therefore has to match the size
        // that a script's Load reads.
        if (pScript ? !pScript->Load(in) : !in.Skip(8))
            return false;
    }
    cByteReader waits(game.waits.data(), game.waits.size());
    if (!GetScriptWaitList().Load(waits))
        return false;
    // The held waits are the game's state: their counters came back with the
    // scripts.
    for (const auto& [script, operation] : game.held)
        if (cIEScript* p = world.FindScript(script.c_str()))
            m_pImpl->held.push_back(sImpl::sHeld{p, operation});
    // Runs once the scripts are back. What the library sets during Attach, in a builder or in this
    // load may include callbacks, which is why the saved ones are put in place after it.
    LoadBlock(game.library);
    // Then the interface's own state: the callbacks as they were saved.
    m_pImpl->mapCallback = game.mapCallback;
    m_pImpl->itemCallbacks = game.itemCallbacks;
    m_pImpl->dialogCallback = game.dialogCallback;
    return true;
}

// Stores a copy of the answer and gives it to every later call of the operation, whatever the
// arguments. It takes the place of an earlier answer for the same name.
void cRecordingInterface78::Answer(const std::string& operation, sRecordedAnswer answer)
{
    m_pImpl->answers[operation] = [answer](const sRecordedCall&) { return answer; };
}

// For answers that depend on the call or change over time: the function receives the recorded call
// and can read, say, the company id with Int(0). It runs at each call, so it may count or step
// through values.
void cRecordingInterface78::Answer(const std::string& operation, AnswerFn answer)
{
    m_pImpl->answers[operation] = std::move(answer);
}

// A live view and not a copy: it grows as the library makes calls, so iterators into it do not
// outlast a tick or an event.
const std::vector<sRecordedCall>& cRecordingInterface78::Calls() const { return m_pImpl->calls; }

// uFrom is an index into Calls(). Taking Calls().size() before an action and passing it here gives
// only the calls made by that action.
std::vector<std::string> cRecordingInterface78::CallTexts(size_t uFrom) const { return CallTextsWithout({}, uFrom); }

// Filters by operation name and not by the full text: "Wait" in the list drops "Wait(2)" and
// "Wait(5)" alike, which suits calls that would only clutter an expected list.
std::vector<std::string> cRecordingInterface78::CallTextsWithout(const std::vector<std::string>& skipped,
                                                                 size_t uFrom) const
{
    std::vector<std::string> texts;
    const auto& calls = m_pImpl->calls;
    for (size_t i = uFrom; i < calls.size(); ++i)
        if (std::find(skipped.begin(), skipped.end(), calls[i].name) == skipped.end())
            texts.push_back(calls[i].Text());
    return texts;
}

// Needs the full text with its arguments: "EnableBattleAI" alone does not match a recorded
// "EnableBattleAI(false)". To look for an operation whatever its arguments, use Count.
bool cRecordingInterface78::Called(const std::string& text, size_t uFrom) const
{
    const std::vector<std::string> texts = CallTexts(uFrom);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

bool cRecordingInterface78::CalledInOrder(const std::vector<std::string>& expected, size_t uFrom) const
{
    return InOrder(CallTexts(uFrom), expected);
}

// True when the expected texts occur in this order, with any others in between. For the texts A,
// B, C, B the expected A, B, B passes, while C, A fails because the search for A starts after C.
// An empty expectation passes.
bool cRecordingInterface78::InOrder(const std::vector<std::string>& texts, const std::vector<std::string>& expected)
{
    auto it = texts.begin();
    for (const std::string& text : expected)
    {
        it = std::find(it, texts.end(), text);
        if (it == texts.end())
            return false;
        // Steps past the match, so that one call cannot satisfy two equal entries of the expected
        // list.
        ++it;
    }
    return true;
}

// Views a block as a row of 32-bit integers and stops at the first read that fails. It knows
// nothing of the fields, so a one-byte bool in the block shifts all the numbers after it.
std::vector<int32_t> cRecordingInterface78::Int32s(const std::vector<uint8_t>& block)
{
    std::vector<int32_t> values;
    cByteReader in(block.data(), block.size());
    for (int32_t i = 0; in.ReadS32(i);)
        values.push_back(i);
    return values;
}

size_t cRecordingInterface78::Count(const std::string& operation, size_t uFrom) const
{
    const auto& calls = m_pImpl->calls;
    // The min keeps the start inside the vector: an index taken before ClearCalls can be larger
    // than the present size, and then the count is 0.
    return size_t(std::count_if(calls.begin() + std::min(uFrom, calls.size()), calls.end(),
                                [&](const sRecordedCall& c) { return c.name == operation; }));
}

// Indexes taken from Calls().size() earlier no longer fit after this. Answers, held waits and
// callbacks stay as they are.
void cRecordingInterface78::ClearCalls() { m_pImpl->calls.clear(); }

// Gives the position of an operation in the virtual table as this older order has it. The macro
// makes the text and the member pointer from the same word, so a name cannot be paired with
// another operation's slot.
int32_t cRecordingInterface78::SlotOf(const char* pOperation)
{
#define SLOT(Op)                                  \
    {                                             \
#Op, VirtualSlotOf(&cScriptInterface::Op) \
    }
    // Built on the first call and kept. Each slot comes from the member pointer, so the order of
    // the lines has no effect on the result, but an operation missing from the list would be
    // reported as -1.
    static const std::map<std::string, int32_t> slots = {
        SLOT(Save),
        SLOT(Load),
        SLOT(RestoreAfterLoad),
        SLOT(Update),
        SLOT(IsScriptGoalComplete),
        SLOT(IsScriptGoalFailed),
        SLOT(ApplyUnitBlink),
        SLOT(BeginTileMarkerIteration),
        SLOT(GetNextTileMarker),
        SLOT(IsTroopMovementDisabled),
        SLOT(IsMiniMapMovementDisabled),
        SLOT(IsFacingDisabled),
        SLOT(IsArmySelectionBlocked),
        SLOT(IsArmyDeselectDisabled),
        SLOT(IsCompanySelectionBlocked),
        SLOT(IsCompanyDeselectDisabled),
        SLOT(IsCameraControlDisabled),
        SLOT(IsBattleViewDisabled),
        SLOT(IsVassalDragDisabled),
        SLOT(IsReservedFlagSet),
        SLOT(IsTabKeyDisabled),
        SLOT(IsKeyboardRestricted),
        SLOT(IsSimulationPaused),
        SLOT(SetRightDragFlag),
        SLOT(IsCameraYawAnimating),
        SLOT(UpdateCameraYawAnimation),
        SLOT(IsCameraPanAnimating),
        SLOT(UpdateCameraPanAnimation),
        SLOT(IsCameraZoomAnimating),
        SLOT(UpdateCameraZoomAnimation),
        SLOT(IsCameraPitchAnimating),
        SLOT(UpdateCameraPitchAnimation),
        SLOT(OnMapClick),
        SLOT(Reset),
        SLOT(LoadTilePos),
        SLOT(LoadDirtyInt),
        SLOT(LoadHotFloat),
        SLOT(LoadTimerInt),
        SLOT(LoadPeriodicInt),
        SLOT(LoadHotInt),
        SLOT(LoadBool),
        SLOT(LoadDouble),
        SLOT(LoadUInt),
        SLOT(LoadInt),
        SLOT(SaveTilePos),
        SLOT(SaveDirtyInt),
        SLOT(SaveHotFloat),
        SLOT(SaveTimerInt),
        SLOT(SavePeriodicInt),
        SLOT(SaveHotInt),
        SLOT(SaveBool),
        SLOT(SaveDouble),
        SLOT(SaveUInt),
        SLOT(SaveInt),
        SLOT(CreateHotVariable),
        SLOT(DeleteHotVariable),
        SLOT(GetEntity),
        SLOT(GetParcelVassalID),
        SLOT(GetRegionOwnerByName),
        SLOT(GetRegionControllerByName),
        SLOT(GetPlayerHoldingsRatio),
        SLOT(GetPlayerHoldingsShare),
        SLOT(SetAIPersonality),
        SLOT(SetMapClickCallback),
        SLOT(SetDialogItemCallback),
        SLOT(ClearDialogItemCallback),
        SLOT(PostUIMessage),
        SLOT(SetReservedFlag),
        SLOT(EnableTabKey),
        SLOT(SetTutorialDialogOnLeft),
        SLOT(ShowOneButtonDialog),
        SLOT(ShowNoButtonDialog),
        SLOT(CloseNoButtonDialog),
        SLOT(DisableDialogItem),
        SLOT(EnableDialogItem),
        SLOT(EnableAllDialogItems),
        SLOT(ReapplyDisabledDialogItems),
        SLOT(EnableResourceInterfaceUpdate),
        SLOT(SetResourceInterfaceLocked),
        SLOT(SetBattleInterfaceScripted),
        SLOT(SetResourceInterfaceScripted),
        SLOT(OrderArmyAttackArmy),
        SLOT(HideFormationButtons),
        SLOT(GetParcelUnderCursor),
        SLOT(WaitOnDialogItemClick),
        SLOT(WaitOnDialogItemLeftClick),
        SLOT(WaitOnDialogItemRightClick),
        SLOT(HighlightDialogButton),
        SLOT(StopAllHighlights),
        SLOT(EnableKeyboard),
        SLOT(IsBattleLevel),
        SLOT(IsResourceLevel),
        SLOT(GetRightDragFlag),
        SLOT(Wait),
        SLOT(SelectCompany),
        SLOT(SelectArmy),
        SLOT(GetCompanyButtonName),
        SLOT(GetFormationButtonName),
        SLOT(IsCompanyMoving),
        SLOT(EnableBattleAI),
        SLOT(EnablePlayerAI),
        SLOT(SetFormationDisabled),
        SLOT(IsFormationDisabled),
        SLOT(DeselectAllCompanies),
        SLOT(ClearSelection),
        SLOT(EnableCameraControl),
        SLOT(EnableTroopMovement),
        SLOT(EnableMiniMapMovement),
        SLOT(EnableFacing),
        SLOT(EnableCompanySelection),
        SLOT(SetCompanyException),
        SLOT(SetCompanyListOneException),
        SLOT(EnableCompanyDeselection),
        SLOT(EnableArmySelection),
        SLOT(SetArmyException),
        SLOT(EnableArmyDeselection),
        SLOT(EnableBattleView),
        SLOT(CompleteScriptGoal),
        SLOT(FailScriptGoal),
        SLOT(PauseSimulation),
        SLOT(PlayNarration),
        SLOT(PlayNarrationAndWait),
        SLOT(StopNarration),
        SLOT(GetBattleCompanyID),
        SLOT(SetCompanyFormation),
        SLOT(EnableCompanyIdleOrders),
        SLOT(GetCameraYaw),
        SLOT(GetCameraDistance),
        SLOT(GetCameraPitch),
        SLOT(GetCompanyPosition),
        SLOT(GetArmyPosition),
        SLOT(GetCompanyEntryPosition),
        SLOT(MoveCompanyTo),
        SLOT(OrderCompanyAttackTile),
        SLOT(HaltCompany),
        SLOT(MoveArmyTo),
        SLOT(CancelArmyOrders),
        SLOT(IsCompanyVisible),
        SLOT(IsArmyVisible),
        SLOT(IsCompanySelected),
        SLOT(IsArmySelected),
        SLOT(GetSelectedObjectID),
        SLOT(GetSelectedArmyID),
        SLOT(SetShowTypeNone),
        SLOT(SetShowTypeVassal),
        SLOT(SetShowTypeArmies),
        SLOT(SetShowTypeMercs),
        SLOT(SetShowTypeThree),
        SLOT(GetVassalKnightID),
        SLOT(SetArmyScriptState),
        SLOT(HighlightArmyCompanies),
        SLOT(HighlightCompanyLeader),
        SLOT(HighlightCompany),
        SLOT(IsCompanyNear),
        SLOT(IsArmyNear),
        SLOT(IsWithinRadius),
        SLOT(IsCompanyLeaderAlive),
        SLOT(IsCompanyAlive),
        SLOT(IsObjectAlive),
        SLOT(IsCompanyAttackingTile),
        SLOT(IsCompanyAttackingCompany),
        SLOT(IsTargetAtTile),
        SLOT(IsTargetAtTileActive),
        SLOT(GetTargetHealthAtTile),
        SLOT(GetArmyBattleID),
        SLOT(EnterBattleView),
        SLOT(LeaveBattleView),
        SLOT(ToggleFogOfWar),
        SLOT(SetParcelVisible),
        SLOT(BlinkRegionBorders),
        SLOT(BlinkParcelBorders),
        SLOT(BlinkParcel),
        SLOT(GetParcelSitePosition),
        SLOT(ClearResourceSelection),
        SLOT(SelectVassal),
        SLOT(SelectParcel),
        SLOT(GetParcelAtTile),
        SLOT(EnableVassalDrag),
        SLOT(AssignVassalToParcel),
        SLOT(GetKnightArmyID),
        SLOT(SetCameraYaw),
        SLOT(RotateCameraTo),
        SLOT(CenterCameraOnTile),
        SLOT(PanCameraToTile),
        SLOT(SetCameraDistance),
        SLOT(ZoomCameraTo),
        SLOT(SetCameraPitch),
        SLOT(TiltCameraTo),
        SLOT(DebugPrint),
        SLOT(SetDebugLevel),
        SLOT(ShowTileMarker),
        SLOT(BlinkArmy),
        SLOT(BlinkCompanyLeader),
        SLOT(BlinkCompany),
        SLOT(StopBlinkingUnits),
        SLOT(ClearTileMarkers),
        SLOT(RegisterScriptBuilder),
        SLOT(EnableBattleRouting),
    };
#undef SLOT
    // A null name is looked up as an empty one, which is not in the table, and so gives -1 like
    // any unknown name.
    const auto it = slots.find(pOperation ? pOperation : "");
    return it == slots.end() ? -1 : it->second;
}
}  // namespace scripttest
