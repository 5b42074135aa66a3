#include "runtime_ext/components/CSpringBone.h"

template <class TransferFunction>
void CSpringBone::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(CSpringBone)

void RegisterClass_CSpringBone() { RegisterSystemClass<CSpringBone>(); }
