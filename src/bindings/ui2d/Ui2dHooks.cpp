// What the system's 2D bindings reach of the layers above them.
#include "bindings/ui2d/Ui2dClasses.h"

namespace zvb {

namespace {
ParticleBindings s_particles;
}

void setParticleBindings(const ParticleBindings& bindings) { s_particles = bindings; }
const ParticleBindings& particleBindings() { return s_particles; }

void dumpParticleData() {
    if (s_particles.dumpRes) s_particles.dumpRes();
}

}  // namespace zvb
