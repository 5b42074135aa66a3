/*
 * Keeps a camera's two ordered filter lists and runs one of them as a chain, where each filter's
 * destination becomes the next one's source. Every step takes its destination before it gives its
 * source back to the temporary pool, so at most two images of the chain are held at once.
 */
#include "platform/runtime/imagefilter/ImageFilters.h"

#include <algorithm>

#include "platform/runtime/behaviour/Behaviour.h"
#include "platform/runtime/gfx/Graphics.h"
#include "platform/runtime/gfx/RenderTexture.h"

namespace rt {

namespace {
ImageFilterScaleHook s_scaleHook = nullptr;
}

// The component must be alive here, as its instance ID is read now for the later lookup. Adding
// the same filter twice runs it twice.
void ImageFilters::Add(const ImageFilter& filter) {
    if (!filter.component || !filter.callback) return;
    (filter.afterOpaque ? m_AfterOpaque : m_AtEnd).push_back(Entry{filter, filter.component->GetInstanceID()});
}

void ImageFilters::Remove(const Behaviour* component, ImageFilterCallback callback) {
    auto matches = [&](const Entry& e) { return e.filter.component == component && e.filter.callback == callback; };
    m_AfterOpaque.erase(std::remove_if(m_AfterOpaque.begin(), m_AfterOpaque.end(), matches), m_AfterOpaque.end());
    m_AtEnd.erase(std::remove_if(m_AtEnd.begin(), m_AtEnd.end(), matches), m_AtEnd.end());
}

void SetImageFilterScaleHook(ImageFilterScaleHook hook) { s_scaleHook = hook; }

float GetImageFilterScale(const Camera& camera) { return s_scaleHook ? s_scaleHook(camera) : 1.0f; }

RenderTexture* RunImageFilters(const std::vector<ImageFilters::Entry>& entries, RenderTexture* source,
                               RenderTexture* finalDestination, bool endOfChain) {
    // A copy: a callback may add or remove filters of this camera.
    const std::vector<ImageFilters::Entry> chain = entries;
    RenderTexture* current = source;
    for (size_t i = 0; i < chain.size(); ++i) {
        const bool last = endOfChain && i + 1 == chain.size();
        RenderTexture* destination =
            last ? finalDestination
                 : RenderTexture::GetTemporary(current->GetWidth(), current->GetHeight(), current->GetDepthBits(),
                                               current->GetColorFormat(), 0, 1);
        // A null destination is a failure only for a temporary; for the last entry it means the
        // device's own target.
        if (!last && !destination) break;  // logged by the pool; the image stays where it is
        if (destination) destination->DiscardContents();
        // The stored pointer may dangle by now, so it is only compared, never dereferenced; the ID
        // lookup decides whether the component still exists.
        Behaviour* component = dynamic_cast<Behaviour*>(Object::IDToPointer(chain[i].componentID));
        if (component == chain[i].filter.component) {
            chain[i].filter.callback(component, current, destination);
        } else {
            Blit(current, destination);
        }
        // Released only after the callback has read it.
        RenderTexture::ReleaseTemporary(current);
        if (last) return finalDestination;
        current = destination;
    }
    return current;
}

}  // namespace rt
