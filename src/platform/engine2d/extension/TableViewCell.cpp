/*
 * Makes autoreleased cells that carry the table cell GUI type and start without an index.
 */
#include "platform/engine2d/extension/TableViewCell.h"

namespace e2d {

TableViewCell::TableViewCell() { m_GUIType = GUI_TYPE_TABLE_VIEW_CELL; }

TableViewCell* TableViewCell::create() {
    TableViewCell* cell = new TableViewCell();
    cell->autorelease();
    return cell;
}

}  // namespace e2d
