// The runtime's serialized-file reading over outside bytes: a plain file read through the
// block cacher, or a package archive whose entry is read in one block or by chunks, then the
// serialized header, object table and every object through the chosen reader.
//
// Input: u8 choice (bit 0: the rest is an archive holding "level.assets"; otherwise the
// rest is the file itself), then the bytes.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzVfsTable.h"
#include "platform/runtime/files/SerializedFile.h"
#include "storage/runtime/SerializedRead.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    zvfuzz::InputReader in(data, size);
    const bool archive = in.byte() & 1;
    const std::string dir = zvfuzz::scratchFile("serialized/");
    ::mkdir(dir.c_str(), 0755);
    const std::string path = archive ? dir + "level.pak" : dir + "level.assets";
    if (!zvfuzz::writeFile(path, in.rest())) return 0;
    zvfuzz::FuzzVfsTable table;
    if (vfsMount(table, archive ? path.c_str() : dir.c_str(), true, "", false, false) == 1) {
        VfsReadStream stream;
        if (vfsOpenStream(table, "level.assets", &stream)) {
            rt::SerializedFile file("level.assets");
            if (InitializeSerializedRead(&file, &stream, kSerializedReadBlockSize, 2, 0)) {
                // The seeds' objects have small local ids; the rest are absent.
                for (int64_t id = -1; id <= 16; ++id) {
                    rt::SerializedObject object;
                    file.ReadObject(id, &object);
                }
            } else {
                vfsCloseStream(&stream);
            }
        }
    }
    std::remove(path.c_str());
    zvfuzz::clearLogs();
    return 0;
}
