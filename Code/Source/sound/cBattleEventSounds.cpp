/*
 * Turns requests for battle sounds into samples played once per battle frame. A request becomes an
 * instance in a linked list that is also indexed by id, and waits there until its delay has run
 * out in UpdateEvents. Placed and flat files then play directly, while named events move to a
 * queue per table row, where Thin merges or drops what exceeds the frame's limit before the rest
 * is played. An instance sits in the list, in a queue or in the pool, and it must leave the list
 * and index before Release recycles it. Volume and pan depend on the listener taken from the
 * camera at the start of the step.
 */
#include "sound/cBattleEventSounds.h"

#include <algorithm>
#include <cmath>

#include "battle/cServerBattleGameObject.h"
#include "client/cClientGameObject.h"
#include "sound/SoundRandom.h"
#include "sound/cCombatLayers.h"
#include "sound/cSoundOutput.h"

namespace {

float EffectsLevel(int32_t percent)
{
    return float(ScaledByVolume(percent, SoundOutput().EffectsVolume())) * 0.01f;
}

// The distance from the viewing line of a point at offset (dx, dy) from the
// eye: its length times the sine of its angle to the forward vector. The
// arc cosine's argument is held in -1..1 against rounding.
float DistanceFromLine(const float forward[2], float dx, float dy)
{
    // The result has no sign, so callers find the side of the line themselves. It is cut to whole
    // units: forward (1, 0) with offset (3, 4.5) gives 4. A zero offset or forward vector takes
    // cosine 1 and so distance 0, which avoids dividing by zero.
    const float dist = std::sqrt(dx * dx + dy * dy);
    const float lengths = std::sqrt(forward[0] * forward[0] + forward[1] * forward[1]) * dist;
    float cosine = lengths > 0.0f ? (forward[0] * dx + forward[1] * dy) / lengths : 1.0f;
    cosine = std::clamp(cosine, -1.0f, 1.0f);
    return std::trunc(dist * std::sin(std::acos(cosine)));
}

// Every battle event sounds object alive, for ForgetObject. Never freed:
// client objects may go after the program's statics at exit.
std::vector<cBattleEventSounds*>& LiveEventSounds()
{
    static auto* s_pLive = new std::vector<cBattleEventSounds*>;
    return *s_pLive;
}

}  // namespace

cBattleEventSounds::cBattleEventSounds() : m_Index(kIndexBuckets, nullptr) { LiveEventSounds().push_back(this); }

