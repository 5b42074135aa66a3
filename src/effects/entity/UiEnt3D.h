#pragma once
// A light 3D entity: one mesh, skinned on the processor by its skeleton's enabled clips when
// the mesh has one, drawn with the first texture of a zsprite sheet, a blend colour, a blend
// function and a texture offset the shader adds to the texture coordinates. It is not a 2D
// node: its owner (the entity particle renderer) advances it with PreDraw and draws it with
// Draw at a transform of its choosing. A draw is one drawDynVBO of the 2D renderer with the
// shared material gAlphaUVOffsetMat and the entity's own property block ("_MainTex",
// "_UVOffset", "_Color"), so entities batch and sort with the rest of the 2D layer.
//
// Mesh, skeleton and sheet load asynchronously through their managers; until the mesh (and,
// for a skinned mesh, the skeleton) is ready the entity is not drawn.
//
// The 2D renderer reads a draw's vertices when it renders and its property block when the UI
// camera draws, both after Draw returned. So an entity that recorded a draw since the last
// frame began must outlive that frame: its owner destroys it with Destroy, which keeps such an
// entity until ReleaseDrawnEntities runs at the start of the next frame (the mesh manager's
// per-frame update) and deletes any other at once.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "platform/engine2d/base/Types.h"
#include "platform/engine2d/nodes/TextureProtocol.h"
#include "storage/res/UiResourceProtocol.h"

class ResObj;
class SkeletonInstance;
class UiAnimationStateSet;
class UiMesh;
class UiResZsprite;
class UiSkeleton;
class UiTexture2D;

namespace rt {
class Material;
class MaterialPropertyBlock;
}  // namespace rt

// 1 additive; any other value alpha-blended.
typedef uint32_t MaterialType;

// The material every entity draws with, made by the first entity from the shader
// "zvn/Alpha-UVOffset"; it lives as long as the process.
extern rt::Material* gAlphaUVOffsetMat;

class UiEnt3D : public e2d::TextureProtocol, public UiResourceProtocol {
public:
    // GL texture wrap values.
    static const uint32_t kWrapRepeat = 0x2901;
    static const uint32_t kWrapClampToEdge = 0x812F;

    UiEnt3D();
    ~UiEnt3D() override;

    void setBlendFunc(const e2d::BlendFunc& blendFunc) override;
    const e2d::BlendFunc& getBlendFunc() const override { return m_blendFunc; }
    UiTexture2D* getTexture() const override { return m_texture; }
    // A new texture (not null) goes to the property block with the offset and the colour; the
    // current one again changes nothing.
    void setTexture(UiTexture2D* texture) override;
    virtual void SetBlendColor(const e2d::Color4F& colour);

    // Additive (SrcAlpha, One) for 1, alpha-blended (SrcAlpha, OneMinusSrcAlpha) otherwise.
    void SetMaterialType(MaterialType type);
    // Loads the zsprite sheet (or single image) of that name; its first texture is drawn once
    // it is ready. The texture of the sheet held before is not drawn any more.
    void SetMaterialTexture(const char* name);
    // Loads the mesh, then its skeleton when it names one.
    void SetMesh(const char* path);
    void ReleaseMeshRes();
    void ReleaseSkeleton();

    void setResource(ResObj* resource, void* userData) override;
    void LoadMeshCompleted(ResObj* resource);
    void LoadSkeletonCompleted(ResObj* resource);

    // Enabling (with its loop flag) or disabling a clip by name; remembered across skeleton
    // loads. False only when disabling a name that was not enabled.
    bool SetAnimationEnable(const char* name, bool enable, bool loop);
    void UpdateEnabledAnimations(float dt);
    // Every enabled clip back to time 0.
    void ResetData();

    // Advances the clips and skins the mesh. False while the mesh is missing or not ready,
    // and while a skeleton the mesh names is not ready (or failed).
    bool PreDraw(float dt);
    // One draw through the 2D renderer at `transform` (column-major) and draw order `order`;
    // nothing without a ready mesh or a texture.
    void Draw(const e2d::Mat4& transform, int order);

    // The texture offset ("_UVOffset") and the wrap values, written by the entity's owner;
    // each marks its change for the next Draw.
    void SetTextureOffset(float u, float v);
    void SetWrap(uint32_t wrapS, uint32_t wrapT);

    // Destroys the entity now, or at the start of the next frame when it recorded a draw since
    // the last frame began.
    static void Destroy(UiEnt3D* entity);
    // The start of a frame: the entities kept by Destroy go. Once a frame, before anything is
    // recorded (the mesh manager's update calls it), and when the 2D layer ends.
    static void ReleaseDrawnEntities();
    static std::size_t GetPendingDestroyCount();

    // Inspection.
    UiMesh* GetMesh() const { return m_mesh; }
    UiSkeleton* GetSkeleton() const { return m_skeleton; }
    UiResZsprite* GetTextureSheet() const { return m_textureSheet; }
    SkeletonInstance* GetSkeletonInstance() const { return m_skeletonInstance; }
    UiAnimationStateSet* GetAnimationStates() const { return m_animationStates; }
    const std::map<std::string, bool>& GetEnabledAnimations() const { return m_enabledAnimations; }
    rt::MaterialPropertyBlock* GetPropertyBlock() const { return m_propertyBlock; }
    const e2d::Color4F& GetBlendColor() const { return m_blendColor; }
    float GetOffsetU() const { return m_offsetU; }
    float GetOffsetV() const { return m_offsetV; }
    bool IsOffsetChanged() const { return m_offsetChanged; }
    uint32_t GetWrapS() const { return m_wrapS; }
    uint32_t GetWrapT() const { return m_wrapT; }
    bool IsWrapChanged() const { return m_wrapChanged; }
    unsigned GetMeshRequest() const { return m_meshRequest; }
    unsigned GetSkeletonRequest() const { return m_skeletonRequest; }
    unsigned GetTextureRequest() const { return m_textureRequest; }
    uint16_t GetBoneCount() const { return m_boneCount; }
    const e2d::Mat4* GetBoneMatrices() const { return m_boneMatrices; }

private:
    UiEnt3D(const UiEnt3D&) = delete;
    UiEnt3D& operator=(const UiEnt3D&) = delete;

    void ReleaseTextureSheet();

    unsigned m_meshRequest = 0;
    unsigned m_skeletonRequest = 0;
    unsigned m_textureRequest = 0;
    UiTexture2D* m_texture = nullptr;  // belongs to the sheet
    e2d::Color4F m_blendColor{1, 1, 1, 1};
    float m_offsetU = 0.0f, m_offsetV = 0.0f;
    e2d::BlendFunc m_blendFunc = e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    UiMesh* m_mesh = nullptr;  // one reference each
    UiSkeleton* m_skeleton = nullptr;
    UiResZsprite* m_textureSheet = nullptr;
    e2d::Mat4* m_boneMatrices = nullptr;
    uint16_t m_boneCount = 0;
    bool m_wrapChanged = true;
    uint32_t m_wrapS = kWrapRepeat, m_wrapT = kWrapRepeat;
    SkeletonInstance* m_skeletonInstance = nullptr;
    UiAnimationStateSet* m_animationStates = nullptr;
    std::map<std::string, bool> m_enabledAnimations;
    rt::MaterialPropertyBlock* m_propertyBlock;
    bool m_offsetChanged = true;
    // The frame (a count of ReleaseDrawnEntities calls) of the last recorded draw.
    uint64_t m_drawnFrame = 0;
    bool m_drawn = false;
};
