#pragma once
// A task made of two plain functions and a user pointer: the work function on the task
// thread, the completion function, with the work's result, on the main thread.
#include "storage/res/Task.h"

typedef bool (*TaskWorkFunc)(void* user);
typedef void (*TaskFinishFunc)(bool success, void* user);

class FuncTask : public Task {
public:
    FuncTask(TaskWorkFunc work, TaskFinishFunc finish, void* user) : m_work(work), m_finish(finish), m_user(user) {}

    // A missing work function counts as failed work.
    bool Do() override {
        m_success = m_work ? m_work(m_user) : false;
        return m_success;
    }
    void Finish() override {
        if (m_finish) m_finish(m_success, m_user);
    }

private:
    TaskWorkFunc m_work;
    TaskFinishFunc m_finish;
    void* m_user;
    bool m_success = false;
};
