/*
 * Builds zip archives by running outside programs through std::system, and damages an archive in
 * place. Both builders join one shell line, with the paths quoted, and report only whether it
 * exited with 0. The damaging step opens the file itself, so the archive has to be finished first.
 */
#include "support/ExternalZipWriters.h"

#include <cstdio>
#include <cstdlib>

namespace zipfix {

namespace {

// A single quote cannot stand inside single quotes, so each one closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, so a byte such as 0xE9 gives the indexes 14 and 9 and not a negative one.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

}  // namespace

bool zipCommand(const std::string& workDir, const std::string& zipPath, const std::vector<std::string>& items,
                bool noDirectoryEntries) {
    // The cd comes first, so a relative zipPath is taken from workDir.
    std::string cmd = "cd " + quoted(workDir) + " && zip -r -q " + (noDirectoryEntries ? "-D " : "") + quoted(zipPath);
    for (const std::string& item : items) cmd += " " + quoted(item);
    return std::system(cmd.c_str()) == 0;
}

bool pythonZip(const std::string& zipPath, const std::vector<PyZipEntry>& entries) {
    // Names and bytes travel as hex (after an 'x', so an empty one is still an argument).
    std::string script = "import sys, zipfile\n"
                         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                         "    for i in range(2, len(sys.argv), 3):\n"
                         "        name = bytes.fromhex(sys.argv[i][1:]).decode('utf-8')\n"
                         "        z.writestr(zipfile.ZipInfo(name), bytes.fromhex(sys.argv[i + 1][1:]),\n"
                         "                   compress_type=getattr(zipfile, sys.argv[i + 2]))\n";
    std::string cmd = "/usr/bin/python3 -c " + quoted(script) + " " + quoted(zipPath);
    for (const PyZipEntry& e : entries) cmd += " x" + hexOf(e.name) + " x" + hexOf(e.bytes) + " " + e.method;
    return std::system(cmd.c_str()) == 0;
}

bool spoilStoredText(const std::string& zipPath, const std::string& storedText) {
    std::FILE* f = std::fopen(zipPath.c_str(), "r+b");
    if (!f) return false;
    std::string all(4096, '\0');
    // A zip under 4096 bytes gives a short read; the resize cuts the unused zeros off before the
    // search.
    all.resize(std::fread(&all[0], 1, all.size(), f));
    std::size_t at = all.find(storedText);
    bool found = at != std::string::npos;
    if (found) {
        std::fseek(f, static_cast<long>(at), SEEK_SET);
        std::fputc('S', f);
    }
    std::fclose(f);
    return found;
}

}  // namespace zipfix
