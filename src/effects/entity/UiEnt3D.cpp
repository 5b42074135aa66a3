/*
 * Loads a mesh, its skeleton and a texture sheet, skins the mesh and hands it to the 2D renderer.
 * SetMesh and SetMaterialTexture start requests; setResource receives a finished load and
 * recognises it by pointer, and a finished mesh in turn starts the load of the skeleton it names.
 * PreDraw advances the clips and writes skinned vertices into the skeleton instance, and Draw then
 * submits those or the mesh's own. The frame counter ties Draw to Destroy: an entity whose draw is
 * from the current frame waits in a list until ReleaseDrawnEntities.
 */
#include "effects/entity/UiEnt3D.h"

#include <vector>

#include "effects/entity/UiMeshManager.h"
#include "effects/entity/UiSkeleton3DManager.h"
#include "effects/entity/animation/UiAnimationStateSet.h"
#include "effects/entity/mesh/UiMesh.h"
#include "effects/entity/skeleton/SkeletonInstance.h"
#include "effects/entity/skeleton/UiSkeleton.h"
#include "platform/engine2d/base/DebugLog.h"
#include "platform/engine2d/textures/UiTexture2D.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/MaterialPropertyBlock.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/gfx/Texture.h"
#include "ui2d/renderer/UiRenderer.h"
#include "ui2d/zsprite/UiResZsprite.h"
#include "ui2d/zsprite/UiResZspriteManager.h"

rt::Material* gAlphaUVOffsetMat = nullptr;

namespace {

// Load options of every entity request: priority 2, no user value, no flag.
const unsigned char kLoadPriority = 2;
const unsigned kLoadUserValue = static_cast<unsigned>(-1);

// The vertex layout drawDynVBO takes: position, colour, texture coordinates.
const unsigned kRendererVertexSize = 24;

// The id is looked up on the first call, not during static initialisation, and kept for later
// calls.
int mainTexID() {
    static const int id = rt::PropertyToID("_MainTex");
    return id;
}
int uvOffsetID() {
    static const int id = rt::PropertyToID("_UVOffset");
    return id;
}
int colorID() {
    static const int id = rt::PropertyToID("_Color");
    return id;
}

// Entities Destroy kept because the renderer still holds their draw, and the frame count
// that tells a draw of this frame from an older one. Main thread only.
std::vector<UiEnt3D*> s_pendingDestroy;
uint64_t s_frame = 1;

// Entities' requests that are still pending are withdrawn from their manager.
void cancel(ResObjManager* manager, ResObj* object, unsigned request) {
    // A request id of 0 means nothing is pending; the completion handlers reset it, so a finished
    // load is not cancelled.
    if (manager && object && request != 0) manager->CancelAsyncLoad(object, request);
}

}  // namespace

UiEnt3D::UiEnt3D() : m_propertyBlock(new rt::MaterialPropertyBlock()) {
    if (!gAlphaUVOffsetMat) gAlphaUVOffsetMat = rt::Material::CreateMaterial(rt::Shader::Find("zvn/Alpha-UVOffset"), 13);
}

UiEnt3D::~UiEnt3D() {
    delete m_propertyBlock;
    // The release calls also withdraw pending requests, which were made with this entity as the
    // receiver.
    ReleaseTextureSheet();
    ReleaseMeshRes();
    ReleaseSkeleton();
    delete m_animationStates;
    delete[] m_boneMatrices;
}

void UiEnt3D::setBlendFunc(const e2d::BlendFunc& blendFunc) {
    if (blendFunc != m_blendFunc) m_blendFunc = blendFunc;
}

void UiEnt3D::setTexture(UiTexture2D* texture) {
    if (texture == m_texture) return;
    m_texture = texture;
    // With null the property block keeps its old values; they go unused because Draw stops without
    // a texture.
    if (!texture) return;
    rt::Texture* runtime = texture->getRuntimeTexture();
    // Without a runtime texture a default id is bound as a 2D texture.
    m_propertyBlock->AddTexture(mainTexID(), runtime ? runtime->GetDimension() : rt::kTexDim2D,
                                runtime ? runtime->GetTextureID() : rt::TextureID());
    m_propertyBlock->AddVector(uvOffsetID(), rt::Vector4f(m_offsetU, m_offsetV, 0, 0));
    m_propertyBlock->AddColor(colorID(), rt::ColorRGBAf(m_blendColor.r, m_blendColor.g, m_blendColor.b, m_blendColor.a));
}

