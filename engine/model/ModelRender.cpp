// Drawing a model instance: world matrix, tag frames, particle spawning, affectors, particle
// moves, then the mesh, morphed between two mesh frames by the device's vertex tweening.
#include <cmath>
#include <cstring>

#include "engine/base/FastMath.h"
#include "engine/core/RenderDevice.h"
#include "engine/model/Model.h"
#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleAffector.h"
#include "engine/model/ParticleSystem.h"

namespace {

// The rows of a row-vector matrix are the images of the axes, so each axis goes straight into the
// frame. They are not normalised: a model drawn at scale 2 gets axes of length 2, and whatever is
// placed along them spreads twice as far.
void FrameFromMatrix(const D3DXMATRIX& m, ModelTagFrame* frame) {
    frame->axisX = D3DXVECTOR3(m._11, m._12, m._13);
    frame->axisY = D3DXVECTOR3(m._21, m._22, m._23);
    frame->axisZ = D3DXVECTOR3(m._31, m._32, m._33);
    frame->origin = D3DXVECTOR3(m._41, m._42, m._43);
}

D3DXQUATERNION Rotation(const ModelTag& tag) {
    return D3DXQUATERNION(tag.rotation[0], tag.rotation[1], tag.rotation[2], tag.rotation[3]);
}

// M = RotationQuaternion(rotation) x Translation(position) x world.
void TagFrame(const D3DXQUATERNION& rotation, const float position[3], const D3DXMATRIX& world, ModelTagFrame* out) {
    D3DXMATRIX r, t, m;
    D3DXMatrixRotationQuaternion(&r, &rotation);
    D3DXMatrixTranslation(&t, position[0], position[1], position[2]);
    D3DXMatrixMultiply(&m, &r, &t);
    // Adding the world matrix last puts the tag into world space. D3DX lets the output be one of
    // the inputs, so m can be both.
    D3DXMatrixMultiply(&m, &m, &world);
    FrameFromMatrix(m, out);
}

// SetRenderState takes a DWORD, but float states want the float's bit pattern. 0.5f must arrive as
// 0x3F000000; a plain cast would pass 0. The copy avoids reading a float through a DWORD pointer.
DWORD FloatBits(float f) {
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The range test comes first, so an index beyond the animation array is never used to read it.
// Callers rely on a true result before they look up a keyframe.
bool HasKeyframes(const Model* model, std::uint16_t animation) {
    return animation < model->animationCount && model->animations[animation].keyframeCount > 0;
}

}  // namespace

void ModelInstance::Render(float x, float y, float z, float yaw) {
    D3DXMATRIX rotation, translation, world;
    D3DXMatrixRotationY(&rotation, yaw);
    D3DXMatrixTranslation(&translation, x, y, z);
    // Rotation before translation turns the model about its own origin, not about the world's.
    D3DXMatrixMultiply(&world, &rotation, &translation);
    RenderWithWorld(world, x, y, z);
}

void ModelInstance::RenderScaled(float x, float y, float z, const D3DXQUATERNION* rotation, float scale) {
    D3DXMATRIX r, s, t, world;
    D3DXMatrixRotationQuaternion(&r, rotation);
    D3DXMatrixScaling(&s, scale, scale, scale);
    D3DXMatrixTranslation(&t, x, y, z);
    // The scale is the same on all axes, so its order with the rotation does not matter. The
    // translation has to come last, or the position would be scaled too.
    D3DXMatrixMultiply(&world, &r, &s);
    D3DXMatrixMultiply(&world, &world, &t);
    RenderWithWorld(world, x, y, z);
}

// Entry 0 is the model's own frame and tag k goes to entry k + 1, so tagFrames needs room for
// tagCount + 1 entries. Emitters and affectors index the array with this offset already counted
// in.
void ModelInstance::ComputeTagFrames(const D3DXMATRIX& world, float x, float y, float z, float t) {
    FrameFromMatrix(world, &tagFrames[0]);
    tagFrames[0].origin = D3DXVECTOR3(x, y, z);
    const unsigned tags = model->tagCount;
    if (tags == 0) return;

    const bool current = HasKeyframes(model, currentAnimation);
    const std::uint8_t keyframes = current ? model->animations[currentAnimation].keyframeCount : 0;
    if (!current || (keyframes <= 1 && currentAnimation == nextAnimation)) {
        // The count is 0 here exactly when the current animation has no keyframes. With no pose to
        // read, every tag falls back to the model's frame, so emitters still have a valid place to
        // spawn from.
        if (keyframes == 0) {
            for (unsigned k = 1; k <= tags; ++k) tagFrames[k] = tagFrames[0];
            return;
        }
        const ModelFrame& frame =
            model->frames[model->animations[currentAnimation].keyframes[currentKeyframe].meshFrame];
        for (unsigned k = 0; k < tags; ++k)
            TagFrame(Rotation(frame.tags[k]), frame.tags[k].position, world, &tagFrames[k + 1]);
        return;
    }
    const ModelFrame& a = model->frames[model->animations[currentAnimation].keyframes[currentKeyframe].meshFrame];
    // Without a usable next animation both ends are the same mesh frame, and the blend below
    // leaves the tags still.
    const ModelFrame& b = HasKeyframes(model, nextAnimation)
                              ? model->frames[model->animations[nextAnimation].keyframes[nextKeyframe].meshFrame]
                              : a;
    for (unsigned k = 0; k < tags; ++k) {
        const D3DXQUATERNION qa = Rotation(a.tags[k]);
        const D3DXQUATERNION qb = Rotation(b.tags[k]);
        D3DXQUATERNION q;
        // Rotations are blended along the arc and positions along a straight line: from 10 to 14
        // at t = 0.25 gives 11.
        D3DXQuaternionSlerp(&q, &qa, &qb, t);
        float position[3];
        for (int c = 0; c < 3; ++c)
            position[c] = a.tags[k].position[c] + (b.tags[k].position[c] - a.tags[k].position[c]) * t;
        TagFrame(q, position, world, &tagFrames[k + 1]);
    }
}

// Needs the tag frames of this draw, since both the spawning and the affectors read them.
void ModelInstance::RunEmitters() {
    ParticleSystem* pool = model->particleSystem;
    for (unsigned i = 0; i < model->emitterCount; ++i) {
        const ModelEmitter& e = model->emitters[i];
        EmitterState& s = emitterStates[i];

        // Spawn the whole part of what is owed; the fraction stays.
        const float whole = std::floor(s.accumulator);
        // An accumulator of 2.75 spawns 2 and keeps 0.75. The whole part is taken off even when
        // spawning is disabled or the pool is missing or empty, so no backlog builds up to burst
        // out later.
        s.accumulator -= whole;
        if (whole > 0.0f && e.spawnDisabled == 0 && pool) {
            // One tag places the particle and another may aim it, so position and velocity can use
            // different axes.
            const ModelTagFrame& o = tagFrames[e.originTag];
            const ModelTagFrame& d = tagFrames[e.directionTag];
            // An empty pool skips every further particle of this draw, so the loop may end there.
            for (double n = 0; n < whole; n += 1.0) {
                Particle* p = pool->AllocParticle();
                if (!p) break;
                // The draws in their fixed order.
                const float xLife = RandomSigned();
                float xColour0[4], xColour1[4];
                for (float& xi : xColour0) xi = RandomSigned();
                for (float& xi : xColour1) xi = RandomSigned();
                const float xPx = RandomSigned();
                const float xPy = RandomSigned();
                const float xPz = RandomSigned();
                const float xVx = RandomSigned();
                const float xVy = RandomSigned();
                const float xVz = RandomSigned();
                const float xSize0 = RandomSigned();
                const float xSize1 = RandomSigned();

                p->age = 0.0f;
                p->lifetime = e.lifeBase + xLife * e.lifeRange;
                // A negative lifetime means the particle never expires but still fades for that
                // many seconds, so the rates use its magnitude. With lifetime -4, a colour going
                // from 1 to 0 changes by -0.25 per second, and StepParticle stops the change after
                // age 4.
                const float span = std::fabs(p->lifetime);
                for (int c = 0; c < 4; ++c) {
                    p->colour[c] = e.colour0Base[c] + xColour0[c] * e.colour0Range[c];
                    const float end = e.colour1Base[c] + xColour1[c] * e.colour1Range[c];
                    p->colourDelta[c] = (end - p->colour[c]) / span;
                }
                // The result is a world position, so a particle already spawned does not follow
                // the model when it moves.
                p->position = o.origin + (e.positionOffset.x + xPx * e.positionRange.x) * o.axisX +
                              (e.positionOffset.y + xPy * e.positionRange.y) * o.axisY +
                              (e.positionOffset.z + xPz * e.positionRange.z) * o.axisZ;
                p->velocity = (e.velocityBase.x + xVx * e.velocityRange.x) * d.axisX +
                              (e.velocityBase.y + xVy * e.velocityRange.y) * d.axisY +
                              (e.velocityBase.z + xVz * e.velocityRange.z) * d.axisZ;
                p->size = e.size0Base + xSize0 * e.size0Range;
                // Subtracts the start size just stored in p->size, so that line has to come first.
                p->sizeDelta = (e.size1Base + xSize1 * e.size1Range - p->size) / span;
                p->next = s.particles;
                s.particles = p;
                ++s.liveCount;
            }
        }

        // Runs for every emitter, spawning or not, so particles already in flight keep moving. New
        // particles take their first step here as well. The count drops by the number unlinked,
        // which keeps it equal to the list length the renderers use.
        s.liveCount = static_cast<std::uint16_t>(
            s.liveCount - AdvanceParticles(&s.particles, e.affectors.get(), clock, lastDt, this, pool));
    }
}

void ModelInstance::RenderWithWorld(const D3DXMATRIX& world, float x, float y, float z) {
    // Lets the particle renderers show emitters that are drawn only along with their model.
    drawnSinceAdvance = 1;
    IDirect3DDevice9* device = GetDevice();
    const bool keyframes = HasKeyframes(model, currentAnimation);
    const bool samePose = currentAnimation == nextAnimation && currentKeyframe == nextKeyframe;
    const bool software = !SupportsTweening();

    if (keyframes && device) {
        if (samePose) {
            device->SetVertexDeclaration(model->meshDeclaration);
        } else {
            device->SetVertexDeclaration(model->tweenDeclaration);
            // Needed where the device cannot tween in hardware. It is switched off after the draw;
            // the early return below cannot skip that, because it tests the same two conditions as
            // this block.
            if (software) device->SetSoftwareVertexProcessing(TRUE);
        }
    }
    // One fraction serves both the tags and the mesh, which keeps attached particles on the moving
    // surface. The tag frames must be ready before the emitters run.
    const float t = PoseFraction();
    ComputeTagFrames(world, x, y, z, t);
    RunEmitters();
    // The time step is used up. A second draw before it is set again moves the particles by 0
    // instead of advancing them twice.
    lastDt = 0.0f;

    // Tag frames and particles have been brought up to date by now, even for a model with no mesh
    // pose to draw.
    if (!keyframes || !device) return;
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetFVF(0);
    // No shader selects the fixed-function pipeline, the one that obeys the tweening states set
    // below.
    device->SetVertexShader(nullptr);
    device->SetIndices(model->indexBuffer);
    const ModelAnimation& current = model->animations[currentAnimation];
    const ModelFrame& a = model->frames[current.keyframes[currentKeyframe].meshFrame];
    if (samePose) {
        device->SetStreamSource(0, a.vertexBuffer, 0, 24);
        device->SetStreamSource(1, model->texCoordBuffer, 0, 8);
        if (model->triangleCount)
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, model->vertexCount, 0, model->triangleCount);
    } else {
        const ModelFrame& b = HasKeyframes(model, nextAnimation)
                                  ? model->frames[model->animations[nextAnimation].keyframes[nextKeyframe].meshFrame]
                                  : a;
        device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
        // The device blends a x (1 - t) + b x t, the same formula ComputeTagFrames uses for tag
        // positions.
        device->SetRenderState(D3DRS_TWEENFACTOR, FloatBits(t));
        device->SetStreamSource(0, a.vertexBuffer, 0, 24);
        device->SetStreamSource(1, b.vertexBuffer, 0, 24);
        // The second mesh frame takes stream 1, so the texture coordinates, shared by all frames,
        // move to stream 2 as the tween declaration expects.
        device->SetStreamSource(2, model->texCoordBuffer, 0, 8);
        if (model->triangleCount)
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, model->vertexCount, 0, model->triangleCount);
        // Render states outlast the draw, so blending is turned off for whatever is drawn next.
        device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
        if (software) device->SetSoftwareVertexProcessing(FALSE);
    }
    device->SetVertexDeclaration(nullptr);
}
