/*
 * Answers the table view's questions from one stored size and count, whichever table or index is
 * asked about.
 */
#include "platform/engine2d/extension/TableViewFixData.h"

#include "platform/engine2d/extension/TableViewCell.h"

namespace e2d {

Size TableViewFixData::tableCellSizeForIndex(TableView* table, long index) {
    (void)table;
    (void)index;
    return m_cellSize;
}

Size TableViewFixData::cellSizeForTable(TableView* table) {
    (void)table;
    return m_cellSize;
}

long TableViewFixData::numberOfCellsInTableView(TableView* table) {
    (void)table;
    return m_cellCount;
}

TableViewCell* TableViewFixData::tableCellAtIndex(TableView* table, long index) {
    (void)table;
    (void)index;
    // A new cell at each call, without its index: updateCellAtIndex sets that and retains the
    // cell.
    return TableViewCell::create();
}

}  // namespace e2d
