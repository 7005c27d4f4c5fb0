/*
 * Builds and searches two in-memory sound tables, one of named events with their sound files and
 * one of composite sounds grouped by category. A reader feeds each table cell by cell through
 * ReadCell, column 0 opening a row that the later columns complete, so cells must arrive in column
 * order. The tables own their entries, while hash buckets hold plain pointers to them for lookup
 * by name, number or path. Names are compared without regard to case, and random picks draw from
 * the sound's own sequence.
 */
#include "sound/cSoundTables.h"

#include "core/TextUtil.h"
#include "sound/SoundRandom.h"

namespace {

// The position in this array is the category number that SoundCategoryOfText returns, so the order
// matters: "eSoundCategory_Machine" gives 3.
constexpr const char* kCategoryTexts[kSoundCategoryCount] = {
    "eSoundCategory_Melee",        "eSoundCategory_Ranged",        "eSoundCategory_Cavalry",
    "eSoundCategory_Machine",      "eSoundCategory_Misc",          "eSoundCategory_MovementFoot",
    "eSoundCategory_MovementHorse", "eSoundCategory_MovementMachine",
};

// Multiplies by 131 and adds each lower-cased character, wrapping at 32 bits: "Ab" gives 97 * 131
// + 98 = 12805, the same as "ab". Going through the unsigned type keeps a char above 127 from
// being sign-extended, so narrow text and its byte-for-byte wide form get one key. A result of -1
// becomes 1, so no name has the key -1.
template <typename Char>
int32_t KeyOf(std::basic_string_view<Char> name)
{
    uint32_t h = 0;
    for (Char c : name)
        h = h * 131u + WToLower(char16_t(std::make_unsigned_t<Char>(c)));
    const int32_t key = int32_t(h);
    return key == -1 ? 1 : key;
}

// The key may be negative, and a signed remainder would then give a negative index; as unsigned,
// key -2 with 10 buckets lands in bucket 4.
size_t BucketOf(int32_t key, int32_t buckets) { return size_t(uint32_t(key) % uint32_t(buckets)); }

bool SameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (WToLower(uint8_t(a[i])) != WToLower(uint8_t(b[i])))
            return false;
    return true;
}

// Null becomes empty text. The result only points into the caller's text, so it must be copied
// before being kept.
std::string_view Cut(const char* p, size_t n)
{
    std::string_view s = p ? p : "";
    return s.size() > n ? s.substr(0, n) : s;
}

}  // namespace

int32_t SoundCategoryOfText(const char* pText)
{
    if (!pText)
        return -1;
    for (int32_t i = 0; i < kSoundCategoryCount; ++i)
        if (SameNoCase(pText, kCategoryTexts[i]))
            return i;
    return -1;
}

int32_t SoundNameKey(std::string_view name) { return KeyOf(name); }
int32_t SoundNameKey(std::u16string_view name) { return KeyOf(name); }

std::u16string SoundPath(std::u16string_view subFolder, std::u16string_view file)
{
    std::u16string path = u"Audio\\";
    path.append(subFolder).append(u"\\").append(file);
    // The limit covers the whole joined path, prefix included, so an overlong path loses the end
    // of its file name.
    if (path.size() > kMaxSoundPath)
        path.resize(kMaxSoundPath);
    return path;
}

// ---- single events

cSingleEventSoundDatabase::cSingleEventSoundDatabase() : m_NameIndex(kBuckets), m_IdIndex(kBuckets) {}

// The buckets are emptied but stay in place, since lookups index them directly. Row and sound
// pointers handed out earlier are dangling after this.
void cSingleEventSoundDatabase::Clear()
{
    for (auto& b : m_NameIndex)
        b.clear();
    for (auto& b : m_IdIndex)
        b.clear();
    m_Rows.clear();
    m_pReading = nullptr;
    m_iRowCount = 0;
    m_iCategory = 0;
    m_SubFolder.clear();
}

cSingleEventRow* cSingleEventSoundDatabase::FindEventByName(const char* pName) const
{
    if (!pName)
        return nullptr;
    // The name is cut to the same length as when it was stored, so an overlong name still finds
    // its row. The text is compared as well because different names can share a key.
    const std::string_view name = Cut(pName, kMaxEventName);
    const int32_t key = SoundNameKey(name);
    for (const sNameNode& node : m_NameIndex[BucketOf(key, kBuckets)])
        if (node.m_iKey == key && SameNoCase(node.m_Name, name))
            return node.m_pRow;
    return nullptr;
}

cSingleEventRow* cSingleEventSoundDatabase::FindEventById(int32_t soundID) const
{
    if (soundID < 0)
        return nullptr;
    for (cSingleEventRow* row : m_IdIndex[BucketOf(soundID, kBuckets)])
        if (row->m_iSoundID == soundID)
            return row;
    return nullptr;
}

cSingleEventSound* cSingleEventSoundDatabase::RandomSoundOfEvent(const char* pName) const
{
    const cSingleEventRow* row = FindEventByName(pName);
    if (!row || row->m_Sounds.empty())
        return nullptr;
    const size_t n = row->m_Sounds.size();
    // A single sound is returned without drawing a number, which leaves the random sequence where
    // it was.
    return row->m_Sounds[n == 1 ? 0 : size_t(SoundRand()) % n].get();
}

