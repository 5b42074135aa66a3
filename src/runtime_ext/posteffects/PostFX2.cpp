/*
 * Leaves serialization to the Behaviour base and registers through the RegisterSystemClass
 * template.
 */
#include "runtime_ext/posteffects/PostFX2.h"

template <class TransferFunction>
void PostFX2::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(PostFX2)

void RegisterClass_PostFX2() { RegisterSystemClass<PostFX2>(); }
