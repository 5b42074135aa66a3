/*
 * Keeps an array of quads in one malloc'd block, of which the first m_totalQuads slots are in use
 * and m_capacity are allocated; the edits check their range against one or the other before
 * touching memory. Initialising takes a reference on the texture and allocates the block through
 * grow, which also serves resizing and appending. Inserting, removing and moving shift neighbours
 * in place, so an index or a pointer into the array may refer to another quad, or to freed memory,
 * after a change. The dirty flag is raised for the owner, who clears it with setDirty.
 */
#include "platform/engine2d/textures/TextureAtlas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/TextureCache.h"
#include "platform/engine2d/textures/UiTexture2D.h"

namespace e2d {

TextureAtlas* TextureAtlas::create(const std::string& file, int capacity) {
    TextureAtlas* atlas = new TextureAtlas();
    // On success the autorelease pool takes over the creating reference, so a caller who keeps the
    // atlas must retain it; on failure that reference is dropped below.
    if (atlas->initWithFile(file, capacity)) return static_cast<TextureAtlas*>(atlas->autorelease());
    atlas->release();
    return nullptr;
}

TextureAtlas* TextureAtlas::createWithTexture(UiTexture2D* texture, int capacity) {
    TextureAtlas* atlas = new TextureAtlas();
    if (atlas->initWithTexture(texture, capacity)) return static_cast<TextureAtlas*>(atlas->autorelease());
    atlas->release();
    return nullptr;
}

TextureAtlas::TextureAtlas() = default;

TextureAtlas::~TextureAtlas() {
    std::free(m_quads);
    if (m_texture) m_texture->release();
}

bool TextureAtlas::initWithFile(const std::string& file, int capacity) {
    UiTexture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) {
        log("TextureAtlas: could not open file: %s", file.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool TextureAtlas::initWithTexture(UiTexture2D* texture, int capacity) {
    if (capacity < 0) capacity = 0;
    setTexture(texture);
    m_totalQuads = 0;
    // The block, its pointer and the capacity are reset together, so that grow starts from
    // nothing: it would otherwise return early on an equal capacity or hand realloc a freed
    // pointer. A negative capacity has already become 0, which leaves the atlas without a block.
    std::free(m_quads);
    m_quads = nullptr;
    m_capacity = 0;
    if (!grow(capacity)) return false;
    m_dirty = true;
    return true;
}

void TextureAtlas::setTexture(UiTexture2D* texture) {
    if (texture == m_texture) return;
    // The new texture is retained before the old one is released, so an object kept alive only
    // through the old texture survives the swap.
    if (texture) texture->retain();
    if (m_texture) m_texture->release();
    m_texture = texture;
}

bool TextureAtlas::grow(int capacity) {
    if (capacity == m_capacity) return true;
    if (capacity == 0) {
        std::free(m_quads);
        m_quads = nullptr;
        m_capacity = 0;
        return true;
    }
    // The result goes to a local first: when realloc fails the old block is still valid, and the
    // quads and capacity stay as they were.
    void* quads = std::realloc(m_quads, sizeof(VertexQuad) * static_cast<std::size_t>(capacity));
    if (!quads) {
        log("TextureAtlas: no memory for %d quads", capacity);
        return false;
    }
    m_quads = static_cast<VertexQuad*>(quads);
    // Only the slots gained are set to default quads, as realloc leaves them uninitialised. Going
    // from 16 to 32 fills slots 16 to 31.
    if (capacity > m_capacity) std::fill(m_quads + m_capacity, m_quads + capacity, VertexQuad());
    m_capacity = capacity;
    return true;
}

bool TextureAtlas::updateQuad(const VertexQuad& quad, int index) {
    if (index < 0 || index >= m_capacity) {
        log("TextureAtlas: updateQuad index %d is outside the capacity %d", index, m_capacity);
        return false;
    }
    // The index is checked against the capacity, so writing past the used quads extends the count.
    // With 2 used, an update at 5 makes it 6, and slots 2 to 4 count with whatever they held.
    if (index >= m_totalQuads) m_totalQuads = index + 1;
    m_quads[index] = quad;
    m_dirty = true;
    return true;
}

bool TextureAtlas::insertQuad(const VertexQuad& quad, int index) { return insertQuads(&quad, index, 1); }

bool TextureAtlas::insertQuads(const VertexQuad* quads, int index, int amount) {
    if (amount <= 0 || index < 0 || index > m_totalQuads || m_totalQuads + amount > m_capacity) {
        log("TextureAtlas: cannot insert %d quads at %d (%d of %d used)", amount, index, m_totalQuads, m_capacity);
        return false;
    }
    int after = m_totalQuads - index;
    // The ranges may overlap, hence memmove. Inserting 2 quads at 1 with 4 used moves slots 1 to 3
    // up to 3 to 5, then fills 1 and 2.
    if (after > 0) std::memmove(m_quads + index + amount, m_quads + index, sizeof(VertexQuad) * static_cast<std::size_t>(after));
    std::memcpy(m_quads + index, quads, sizeof(VertexQuad) * static_cast<std::size_t>(amount));
    m_totalQuads += amount;
    m_dirty = true;
    return true;
}

bool TextureAtlas::insertQuadFromIndex(int oldIndex, int newIndex) {
    if (oldIndex < 0 || oldIndex >= m_totalQuads || newIndex < 0 || newIndex >= m_totalQuads) {
        log("TextureAtlas: cannot move quad %d to %d (%d used)", oldIndex, newIndex, m_totalQuads);
        return false;
    }
    if (oldIndex == newIndex) return true;
    VertexQuad quad = m_quads[oldIndex];
    // Only the quads between the two places shift by one, towards the slot left free. In A B C D,
    // moving 0 to 2 gives B C A D; moving 2 to 0 gives C A B D.
    if (oldIndex < newIndex)
        std::memmove(m_quads + oldIndex, m_quads + oldIndex + 1, sizeof(VertexQuad) * static_cast<std::size_t>(newIndex - oldIndex));
    else
        std::memmove(m_quads + newIndex + 1, m_quads + newIndex, sizeof(VertexQuad) * static_cast<std::size_t>(oldIndex - newIndex));
    m_quads[newIndex] = quad;
    m_dirty = true;
    return true;
}

bool TextureAtlas::removeQuadAtIndex(int index) { return removeQuadsAtIndex(index, 1); }

bool TextureAtlas::removeQuadsAtIndex(int index, int amount) {
    if (amount <= 0 || index < 0 || index + amount > m_totalQuads) {
        log("TextureAtlas: cannot remove %d quads at %d (%d used)", amount, index, m_totalQuads);
        return false;
    }
    int after = m_totalQuads - (index + amount);
    // Closes the gap by moving the tail down and keeps the order. Removing the last quads moves
    // nothing, and the slots freed at the end keep their old contents until overwritten.
    if (after > 0) std::memmove(m_quads + index, m_quads + index + amount, sizeof(VertexQuad) * static_cast<std::size_t>(after));
    m_totalQuads -= amount;
    m_dirty = true;
    return true;
}

bool TextureAtlas::resizeCapacity(int capacity) {
    if (capacity < 0) return false;
    if (capacity < m_totalQuads) {
        log("TextureAtlas: capacity %d is below the %d quads in use", capacity, m_totalQuads);
        return false;
    }
    if (!grow(capacity)) return false;
    m_dirty = true;
    return true;
}

void TextureAtlas::increaseTotalQuadsWith(int amount) {
    if (amount <= 0 || m_totalQuads + amount > m_capacity) {
        log("TextureAtlas: cannot add %d quads (%d of %d used)", amount, m_totalQuads, m_capacity);
        return;
    }
    // Only the count changes: the added slots are drawn with what they already hold, so they
    // should be filled beforehand.
    m_totalQuads += amount;
}

bool TextureAtlas::moveQuadsFromIndex(int oldIndex, int amount, int newIndex) {
    if (amount <= 0 || oldIndex < 0 || newIndex < 0 || oldIndex + amount > m_totalQuads ||
        newIndex + amount > m_totalQuads) {
        log("TextureAtlas: cannot move %d quads from %d to %d (%d used)", amount, oldIndex, newIndex, m_totalQuads);
        return false;
    }
    if (oldIndex == newIndex) return true;
    std::size_t bytes = sizeof(VertexQuad) * static_cast<std::size_t>(amount);
    VertexQuad* moved = static_cast<VertexQuad*>(std::malloc(bytes));
    if (!moved) return false;
    // The moved quads are set aside because the shift overwrites their slots. `newIndex` is their
    // start after the move: in A B C D E, moving 2 quads from 0 to 2 shifts C D down and gives C D
    // A B E.
    std::memcpy(moved, m_quads + oldIndex, bytes);
    if (newIndex < oldIndex) {
        std::memmove(m_quads + newIndex + amount, m_quads + newIndex,
                     sizeof(VertexQuad) * static_cast<std::size_t>(oldIndex - newIndex));
    } else {
        std::memmove(m_quads + oldIndex, m_quads + oldIndex + amount,
                     sizeof(VertexQuad) * static_cast<std::size_t>(newIndex - oldIndex));
    }
    std::memcpy(m_quads + newIndex, moved, bytes);
    std::free(moved);
    m_dirty = true;
    return true;
}

bool TextureAtlas::moveQuadsFromIndex(int index, int newIndex) {
    // The bound is the capacity, as the tail may land beyond the used quads; the count is not
    // adjusted. With 5 used and room for 8, moving 2 to 4 puts 3 quads in slots 4 to 6.
    if (index < 0 || newIndex < 0 || index > m_totalQuads || newIndex + (m_totalQuads - index) > m_capacity) {
        log("TextureAtlas: cannot move the quads from %d to %d (%d of %d used)", index, newIndex, m_totalQuads,
            m_capacity);
        return false;
    }
    std::memmove(m_quads + newIndex, m_quads + index, sizeof(VertexQuad) * static_cast<std::size_t>(m_totalQuads - index));
    return true;
}

bool TextureAtlas::fillWithEmptyQuadsFromIndex(int index, int amount) {
    if (index < 0 || amount < 0 || index + amount > m_capacity) {
        log("TextureAtlas: cannot clear %d quads at %d (capacity %d)", amount, index, m_capacity);
        return false;
    }
    // Slots beyond the used quads may be cleared too, and the count stays the same.
    std::fill(m_quads + index, m_quads + index + amount, VertexQuad());
    return true;
}

void TextureAtlas::appendQuads(const VertexQuad& quad) {
    const VertexQuad copy = quad;  // `quad` may be one of ours, moved by the growth
    // Doubling keeps reallocations rare: 0, 16, 32, 64. If grow fails, the quad is not added and
    // the atlas is unchanged.
    if (m_totalQuads >= m_capacity && !grow(m_capacity == 0 ? 16 : m_capacity * 2)) return;
    m_quads[m_totalQuads++] = copy;
    m_dirty = true;
}

std::string TextureAtlas::getDescription() const {
    char text[64];
    std::snprintf(text, sizeof text, "<TextureAtlas | totalQuads = %d>", m_totalQuads);
    return text;
}

}  // namespace e2d