bool cSingleEventSoundDatabase::ReadCell(int32_t column, const char* cell)
{
    if (column == 0) {
        m_Rows.push_back(std::make_unique<cSingleEventRow>());
        m_pReading = m_Rows.back().get();
        m_pReading->m_Sounds.reserve(4);
        const std::string_view name = Cut(cell, kMaxEventName);
        // With duplicate names the first row keeps the name. A second row "Hit" is still stored
        // and gets its own ID, but a search for "Hit" goes on finding the first.
        if (!FindEventByName(cell)) {
            const int32_t key = SoundNameKey(name);
            m_NameIndex[BucketOf(key, kBuckets)].push_back({std::string(name), key, m_pReading});
        }
        // The ID is the row's number counted from 0, so reordering the table's rows changes the
        // IDs.
        m_pReading->m_iSoundID = m_iRowCount;
        if (!FindEventById(m_iRowCount))
            m_IdIndex[BucketOf(m_iRowCount, kBuckets)].push_back(m_pReading);
        ++m_iRowCount;
        return true;
    }
    if (!m_pReading)
        return true;
    // An empty category or sub-folder cell counts as missing: the row
    // before's stays.
    if (column == 1) {
        if (cell && *cell)
            m_iCategory = SoundCategoryOfText(cell);
    } else if (column == 2) {
        if (cell && *cell)
            m_SubFolder = WidenBytes(Cut(cell, kMaxSoundPath));
    } else {
        // Each column from 3 on adds one more sound to the row. The category and folder in force
        // now are copied into it, so a later row that changes them leaves this sound as it is.
        auto sound = std::make_unique<cSingleEventSound>();
        const std::string_view file = Cut(cell, cSingleEventSound::kMaxFileName);
        sound->m_Path = SoundPath(m_SubFolder, WidenBytes(file));
        sound->m_iCategory = m_iCategory;
        sound->m_FileName = std::string(file);
        m_pReading->m_Sounds.push_back(std::move(sound));
    }
    return true;
}

// ---- composites

cCompositeSoundDatabase::cCompositeSoundDatabase() : m_PathIndex(kBuckets) {}

void cCompositeSoundDatabase::Clear()
{
    for (auto& list : m_Lists)
        list.clear();
    for (auto& b : m_PathIndex)
        b.clear();
    m_Order.clear();
    m_pReading.reset();
}

int32_t cCompositeSoundDatabase::GetCompositeCount(int32_t category) const
{
    // An invalid category counts as 0 entries, which makes GetComposite's position check reject it
    // before m_Lists is indexed.
    return IsValidSoundCategory(category) ? int32_t(m_Lists[category].size()) : 0;
}

cSoundCategory* cCompositeSoundDatabase::GetComposite(int32_t category, int32_t position) const
{
    if (position < 0 || position >= GetCompositeCount(category))
        return nullptr;
    return m_Lists[category][size_t(position)].get();
}

cSoundCategory* cCompositeSoundDatabase::RandomComposite(int32_t category) const
{
    const int32_t n = GetCompositeCount(category);
    if (n == 0)
        return nullptr;
    return GetComposite(category, n == 1 ? 0 : SoundRand() % n);
}

cSoundCategory* cCompositeSoundDatabase::FindComposite(std::u16string_view path) const
{
    const int32_t key = SoundNameKey(path);
    for (const sPathNode& node : m_PathIndex[BucketOf(key, kBuckets)])
        if (node.m_iKey == key && WStrICmp(node.m_pSound->m_Path, path) == 0)
            return node.m_pSound;
    return nullptr;
}

// Column 0 only prepares a sound, with the folder prefix counted in the path limit; column 1 gives
// its category and files it. Taking it out of m_pReading ends the row, so further cells are
// ignored until the next column 0.
bool cCompositeSoundDatabase::ReadCell(int32_t column, const char* cell)
{
    if (column == 0) {
        m_pReading = std::make_unique<cSoundCategory>();
        std::u16string path = kFolder;
        path += WidenBytes(Cut(cell, kMaxSoundPath));
        if (path.size() > kMaxSoundPath)
            path.resize(kMaxSoundPath);
        m_pReading->m_Path = std::move(path);
        return true;
    }
    if (column != 1 || !m_pReading)
        return true;
    std::unique_ptr<cSoundCategory> sound = std::move(m_pReading);
    sound->m_iCategory = SoundCategoryOfText(cell);
    if (!sound->IsValid() || FindComposite(sound->m_Path))
        return true;  // not added: no category, or the path is listed already
    auto& list = m_Lists[sound->m_iCategory];
    // The position is the list's size before the sound is added, so the first of a category gets 0
    // and GetComposite finds it there.
    sound->m_iListPosition = int32_t(list.size());
    const int32_t key = SoundNameKey(sound->m_Path);
    // The index and m_Order keep plain pointers taken before the move below; they stay valid
    // because moving the unique_ptr does not move the sound itself.
    m_PathIndex[BucketOf(key, kBuckets)].push_back({key, sound.get()});
    m_Order.push_back(sound.get());
    list.push_back(std::move(sound));
    return true;
}
