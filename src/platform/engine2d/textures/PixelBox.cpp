/*
 * Measures a pixel box in bytes and cuts sub-boxes that point into the parent's memory without
 * copying it, so the data must outlive them.
 */
#include "platform/engine2d/textures/PixelBox.h"

namespace e2d {

std::size_t PixelBox::getConsecutiveSize() const {
    if (isCompressedPixelFormat(m_format))
        return static_cast<std::size_t>(compressedDataSize(m_format, getWidth(), getHeight())) * getDepth();
    return static_cast<std::size_t>(getWidth()) * getHeight() * getDepth() * getPixelSize();
}

PixelBox PixelBox::getSubVolume(const Box& region) const {
    PixelBox sub;
    if (!contains(region) || getPixelSize() == 0) return sub;
    sub = *this;
    // Replaces only the box part: the format and both pitches stay the parent's, so rows of a
    // narrower box still step correctly.
    static_cast<Box&>(sub) = region;
    if (m_data) {
        std::size_t offset = (static_cast<std::size_t>(region.front - front) * m_slicePitch +
                              static_cast<std::size_t>(region.top - top) * m_rowPitch + (region.left - left)) *
                             getPixelSize();
        sub.m_data = static_cast<unsigned char*>(m_data) + offset;
    }
    return sub;
}

}  // namespace e2d
