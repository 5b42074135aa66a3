#pragma once
// The base of the particle renderer kinds (billboards, mesh entities, emitted child systems,
// ribbon trails): what all of them share and the calls the technique makes on every one.
//
// The technique calls, on its one renderer: NotifyParticleQuota when its quota is set,
// NotityLocalSpace when its space changes, UpdateParticleSystem once per update with the live
// particles, FadeOutParticle and then ParticleExpired when a particle is due, ResetData on a
// reset and before its pool grows, setVisible with its own visibility, and Draw with the live
// particles (from its visit; a kind of type code 2 is drawn from the update instead).
//
// How a kind draws through a render buffer (UiParticleRenderBuffer): it owns one, made only
// when its technique is not a template; NotifyParticleQuota sizes it (NotitySizeChange);
// SetMaterialTexture runs the base's and then gives the full texture name to the buffer's
// SetTexturePath; SetMaterialType runs the base's and the buffer's. Draw writes the frame's
// vertex records into the buffer's array (GetVertices, never more than its capacity; colours
// through UiParticleRenderBuffer::ToColor4B, texture coordinates scaled by GetUScale and
// GetVScale) and ends with one DrawBuffer call with the counts it wrote, the transform and z
// it was given and the add power ratio.
//
// Keys: "texture_name", "mat_type", "add_power_ratio"; "full_tex_name" is read-only. A kind
// handles its own keys and passes the others here.
#include <cstdint>

#include "base/ZorvStackStringT.h"
#include "effects/particle/UiParticleAttribute.h"
#include "effects/particle/technique/UiParticleList.h"
#include "platform/engine2d/base/Types.h"

class UiParticle;
class UiParticleTechnique;

typedef uint32_t MaterialType;

class UiParticleRenderer : public UiParticleAttribute {
public:
    // Where the technique draws a kind.
    enum RendererTypeCode : int32_t {
        RTC_BILLBOARD = 0,
        RTC_ENTITY = 1,
        RTC_EMITTED_PS = 2,  // drawn from the technique's update
        RTC_RIBBON_TRAIL = 3,
    };
    static constexpr MaterialType DEFAULT_MAT_TYPE = 0;
    static constexpr float DEFAULT_RATIO = 0.0f;

    explicit UiParticleRenderer(UiParticleTechnique* technique);
    ~UiParticleRenderer() override;
    UiParticleRenderer(const UiParticleRenderer&) = delete;
    UiParticleRenderer& operator=(const UiParticleRenderer&) = delete;

    // UiParticleAttribute
    bool SetAttribute(unsigned keyHash, const char* value) override;
    bool GetAttribute(const char* key, char* buffer, std::size_t length) override;
    // No renderer key is dynamic in the base: false, nothing taken.
    bool SetDynAttrib(unsigned keyHash, DynamicAttribute* value) override;
    void SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) override;

    // The target's SetMaterialTexture and SetMaterialType with this renderer's, and the add
    // power ratio; kinds copy their own members after these.
    virtual void CopyAttributesTo(UiParticleRenderer* target);
    virtual void Draw(const UiParticleList& particles, const e2d::Mat4& transform, int globalZOrder) = 0;
    virtual void NotifyParticleQuota(uint64_t quota) { m_particleQuota = quota; }
    virtual void NotityLocalSpace(int mode) { (void)mode; }
    // Texture name := name (null empties it); full texture name := the data manager's
    // texture folder followed by it.
    virtual void SetMaterialTexture(const char* name);
    virtual void ParticleExpired(UiParticle* particle) { (void)particle; }
    virtual void SetMaterialType(MaterialType type) { m_materialType = type; }
    virtual void ResetData() {}
    virtual void UpdateParticleSystem(const UiParticleList& particles, float dt) {
        (void)particles;
        (void)dt;
    }
    // True keeps a due particle alive this frame (the renderer is still fading it).
    virtual bool FadeOutParticle(UiParticle* particle, float dt) {
        (void)particle;
        (void)dt;
        return false;
    }
    virtual void Recomplie() {}
    virtual void setVisible(bool visible) { (void)visible; }

    const char* GetTypeName() const { return m_typeName.c_str(); }
    int32_t GetTypeCode() const { return m_typeCode; }
    UiParticleTechnique* GetTechnique() const { return m_technique; }
    void SetTechnique(UiParticleTechnique* technique) { m_technique = technique; }
    const char* GetTextureName() const { return m_textureName.c_str(); }
    const char* GetFullTextureName() const { return m_fullTextureName.c_str(); }
    MaterialType GetMaterialType() const { return m_materialType; }
    uint64_t GetParticleQuota() const { return m_particleQuota; }
    float GetAddPowerRatio() const { return m_addPowerRatio; }
    void SetAddPowerRatio(float ratio) { m_addPowerRatio = ratio; }

protected:
    // The technique is a template (or there is none): textures are named, not loaded.
    bool IsTemplateTechnique() const;

    ZorvStackStringT<char, 64> m_typeName;
    int32_t m_typeCode = RTC_BILLBOARD;
    UiParticleTechnique* m_technique;
    ZorvStackStringT<char, 64> m_textureName;
    ZorvStackStringT<char, 256> m_fullTextureName;
    MaterialType m_materialType = DEFAULT_MAT_TYPE;
    uint64_t m_particleQuota = 0;
    float m_addPowerRatio = DEFAULT_RATIO;
};
