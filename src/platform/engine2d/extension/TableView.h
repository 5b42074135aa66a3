#pragma once
// The 2D engine's table view (GUI type 25, "ui.TableView" to scripts): a scroll view showing
// a list of cells that its data source sizes and counts. The system adds the fixed-size mode,
// in which a TableViewFixData is both its data source and its user object.
//
// A stand-in grown as far as the controls' factories, property sets and layouts reach: the
// data source, the fixed-size creation, the cell size and count read through the source, and
// the cells in use by index (a cell is put in use for its index by updateCellAtIndex, and
// stays a child of the container until the view goes). Cell positions, recycling, reloading,
// the fill order and the offset limits come with the table view's own behaviour.
//
// Main thread only.
#include <vector>

#include "platform/engine2d/extension/ScrollView.h"

namespace e2d {

class TableView;
class TableViewCell;

// What a table view asks about its cells.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual Size tableCellSizeForIndex(TableView* table, long index) {
        (void)index;
        return cellSizeForTable(table);
    }
    virtual Size cellSizeForTable(TableView* table) {
        (void)table;
        return Size::ZERO;
    }
    virtual long numberOfCellsInTableView(TableView* table) = 0;
    // The cell to show for `index` (autoreleased); null shows nothing.
    virtual TableViewCell* tableCellAtIndex(TableView* table, long index) {
        (void)table;
        (void)index;
        return nullptr;
    }
    // The system's: the fixed-size mode's settings (ignored by other sources).
    virtual void setFixCellSize(const Size& size) { (void)size; }
    virtual void setFixNumberOfCells(long count) { (void)count; }
};

class TableView : public ScrollView {
public:
    static constexpr int GUI_TYPE_TABLE_VIEW = 25;

    // Without a data source, a view of size zero; autoreleased, null when init fails.
    static TableView* create();
    // The fixed-size mode (initControScrollView); autoreleased, null when init fails.
    static TableView* create(const Size& viewSize, const Size& cellSize, long count);
    // A TableViewFixData of `count` cells of `cellSize` becomes the user object (the view
    // holds its only reference) and the data source, then the scroll view's init.
    bool initControScrollView(const Size& viewSize, const Size& cellSize, long count);

    // Not retained: the source belongs to whoever set it (the fixed data to the view).
    void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    // Retains the new object, releases the old one.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject; }

    // The data source's answers; a view without one has no cells, of size zero.
    long getCellNum();
    Size getCellSize();

    // The cell in use for `index`, or null.
    TableViewCell* cellAtIndex(long index) const;
    // Asks the data source for the cell of `index` (within the cell count) and puts it in use
    // in place of the one there, as a child of the container.
    void updateCellAtIndex(long index);

protected:
    TableView();
    ~TableView() override;

    TableViewDataSource* m_dataSource = nullptr;
    Ref* m_userObject = nullptr;
    std::vector<TableViewCell*> m_cellsUsed;  // retained
};

}  // namespace e2d
