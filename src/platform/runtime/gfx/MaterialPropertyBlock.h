#pragma once
// A set of shader property values (textures, floats, vectors and colours, matrices) that
// overrides a material's for one draw, and the value store materials keep for themselves.
// Adding a property the block already holds replaces its value.
#include <vector>

#include "platform/runtime/gfx/GfxDeviceTypes.h"
#include "platform/runtime/math/Matrix4x4f.h"
#include "platform/runtime/math/Vector.h"

namespace rt {

class MaterialPropertyBlock {
public:
    struct TextureProp {
        int nameID;
        int dimension;
        TextureID texture;
    };
    struct FloatProp {
        int nameID;
        float value;
    };
    struct VectorProp {
        int nameID;
        Vector4f value;
    };
    struct MatrixProp {
        int nameID;
        Matrix4x4f value;
    };

    void Clear();
    bool IsEmpty() const;

    void AddFloat(int nameID, float value);
    void AddVector(int nameID, const Vector4f& value);
    // Colours are kept as vectors (r, g, b, a).
    void AddColor(int nameID, const ColorRGBAf& value);
    void AddMatrix(int nameID, const Matrix4x4f& value);
    void AddTexture(int nameID, int dimension, TextureID texture);

    const TextureProp* FindTexture(int nameID) const;
    const FloatProp* FindFloat(int nameID) const;
    const VectorProp* FindVector(int nameID) const;
    const MatrixProp* FindMatrix(int nameID) const;

    const std::vector<TextureProp>& GetTextures() const { return m_Textures; }
    const std::vector<FloatProp>& GetFloats() const { return m_Floats; }
    const std::vector<VectorProp>& GetVectors() const { return m_Vectors; }
    const std::vector<MatrixProp>& GetMatrices() const { return m_Matrices; }

    // The same properties with the same values, in whatever order they were added.
    bool SameContent(const MaterialPropertyBlock& other) const;

private:
    std::vector<TextureProp> m_Textures;
    std::vector<FloatProp> m_Floats;
    std::vector<VectorProp> m_Vectors;
    std::vector<MatrixProp> m_Matrices;
};

}  // namespace rt
