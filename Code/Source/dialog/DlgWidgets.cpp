/*
 * Empties and fills the rows of a list box and presses a button as a radio choice.
 */
#include "dialog/DlgWidgets.h"

void DlgListbox::RemoveAllItems()
{
    m_Rows.clear();
    m_iSelected = -1;
}

int32_t DlgListbox::AddItem(const char16_t* pText, int32_t iData, bool)
{
    m_Rows.push_back(Row{pText ? pText : u"", iData});
    return static_cast<int32_t>(m_Rows.size()) - 1;
}

bool DlgButton::DepressAsRadioButton()
{
    if (m_iState == STATE_DISABLED)
        return false;
    // True tells the caller it was already down.
    const bool bWas = m_iState == STATE_DEPRESSED;
    m_iState = STATE_DEPRESSED;
    return bWas;
}
