/*
 * Stores shader property values by integer id in four unsorted lists, one per value type. Adds and
 * finds go through one linear search by id, which is what keeps an id from appearing twice in a
 * list. Comparing two blocks relies on that uniqueness, so new code that writes to the lists has
 * to search first as well. The lists are independent: one id may hold both a float and a vector.
 */
#include "platform/runtime/gfx/MaterialPropertyBlock.h"

namespace rt {
namespace {

template <typename Prop>
Prop* FindIn(std::vector<Prop>& v, int id) {
    for (Prop& p : v)
        if (p.nameID == id) return &p;
    return nullptr;
}

template <typename Prop>
const Prop* FindIn(const std::vector<Prop>& v, int id) {
    for (const Prop& p : v)
        if (p.nameID == id) return &p;
    return nullptr;
}

// The id is left out because SameList has already paired the two entries by it.
bool Same(const MaterialPropertyBlock::TextureProp& a, const MaterialPropertyBlock::TextureProp& b) {
    return a.dimension == b.dimension && a.texture == b.texture;
}
// Plain float comparison: 0.0 equals -0.0, and a NaN differs even from itself, so a block holding
// one does not match its own copy.
bool Same(const MaterialPropertyBlock::FloatProp& a, const MaterialPropertyBlock::FloatProp& b) {
    return a.value == b.value;
}
bool Same(const MaterialPropertyBlock::VectorProp& a, const MaterialPropertyBlock::VectorProp& b) {
    return a.value == b.value;
}
bool Same(const MaterialPropertyBlock::MatrixProp& a, const MaterialPropertyBlock::MatrixProp& b) {
    return a.value == b.value;
}

// Names are unique within a list, so equal sizes and every entry found equal is equality.
template <typename Prop>
bool SameList(const std::vector<Prop>& a, const std::vector<Prop>& b) {
    if (a.size() != b.size()) return false;
    for (const Prop& p : a) {
        // Looking up by id rather than by position makes order irrelevant: {1: 0.5, 2: 3} matches
        // {2: 3, 1: 0.5}.
        const Prop* q = FindIn(b, p.nameID);
        if (!q || !Same(p, *q)) return false;
    }
    return true;
}

}  // namespace

void MaterialPropertyBlock::Clear() {
    m_Textures.clear();
    m_Floats.clear();
    m_Vectors.clear();
    m_Matrices.clear();
}

bool MaterialPropertyBlock::IsEmpty() const {
    return m_Textures.empty() && m_Floats.empty() && m_Vectors.empty() && m_Matrices.empty();
}

void MaterialPropertyBlock::AddFloat(int id, float value) {
    if (FloatProp* p = FindIn(m_Floats, id)) p->value = value;
    else m_Floats.push_back(FloatProp{id, value});
}

void MaterialPropertyBlock::AddVector(int id, const Vector4f& value) {
    if (VectorProp* p = FindIn(m_Vectors, id)) p->value = value;
    else m_Vectors.push_back(VectorProp{id, value});
}

// Shares the vector list, so a colour and a vector added under one id replace each other.
void MaterialPropertyBlock::AddColor(int id, const ColorRGBAf& c) { AddVector(id, Vector4f(c.r, c.g, c.b, c.a)); }

void MaterialPropertyBlock::AddMatrix(int id, const Matrix4x4f& value) {
    if (MatrixProp* p = FindIn(m_Matrices, id)) p->value = value;
    else m_Matrices.push_back(MatrixProp{id, value});
}

void MaterialPropertyBlock::AddTexture(int id, int dimension, TextureID texture) {
    // Replacing must set both fields, since the dimension belongs to the texture it came with.
    if (TextureProp* p = FindIn(m_Textures, id)) {
        p->dimension = dimension;
        p->texture = texture;
    } else {
        m_Textures.push_back(TextureProp{id, dimension, texture});
    }
}

// The Find methods return null for an absent id. Otherwise the pointer leads into the list itself,
// and a later add of a new id can move the storage and leave it dangling.
const MaterialPropertyBlock::TextureProp* MaterialPropertyBlock::FindTexture(int id) const { return FindIn(m_Textures, id); }
const MaterialPropertyBlock::FloatProp* MaterialPropertyBlock::FindFloat(int id) const { return FindIn(m_Floats, id); }
const MaterialPropertyBlock::VectorProp* MaterialPropertyBlock::FindVector(int id) const { return FindIn(m_Vectors, id); }
const MaterialPropertyBlock::MatrixProp* MaterialPropertyBlock::FindMatrix(int id) const { return FindIn(m_Matrices, id); }

bool MaterialPropertyBlock::SameContent(const MaterialPropertyBlock& o) const {
    return SameList(m_Textures, o.m_Textures) && SameList(m_Floats, o.m_Floats) && SameList(m_Vectors, o.m_Vectors) &&
           SameList(m_Matrices, o.m_Matrices);
}

}  // namespace rt
