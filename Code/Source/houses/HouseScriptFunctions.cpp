/*
 * Lets scripts fill and adjust the list of houses and feeds a few editor and political screen
 * controls from it. Operands come off the interpreter's stack, the house is looked up through
 * gGame or the map editor's selection, and the change is made on the house or the dialog item
 * found. Each script function returns 0 even when it fails; a bad operand shows only through the
 * interpreter's error and the message reported with it. The table at the end ties script names to
 * the functions.
 */
#include "houses/HouseScriptFunctions.h"

#include "core/GSInterpreter.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "editors/cMapEditor.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"
#include "interface/PhraseKeywords.h"
#include "shell/util_Game.h"

bool PopPlayerArgument(GSInterpreter* p, cPlayer*& pHouse)
{
    // Cleared first, so a failed call leaves the caller with null and not with an old house.
    pHouse = nullptr;
    int32_t id = 0;
    if (!p->PopInteger(id))
        return false;
    pHouse = gGame.GetPlayer(id);
    if (!pHouse)
    {
        p->ReportError(u"No such player");
        return false;
    }
    return true;
}

namespace
{
// The house of a popped player ID; null when the operand is bad (error 6 or
// 14 and the message, when one is given) or no house has that ID.
cPlayer* PopHouse(GSInterpreter* p, const char16_t* pBadOperand)
{
    int32_t id = 0;
    if (!p->PopInteger(id))
    {
        // With a null message the caller adds no text of its own to the interpreter's error.
        if (pBadOperand)
            p->ReportError(pBadOperand);
        return nullptr;
    }
    return gGame.GetPlayer(id);
}

// Looked up afresh on each call, so it follows the editor's selection; callers must test for null.
cPlayer* EditorHouse() { return gGame.GetPlayer(GetMapEditor().m_iSelectedHouse); }

DlgItem* FindDialogItem(const char16_t* pName) { return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr; }

int32_t SF_clearplayers(GSInterpreter*)
{
    // Pointers to houses taken before this call must not be used after it.
    gGame.m_PlayerList.Clear();
    return 0;
}

// With a bad name the house is still added, without a name.
int32_t SF_createnewhouse(GSInterpreter* p)
{
    // Add's result is the ID by which the new house is found; when the lookup gives none, the name
    // operand stays on the stack.
    cPlayer* pHouse = gGame.GetPlayer(gGame.m_PlayerList.Add());
    if (!pHouse)
        return 0;
    if (const char16_t* pName = p->PopString())
        pHouse->SetName(pName);
    return 0;
}

// (player, bits, ignored): only the low 8 bits are or-ed into the flags.
int32_t SF_setplayerflag(GSInterpreter* p)
{
    // Operands come off in reverse of the script's order. All three pops run before the test, so
    // one bad operand does not keep the others from being tried.
    int32_t ignored = 0, bits = 0, id = 0;
    const bool bIgnored = p->PopInteger(ignored);
    const bool bBits = p->PopInteger(bits);
    const bool bId = p->PopInteger(id);
    if (!bIgnored || !bBits || !bId)
    {
        p->ReportError(u"SF_setplayerflag");
        return 0;
    }
    if (cPlayer* pHouse = gGame.GetPlayer(id))
        pHouse->m_uFlags |= uint8_t(bits & 0xFF);
    return 0;
}

// Runs the procedure once for each house in slot order with its player ID.
int32_t SF_enumplayers(GSInterpreter* p)
{
    if (p->OperandCount() < 1)
    {
        p->PopObject();  // error 6
        p->ReportError(u"SF_enumplayertype - invalid 'op' ");
        return 0;
    }
    // Popped once and held, because each round needs the same procedure while its operand is the
    // player ID pushed just before. The count is read again every round, as the procedure may
    // change the list.
    const GSObject procedure = p->PopObject();
    for (int32_t slot = 0; slot < gGame.GetPlayerCount(); ++slot)
        if (const cPlayer* pHouse = gGame.GetPlayer(slot))
        {
            p->PushInteger(pHouse->GetPlayerId());
            p->Execute(procedure);
        }
    return 0;
}

int32_t SF_setplayerai(GSInterpreter* p)
{
    // An unknown ID changes nothing and reports nothing; the message is for a bad operand.
    if (cPlayer* pHouse = PopHouse(p, u"SF_setplayerai - invalid 'player' "))
        pHouse->SetComputerControlled();
    return 0;
}

int32_t SF_setplayerhuman(GSInterpreter* p)
{
    if (cPlayer* pHouse = PopHouse(p, u"SF_setplayerhuman - invalid 'player' "))
        pHouse->SetHumanControlled();
    return 0;
}

int32_t SF_setupstartingownership(GSInterpreter* p)
{
    if (cPlayer* pHouse = PopHouse(p, nullptr))
        pHouse->ApplyStartingOwnership();
    return 0;
}

int32_t SF_gethousepersonalityfilename(GSInterpreter*)
{
    const cPlayer* pHouse = EditorHouse();
    DlgItem* pBox = FindDialogItem(u"Scenario_Editor_PersonalityEditBox");
    // A house without a file shows as NULLAI, so the box is not left blank.
    if (pHouse && pBox)
        pBox->SetText(pHouse->GetAIFileName().empty() ? u"NULLAI" : pHouse->GetAIFileName().c_str(), false, true);
    return 0;
}

// A bad operand gives the house no file.
int32_t SF_sethousepersonalityfilename(GSInterpreter* p)
{
    // Popped before the house is looked up, so the operand is consumed even when no house is
    // selected.
    const char16_t* pFile = p->PopString();
    if (cPlayer* pHouse = EditorHouse())
        pHouse->SetAIFileName(pFile);
    return 0;
}

int32_t SF_setnullhousepersonality(GSInterpreter*)
{
    if (cPlayer* pHouse = EditorHouse())
        pHouse->SetAIFileName(nullptr);
    return 0;
}

int32_t SF_showhousepersonalityAIwarning(GSInterpreter*)
{
    // Without a selected house the buttons keep the visibility they had.
    if (!EditorHouse())
        return 0;
    for (const char16_t* pName : {u"SelectAICorePersonalityButton", u"SetNullPersonalityButton"})
        if (DlgItem* pButton = FindDialogItem(pName))
            pButton->SetVisible(true);
    return 0;
}

// The local house's pending alliance, peace, invitation and help offers.
int32_t SF_PLIPopulateTargetTradeOptionsListbox(GSInterpreter*)
{
    // Emptied before the agreement system is tested, so old rows vanish even when there is nothing
    // to list.
    DlgListbox* pList = EmptiedListBox(u"PLI_TargetTradeOptionsListbox");
    if (!pList || !g_pAgreementSystem)
        return 0;
    constexpr int32_t kPhraseChars = 200;
    for (const auto& pAgreement : g_pAgreementSystem->GetAgreements())
    {
        if (!pAgreement || pAgreement->m_iFromPlayer != gGame.m_User.m_iPlayerID)
            continue;
        const char16_t* pPhrase = nullptr;
        switch (pAgreement->m_iType)
        {
        case 4: pPhrase = u"T_PHRASE_TargetAllianceOffer"; break;
        case 5: pPhrase = u"T_PHRASE_TargetPeaceOffer"; break;
        case 7: pPhrase = u"T_PHRASE_TargetInviteToJoin"; break;
        case 8: pPhrase = u"T_PHRASE_TargetRequestHelp"; break;
        // Goes on with the next agreement, so other types get no row.
        default: continue;
        }
        // Set before the phrase is fetched, because the keyword's value is shared state and
        // differs for each row.
        SetKeywordValue(2, pAgreement->m_iToPlayer);
        char16_t text[kPhraseChars + 1] = {};
        GetPhraseText(pPhrase, text, kPhraseChars + 1);
        // The row's data is the agreement's ID, its 32-bit handle.
        pList->AddItem(text, pAgreement->m_iID, true);
    }
    return 0;
}
}

// The header declares this table without a length, so a reader must stop at the null pair, which
// has to stay last.
const GSOperatorEntry g_HouseScriptFunctions[] = {
    {"clearplayers", SF_clearplayers},
    {"createnewhouse", SF_createnewhouse},
    {"setplayerflag", SF_setplayerflag},
    {"enumplayers", SF_enumplayers},
    {"setplayerai", SF_setplayerai},
    {"setplayerhuman", SF_setplayerhuman},
    {"setupstartingownership", SF_setupstartingownership},
    {"gethousepersonalityfilename", SF_gethousepersonalityfilename},
    {"sethousepersonalityfilename", SF_sethousepersonalityfilename},
    {"setnullhousepersonality", SF_setnullhousepersonality},
    {"showhousepersonalityAIwarning", SF_showhousepersonalityAIwarning},
    {"PLIPopulateTargetTradeOptionsListbox", SF_PLIPopulateTargetTradeOptionsListbox},
    {nullptr, nullptr},
};
