/*
 * Supplies pooled memory for the overlay's per-frame renderer objects and passes their draw call
 * on to the director's renderer. The objects carry no drawing data, so Render draws whatever that
 * renderer holds at the time.
 */
#include "ui2d/layer/UiIntermediateRenderer.h"

#include "platform/engine2d/director/Director.h"
#include "platform/engine2d/renderer/Renderer.h"
#include "platform/runtime/core/InitializeAndCleanup.h"
#include "platform/runtime/core/MemoryPool.h"

namespace {

rt::MemoryPool* s_pool = nullptr;

struct Registration {
    Registration() {
        rt::RegisterRuntimeInitializeAndCleanup(UiIntermediateRenderer::StaticInitialize,
                                                UiIntermediateRenderer::StaticDestroy);
    }
} s_registration;

}  // namespace

void UiIntermediateRenderer::StaticInitialize() {
    // Both the runtime and operator new may get here first; the null test keeps the first pool.
    if (!s_pool) s_pool = new rt::MemoryPool("UiIntermediateRenderer", sizeof(UiIntermediateRenderer), kPoolBlockSize);
}

void UiIntermediateRenderer::StaticDestroy() {
    delete s_pool;
    // Back to null so that a later StaticInitialize makes a new pool.
    s_pool = nullptr;
}

rt::MemoryPool* UiIntermediateRenderer::GetPool() { return s_pool; }

// Being noexcept, a null result makes the new expression skip the constructor and yield null,
// which the caller must test.
void* UiIntermediateRenderer::operator new(std::size_t size) noexcept {
    (void)size;  // always sizeof(UiIntermediateRenderer): the class has no subclasses
    StaticInitialize();
    return s_pool->Allocate();
}

void UiIntermediateRenderer::operator delete(void* memory) noexcept {
    if (s_pool) s_pool->Deallocate(memory);
}

void UiIntermediateRenderer::Render(int subsetIndex, const rt::ChannelAssigns* channels) {
    (void)subsetIndex;
    (void)channels;
    e2d::Director* director = e2d::Director::peekInstance();
    if (e2d::Renderer* renderer = director ? director->getRenderer() : nullptr) renderer->renderOverlays();
}
