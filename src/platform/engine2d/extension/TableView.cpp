#include "platform/engine2d/extension/TableView.h"

#include "platform/engine2d/extension/TableViewFixData.h"

namespace e2d {

TableView::TableView() { m_GUIType = GUI_TYPE_TABLE_VIEW; }

TableView::~TableView() {
    m_dataSource = nullptr;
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

}  // namespace e2d
