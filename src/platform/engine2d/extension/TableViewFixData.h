#pragma once
// The system's fixed-size data of a table view: every cell has one size and the number of
// cells is fixed. It lives as the table view's user object and is its data source.
//
// A stand-in grown as far as the controls' factories, property sets and layouts reach: the
// size, the count and a new empty cell for every index asked for. The cells it keeps for
// their index, and its part as the view's delegate, come with the table view's own behaviour.
//
// Main thread only.
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/extension/TableView.h"

namespace e2d {

class TableViewFixData : public Ref, public TableViewDataSource {
public:
    TableViewFixData() = default;

    Size tableCellSizeForIndex(TableView* table, long index) override;
    Size cellSizeForTable(TableView* table) override;
    long numberOfCellsInTableView(TableView* table) override;
    TableViewCell* tableCellAtIndex(TableView* table, long index) override;
    void setFixCellSize(const Size& size) override { m_cellSize = size; }
    void setFixNumberOfCells(long count) override { m_cellCount = count; }

private:
    Size m_cellSize;
    long m_cellCount = 0;
};

}  // namespace e2d