cBattleEventSounds::~cBattleEventSounds()
{
    ClearInstances();
    auto& live = LiveEventSounds();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void cBattleEventSounds::ForgetObject(const cClientGameObject* pObject)
{
    for (cBattleEventSounds* events : LiveEventSounds()) {
        // The attached count lets objects without any attachment be skipped without walking their
        // lists.
        if (events->m_iAttached == 0)
            continue;
        auto forget = [&](sSoundInstance* p) {
            if (p && p->m_pObject == pObject) {
                p->m_pObject = nullptr;
                --events->m_iAttached;
            }
        };
        for (sSoundInstance* p = events->m_pFirst; p; p = p->m_pNext)
            forget(p);
        // Composite queues need no search, since the instances Thin creates for them never get an
        // object.
        for (auto& queue : events->m_EventQueues)
            for (sSoundInstance* p : queue)
                forget(p);
    }
}

void cBattleEventSounds::SetTables(const cSingleEventSoundDatabase* pSingles,
                                   const cCompositeSoundDatabase* pComposites)
{
    // Queues are numbered by the sound ids of the old table, so their contents cannot carry over.
    // Instances still waiting in the list stay, because they hold only an event name that is
    // looked up when they fall due.
    for (auto& queue : m_EventQueues)
        for (sSoundInstance* p : queue)
            delete p;
    m_EventQueues.clear();
    m_iQueued = 0;
    m_pSingles = pSingles;
    m_pComposites = pComposites;
    m_EventQueues.resize(pSingles ? size_t(pSingles->GetRowCount()) : 0);
}

// ---- instances

sSoundInstance* cBattleEventSounds::TakeInstance()
{
    // A pooled instance was reset by Release and unlinked by RemoveInstance, so only its id is
    // stale, and the caller assigns a new one when it needs one.
    if (m_Pool.empty())
        return new sSoundInstance;
    sSoundInstance* p = m_Pool.back();
    m_Pool.pop_back();
    return p;
}

void cBattleEventSounds::AddInstance(sSoundInstance* p)
{
    p->m_iID = m_iNextID++;
    p->m_pPrev = nullptr;
    p->m_pNext = m_pFirst;
    if (m_pFirst)
        m_pFirst->m_pPrev = p;
    m_pFirst = p;
    // The mask works as a modulo only while kIndexBuckets is a power of two. Ids 1 and 2049 share
    // bucket 1 and are chained there.
    sSoundInstance*& head = m_Index[size_t(p->m_iID & (kIndexBuckets - 1))];
    p->m_pNextInBucket = head;
    head = p;
    ++m_iInstances;
}

// Only unlinks: the caller still owns the instance and must queue, release or delete it. The
// instance has to be in the list, as the count drops without a check.
void cBattleEventSounds::RemoveInstance(sSoundInstance* p)
{
    if (p->m_pPrev)
        p->m_pPrev->m_pNext = p->m_pNext;
    else if (m_pFirst == p)
        m_pFirst = p->m_pNext;
    if (p->m_pNext)
        p->m_pNext->m_pPrev = p->m_pPrev;
    p->m_pPrev = p->m_pNext = nullptr;
    // Walking the address of each link lets the bucket's head and a later entry be taken out in
    // the same way.
    for (sSoundInstance** link = &m_Index[size_t(p->m_iID & (kIndexBuckets - 1))]; *link;
         link = &(*link)->m_pNextInBucket)
        if (*link == p) {
            *link = p->m_pNextInBucket;
            break;
        }
    p->m_pNextInBucket = nullptr;
    --m_iInstances;
}

// The pointer is dead to the caller afterwards, as the instance is either deleted or handed out
// again by TakeInstance. The attached count must drop before the object pointer is cleared.
void cBattleEventSounds::Release(sSoundInstance* p)
{
    if (p->m_pObject)
        --m_iAttached;
    if (int32_t(m_Pool.size()) >= kMaxPooled) {
        delete p;
        return;
    }
    // Each field that a later user may leave unset goes back to its default here; otherwise a
    // reused instance would carry over an old file, name or loop flag.
    p->m_File.clear();
    p->m_EventName.clear();
    p->m_uDelay = 0;
    p->m_pPicked = nullptr;
    p->m_pComposite = nullptr;
    p->m_iSoundIndex = -1;
    p->m_bNoPosition = false;
    p->m_pObject = nullptr;
    p->m_bLooping = false;
    p->m_Position[0] = p->m_Position[1] = p->m_Position[2] = 0.0f;
    m_Pool.push_back(p);
}

// Finds only instances still waiting in the list. Those moved to an event queue have left the
// index, and composites never enter it.
sSoundInstance* cBattleEventSounds::FindInstance(int32_t id) const
{
    for (sSoundInstance* p = m_Index[size_t(id & (kIndexBuckets - 1))]; p; p = p->m_pNextInBucket)
        if (p->m_iID == id)
            return p;
    return nullptr;
}

void cBattleEventSounds::PlayObjectSound(const char* pEventName, cClientGameObject* pObject, bool bLooping,
                                         int32_t delayFrames)
{
    if (!pEventName || !*pEventName || !pObject)
        return;
    sSoundInstance* p = TakeInstance();
    // Without a server battle object the position stays at the origin until PlayPlaced can read
    // one.
    if (const cServerBattleGameObject* server = pObject->m_pServerBattleObject) {
        p->m_Position[0] = server->m_Position[0];
        p->m_Position[1] = server->m_Position[1];
    }
    p->m_EventName = pEventName;
    // The delay is stored in one byte, so 300 frames become 255 and a negative delay becomes 0.
    p->m_uDelay = uint8_t(std::clamp(delayFrames, 0, 255));
    p->m_pObject = pObject;
    ++m_iAttached;
    p->m_bLooping = bLooping;
    AddInstance(p);
    // AddInstance assigns the id, so it has to run before the object can be given it.
    if (bLooping)
        pObject->m_iSoundInstance = p->m_iID;
}

bool cBattleEventSounds::PlaySoundAtPosition(const char16_t* pFile, const float* pPosition, int32_t delayFrames)
{
    if (!pFile || !*pFile)
        return false;
    sSoundInstance* p = TakeInstance();
    p->m_File = pFile;
    if (p->m_File.size() > kMaxSoundPath)
        p->m_File.resize(kMaxSoundPath);
    if (pPosition)
        std::copy(pPosition, pPosition + 3, p->m_Position);
    else
        p->m_bNoPosition = true;
    p->m_uDelay = uint8_t(std::clamp(delayFrames, 0, 255));
    AddInstance(p);
    return true;
}

int32_t cBattleEventSounds::ClearInstances()
{
    // Going through RemoveInstance empties the index and brings the instance count back to 0 along
    // with the list.
    while (m_pFirst) {
        sSoundInstance* p = m_pFirst;
        RemoveInstance(p);
        delete p;
    }
    for (auto& queue : m_EventQueues) {
        for (sSoundInstance* p : queue)
            delete p;
        queue.clear();
    }
    for (auto& queue : m_CompositeQueues) {
        for (sSoundInstance* p : queue)
            delete p;
        queue.clear();
    }
    m_iQueued = 0;
    const int32_t pooled = int32_t(m_Pool.size());
    for (sSoundInstance* p : m_Pool)
        delete p;
    m_Pool.clear();
    m_iNextID = 1;
    m_iAttached = 0;
    return pooled;
}

// ---- volume and pan

float cBattleEventSounds::EventVolumeAtDistance(const float position[3]) const
{
    const float dx = position[0] - m_LookAt[0], dy = position[1] - m_LookAt[1], dz = position[2] - m_LookAt[2];
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The level falls in a straight line from the centre level to 0 at the maximum distance, then
    // is held between the minimum and maximum. With centre level 70 and maximum distance 100, a
    // sound 50 away gets 35; one beyond 100 gets the minimum level, not silence.
    int32_t level = 0;
    if (m_fMaxDistance > 0.0f && d <= m_fMaxDistance)
        level = int32_t((1.0f - d / m_fMaxDistance) * float(m_iCenterLevel));
    level = std::max(level, m_iMinLevel);
    level = std::min(level, m_iMaxLevel);
    return EffectsLevel(level);
}

float cBattleEventSounds::WallaPanFactor() const
{
    return m_pLayers ? m_pLayers->m_Walla.m_fPanFactor : 0.01f;
}

float cBattleEventSounds::EventPanAtPosition(const float position[3]) const
{
    if (position[0] == m_LookAt[0] && position[1] == m_LookAt[1])
        return 0.5f;
    float pan;
    if (m_bVertical) {
        // The viewing line runs along y: the offset along x, mirrored when the
        // camera looks towards -y, so each side keeps its half.
        const float offset = position[0] - m_LookAt[0];
        const bool towardsPlusY = m_Eye[1] <= m_LookAt[1];
        pan = 0.5f + (towardsPlusY ? -offset : offset) * m_fPanFactor;
    } else {
        const float D = DistanceFromLine(m_Forward, position[0] - m_Eye[0], position[1] - m_Eye[1]);
        // The distance has no sign, so the half is chosen by comparing the side of the line with
        // the camera's direction along x; turning the camera round swaps the halves. With the eye
        // at (0, 0), the look-at point at (10, 0) and both factors 0.01, a sound at (5, 20.5) has
        // D = 20 and pans to 0.7, and one at (5, -20.5) to 0.3.
        const bool above = position[1] > m_fSlope * position[0] + m_fIntercept;
        const bool ahead = m_fSlope < 0.0f ? m_Eye[0] < m_LookAt[0] : m_Eye[0] <= m_LookAt[0];
        const float factor = above ? m_fPanFactor : WallaPanFactor();
        pan = above == ahead ? 0.5f + D * factor : 0.5f - D * factor;
    }
    return std::clamp(pan, 0.0f, 1.0f);
}

void cBattleEventSounds::ListenerFromCamera()
{
    SoundOutput().GetCamera(m_Eye, m_LookAt);
    m_Forward[0] = m_LookAt[0] - m_Eye[0];
    m_Forward[1] = m_LookAt[1] - m_Eye[1];
    // Cutting to whole units treats a camera less than one unit off in x as vertical, which also
    // keeps the slope's divisor from being 0. Eye (0, 0) and look-at (20, 10) give slope 0.5 and
    // intercept 0.
    const int32_t a = int32_t(m_Eye[0] - m_LookAt[0]), b = int32_t(m_Eye[1] - m_LookAt[1]);
    m_bVertical = a == 0;
    if (!m_bVertical) {
        m_fSlope = float(b) / float(a);
        m_fIntercept = m_LookAt[1] - m_fSlope * m_LookAt[0];
    }
}

void cBattleEventSounds::UpdateListener() { ListenerFromCamera(); }

void cBattleEventSounds::SetSinglesPerComposite(int32_t category, int32_t count)
{
    if (IsValidSoundCategory(category))
        m_SinglesPerComposite[category] = count;
}

// ---- the frame's step

void cBattleEventSounds::PlayPlaced(sSoundInstance& s, uint32_t time)
{
    // The position is read again at play time, so a delayed sound starts where its object is now.
    // Once ForgetObject has cleared the object, the stored position is used.
    if (const cClientGameObject* object = s.m_pObject)
        if (const cServerBattleGameObject* server = object->m_pServerBattleObject) {
            s.m_Position[0] = server->m_Position[0];
            s.m_Position[1] = server->m_Position[1];
            s.m_Position[2] = 0.0f;
        }
    // Summed before the volume check, so a sound too quiet to play still counts towards the walla
    // pan.
    m_Sum[0] += s.m_Position[0];
    m_Sum[1] += s.m_Position[1];
    const float volume = EventVolumeAtDistance(s.m_Position);
    if (volume <= 0.0f)
        return;
    sSoundPlay play;
    play.m_iKind = 1;
    play.m_iID = s.m_iID;
    play.m_iSoundIndex = s.m_iSoundIndex;
    play.m_pFile = s.m_File.empty() ? nullptr : s.m_File.c_str();
    play.m_fVolume = volume;
    play.m_fPan = EventPanAtPosition(s.m_Position);
    play.m_fPitch = RandStep(1.0f - m_fPitchShift, 1.0f + m_fPitchShift);
    play.m_uTime = time;
    play.m_bLooping = s.m_bLooping;
    const bool played = (play.m_iSoundIndex != -1 || play.m_pFile) && SoundOutput().PlaySample(play);
    if (!played && s.m_pObject && s.m_pObject->m_iSoundInstance != -1)
        s.m_pObject->m_iSoundInstance = -1;
}

sSoundInstance* cBattleEventSounds::TakeQueued(int32_t category)
{
    size_t& row = m_ScanRow[category];
    size_t& pos = m_ScanPos[category];
    for (; row < m_EventQueues.size(); ++row, pos = 0) {
        std::vector<sSoundInstance*>& queue = m_EventQueues[row];
        for (; pos < queue.size(); ++pos) {
            sSoundInstance* p = queue[pos];
            if (p && p->m_pPicked && p->m_pPicked->m_iCategory == category) {
                // The slot is emptied rather than erased, so the scan positions of the other
                // categories stay valid. Later loops over the queues must therefore expect null
                // entries.
                queue[pos] = nullptr;
                --m_iQueued;
                return p;
            }
        }
    }
    return nullptr;
}

void cBattleEventSounds::Thin()
{
    int32_t n = 0;
    int32_t count[kSoundCategoryCount] = {};
    for (auto& queue : m_EventQueues)
        for (sSoundInstance* p : queue) {
            // The pick is made even when nothing needs thinning, because UpdateEvents plays the
            // picked sound. Thin must therefore run before the queues are played.
            p->m_pPicked = m_pSingles ? m_pSingles->RandomSoundOfEvent(p->m_EventName.c_str()) : nullptr;
            ++n;
            if (p->m_pPicked && IsValidSoundCategory(p->m_pPicked->m_iCategory))
                ++count[p->m_pPicked->m_iCategory];
        }
    if (n == 0)
        return;
    cSoundOutput& out = SoundOutput();
    // With 32 slots, 20 samples playing and at most 16 events a frame, the limit is 12.
    const int32_t limit = std::min(out.SlotCount() - out.PlayingSamples(), m_iMaxEventsPerFrame);
    if (n <= limit)
        return;
    // TakeQueued resumes from these positions, so they must start at the first row in each frame.
    std::fill(std::begin(m_ScanRow), std::end(m_ScanRow), 0);
    std::fill(std::begin(m_ScanPos), std::end(m_ScanPos), 0);

    bool settled = false;
    // Each merge replaces N singles by one composite. With one category of 7 events, N = 3 and a
    // limit of 4, the first round leaves 5 sounds and the second 3. A category with events but N =
    // 0 merges nothing and never settles, so the round limit is what ends the loop.
    for (int32_t round = 0; round < kMaxRounds && n > limit; ++round) {
        settled = true;
        for (int32_t c = 0; c < kSoundCategoryCount; ++c) {
            const int32_t N = m_SinglesPerComposite[c];
            if (count[c] > N) {
                double sum[2] = {0.0, 0.0};
                int32_t k = 0;
                for (; k < N; ++k) {
                    sSoundInstance* p = TakeQueued(c);
                    if (!p)
                        break;
                    sum[0] += p->m_Position[0];
                    sum[1] += p->m_Position[1];
                    Release(p);
                }
                // When no composite is found, the singles already taken are simply dropped, and
                // the total falls by k instead of k - 1.
                cSoundCategory* composite = k > 0 && m_pComposites ? m_pComposites->RandomComposite(c) : nullptr;
                if (composite) {
                    sSoundInstance* p = TakeInstance();
                    // The composite gets an id but skips AddInstance: it lives only in its queue
                    // until this frame's step plays it.
                    p->m_iID = m_iNextID++;
                    p->m_Position[0] = float(sum[0] / k);
                    p->m_Position[1] = float(sum[1] / k);
                    p->m_Position[2] = 0.0f;
                    p->m_pComposite = composite;
                    m_CompositeQueues[c].push_back(p);
                    ++n;
                }
                count[c] -= k;
                n -= k;
                if (n <= limit)
                    return;
            }
            if (count[c] > N)
                settled = false;
        }
    }
    if (!settled || n <= limit)
        return;
    // Merging alone was not enough, so singles are dropped, lower categories first. At least one
    // single of a category stays: of 4 waiting, at most 3 go.
    for (int32_t c = 0; c < kSoundCategoryCount && n > limit; ++c) {
        if (count[c] <= 1 || m_SinglesPerComposite[c] <= 0)
            continue;
        for (int32_t dropped = 0; dropped < count[c] - 1 && n > limit; ++dropped) {
            sSoundInstance* p = TakeQueued(c);
            if (!p)
                break;
            Release(p);
            --n;
        }
    }
}

void cBattleEventSounds::UpdateEvents()
{
    cSoundOutput& out = SoundOutput();
    const uint32_t time = out.TickCount();
    ListenerFromCamera();
    m_Sum[0] = m_Sum[1] = 0.0;

    for (sSoundInstance* p = m_pFirst; p;) {
        // Saved first, because the branches below may unlink, recycle or delete the instance.
        sSoundInstance* next = p->m_pNext;
        if (p->m_File.empty() && p->m_EventName.empty()) {
            RemoveInstance(p);
            Release(p);
        } else if (p->m_uDelay > 0) {
            // A delay of 2 is counted down in two steps and the sound is handled in the third; a
            // delay of 0 is handled in the first step after the request.
            --p->m_uDelay;
        } else if (!p->m_EventName.empty()) {
            const cSingleEventRow* row = m_pSingles ? m_pSingles->FindEventByName(p->m_EventName.c_str()) : nullptr;
            RemoveInstance(p);
            // The sound id is the queue's index, so an unknown event or an id outside the queues
            // is discarded here.
            if (row && row->m_iSoundID >= 0 && size_t(row->m_iSoundID) < m_EventQueues.size()) {
                m_EventQueues[size_t(row->m_iSoundID)].push_back(p);
                ++m_iQueued;
            } else {
                Release(p);
            }
        } else if (p->m_bNoPosition) {
            sSoundPlay play;
            play.m_iKind = -2;
            play.m_iID = p->m_iID;
            play.m_pFile = p->m_File.c_str();
            play.m_fVolume = EffectsLevel(kFlatVolume);
            play.m_uTime = time;
            out.PlaySample(play);
            RemoveInstance(p);
            Release(p);
        } else {
            PlayPlaced(*p, time);
            RemoveInstance(p);
            Release(p);
        }
        p = next;
    }

    // Runs after the loop, so the free slots are counted once the direct file sounds have been
    // handed to the output.
    Thin();

    int32_t g = 0;
    // Composites are played before the remaining singles. PlayPlaced reads the sound from the
    // instance, so the choice is copied into it first.
    for (auto& queue : m_CompositeQueues) {
        for (sSoundInstance* p : queue) {
            p->m_iSoundIndex = p->m_pComposite->m_iSoundIndex;
            p->m_File = p->m_pComposite->m_Path;
            PlayPlaced(*p, time);
            Release(p);
            ++g;
        }
        queue.clear();
    }
    for (auto& queue : m_EventQueues) {
        for (sSoundInstance* p : queue) {
            if (!p)
                continue;
            // Without a pick the index is -1 and the file empty, so PlayPlaced starts nothing, yet
            // the instance still counts as handled.
            p->m_iSoundIndex = p->m_pPicked ? p->m_pPicked->m_iSoundIndex : -1;
            if (p->m_pPicked)
                p->m_File = p->m_pPicked->m_Path;
            PlayPlaced(*p, time);
            Release(p);
            ++g;
        }
        queue.clear();
    }
    m_iQueued = 0;
    m_iHandled = g;

    // The walla pan follows the average position of the frame's sounds.
    if (g == 0) {
        m_fWallaPan = 0.5f;
        return;
    }
    const float ax = float(m_Sum[0] / g), ay = float(m_Sum[1] / g);
    const float D = DistanceFromLine(m_Forward, ax - m_Eye[0], ay - m_Eye[1]);
    if (m_fSlope * ax + m_fIntercept >= ay)
        m_fWallaPan = std::max(0.0f, 0.5f - D * m_fPanFactor);
    else
        m_fWallaPan = std::min(1.0f, 0.5f + D * WallaPanFactor());
}
