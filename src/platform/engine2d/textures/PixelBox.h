#pragma once
// A region of pixels in memory: a box (left, top, front inclusive; right, bottom, back
// exclusive), its pixel format and the data it lies in, with the data's row and slice pitch
// in pixels. The 2D texture's download and upload take these.
#include <cstddef>
#include <cstdint>

#include "platform/engine2d/textures/PixelFormat.h"

namespace e2d {

struct Box {
    uint32_t left = 0, top = 0, front = 0, right = 1, bottom = 1, back = 1;
    Box() = default;
    Box(uint32_t l, uint32_t t, uint32_t r, uint32_t b) : left(l), top(t), front(0), right(r), bottom(b), back(1) {}
    Box(uint32_t l, uint32_t t, uint32_t f, uint32_t r, uint32_t b, uint32_t bk)
        : left(l), top(t), front(f), right(r), bottom(b), back(bk) {}
    uint32_t getWidth() const { return right - left; }
    uint32_t getHeight() const { return bottom - top; }
    uint32_t getDepth() const { return back - front; }
    // True when `inner` lies inside this box.
    bool contains(const Box& inner) const {
        return inner.left >= left && inner.top >= top && inner.front >= front && inner.right <= right &&
               inner.bottom <= bottom && inner.back <= back && inner.left <= inner.right && inner.top <= inner.bottom &&
               inner.front <= inner.back;
    }
};

class PixelBox : public Box {
public:
    PixelBox() = default;
    // A box over `data`, tightly packed.
    PixelBox(const Box& extents, PixelFormat format, void* data = nullptr)
        : Box(extents), m_format(format), m_data(data), m_rowPitch(extents.getWidth()),
          m_slicePitch(extents.getWidth() * extents.getHeight()) {}

    PixelFormat getFormat() const { return m_format; }
    void* getData() const { return m_data; }
    void setData(void* data) { m_data = data; }
    uint32_t getRowPitch() const { return m_rowPitch; }
    uint32_t getSlicePitch() const { return m_slicePitch; }

    // Bytes of one pixel; 0 for compressed formats.
    int getPixelSize() const { return bytesPerPixelOf(m_format); }
    // Bytes the box takes tightly packed (whole blocks for compressed formats).
    std::size_t getConsecutiveSize() const;
    // Pitch of a row in bytes.
    std::size_t getPitch() const { return static_cast<std::size_t>(m_rowPitch) * getPixelSize(); }
    bool isConsecutive() const { return m_rowPitch == getWidth() && m_slicePitch == getWidth() * getHeight(); }
    // The part of this box given by `region` (in this box's coordinates), over the same data;
    // an empty box (null data) when the region is not inside or the format is compressed.
    PixelBox getSubVolume(const Box& region) const;

private:
    PixelFormat m_format = PixelFormat::AUTO;
    void* m_data = nullptr;
    uint32_t m_rowPitch = 0;
    uint32_t m_slicePitch = 0;
};

}  // namespace e2d
