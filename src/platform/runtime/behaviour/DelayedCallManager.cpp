#include "platform/runtime/behaviour/DelayedCallManager.h"

#include "platform/runtime/core/Object.h"
#include "platform/runtime/player/TimeManager.h"

namespace rt {

void DelayedCallManager::CallDelayed(Callback* callback, Object* object, double delaySeconds, void* userData,
                                     int modes, CleanupUserData* cleanup) {
    if (!callback || !object) {
        if (cleanup) cleanup(userData);
        return;
    }
    const double now = GetTimeManager().GetCurTime();
    // Not-a-number counts as 0; a caller that wants "never" does not schedule.
    const double due = delaySeconds > 0.0 ? now + delaySeconds : now;
    m_Calls.push_back({object->GetInstanceID(), callback, userData, due, modes, cleanup, m_NextSerial++});
}

void DelayedCallManager::CancelCallDelayed(Object* object, Callback* callback, void* userData) {
    if (!object) return;
    const int id = object->GetInstanceID();
    std::vector<CleanupUserData*> cleanups;
    std::vector<void*> data;
    for (size_t i = 0; i < m_Calls.size();) {
        const Call& c = m_Calls[i];
        if (c.instanceID == id && c.callback == callback && c.userData == userData) {
            if (c.cleanup) {
                cleanups.push_back(c.cleanup);
                data.push_back(c.userData);
            }
            m_Calls.erase(m_Calls.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < cleanups.size(); ++i) cleanups[i](data[i]);
}

void DelayedCallManager::Update(int mode) {
    const double now = GetTimeManager().GetCurTime();
    const unsigned lastSerial = m_NextSerial - 1;
    // Take each due call out before running it: a call may schedule or cancel others.
    for (size_t i = 0; i < m_Calls.size();) {
        const Call c = m_Calls[i];
        if (c.serial > lastSerial || !(c.modes & mode) || c.dueTime > now) {
            ++i;
            continue;
        }
        m_Calls.erase(m_Calls.begin() + static_cast<long>(i));
        if (Object* object = Object::IDToPointer(c.instanceID)) c.callback(object, c.userData);
        if (c.cleanup) c.cleanup(c.userData);
        // The list may have changed under the call: look again from the start; calls already
        // run are gone and those scheduled since are newer than lastSerial.
        i = 0;
    }
}

void DelayedCallManager::Clear() {
    std::vector<Call> calls;
    calls.swap(m_Calls);
    for (const Call& c : calls)
        if (c.cleanup) c.cleanup(c.userData);
}

DelayedCallManager& GetDelayedCallManager() {
    static DelayedCallManager* manager = new DelayedCallManager();  // used until the process ends
    return *manager;
}

}  // namespace rt
