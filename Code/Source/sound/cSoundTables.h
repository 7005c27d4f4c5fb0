// The battle sound tables: the single-event table turns an event name into
// the files among which one is picked each time the event sounds, and the
// composite table holds the sounds that stand in for several events of one
// category sounding at once. Every sound belongs to one of eight categories.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cTabDelimitedFile.h"

// The category numbers and their cell texts (compared without case).
enum eSoundCategory : int32_t
{
    eSoundCategory_None = -1,
    eSoundCategory_Melee = 0,
    eSoundCategory_Ranged,
    eSoundCategory_Cavalry,
    eSoundCategory_Machine,
    eSoundCategory_Misc,
    eSoundCategory_MovementFoot,
    eSoundCategory_MovementHorse,
    eSoundCategory_MovementMachine,
};
constexpr int32_t kSoundCategoryCount = 8;
// The category of a cell text; -1 for any other text.
int32_t SoundCategoryOfText(const char* pText);
inline bool IsValidSoundCategory(int32_t c) { return c >= 0 && c < kSoundCategoryCount; }

// The key of a name in the sound and voice indexes: h = h x 131 + the
// lower-cased character, a result of -1 replaced by 1.
int32_t SoundNameKey(std::string_view name);
int32_t SoundNameKey(std::u16string_view name);

// The longest path the tables form and hand on: 259 characters (520 bytes
// with the terminating zero).
constexpr size_t kMaxSoundPath = 259;
// "Audio\" + sub-folder + "\" + file, cut to kMaxSoundPath.
std::u16string SoundPath(std::u16string_view subFolder, std::u16string_view file);

// One sound file with its category.
class cSoundCategory
{
public:
    cSoundCategory() = default;
    virtual ~cSoundCategory() = default;
    // The path is set and the category is not -1.
    virtual bool IsValid() const { return !m_Path.empty() && m_iCategory != -1; }

    std::u16string m_Path;       // empty: no path
    int32_t m_iCategory = -1;
    int32_t m_iListPosition = -1;  // its index in its category's list (composites)
    int32_t m_iSoundIndex = -1;    // its index in the engine's table once loaded
};

// A sound of an event row, with the file name as the table cell gave it.
class cSingleEventSound : public cSoundCategory
{
public:
    static constexpr size_t kMaxFileName = 259;
    std::string m_FileName;
};

struct cSingleEventRow
{
    std::vector<std::unique_ptr<cSingleEventSound>> m_Sounds;
    int32_t m_iSoundID = -1;  // the row's number among the table's rows, from 0
};

// "Audio\SingleEventSoundDB.txt": event name, category text, sub-folder under
// "Audio\", then the sound files of the event.
class cSingleEventSoundDatabase : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Audio\\SingleEventSoundDB.txt";
    static constexpr int32_t kBuckets = 499;
    static constexpr size_t kMaxEventName = 255;

    cSingleEventSoundDatabase();
    ~cSingleEventSoundDatabase() = default;

    // The first row of the name (compared without case, cut to 255
    // characters); null when none.
    cSingleEventRow* FindEventByName(const char* pName) const;
    cSingleEventRow* FindEventById(int32_t soundID) const;
    // One sound of the event's row, drawn from the sound's generator; null for
    // an unknown event or a row without sound.
    cSingleEventSound* RandomSoundOfEvent(const char* pName) const;
    int32_t GetRowCount() const { return m_iRowCount; }
    // Empties the table.
    void Clear();

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    struct sNameNode
    {
        std::string m_Name;
        int32_t m_iKey = 0;
        cSingleEventRow* m_pRow = nullptr;
    };
    std::vector<std::vector<sNameNode>> m_NameIndex;
    std::vector<std::vector<cSingleEventRow*>> m_IdIndex;
    std::vector<std::unique_ptr<cSingleEventRow>> m_Rows;  // in the order read
    cSingleEventRow* m_pReading = nullptr;
    int32_t m_iRowCount = 0;
    // Kept from row to row: a row without the cell uses the one before's.
    int32_t m_iCategory = 0;
    std::u16string m_SubFolder;
};

// "Audio\CompositeSoundDB.txt": file name under "Audio\CompositeSounds\" and
// its category text.
class cCompositeSoundDatabase : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Audio\\CompositeSoundDB.txt";
    static constexpr const char16_t* kFolder = u"Audio\\CompositeSounds\\";
    static constexpr int32_t kBuckets = 199;

    cCompositeSoundDatabase();
    ~cCompositeSoundDatabase() = default;

    // 0 for a category outside 0..7.
    int32_t GetCompositeCount(int32_t category) const;
    // Null outside the list.
    cSoundCategory* GetComposite(int32_t category, int32_t position) const;
    // Null for an empty list, the only one of a list of one, else one drawn
    // from the sound's generator.
    cSoundCategory* RandomComposite(int32_t category) const;
    // The sound of the path (compared without case); null when none.
    cSoundCategory* FindComposite(std::u16string_view path) const;
    // Every sound in the order added.
    const std::vector<cSoundCategory*>& GetInsertionOrder() const { return m_Order; }
    void Clear();

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    struct sPathNode
    {
        int32_t m_iKey = 0;
        cSoundCategory* m_pSound = nullptr;
    };
    std::vector<std::unique_ptr<cSoundCategory>> m_Lists[kSoundCategoryCount];
    std::vector<std::vector<sPathNode>> m_PathIndex;
    std::vector<cSoundCategory*> m_Order;
    std::unique_ptr<cSoundCategory> m_pReading;
};
