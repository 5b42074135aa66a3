#pragma once
// Calls scheduled for later on behalf of an object. A call names the object by its instance
// id, a callback, user data, a delay in seconds of the runtime clock (TimeManager's current
// time) and a set of run modes. It is due once the clock has reached the time it was
// scheduled plus the delay (a delay of 0 or less: at once), and it runs at the first
// delayed-call pass at or after that whose mode is among its modes, then it is gone; it runs
// only while its object still exists (otherwise it is dropped). A call scheduled during a
// pass waits for a later pass. A clean-up function, when given, gets the user data once the
// call ran, was cancelled or was dropped.
//
// The passes sit at fixed points of the player loop (PlayerLoop.h):
//   kRunBeforeUpdate (1)  after the UI layer's frame, before the behaviours' Update
//   kRunAfterUpdate  (2)  after the behaviours' Update, before navigation and animation
//   kRunEndOfFrame   (4)  at the very end of the frame, after the render and the delayed
//                         destruction
// so a call with all three modes (7) scheduled during the frame's Lua Update runs before the
// behaviours' Update of that frame. Main thread only.
#include <vector>

namespace rt {

class Object;

enum DelayedCallMode {
    kRunBeforeUpdate = 1,
    kRunAfterUpdate = 2,
    kRunEndOfFrame = 4,
    kRunAllPasses = 7,
};

class DelayedCallManager {
public:
    typedef void Callback(Object* object, void* userData);
    typedef void CleanupUserData(void* userData);

    void CallDelayed(Callback* callback, Object* object, double delaySeconds, void* userData, int modes,
                     CleanupUserData* cleanup = nullptr);
    // Cancels every call of the object with that callback and user data.
    void CancelCallDelayed(Object* object, Callback* callback, void* userData);
    // One pass of the given mode: the calls due now, in the order they were scheduled.
    void Update(int mode);
    // Every pending call (tests, the runtime's reset).
    void Clear();
    int GetPendingCount() const { return static_cast<int>(m_Calls.size()); }

private:
    struct Call {
        int instanceID;
        Callback* callback;
        void* userData;
        double dueTime;
        int modes;
        CleanupUserData* cleanup;
        unsigned serial;
    };
    std::vector<Call> m_Calls;
    unsigned m_NextSerial = 1;
};

DelayedCallManager& GetDelayedCallManager();

}  // namespace rt
