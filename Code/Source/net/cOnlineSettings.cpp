/*
 * Reads online settings from tab-delimited rows of name and value, and keeps one loaded copy. Get
 * loads the file on first use, while Reload only drops the copy, so the next Get reads the file
 * again. FromText parses a buffer with the same reader and leaves the kept copy alone.
 */
#include "net/cOnlineSettings.h"

#include <cstdlib>
#include <optional>

#include "core/TextUtil.h"
#include "core/cTabDelimitedFile.h"
#include "net/GamespyProfile.h"

namespace
{
class cOnlineSettingsReader : public cTabDelimitedFile
{
public:
    explicit cOnlineSettingsReader(cOnlineSettings& s) : m_S(s) {}

protected:
    // Relies on column 0 arriving before column 1, as the name is remembered between calls.
    // Unknown names and further columns are ignored.
    bool ReadCell(int32_t column, const char* cell) override
    {
        if (column == 0)
        {
            m_Name = cell;
            return true;
        }
        if (column != 1)
            return true;
        const std::string value = cell;
        if (m_Name == "ProfileKey")
        {
            const std::u16string key = WidenBytes(value);
            // A key of any other length is replaced by an empty one, not cut or padded.
            m_S.m_ProfileKey = key.size() == size_t(kProfileKeyLength) ? key : std::u16string();
        }
        else if (m_Name == "ServerHost" && !value.empty())
            m_S.m_ServerHost = value;
        else if (m_Name == "ServerPort")
        {
            const int32_t port = CellInteger(cell);
            if (port > 0 && port < 65536)
                m_S.m_iServerPort = port;
        }
        else if (m_Name == "RequireTLS")
            m_S.m_bRequireTLS = CellInteger(cell) != 0;
        return true;
    }

private:
    cOnlineSettings& m_S;
    std::string m_Name;
};

std::optional<cOnlineSettings>& Stored()
{
    static std::optional<cOnlineSettings> s_Settings;
    return s_Settings;
}
}  // namespace

const cOnlineSettings& cOnlineSettings::Get()
{
    if (!Stored())
    {
        cOnlineSettings s;
        cOnlineSettingsReader reader(s);
        reader.Load("OnlineSettings.txt");
        Stored() = s;
    }
    return *Stored();
}

// References obtained earlier from Get are invalid after this call.
void cOnlineSettings::Reload() { Stored().reset(); }

cOnlineSettings cOnlineSettings::FromText(const uint8_t* data, size_t size)
{
    cOnlineSettings s;
    cOnlineSettingsReader reader(s);
    reader.LoadText(data, size);
    return s;
}
