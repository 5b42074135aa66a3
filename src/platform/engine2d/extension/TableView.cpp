/*
 * Keeps the table view's cells in use and asks the data source for everything else. In the
 * fixed-size mode the view owns its source through the user object, while the source pointer
 * itself is not retained. updateCellAtIndex fills m_cellsUsed, cellAtIndex searches it, and the
 * destructor gives its references back.
 */
#include "platform/engine2d/extension/TableView.h"

#include <algorithm>

#include "platform/engine2d/extension/TableViewCell.h"
#include "platform/engine2d/extension/TableViewFixData.h"

namespace e2d {

TableView::TableView() { m_GUIType = GUI_TYPE_TABLE_VIEW; }

TableView::~TableView() {
    m_dataSource = nullptr;
    for (TableViewCell* cell : m_cellsUsed) cell->release();
    m_cellsUsed.clear();
    if (m_userObject) m_userObject->release();
}

TableView* TableView::create() {
    TableView* view = new TableView();
    if (!view->initWithViewSize(Size::ZERO, nullptr)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

TableView* TableView::create(const Size& viewSize, const Size& cellSize, long count) {
    TableView* view = new TableView();
    if (!view->initControScrollView(viewSize, cellSize, count)) {
        view->release();
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool TableView::initControScrollView(const Size& viewSize, const Size& cellSize, long count) {
    TableViewFixData* data = new TableViewFixData();
    data->setFixNumberOfCells(count);
    data->setFixCellSize(cellSize);
    setUserObject(data);
    // setUserObject has retained the data, so this only drops the reference from new and the
    // pointer is still good for setDataSource below. If the init fails, the destructor frees the
    // data.
    data->release();  // the view holds the only reference
    if (!initWithViewSize(viewSize, nullptr)) return false;
    setDataSource(data);
    return true;
}

void TableView::setUserObject(Ref* object) {
    if (object == m_userObject) return;
    if (object) object->retain();
    if (m_userObject) m_userObject->release();
    m_userObject = object;
}

long TableView::getCellNum() { return m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0; }

Size TableView::getCellSize() { return m_dataSource ? m_dataSource->cellSizeForTable(this) : Size::ZERO; }


TableViewCell* TableView::cellAtIndex(long index) const {
    for (TableViewCell* cell : m_cellsUsed)
        if (cell->getIdx() == index) return cell;
    return nullptr;
}

void TableView::updateCellAtIndex(long index) {
    // With a count of 3, indexes 0 to 2 pass; -1 and 3 change nothing.
    if (index < 0 || !m_dataSource || index >= m_dataSource->numberOfCellsInTableView(this)) return;
    for (auto it = m_cellsUsed.begin(); it != m_cellsUsed.end(); ++it) {
        if ((*it)->getIdx() != index) continue;
        TableViewCell* old = *it;
        // The erase ends the use of the iterator, so the loop must break. The list's reference is
        // released last, which keeps the cell alive through removeChild. If the source then
        // answers null, the index is left without a cell.
        m_cellsUsed.erase(it);
        if (old->getParent() == m_container) m_container->removeChild(old, true);
        old->release();
        break;
    }
    TableViewCell* cell = m_dataSource->tableCellAtIndex(this, index);
    if (!cell) return;
    cell->setIdx(index);
    // The source may hand back a cell already in use; it is listed and retained once, to match the
    // single release in the destructor.
    if (std::find(m_cellsUsed.begin(), m_cellsUsed.end(), cell) == m_cellsUsed.end()) {
        cell->retain();
        m_cellsUsed.push_back(cell);
    }
    if (m_container && cell->getParent() != m_container) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        m_container->addChild(cell);
    }
}

}  // namespace e2d
