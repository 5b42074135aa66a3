/*
 * Passes each transfer straight to the Behaviour base and registers the class through
 * RegisterSystemClass.
 */
#include "runtime_ext/posteffects/BloomTonemap.h"

template <class TransferFunction>
void BloomTonemap::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(BloomTonemap)

void RegisterClass_BloomTonemap() { RegisterSystemClass<BloomTonemap>(); }
