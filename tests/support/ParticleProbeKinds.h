#pragma once
// Particle kinds for tests and benchmarks that only record what the technique asks of them,
// registered in the data manager under these names:
//   renderers "Probe" (type code 0), "ProbeEmitted" (2), "ProbeRibbon" (3): ProbeRenderer;
//   affectors "Probe" (weight 0), "ProbeW1" (weight 1), "ProbeW5" (weight 5): ProbeAffector;
// and QuadRenderer ("Quads"), which writes one quad per visual particle into its render buffer
// and draws it, the way the billboard renderer does. Also what an object writes and reports
// (savedKeys, attributeText). Header-only.
#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effects/particle/UiParticleAffectorFactory.h"
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleRendererFactory.h"
#include "effects/particle/affectors/UiParticleAffector.h"
#include "effects/particle/renderers/UiParticleRenderBuffer.h"
#include "effects/particle/renderers/UiParticleRenderer.h"
#include "effects/particle/technique/UiParticleTechnique.h"

namespace zvtest {

class ProbeRenderer : public UiParticleRenderer {
public:
    ProbeRenderer(UiParticleTechnique* technique, int32_t code) : UiParticleRenderer(technique) {
        m_typeCode = code;
        m_typeName = code == RTC_EMITTED_PS ? "ProbeEmitted" : code == RTC_RIBBON_TRAIL ? "ProbeRibbon" : "Probe";
    }
    void Draw(const UiParticleList& particles, const e2d::Mat4& transform, int z) override {
        ++draws;
        drawnCount = particles.size();
        drawnTransform = transform;
        drawnZ = z;
    }
    void ResetData() override { ++resets; }
    void ParticleExpired(UiParticle*) override { ++expired; }
    bool FadeOutParticle(UiParticle*, float) override {
        ++fadeAsks;
        return keepFading;
    }
    void NotifyParticleQuota(uint64_t quota) override {
        UiParticleRenderer::NotifyParticleQuota(quota);
        ++quotaNotices;
    }
    void UpdateParticleSystem(const UiParticleList& particles, float) override {
        ++updates;
        updatedCount = particles.size();
    }
    void setVisible(bool visible) override { lastVisible = visible ? 1 : 0; }

