/*
 * Logs the string template's failed heap allocations, keeping the logging headers out of its own
 * header.
 */
#include "base/ZorvStackStringT.h"

#include "base/LogTag.h"
#include "platform/android/AndroidLog.h"

namespace zorv_detail {

// The count leaves out the terminator; append passes old and added lengths together.
void stackStringOutOfMemory(std::size_t characters) {
    android::logPrint(android::LOG_ERROR, kZorvaneLogTag, "ZorvStackStringT: no memory for a text of %zu characters",
                      characters);
}

}  // namespace zorv_detail
