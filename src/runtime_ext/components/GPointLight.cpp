/*
 * Publishes a light's position, range and colour as global shader vectors from its per-frame
 * update. Registering the class resolves the two property ids into file-wide state shared by the
 * instances, so it has to happen before the first Update. Joining the manager caches the transform
 * and links the list node; leaving, cleanup and destruction each unlink that node.
 */
#include "runtime_ext/components/GPointLight.h"

#include "platform/runtime/gfx/ShaderGlobals.h"
#include "platform/runtime/gfx/ShaderProperty.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/serialize/MathSerializeTraits.h"

namespace {

struct PropertyIDs {
    int position = 0;
    int color = 0;
};
PropertyIDs s_ids;

}  // namespace

template <class TransferFunction>
void GPointLight::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Intensity, "m_Intensity");
}

IMPLEMENT_OBJECT_SERIALIZE(GPointLight)

void RegisterClass_GPointLight() { RegisterSystemClass<GPointLight>(); }

// Hides the base's function of the same name; RegisterSystemClass takes the derived one, so the
// ids are resolved along with the class.
void GPointLight::RegisterClass() {
    SystemBehaviour<GPointLight>::RegisterClass();
    s_ids.position = rt::PropertyToID("PointLightPos");
    s_ids.color = rt::PropertyToID("PointLightColor");
}

GPointLight::~GPointLight() { rt::GetBehaviourManager().RemoveBehaviour(m_UpdateNode); }

void GPointLight::AddToManager() {
    m_Transform = GetTransform();
    rt::GetBehaviourManager().AddBehaviour(m_UpdateNode, 0);
}

void GPointLight::RemoveFromManager() { rt::GetBehaviourManager().RemoveBehaviour(m_UpdateNode); }

bool GPointLight::MainThreadCleanup() {
    rt::GetBehaviourManager().RemoveBehaviour(m_UpdateNode);
    return true;
}

void GPointLight::Update() {
    if (!m_Transform) return;
    const rt::Vector3f p = m_Transform->GetPosition();
    // Colour and intensity are both squared: a channel of 0.5 gives 0.25 at intensity 1 and 1.0 at
    // intensity 2.
    const float i2 = m_Intensity * m_Intensity;
    rt::MaterialPropertyBlock& globals = rt::GetGlobalShaderProperties();
    globals.AddVector(s_ids.position, rt::Vector4f(p.x, p.y, p.z, m_Range));
    globals.AddVector(s_ids.color, rt::Vector4f(m_Color.r * m_Color.r * i2, m_Color.g * m_Color.g * i2,
                                                m_Color.b * m_Color.b * i2, 1.0f));
}
