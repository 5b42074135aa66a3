#pragma once
// The 2D engine's texture atlas: a texture and an array of quads drawn with it. It keeps the
// engine's quad bookkeeping (capacity, insert, remove, move, resize) but has no GL buffers and
// draws nothing itself: its owners hand the quads to the 2D renderer, which indexes them. An
// index outside the quads is refused with a log line. Main thread only.
#include <string>

#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/base/Types.h"

class UiTexture2D;

namespace e2d {

class TextureAtlas : public Ref {
public:
    // Autoreleased; null when the texture is missing or cannot be made.
    static TextureAtlas* create(const std::string& file, int capacity);
    static TextureAtlas* createWithTexture(UiTexture2D* texture, int capacity);

    TextureAtlas();
    ~TextureAtlas() override;

    // Takes the texture from the director's texture cache.
    bool initWithFile(const std::string& file, int capacity);
    // Retains `texture`; room for `capacity` quads (0 is allowed).
    bool initWithTexture(UiTexture2D* texture, int capacity);

    int getTotalQuads() const { return m_totalQuads; }
    int getCapacity() const { return m_capacity; }
    UiTexture2D* getTexture() const { return m_texture; }
    void setTexture(UiTexture2D* texture);
    VertexQuad* getQuads() {
        m_dirty = true;
        return m_quads;
    }
    const VertexQuad* getQuads() const { return m_quads; }

    bool updateQuad(const VertexQuad& quad, int index);
    bool insertQuad(const VertexQuad& quad, int index);
    bool insertQuads(const VertexQuad* quads, int index, int amount);
    bool insertQuadFromIndex(int fromIndex, int newIndex);
    bool removeQuadAtIndex(int index);
    bool removeQuadsAtIndex(int index, int amount);
    void removeAllQuads() { m_totalQuads = 0; }
    // Never below the quads in use.
    bool resizeCapacity(int capacity);
    void increaseTotalQuadsWith(int amount);
    bool moveQuadsFromIndex(int oldIndex, int amount, int newIndex);
    // Moves the quads from `index` to the end so they start at `newIndex`.
    bool moveQuadsFromIndex(int index, int newIndex);
    bool fillWithEmptyQuadsFromIndex(int index, int amount);
    // Adds one quad at the end, doubling the capacity when full (16 when it was 0).
    void appendQuads(const VertexQuad& quad);

    bool isDirty() const { return m_dirty; }
    void setDirty(bool dirty) { m_dirty = dirty; }

    // The owners draw the quads through the renderer; these do nothing.
    void drawQuads() {}

    std::string getDescription() const;

private:
    bool grow(int capacity);

    UiTexture2D* m_texture = nullptr;
    VertexQuad* m_quads = nullptr;
    int m_totalQuads = 0;
    int m_capacity = 0;
    bool m_dirty = false;
};

}  // namespace e2d
