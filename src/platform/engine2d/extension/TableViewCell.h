#pragma once
// The 2D engine's table view cell (GUI type 27, "ui.TableViewCell" to scripts): a node that a
// table view shows for one index of its list, and whose children are the cell's content.
//
// A stand-in grown as far as the layouts reach: the index and the GUI type. What a cell does
// when it is touched or recycled comes with the table view's own behaviour.
//
// Main thread only.
#include "platform/engine2d/nodes/Node.h"

namespace e2d {

class TableViewCell : public Node {
public:
    static constexpr int GUI_TYPE_TABLE_VIEW_CELL = 27;

    // An empty cell of no index; autoreleased.
    static TableViewCell* create();

    long getIdx() const { return m_idx; }
    void setIdx(long idx) { m_idx = idx; }
    // Back to no index.
    void reset() { m_idx = -1; }

protected:
    TableViewCell();

    long m_idx = -1;
};

}  // namespace e2d
