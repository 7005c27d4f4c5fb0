// The heraldry accessors of a house: each reads or writes the record of the
// house's player ID in the heraldry system.
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayer.h"

namespace
{
// Looks the record up anew on each call by the current player ID, so the ID has to be set before
// any accessor is used; cPlayerList::Add keeps to that order. The result can be null, which every
// caller below tests.
cHouseHeraldry* RecordOf(const cPlayer& house) { return GetHeraldrySystem().GetHouseHeraldry(house.GetPlayerId()); }
}  // namespace

void cPlayer::ResetHeraldry()
{
    if (cHouseHeraldry* p = RecordOf(*this))
        p->Reset();
}

// Without a record the value is dropped silently, as in the other setters.
void cPlayer::SetColorIndex(int32_t iColor)
{
    if (cHouseHeraldry* p = RecordOf(*this))
        p->m_iColor = iColor;
}

int32_t cPlayer::GetColorIndex() const
{
    const cHouseHeraldry* p = RecordOf(*this);
    // -1 stands for "no record", here and in the trim and pattern getters.
    return p ? p->m_iColor : -1;
}

bool cPlayer::HasValidColor() const
{
    const cHouseHeraldry* p = RecordOf(*this);
    // A house without a record counts as having no valid colour.
    return p && p->HasValidColor();
}

void cPlayer::SetHeraldryTrim(int32_t iTrim)
{
    if (cHouseHeraldry* p = RecordOf(*this))
        p->m_iTrim = iTrim;
}

int32_t cPlayer::GetHeraldryTrim() const
{
    const cHouseHeraldry* p = RecordOf(*this);
    return p ? p->m_iTrim : -1;
}

void cPlayer::SetHeraldryPattern(int32_t iPattern)
{
    if (cHouseHeraldry* p = RecordOf(*this))
        p->m_iPattern = iPattern;
}

int32_t cPlayer::GetHeraldryPattern() const
{
    const cHouseHeraldry* p = RecordOf(*this);
    return p ? p->m_iPattern : -1;
}

bool cPlayer::HasCompleteHeraldry() const
{
    const cHouseHeraldry* p = RecordOf(*this);
    return p && p->IsComplete();
}
