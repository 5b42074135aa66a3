#pragma once
// An asset with a name of its own (class id 130): the base of the runtime's assets that keep
// their name in their stored form. Its serialized part is "m_Name" (a string) and the padding
// to four bytes after it.
#include <string>

#include "platform/runtime/core/Object.h"

namespace rt {

enum : int { kClassNamedObject = 130 };

class NamedObject : public Object {
public:
    explicit NamedObject(int classID) : Object(classID) {}

    const std::string& GetName() const override { return m_Name; }
    void SetName(const std::string& name) override { m_Name = name; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
    }

private:
    std::string m_Name;
};

}  // namespace rt
