#include "resource/cServerResourceParcel.h"

#include "houses/cParcelRegion.h"

bool cServerResourceParcel::IsPort() const
{
    return (m_iKind == KIND_TOWN || m_iKind == KIND_CITY) && m_pParcelRegion && m_pParcelRegion->HasCastleSite();
}

void cServerResourceParcel::GetCastleSiteTile(int32_t& x, int32_t& y) const
{
    x = m_pParcelRegion ? m_pParcelRegion->m_iCastleSiteX : -1;
    y = m_pParcelRegion ? m_pParcelRegion->m_iCastleSiteY : -1;
}
