// zpak: makes and checks package archives from the command line.
// Exit codes: 0 done, 1 an operation failed, 2 wrong usage.
//
// Every command that writes works on a temporary copy beside the archive and renames it over
// the archive only when everything went well, so a failed command leaves the archive (and the
// global package of a merge) exactly as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/FileNameHash.h"
#include "platform/android/AndroidLog.h"
#include "storage/package/GlobalPackage.h"
#include "storage/package/IPackage.h"
#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"
#include "storage/package/PackageFormat.h"

namespace fs = std::filesystem;

namespace {

const char kVersionText[] = "zpak 1.1 (package archives \"KAPY\", version \"0700\")\n";

const char kUsage[] =
    "usage: zpak <command> [options] <archive> [arguments]\n"
    "\n"
    "commands:\n"
    "  create  <archive> [path...]           a new archive holding the paths (replaces an existing one)\n"
    "  add     <archive> path...             adds files, replacing entries of the same name\n"
    "  list    <archive>                     the names of the entries\n"
    "  extract <archive> <folder> [name...]  writes the entries below folder (all when no name is given)\n"
    "  remove  <archive> name...\n"
    "  compact <archive>                     gives back the space of removed and replaced entries\n"
    "  merge   <archive> <patch>             copies the patch's entries in\n"
    "\n"
    "options of create and add:\n"
    "  -C dir          paths are relative to dir (default: the current folder) and must stay inside it;\n"
    "                  an entry's name is its path relative to dir; a folder adds every file below it\n"
    "                  (never the archive being written nor its .bak, and each file once)\n"
    "  --codec C       auto (the default: chunked, or plain when that is not smaller), chunked (LZ4 in\n"
    "                  128 KiB chunks), lz4 (one LZ4 block), zlib or plain\n"
    "  --stamp N       the entries' stamp (default 0)\n"
    "  --newer         keeps an existing entry whose stamp is higher\n"
    "  --global        flags the entries for the global package\n"
    "  --chunk-size N  create only: the header's chunk-size field, at least 4096 (default 0x40000)\n"
    "  --user-data N   create only: bytes of user data per entry (default 0)\n"
    "options of list:\n"
    "  --long          a header line, then unpacked size, packed size, codec, flags, stamp and name\n"
    "  --all           removed entries too\n"
    "options of merge:\n"
    "  --newer         keeps an entry of the archive whose stamp is higher\n"
    "  --global-package FILE  entries flagged global go to FILE\n"
    "\n"
    "  -h, --help      this text        --version   the version\n"
    "Options may also be written --option=value; \"--\" ends the options.\n"
    "A command that fails leaves the archives as they were.\n"
    "Exit codes: 0 done, 1 failed, 2 wrong usage.\n";

// ---- Messages ----------------------------------------------------------------------------

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Messages go to standard error, so they do not mix with the names cmdList writes to standard
// output.
void say(const char* format, ...) {
    std::fputs("zpak: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

int usageError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Returns the exit code 2, so callers can write "return usageError(...)". The code is not
// negative, which is how parseCommandLine tells a refused option from an accepted one.
int usageError(const char* format, ...) {
    std::fputs("zpak: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputs("\nRun 'zpak --help' for the usage.\n", stderr);
    return 2;
}

// The package code reports through the log. Its warnings and errors are shown as the tool's
// own lines, with the temporary file's name replaced by the archive's, and counted: a write
// that logged an error is a failed write even where the call itself cannot say so (closing).
struct LogRelay {
    // ArchiveEdit::begin adds a pair for each temporary file it makes, so a merge with a global
    // package has two.
    std::vector<std::pair<std::string, std::string>> renames;  // temporary path -> archive
    // Rises for error entries but not for warnings. runWriting compares it before and after the
    // work, so an error logged while closing still stops the commit.
    size_t errors = 0;
    // Counts warnings and errors alike. runWriting and runReading use it to add their own message
    // only when the package code has printed none.
    size_t shown = 0;
};
// Global because the log listener is a plain function that receives just the entry.
LogRelay g_relay;

void relayLogEntry(const android::LogEntry& entry) {
    if (entry.priority < android::LOG_WARN) return;
    std::string text = entry.text;
    if (text.compare(0, 9, "package: ") == 0) text.erase(0, 9);
    // The search goes on behind the text just put in, so a replacement is not searched again and
    // the loop ends even if the archive's path contained the temporary one.
    for (const auto& r : g_relay.renames)
        for (size_t at = text.find(r.first); at != std::string::npos; at = text.find(r.first, at + r.second.size()))
            text.replace(at, r.first.size(), r.second);
    std::fprintf(stderr, "zpak: %s\n", text.c_str());
    ++g_relay.shown;
    if (entry.priority >= android::LOG_ERROR) ++g_relay.errors;
}

// ---- The command line -------------------------------------------------------------------

enum class Command { Create, Add, List, Extract, Remove, Compact, Merge };

// parseCommandLine checks a command line against one of these rows, so a new command needs a row
// here and a case in runWriting or runReading.
struct CommandSpec {
    const char* name;
    Command command;
    const char* options;  // the options it takes, each followed by a space
    int minArgs, maxArgs; // arguments after the archive; -1: no limit
    const char* missing;  // what is missing when there are too few
};

// The text for missing arguments is used only when fewer than minArgs were given, so it stays
// empty where minArgs is 0. create accepts no paths at all and then makes an archive without
// entries.
const CommandSpec kCommands[] = {
    {"create", Command::Create, "-C --codec --stamp --newer --global --chunk-size --user-data ", 0, -1, ""},
    {"add", Command::Add, "-C --codec --stamp --newer --global ", 1, -1, "at least one path"},
    {"list", Command::List, "--long --all ", 0, 0, ""},
    {"extract", Command::Extract, "", 1, -1, "a folder to write to"},
    {"remove", Command::Remove, "", 1, -1, "at least one name"},
    {"compact", Command::Compact, "", 0, 0, ""},
    {"merge", Command::Merge, "--newer --global-package ", 1, 1, "the patch archive"},
};

struct OptionSpec {
    const char* name;
    bool takesValue;
};

// Tells the parser whether the next argument belongs to the option. A new option also has to be
// listed in the rows of the commands that take it and needs a branch in applyOption, which returns
// -1 for a name it does not know.
const OptionSpec kOptions[] = {
    {"-C", true},          {"--codec", true},      {"--stamp", true},          {"--chunk-size", true},
    {"--user-data", true}, {"--newer", false},     {"--global", false},        {"--long", false},
    {"--all", false},      {"--global-package", true},
};

struct Options {
    // Null until parseCommandLine has matched the command; set whenever that function returns -1,
    // which the run functions rely on.
    const CommandSpec* spec = nullptr;
    // With this set, codec is Lz4Chunked and addOne may still fall back to plain for a file that
    // does not shrink.
    bool codecAuto = true;
    zp::EntryCodec codec = zp::EntryCodec::Lz4Chunked;
    uint32_t stamp = 0;
    bool newer = false;
    bool global = false;
    bool all = false;
    bool longList = false;
    uint32_t userData = 0;
    uint32_t chunkSize = zp::kDefaultChunkSizeField;
    // The base for the paths to add. The archive's own path is not taken relative to it.
    std::string base = ".";
    std::string globalPackage;
    std::string archive;
    std::vector<std::string> args;
};

// Decimal, or hexadecimal after "0x"; nothing else (no sign, no blanks, no octal).
bool parseNumber(const std::string& text, uint32_t* out) {
    int radix = 10;
    size_t start = 0;
    // Needs at least one digit after the prefix. A bare "0x" stays decimal and is refused at its
    // "x".
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        start = 2;
    }
    if (start >= text.size()) return false;
    uint64_t v = 0;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        int d = (c >= '0' && c <= '9') ? c - '0'
                : (radix == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (radix == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                : -1;
        if (d < 0) return false;
        v = v * uint64_t(radix) + uint64_t(d);
        // Testing after each digit keeps v below 2^32 before the next step, so the 64-bit product
        // cannot overflow. "4294967295" passes, while "4294967296" fails at its last digit.
        if (v > 0xFFFFFFFFull) return false;
    }
    *out = uint32_t(v);
    return true;
}

// Returns -1 when the command line is good, otherwise the exit code (after printing).
int applyOption(const std::string& name, const std::string& value, Options* o) {
    if (name == "--codec") {
        // Set on each --codec, so the last one counts: "--codec auto --codec zlib" ends with zlib
        // and no fallback to plain.
        o->codecAuto = value == "auto";
        if (value == "auto" || value == "chunked") o->codec = zp::EntryCodec::Lz4Chunked;
        else if (value == "lz4") o->codec = zp::EntryCodec::Lz4Block;
        else if (value == "zlib") o->codec = zp::EntryCodec::Zlib;
        else if (value == "plain") o->codec = zp::EntryCodec::Plain;
        else return usageError("bad value for --codec: '%s' (auto, chunked, lz4, zlib or plain)", value.c_str());
    } else if (name == "--stamp" || name == "--user-data" || name == "--chunk-size") {
        // The three number options share one parser and differ in the field written. The limits
        // are tested after the field is set, which does no harm because a refused value ends the
        // run.
        uint32_t* target = name == "--stamp" ? &o->stamp : name == "--user-data" ? &o->userData : &o->chunkSize;
        if (!parseNumber(value, target))
            return usageError("bad value for %s: '%s' (a number from 0 to 4294967295)", name.c_str(), value.c_str());
        if (name == "--chunk-size" && o->chunkSize < zp::kMinChunkSizeField)
            return usageError("bad value for --chunk-size: '%s' (at least %u)", value.c_str(), zp::kMinChunkSizeField);
        // The entry's base size plus the user data must fit in 32 bits, so the limit is the
        // largest 32-bit number less the base size.
        if (name == "--user-data" && o->userData > 0xFFFFFFFFu - zp::kEntryBaseSize)
            return usageError("bad value for --user-data: '%s' (at most %u)", value.c_str(),
                              0xFFFFFFFFu - zp::kEntryBaseSize);
    } else if (name == "-C") {
        if (value.empty()) return usageError("bad value for -C: '' (a folder)");
        o->base = value;
    } else if (name == "--global-package") {
        if (value.empty()) return usageError("bad value for --global-package: '' (an archive)");
        o->globalPackage = value;
    } else if (name == "--newer") {
        o->newer = true;
    } else if (name == "--global") {
        o->global = true;
    } else if (name == "--all") {
        o->all = true;
    } else if (name == "--long") {
        o->longList = true;
    }
    return -1;
}

// Fills *o and returns -1, or prints something and returns the exit code. It looks for help and
// version first, then matches the command, then sorts the rest into options and positional
// arguments, and last checks how many arguments the command got.
int parseCommandLine(int argc, char** argv, Options* o) {
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // A first pass of its own, so help and version work anywhere on the line, even beside an
    // unknown command or a bad option. It stops at "--", after which "--help" can be an entry's
    // name.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(kVersionText, stdout);
            return 0;
        }
    }
    for (const CommandSpec& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0) o->spec = &c;
    if (!o->spec)
        return usageError("unknown command '%s' (create, add, list, extract, remove, compact or merge)", argv[1]);
    const char* command = o->spec->name;

    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // A lone "-" has fewer than two characters and so counts as an argument. After "--" all
        // the rest are arguments, which allows names that begin with a dash.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = a, value;
        size_t eq = a.find('=');
        // Only names with two dashes may carry their value after "=". "-C=dir" is looked up as a
        // whole and refused as unknown. The first "=" splits, so a value may contain more of them.
        bool inlineValue = a.compare(0, 2, "--") == 0 && eq != std::string::npos;
        if (inlineValue) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : kOptions)
            if (name == s.name) spec = &s;
        if (!spec) return usageError("unknown option '%s'", a.c_str());
        // The space added to the name keeps one option from matching the start of another: merge
        // takes "--global-package", and a search for "--global " does not find it there.
        if (!std::strstr(o->spec->options, (name + " ").c_str()))
            return usageError("%s does not take %s", command, name.c_str());
        if (spec->takesValue && !inlineValue) {
            // The following argument is taken whatever it looks like. In "--stamp --newer" the
            // value is "--newer", which parseNumber then refuses.
            if (i + 1 >= argc) return usageError("%s needs a value", name.c_str());
            value = argv[++i];
        } else if (!spec->takesValue && inlineValue) {
            return usageError("%s takes no value (got '%s')", name.c_str(), a.c_str());
        }
        int r = applyOption(name, value, o);
        if (r >= 0) return r;
    }
    if (positional.empty()) return usageError("%s needs an archive", command);
    o->archive = positional[0];
    o->args.assign(positional.begin() + 1, positional.end());
    int count = int(o->args.size());
    if (count < o->spec->minArgs) return usageError("%s needs %s", command, o->spec->missing);
    // The first argument too many is the one at index maxArgs. "merge a.pak p.pak x" has 2
    // arguments after the archive where 1 is allowed, so the message names args[1], "x".
    if (o->spec->maxArgs >= 0 && count > o->spec->maxArgs)
        return usageError("too many arguments for %s: '%s'", command, o->args[size_t(o->spec->maxArgs)].c_str());
    return -1;
}

