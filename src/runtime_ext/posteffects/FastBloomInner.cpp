/*
 * Registers the class through RegisterSystemClass; its transfer adds no field to the Behaviour
 * part.
 */
#include "runtime_ext/posteffects/FastBloomInner.h"

template <class TransferFunction>
void FastBloomInner::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FastBloomInner)

void RegisterClass_FastBloomInner() { RegisterSystemClass<FastBloomInner>(); }
