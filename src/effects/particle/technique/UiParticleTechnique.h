#pragma once
// One layer of a particle system: a fixed pool of particle records, the emitters that start
// particles, the affectors that change them (in ascending weight) and one renderer that draws
// them. It is a 2D node, but not a child in the scene graph: its system keeps it, updates it
// and visits it.
//
// Each frame (Update): the pool is sized to the quota (the first update, or a raised quota),
// old particles expire, new ones are emitted within the quota (shared out proportionally when
// the emitters want more than is free), the affectors work on the live ones, they move, and
// the renderer sees them. Emitters can themselves be emitted: an emitter that names another
// as its "emitted" one sends copies of that emitter flying instead of visual particles, and
// each copy emits particles of its own while it lives.
//
// Records never move once the pool has its size; the live list and the free ring hold
// pointers into the pool with room reserved for all of them, and emission and expiry only move
// pointers (in order: the live list oldest first, the free ring first freed, first reused), so
// a frame after warm-up allocates nothing.
// Growing the pool first resets the renderer and returns emitter copies in flight, so nothing
// stays marked as used by a particle that is gone.
//
// Local space: mode 0 keeps particles in world space (new ones are transformed by the derived
// transform when emitted, and drawn untransformed); modes 1 and 2 keep them in the
// technique's space and transform them when drawn.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/VectorMap.h"
#include "base/ZorvStackStringT.h"
#include "effects/particle/UiParticle.h"
#include "effects/particle/technique/UiParticleList.h"
#include "platform/engine2d/nodes/Node.h"

class MyParticleSystem;
class UiParticleAffector;
class UiParticleEmitter;
class UiParticleRenderer;

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}  // namespace tinyxml2

class UiParticleTechnique : public e2d::Node {
public:
    static const e2d::Vec3 DEFAULT_AXIS;  // (1, 0, 0)
    static const e2d::Vec3 DEFAULT_POS;   // (0, 0, 0)
    static constexpr float DEFAULT_ANGLE = 0.0f;
    static constexpr uint64_t DEFAULT_PARTICLE_QUOTA = 50;
    static constexpr uint64_t DEFAULT_EMITTER_QUOTA = 0;
    static constexpr float DEFAULT_WIDTH = 64.0f;
    static constexpr float DEFAULT_HEIGHT = 64.0f;
    static constexpr float DEFAULT_DEPTH = 64.0f;
    // The largest quota of records and of emitter copies: a template cannot ask for more.
    static constexpr uint64_t MAX_QUOTA = 65535;

    typedef std::vector<UiParticleEmitter*> EmitterCopyList;

    explicit UiParticleTechnique(MyParticleSystem* parent);

    // The per-frame step, with the system's scaled delta time (a time that is not a finite
    // number counts as 0).
    virtual void Update(float dt);
    // Copies this technique's settings, renderer, emitters and affectors into `target`
    // (which loses its own).
    virtual void CopyAttributesTo(UiParticleTechnique* target);
    // The system's world position, y shifted by GetYOffset.
    virtual void getPosForZOrder(float& x, float& y);
    virtual void updatePosition() {}
    virtual void updateContentSize() {}

    // e2d::Node
    void setVisible(bool visible) override;
    void visit(e2d::Renderer* renderer, const e2d::Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(e2d::Renderer* renderer, const e2d::Mat4& transform, uint32_t flags) override;
    using e2d::Node::setPosition;
    void setPosition(float x, float y, float z);

    // Quotas (clamped to MAX_QUOTA). The renderer hears of a new particle quota.
    void SetVisualParticleQuota(uint64_t quota);
    uint64_t GetVisualParticleQuota() const { return m_visualParticleQuota; }
    void SetEmittedEmitterQuota(uint64_t quota);
    uint64_t GetEmittedEmitterQuota() const { return m_emittedEmitterQuota; }
    void NotityLocalSpace(int mode);
    int GetLocalSpace() const { return m_localSpace; }

    // Emitters, in creation order.
    UiParticleEmitter* CreateEmitter(const char* type);
    UiParticleEmitter* GetEmitter(const char* name) const;
    UiParticleEmitter* GetEmitter(std::size_t index) const;
    int IndexOfEmitter(const char* name) const;
    std::size_t GetNumEmitter() const { return m_emitters.size(); }
    bool IsExistEmitter(const char* name) const { return GetEmitter(name) != nullptr; }
    bool DestoryEmitter(UiParticleEmitter* emitter);
    bool DestoryEmitter(std::size_t index);
    bool DestoryEmitter(const char* name);
    void DestoryAllEmitter();

    // Affectors. Sorted, the new one goes before the first whose weight is not below its
    // own, and `index` receives its place; unsorted, it is appended.
    UiParticleAffector* CreateAffector(const char* type, int& index, bool sorted);
    UiParticleAffector* GetAffector(const char* name) const;
    UiParticleAffector* GetAffector(std::size_t index) const;
    int IndexOfAffector(const char* name) const;
    std::size_t GetNumAffector() const { return m_affectors.size(); }
    bool IsExistAffector(const char* name) const { return GetAffector(name) != nullptr; }
    bool DestoryAffector(UiParticleAffector* affector);
    bool DestoryAffector(std::size_t index);
    bool DestoryAffector(const char* name);
    void DestoryAllAffector();

    // The renderer. CreateRender replaces the current one (an empty or unknown type leaves
    // none); with `notify` the new one is told the particle quota.
    UiParticleRenderer* CreateRender(const char* type, bool notify);
    void SetRender(UiParticleRenderer* renderer, bool notify);
    UiParticleRenderer* GetRender() const { return m_renderer; }
    void DestoryRender();

    // Every emitter, live particle, affector and the renderer back to their start.
    void ResetData();
    // Deletes emitters, affectors, emitter copies and the renderer; empties the pool.
    void Clear();

    bool IsTemplate() const;
    float GetYOffset() const;
    uint8_t GetRenderGropuID() const;
    bool HasLiveForeverEmitter() const;

    // Keys: "name", "particle_quota", "emitter_quota", "tech_pos", "default_width",
    // "default_height", "default_depth", "tech_axis", "tech_angle", "is_local",
    // "diff_group_id", "tech_enable"; "render_type" is read-only.
    bool SetAttribute(unsigned keyHash, const char* value);
    bool GetAttribute(const char* key, char* buffer, std::size_t length);
    // The keys that differ from their defaults, then the renderer, emitters and affectors as
    // child elements.
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element);

