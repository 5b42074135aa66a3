#include "platform/engine2d/director/Director.h"

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Scheduler.h"

namespace e2d {

namespace {
Director* s_director = nullptr;
}

Director* Director::getInstance() {
    if (!s_director) s_director = new Director();
    return s_director;
}

void Director::destroyInstance() {
    delete s_director;
    s_director = nullptr;
}

Director::Director() : m_scheduler(new Scheduler()) {}

Director::~Director() { delete m_scheduler; }

unsigned Director::getEngTimeI() const {
    if (m_engTime <= 0.0) return 0;
    return static_cast<unsigned>(m_engTime * 1000.0);
}

void Director::stepFrame(float dt) {
    m_engTime += dt;
    m_scheduler->update(dt);
    AutoreleasePool::getInstance()->clear();
}

}  // namespace e2d
