/*
 * Reads rows of voice files and weights into one block of entries per set and plays them on the
 * voice stream. ReadCell fills a set cell by cell and hashes its name into buckets; lookups go
 * through FindEntry, and both ways of playing end in StartVoice. A set can be found only once its
 * name cell has been read, and Clear drops the index together with the sets it points into.
 */
#include "sound/cVoiceSoundDB.h"

#include "core/TextUtil.h"
#include "sound/cSoundOutput.h"
#include "sound/cSoundTables.h"

namespace {

std::u16string_view CutName(std::u16string_view s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

cVoiceTableBase::cVoiceTableBase(int32_t entries) : m_iEntries(entries), m_Index(kBuckets) {}

void cVoiceTableBase::Clear()
{
    for (auto& b : m_Index)
        b.clear();
    m_Sets.clear();
    m_pReading = nullptr;
}

const cVoiceTableBase::sVoiceEntry* cVoiceTableBase::FindEntry(std::u16string_view set, int32_t event) const
{
    if (event < 0 || event >= m_iEntries)
        return nullptr;
    set = CutName(set, kMaxSetName);
    const int32_t key = SoundNameKey(set);
    // The cast to unsigned keeps the bucket between 0 and 46 for a negative key; names are
    // compared only when the full keys agree.
    for (const sSetNode& node : m_Index[size_t(uint32_t(key) % kBuckets)])
        if (node.m_iKey == key && WStrICmp(node.m_Name, set) == 0)
            return &(*node.m_pEntries)[size_t(event)];
    return nullptr;
}

const char16_t* cVoiceTableBase::GetVoiceFile(std::u16string_view set, int32_t event) const
{
    const sVoiceEntry* e = FindEntry(set, event);
    return e && !e->m_File.empty() ? e->m_File.c_str() : nullptr;
}

int32_t cVoiceTableBase::GetVoiceWeight(std::u16string_view set, int32_t event) const
{
    const sVoiceEntry* e = FindEntry(set, event);
    return e ? e->m_iWeight : 0;
}

void cVoiceTableBase::StartVoice(const sVoiceEntry* pEntry)
{
    cSoundOutput& out = SoundOutput();
    out.StopStream(kVoiceSoundStream);
    if (!pEntry || pEntry->m_File.empty())
        return;
    std::u16string path = kVoiceFolder;
    path += pEntry->m_File;
    if (path.size() > kMaxSoundPath)
        path.resize(kMaxSoundPath);
    out.StartStream(path.c_str(), kVoiceSoundStream, 1);
}

int32_t cVoiceTableBase::PlayWeightedVoice(std::u16string_view set, int32_t firstEvent, int32_t count) const
{
    cRandomChoiceList<int32_t> choices;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t w = GetVoiceWeight(set, firstEvent + i);
        if (w >= 1)
            choices.Add(firstEvent + i, w);
    }
    // Weights 2, 0 and 3 leave two choices with a total of 5: draws 1 and 2 give the first event,
    // 3 to 5 the third. A single choice is taken without using up a random number.
    const int32_t* pEvent = choices.GetCount() > 1 ? choices.Pick(choices.Draw()) : choices.Pick(1);
    StartVoice(pEvent ? FindEntry(set, *pEvent) : nullptr);
    return pEvent ? *pEvent : -1;
}

bool cVoiceTableBase::ReadCell(int32_t column, const char* cell)
{
    if (column == 0) {
        m_Sets.push_back(std::make_unique<std::vector<sVoiceEntry>>(size_t(m_iEntries)));
        m_pReading = m_Sets.back().get();
        std::u16string name = WidenBytes(cell ? cell : "");
        name.resize(std::min(name.size(), kMaxSetName));
        // The first row of a name wins: a repeated name still gets its own set, so its cells have
        // somewhere to go, but no lookup reaches it.
        if (!FindEntry(name, 0)) {
            const int32_t key = SoundNameKey(name);
            m_Index[size_t(uint32_t(key) % kBuckets)].push_back({std::move(name), key, m_pReading});
        }
        return true;
    }
    if (!m_pReading)
        return true;
    // Odd columns hold files and even ones weights: columns 1 and 2 belong to entry 0, columns 3
    // and 4 to entry 1. Cells past the last entry are ignored.
    if (column % 2 == 1) {
        const int32_t entry = column / 2;
        if (entry < m_iEntries) {
            std::u16string file = WidenBytes(cell ? cell : "");
            file.resize(std::min(file.size(), kMaxFileName));
            (*m_pReading)[size_t(entry)].m_File = std::move(file);
        }
    } else {
        const int32_t entry = column / 2 - 1;
        if (entry < m_iEntries)
            (*m_pReading)[size_t(entry)].m_iWeight = CellInteger(cell);
    }
    return true;
}

int32_t cVoiceSoundDB::EntryOfVoiceType(int32_t type)
{
    static constexpr int32_t kEntries[] = {20, 19, 21, 27, 23, 22, 22, 25, 26};
    return type >= 0 && type < int32_t(std::size(kEntries)) ? kEntries[type] : type;
}

void cVoiceSoundDB::PlayVoiceEvent(std::u16string_view set, int32_t type) const
{
    StartVoice(FindEntry(set, EntryOfVoiceType(type)));
}

cVoiceSoundDB& VoiceSoundDB()
{
    static cVoiceSoundDB s_Table;
    return s_Table;
}

cRLVoiceSoundDB& RLVoiceSoundDB()
{
    static cRLVoiceSoundDB s_Table;
    return s_Table;
}
