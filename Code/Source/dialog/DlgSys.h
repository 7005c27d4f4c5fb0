// The dialog manager. Only what other subsystems already call is here so far:
// the text of a text token.
#pragma once

class DlgSys
{
public:
    // The current language's text of a token (a "T_" key) in a shared buffer
    // that the next call overwrites; null when the token is null or has no text.
    // No text library is loaded yet, so every token answers null.
    static const char16_t* GetTokenText(const char16_t* pToken);
};

extern DlgSys* g_pDlgSys;
