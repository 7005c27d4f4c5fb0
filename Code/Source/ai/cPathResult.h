// The records of the kingdom path finder.
//
// A request (cPathRequest) names who asks (object ID and reply kind: 6 an army,
// 7 a ship), what kind of search it wants (kind, see MoveMap) and the from and to
// tiles as linear indices x + y x width. A cPathResult serves both as the queued
// job and as the answer: its head m_info carries the request's fields and the
// number of moves, followed by up to 1024 direction bytes (0..7, the neighbour
// codes of the tile grid: 0 up, 1 up-right, 2 right, ... 7 up-left).
#pragma once

#include <cstdint>

// Request kinds.
enum : int32_t
{
    PATH_REQUEST_None = 0,
    PATH_REQUEST_Skipped = 1,
    PATH_REQUEST_FullPath = 2,
    PATH_REQUEST_Combat = 3,
    PATH_REQUEST_QuickFullPath = 4,
    PATH_REQUEST_ArmyFlagged = 5,
    PATH_REQUEST_ShipFlagged = 6,
};

// Reply kinds: whom a result goes back to.
enum : int32_t
{
    PATH_REPLY_ARMY = 6,
    PATH_REPLY_SHIP = 7,
};

// The move bytes of a stored route besides the directions.
constexpr uint8_t kMoveEnd = 8;
constexpr uint8_t kMoveFree = 16;
constexpr int32_t kMaxPathMoves = 1024;

struct cPathRequest
{
    int32_t m_iKind = PATH_REQUEST_None;
    int32_t m_iObjectID = -1;
    int32_t m_iReplyKind = -1;
    int32_t m_iTag = -1;
    int32_t m_iFromTile = -1;
    int32_t m_iToTile = -1;

    // A request of the kind by the object, answered with the reply kind, without tag.
    static cPathRequest Of(int32_t kind, int32_t objectID, int32_t replyKind, int32_t fromTile, int32_t toTile)
    {
        cPathRequest r;
        r.m_iKind = kind;
        r.m_iObjectID = objectID;
        r.m_iReplyKind = replyKind;
        r.m_iFromTile = fromTile;
        r.m_iToTile = toTile;
        return r;
    }
};

// The head of a result: the request's fields and the number of moves.
struct cPathInfo : cPathRequest
{
    int32_t m_NumMoves = 0;
};

struct cPathResult
{
    cPathInfo m_info;
    uint8_t m_Moves[kMaxPathMoves] = {};

    // The same asker and kind: a newer job of these replaces an older one.
    bool IsSameJob(const cPathResult& o) const
    {
        return m_info.m_iKind == o.m_info.m_iKind && m_info.m_iObjectID == o.m_info.m_iObjectID &&
               m_info.m_iReplyKind == o.m_info.m_iReplyKind && m_info.m_iTag == o.m_info.m_iTag;
    }
};