void UiEnt3D::SetBlendColor(const e2d::Color4F& colour) {
    m_blendColor = colour;
    m_propertyBlock->AddColor(colorID(), rt::ColorRGBAf(colour.r, colour.g, colour.b, colour.a));
}

void UiEnt3D::SetMaterialType(MaterialType type) {
    setBlendFunc(type == 1 ? e2d::BlendFunc::ADDITIVE : e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

void UiEnt3D::ReleaseTextureSheet() {
    if (!m_textureSheet) return;
    cancel(UiResZspriteManager::getInstance(), m_textureSheet, m_textureRequest);
    m_textureRequest = 0;
    // The texture belongs to the sheet: once the sheet is let go it may be destroyed.
    m_texture = nullptr;
    m_textureSheet->release();
    m_textureSheet = nullptr;
}

void UiEnt3D::SetMaterialTexture(const char* name) {
    ReleaseTextureSheet();
    UiResZspriteManager* manager = UiResZspriteManager::getInstance();
    if (!manager) {
        e2d::log("UiEnt3D: no zsprite manager to load %s", name ? name : "");
        return;
    }
    ResObj* object = nullptr;
    m_textureRequest = manager->AsyncLoad(name, this, &object, kLoadPriority, kLoadUserValue, false);
    // setResource matches finished loads against this pointer, so it has to be kept while the
    // request runs.
    m_textureSheet = static_cast<UiResZsprite*>(object);
    if (m_textureSheet) m_textureSheet->retain();
}

void UiEnt3D::SetMesh(const char* path) {
    ReleaseMeshRes();
    ResObj* object = nullptr;
    m_meshRequest = sharedUiMeshManger()->AsyncLoad(path, this, &object, kLoadPriority, kLoadUserValue, false);
    m_mesh = static_cast<UiMesh*>(object);
    if (m_mesh) m_mesh->retain();
}

void UiEnt3D::ReleaseMeshRes() {
    if (!m_mesh) return;
    cancel(UiMeshManager::getInstance(), m_mesh, m_meshRequest);
    m_mesh->release();
    m_mesh = nullptr;
    m_meshRequest = 0;
}

void UiEnt3D::ReleaseSkeleton() {
    if (m_skeleton) {
        cancel(UiSkeleton3DManager::getInstance(), m_skeleton, m_skeletonRequest);
        m_skeleton->release();
        m_skeleton = nullptr;
        m_skeletonRequest = 0;
    }
    // The animation states and bone matrices stay; PreDraw does not use them without an instance,
    // and LoadSkeletonCompleted replaces them.
    delete m_skeletonInstance;
    m_skeletonInstance = nullptr;
}

void UiEnt3D::setResource(ResObj* resource, void* userData) {
    (void)userData;
    if (!resource) return;
    // A resource that is no longer held matches none of the three and is ignored.
    if (resource == m_mesh) {
        LoadMeshCompleted(resource);
    } else if (resource == m_skeleton) {
        LoadSkeletonCompleted(resource);
    } else if (resource == m_textureSheet) {
        m_textureRequest = 0;
        setTexture(m_textureSheet->GetFirstTexture2D());
    }
}

void UiEnt3D::LoadMeshCompleted(ResObj* resource) {
    // Cleared before the state check, so a failed load does not leave a request behind for
    // ReleaseMeshRes to cancel.
    m_meshRequest = 0;
    if (!resource || resource->GetLoadState() != kResStateReady) return;
    UiMesh* mesh = static_cast<UiMesh*>(resource);
    if (!mesh->HasSkeleton()) return;
    // The skeleton held before must go before the new request overwrites its pointer and id; its
    // reference and any pending request would otherwise be lost.
    ReleaseSkeleton();
    ResObj* object = nullptr;
    m_skeletonRequest = sharedUiSkeletonManger()->AsyncLoad(mesh->GetSkeletonName(), this, &object, kLoadPriority,
                                                            kLoadUserValue, false);
    m_skeleton = static_cast<UiSkeleton*>(object);
    if (m_skeleton) m_skeleton->retain();
}

void UiEnt3D::LoadSkeletonCompleted(ResObj* resource) {
    m_skeletonRequest = 0;
    if (!resource || resource->GetLoadState() != kResStateReady) return;
    UiSkeleton* skeleton = static_cast<UiSkeleton*>(resource);
    // The set starts afresh for this skeleton; pointers to states of the old set end here.
    delete m_animationStates;
    m_animationStates = new UiAnimationStateSet();
    skeleton->_initAnimationState(m_animationStates);
    delete m_skeletonInstance;
    m_skeletonInstance = new SkeletonInstance(skeleton, m_mesh);
    m_boneCount = m_skeletonInstance->getNumBones();
    delete[] m_boneMatrices;
    // One matrix for each bone of this instance; PreDraw passes the same count to AnimateVertices,
    // so array and count have to change together.
    m_boneMatrices = new e2d::Mat4[m_boneCount];
    // Clips enabled before the skeleton was ready, or with an earlier one, are applied now; a name
    // this skeleton lacks is skipped but stays remembered for the next.
    for (const auto& entry : m_enabledAnimations) {
        UiAnimationState* state = m_animationStates->getAnimationState(entry.first);
        if (!state) continue;
        state->setEnabled(true);
        state->setLoop(entry.second);
    }
}

bool UiEnt3D::SetAnimationEnable(const char* name, bool enable, bool loop) {
    const std::string key = name ? name : "";
    UiAnimationState* state = m_animationStates ? m_animationStates->getAnimationState(key) : nullptr;
    if (enable) {
        if (state) {
            state->setEnabled(true);
            state->setLoop(loop);
        }
        // Recorded even when no state exists yet, so a clip can be enabled before the skeleton
        // loads; true therefore does not mean the clip was found.
        m_enabledAnimations[key] = loop;
        return true;
    }
    auto it = m_enabledAnimations.find(key);
    if (it == m_enabledAnimations.end()) return false;
    if (state) {
        state->setEnabled(false);
        state->setLoop(loop);
    }
    m_enabledAnimations.erase(it);
    return true;
}

void UiEnt3D::UpdateEnabledAnimations(float dt) {
    if (!m_animationStates) return;
    for (const auto& entry : m_enabledAnimations)
        if (UiAnimationState* state = m_animationStates->getAnimationState(entry.first)) state->addTime(dt);
}

void UiEnt3D::ResetData() {
    if (!m_animationStates) return;
    for (const auto& entry : m_enabledAnimations)
        if (UiAnimationState* state = m_animationStates->getAnimationState(entry.first)) state->setTimePosition(0);
}

bool UiEnt3D::PreDraw(float dt) {
    if (!m_mesh || m_mesh->GetLoadState() != kResStateReady) return false;
    // Without a skeleton there is nothing to skin, and Draw uses the mesh's own vertices.
    if (!m_skeleton) return true;
    if (m_skeleton->GetLoadState() != kResStateReady) return false;
    // Ready, but not told yet: drawn unskinned until then.
    if (m_skeletonRequest != 0 || !m_skeletonInstance || !m_animationStates) return true;
    // The order matters: the clip times feed the instance, the instance gives the bone matrices,
    // and those move the vertices. Swapping steps would skin with values from the call before.
    UpdateEnabledAnimations(dt);
    m_skeletonInstance->setAnimationState(*m_animationStates);
    m_skeletonInstance->_getBoneMatrices(m_boneMatrices);
    m_mesh->AnimateVertices(m_boneMatrices, m_boneCount, m_skeletonInstance->GetAnimatedVertexData(),
                            m_skeletonInstance->GetAnimatedVertexDataSize());
    return true;
}

void UiEnt3D::Draw(const e2d::Mat4& transform, int order) {
    if (!m_mesh || m_mesh->GetLoadState() != kResStateReady || !m_texture) return;
    // Several offset changes between two draws cost one write to the block.
    if (m_offsetChanged) {
        m_propertyBlock->AddVector(uvOffsetID(), rt::Vector4f(m_offsetU, m_offsetV, 0, 0));
        m_offsetChanged = false;
    }
    if (m_wrapChanged) {
        if (rt::Texture* runtime = m_texture->getRuntimeTexture()) {
            // One mode is set for the whole texture, so clamping on either axis clamps both:
            // repeat in S with clamp in T gives Clamp.
            const bool clamp = m_wrapS == kWrapClampToEdge || m_wrapT == kWrapClampToEdge;
            runtime->SetWrapMode(clamp ? rt::TextureWrapMode::Clamp : rt::TextureWrapMode::Repeat);
        }
        m_wrapChanged = false;
    }
    // Only vertices of the renderer's own layout can be handed to it.
    if (!m_mesh->HasColour() || m_mesh->GetVertexSize() != kRendererVertexSize) {
        e2d::log("UiEnt3D vertex format error");
        return;
    }
    // The values 1, 2 and 3 tell alpha blending, any other function and additive apart. The
    // 0x10000 added below for skinned vertices does not overlap them, so an additive skinned draw
    // passes 0x10003.
    int flags = 2;
    if (m_blendFunc == e2d::BlendFunc::ALPHA_NON_PREMULTIPLIED)
        flags = 1;
    else if (m_blendFunc == e2d::BlendFunc::ADDITIVE)
        flags = 3;
    const unsigned char* vertices = m_mesh->GetVertexData();
    // The instance's copy only when it is a copy of this mesh's vertices (an instance made
    // for the mesh held before keeps its size until the new skeleton arrives).
    if (m_mesh->HasSkeleton() && m_skeletonInstance && m_skeletonInstance->GetAnimatedVertexData() &&
        m_skeletonInstance->GetAnimatedVertexDataSize() == m_mesh->GetVertexDataSize()) {
        vertices = m_skeletonInstance->GetAnimatedVertexData();
        flags += 0x10000;
    }
    UiRenderer* renderer = GetRenderer();
    if (!renderer) return;
    renderer->drawDynVBO(m_texture, gAlphaUVOffsetMat, flags, transform, vertices,
                         static_cast<int>(m_mesh->GetVertexCount()), m_mesh->GetIndexData(),
                         static_cast<int>(m_mesh->GetIndexCount()), order, m_propertyBlock);
    // Set only once the draw is handed over; an early return above does not mark the entity as
    // drawn.
    m_drawn = true;
    m_drawnFrame = s_frame;
}

void UiEnt3D::SetTextureOffset(float u, float v) {
    m_offsetU = u;
    m_offsetV = v;
    m_offsetChanged = true;
}

void UiEnt3D::SetWrap(uint32_t wrapS, uint32_t wrapT) {
    m_wrapS = wrapS;
    m_wrapT = wrapT;
    m_wrapChanged = true;
}

void UiEnt3D::Destroy(UiEnt3D* entity) {
    if (!entity) return;
    // An entity drawn at frame 7 and destroyed while the counter is still 7 is kept; at 8 it is
    // deleted at once.
    if (entity->m_drawn && entity->m_drawnFrame == s_frame) {
        s_pendingDestroy.push_back(entity);
        return;
    }
    delete entity;
}

void UiEnt3D::ReleaseDrawnEntities() {
    // Raised before the list is emptied: draws recorded from here on belong to the new frame, and
    // older ones no longer hold their entity back.
    ++s_frame;
    // Destructors release resources only; none destroys another entity, but take the list
    // first all the same.
    std::vector<UiEnt3D*> pending;
    pending.swap(s_pendingDestroy);
    for (UiEnt3D* entity : pending) delete entity;
}

std::size_t UiEnt3D::GetPendingDestroyCount() { return s_pendingDestroy.size(); }
