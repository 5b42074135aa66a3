#include "runtime_ext/components/GPointLight.h"

template <class TransferFunction>
void GPointLight::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(GPointLight)

void RegisterClass_GPointLight() { RegisterSystemClass<GPointLight>(); }