// ---- Names ------------------------------------------------------------------------------

// The entry name of a path relative to -C: "." and empty segments dropped, ".." taken back
// against the segment before it. An empty result is -C itself. False for an absolute path or
// one that leaves -C, with *absolute telling which.
bool normaliseName(const std::string& typed, std::string* name, bool* absolute = nullptr) {
    // Set before any return, so a caller can tell the two refusals apart. An empty text is refused
    // with *absolute false.
    if (absolute) *absolute = !typed.empty() && typed[0] == '/';
    if (typed.empty() || typed[0] == '/') return false;
    std::vector<std::string> parts;
    size_t start = 0;
    // The test is <= so that a text ending in "/" gives one last empty segment, which is dropped.
    // "a/./b/../c" becomes "a/c", "a/.." becomes the empty name, and "../x" fails because there is
    // no segment to take back.
    while (start <= typed.size()) {
        size_t end = typed.find('/', start);
        if (end == std::string::npos) end = typed.size();
        std::string part = typed.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    name->clear();
    for (const std::string& p : parts) {
        if (!name->empty()) *name += '/';
        *name += p;
    }
    return true;
}

// Names come from the archive: only relative names without ".." may become files.
bool safeOutputName(const std::string& name) {
    // A backslash counts as a separator beside the slash, so a name written with either is judged
    // alike. "a\..\b" is refused, while "a..b" passes because its dots are not a whole segment.
    if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// ---- Files ------------------------------------------------------------------------------

struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId& o) const { return dev == o.dev && ino == o.ino; }
};

