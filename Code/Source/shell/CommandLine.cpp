#include "shell/CommandLine.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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

// Where the value of an option found at `at` lies: [first, second). The
// option's name and one separator are skipped; a value beginning with a
// double quote runs up to and including the closing quote, any other up to
// the next space; both end at the end of the line.
template <typename Text>
std::pair<size_t, size_t> ValueExtent(const Text& line, size_t at, size_t nameLength)
{
    using Char = typename Text::value_type;
    const size_t start = std::min(line.size(), at + nameLength + 1);
    size_t end;
    if (start < line.size() && line[start] == Char('"'))
    {
        end = line.find(Char('"'), start + 1);
        end = end == Text::npos ? line.size() : end + 1;
    }
    else
    {
        end = line.find(Char(' '), start);
        if (end == Text::npos)
            end = line.size();
    }
    return {start, end};
}

// The joined line and, for each of its characters, the argument and the
// offset in it that it came from (argument -1: a blank or quote of the join).
struct JoinedArguments
{
    std::string line;
    std::vector<std::pair<int, size_t>> from;
};

JoinedArguments JoinArguments(int argc, char** argv)
{
    JoinedArguments j;
    const auto add = [&j](char c, int arg, size_t offset) {
        j.line += c;
        j.from.emplace_back(arg, offset);
    };
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i] ? argv[i] : "";
        if (!j.line.empty())
            add(' ', -1, 0);
        // An argument the user quoted already keeps its own quotes.
        const bool bQuoted = arg.size() >= 2 && arg.front() == '"' && arg.back() == '"';
        const bool bQuote = arg.empty() || (arg.find(' ') != std::string_view::npos && !bQuoted);
        if (bQuote)
            add('"', -1, 0);
        for (size_t k = 0; k < arg.size(); ++k)
            add(arg[k], i, k);
        if (bQuote)
            add('"', -1, 0);
    }
    return j;
}

// The options whose values are never kept where others could read them.
constexpr const char* kSecretOptions[] = {"/profile_pw", "/server_pw"};

// The extents of every value of the secret options in the line.
std::vector<std::pair<size_t, size_t>> SecretValueExtents(const std::string& line)
{
    std::vector<std::pair<size_t, size_t>> extents;
    for (const char* pOption : kSecretOptions)
    {
        const size_t length = std::strlen(pOption);
        for (size_t at = line.find(pOption); at != std::string::npos; at = line.find(pOption, at + length))
            extents.push_back(ValueExtent(line, at, length));
    }
    return extents;
}

int g_iKeptArgc = 0;
char** g_pKeptArgv = nullptr;
std::string* g_pKeptLine = nullptr;
}  // namespace

std::optional<std::u16string> GetCommandLineValue(const std::u16string& line, const char16_t* pOption)
{
    const size_t at = line.find(pOption);
    if (at == std::u16string::npos)
        return std::nullopt;
    const auto [start, end] = ValueExtent(line, at, WStrLen(pOption));
    return line.substr(start, end - start);
}

std::string JoinCommandLine(int argc, char** argv) { return JoinArguments(argc, argv).line; }

void EraseCommandLinePasswords(int argc, char** argv, std::string& line)
{
    for (const auto& [start, end] : SecretValueExtents(line))
        std::fill(line.begin() + std::ptrdiff_t(start), line.begin() + std::ptrdiff_t(end), kErasedCharacter);
    const JoinedArguments joined = JoinArguments(argc, argv);
    for (const auto& [start, end] : SecretValueExtents(joined.line))
        for (size_t i = start; i < end; ++i)
            if (const auto [arg, offset] = joined.from[i]; arg > 0)
                argv[arg][offset] = kErasedCharacter;
}

void KeepCommandLineMemory(int argc, char** argv, std::string* pLine)
{
    g_iKeptArgc = argc;
    g_pKeptArgv = argv;
    g_pKeptLine = pLine;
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
    // Read: the passwords now live only in the launch fields.
    if (g_pKeptLine)
        EraseCommandLinePasswords(g_iKeptArgc, g_pKeptArgv, *g_pKeptLine);
    return true;
}
