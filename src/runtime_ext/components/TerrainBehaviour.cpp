#include "runtime_ext/components/TerrainBehaviour.h"

template <class TransferFunction>
void TerrainBehaviour::Transfer(TransferFunction& transfer) {
    rt::Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(TerrainBehaviour)

void RegisterClass_TerrainBehaviour() { RegisterSystemClass<TerrainBehaviour>(); }
