#include "shell/CommandLine.h"

#include <algorithm>

#include "core/TextUtil.h"
#include "net/cGamespyInterface.h"
#include "shell/BaseConfig.h"

namespace
{
constexpr size_t kMaxCommandLine = 260;

// The text inside the quotes: the value without its first and last characters.
std::u16string TextValue(const std::u16string& value)
{
    return value.size() >= 2 ? value.substr(1, value.size() - 2) : std::u16string();
}

// A decimal number as the runtime reads it: blanks, a sign, digits; 0 without digits.
int32_t IntegerValue(const std::u16string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == u' ' || value[i] == u'\t'))
        ++i;
    bool bNegative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+'))
        bNegative = value[i++] == u'-';
    int64_t n = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i)
        n = std::min<int64_t>(n * 10 + (value[i] - u'0'), int64_t{INT32_MAX} + 1);
    n = bNegative ? -n : n;
    return static_cast<int32_t>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

bool EqualsNoCase(const std::u16string& a, const char16_t* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (WToLower(a[i]) != WToLower(b[i]))
            return false;
    return i == a.size() && !b[i];
}
}

std::optional<std::u16string> GetCommandLineValue(const std::u16string& line, const char16_t* pOption)
{
    const size_t at = line.find(pOption);
    if (at == std::u16string::npos)
        return std::nullopt;
    // The option's name and one separator.
    const size_t start = std::min(line.size(), at + WStrLen(pOption) + 1);
    size_t end;
    if (start < line.size() && line[start] == u'"')
    {
        end = line.find(u'"', start + 1);
        end = end == std::u16string::npos ? line.size() : end + 1;
    }
    else
    {
        end = line.find(u' ', start);
        if (end == std::u16string::npos)
            end = line.size();
    }
    return line.substr(start, end - start);
}

std::string JoinCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i] ? argv[i] : "";
        if (!line.empty())
            line += ' ';
        const bool bQuote = arg.empty() || arg.find(' ') != std::string::npos;
        line += bQuote ? '"' + arg + '"' : arg;
    }
    return line;
}

bool ParseCommandLine(const char* pCommandLine)
{
    std::u16string line = Cp1252ToU16(pCommandLine ? pCommandLine : "");
    if (line.size() > kMaxCommandLine)
        line.resize(kMaxCommandLine);
    cGamespyInterface& gs = GetGamespyInterface();

    if (line.find(u"/inawindow") != std::u16string::npos)
        GetBaseConfig().m_bWindowed = true;
    if (line.find(u"/hostgame") != std::u16string::npos)
        gs.m_bHost = gs.m_bLaunchedFromCommandLine = true;
    if (auto v = GetCommandLineValue(line, u"/profile_pw"))
        gs.m_ProfilePassword = TextValue(*v);
    if (auto v = GetCommandLineValue(line, u"/server_pw"))
        gs.m_ServerPassword = TextValue(*v);
    gs.m_Nickname.clear();
    if (auto v = GetCommandLineValue(line, u"/gpnickname"))
    {
        const std::u16string name = TextValue(*v);
        if (!EqualsNoCase(name, u"#GPNAME#"))
            gs.m_Nickname = name;
    }
    if (gs.m_Nickname.empty())
        if (auto v = GetCommandLineValue(line, u"/nickname"))
            gs.m_Nickname = TextValue(*v);
    if (auto v = GetCommandLineValue(line, u"/email"))
        gs.m_Email = TextValue(*v);
    if (auto v = GetCommandLineValue(line, u"/profile_id"))
        gs.m_iProfileId = IntegerValue(*v);
    if (auto v = GetCommandLineValue(line, u"/group"))
        gs.m_iGroup = IntegerValue(*v);
    if (auto v = GetCommandLineValue(line, u"/joingame"))
    {
        gs.m_bHost = false;
        gs.m_bLaunchedFromCommandLine = true;
        gs.m_JoinAddress = *v;
    }
    return true;
}
