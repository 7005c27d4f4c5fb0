// The online front end. Only its launch fields, which the command line fills,
// are here so far.
#pragma once

#include <cstdint>
#include <string>

class cGamespyInterface
{
public:
    bool m_bHost = false;
    bool m_bLaunchedFromCommandLine = false;
    int32_t m_iGroup = 0;
    int32_t m_iProfileId = 0;
    std::u16string m_JoinAddress;
    std::u16string m_Nickname;
    std::u16string m_Email;
    std::u16string m_ProfilePassword;   // never logged or shown
    std::u16string m_ServerPassword;    // never logged or shown
    int32_t m_iDistributionId = 0;
};

cGamespyInterface& GetGamespyInterface();