    int draws = 0, resets = 0, expired = 0, fadeAsks = 0, quotaNotices = 0, updates = 0, lastVisible = -1;
    std::size_t drawnCount = 0, updatedCount = 0;
    e2d::Mat4 drawnTransform;
    int drawnZ = 0;
    bool keepFading = false;
};

template <int Code>
class ProbeRendererFactory : public UiParticleRendererFactory {
public:
    using UiParticleRendererFactory::UiParticleRendererFactory;
    UiParticleRenderer* CreateRenderer(UiParticleTechnique* technique) override { return new ProbeRenderer(technique, Code); }
};

// Every affector writes what it did into this log when it is on (off where a test counts
// allocations).
struct ProbeLog {
    bool on = true;
    std::vector<std::string> lines;
    void add(const std::string& line) {
        if (on) lines.push_back(line);
    }
};
inline ProbeLog& probeLog() {
    static ProbeLog log;
    return log;
}

class ProbeAffector : public UiParticleAffector {
public:
    ProbeAffector(UiParticleTechnique* technique, uint64_t weight, const char* type) : UiParticleAffector(technique) {
        m_type = type;
        m_weight = weight;
    }
    void EffectParticle(UiParticle*, float) override {
        ++effects;
        probeLog().add(std::string("effect ") + m_name.c_str());
    }
    void InitParticle(UiParticle*) override {
        ++inits;
        probeLog().add(std::string("init ") + m_name.c_str());
    }
    void PreAffector(float) override { ++passes; }
    int effects = 0, inits = 0, passes = 0;
};

template <int Weight>
class ProbeAffectorFactory : public UiParticleAffectorFactory {
public:
    using UiParticleAffectorFactory::UiParticleAffectorFactory;
    UiParticleAffector* CreateAffector(UiParticleTechnique* technique) override {
        return new ProbeAffector(technique, Weight, GetType().c_str());
    }
};

// One quad per visual particle (newest first, at most the quota), centred on the particle,
// width x height in x and y, drawn in one call through the render buffer.
class QuadRenderer : public UiParticleRenderer {
public:
    explicit QuadRenderer(UiParticleTechnique* technique) : UiParticleRenderer(technique) {
        m_typeName = "Quads";
        if (!IsTemplateTechnique()) m_buffer = new UiParticleRenderBuffer(false);
    }
    ~QuadRenderer() override { delete m_buffer; }
    void NotifyParticleQuota(uint64_t quota) override {
        if (quota == m_particleQuota) return;
        m_particleQuota = quota;
        if (m_buffer) m_buffer->NotitySizeChange(4 * quota, 6 * quota);
    }
    void SetMaterialTexture(const char* name) override {
        UiParticleRenderer::SetMaterialTexture(name);
        if (m_buffer) m_buffer->SetTexturePath(GetFullTextureName());
    }
    void SetMaterialType(MaterialType type) override {
        UiParticleRenderer::SetMaterialType(type);
        if (m_buffer) m_buffer->SetMaterialType(type);
    }
    void Draw(const UiParticleList& particles, const e2d::Mat4& transform, int z) override {
        if (!m_buffer || !m_buffer->getTexture()) return;
        e2d::Vertex2D* v = m_buffer->GetVertices();
        const float su = m_buffer->GetUScale(), sv = m_buffer->GetVScale();
        uint64_t quads = 0;
        for (auto it = particles.rbegin(); it != particles.rend() && quads < m_particleQuota; ++it) {
            const UiParticle* p = *it;
            if (p->particleType != UiParticle::PT_VISUAL) continue;
            const float hw = p->width * 0.5f, hh = p->height * 0.5f;
            const e2d::Color4B c = UiParticleRenderBuffer::ToColor4B(p->colour);
            const UiParticleTexRect& r = p->texRect;
            e2d::Vertex2D* q = v + 4 * quads;
            q[0] = {p->position + e2d::Vec3(-hw, -hh, 0), c, {r.rightU * su, r.topV * sv}};
            q[1] = {p->position + e2d::Vec3(hw, -hh, 0), c, {r.leftU * su, r.topV * sv}};
            q[2] = {p->position + e2d::Vec3(-hw, hh, 0), c, {r.rightU * su, r.bottomV * sv}};
            q[3] = {p->position + e2d::Vec3(hw, hh, 0), c, {r.leftU * su, r.bottomV * sv}};
            ++quads;
        }
        if (quads) m_buffer->DrawBuffer(4 * quads, 6 * quads, transform, z, m_addPowerRatio, true);
    }
    UiParticleRenderBuffer* buffer() const { return m_buffer; }

private:
    UiParticleRenderBuffer* m_buffer = nullptr;
};

// What an object's SaveScript writes under its element, one entry per child: name=text, or
// dyn:key:dyn_type for a dynamic value.
inline std::vector<std::string> savedKeys(UiParticleAttribute* object) {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = doc.NewElement("Object");
    doc.InsertEndChild(root);
    object->SaveScript(&doc, root);
    std::vector<std::string> out;
    for (tinyxml2::XMLElement* c = root->FirstChildElement(); c; c = c->NextSiblingElement()) {
        if (std::strcmp(c->Name(), "dyn") == 0)
            out.push_back(std::string("dyn:") + c->Attribute("type") + ":" + c->Attribute("dyn_type"));
        else
            out.push_back(std::string(c->Name()) + "=" + (c->GetText() ? c->GetText() : ""));
    }
    return out;
}

// The value text an object reports for a key, or "<none>".
inline std::string attributeText(UiParticleAttribute* object, const char* key) {
    char buffer[1024];
    std::memset(buffer, 0, sizeof(buffer));
    if (!object->GetAttribute(key, buffer, sizeof(buffer) - 1)) return "<none>";
    return buffer;
}

// Registers the probe kinds in the (shared) data manager; again after a purge.
inline void registerProbeKinds() {
    UiParticleDataManager* m = UiParticleDataManager::SharedParticleDataMgr();
    m->AddRendererFactory(new ProbeRendererFactory<UiParticleRenderer::RTC_BILLBOARD>("Probe"));
    m->AddRendererFactory(new ProbeRendererFactory<UiParticleRenderer::RTC_EMITTED_PS>("ProbeEmitted"));
    m->AddRendererFactory(new ProbeRendererFactory<UiParticleRenderer::RTC_RIBBON_TRAIL>("ProbeRibbon"));
    m->AddRendererFactory(new UiParticleRendererFactoryOf<QuadRenderer>("Quads"));
    m->AddAffectorFactory(new ProbeAffectorFactory<0>("Probe"));
    m->AddAffectorFactory(new ProbeAffectorFactory<1>("ProbeW1"));
    m->AddAffectorFactory(new ProbeAffectorFactory<5>("ProbeW5"));
}

}  // namespace zvtest
