/*
 * Adds nothing to Behaviour's transfer; registration goes through the RegisterSystemClass
 * template.
 */
#include "runtime_ext/posteffects/PostProcessing.h"

template <class TransferFunction>
void PostProcessing::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(PostProcessing)

void RegisterClass_PostProcessing() { RegisterSystemClass<PostProcessing>(); }
