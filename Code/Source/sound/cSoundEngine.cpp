/*
 * Files become sound along two paths, slots and streams. OpenDriver starts the library and
 * reserves sample handles, AllocateSoundTable makes room for names, and PlaySample then joins a
 * handle, a play record and a data record. The play record points to its data record by index, and
 * the two may sit at different positions. Sample data is either borrowed from the table or a
 * private copy, and that difference decides who frees it. Each stream index has one handle, with a
 * volume and pan that outlive it. Sample data is freed through the library, so it has to go before
 * the library closes.
 */
#include "sound/cSoundEngine.h"

#include <cstdlib>
#include <cstring>

#include "core/TextUtil.h"
#include "platform/win/WinApi.h"

namespace
{
// The at-exit release of the library, registered once for the run.
void RegisterLibraryExit()
{
    // The flag keeps a second OpenDriver in the same run from adding another exit handler.
    static bool s_bDone = false;
    if (!s_bDone)
    {
        s_bDone = true;
        std::atexit(AIL_shutdown);
    }
}

bool EndsWithMp(const std::u16string& name)
{
    if (name.size() < 4)
        return false;
    // Looks at the last four characters and leaves the final one open, so "a.mp3" and "a.MP2" both
    // pass while "a.wav" does not.
    const char16_t* p = name.c_str() + name.size() - 4;
    return p[0] == u'.' && (p[1] == u'm' || p[1] == u'M') && (p[2] == u'p' || p[2] == u'P');
}
}  // namespace

std::string SoundLibraryName(const char16_t* pName)
{
    std::string text = U16ToCp1252(pName ? std::u16string_view(pName) : std::u16string_view());
    // One byte is kept for the terminating zero: a name of 520 or more bytes is cut to 519.
    if (text.size() >= cSoundEngine::kMaxNameBytes)
        text.resize(cSoundEngine::kMaxNameBytes - 1);
    return text;
}

cSoundEngine::cSoundEngine()
{
    // The play request starts all zero (filter provider 0: no filter).
    m_Request.m_iKind = 0;
    m_Request.m_iSoundIndex = 0;
    m_Request.m_fVolume = 0.0f;
    m_Request.m_fPan = 0.0f;
    m_Request.m_iLoopCount = 0;
    m_Request.m_iDataIndex = 0;
    m_Request.m_fPitch = 0.0f;
    m_Request.m_iId = 0;
}

cSoundEngine::~cSoundEngine()
{
    // The table goes first. Without it GetSound returns null for every index, so Shutdown treats
    // the data still held by slots as their own and frees it through FreeDataRecord.
    FreeSoundTable();
    Shutdown();
}

// ---- the output

bool cSoundEngine::OpenDriver()
{
    // No operating system here is too old for sound.
    RegisterLibraryExit();
    AIL_startup();
    // Cleared as soon as the library is up, so that Shutdown does its work even when a later step
    // here fails.
    m_bShutDown = false;
    m_hDriver = AIL_open_digital_driver(U32(m_iRate), m_iBits, m_iChannels, 0);
    if (!m_hDriver)
        return false;
    if (!AllocateSampleSlots(m_iMaxSampleSlots))
        return false;
    // The result is ignored: a machine without a usable 3D provider still gets its 2D samples and
    // streams.
    if (m_b3DWanted)
        Choose3DProvider();
    return true;
}

bool cSoundEngine::AllocateSampleSlots(int32_t count)
{
    if (count <= 0)
        return false;
    ReleaseSampleSlots();
    m_pSlots = std::make_unique<HSAMPLE[]>(size_t(count));
    m_pPlayRecords = std::make_unique<sSoundPlayRecord[]>(size_t(count));
    m_pDataRecords = std::make_unique<sSoundDataRecord[]>(size_t(count));
    m_iSlotCount = 0;
    // The library may hand out fewer handles than asked for. With 32 wanted and 20 granted, the
    // arrays hold 32 places but m_iSlotCount is 20, and loops must stop there. One handle is
    // enough for success.
    while (m_iSlotCount < count)
    {
        HSAMPLE h = AIL_allocate_sample_handle(m_hDriver);
        if (!h)
            break;
        m_pSlots[m_iSlotCount++] = h;
    }
    return m_iSlotCount >= 1;
}