// stat follows symbolic links, so a link has the identity of its target. False means that the path
// could not be looked at, for instance because nothing is there.
bool fileId(const std::string& path, FileId* id) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    *id = FileId{st.st_dev, st.st_ino};
    return true;
}

bool readWholeFile(const fs::path& path, std::vector<unsigned char>* out, std::string* why) {
    std::error_code ec;
    // Asking for the size first refuses a file that is too large without reading it. The limit
    // comes from the 32-bit sizes that addOne passes on for an entry.
    uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        *why = ec.message();
        return false;
    }
    if (size > 0xFFFFFFFFull) {
        *why = "larger than 4 GiB, more than an archive can hold";
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    out->clear();
    out->reserve(size_t(size));
    unsigned char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    bool ok = !std::ferror(f);
    // errno has to be read before fclose, which may change it.
    if (!ok) *why = std::strerror(errno);
    std::fclose(f);
    // Tested again on what was really read, since the file may have grown after its size was
    // taken.
    if (ok && out->size() > 0xFFFFFFFFull) {
        *why = "larger than 4 GiB, more than an archive can hold";
        ok = false;
    }
    return ok;
}

bool writeWholeFile(const fs::path& path, const unsigned char* data, size_t size, std::string* why) {
    std::error_code ec;
    // Entry names hold folders, so the folders above the file are made first; those already there
    // are no error. Without a parent path ec stays clear.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) {
        *why = ec.message();
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    // Nothing is written for a size of 0. data may then be null, as it is when cmdExtract writes
    // an empty entry.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    if (!ok) *why = std::strerror(errno);
    // fclose writes out what is still buffered, so a full disk may show only here. An earlier
    // error keeps its message.
    if (std::fclose(f) != 0 && ok) {
        *why = std::strerror(errno);
        ok = false;
    }
    return ok;
}

