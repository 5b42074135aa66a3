// A camera's image filters in the runtime's render: the after-opaque entries between the
// opaque and the other renderers, the end entries after them, each handed the image so far
// and a new texture, the last one the camera's own target; an image filtered only after the
// opaque pass copied to the target; removal by component and callback; an entry whose
// component went during the chain copied through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/behaviour/Behaviour.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/gfx/Graphics.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/RecordingGfxDevice.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/GameObject.h"
#include "platform/runtime/scene/ObjectUtility.h"
#include "platform/runtime/scene/RenderManager.h"
#include "platform/runtime/scene/Renderer.h"

namespace {

struct Call {
    std::string filter;
    int source, destination;  // instance ids, 0 for none
    int drawsBefore;          // scene draws recorded when it ran
};
std::vector<Call> s_calls;
rt::RecordingGfxDevice* s_device = nullptr;

int draws() { return static_cast<int>(s_device->CallsOf(rt::GfxCallKind::DrawBuffers).size()); }
int idOf(const rt::Object* o) { return o ? o->GetInstanceID() : 0; }

class Filter : public rt::Behaviour {
public:
    Filter() : rt::Behaviour(9005) {}
    std::string name;
    bool destroyNext = false;
    Filter* next = nullptr;
    static void Render(rt::Behaviour* component, rt::RenderTexture* source, rt::RenderTexture* destination) {
        Filter* self = static_cast<Filter*>(component);
        s_calls.push_back({self->name, idOf(source), idOf(destination), draws()});
        if (self->destroyNext && self->next) rt::DestroyObjectHighLevel(self->next);
        rt::Blit(source, destination);
    }
};

class ImageFiltersTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_device = &device;
        rt::SetGfxDevice(&device);
        camObject = rt::GameObject::Create("cam");
        camObject->GetTransform().SetPosition(rt::Vector3f(0, 0, -5));
        camera = camObject->AddComponent<rt::Camera>();
        target = static_cast<rt::RenderTexture*>(rt::ProduceObject(rt::kClassRenderTexture));
        target->SetWidth(64);
        target->SetHeight(32);
        camera->SetTargetTexture(target);
        // An opaque quad and a transparent one in front of the camera.
        opaque = rt::GameObject::CreatePrimitive(rt::kPrimitiveQuad);
        transparent = rt::GameObject::CreatePrimitive(rt::kPrimitiveQuad);
        transparentMaterial = rt::Material::CreateMaterial(rt::Shader::Find("zvn/Alpha-UVOffset"), 0);
        transparent->QueryComponent<rt::Renderer>()->SetMaterial(transparentMaterial, 0);
    }
    void TearDown() override {
        rt::GameObject::DestroyAll();
        delete transparentMaterial;
        delete target;
        rt::RenderTexture::CleanupTemporaryPool();
        rt::SetGfxDevice(nullptr);
        s_calls.clear();
    }
    Filter* filter(const std::string& name, bool afterOpaque) {
        Filter* f = camObject->AddComponent<Filter>();
        f->name = name;
        rt::ImageFilter entry;
        entry.component = f;
        entry.callback = &Filter::Render;
        entry.afterOpaque = afterOpaque;
        camera->AddImageFilter(entry);
        return f;
    }

    rt::RecordingGfxDevice device{nullptr};
    rt::GameObject* camObject = nullptr;
    rt::Camera* camera = nullptr;
    rt::RenderTexture* target = nullptr;
    rt::GameObject* opaque = nullptr;
    rt::GameObject* transparent = nullptr;
    rt::Material* transparentMaterial = nullptr;
};

TEST_F(ImageFiltersTest, EntriesRunInTheirPlacesAndTheLastWritesTheTarget) {
    filter("end1", false);
    filter("opaque1", true);
    filter("end2", false);
    rt::RenderCameras();
    ASSERT_EQ(3u, s_calls.size());
    // The opaque quad is drawn (one draw), then the after-opaque entry, then the
    // transparent quad, then the end entries in the order they were added.
    EXPECT_EQ("opaque1", s_calls[0].filter);
    EXPECT_EQ("end1", s_calls[1].filter);
    EXPECT_EQ("end2", s_calls[2].filter);
    EXPECT_EQ(1, s_calls[0].drawsBefore);
    EXPECT_LT(s_calls[0].drawsBefore + 1, s_calls[1].drawsBefore);  // the transparent quad and the blit
    // Each hands on its destination; the camera's texture is the last destination, never a source.
    EXPECT_NE(0, s_calls[0].source);
    EXPECT_EQ(s_calls[0].destination, s_calls[1].source);
    EXPECT_EQ(s_calls[1].destination, s_calls[2].source);
    EXPECT_EQ(target->GetInstanceID(), s_calls[2].destination);
    for (const Call& c : s_calls) EXPECT_NE(target->GetInstanceID(), c.source);
    // The temporaries went back to the pool; the filter target is the camera's size.
    rt::RenderTexture* first = dynamic_cast<rt::RenderTexture*>(rt::Object::IDToPointer(s_calls[0].source));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(64, first->GetWidth());
    EXPECT_EQ(32, first->GetHeight());
    EXPECT_EQ(24, first->GetDepthBits());
}

TEST_F(ImageFiltersTest, AnImageFilteredOnlyAfterTheOpaquePassIsCopiedToTheTarget) {
    filter("opaque1", true);
    rt::ClearBlitRecords();
    rt::RenderCameras();
    ASSERT_EQ(1u, s_calls.size());
    const std::vector<rt::BlitRecord>& blits = rt::GetBlitRecords();
    ASSERT_EQ(2u, blits.size());  // the filter's own, then the copy to the target
    EXPECT_EQ(s_calls[0].destination, blits[1].sourceID);
    EXPECT_EQ(target->GetInstanceID(), blits[1].destID);
}

TEST_F(ImageFiltersTest, RemovalTakesEveryMatchingEntryAndAGoneComponentCopiesThrough) {
    Filter* a = filter("a", false);
    Filter* b = filter("b", false);
    filter("c", false);
    a->destroyNext = true;
    a->next = b;
    rt::ClearBlitRecords();
    rt::RenderCameras();
    ASSERT_EQ(2u, s_calls.size());
    EXPECT_EQ("a", s_calls[0].filter);
    EXPECT_EQ("c", s_calls[1].filter);
    EXPECT_EQ(3u, rt::GetBlitRecords().size());  // b's turn copied its source through
    EXPECT_EQ(s_calls[1].destination, target->GetInstanceID());

    camera->RemoveImageFilter(a, &Filter::Render);
    EXPECT_EQ(2, camera->GetImageFilters().GetCount());  // b's entry stays until removed
    s_calls.clear();
    rt::RenderCameras();
    ASSERT_EQ(1u, s_calls.size());
    EXPECT_EQ("c", s_calls[0].filter);
}

TEST_F(ImageFiltersTest, ACameraWithoutFiltersDrawsStraightIntoItsTarget) {
    rt::RenderCameras();
    EXPECT_TRUE(s_calls.empty());
    EXPECT_EQ(0, rt::RenderTexture::GetTemporaryPoolSize());
}

}  // namespace
