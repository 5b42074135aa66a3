#pragma once
// The live particles of a technique, oldest first: pointers to the records of its pool (and,
// for emitter copies in flight, to the copies). The technique reserves room for all of them
// when the pool is sized, so emission appends and expiry closes gaps in place, in order,
// without allocating; walking it touches one contiguous array.
#include <vector>

class UiParticle;

typedef std::vector<UiParticle*> UiParticleList;
