// libFuzzer target for the castle layout file (".cas") of every version:
// arbitrary bytes as a file's layout and as the castle editor's. A layout that
// loads holds at most 4096 pieces, no more than its bytes can, every one on
// the square and in cell order; the editor's keeps its 4096 cells. Written
// again and read back, a layout whose cells are all different writes the same
// bytes; a file that fails leaves the layout empty.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzScratchFolder.h"
#include "battle/cCastleComponentDatabase.h"
#include "core/ByteStream.h"
#include "editors/cCastleLayoutList.h"
#include "shell/util_Game.h"

namespace
{
void RequireOrderedOnTheSquare(const cCastleLayout& layout, size_t size)
{
    const auto& pieces = layout.GetPieces();
    if (pieces.size() > size_t(cCastleLayout::kCells) || pieces.size() * 20 > size)
        std::abort();
    for (size_t i = 0; i < pieces.size(); ++i)
        if (cCastleLayout::CellIndex(pieces[i].m_iX, pieces[i].m_iY) < 0 ||
            (i > 0 && pieces[i - 1].GetCellIndex() > pieces[i].GetCellIndex()))
            std::abort();
}

bool CellsDiffer(const cCastleLayout& layout)
{
    const auto& pieces = layout.GetPieces();
    for (size_t i = 1; i < pieces.size(); ++i)
        if (pieces[i - 1].GetCellIndex() == pieces[i].GetCellIndex())
            return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    static const bool s_Types = [] {
        static const char kTable[] = "Wall_Stone\tWALL\t1\t1\r\nKeep_Stone\tKEEP\t4\t4\r\nCauldron_Main\tOTHER\t1\t1\r\n"
                                     "SmStoneWallSingle\tWALL\t1\t1\r\nBallista\tOTHER\t1\t1\r\n";
        gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
        return gGame.m_pCastleComponents->LoadText(reinterpret_cast<const uint8_t*>(kTable), sizeof kTable - 1);
    }();
    if (!s_Types)
        std::abort();

    cDatabaseCastleLayout layout;
    if (!layout.LoadFromBytes(data, size))
    {
        if (layout.GetPieceCount() != 0 || layout.m_bHasKeep)
            std::abort();
    }
    else
    {
        RequireOrderedOnTheSquare(layout, size);
        std::vector<uint8_t> written;
        {
            cByteWriter out(written);
            layout.WriteTo(out);
        }
        cDatabaseCastleLayout again;
        if (!again.LoadFromBytes(written.data(), written.size()))
            std::abort();
        if (CellsDiffer(layout))
        {
            std::vector<uint8_t> rewritten;
            cByteWriter out(rewritten);
            again.WriteTo(out);
            if (rewritten != written)
                std::abort();
        }
    }

    cEditorCastleLayout editor;
    editor.LoadFromBytes(data, size);
    if (editor.GetPieceCount() != cCastleLayout::kCells)
        std::abort();
    for (int32_t i = 0; i < cCastleLayout::kCells; ++i)
        if (editor.GetPiece(i)->GetCellIndex() != i)
            std::abort();
    return 0;
}
