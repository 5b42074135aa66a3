/*
 * Detaches a control from its parent node; a null node is ignored.
 */
#include "ui/layout/UiUIBaseFactory.h"

#include "platform/engine2d/nodes/Node.h"

void UiUIBaseFactory::DestroyControl(e2d::Node* node) {
    if (node) node->removeFromParent();
}
