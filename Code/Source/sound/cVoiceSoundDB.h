// The voice tables: per voice set (a unit type name), the voice files of
// numbered voice events with a weight each. A caller names a set and a range
// of events; one event of the range is drawn in proportion to its weight and
// its file plays on the voice stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cTabDelimitedFile.h"
#include "sound/SoundRandom.h"

constexpr int32_t kVoiceSoundStream = 1;
constexpr const char16_t* kVoiceFolder = u"Audio\\Voice Files\\";

// (value, weight) pairs and the total of the weights; the draw answers a
// number from 1 to the total (0 when the total is 0).
template <typename T>
class cRandomChoiceList
{
public:
    virtual ~cRandomChoiceList() = default;
    virtual int64_t Draw() const { return m_iTotal > 0 ? SoundRand() % m_iTotal + 1 : 0; }

    void Add(T value, int32_t weight)
    {
        if (m_Choices.empty())
            m_Choices.reserve(4);
        m_Choices.push_back({value, weight});
        m_iTotal += weight;
    }
    int32_t GetCount() const { return int32_t(m_Choices.size()); }
    int64_t GetTotal() const { return m_iTotal; }
    // The choice of a draw r: the first after whose weight the running
    // remainder of r is 0 or less; the only one of a list of one; null for an
    // empty list.
    const T* Pick(int64_t r) const
    {
        if (m_Choices.empty())
            return nullptr;
        if (m_Choices.size() == 1)
            return &m_Choices.front().m_Value;
        for (const sChoice& c : m_Choices)
            if ((r -= c.m_iWeight) <= 0)
                return &c.m_Value;
        return &m_Choices.back().m_Value;
    }

private:
    struct sChoice
    {
        T m_Value;
        int32_t m_iWeight;
    };
    std::vector<sChoice> m_Choices;
    int64_t m_iTotal = 0;  // 45 weights of 32 bits never overflow it
};

// The shared reader of both tables: a set of N entries per row.
class cVoiceTableBase : public cTabDelimitedFile
{
public:
    static constexpr int32_t kBuckets = 47;
    static constexpr size_t kMaxSetName = 255;
    static constexpr size_t kMaxFileName = 259;

    struct sVoiceEntry
    {
        std::u16string m_File;  // empty: none
        int32_t m_iWeight = 0;
    };

    explicit cVoiceTableBase(int32_t entries);
    ~cVoiceTableBase() = default;

    // Null for an unknown set, an event outside the set or an entry without file.
    const char16_t* GetVoiceFile(std::u16string_view set, int32_t event) const;
    // 0 for an unknown set or an event outside the set.
    int32_t GetVoiceWeight(std::u16string_view set, int32_t event) const;
    // Draws one of the count events from the first by weight and starts it on
    // the voice stream, which first stops the voice playing there. When no
    // event of the range weighs anything, the voice playing stops and nothing
    // starts. The event played, or -1.
    int32_t PlayWeightedVoice(std::u16string_view set, int32_t firstEvent, int32_t count) const;
    int32_t GetEntryCount() const { return m_iEntries; }
    void Clear();

protected:
    bool ReadCell(int32_t column, const char* cell) override;
    const sVoiceEntry* FindEntry(std::u16string_view set, int32_t event) const;
    // Stops the voice stream and starts the entry's file there (nothing when
    // it has none).
    static void StartVoice(const sVoiceEntry* pEntry);

private:
    struct sSetNode
    {
        std::u16string m_Name;
        int32_t m_iKey = 0;
        std::vector<sVoiceEntry>* m_pEntries = nullptr;
    };
    int32_t m_iEntries;
    std::vector<std::vector<sSetNode>> m_Index;
    std::vector<std::unique_ptr<std::vector<sVoiceEntry>>> m_Sets;  // in the order read
    std::vector<sVoiceEntry>* m_pReading = nullptr;
};

// "Audio\VoiceSoundDataBase.txt": the battle voices, 45 events a set.
class cVoiceSoundDB : public cVoiceTableBase
{
public:
    static constexpr const char* kFileName = "Audio\\VoiceSoundDataBase.txt";
    static constexpr int32_t kEntries = 45;
    cVoiceSoundDB() : cVoiceTableBase(kEntries) {}
    // The entry a fixed voice type stands for: 0 -> 20, 1 -> 19, 2 -> 21,
    // 3 -> 27, 4 -> 23, 5 and 6 -> 22, 7 -> 25, 8 -> 26, another the type itself.
    static int32_t EntryOfVoiceType(int32_t type);
    // Starts that entry on the voice stream; no weight is consulted.
    void PlayVoiceEvent(std::u16string_view set, int32_t type) const;
};

// "Audio\RLVoiceSoundDataBase.txt": the kingdom-map voices, 25 events a set,
// keyed by the unit type of an army's leading knight, "UnitsOnShip" aboard.
class cRLVoiceSoundDB : public cVoiceTableBase
{
public:
    static constexpr const char* kFileName = "Audio\\RLVoiceSoundDataBase.txt";
    static constexpr int32_t kEntries = 25;
    static constexpr const char16_t* kOnShipSet = u"UnitsOnShip";
    cRLVoiceSoundDB() : cVoiceTableBase(kEntries) {}
};

// The program's two tables.
cVoiceSoundDB& VoiceSoundDB();
cRLVoiceSoundDB& RLVoiceSoundDB();
