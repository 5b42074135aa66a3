#pragma once
// Zips written by outside tools, so the system's zip reading is checked against archives it
// did not make: the real `zip` command over a folder, and /usr/bin/python3's zipfile for
// names the command would never store ("../x", "/abs", names with '\\').
#include <string>
#include <vector>

namespace zipfix {

// Runs `zip -r -q [-D] <zipPath> <items...>` inside `workDir` (-D leaves out directory
// entries). True when the command succeeded.
bool zipCommand(const std::string& workDir, const std::string& zipPath, const std::vector<std::string>& items,
                bool noDirectoryEntries);

struct PyZipEntry {
    std::string name;  // stored exactly as given
    std::string bytes;
    std::string method = "ZIP_DEFLATED";  // a zipfile constant: ZIP_STORED, ZIP_BZIP2 ...
};
// Writes the zip with /usr/bin/python3's zipfile, entries in order.
bool pythonZip(const std::string& zipPath, const std::vector<PyZipEntry>& entries);

// Damages an entry stored without compression: the first byte of `storedText`, found in the
// first 4 KiB of the zip, becomes 'S', so only the entry's checksum can tell. False when the
// zip cannot be opened or the text is not there.
bool spoilStoredText(const std::string& zipPath, const std::string& storedText);

}  // namespace zipfix
