/*
 * Copies the path and key into malloc'd buffers it owns, loads the managers in Perform, and
 * installs them in IntegrateMainThread only when m_Read says the load succeeded.
 */
#include "bindings/tbx/ReloadOperation.h"

#include <cstdlib>

namespace {

char* copyText(const char* text) {
    // Null text becomes an empty string, so a null result means only that malloc failed.
    const size_t n = text ? std::strlen(text) : 0;
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) {
        if (n) std::memcpy(copy, text, n);
        copy[n] = '\0';
    }
    return copy;
}

}  // namespace

ReloadOperation::ReloadOperation(const char* path, const char* key, int luaHandle)
    : m_Path(copyText(path)), m_Key(copyText(key)) {
    SetLuaHandle(luaHandle);
}

ReloadOperation::~ReloadOperation() {
    std::free(m_Path);
    std::free(m_Key);
}

void ReloadOperation::Perform() {
    m_Read = m_Path && ReadMainData(m_Path, &m_Data);
    SetProgress(0.9f);
}

void ReloadOperation::IntegrateMainThread() {
    if (m_Read) InstallMainData(m_Data);
    m_Data = rt::GlobalManagersData();
}
