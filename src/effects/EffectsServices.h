#pragma once
// The particle effects' and 3D entities' part of the 2D director: their resource managers and
// the purge of the particle templates, handed to the director's services.
void installEffectsServices();
