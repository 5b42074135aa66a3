/*
 * Forwards serialization to Behaviour and registers the class through RegisterSystemClass.
 */
#include "runtime_ext/posteffects/PostFX.h"

template <class TransferFunction>
void PostFX::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(PostFX)

void RegisterClass_PostFX() { RegisterSystemClass<PostFX>(); }
