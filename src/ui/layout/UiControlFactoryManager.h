#pragma once
// The control-factory manager: the one owner of the control factories (one per creatable GUI
// type), the table from layout type names to GUI types, and the cache of parsed layout
// documents by file name. Made on first use, released at application end.
//
// Layout type names are known by their name hash alone, kept sorted in signed order; of two
// names with one hash the later registered is found. The display names of the factories are
// the layout names too, except GUI type 12: its layout name is "UiControlScrollView", its
// display name "UiTableView". "UiControlSlider" (11) has a layout name and no factory.
//
// The layout cache keys documents by the file name's hash and keeps the name beside it: a hit
// is a hit only for that very name, so two names of one hash never get each other's document
// (they take turns in the one entry). Each entry holds the file's bytes, which the document
// points into. A hit refreshes the entry's last use (the director's engine milliseconds); an
// insertion that leaves more than 24 entries evicts entries idle more than 300,000 ms, the
// longest idle first, until 16 remain or no idle one is left. The entry just inserted stays.
//
// A file that cannot be read, is not well-formed XML, or nests elements deeper than 256
// levels gives no document, and nothing is cached. Documents stay valid until their entry
// goes; callers walk them at once.
//
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/ZorvStackStringT.h"

namespace rapidxml {
template <class Ch>
class xml_document;
}

class UiUIBaseFactory;

class UiControlFactoryManager {
public:
    typedef rapidxml::xml_document<char> LayoutDocument;

    struct LayoutValue {
        int32_t lastUse = 0;  // engine milliseconds at insertion or the last hit
        LayoutDocument* document = nullptr;
        char* buffer = nullptr;                  // the file's bytes, zero-terminated
        ZorvStackStringT<char, 256> fileName;    // the name the entry is for
    };

    static constexpr std::size_t kLayoutCacheHigh = 24;
    static constexpr std::size_t kLayoutCacheLow = 16;
    static constexpr uint32_t kLayoutIdleMs = 300000;
    static constexpr int kLayoutMaxDepth = 256;

    // The manager, made (with every factory and type name) on the first call.
    static UiControlFactoryManager* shareUiControlFactoryMgr();
    // Destroys the manager when there is one; the next shareUiControlFactoryMgr makes anew.
    static void releaseInstance();
    static bool hasInstance();

    void LoadAllFacotry();
    // The thirteen factories, in the order of UiControlFactories.h.
    void InitTypeFactoryMap();
    // The fourteen layout type names.
    void InitNameTypeMap();

    // Takes ownership; an equal GUI type goes in front of the one there. Null is refused.
    void AddTypeFactory(int type, UiUIBaseFactory* factory);
    // The first factory of the type, or null.
    UiUIBaseFactory* getFactory(int type) const;
    // Destroys the first factory of the type, when there is one.
    void RemoveFactory(int type);
    // The GUI types that have factories, ascending.
    std::vector<int> getRegisterTypeArray() const;

    // An equal hash goes in front of the one there. A null name is the empty name.
    void AddNameType(const char* name, int type);
    // The GUI type of a layout type name; 0 when no name of that hash is registered.
    int getTypeByName(const char* name) const;
    // The display name of the type's factory; null when the type has none.
    const char* getNameByType(int type) const;
    // The (signed name hash, GUI type) pairs, in their order.
    const std::vector<std::pair<int32_t, int32_t>>& getTypeNames() const { return m_typeNames; }

    // The parsed document of the layout file, from the cache or read through the 2D file
    // utilities (see the top of this file); null when there is none.
    LayoutDocument* getLayout(const char* file);
    // Caches a document under the hash of `file` (any entry there goes first); takes over the
    // document and the buffer it points into. Then evicts as the top of this file says.
    void addLayout(uint32_t key, const char* file, LayoutDocument* document, char* buffer);
    std::size_t getLayoutCount() const { return m_layouts.size(); }
    // The cached entry of the file (by hash and name), or null; does not refresh it.
    const LayoutValue* findLayout(const char* file) const;

    // Parses a zero-terminated layout text in place (a byte-order mark skipped) the way
    // getLayout does: a new document pointing into `text`, or null (logged) for text that is
    // not well-formed or nests too deep. For tools and the parser's tests.
    static LayoutDocument* parseLayoutText(char* text, const char* nameForLog);

private:
    UiControlFactoryManager() = default;
    ~UiControlFactoryManager();
    UiControlFactoryManager(const UiControlFactoryManager&) = delete;
    UiControlFactoryManager& operator=(const UiControlFactoryManager&) = delete;

    static void freeLayout(LayoutValue& value);

    // Sorted by GUI type.
    std::vector<std::pair<int32_t, UiUIBaseFactory*>> m_factories;
    // Sorted by the signed name hash.
    std::vector<std::pair<int32_t, int32_t>> m_typeNames;
    std::unordered_map<uint32_t, LayoutValue> m_layouts;
};
