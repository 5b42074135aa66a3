#pragma once
// Background work for the resource service: Do runs on a worker thread, Finish and Free on
// the main thread afterwards. A task freed without running (queued when the service
// stops, or after it stopped) gets only Free.

class Task {
public:
    virtual ~Task() {}
    // Worker thread. Returns success.
    virtual bool Do() = 0;
    // Main thread, after Do.
    virtual void Finish() {}
    // Main thread; the last call the service makes on the task.
    virtual void Free() { delete this; }
    // Main thread; asks a running task to end early. A task that honours it checks a flag
    // of its own from its worker thread.
    virtual void Cancel() {}

    void SetTaskId(unsigned id) { m_taskId = id; }

private:
    unsigned m_taskId = 0;
};
