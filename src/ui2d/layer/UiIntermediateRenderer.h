#pragma once
// The runtime renderer that draws the 2D layer: one is added each frame on layer "UIElement"
// for the coming render, and when a camera of that layer draws it, it draws the 2D
// renderer's batches. Its memory comes from the pool "UiIntermediateRenderer" and goes back
// there when the runtime deletes it after the render. Main thread only.
#include <cstddef>

#include "platform/runtime/scene/IntermediateRenderer.h"

namespace rt {
class MemoryPool;
}

class UiIntermediateRenderer final : public rt::IntermediateRenderer {
public:
    static constexpr std::size_t kPoolBlockSize = 65536;

    // Registered with the runtime's initialise-and-cleanup list at load.
    static void StaticInitialize();
    static void StaticDestroy();
    static rt::MemoryPool* GetPool();

    // From the pool (made first when the runtime has not initialised it yet); null when the
    // pool has no memory left.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* memory) noexcept;

    UiIntermediateRenderer() = default;
    ~UiIntermediateRenderer() override = default;

    void Render(int subsetIndex, const rt::ChannelAssigns* channels) override;
    void OnAssetDeleted() override {}
};
