// zpak: makes and checks package archives from the command line.
// Exit codes: 0 done, 1 an operation failed, 2 wrong usage.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/android/AndroidLog.h"
#include "storage/package/GlobalPackage.h"
#include "storage/package/IPackage.h"
#include "storage/package/Package.h"
#include "storage/package/PackageCodec.h"
#include "storage/package/PackageFormat.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage: zpak <command> <archive> [options] [arguments]\n"
    "  create  <archive> [--user-data N] [--chunk-size N] [add options] [path...]\n"
    "          new archive (an existing file is replaced), then adds the paths\n"
    "  add     <archive> [--codec plain|zlib|lz4|chunked] [--stamp N] [--newer] [--global] [-C dir] path...\n"
    "          adds files; a directory adds every file below it; names are the paths relative\n"
    "          to -C dir (default: the current folder); --newer keeps entries with a higher stamp\n"
    "  list    <archive> [--all]   unpacked size, packed size, flags, stamp and name per entry\n"
    "  extract <archive> <folder> [name...]   writes files (all when no name is given)\n"
    "  remove  <archive> name...\n"
    "  compact <archive>\n"
    "  merge   <archive> <patch> [--newer] [--global-package FILE]\n"
    "          copies the patch's live entries in; entries flagged global go to FILE\n"
    "codecs: chunked (default, LZ4 in 128 KiB chunks), lz4 (one block), zlib, plain\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

struct Options {
    zp::EntryCodec codec = zp::EntryCodec::Lz4Chunked;
    uint32_t stamp = 0;
    bool newer = false;
    bool global = false;
    bool all = false;
    uint32_t userData = 0;
    uint32_t chunkSize = zp::kDefaultChunkSizeField;
    std::string base = ".";
    std::string globalPackage;
    std::vector<std::string> args;
};

bool parseNumber(const char* text, uint32_t* out) {
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 0);
    if (errno || !end || *end || v > 0xFFFFFFFFull) return false;
    *out = uint32_t(v);
    return true;
}

bool parseOptions(int argc, char** argv, int first, Options* o) {
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--codec" && hasValue) {
            std::string c = argv[++i];
            if (c == "plain") o->codec = zp::EntryCodec::Plain;
            else if (c == "zlib") o->codec = zp::EntryCodec::Zlib;
            else if (c == "lz4") o->codec = zp::EntryCodec::Lz4Block;
            else if (c == "chunked") o->codec = zp::EntryCodec::Lz4Chunked;
            else return false;
        } else if (a == "--stamp" && hasValue) {
            if (!parseNumber(argv[++i], &o->stamp)) return false;
        } else if (a == "--user-data" && hasValue) {
            if (!parseNumber(argv[++i], &o->userData)) return false;
        } else if (a == "--chunk-size" && hasValue) {
            if (!parseNumber(argv[++i], &o->chunkSize)) return false;
        } else if (a == "-C" && hasValue) {
            o->base = argv[++i];
        } else if (a == "--global-package" && hasValue) {
            o->globalPackage = argv[++i];
        } else if (a == "--newer") {
            o->newer = true;
        } else if (a == "--global") {
            o->global = true;
        } else if (a == "--all") {
            o->all = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return false;
        } else {
            o->args.push_back(a);
        }
    }
    return true;
}

