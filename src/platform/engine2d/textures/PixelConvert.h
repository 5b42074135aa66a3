#pragma once
// The 2D texture's software pixel converters (UiTexture2D::convertDataToFormat uses them).
#include <sys/types.h>

#include "platform/engine2d/textures/PixelFormat.h"

namespace e2d {

// Converts `dataLen` bytes of `from` pixels to `to`. When `to` is AUTO or `from`, or the pair
// is not supported (logged), *outData is `data` itself and the result is `from`; otherwise
// *outData is a new malloc'd block (the caller frees it) and the result is `to`. A trailing
// part of a pixel is ignored.
PixelFormat convertDataToFormat(const unsigned char* data, ssize_t dataLen, PixelFormat from, PixelFormat to,
                                unsigned char** outData, ssize_t* outDataLen);

}  // namespace e2d