void cSoundEngine::ReleaseSampleSlots()
{
    if (!m_pSlots)
        return;
    // Playback ends before the loop below frees the data that the handles read from. This also
    // ends the 3D samples.
    EndAllSamples();
    for (int32_t i = 0; i < m_iSlotCount; ++i)
    {
        m_pPlayRecords[i].Reset();
        AIL_release_sample_handle(m_pSlots[i]);
        FreeDataRecord(m_pDataRecords[i]);
    }
    m_pSlots.reset();
    m_pPlayRecords.reset();
    m_pDataRecords.reset();
    m_iSlotCount = 0;
}

// Frees a record's data when it is a private copy (its entry is not loaded)
// and clears the record.
void cSoundEngine::FreeDataRecord(sSoundDataRecord& record)
{
    if (record.m_pData)
    {
        const sSoundEntry* pEntry = GetSound(record.m_iSoundIndex);
        // The pointers are compared because the flag alone is not enough: a slot may have read its
        // private copy before LoadSound gave the entry a buffer of its own. Then the entry is
        // loaded, yet the slot's data is a different block that must be freed here.
        const bool borrowed = pEntry && (pEntry->m_uFlags & sSoundEntry::kLoaded) && pEntry->m_pData == record.m_pData;
        if (!borrowed)
            AIL_mem_free_lock(record.m_pData);
    }
    record = sSoundDataRecord{};
}

