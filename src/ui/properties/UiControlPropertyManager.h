#pragma once
// The property manager: one property set for every GUI type that layouts configure, built on
// first use and released at application end. The layout reader hands each property element
// to the set of its control's type.
//
// The sets are made in a fixed order, each Init'ed once (building on its base set's keys);
// then the control set (type 1) alone gets the default "false" for "TouchEnabled". Types
// without a set answer null.
//
// Main thread only.
#include <unordered_map>
#include <vector>

class UiPropertySet;

class UiControlPropertyManager {
public:
    // The manager; the first call makes it (published before its sets are built) and runs Init.
    static UiControlPropertyManager* sharePropManger();
    // Destroys the manager, its sets and their properties, when there is one.
    static void releaseInstance();
    static bool hasInstance();

    UiPropertySet* getPropertySet(int type) const;
    // The GUI types that have sets, in the order the sets were made.
    const std::vector<int>& getPropertySetTypes() const { return m_order; }

    // Makes and fills the sets; sharePropManger runs it once per manager.
    void Init();

private:
    UiControlPropertyManager() = default;
    ~UiControlPropertyManager();
    UiControlPropertyManager(const UiControlPropertyManager&) = delete;
    UiControlPropertyManager& operator=(const UiControlPropertyManager&) = delete;

    std::unordered_map<int, UiPropertySet*> m_sets;
    std::vector<int> m_order;
};