// Copies the whole of `from` into the open descriptor `to`; errors go to *why.
bool copyInto(const std::string& from, int to, std::string* why) {
    // Opens and closes only the source; the descriptor `to` stays open for the caller to close.
    int in = ::open(from.c_str(), O_RDONLY);
    if (in < 0) {
        *why = std::strerror(errno);
        return false;
    }
    char buf[1 << 16];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *why = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // write may take fewer bytes than asked. After 4096 of 65536 bytes the next call starts at
        // buf + 4096, and an interrupted call is simply repeated.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(to, buf + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                *why = std::strerror(errno);
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    ::close(in);
    return ok;
}

// Opens the path anew only to sync it. The flags let commit use it for a file and, with
// O_DIRECTORY, for a folder.
bool syncPath(const std::string& path, int flags) {
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// A temporary archive beside the real one. The package code writes "<temporary>.bak" and
// "<temporary>_" beside it; all of them go when the edit is not committed.
class ArchiveEdit {
public:
    explicit ArchiveEdit(const std::string& archive) : m_archive(archive), m_target(archive) {
        // Replacing a symbolic link by the new archive would cut the link: write its target.
        struct stat st;
        if (::lstat(archive.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            char* resolved = ::realpath(archive.c_str(), nullptr);
            // realpath fails for a link whose target does not exist; m_target then stays the path
            // of the link itself.
            if (resolved) m_target = resolved;
            std::free(resolved);
        }
    }
    // This is how an early return in runWriting cleans up: leaving the scope without a commit
    // removes the temporary files. An empty m_temp means that begin made none, and removing a name
    // that does not exist changes nothing.
    ~ArchiveEdit() {
        if (m_temp.empty() || m_committed) return;
        for (const char* suffix : {"", ".bak", "_"}) std::remove((m_temp + suffix).c_str());
    }
    // A copy would make two objects remove the same temporary files.
    ArchiveEdit(const ArchiveEdit&) = delete;
    ArchiveEdit& operator=(const ArchiveEdit&) = delete;

    const std::string& archive() const { return m_archive; }
    // Empty until begin has made the file. The package functions are given this path and not the
    // archive's.
    const std::string& temp() const { return m_temp; }
    bool existed() const { return m_existed; }

    // Makes the temporary file: a copy of the archive (and of a backup the archive still
    // needs, for the package code to restore from) or, for a new archive, an empty file.
    bool begin(bool copyExisting) {
        struct stat st;
        m_existed = ::stat(m_target.c_str(), &st) == 0;
        // Saved at once because later calls may change errno. It has a meaning only when stat
        // failed, which is the one case where it is printed.
        int statError = errno;
        // The rename in commit would put a plain file in this place, so anything but a regular
        // file is refused. The two error numbers serve only to word the message.
        if (m_existed && !S_ISREG(st.st_mode)) {
            say("cannot write %s: %s", m_archive.c_str(), std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
            return false;
        }
        // Only create passes false here; the other commands, and the global package of a merge,
        // need a file that exists.
        if (copyExisting && !m_existed) {
            say("cannot open %s: %s", m_archive.c_str(), std::strerror(statError));
            return false;
        }
        mode_t mode;
        if (m_existed) {
            // mkstemp makes its file readable by the owner alone, so the permissions are set by
            // hand: those of the old archive, or for a new one those a newly created file would
            // have.
            mode = st.st_mode & 07777;
        } else {
            // The mask can only be read by setting it, so it is put back at once. A mask of 022
            // turns 0666 into 0644.
            mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        fs::path target(m_target);
        // The temporary file lies in the target's own folder, because rename cannot move a file to
        // another file system. For "data/game.pak" the pattern is "data/.game.pak.XXXXXX".
        std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
        std::string pattern = dir + "/." + target.filename().string() + ".XXXXXX";
        // mkstemp writes the chosen name over the X characters, so it needs a changeable copy that
        // ends in a zero byte.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        int fd = ::mkstemp(name.data());
        if (fd < 0) {
            say("cannot write %s: %s", m_archive.c_str(), std::strerror(errno));
            return false;
        }
        // From here on the destructor removes the file if a later step fails.
        m_temp = name.data();
        g_relay.renames.emplace_back(m_temp, m_archive);
        std::string why;
        bool ok = ::fchmod(fd, mode) == 0;
        if (!ok) why = std::strerror(errno);
        if (ok && copyExisting) {
            ok = copyInto(m_target, fd, &why);
            if (!ok) why = "copying it: " + why;
        }
        // close can report a write error that came late. It counts only when nothing failed
        // before, so the first cause stays in the message.
        if (::close(fd) != 0 && ok) {
            why = std::strerror(errno);
            ok = false;
        }
        if (ok && copyExisting && ::access((m_target + ".bak").c_str(), F_OK) == 0) {
            int bak = ::open((m_temp + ".bak").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ok = bak >= 0 && copyInto(m_target + ".bak", bak, &why);
            if (bak < 0) why = std::strerror(errno);
            if (bak >= 0) ::close(bak);
            if (!ok) why = "copying its backup: " + why;
        }
        if (!ok) say("cannot write %s: %s", m_archive.c_str(), why.c_str());
        return ok;
    }

    // Puts the finished temporary file in the archive's place in one rename.
    bool commit() {
        // The contents are synced before the rename; otherwise a crash could leave the archive's
        // name on a file whose data never reached the disk. The package must be closed by then, as
        // runWriting does.
        if (!syncPath(m_temp, O_RDONLY)) {
            say("cannot write %s: %s", m_archive.c_str(), std::strerror(errno));
            return false;
        }
        if (std::rename(m_temp.c_str(), m_target.c_str()) != 0) {
            say("cannot write %s: %s", m_archive.c_str(), std::strerror(errno));
            return false;
        }
        // The temporary name is gone after the rename, so the destructor has to leave it alone
        // from here on.
        m_committed = true;
        // A backup beside the old archive belonged to it; the new one has its tables complete.
        std::remove((m_target + ".bak").c_str());
        fs::path target(m_target);
        // Syncs the folder so that the rename itself lasts through a crash. Its result is not
        // used, since the new archive is already in place.
        syncPath(target.has_parent_path() ? target.parent_path().string() : ".", O_RDONLY | O_DIRECTORY);
        return true;
    }

private:
    std::string m_archive;  // as the user wrote it, for messages
    std::string m_target;   // the file that gets replaced
    std::string m_temp;
    bool m_existed = false;
    bool m_committed = false;
};

// ---- create and add ---------------------------------------------------------------------

// One file to add: its entry name and where it is read from.
typedef std::map<std::string, fs::path> SourceList;

// Finds the files the paths name, below -C. Refuses paths that leave -C, never takes the
// archive being written nor its backup, and keeps each name once.
bool collectSources(const Options& o, SourceList* sources) {
    // Only looks at files and fills the list; nothing is written. One refused path fails the whole
    // command, and the reason has been printed by then.
    fs::path base = o.base;
    std::error_code ec;
    if (!fs::is_directory(base, ec)) {
        say("cannot use -C %s: %s", o.base.c_str(), ec ? ec.message().c_str() : "not a folder");
        return false;
    }
    std::vector<FileId> skipped;
    FileId id;
    // An archive or backup that does not exist yet has no identity and is left out of the list.
    // Comparing identities also finds the archive when it is reached through another path or a
    // link.
    for (const std::string& path : {o.archive, o.archive + ".bak"})
        if (fileId(path, &id)) skipped.push_back(id);
    auto isSkipped = [&](const fs::path& file) {
        FileId f;
        return fileId(file.string(), &f) && std::find(skipped.begin(), skipped.end(), f) != skipped.end();
    };
    // A path for messages: with another base than "." it is put in front, so the user sees where
    // the file was looked for.
    auto shown = [&](const std::string& name) { return o.base == "." ? name : (base / name).string(); };

    std::map<uint32_t, std::string> hashes;
    auto take = [&](const std::string& name, const fs::path& file) {
        if (name.size() > zp::kMaxNameLength || name.find('\n') != std::string::npos) {
            say("%s: an entry name holds at most %u bytes and no line break", shown(name).c_str(), zp::kMaxNameLength);
            return false;
        }
        // The archive finds entries by a hash of the name that ignores case.
        uint32_t h = hashFileName(name.c_str());
        // The same name twice, as from "a.txt" and "./a.txt", passes and stays one entry. Two
        // different names with one hash are refused, for instance "Data/A.txt" beside
        // "data/a.txt", since the archive could not tell them apart.
        auto it = hashes.find(h);
        if (it != hashes.end() && it->second != name) {
            say("%s and %s cannot both be added: the archive would take them for one name (case is ignored)",
                it->second.c_str(), name.c_str());
            return false;
        }
        hashes[h] = name;
        (*sources)[name] = file;
        return true;
    };

    for (const std::string& typed : o.args) {
        std::string name;
        bool absolute = false;
        if (!normaliseName(typed, &name, &absolute)) {
            std::string folder = o.base == "." ? "the current folder" : o.base + " (-C)";
            if (typed.empty()) say("refusing an empty path");
            else if (absolute) say("refusing %s: an absolute path; paths are taken relative to %s", typed.c_str(), folder.c_str());
            else say("refusing %s: it leads out of %s", typed.c_str(), folder.c_str());
            return false;
        }
        // An empty name stands for the -C folder itself, as typed with "." or "a/..".
        fs::path full = name.empty() ? base : base / name;
        if (fs::is_directory(full, ec)) {
            std::vector<fs::path> files;
            // The error_code forms do not throw. If the folder cannot be opened, ec is set, the
            // loop does not run and the test below it reports the failure. Links to folders met on
            // the way are not entered, which is the iterator's default.
            fs::recursive_directory_iterator it(full, ec), end;
            for (; !ec && it != end; it.increment(ec)) {
                std::error_code fileEc;
                if (it->is_regular_file(fileEc) && !isSkipped(it->path())) files.push_back(it->path());
            }
            if (ec) {
                say("cannot read the folder %s: %s", shown(name).c_str(), ec.message().c_str());
                return false;
            }
            // The iterator gives files in no fixed order. Sorting makes the same folder give the
            // same first message when two names clash.
            std::sort(files.begin(), files.end());
            for (const fs::path& f : files) {
                // The name is built from the path below the folder, always with "/" between
                // segments. With -C data and the argument "img", the file data/img/a/b.png gets
                // "a/b.png" here and the name "img/a/b.png".
                std::string rel = f.lexically_relative(full).generic_string();
                if (!take(name.empty() ? rel : name + "/" + rel, f)) return false;
            }
        } else if (fs::is_regular_file(full, ec)) {
            // Naming the archive itself is reported but is no failure; the other paths are still
            // added.
            if (isSkipped(full)) {
                say("not adding %s: it is the archive being written or its backup", shown(name).c_str());
                continue;
            }
            if (!take(name, full)) return false;
        } else if (fs::exists(full, ec)) {
            say("cannot add %s: not a regular file or folder", shown(name).c_str());
            return false;
        } else {
            say("no such file or folder: %s", shown(name).c_str());
            return false;
        }
    }
    return true;
}

bool addOne(zp::IPackage* p, const fs::path& file, const std::string& name, const Options& o) {
    std::vector<unsigned char> data, stored;
    std::string why;
    uint32_t flags = 0;
    if (!readWholeFile(file, &data, &why)) {
        say("cannot read %s: %s", file.c_str(), why.c_str());
        return false;
    }
    // The size fits because readWholeFile refuses anything larger. It stays the unpacked size even
    // when data and stored change places below.
    uint32_t size = uint32_t(data.size());
    if (!zp::encodeEntryData(data.data(), size, o.codec, &stored, &flags)) {
        say("cannot encode %s", file.c_str());
        return false;
    }
    // Compressing data that does not shrink only costs the game time when it reads it.
    if (o.codecAuto && stored.size() >= data.size()) {
        stored.swap(data);
        flags = 0;
    }
    // Added after the fallback, which sets the flags to 0 and would wipe it out.
    if (o.global) flags |= zp::kEntryGlobal;
    // addPackedFile is called through the concrete class, so this relies on the package functions
    // returning a zp::Package. The bytes are passed already encoded, with the unpacked size before
    // the flags and the packed size after them.
    if (!static_cast<zp::Package*>(p)->addPackedFile(name.c_str(), 0, stored.data(), size, flags,
                                                     uint32_t(stored.size()), o.stamp, o.newer)) {
        say("cannot add %s", name.c_str());
        return false;
    }
    return true;
}

// Stops at the first failure, since the temporary archive is then thrown away anyway. The map is
// sorted, so entries are added in byte order of their names.
bool addSources(zp::IPackage* p, const SourceList& sources, const Options& o) {
    for (const auto& s : sources)
        if (!addOne(p, s.second, s.first, o)) return false;
    return true;
}

// ---- Reading commands -------------------------------------------------------------------

struct EntryInfo {
    std::string name;
    uint32_t unpacked, packed, flags, stamp;
};

// Copies out what cmdList and cmdExtract need. Removed entries are included with their flag set,
// so each caller has to decide about them.
std::vector<EntryInfo> entries(zp::IPackage* p) {
    std::vector<EntryInfo> out;
    // One byte more than the longest name, for the ending zero.
    char name[zp::kMaxNameLength + 1];
    for (uint32_t i = 0; i < p->getFileCount(); ++i) {
        EntryInfo e{};
        if (p->getFileInfoAt(i, name, sizeof name, &e.unpacked, &e.packed, &e.flags, &e.stamp)) {
            e.name = name;
            out.push_back(e);
        }
    }
    return out;
}

// The codec bits are tested in this order and the first one set decides; an entry with none of
// them is plain.
const char* codecName(uint32_t flags) {
    if (flags & zp::kEntryZlib) return "zlib";
    if (flags & zp::kEntryLz4Block) return "lz4";
    if (flags & zp::kEntryLz4Chunked) return "chunked";
    return "plain";
}

int cmdList(zp::IPackage* p, const Options& o) {
    if (o.longList) std::printf("%10s %10s %-7s %6s %10s %s\n", "unpacked", "packed", "codec", "flags", "stamp", "name");
    for (const EntryInfo& e : entries(p)) {
        if ((e.flags & zp::kEntryDeleted) && !o.all) continue;
        if (o.longList)
            std::printf("%10u %10u %-7s 0x%04x %10u %s\n", e.unpacked, e.packed, codecName(e.flags), e.flags, e.stamp,
                        e.name.c_str());
        else
            std::printf("%s\n", e.name.c_str());
    }
    // Output may still be in the buffer, so a full disk or a closed pipe can show only at this
    // flush; it gives exit code 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

// A name as typed on the command line: as stored, else in the form create stores it.
std::string entryNameOf(zp::IPackage* p, const std::string& typed) {
    // The typed form goes first, so an entry stored under an unusual name can still be reached.
    // Otherwise "./img/a.png" is tried as "img/a.png". When neither is found the typed text comes
    // back, and the caller's message shows what the user wrote.
    if (p->hasFile(typed.c_str())) return typed;
    std::string name;
    if (normaliseName(typed, &name) && !name.empty() && p->hasFile(name.c_str())) return name;
    return typed;
}

// A bad entry does not stop the others: it is reported, the result becomes 1 and the loop goes on.
int cmdExtract(zp::IPackage* p, const Options& o) {
    fs::path folder = o.args[0];
    std::vector<std::string> wanted;
    for (size_t i = 1; i < o.args.size(); ++i) wanted.push_back(entryNameOf(p, o.args[i]));
    // The list is empty here only when no names were given, because each given name adds one item
    // even if the archive lacks it.
    if (wanted.empty())
        for (const EntryInfo& e : entries(p))
            if (!(e.flags & zp::kEntryDeleted)) wanted.push_back(e.name);
    int result = 0;
    for (const std::string& name : wanted) {
        if (!safeOutputName(name)) {
            say("refusing to write %s outside %s", name.c_str(), folder.c_str());
            result = 1;
            continue;
        }
        uint32_t packed = 0;
        if (!p->getFileInfo(name.c_str(), nullptr, &packed, nullptr, nullptr)) {
            say("%s is not in the archive", name.c_str());
            result = 1;
            continue;
        }
        uint32_t size = 0;
        // An entry with a packed size of 0 is not read: data stays null and size 0, and an empty
        // file is written. That leaves null as the sign of a failed read for the other entries.
        unsigned char* data = packed ? p->readFileData(name.c_str(), &size, nullptr, false) : nullptr;
        if (packed && !data) {
            say("cannot read %s", name.c_str());
            result = 1;
            continue;
        }
        std::string why;
        if (!writeWholeFile(folder / name, data, size, &why)) {
            say("cannot write %s: %s", (folder / name).c_str(), why.c_str());
            result = 1;
        }
        // The buffer from readFileData belongs to this loop. free accepts the null of an empty
        // entry.
        std::free(data);
    }
    return result;
}

// ---- Writing commands -------------------------------------------------------------------

bool cmdRemove(zp::IPackage* p, const Options& o) {
    // Goes through all names even after a miss, so one run reports them all. A single miss makes
    // the result false, and runWriting then drops the whole edit, including the removals that
    // worked.
    bool ok = true;
    for (const std::string& typed : o.args) {
        std::string name = entryNameOf(p, typed);
        if (!p->removeFile(name.c_str())) {
            say("%s is not in the archive", typed.c_str());
            ok = false;
        }
    }
    return ok;
}

// Set only while cmdMerge runs with a global package. The resolver takes no arguments, so it has
// to find the package here.
zp::IPackage* g_global = nullptr;
zp::IPackage* resolveGlobal() { return g_global; }

// Merges the patch into p and, when globalEdit is given, lets global entries go to that edit's
// temporary copy. The packages opened here are closed again before it returns; p stays the
// caller's.
bool cmdMerge(zp::IPackage* p, const Options& o, ArchiveEdit* globalEdit) {
    zp::IPackage* patch = zp::openPackage(o.args[0].c_str(), zp::kOpenReadOnly);
    if (!patch) {
        say("cannot open %s", o.args[0].c_str());
        return false;
    }
    if (globalEdit) {
        g_global = zp::openPackage(globalEdit->temp().c_str(), 0);
        if (!g_global) {
            say("cannot open %s", o.globalPackage.c_str());
            zp::closePackage(patch);
            return false;
        }
        zp::setGlobalPackageResolver(resolveGlobal);
    }
    bool ok = p->mergePackage(patch, nullptr, nullptr, o.newer);
    // The resolver is taken away before the global package is closed, so the package code cannot
    // be handed a closed package.
    zp::setGlobalPackageResolver(nullptr);
    zp::closePackage(patch);
    if (g_global) {
        g_global->flush();
        // flush is followed by a look at isDirty: a package still dirty after it was not fully
        // written. This has to be asked before closing.
        ok = !g_global->isDirty() && ok;
        zp::closePackage(g_global);
        g_global = nullptr;
    }
    if (!ok) say("merge of %s failed", o.args[0].c_str());
    return ok;
}

// Collects the sources, makes temporary copies, lets the command work on them, closes the package,
// and commits only if all of that succeeded. Each earlier return leaves the cleaning up to the
// ArchiveEdit destructors.
int runWriting(const Options& o) {
    Command command = o.spec->command;
    SourceList sources;
    // The sources are collected before the temporary file exists, so adding the folder that holds
    // the archive cannot pick that file up.
    if ((command == Command::Create || command == Command::Add) && !collectSources(o, &sources)) {
        if (::access(o.archive.c_str(), F_OK) == 0) say("%s is left as it was", o.archive.c_str());
        return 1;
    }

    ArchiveEdit edit(o.archive);
    if (!edit.begin(command != Command::Create)) return 1;
    std::unique_ptr<ArchiveEdit> globalEdit;
    if (command == Command::Merge && !o.globalPackage.empty()) {
        FileId a, g;
        // Two edits of one file would each rename their own copy over it, and the later would undo
        // the earlier. Identities are compared, so another spelling or a link is noticed too.
        if (fileId(o.archive, &a) && fileId(o.globalPackage, &g) && a == g) {
            say("--global-package %s is the archive itself", o.globalPackage.c_str());
            return 1;
        }
        globalEdit.reset(new ArchiveEdit(o.globalPackage));
        // The global package must exist already: with true, begin fails when there is nothing to
        // copy.
        if (!globalEdit->begin(true)) return 1;
    }

    // Counted from here, so only messages from this command's package work decide its outcome.
    size_t errorsBefore = g_relay.errors, shownBefore = g_relay.shown;
    zp::IPackage* p = command == Command::Create ? zp::createPackage(edit.temp().c_str(), o.chunkSize, o.userData)
                                                 : zp::openPackage(edit.temp().c_str(), 0);
    bool ok = p != nullptr;
    if (!p) {
        // The package code has said why, unless it could not even look at the file.
        if (g_relay.shown == shownBefore)
            say("cannot %s %s", command == Command::Create ? "create" : "open", o.archive.c_str());
    } else {
        switch (command) {
            case Command::Create:
            case Command::Add: ok = addSources(p, sources, o); break;
            case Command::Remove: ok = cmdRemove(p, o); break;
            case Command::Compact: ok = p->compact(nullptr, nullptr); break;
            case Command::Merge: ok = cmdMerge(p, o, globalEdit.get()); break;
            // List and Extract do not come here, as main sends them to runReading.
            default: break;
        }
        if (ok) {
            p->flush();
            ok = !p->isDirty();
        }
        zp::closePackage(p);
        // Compared after closePackage on purpose, because closing can still write and log an error
        // that no return value shows.
        ok = ok && g_relay.errors == errorsBefore;
    }
    if (!ok) {
        if (edit.existed()) say("%s is left as it was", o.archive.c_str());
        return 1;
    }
    if (globalEdit && !globalEdit->commit()) return 1;
    return edit.commit() ? 0 : 1;
}

// Opens the archive itself, read-only, with no temporary copy, since neither command changes it.
int runReading(const Options& o) {
    size_t shownBefore = g_relay.shown;
    zp::IPackage* p = zp::openPackage(o.archive.c_str(), zp::kOpenReadOnly);
    if (!p) {
        // The package code has said why, unless the file could not even be looked at.
        if (g_relay.shown == shownBefore) say("cannot open %s", o.archive.c_str());
        return 1;
    }
    int result = o.spec->command == Command::List ? cmdList(p, o) : cmdExtract(p, o);
    zp::closePackage(p);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // The echo is turned off so that the package code's messages appear once, through
    // relayLogEntry. Both calls come before any package is opened.
    android::setLogEcho(false);
    android::setLogListener(relayLogEntry);
    Options o;
    int r = parseCommandLine(argc, argv, &o);
    // 0 after help or version, 2 for wrong usage; only -1 means there is a command to run.
    if (r >= 0) return r;
    Command c = o.spec->command;
    return c == Command::List || c == Command::Extract ? runReading(o) : runWriting(o);
}
