#pragma once
// A 2D renderer that only writes down what it is asked to do: each call becomes one record a
// test can read (kind, sort key, matrix or rectangle, draw arguments, group id). Groups are
// numbered as the real renderer numbers them (root 0, then 1, 2 ... per frame). Header-only,
// so benchmarks use it too.
#include <vector>

#include "platform/engine2d/renderer/Renderer.h"

namespace zvtest {

class RecordingRenderer : public e2d::Renderer {
public:
    enum Kind { PushGroup, PopGroup, Clean, Init, PushProjection, PopProjection, PushView, PopView, Draw, DrawDyn,
                Scissor, Stencil, RenderOverlays, Visit };

    struct Call {
        Call() = default;
        Call(Kind k, int key, int g, const e2d::Mat4& m) : kind(k), sortKey(key), group(g), matrix(m) {}
        Kind kind = Clean;
        int sortKey = 0;
        int group = 0;  // the group the call was recorded into (PushGroup: the new group's id)
        e2d::Mat4 matrix;  // pushes and pops: the matrix; draws: the transform
        UiTexture2D* texture = nullptr;
        rt::Material* material = nullptr;
        int drawFlags = 0;
        int count = 0;  // quads, or vertices
        const void* data = nullptr;
        float rect[4] = {0, 0, 0, 0};
        const rt::DeviceStencilState* stencil = nullptr;  // stencil changes: the state and its reference
        int reference = 0;
    };

    std::vector<Call> calls;
    UiTexture2D* whiteTexture = reinterpret_cast<UiTexture2D*>(0x7717e);  // a token, never dereferenced
    int initCount = 0;
    int overlaysCount = 0;

    int pushGroup(int sortKey) override {
        const int id = m_nextGroup++;
        Call c;
        c.kind = PushGroup;
        c.sortKey = sortKey;
        c.group = id;
        calls.push_back(c);
        m_groups.push_back(id);
        return id;
    }
    void popGroup() override {
        if (m_groups.size() > 1) m_groups.pop_back();
        add(PopGroup, 0);
    }
    void clean() override {
        calls.clear();
        m_nextGroup = 1;
        m_groups.assign(1, 0);
        m_projection.assign(1, e2d::Mat4());
        m_view.assign(1, e2d::Mat4());
        add(Clean, 0);
    }
    void init() override {
        ++initCount;
        add(Init, 0);
    }
    void pushProjectionMatrix(const e2d::Mat4& m, int sortKey) override {
        m_projection.push_back(m);
        add(PushProjection, sortKey).matrix = m;
    }
    void popProjectionMatrix(int sortKey) override {
        if (m_projection.size() > 1) m_projection.pop_back();
        add(PopProjection, sortKey).matrix = m_projection.back();
    }
    void pushViewMatrix(const e2d::Mat4& m, int sortKey) override {
        m_view.push_back(m);
        add(PushView, sortKey).matrix = m;
    }
    void popViewMatrix(int sortKey) override {
        if (m_view.size() > 1) m_view.pop_back();
        add(PopView, sortKey).matrix = m_view.back();
    }
    const e2d::Mat4& getViewMatrix() const override { return m_view.back(); }
    UiTexture2D* getWhiteTexture() override { return whiteTexture; }
    void drawQuads(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform, int quadCount,
                   const e2d::VertexQuad* quads, int sortKey, rt::MaterialPropertyBlock*) override {
        calls.emplace_back(Draw, sortKey, m_groups.back(), transform);
        Call& c = calls.back();
        c.texture = texture;
        c.material = material;
        c.drawFlags = drawFlags;
        c.count = quadCount;
        c.data = quads;
    }
    void drawDynVBO(UiTexture2D* texture, rt::Material* material, int drawFlags, const e2d::Mat4& transform,
                    const void* vertexBytes, int vertexCount, const uint16_t*, int, int sortKey,
                    rt::MaterialPropertyBlock*) override {
        Call& c = add(DrawDyn, sortKey);
        c.texture = texture;
        c.material = material;
        c.drawFlags = drawFlags;
        c.matrix = transform;
        c.count = vertexCount;
        c.data = vertexBytes;
    }
    void setScissorRect(float x, float y, float w, float h, int sortKey) override {
        Call& c = add(Scissor, sortKey);
        c.rect[0] = x;
        c.rect[1] = y;
        c.rect[2] = w;
        c.rect[3] = h;
    }
    void setStencilState(const rt::DeviceStencilState* state, int reference, int sortKey) override {
        Call& c = add(Stencil, sortKey);
        c.stencil = state;
        c.reference = reference;
    }
    void renderOverlays() override {
        ++overlaysCount;
        add(RenderOverlays, 0);
    }
    void visit() override { add(Visit, 0); }

    // The calls of one kind, in order.
    std::vector<Call> callsOf(Kind kind) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.kind == kind) out.push_back(c);
        return out;
    }

private:
    Call& add(Kind kind, int sortKey) {
        Call c;
        c.kind = kind;
        c.sortKey = sortKey;
        c.group = m_groups.empty() ? 0 : m_groups.back();
        calls.push_back(c);
        return calls.back();
    }

    int m_nextGroup = 1;
    std::vector<int> m_groups = {0};
    std::vector<e2d::Mat4> m_projection = {e2d::Mat4()};
    std::vector<e2d::Mat4> m_view = {e2d::Mat4()};
};

}  // namespace zvtest
