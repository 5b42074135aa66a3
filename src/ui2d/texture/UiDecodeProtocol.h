#pragma once
#include <vector>

#include "ui2d/texture/TexDecoder.h"

// The receiver of decoded images (the zsprite resource). `results` hold one entry per source
// of the request, in order; `multi` is true when every one of them decoded. The receiver owns
// the images and must keep no reference to `results` itself after returning.
class UiDecodeProtocol {
public:
    virtual ~UiDecodeProtocol() = default;
    virtual void setDecodeData(std::vector<TexDecoder::TextureDecoderResult>& results, bool multi) = 0;
};
