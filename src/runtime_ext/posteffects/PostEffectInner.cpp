/*
 * Reads and writes just what Behaviour does, and registers the class through RegisterSystemClass.
 */
#include "runtime_ext/posteffects/PostEffectInner.h"

template <class TransferFunction>
void PostEffectInner::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(PostEffectInner)

void RegisterClass_PostEffectInner() { RegisterSystemClass<PostEffectInner>(); }
