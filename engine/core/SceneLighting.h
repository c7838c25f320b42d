// The lighting a top-down scene draws under: a white material, a warm ambient light, one
// directional light and linear filtering of the first texture stage.
#pragma once

#include "platform/d3d9/Direct3D9.h"

// Diffuse, ambient and specular white, no emission, specular power 30.
D3DMATERIAL9 SceneMaterial();

// Sets SceneMaterial(), the ambient colour (60, 45, 30), light 0 (white diffuse, specular
// (0.6, 0.7, 0.8), shining along (-1, -1, 1) normalised) enabled, and linear magnification,
// minification and mip filters on stage 0.
void SetUpSceneLighting(IDirect3DDevice9* device);
