#pragma once
// The asynchronous reload of the runtime's main data that scripts start with
// Resources.ReloadMainData(path, key, onDone): a preload-manager operation with copies of
// the data path and the key and the Lua function handle called on completion. Its work step
// reads the managers of the file on the preload thread; they are put in place on the main
// thread before the completion runs (ReloadMainData.h).
#include <cstring>

#include "host/player/ReloadMainData.h"
#include "platform/runtime/app/PreloadManager.h"

class ReloadOperation : public rt::PreloadManagerOperation {
public:
    ReloadOperation(const char* path, const char* key, int luaHandle);
    ~ReloadOperation() override;

    const char* GetDebugName() const override { return "ReloadMainData"; }
    void Perform() override;
    void IntegrateMainThread() override;

    const char* GetKey() const { return m_Key; }

private:
    char* m_Path;
    char* m_Key;
    rt::GlobalManagersData m_Data;
    bool m_Read = false;
};
