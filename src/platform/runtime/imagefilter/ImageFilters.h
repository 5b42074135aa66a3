#pragma once
// A camera's image filters: components that get the camera's rendered image each frame and
// write the image that goes on. An entry is the component, its render callback, a
// transforms-to-LDR flag and an after-opaque flag; the camera keeps two ordered lists, one
// run right after the opaque renderers (queues below 2500) and one at the end of its render,
// and the flag chooses the list. Removing takes out every entry whose component and callback
// both match, from both lists.
//
// A camera with filters renders into a temporary render texture the size of its pixel
// viewport (times the image-filter scale, SetImageFilterScaleHook; 1 by default), with a
// depth buffer. Each entry's callback gets (component, source, destination) and must leave
// the finished image in the destination: after-opaque entries each write a new temporary that
// the camera goes on rendering into (its depth cleared, since the new texture has none of the
// opaque pass), the end entries a new temporary each, the last one the camera's own target
// (its render texture, or null for the device's own). When only after-opaque entries exist,
// the image is copied to the target at the end. An entry whose component is gone by its turn
// copies its source through. Destinations are drawn whole (the stand-in's cameras with
// filters are expected to fill their target). Main thread only.
#include <vector>

namespace rt {

class Behaviour;
class Camera;
class RenderTexture;

typedef void (*ImageFilterCallback)(Behaviour* component, RenderTexture* source, RenderTexture* destination);

struct ImageFilter {
    Behaviour* component = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;
    bool afterOpaque = false;
};

class ImageFilters {
public:
    void Add(const ImageFilter& filter);
    void Remove(const Behaviour* component, ImageFilterCallback callback);
    bool IsEmpty() const { return m_AfterOpaque.empty() && m_AtEnd.empty(); }
    int GetCount() const { return static_cast<int>(m_AfterOpaque.size() + m_AtEnd.size()); }

    struct Entry {
        ImageFilter filter;
        int componentID;  // resolved at each call: a component may go during the chain
    };
    const std::vector<Entry>& GetAfterOpaque() const { return m_AfterOpaque; }
    const std::vector<Entry>& GetAtEnd() const { return m_AtEnd; }

private:
    std::vector<Entry> m_AfterOpaque;
    std::vector<Entry> m_AtEnd;
};

// What the camera's filter target is scaled by (a settings module decides); null: 1.
typedef float (*ImageFilterScaleHook)(const Camera& camera);
void SetImageFilterScaleHook(ImageFilterScaleHook hook);
float GetImageFilterScale(const Camera& camera);

// Runs `entries` in order from `source` (a temporary the caller owns). Each destination is a
// new temporary, or `finalDestination` for the last entry when `endOfChain`. Returns the
// image the chain ends with (finalDestination when `endOfChain` and there were entries, else
// a temporary the caller then owns); `source` is released once it is no longer needed.
RenderTexture* RunImageFilters(const std::vector<ImageFilters::Entry>& entries, RenderTexture* source,
                               RenderTexture* finalDestination, bool endOfChain);

}  // namespace rt