    MyParticleSystem* GetParentSystem() const { return m_parentSystem; }
    const UiParticleList& GetActiveParticles() const { return m_activeParticles; }
    std::size_t GetNumFreeParticles() const { return m_freeCount; }
    std::size_t GetNumActiveParticles() const { return m_activeParticles.size(); }
    const std::vector<UiParticle>& GetParticlePool() const { return m_particlePool; }
    const EmitterCopyList& GetActiveEmittedEmitters() const { return m_activeEmittedEmitters; }
    // The copies made for an emitted name, or null.
    const std::vector<UiParticleEmitter*>* GetEmittedEmitterPool(const char* name) const;
    std::size_t GetNumFreeEmittedEmitters(const char* name) const;
    const e2d::Mat4& GetDerivedTransform() const { return m_derivedTransform; }
    const e2d::Vec3& GetDerivedPosition() const { return m_derivedPosition; }
    const e2d::Mat4& GetLocalTransform() const { return m_localTransform; }
    float GetLastDeltaTime() const { return m_lastDeltaTime; }
    const char* GetName() const { return m_name.c_str(); }
    void SetName(const char* name) { m_name = name; }
    const char* GetRenderType() const { return m_renderType.c_str(); }
    void SetStopEmission(bool stop) { m_stopEmission = stop; }
    bool IsStopEmission() const { return m_stopEmission; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    const e2d::Vec3& GetAxis() const { return m_axis; }
    float GetAngle() const { return m_angle; }
    float GetDefaultWidth() const { return m_defaultWidth; }
    float GetDefaultHeight() const { return m_defaultHeight; }
    float GetDefaultDepth() const { return m_defaultDepth; }
    int32_t GetDiffGroupId() const { return m_diffGroupId; }

protected:
    ~UiParticleTechnique() override;

private:
    typedef std::pair<ZorvStackStringT<char, 64>, std::vector<UiParticleEmitter*>> EmittedPool;

    void Prepare();
    void PrepareRenderer();
    void PrepareEmitted();
    void InitOnceEmitted();
    void IncreaseEmittedEmitterPool(uint64_t quota);
    void AddFreeEmittedEmitters();
    void UpdateTransform();
    void Expire(float dt);
    void EmitParticles(float dt);
    void ExecuteTriggerEmitters(UiParticleEmitter* emitter, unsigned count, float dt);
    void TriggerAffectors(float dt);
    void ApplyMotion(float dt);
    // The first free record, moved to the end of the live list; null when none is free.
    UiParticle* CreateParticle();
    // The first free copy of that name, moved to the live particles and the copies in flight.
    UiParticle* CreateEmitterParticle(const ZorvStackStringT<char, 64>& name);
    // A particle that leaves the live list (the caller takes it out): a copy is reset and
    // goes back to the free copies of its name, a visual record to the end of the free ring.
    void ReturnParticle(UiParticle* particle);
    void PushFree(UiParticle* particle);
    // Room in the live list for every record and every copy.
    void ReserveLive();
    void DeleteEmittedEmitters();
    void MarkTransformChanged() {
        m_localDirty = true;
        m_transformChanged = true;
    }

    e2d::Vec3 m_axis;
    e2d::Mat4 m_localTransform;
    float m_angle = DEFAULT_ANGLE;
    e2d::Mat4 m_derivedTransform;
    e2d::Vec3 m_derivedPosition;
    uint64_t m_visualParticleQuota = 0;
    uint64_t m_emittedEmitterQuota = DEFAULT_EMITTER_QUOTA;
    float m_defaultWidth = DEFAULT_WIDTH;
    float m_defaultHeight = DEFAULT_HEIGHT;
    float m_defaultDepth = DEFAULT_DEPTH;
    float m_lastDeltaTime = 0.0167f;
    int32_t m_diffGroupId = 0;
    ZorvStackStringT<char, 64> m_name;
    ZorvStackStringT<char, 64> m_renderType;
    MyParticleSystem* m_parentSystem;
    UiParticleRenderer* m_renderer = nullptr;
    std::vector<UiParticleEmitter*> m_emitters;
    std::vector<UiParticleAffector*> m_affectors;
    UiParticleList m_activeParticles;
    // The free records, a ring as large as the pool: m_freeCount of them from m_freeHead on.
    std::vector<UiParticle*> m_freeRing;
    std::size_t m_freeHead = 0;
    std::size_t m_freeCount = 0;
    std::vector<UiParticle> m_particlePool;
    std::vector<EmittedPool> m_emittedEmitterPools;
    // Each with room for all copies of its name.
    VectorMap<ZorvStackStringT<char, 64>, std::vector<UiParticle*>> m_freeEmittedEmitters;
    EmitterCopyList m_activeEmittedEmitters;
    bool m_stopEmission = false;
    bool m_emittedSetUp = false;
    bool m_enabled = true;
    int32_t m_localSpace = 1;
    bool m_localDirty = true;
    bool m_transformChanged = true;
};
