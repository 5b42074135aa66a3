// Stored component fields of outside bytes through the binary read of the system's component
// classes. Input: one byte choosing the class (of the thirteen, modulo), then the stored
// bytes. Whatever the bytes say, a read that succeeds writes back bytes that read again to the
// same bytes, the type tree can be made, and the reference remapping visits the fields.
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/serialize/Transfer.h"
#include "runtime_ext/RuntimeExtensions.h"

namespace {
const int kClasses[] = {300, 301, 302, 303, 304, 305, 306, 307, 308, 310, 311, 400, 401};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    static const bool installed = [] {
        installRuntimeExtensions();
        return true;
    }();
    (void)installed;
    zvfuzz::InputReader in(data, size);
    const int classID = kClasses[in.byte() % 13];
    const std::vector<uint8_t> bytes = in.rest();
    rt::Object* first = rt::ProduceObject(classID);
    rt::Object* second = rt::ProduceObject(classID);
    ZV_FUZZ_CHECK(first && second);
    if (rt::ReadObjectFromBytes(*first, bytes.data(), bytes.size())) {
        const std::vector<uint8_t> written = rt::WriteObjectToBytes(*first);
        ZV_FUZZ_CHECK(written.size() <= bytes.size());
        ZV_FUZZ_CHECK(rt::ReadObjectFromBytes(*second, written.data(), written.size()));
        ZV_FUZZ_CHECK(rt::WriteObjectToBytes(*second) == written);
    }
    const rt::TypeTreeNode tree = rt::GenerateTypeTree(*first);
    ZV_FUZZ_CHECK(tree.name == "Base" && tree.type == rt::ClassIDToString(classID));
    int visits = 0;
    rt::RemapObjectPPtrs(*first, [&visits](int id) {
        ++visits;
        return id;
    });
    ZV_FUZZ_CHECK(visits >= 1);
    delete first;
    delete second;
    zvfuzz::clearLogs();
    return 0;
}
