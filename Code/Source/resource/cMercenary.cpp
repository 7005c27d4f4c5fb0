#include "resource/cMercenary.h"

#include "net/cMessageSystem.h"
#include "resource/cServerResourceObjectData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

void cMercenary::HireBy(int32_t playerID)
{
    m_iHiredBy = playerID;
    cServerResourceParcel* parcel = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(m_iParcelID) : nullptr;
    if (cServerResourceParcelMercenaryData* offered = parcel ? parcel->GetMercenaryData() : nullptr)
    {
        offered->RemoveMercenary(this, false);
        offered->AddMercenary(this, true);
    }
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageMercenaryHiredByPlayer(m_iID, playerID);
}

int32_t cMercenarySystem::GetMercenaryID(const cMercenary* m) { return m ? m->m_iID : -1; }