bool readWholeFile(const fs::path& path, std::vector<unsigned char>* out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out->clear();
    unsigned char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool addOne(zp::Package* p, const fs::path& file, const std::string& name, const Options& o) {
    std::vector<unsigned char> data, stored;
    uint32_t flags = 0;
    if (!readWholeFile(file, &data) || data.size() > 0xFFFFFFFFull) {
        std::fprintf(stderr, "zpak: cannot read %s\n", file.c_str());
        return false;
    }
    if (!zp::encodeEntryData(data.data(), uint32_t(data.size()), o.codec, &stored, &flags)) {
        std::fprintf(stderr, "zpak: cannot encode %s\n", file.c_str());
        return false;
    }
    if (o.global) flags |= zp::kEntryGlobal;
    if (!p->addPackedFile(name.c_str(), 0, stored.data(), uint32_t(data.size()), flags, uint32_t(stored.size()),
                          o.stamp, o.newer)) {
        std::fprintf(stderr, "zpak: cannot add %s\n", name.c_str());
        return false;
    }
    return true;
}

bool addPaths(zp::Package* p, const Options& o) {
    fs::path base = o.base;
    for (const std::string& arg : o.args) {
        fs::path full = base / arg;
        std::error_code ec;
        std::vector<fs::path> files;
        if (fs::is_directory(full, ec)) {
            for (fs::recursive_directory_iterator it(full, ec), end; !ec && it != end; it.increment(ec))
                if (it->is_regular_file()) files.push_back(it->path());
        } else if (fs::is_regular_file(full, ec)) {
            files.push_back(full);
        } else {
            std::fprintf(stderr, "zpak: no such file or folder: %s\n", full.c_str());
            return false;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            std::string name = f.lexically_relative(base).generic_string();
            if (name.empty() || name.compare(0, 2, "..") == 0) name = f.generic_string();
            if (!addOne(p, f, name, o)) return false;
        }
    }
    return true;
}

// Names come from the archive: only relative names without ".." may become files.
bool safeOutputName(const std::string& name) {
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

bool writeWholeFile(const fs::path& path, const unsigned char* data, size_t size) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

struct EntryInfo {
    std::string name;
    uint32_t unpacked, packed, flags, stamp;
};

std::vector<EntryInfo> entries(zp::IPackage* p) {
    std::vector<EntryInfo> out;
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

int cmdList(zp::IPackage* p, const Options& o) {
    for (const EntryInfo& e : entries(p)) {
        if ((e.flags & zp::kEntryDeleted) && !o.all) continue;
        std::printf("%10u %10u 0x%04x %10u %s\n", e.unpacked, e.packed, e.flags, e.stamp, e.name.c_str());
    }
    return 0;
}

int cmdExtract(zp::IPackage* p, const Options& o) {
    if (o.args.empty()) return usage();
    fs::path folder = o.args[0];
    std::vector<std::string> wanted(o.args.begin() + 1, o.args.end());
    if (wanted.empty())
        for (const EntryInfo& e : entries(p))
            if (!(e.flags & zp::kEntryDeleted)) wanted.push_back(e.name);
    int result = 0;
    for (const std::string& name : wanted) {
        if (!safeOutputName(name)) {
            std::fprintf(stderr, "zpak: refusing to write %s outside %s\n", name.c_str(), folder.c_str());
            result = 1;
            continue;
        }
        uint32_t packed = 0;
        if (!p->getFileInfo(name.c_str(), nullptr, &packed, nullptr, nullptr)) {
            std::fprintf(stderr, "zpak: %s is not in the archive\n", name.c_str());
            result = 1;
            continue;
        }
        uint32_t size = 0;
        unsigned char* data = packed ? p->readFileData(name.c_str(), &size, nullptr, false) : nullptr;
        if (packed && !data) {
            std::fprintf(stderr, "zpak: cannot read %s\n", name.c_str());
            result = 1;
            continue;
        }
        if (!writeWholeFile(folder / name, data, size)) {
            std::fprintf(stderr, "zpak: cannot write %s\n", (folder / name).c_str());
            result = 1;
        }
        std::free(data);
    }
    return result;
}

int cmdRemove(zp::IPackage* p, const Options& o) {
    if (o.args.empty()) return usage();
    int result = 0;
    for (const std::string& name : o.args) {
        if (!p->removeFile(name.c_str())) {
            std::fprintf(stderr, "zpak: %s is not in the archive\n", name.c_str());
            result = 1;
        }
    }
    p->flush();
    return result || p->isDirty() ? 1 : 0;
}

zp::IPackage* g_global = nullptr;
zp::IPackage* resolveGlobal() { return g_global; }

int cmdMerge(zp::IPackage* p, const Options& o) {
    if (o.args.size() != 1) return usage();
    zp::IPackage* patch = zp::openPackage(o.args[0].c_str(), zp::kOpenReadOnly);
    if (!patch) {
        std::fprintf(stderr, "zpak: cannot open %s\n", o.args[0].c_str());
        return 1;
    }
    if (!o.globalPackage.empty()) {
        g_global = zp::openPackage(o.globalPackage.c_str(), 0);
        if (!g_global) {
            std::fprintf(stderr, "zpak: cannot open %s\n", o.globalPackage.c_str());
            zp::closePackage(patch);
            return 1;
        }
        zp::setGlobalPackageResolver(resolveGlobal);
    }
    bool ok = p->mergePackage(patch, nullptr, nullptr, o.newer);
    zp::setGlobalPackageResolver(nullptr);
    zp::closePackage(g_global);
    zp::closePackage(patch);
    if (!ok) std::fprintf(stderr, "zpak: merge failed\n");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string command = argv[1];
    const char* archive = argv[2];
    Options o;
    if (!parseOptions(argc, argv, 3, &o)) return usage();

    zp::IPackage* p = nullptr;
    if (command == "create") {
        p = zp::createPackage(archive, o.chunkSize, o.userData);
    } else if (command == "add" || command == "remove" || command == "compact" || command == "merge") {
        p = zp::openPackage(archive, 0);
    } else if (command == "list" || command == "extract") {
        p = zp::openPackage(archive, zp::kOpenReadOnly);
    } else {
        return usage();
    }
    if (!p) {
        std::fprintf(stderr, "zpak: cannot open %s\n", archive);
        return 1;
    }
    int result = 0;
    if (command == "create" || command == "add") {
        if (command == "add" && o.args.empty()) result = usage();
        else if (!addPaths(static_cast<zp::Package*>(p), o)) result = 1;
        p->flush();
        if (result == 0 && p->isDirty()) result = 1;
    } else if (command == "list") {
        result = cmdList(p, o);
    } else if (command == "extract") {
        result = cmdExtract(p, o);
    } else if (command == "remove") {
        result = cmdRemove(p, o);
    } else if (command == "compact") {
        if (!p->compact(nullptr, nullptr)) {
            std::fprintf(stderr, "zpak: compaction failed\n");
            result = 1;
        }
    } else if (command == "merge") {
        result = cmdMerge(p, o);
    }
    zp::closePackage(p);
    return result;
}
