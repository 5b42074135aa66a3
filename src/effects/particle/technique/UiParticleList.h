#pragma once
// The lists a technique keeps its particle records in: pointers into its pool (and, for
// emitter copies in flight, to the copies). Records move between lists by splicing, which
// never allocates.
#include <list>

class UiParticle;

typedef std::list<UiParticle*> UiParticleList;
