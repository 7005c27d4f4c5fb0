// The dialog manager. Only what other subsystems already call is here so far:
// the text of a text token and finding items by name.
#pragma once

#include <string>
#include <unordered_map>

class DlgItem;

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

private:
    std::unordered_map<std::u16string, DlgItem*> m_Items;   // keyed by the lower-cased name
};

extern DlgSys* g_pDlgSys;
