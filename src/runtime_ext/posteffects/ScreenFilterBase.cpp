/*
 * Serializes through the Behaviour base with no field of its own, and registers through
 * RegisterSystemClass.
 */
#include "runtime_ext/posteffects/ScreenFilterBase.h"

template <class TransferFunction>
void ScreenFilterBase::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(ScreenFilterBase)

void RegisterClass_ScreenFilterBase() { RegisterSystemClass<ScreenFilterBase>(); }