int32_t cSoundEngine::Choose3DProvider()
{
    if (m_b3DStarted)
        return 0;
    m_b3DStarted = true;
    if (m_bDisabled)
        return -1;
    HPROVIDER candidates[kNoProvider] = {};
    // The order is the order of preference, and the position becomes m_i3DProviderClass.
    // kNoProvider is both the number of classes and the value for "none chosen".
    static const char* const kClasses[kNoProvider] = {"EAX", "A3D", "Hardware", "RSX", "Software"};
    HPROENUM next = HPROENUM_FIRST;
    HPROVIDER provider = 0;
    char* name = nullptr;
    // Matching is by part of the name. A name holding both "EAX" and "Hardware" fills places 0 and
    // 2, and a later provider of the same class replaces an earlier one.
    while (AIL_enumerate_3D_providers(&next, &provider, &name))
        for (int32_t c = 0; c < kNoProvider; ++c)
            if (name && std::strstr(name, kClasses[c]))
                candidates[c] = provider;
    // A provider that fails to open leaves the class at kNoProvider, so the loop moves on. If
    // places 2 and 4 are filled and 2 does not open, the result is class 4.
    for (int32_t c = 0; c < kNoProvider && m_i3DProviderClass == kNoProvider; ++c)
        if (candidates[c] && AIL_open_3D_provider(candidates[c]) == M3D_NOERR)
            m_h3DProvider = candidates[c], m_i3DProviderClass = c;
    if (m_i3DProviderClass == kNoProvider)
        return -1;
    // Starts at -1 as the mark for "not supported"; a provider that knows the attribute puts its
    // current value here.
    S32 eax = -1;
    AIL_3D_provider_attribute(m_h3DProvider, "EAX environment selection", &eax);
    m_bEax = eax != -1;
    // A negative limit would turn into a huge size_t in the allocations below.
    const int32_t n = std::max(m_iMax3DSamples, 0);
    m_p3DSamples = std::make_unique<H3DSAMPLE[]>(size_t(n));
    m_p3DPlayRecords = std::make_unique<sSoundPlayRecord[]>(size_t(n));
    m_p3DDataRecords = std::make_unique<sSoundDataRecord[]>(size_t(n));
    m_i3DCount = 0;
    while (m_i3DCount < n)
    {
        H3DSAMPLE h = AIL_allocate_3D_sample_handle(m_h3DProvider);
        if (!h)
            break;
        m_p3DSamples[m_i3DCount++] = h;
    }
    if (m_i3DCount == 0)
        return -1;
    if (m_bEax)
    {
        m_iRoomType = 1;
        AIL_set_3D_room_type(m_h3DProvider, m_iRoomType);
    }
    m_hListener = AIL_open_3D_listener(m_h3DProvider);
    AIL_set_3D_position(m_hListener, 0.0f, 0.0f, 0.0f);
    // The first three numbers are the facing direction, along +Z, and the last three the up
    // direction, along +Y.
    AIL_set_3D_orientation(m_hListener, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    return 0;
}

bool cSoundEngine::Shutdown()
{
    // Makes a repeated call harmless to the caller: the destructor may follow an explicit
    // Shutdown, and the library is then left alone. OpenDriver clears the mark.
    if (m_bShutDown)
        return true;
    m_bShutDown = true;
    if (m_bDisabled)
        return true;
    for (int32_t i = 0; i < m_iSlotCount; ++i)
    {
        m_pPlayRecords[i].Reset();
        AIL_release_sample_handle(m_pSlots[i]);
        sSoundDataRecord& record = m_pDataRecords[i];
        const sSoundEntry* pEntry = GetSound(record.m_iSoundIndex);
        if (record.m_pData && pEntry && (pEntry->m_uFlags & sSoundEntry::kLoaded))
            UnloadSound(record.m_iSoundIndex);
        else
            FreeDataRecord(record);
        record = sSoundDataRecord{};
    }
    for (int32_t i = 0; i < kStreamCount; ++i)
        CloseStream(i);
    if (m_i3DProviderClass != kNoProvider)
    {
        for (int32_t i = 0; i < m_i3DCount; ++i)
        {
            AIL_release_3D_sample_handle(m_p3DSamples[i]);
            FreeDataRecord(m_p3DDataRecords[i]);
        }
        if (m_hListener)
            AIL_close_3D_listener(m_hListener);
        // The provider closes after its sample handles and listener, which belong to it.
        AIL_close_3D_provider(m_h3DProvider);
        m_hListener = nullptr;
        m_i3DCount = 0;
    }
    // Loaded table data goes with the library; the table forgets it.
    for (int32_t i = 0; i < m_iSoundCount; ++i)
        if (m_pSounds[i].m_pData)
            UnloadSound(i);
    // Comes after the loops above because releasing handles, closing streams and freeing sample
    // data are all calls into the library.
    AIL_shutdown();
    m_hDriver = nullptr;
    m_pSlots.reset();
    m_pPlayRecords.reset();
    m_pDataRecords.reset();
    m_iSlotCount = 0;
    return true;
}

// ---- the sound table

bool cSoundEngine::AllocateSoundTable(int32_t capacity)
{
    capacity = std::min(capacity, kMaxTableCapacity);
    if (capacity <= 0)
        return false;
    // Replaces any earlier table, so indices and entry pointers handed out before are no longer
    // valid. It also destroys the name index, which is why Init follows.
    FreeSoundTable();
    m_pSounds = new sSoundEntry[size_t(capacity)];
    m_iSoundCapacity = capacity;
    m_iSoundCount = 0;
    m_NameIndex.Init(kNameBuckets, false);
    return true;
}

void cSoundEngine::FreeSoundTable()
{
    if (!m_pSounds)
        return;
    // Slots that borrow a table sound keep playing it until they are reused:
    // their data becomes the slot's own.
    for (int32_t i = 0; i < m_iSoundCount; ++i)
        if (m_pSounds[i].m_pData)
        {
            bool borrowed = false;
            // Index -1 makes GetSound return null for the record, so FreeDataRecord later frees
            // the block as a private copy. It also keeps the record from matching a sound number
            // of the next table.
            for (int32_t s = 0; s < m_iSlotCount; ++s)
                if (m_pDataRecords[s].m_pData == m_pSounds[i].m_pData)
                    m_pDataRecords[s].m_iSoundIndex = -1, borrowed = true;
            if (!borrowed)
                AIL_mem_free_lock(m_pSounds[i].m_pData);
        }
    delete[] m_pSounds;
    m_pSounds = nullptr;
    m_iSoundCapacity = m_iSoundCount = 0;
    m_iLoadedBytes = 0;
    m_NameIndex.Destroy();
}

sSoundEntry* cSoundEngine::FindSound(const char16_t* pName)
{
    if (!m_pSounds || !pName)
        return nullptr;
    int32_t index = -1;
    // The pointer stays good until the table is freed or allocated anew, since the array never
    // grows in place.
    return m_NameIndex.Find(cNameHashKey(pName), index) && index >= 0 && index < m_iSoundCount ? &m_pSounds[index]
                                                                                                  : nullptr;
}

int32_t cSoundEngine::AddEntry(const char16_t* pName)
{
    // The caller must have checked that there is a free place and that the name is new. The
    // entry's position, its m_iIndex and the number stored in the name index are the same value
    // and must stay so.
    sSoundEntry& entry = m_pSounds[m_iSoundCount];
    entry = sSoundEntry{};
    entry.m_Name = pName;
    entry.m_iIndex = m_iSoundCount;
    m_NameIndex.Insert(cNameHashKey(pName), m_iSoundCount);
    return m_iSoundCount++;
}

int32_t cSoundEngine::AddSound(const char16_t* pName)
{
    if (!m_pSounds || !pName || m_iSoundCount >= m_iSoundCapacity)
        return -1;
    // A known name returns its existing number, so there is one entry per name. Nothing is read
    // from disk here; PlaySample reads the file when it is needed.
    if (const sSoundEntry* pEntry = FindSound(pName))
        return pEntry->m_iIndex;
    return AddEntry(pName);
}

int32_t cSoundEngine::LoadSound(const char16_t* pName)
{
    // The sum is tested before the file is read, so the last file accepted can carry it past
    // kByteCap.
    if (m_iLoadedBytes > kByteCap)
        return -1;
    if (!m_pSounds || !pName || m_iSoundCount >= m_iSoundCapacity)
        return -1;
    sSoundEntry* pEntry = FindSound(pName);
    if (pEntry && pEntry->m_pData)
    {
        pEntry->m_uFlags |= sSoundEntry::kLoaded;
        return pEntry->m_iIndex;
    }
    if (!pEntry)
        pEntry = &m_pSounds[AddEntry(pName)];
    const std::string name = SoundLibraryName(pName);
    // When the read fails the entry stays in the table without data and its index is still
    // returned. PlaySample will then try the file again at each play that finds no data for it.
    if (void* pData = AIL_file_read(name.c_str(), nullptr))
    {
        const S32 size = AIL_file_size(name.c_str());
        pEntry->m_iByteSize = size > 0 ? size : 0;
        m_iLoadedBytes += pEntry->m_iByteSize;
        pEntry->m_uFlags |= sSoundEntry::kLoaded;
        pEntry->m_pData = pData;
    }
    return pEntry->m_iIndex;
}

void cSoundEngine::UnloadSound(int32_t index)
{
    if (!m_pSounds || index < 0 || index >= m_iSoundCount)
        return;
    sSoundEntry& entry = m_pSounds[index];
    // Subtracts exactly what LoadSound added; an entry without data has size 0 and changes
    // nothing.
    m_iLoadedBytes -= entry.m_iByteSize;
    if (entry.m_pData)
    {
        // A slot that still borrows the data loses it with the table's copy.
        for (int32_t s = 0; s < m_iSlotCount; ++s)
            if (m_pDataRecords[s].m_pData == entry.m_pData)
            {
                if (SlotPlaying(s))
                    AIL_end_sample(m_pSlots[s]);
                m_pDataRecords[s] = sSoundDataRecord{};
            }
        AIL_mem_free_lock(entry.m_pData);
    }
    // The name and index stay, so the number remains valid and a later LoadSound fills the same
    // entry again.
    entry.m_pData = nullptr;
    entry.m_iByteSize = 0;
    entry.m_uFlags &= ~sSoundEntry::kLoaded;
}

// ---- two-dimensional samples

bool cSoundEngine::SlotPlaying(int32_t slot) const { return AIL_sample_status(m_pSlots[slot]) == SMP_PLAYING; }

bool cSoundEngine::IsSlotPlaying(int32_t slot) const
{
    return slot >= 0 && slot < m_iSlotCount && SlotPlaying(slot);
}

int32_t cSoundEngine::GetSlotPlaybackRate(int32_t slot) const
{
    return slot >= 0 && slot < m_iSlotCount ? AIL_sample_playback_rate(m_pSlots[slot]) : 0;
}

void cSoundEngine::ApplyVolumePan(HSAMPLE h, float volume, float pan) const
{
    // With pan off the given volume goes to both sides unchanged: volume 0.8 with pan 0.2 plays as
    // 0.8 left and 0.8 right.
    if (m_bPanEnabled)
        AIL_set_sample_volume_pan(h, volume, pan);
    else
        AIL_set_sample_volume_levels(h, volume, volume);
}

// Returns the slot that now plays, or -1 when refused. The steps build on each other: refuse
// repeats, find or take over a slot, find or read the data, then set up the handle and start it.
int32_t cSoundEngine::PlaySample(const sSoundPlayRecord& request)
{
    if (m_bDisabled || !m_pSounds || request.m_iSoundIndex < 0 || request.m_iSoundIndex >= m_iSoundCount)
        return -1;
    // Repeats: never over a playing copy, or not within the repeat delay.
    for (int32_t s = 0; s < m_iSlotCount; ++s)
    {
        const int32_t d = m_pPlayRecords[s].m_iDataIndex;
        // The sound is identified through the data record the slot points to. Slots that are not
        // playing are skipped, as their records still describe the last sound.
        if (!SlotPlaying(s) || d < 0 || d >= m_iSlotCount || m_pDataRecords[d].m_iSoundIndex != request.m_iSoundIndex)
            continue;
        if (m_bRefuseWhilePlaying)
            return -1;
        // With a delay of 3, a copy started at 10 blocks a request at 13 (difference 3) but not
        // one at 14. The default of -1 lets equal times through. The 64-bit subtraction cannot
        // overflow.
        if (int64_t(request.m_iStartTime) - int64_t(m_pPlayRecords[s].m_iStartTime) <= m_iRepeatDelay)
            return -1;
    }
    int32_t slot = -1;
    for (int32_t s = 0; s < m_iSlotCount && slot < 0; ++s)
        if (!SlotPlaying(s))
            slot = s;
    // Kind -2 may take over a busy slot even when m_bStealWhenFull is off.
    if (slot < 0 && (m_bStealWhenFull || request.m_iKind == -2))
    {
        // The playing slot that yields first: the greatest priority number
        // above the request's, then the earliest start, then slot order.
        for (int32_t s = 0; s < m_iSlotCount; ++s)
        {
            const sSoundPlayRecord& r = m_pPlayRecords[s];
            if (!SlotPlaying(s) || r.m_iPriority <= request.m_iPriority)
                continue;
            // Example: a request of priority 5 meets slots with priorities 3, 7 and 7, the last
            // two started at 100 and 90. The 3 is skipped, the first 7 is taken, and the second 7
            // replaces it because 90 is earlier.
            if (slot < 0 || r.m_iPriority > m_pPlayRecords[slot].m_iPriority ||
                (r.m_iPriority == m_pPlayRecords[slot].m_iPriority &&
                 r.m_iStartTime < m_pPlayRecords[slot].m_iStartTime))
                slot = s;
        }
        if (slot < 0)
            return -1;
        AIL_end_sample(m_pSlots[slot]);
    }
    if (slot < 0)
        return -1;
    // Who uses which data now.
    for (int32_t s = 0; s < m_iSlotCount; ++s)
        m_pDataRecords[s].m_iUsers = 0;
    // Counted after a takeover, so the slot just ended no longer holds its data. At least one slot
    // is idle by now, so at most m_iSlotCount - 1 records are in use and one is left for new data.
    for (int32_t s = 0; s < m_iSlotCount; ++s)
        if (SlotPlaying(s) && m_pPlayRecords[s].m_iDataIndex >= 0 && m_pPlayRecords[s].m_iDataIndex < m_iSlotCount)
            ++m_pDataRecords[m_pPlayRecords[s].m_iDataIndex].m_iUsers;
    // Leaves out m_iDataIndex, which belongs to the slot and is set once the data is known, as
    // well as the filter and the position.
    auto copyRequest = [&](sSoundPlayRecord& r) {
        r.m_iKind = request.m_iKind;
        r.m_iSoundIndex = request.m_iSoundIndex;
        r.m_fVolume = request.m_fVolume;
        r.m_fPan = request.m_fPan;
        r.m_iLoopCount = request.m_iLoopCount;
        r.m_iStartTime = request.m_iStartTime;
        r.m_iPriority = request.m_iPriority;
        r.m_fPitch = request.m_fPitch;
        r.m_iId = request.m_iId;
    };
    HSAMPLE h = m_pSlots[slot];
    sSoundPlayRecord& record = m_pPlayRecords[slot];
    int32_t dataIndex = -1;
    // Data already held for this sound is shared, so several slots can play one record without
    // another read.
    for (int32_t d = 0; d < m_iSlotCount && dataIndex < 0; ++d)
        if (m_pDataRecords[d].m_iSoundIndex == request.m_iSoundIndex && m_pDataRecords[d].m_pData)
            dataIndex = d;
    if (dataIndex < 0)
    {
        for (int32_t d = 0; d < m_iSlotCount && dataIndex < 0; ++d)
            if (m_pDataRecords[d].m_iUsers == 0)
                dataIndex = d;
        if (dataIndex < 0)
            return -1;
        sSoundDataRecord& data = m_pDataRecords[dataIndex];
        // No playing slot uses this record, so a private copy in it can be freed; borrowed data is
        // left to the table.
        FreeDataRecord(data);
        copyRequest(record);
        sSoundEntry& entry = m_pSounds[request.m_iSoundIndex];
        void* pData = nullptr;
        // A loaded entry lends its buffer. Otherwise the file is read into a private copy, which
        // stays in the record for later plays until the record is needed for another sound.
        if (entry.m_pData)
        {
            entry.m_uFlags |= sSoundEntry::kLoaded;
            pData = entry.m_pData;
        }
        else
            pData = AIL_file_read(SoundLibraryName(entry.m_Name.c_str()).c_str(), nullptr);
        if (!pData)
            return -1;
        data.m_iSoundIndex = request.m_iSoundIndex;
        data.m_pData = pData;
        AIL_init_sample(h);
        AIL_set_sample_file(h, pData, 0);
    }
    else
    {
        copyRequest(record);
        AIL_set_sample_file(h, m_pDataRecords[dataIndex].m_pData, 0);
    }
    AIL_set_sample_loop_count(h, request.m_iLoopCount);
    ApplyVolumePan(h, request.m_fVolume, request.m_fPan);
    // The handle can still carry the filter of its last play, since the branch with shared data
    // does not initialise it again. Provider 0 therefore has to be set too, not skipped.
    if (request.m_FilterProvider != kSoundNoFilterChange)
    {
        AIL_set_sample_processor(h, SP_FILTER, HPROVIDER(request.m_FilterProvider));
        static const struct
        {
            const char* name;
            float value;
        } kPhaser[] = {{"Phaser Feedback", 0.8f},
                       {"Phaser Rate", 4.0f},
                       {"Phaser Range", 2.5f},
                       {"Phaser BaseFreq", 10000.0f},
                       {"Phaser Mix", 0.9f}};
        for (const auto& p : kPhaser)
            AIL_set_filter_sample_preference(h, p.name, &p.value);
    }
    // Links the slot to its data. The repeat check and the user count above depend on this index
    // while the sound plays.
    record.m_iDataIndex = dataIndex;
    AIL_start_sample(h);
    // Scales the rate that came with the file, so it must follow AIL_set_sample_file: 22050 Hz
    // with pitch 1.5 becomes 33075.
    if (request.m_fPitch != 1.0f)
        AIL_set_sample_playback_rate(h, S32(float(AIL_sample_playback_rate(h)) * request.m_fPitch));
    return slot;
}

int32_t cSoundEngine::FindSlotById(int32_t id) const
{
    if (m_bDisabled)
        return -1;
    // Returns the first match in slot order. Play records keep their id after the sound has ended,
    // so a caller that needs a live sound must also ask IsSlotPlaying.
    for (int32_t s = 0; s < m_iSlotCount; ++s)
        if (m_pPlayRecords[s].m_iId == id)
            return s;
    return -1;
}

void cSoundEngine::SetSampleVolumePan(int32_t id, float volume, float pan)
{
    const int32_t slot = FindSlotById(id);
    if (slot >= 0)
        ApplyVolumePan(m_pSlots[slot], volume, pan);
}

bool cSoundEngine::StopSample(int32_t slot)
{
    if (m_bDisabled)
        return true;
    if (slot < 0 || slot >= m_iSlotCount)
        return false;
    // Stopping holds the sample at its position, while EndSample finishes it. Either way the slot
    // no longer counts as playing and PlaySample may reuse it.
    AIL_stop_sample(m_pSlots[slot]);
    return true;
}

bool cSoundEngine::EndSample(int32_t slot)
{
    if (m_bDisabled)
        return true;
    if (slot < 0 || slot >= m_iSlotCount)
        return false;
    AIL_end_sample(m_pSlots[slot]);
    return true;
}

void cSoundEngine::StopSamplesOfKind(int32_t kind)
{
    for (int32_t s = 0; s < m_iSlotCount; ++s)
        if (m_pPlayRecords[s].m_iKind == kind)
            AIL_end_sample(m_pSlots[s]);
}

void cSoundEngine::EndAllSamples()
{
    for (int32_t s = 0; s < m_iSlotCount; ++s)
        AIL_end_sample(m_pSlots[s]);
    for (int32_t s = 0; s < m_i3DCount; ++s)
        AIL_end_3D_sample(m_p3DSamples[s]);
}

int32_t cSoundEngine::CountPlayingSamples() const
{
    int32_t n = 0;
    for (int32_t s = 0; s < m_iSlotCount; ++s)
        n += SlotPlaying(s) ? 1 : 0;
    return n;
}

int32_t cSoundEngine::GetCpuPercent() const { return m_hDriver ? AIL_digital_CPU_percent(m_hDriver) : 0; }

// ---- streams

bool cSoundEngine::OpenStream(const char16_t* pFile, int32_t index, int32_t loopCount)
{
    if (!ValidStream(index) || m_bDisabled)
        return false;
    // The old stream goes even when the new file cannot be opened.
    CloseStream(index);
    const std::string name = SoundLibraryName(pFile);
    m_hStreams[index] = m_hDriver ? AIL_open_stream(m_hDriver, name.c_str(), 0) : nullptr;
    if (!EndsWithMp(pFile ? pFile : u""))
    {
        OutputDebugStringA(name.c_str());
        OutputDebugStringA("\n");
    }
    HSTREAM h = m_hStreams[index];
    // A file that fails to open is not reported by the return value; IsStreamOpen tells the
    // difference. False means a bad index or a disabled engine.
    if (!h)
        return true;
    AIL_set_stream_user_data(h, 0, 0);
    AIL_set_stream_loop_count(h, loopCount);
    // Uses the values stored for the index and applies them before the start, so the stream does
    // not begin at a wrong level.
    if (m_bPanEnabled)
        AIL_set_stream_volume_pan(h, m_fStreamVolume[index], m_fStreamPan[index]);
    else
        AIL_set_stream_volume_levels(h, m_fStreamVolume[index], m_fStreamVolume[index]);
    AIL_start_stream(h);
    return true;
}

void cSoundEngine::CloseStream(int32_t index)
{
    if (!ValidStream(index) || m_bDisabled)
        return;
    if (m_hStreams[index])
        AIL_close_stream(m_hStreams[index]);
    m_hStreams[index] = nullptr;
}

void cSoundEngine::PauseStream(int32_t index)
{
    if (ValidStream(index) && !m_bDisabled && m_hStreams[index])
        AIL_pause_stream(m_hStreams[index], 1);
}

void cSoundEngine::ResumeStream(int32_t index)
{
    if (ValidStream(index) && !m_bDisabled && m_hStreams[index])
        AIL_pause_stream(m_hStreams[index], 0);
}

bool cSoundEngine::IsStreamPlaying(int32_t index) const
{
    // A paused stream does not count as playing, though IsStreamOpen still reports it.
    return ValidStream(index) && !m_bDisabled && m_hStreams[index] &&
           AIL_stream_status(m_hStreams[index]) == S32(SMP_PLAYING);
}

void cSoundEngine::SetStreamVolumePan(int32_t index, float volume, float pan)
{
    if (!ValidStream(index) || m_bDisabled)
        return;
    // Stored even when no stream is open, so a volume set beforehand takes effect in the next
    // OpenStream.
    m_fStreamVolume[index] = volume;
    m_fStreamPan[index] = pan;
    if (HSTREAM h = m_hStreams[index])
    {
        if (m_bPanEnabled)
            AIL_set_stream_volume_pan(h, volume, pan);
        else
            AIL_set_stream_volume_levels(h, volume, volume);
    }
}

void cSoundEngine::SetStreamPitch(int32_t index, float factor)
{
    if (!ValidStream(index) || m_bDisabled || !m_hStreams[index] || factor == 1.0f)
        return;
    HSTREAM h = m_hStreams[index];
    // The factor applies to the current rate, so calls add up: 22050 Hz with 0.5 gives 11025, and
    // a second 0.5 gives 5512.
    AIL_set_stream_playback_rate(h, S32(float(AIL_stream_playback_rate(h)) * factor));
}

int32_t cSoundEngine::GetStreamPlaybackRate(int32_t index) const
{
    return IsStreamOpen(index) ? AIL_stream_playback_rate(m_hStreams[index]) : 0;
}
