/*
 * Hands serialization to the Behaviour base unchanged and registers the class with
 * RegisterSystemClass.
 */
#include "runtime_ext/posteffects/HDRBloomInner.h"

template <class TransferFunction>
void HDRBloomInner::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HDRBloomInner)

void RegisterClass_HDRBloomInner() { RegisterSystemClass<HDRBloomInner>(); }
