#pragma once
// A manager the game keeps once for all its levels (class id 6): loaded with the game's
// global settings. Its own serialized part is empty.
#include "platform/runtime/core/Object.h"

namespace rt {

enum : int { kClassGlobalGameManager = 6 };

class GlobalGameManager : public Object {
public:
    explicit GlobalGameManager(int classID) : Object(classID) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        (void)transfer;
    }
};

}  // namespace rt
